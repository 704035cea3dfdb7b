/*
 * Shows and saves the terminal's settings: its ids, its connection and how receipts are printed.
 * The values live in m_state; handlers change them there and refresh() copies them to the widgets,
 * while the registry keeps them between runs. Typed ids wait for the save button, but a radio
 * choice is written as soon as it is clicked. FormShow loads everything, writes it back and works
 * out the terminal's identity, and only afterwards allows enrolment, so that opening the form
 * sends nothing.
 */
#include "shell/u_konfigClient.h"

#include "shell/adminStep.h"
#include "shell/registrySettings.h"
#include "shell/u_update.h"
#include "shell/widgetKit.h"

#include "common/uLoginState.h"
#include "common/uSettingsState.h"
#include "common/uTerminalIdentity.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "platform/registry.h"
#include "products/registration.h"
#include "vkunit/vkUtility.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using widgetkit::named;

namespace
{

constexpr char MessageCode[] = "F28:I-TR";
constexpr char NoPartnerText[] = "Kode Mitra belum terisi,\r\nsilahkan install ulang aplikasi "
                                 "client untuk mengisi kode mitra  !";
constexpr char NoAnswerText[] = "SAMBUNGAN TERPUTUS!";
constexpr char UnsavedText[] = "PENGATURAN TIDAK DAPAT DISIMPAN.";
// Characters of the identity shown in each of the four read-only edits, 32 in all.
constexpr int IdentityGroup = 8;

// The partners whose terminals enrol with "613".
bool enrols(const QByteArray &Partner)
{
    // The comparison is case-sensitive, so callers pass the code in capitals.
    return Partner == "TMA" || Partner == "PQN" || Partner == "HXL";
}

QString text(const QByteArray &Bytes)
{
    return QString::fromLatin1(Bytes);
}

// A radio group of these items; the items' ids are their numbers, the values stored.
QButtonGroup *radioGroup(QGroupBox *Box, const char *Name, const QStringList &Items, int Columns)
{
    auto *group = new QButtonGroup(Box);
    auto *grid = new QGridLayout(Box);
    for (int i = 0; i < Items.size(); ++i) {
        auto *item = new QRadioButton(Items.at(i), Box);
        item->setObjectName(QString::fromLatin1(Name) + QString::number(i));
        group->addButton(item, i);
        // Items fill the grid row by row: item 3 lands in row 0, column 3 with four columns, and
        // in row 3, column 0 with one.
        grid->addWidget(item, i / Columns, i % Columns);
    }
    return group;
}

// Selects the item with this id without emitting idClicked, so filling the form does not run the
// handlers that write to the registry.
void check(QButtonGroup *Group, int Index)
{
    if (QAbstractButton *item = Group->button(Index)) {
        item->setChecked(true);
        return;
    }
    // A stored value that names no item: none is shown chosen.
    Group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, hence exclusivity is lifted
    // around this loop.
    for (QAbstractButton *item : Group->buttons())
        item->setChecked(false);
    Group->setExclusive(true);
}

// Typed text only: values the program sets are shown whole.
QValidator *typedOnly(QObject *Parent, int MaxLength)
{
    // The pattern must match the whole text, so a MaxLength of 9 accepts up to nine letters or
    // digits, and no spaces or signs.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,%1}").arg(MaxLength)), Parent);
}

} // namespace

