/*
 * Shows a payment point's profile and sends changes to its location or its contact data. Showing
 * the form runs FormShow, which asks for the profile, loads the four region lists by the codes in
 * the answer and leaves the result in m_shown. From there refresh() copies m_shown to the widgets,
 * while the widgets' signals copy the cashier's edits back into it. The buttons decide from
 * m_shown, and the contact button compares it with ProfilePhone and ProfileEmail, so a profile has
 * to be read before a change can be told from the server's values.
 */
#include "shell/u_EditProfile.h"

#include "shell/adminStep.h"
#include "shell/phoneKeys.h"
#include "shell/widgetKit.h"

#include "common/standardDialogs.h"
#include "common/uLoginState.h"
#include "common/uSharedState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/adminCodes.h"
#include "host/u_DM.h"
#include "products/locationRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QVBoxLayout>

#include <array>

using namespace agentadmin;
using widgetkit::named;
using widgetkit::plainLabel;

namespace
{

constexpr char MessageCode[] = "F02:I-TR";
constexpr char QuestionCode[] = "F02:C-TR";
constexpr int AddressMaxLength = 300;

// The constant exists for its initialiser, which hands over the clearing lambda during static
// initialisation. Nothing reads its value, hence the maybe_unused mark.
[[maybe_unused]] const bool profileReset = RegisterSharedStateReset([] {
    ProfilePhone.clear();
    ProfileEmail.clear();
});

// The code length of each list, province to village.
constexpr std::array<int, 4> CodeLength{2, 4, 6, 8};

// The values also index CodeLength and the arrays of codes and boxes below, and loadBelow counts
// up through them, so the order must stay from the widest region to the narrowest.
enum Level { Province, Regency, District, Village };

// Makes a box show one list of m_shown. The items are rebuilt only when they differ, since
// refresh() calls this for all four boxes after each change.
void fill(QComboBox *Box, const Tf_EditProfile::RegionList &List)
{
    QStringList items;
    for (const QByteArray &entry : List.entries)
        items << QString::fromLatin1(entry);
    // The loop compares texts only when the counts agree. Two empty lists are the same, so an
    // empty box is left alone.
    bool same = Box->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = Box->itemText(i) == items[i];
    if (!same) {
        Box->clear();
        Box->addItems(items);
    }
    // Has to follow the refill: Qt selects the first item by itself when an empty box gets items,
    // so a list with chosen at -1 would otherwise look as if its first region were chosen.
    Box->setCurrentIndex(List.chosen);
}

} // namespace