Tf_konfigClient::Tf_konfigClient(QWidget *parent)
    : TWorkForm(parent, QStringLiteral("KONFIGURASI APLIKASI CLIENT "))
{
    setObjectName(QStringLiteral("Tf_konfigClient"));
    setWindowTitle(QStringLiteral("Confcli"));

    auto *menuLabel = named(new QLabel(QStringLiteral("Menu::Konfig"), this), "lblMenu");
    listMenu = named(new QListWidget(this), "listMenu");
    listMenu->addItem(QStringLiteral("MAIN"));
    listMenu->setFixedWidth(120);
    lblPage = named(new QLabel(this), "lblPage");
    QFont bold = lblPage->font();
    bold.setBold(true);
    lblPage->setFont(bold);
    pcKonfig = named(new QStackedWidget(this), "pcKonfig");

    auto *main = named(new QWidget(pcKonfig), "tsMain");
    PP = named(new QLineEdit(main), "PP");
    // A PP goes into field 42 of every request and into the web page's address.
    PP->setValidator(typedOnly(PP, 9));
    cpu1 = named(new QLineEdit(main), "cpu1");
    cpu2 = named(new QLineEdit(main), "cpu2");
    cpu3 = named(new QLineEdit(main), "cpu3");
    cpu4 = named(new QLineEdit(main), "cpu4");
    for (QLineEdit *group : {cpu1, cpu2, cpu3, cpu4}) {
        group->setReadOnly(true);
        group->setMaxLength(IdentityGroup);
    }
    buGetId = named(new QPushButton(QStringLiteral("&GET"), main), "buGetId");
    txtCAID = named(new QLineEdit(main), "txtCAID");
    txtCAID->setReadOnly(true);
    txtCAID->setValidator(typedOnly(txtCAID, 3));

    cbxKoneksi = named(new QGroupBox(QStringLiteral("KONEKSI"), main), "cbxKoneksi");
    // The number stored is the item's id, counted from 0: "KONEKSI 1" is stored as 0 and "KONEKSI
    // 4" as 3.
    m_connections = radioGroup(cbxKoneksi, "cbxKoneksi",
                               {"KONEKSI 1", "KONEKSI 2", "KONEKSI 3", "KONEKSI 4"}, 4);
    rgPrinter = named(new QGroupBox(QStringLiteral("PRINTER"), main), "rgPrinter");
    m_printers = radioGroup(rgPrinter, "rgPrinter", {"OTOMATIS", "DOT MATRIX", "INK / LASER JET"}, 1);
    rgKertas = named(new QGroupBox(QStringLiteral("KERTAS"), main), "rgKertas");
    m_papers = radioGroup(rgKertas, "rgKertas",
                          {"KERTAS  A4 / 2", "KERTAS  A4 / 3", "KERTAS  A4 / 4",
                           "KERTAS  A4 / 4 BESAR"},
                          1);
    rgStruk = named(new QGroupBox(QStringLiteral("STRUK"), main), "rgStruk");
    m_groupings = radioGroup(rgStruk, "rgStruk", {"GABUNG", "PER BULAN TAGIHAN"}, 1);

    auto *ids = new QGridLayout;
    ids->addWidget(new QLabel(QStringLiteral("KODE PP"), main), 0, 0);
    ids->addWidget(PP, 0, 1, 1, 2);
    ids->addWidget(new QLabel(QStringLiteral("ID CLIENT"), main), 1, 0);
    auto *identity = new QHBoxLayout;
    for (QLineEdit *group : {cpu1, cpu2, cpu3, cpu4})
        identity->addWidget(group);
    identity->addWidget(buGetId);
    ids->addLayout(identity, 1, 1, 1, 4);
    ids->addWidget(new QLabel(QStringLiteral("KODE MITRA"), main), 2, 0);
    ids->addWidget(txtCAID, 2, 1, 1, 2);
    ids->setColumnStretch(3, 1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgPrinter);
    groups->addWidget(rgKertas);
    groups->addWidget(rgStruk);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->addLayout(ids);
    mainLayout->addWidget(cbxKoneksi);
    mainLayout->addLayout(groups);
    mainLayout->addStretch();
    // Added first, so its index 0 equals the row of "MAIN" in listMenu; m_state.page serves as the
    // index for both.
    pcKonfig->addWidget(main);

    // The servers' page is never shown; its edits only take part in the save.
    auto *servers = named(new QWidget(pcKonfig), "tsServer");
    txtHostSwitch = named(new QLineEdit(servers), "txtHostSwitch");
    txtPortSwitch = named(new QLineEdit(servers), "txtPortSwitch");
    auto *serverLayout = new QVBoxLayout(servers);
    serverLayout->addWidget(txtHostSwitch);
    serverLayout->addWidget(txtPortSwitch);
    pcKonfig->addWidget(servers);

    buSimpan = named(new QPushButton(QStringLiteral("&SIMPAN"), this), "buSimpan");
    buCheckUpdates =
        named(new QPushButton(QStringLiteral("CHECK FOR UPDATES"), this), "buCheckUpdates");
    buTutup = closeButton();
    buTutup->setObjectName(QStringLiteral("buTutup"));
    // As high as the frame's button, so the row lines up with it.
    for (QPushButton *button : {buSimpan, buCheckUpdates})
        button->setFixedHeight(28);

    auto *side = new QVBoxLayout;
    side->addWidget(menuLabel);
    side->addWidget(listMenu);
    auto *page = new QVBoxLayout;
    page->addWidget(lblPage);
    page->addWidget(pcKonfig, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(side);
    body->addLayout(page, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buCheckUpdates);
    buttons->addWidget(buSimpan);
    // Room for the frame's "&TUTUP" at the bottom right.
    buttons->addSpacing(110);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, TWorkFormHeader::DefaultHeight + 8, 10, 8);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(720, 460);

    connect(buSimpan, &QPushButton::clicked, this, guarded([this] { buSimpanClick(); }));
    connect(buGetId, &QPushButton::clicked, this, guarded([this] { buGetIdClick(); }));
    connect(buCheckUpdates, &QPushButton::clicked, this,
            guarded([this] { buCheckUpdatesClick(); }));
    // Only the cashier's edits and choices count, never the form's own filling.
    connect(PP, &QLineEdit::textEdited, this, guarded([this] { PPChange(); }));
    connect(txtCAID, &QLineEdit::textEdited, this, guarded([this] { txtCAIDChange(); }));
    for (QLineEdit *edit : {txtHostSwitch, txtPortSwitch})
        connect(edit, &QLineEdit::textEdited, this, guarded([this] { txtCAIDChange(); }));
    // idClicked comes from a click and not from setChecked, so refresh() can set the buttons
    // freely. The index is captured in an inner function because guarded is given one without
    // arguments.
    const auto onChoice = [this](QButtonGroup *Group, void (Tf_konfigClient::*Handler)(int)) {
        connect(Group, &QButtonGroup::idClicked, this, [this, Handler](int Index) {
            guarded([this, Handler, Index] { (this->*Handler)(Index); })();
        });
    };
    onChoice(m_connections, &Tf_konfigClient::cbxKoneksiClick);
    onChoice(m_printers, &Tf_konfigClient::rgPrinterClick);
    onChoice(m_papers, &Tf_konfigClient::rgKertasClick);
    onChoice(m_groupings, &Tf_konfigClient::rgStrukClick);
    connect(listMenu, &QListWidget::itemClicked, this, guarded([this] { listMenuClick(); }));
    // Needs every widget made above, so it comes last.
    refresh();
}

// Spontaneous show events, such as a restore from minimised, are passed over: loading again would
// throw away ids typed but not yet saved.
void Tf_konfigClient::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); })();
}

// Copies the whole state to the widgets. A handler must therefore store what was typed in m_state
// before calling it, or the old value would overwrite the edit. setText does not emit textEdited,
// so the change handlers are not called back.
void Tf_konfigClient::refresh()
{
    const State &s = m_state;
    PP->setText(text(s.pp));
    txtCAID->setText(text(s.partner));
    QLineEdit *const groups[] = {cpu1, cpu2, cpu3, cpu4};
    // Group 1 takes characters 8 to 15, for example. An identity that is empty or too short leaves
    // the later groups blank.
    for (int i = 0; i < 4; ++i)
        groups[i]->setText(text(s.identity.mid(i * IdentityGroup, IdentityGroup)));
    txtHostSwitch->setText(text(s.hostSwitch));
    txtPortSwitch->setText(text(s.portSwitch));
    check(m_connections, s.connection);
    check(m_printers, s.printer);
    check(m_papers, s.paper);
    check(m_groupings, s.grouping);
    // The default button follows the edits: Enter saves while something typed is unsaved, and
    // closes otherwise.
    buSimpan->setEnabled(s.edited);
    buSimpan->setDefault(s.edited);
    buTutup->setDefault(!s.edited);
    buGetId->setText(s.enrols ? QStringLiteral("REGISTER") : QStringLiteral("&GET"));
    pcKonfig->setCurrentIndex(s.page);
    listMenu->setCurrentRow(s.page);
    // An index beyond the list has no entry to take a title from, so the title is then blank.
    lblPage->setText(s.page < listMenu->count() ? listMenu->item(s.page)->text() : QString());
}

void Tf_konfigClient::tellUnsaved()
{
    LogActivity(QByteArray("Konfigurasi: ") + UnsavedText);
    ShowMessageCode(MessageCode, 100, UnsavedText);
}