// Builds the location, payment point and contact groups, then the signals, then the first
// refresh(). The widget pointers have no value before they are made here, and refresh() uses
// nearly all of them, so it must stay the last call.
Tf_EditProfile::Tf_EditProfile(QWidget *parent)
    : TAgentAdminForm(parent, QStringLiteral("PEMBAHARUAN PROFIL"), MessageCode)
{
    setObjectName(QStringLiteral("Tf_EditProfile"));
    resize(760, 540);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(bodyMargins());

    auto *location = named(new QGroupBox(QStringLiteral("  LOKASI  "), this), "grpLokasi");
    layout->addWidget(location);
    auto *grid = new QGridLayout(location);
    cbxProvinsi = named(new QComboBox(location), "cbxProvinsi");
    cbxKabupaten = named(new QComboBox(location), "cbxKabupaten");
    cbxKecamatan = named(new QComboBox(location), "cbxKecamatan");
    cbxDesa = named(new QComboBox(location), "cbxDesa");
    for (QComboBox *box : {cbxProvinsi, cbxKabupaten, cbxKecamatan, cbxDesa})
        widgetkit::showCodesInColumn(box);
    txtAlamat = named(new QPlainTextEdit(location), "txtAlamat");
    txtAlamat->setMaximumHeight(90);
    btnLokasi = named(new QPushButton(QStringLiteral("PERBAHARUI LOKASI"), location), "btnLokasi");
    // The row runs on after the loop: the four boxes take rows 0 to 3, the address row 4 and the
    // button row 5.
    int row = 0;
    for (auto [caption, box] : {std::pair{"PROVINSI", cbxProvinsi}, std::pair{"KABUPATEN", cbxKabupaten},
                                std::pair{"KECAMATAN", cbxKecamatan}, std::pair{"DESA", cbxDesa}}) {
        grid->addWidget(plainLabel(location, "", QString::fromLatin1(caption)), row, 0);
        grid->addWidget(box, row++, 1);
    }
    grid->addWidget(plainLabel(location, "", QStringLiteral("ALAMAT")), row, 0, Qt::AlignTop);
    grid->addWidget(txtAlamat, row++, 1);
    grid->addWidget(btnLokasi, row, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    auto *point = named(new QGroupBox(QStringLiteral(" DATA PEYMENT POINT  "), this), "grpPP");
    layout->addWidget(point);
    auto *pointGrid = new QGridLayout(point);
    lblidpp = plainLabel(point, "lblidpp");
    lblNamaPP = plainLabel(point, "lblNamaPP");
    pointGrid->addWidget(plainLabel(point, "", QStringLiteral("ID PAYMENT POINT")), 0, 0);
    pointGrid->addWidget(lblidpp, 0, 1);
    pointGrid->addWidget(plainLabel(point, "", QStringLiteral("NAMA")), 1, 0);
    pointGrid->addWidget(lblNamaPP, 1, 1);
    pointGrid->setColumnStretch(1, 1);

    auto *contact = named(new QGroupBox(QStringLiteral(" DATA KONTAK  "), this), "grpKontak");
    layout->addWidget(contact);
    auto *contactGrid = new QGridLayout(contact);
    txtNohp = named(new QLineEdit(contact), "txtNohp");
    txtEmail = named(new QLineEdit(contact), "txtEmail");
    btnKontak = named(new QPushButton(QStringLiteral("PERBAHARUI KONTAK"), contact), "btnKontak");
    contactGrid->addWidget(plainLabel(contact, "", QStringLiteral("NOMOR HANDPHONE")), 0, 0);
    contactGrid->addWidget(txtNohp, 0, 1);
    contactGrid->addWidget(plainLabel(contact, "", QStringLiteral("E-MAIL")), 1, 0);
    contactGrid->addWidget(txtEmail, 1, 1);
    contactGrid->addWidget(btnKontak, 2, 1, Qt::AlignRight);
    contactGrid->setColumnStretch(1, 1);
    layout->addStretch(1);

    keepDigitsOnly(txtNohp);
    // Sends the field's key presses through eventFilter first, where txtNohpKeyPress can stop
    // them.
    txtNohp->installEventFilter(this);
    guardTypedText(txtEmail, QStringLiteral("E-MAIL"), typedTextReport(), {.refused = u""});
    guardTypedText(txtAlamat, QStringLiteral("ALAMAT"), typedTextReport(), {.refused = u""});

    connect(txtAlamat, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtAlamat->toPlainText();
        // A plain text edit has no maximum length of its own, so the cut is made here. With 305
        // characters, setPlainText keeps 300 and emits textChanged again; that inner call stores
        // the 300 in m_shown and this outer one returns without storing.
        if (text.size() > AddressMaxLength) {
            txtAlamat->setPlainText(text.left(AddressMaxLength));
            // setPlainText leaves the cursor at the start, so the next key would land in front of
            // the address without this.
            txtAlamat->moveCursor(QTextCursor::End);
            return;
        }
        m_shown.address = text.toLatin1();
    });
    connect(txtNohp, &QLineEdit::textChanged, this,
            [this](const QString &Text) { m_shown.phone = Text.toLatin1(); });
    connect(txtEmail, &QLineEdit::textChanged, this,
            [this](const QString &Text) { m_shown.email = Text.toLatin1(); });
    // Only the cashier's choice refills the lists below, not the filling of a list.
    const std::array<QComboBox *, 3> upper{cbxProvinsi, cbxKabupaten, cbxKecamatan};
    for (int level = Province; level <= District; ++level)
        connect(upper[level], &QComboBox::activated, this,
                [this, level](int index) { guarded([this, level, index] { regionChosen(level, index); })(); });
    // No list lies below the villages, so the choice is only stored; the box shows it already and
    // needs no refresh().
    connect(cbxDesa, &QComboBox::activated, this, [this](int index) { m_shown.villages.chosen = index; });
    connect(btnLokasi, &QPushButton::clicked, this, guarded([this] { btnLokasiClick(); }));
    connect(btnKontak, &QPushButton::clicked, this, guarded([this] { btnKontakClick(); }));
    refresh();
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. Reading the profile then would overwrite what the cashier has typed, so only a show
// made by the program does it.
void Tf_EditProfile::showEvent(QShowEvent *event)
{
    TAgentAdminForm::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); })();
}

// Returning true ends the key press before the field sees it; everything else goes on to the base
// class.
bool Tf_EditProfile::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtNohp && event->type() == QEvent::KeyPress &&
        txtNohpKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return TAgentAdminForm::eventFilter(watched, event);
}

bool Tf_EditProfile::txtNohpKeyPress(QKeyEvent *Key)
{
    return !phoneKeyPasses(Key);
}

// Gives a reference into m_shown, so that callers assign entries and choices through it. A value
// outside the first three levels gives the villages.
Tf_EditProfile::RegionList &Tf_EditProfile::list(int Level)
{
    switch (Level) {
    case Province: return m_shown.provinces;
    case Regency: return m_shown.regencies;
    case District: return m_shown.districts;
    default: return m_shown.villages;
    }
}

// Reads the profile and shows it. The point's id and name come from shared state and are shown
// before the request, so they appear even when the profile can't be read; the lists, the address
// and the contact data are replaced only by an accepted answer.
void Tf_EditProfile::FormShow()
{
    ProfilePhone.clear();
    ProfileEmail.clear();
    m_shown.pointId = PaymentPointId;
    m_shown.pointName = LocationName;
    refresh();
    QByteArray answer;
    const ExchangeFailure failure =
        dataModule().SendAdminRequest(ProfileData48, AdminCode::AgentProfile, true, answer);
    const TStepResult result = adminStep(answer, AdminCode::AgentProfile, ProfileData48, failure);
    if (!result.accepted()) {
        // The form adds its own text only when adminFailureShown() says that no box has told of
        // the failure, so one failure gives one box.
        if (!adminFailureShown(result))
            info(adminFailureText(result));
        return;
    }
    const ProfileItems items = profileItems(result.answer.field(62));
    // Each lower list comes from the answer's code, whatever was found above it.
    TDM &dm = dataModule();
    m_shown.provinces.entries = dm.LoadProvinces();
    m_shown.regencies.entries = dm.LoadRegencies(items.province);
    m_shown.districts.entries = dm.LoadDistricts(items.regency);
    m_shown.villages.entries = dm.LoadVillages(items.district);
    const std::array<const QByteArray *, 4> codes{&items.province, &items.regency,
                                                  &items.district, &items.village};
    // The lists must be loaded before this loop, because entryByCode looks for the code among the
    // entries. For Regency it looks for items.regency with length 4.
    for (int level = Province; level <= Village; ++level)
        list(level).chosen = entryByCode(list(level).entries, *codes[level], CodeLength[level]);
    // The same trimmed values go into the shared pair and into m_shown, so a form left untouched
    // compares as unchanged in btnKontakClick.
    ProfilePhone = items.phone.trimmed();
    ProfileEmail = items.email.trimmed();
    m_shown.address = items.address;
    m_shown.phone = ProfilePhone;
    m_shown.email = ProfileEmail;
    refresh();
}

// The choice is stored first because loadBelow reads the entry from m_shown, not from the box.
void Tf_EditProfile::regionChosen(int Level, int Index)
{
    list(Level).chosen = Index;
    loadBelow(Level);
    refresh();
}

// Empties every list under the given level but loads only the next one. After a new province the
// regencies are filled, while districts and villages stay empty until a regency and then a
// district are chosen, so no village of the former province can be sent with the new one.
void Tf_EditProfile::loadBelow(int Level)
{
    for (int below = Level + 1; below <= Village; ++below)
        list(below) = {};
    // The chosen entry gives the code of this level, 2 long for a province and 6 for a district.
    // With chosen at -1 the entry is an empty text.
    const QByteArray code = locationrequest::regionCode(list(Level).entry(), CodeLength[Level]);
    TDM &dm = dataModule();
    switch (Level) {
    case Province: m_shown.regencies.entries = dm.LoadRegencies(code); break;
    case Regency: m_shown.districts.entries = dm.LoadDistricts(code); break;
    case District: m_shown.villages.entries = dm.LoadVillages(code); break;
    default: break;
    }
}

// Sends the four chosen entries and the address together in one request. Both checks come first,
// so an incomplete or refused address costs no exchange.
void Tf_EditProfile::btnLokasiClick()
{
    if (!locationrequest::addressComplete(m_shown.address)) {
        info(" LOKASI PAYMENT POINT HARUS DIISI DENGAN LENGKAP.");
        return;
    }
    if (!checkTypedText(txtAlamat, QStringLiteral("ALAMAT"), typedTextReport(), u""))
        return;
    const locationrequest::RegionChoice choice{m_shown.provinces.entry(), m_shown.regencies.entry(),
                                               m_shown.districts.entry(), m_shown.villages.entry()};
    QByteArray answer;
    const ExchangeFailure failure = dataModule().SendAdminRequest(
        locationrequest::locationData48(choice, m_shown.address), AdminCode::Location, true, answer);
    const TStepResult result =
        adminStep(answer, AdminCode::Location, locationrequest::RegisterSubCode, failure);
    if (adminFailureShown(result))
        return;
    info(result.accepted() ? "LOKASI PAYMENT POINT BERHASIL DI PERBAHARUI"
                           : "GAGAL MEMPERBAHARUI LOKASI PAYMENT POINT");
}