// The order matters: the enrolment flag is cleared first, the values are loaded, the save writes
// them back, and the flag is set only at the end, since save() itself calls buGetIdClick.
void Tf_konfigClient::FormShow()
{
    // Opening sends no enrolment: the button reads "REGISTER" only once the form shows.
    m_state.enrols = false;
    // LoadIds refreshes the form before the registry's choice is read, so the program's current
    // choice is shown until then.
    m_state.connection = ToInt(ConnectionChoice);
    LoadIds();
    LoadServers();
    // The choices as the registry holds them now, so that the save below writes back what it
    // read and a choice made earlier in this run stands.
    m_state.connection = ToInt(ConnectionChoice);
    m_state.printer = ToInt(readRegistryString(RegistryPath::PrinterMode));
    m_state.paper = ToInt(readRegistryString(RegistryPath::PaperSetting));
    m_state.grouping = ToInt(readRegistryString(RegistryPath::ReceiptGrouping));
    m_state.edited = false;
    if (!save())
        tellUnsaved();
    // With no partner code, the buGetIdClick inside save() has already shown its message; this
    // test keeps it from appearing twice.
    if (!m_state.pp.trimmed().isEmpty() && !m_state.partner.trimmed().isEmpty())
        buGetIdClick();
    // Set after the last buGetIdClick of the opening; ShowPage then refreshes, which gives the
    // button its "REGISTER" text.
    m_state.enrols = enrols(m_state.partner.toUpper());
    ShowPage(0);
}

void Tf_konfigClient::LoadIds()
{
    m_state.pp = readRegistryString(RegistryPath::PaymentPointId);
    m_state.partner = readRegistryString(RegistryPath::PartnerCode);
    refresh();
}

// The two edits' values go into m_state, but the four servers and the choice go into program-wide
// variables. FormShow therefore takes m_state.connection from ConnectionChoice again after this
// call.
void Tf_konfigClient::LoadServers()
{
    m_state.hostSwitch = readRegistryString(RegistryPath::ConfigServerAddress);
    m_state.portSwitch = readRegistryString(RegistryPath::ConfigServerPort);
    ConfigServer1 = readRegistryString(RegistryPath::ConfigServer1);
    ConfigServer2 = readRegistryString(RegistryPath::ConfigServer2);
    ConfigServer3 = readRegistryString(RegistryPath::ConfigServer3);
    ConfigServer4 = readRegistryString(RegistryPath::ConfigServer4);
    ConnectionChoice = readRegistryString(RegistryPath::ConnectionChoice);
    refresh();
}

// Both writes are made before the results are joined, so a failure of the first does not keep the
// second from being tried.
bool Tf_konfigClient::SaveIds()
{
    const bool point = writeRegistryString(RegistryPath::PaymentPointId, m_state.pp);
    const bool partner = writeRegistryString(RegistryPath::PartnerCode, m_state.partner);
    return point && partner;
}

// Writes the port, the choice and the address that belongs to the choice. Used by the full save
// and by a click on a connection, which takes effect in the registry at once.
bool Tf_konfigClient::SaveConnection()
{
    // The port read at start-up, whatever the hidden edit holds.
    m_state.portSwitch = ConfigServerPort;
    const QByteArray choice = QByteArray::number(m_state.connection);
    bool written = writeRegistryString(RegistryPath::ConfigServerPort, m_state.portSwitch);
    // The write stands to the left of && so that it runs even when an earlier one failed; the
    // other way round it would be skipped.
    written = writeRegistryString(RegistryPath::ConnectionChoice, choice) && written;
    // The address is derived from the choice and not taken from m_state.hostSwitch.
    written = writeRegistryString(RegistryPath::ConfigServerAddress, configServerForChoice(choice)) &&
              written;
    // Read back rather than assigned, so the variable holds what the registry has even when the
    // write failed.
    ConnectionChoice = readRegistryString(RegistryPath::ConnectionChoice);
    refresh();
    return written;
}

// Returns true only if every write succeeded, yet tries them all. It checks no ids itself;
// buSimpanClick does that before calling it, while FormShow writes back what it loaded.
bool Tf_konfigClient::save()
{
    bool written = SaveIds();
    written = SaveConnection() && written;
    m_state.edited = false;
    refresh();
    // Brings the identity into line with the saved ids. Once the form is open, this also sends the
    // enrolment for a partner that enrols, so saving does the work of the "REGISTER" button too.
    buGetIdClick();
    written = writeRegistryString(RegistryPath::PrinterMode, QByteArray::number(m_state.printer)) &&
              written;
    written = writeRegistryString(RegistryPath::PaperSetting, QByteArray::number(m_state.paper)) &&
              written;
    written = writeRegistryString(RegistryPath::ReceiptGrouping,
                                  QByteArray::number(m_state.grouping)) &&
              written;
    return written;
}

// Either check returns before anything is written, so the registry keeps its old values and the
// save button stays enabled.
void Tf_konfigClient::buSimpanClick()
{
    // A blank PP would end every later start before the login, out of this form's reach.
    if (m_state.pp.trimmed().isEmpty()) {
        ShowMessageCode(MessageCode, 16, "KODE PP");
        PP->setFocus();
        return;
    }
    // A mistyped id would only show at the next start, as a configuration server that does
    // not know the point.
    if (!pointIdOfForm(m_state.pp)) {
        ShowMessageCode(MessageCode, 100, pointIdFormText(m_state.pp));
        PP->setFocus();
        return;
    }
    if (!save())
        tellUnsaved();
}

// Runs for its button, at opening and within every save. It puts the ids into capitals, works out
// the identity from them and, where enrolment is allowed, sends it to the server and shows the
// reply.
void Tf_konfigClient::buGetIdClick()
{
    if (m_state.partner.trimmed().isEmpty()) {
        ShowMessageCode(MessageCode, 100, NoPartnerText);
        return;
    }
    m_state.partner = m_state.partner.toUpper();
    m_state.pp = m_state.pp.toUpper().trimmed();
    // Program-wide: the rest of the program sees the new point id from here on, even if the form
    // is closed without saving.
    PaymentPointId = m_state.pp;
    // The identity this form shows; TerminalIdentityCode stays the start-up's.
    m_state.identity = TerminalIdentity(m_state.partner + m_state.pp);
    refresh();
    // The partner must be one that enrols and the form must have finished opening; otherwise only
    // the identity is renewed.
    if (!enrols(m_state.partner) || !m_state.enrols)
        return;
    const TStepResult answer = EnrolTerminal(dmAdminLink(), m_state.identity);
    // The failure has had its own box, so no second one follows.
    if (adminFailureShown(answer))
        return;
    // Any reply, whether it accepts or refuses, is shown in the words of its field 62.
    ShowMessageCode(MessageCode, 100,
                    answer.noAnswer() ? QByteArray(NoAnswerText) : answer.answer.field(62));
}

void Tf_konfigClient::PPChange()
{
    m_state.pp = PP->text().toLatin1();
    m_state.edited = true;
    refresh();
}

// Serves three edits and does not know which one changed, so it copies all of them.
void Tf_konfigClient::txtCAIDChange()
{
    m_state.partner = txtCAID->text().toLatin1();
    m_state.hostSwitch = txtHostSwitch->text().toLatin1();
    m_state.portSwitch = txtPortSwitch->text().toLatin1();
    m_state.edited = true;
    refresh();
}

// Leaves the edited flag alone: an id typed before this click is still unsaved and keeps the save
// button enabled.
void Tf_konfigClient::cbxKoneksiClick(int Index)
{
    m_state.connection = Index;
    if (!SaveConnection())
        tellUnsaved();
}

// Writes just this value, so a choice of printer does not save ids that are still being typed.
void Tf_konfigClient::rgPrinterClick(int Index)
{
    m_state.printer = Index;
    if (!writeRegistryString(RegistryPath::PrinterMode, QByteArray::number(Index)))
        tellUnsaved();
}

void Tf_konfigClient::rgKertasClick(int Index)
{
    // The receipts keep their layout until the next start.
    m_state.paper = Index;
    if (!writeRegistryString(RegistryPath::PaperSetting, QByteArray::number(Index)))
        tellUnsaved();
}

void Tf_konfigClient::rgStrukClick(int Index)
{
    m_state.grouping = Index;
    if (!writeRegistryString(RegistryPath::ReceiptGrouping, QByteArray::number(Index)))
        tellUnsaved();
}

void Tf_konfigClient::listMenuClick()
{
    // The current row is -1 when the list has none; ShowPage turns that into page 0.
    ShowPage(listMenu->currentRow());
}

void Tf_konfigClient::ShowPage(int Index)
{
    // Only the side list's entries have pages that are offered.
    m_state.page = Index >= 0 && Index < listMenu->count() ? Index : 0;
    refresh();
}

void Tf_konfigClient::dxButton1Click()
{
    buTutupClick();
}

// Nothing is written on closing. Ids typed but not saved are replaced at the next opening, when
// FormShow reads the registry again.
void Tf_konfigClient::buTutupClick()
{
    close();
}

void Tf_konfigClient::buCheckUpdatesClick()
{
    ShowUpdater();
}