// Changes either the number or the e-mail. After the checks and the question, the first request is
// sent, and field 63 of its answer decides: INFO ends with a message, CONFIRM asks for a code and
// sends a second request, and another value ends without a message.
void Tf_EditProfile::btnKontakClick()
{
    // Copies, so that the checks, the question and the request speak of the same values whatever
    // m_shown becomes while boxes are open.
    const QByteArray phone = m_shown.phone;
    const QByteArray email = m_shown.email;
    const ContactChange change = contactChange(phone, email, ProfilePhone, ProfileEmail);
    if (change == ContactChange::Both) {
        info("PEMBAHARUAN NOMOR HANDPHONE DAN EMAIL TIDAK TERDAPAT DILAKUKAN BERSAMAAN.");
        return;
    }
    if (change == ContactChange::None) {
        info("NOMOR HANDPHONE DAN EMAIL TIDAK TERDAPAT PERUBAHAN.");
        return;
    }
    // PadRight would cut a longer value, and the server would keep another contact than typed.
    switch (contactFits(change, phone, email)) {
    case ContactFit::PhoneTooLong:
        info("NOMOR HANDPHONE MAKSIMAL 13 DIGIT");
        return;
    case ContactFit::EmailTooLong:
        info("EMAIL MAKSIMAL 50 KARAKTER");
        return;
    case ContactFit::Fits:
        break;
    }
    if (!checkTypedText({{txtNohp, QStringLiteral("NOMOR HANDPHONE"), u""},
                         {txtEmail, QStringLiteral("E-MAIL"), u""}},
                        typedTextReport()))
        return;
    if (ShowMessageCode(QuestionCode, 100, contactQuestion(change, phone, email)) !=
        MessageButton::Ya)
        return;

    // Kept for the second request, whose data is built from the code and this same text.
    const QByteArray step1 = contactStep1Data48(change, phone, email, ProfilePhone, ProfileEmail);
    QByteArray answer;
    ExchangeFailure failure =
        dataModule().SendAdminRequest(step1, AdminCode::AgentProfile, true, answer);
    const TStepResult first =
        adminStep(answer, AdminCode::AgentProfile, ContactStep1SubCode, failure);
    if (!first.accepted()) {
        if (!adminFailureShown(first))
            info(adminFailureText(first));
        return;
    }
    const QByteArray kind = first.answer.field(63);
    if (kind == "INFO") {
        info(infoText(first.answer.field(62)));
        dxButton1Click();
        return;
    }
    if (kind != "CONFIRM")
        return;
    QByteArray code;
    while (code.isEmpty())
        code = inputBox(first.answer.field(48), first.answer.field(62), QByteArray(), this);

    // The buffer is used again; emptied, it can't pass the first answer off as the second when the
    // exchange brings nothing.
    answer.clear();
    failure = dataModule().SendAdminRequest(contactStep2Data48(code, step1),
                                            AdminCode::AgentProfile, true, answer);
    const TStepResult second =
        adminStep(answer, AdminCode::AgentProfile, ContactStep2SubCode, failure);
    if (!second.accepted()) {
        if (!adminFailureShown(second))
            info(adminFailureText(second));
        return;
    }
    // The server has made the change. Its new cashier id and session count only together: one
    // without the other would shut the cashier out of every later request.
    const QByteArray userId = second.answer.field(35);
    const QByteArray session = second.answer.field(61);
    if (!userId.isEmpty() && !session.isEmpty()) {
        UserId = userId;
        SessionText = session;
    } else {
        // Names the first missing value: with both missing the line says "cashier id".
        LogActivity("620 003: contact changed, answer without " +
                    QByteArray(userId.isEmpty() ? "cashier id" : "session") +
                    "; cashier id and session kept");
    }
    info(second.answer.field(62));
    dxButton1Click();
}

// Copies m_shown to the widgets. Each text is set only when it differs, because setting it would
// move the cursor under the cashier's typing and emit textChanged again.
void Tf_EditProfile::refresh()
{
    lblidpp->setText(QString::fromLatin1(m_shown.pointId));
    lblNamaPP->setText(QString::fromLatin1(m_shown.pointName));
    const std::array<QComboBox *, 4> boxes{cbxProvinsi, cbxKabupaten, cbxKecamatan, cbxDesa};
    for (int level = Province; level <= Village; ++level)
        fill(boxes[level], list(level));
    // The widget's text is turned into Latin-1 for the comparison because m_shown keeps Latin-1
    // bytes.
    if (txtAlamat->toPlainText().toLatin1() != m_shown.address)
        txtAlamat->setPlainText(QString::fromLatin1(m_shown.address));
    if (txtNohp->text().toLatin1() != m_shown.phone)
        txtNohp->setText(QString::fromLatin1(m_shown.phone));
    if (txtEmail->text().toLatin1() != m_shown.email)
        txtEmail->setText(QString::fromLatin1(m_shown.email));
}
