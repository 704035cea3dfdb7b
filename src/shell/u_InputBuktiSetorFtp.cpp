/*
 * Shows what a payment point still has to deposit for this month and the last one, and records,
 * prints or deletes its deposit slips. The value in m_page selects the work: the month pages read
 * a summary through buildMonth, the delete page asks for the slips and their details, and the
 * manual page takes a typed amount. Handlers change plain members, and refresh() puts them on the
 * widgets. RefreshSlipInfo runs on showing, on request and after each slip action, and ends by
 * working out the print button again. Messages of a slip action wait in afterBusy until the busy
 * window is down.
 */
#include "shell/u_InputBuktiSetorFtp.h"

#include "shell/phoneKeys.h"
#include "shell/u_MenuUtama.h"
#include "shell/widgetKit.h"

#include "common/SystemConstants.h"
#include "common/pagePrinter.h"
#include "common/reportLayout.h"
#include "common/standardDialogs.h"
#include "common/typedText.h"
#include "common/uLoginState.h"
#include "common/uReceipt.h"
#include "common/uSlipState.h"
#include "common/uStatusState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "host/adminCodes.h"
#include "host/uHostAuth.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>
#include <memory>

using namespace depositslip;
using widgetkit::named;

namespace
{

constexpr quint8 TextNumber = 100;
constexpr int AddressMaxLength = 200;

const QColor SettledColour(0, 128, 0);
const QColor ShortColour(Qt::red);

quint8 info(const QByteArray &Text)
{
    return ShowMessageCode(slipscreen::InfoCode, TextNumber, Text);
}

// The dates on this screen come through here, so month titles, requests, slip numbers and the
// printed form follow the same clock.
QDate today()
{
    return clockNow().date();
}

QByteArray todayText()
{
    return today().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

QByteArray monthNameOf(Month Kind)
{
    return monthName(Kind, today());
}

QPlainTextEdit *tableMemo(QWidget *Parent, const char *Name)
{
    QPlainTextEdit *memo = widgetkit::infoMemo(Parent, Name);
    QFont font(QStringLiteral("Courier New"), 9);
    // Where Courier New is missing, the hint makes Qt choose another fixed-pitch font; the table's
    // columns line up only with one.
    font.setStyleHint(QFont::Monospace);
    memo->setFont(font);
    // The 70 columns of a month's table without scrolling.
    memo->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QString(71, u'0')) +
                          memo->verticalScrollBar()->sizeHint().width() + 12);
    return memo;
}

// Pairs the address of a form's widget pointer with an object name, so that monthPage can make the
// widget and store it in the member. The address must be that of a living member.
template <typename T> struct Named {
    T **widget;
    const char *name;
};

// A month's page: its title, its table and its shortfall label.
QWidget *monthPage(const char *Name, Named<QLabel> Title, Named<QPlainTextEdit> Table,
                   Named<QLabel> Shortfall)
{
    // Made without a parent; adding it as a tab later gives it to the tab widget, which then owns
    // it.
    auto *page = named(new QWidget, Name);
    *Title.widget = widgetkit::plainLabel(page, Title.name);
    *Table.widget = tableMemo(page, Table.name);
    *Shortfall.widget = widgetkit::plainLabel(page, Shortfall.name, QStringLiteral("0"));
    QFont font = (*Shortfall.widget)->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    (*Shortfall.widget)->setFont(font);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(*Title.widget);
    layout->addWidget(*Table.widget, 1);
    layout->addWidget(*Shortfall.widget, 0, Qt::AlignRight);
    return page;
}

QByteArray joinedLines(const QByteArrayList &Lines)
{
    return Lines.join('\n');
}

// Shows a month's label with a colour for its state: a shortfall of -50000 is red, 0 or more is
// green. A month that was not read takes the page's normal text colour, so that it looks neither
// short nor settled.
void showShortfall(QLabel *Label, const TF_InputBuktiSetorFtp::MonthView &View)
{
    Label->setText(QString::fromLatin1(View.table.label));
    QPalette palette = Label->palette();
    if (View.known)
        palette.setColor(QPalette::WindowText, View.table.shortfall < 0 ? ShortColour : SettledColour);
    else
        palette.setColor(QPalette::WindowText, Label->parentWidget()->palette().color(
                                                   QPalette::WindowText));
    Label->setPalette(palette);
}

// An administration request's reply. *Shown: the exchange has shown the box of its failure, so
// the screen shows none of its own for it.
AdminReply askAdmin(const QByteArray &Data48, const QByteArray &Code, bool ShowBusy, bool *Shown)
{
    // Callers test "answered or not shown" before a box of their own: an answer that refuses still
    // needs words, while a failed exchange needs them only when no box has told of it.
    QByteArray answer;
    *Shown = TDM::AdminFailureShown(
        dataModule().SendAdminRequest(Data48, Code, ShowBusy, answer));
    return readAdminReply(answer, Code);
}

} // namespace

namespace slipscreen
{

// A function and not a constant, because the text takes OperatorName as it stands at the call.
QByteArray slipInfoFailedText()
{
    return "\r\nGagal mendapatkan info Bukti Setor dari server\r\nSilahkan ulangi kembali atau "
           "hubungi petugas " +
           OperatorName + ".";
}

QByteArray summaryFailedText(const QByteArray &Month)
{
    return "\r\nGagal mendapatkan data setoran bulan " + Month +
           " dari server\r\nSilahkan REFRESH INFO kembali.";
}

QByteArray notPrintedText(const QByteArray &Number)
{
    return "BUKTI SETOR " + Number +
           " SUDAH TERCATAT DI SERVER TETAPI TIDAK TERCETAK.\r\nHAPUS DI MENU HAPUS BS LALU BUAT "
           "KEMBALI.";
}

} // namespace slipscreen

// Builds the four pages and the side column and connects their signals. It asks the server for
// nothing; the first showing does that through FormShow.
TF_InputBuktiSetorFtp::TF_InputBuktiSetorFtp(QWidget *parent)
    : TWorkForm(parent, QStringLiteral(" INPUT DATA SETORAN KE BANK "))
{
    setObjectName(QStringLiteral("TF_InputBuktiSetorFtp"));

    pg1 = named(new QTabWidget(this), "pg1");
    tsWajib = monthPage("tsWajib", {&TXTBLN, "TXTBLN"}, {&me, "me"},
                        {&lblKrngSetor, "lblKrngSetor"});

    tsHapus = named(new QWidget, "tsHapus");
    txtListCN = named(new QComboBox(tsHapus), "txtListCN");
    txtInfoTglSetor = named(new QLineEdit(tsHapus), "txtInfoTglSetor");
    txtInfoJumlahSetor = named(new QLineEdit(tsHapus), "txtInfoJumlahSetor");
    txtInfoRemarks = named(new QPlainTextEdit(tsHapus), "txtInfoRemarks");
    for (QLineEdit *edit : {txtInfoTglSetor, txtInfoJumlahSetor})
        edit->setReadOnly(true);
    txtInfoRemarks->setReadOnly(true);
    auto *hapus = new QGridLayout(tsHapus);
    hapus->addWidget(new QLabel(QStringLiteral("BUKTI SETOR"), tsHapus), 0, 0);
    hapus->addWidget(txtListCN, 0, 1);
    hapus->addWidget(new QLabel(QStringLiteral("TANGGAL SETOR"), tsHapus), 1, 0);
    hapus->addWidget(txtInfoTglSetor, 1, 1);
    hapus->addWidget(new QLabel(QStringLiteral("JUMLAH SETOR"), tsHapus), 2, 0);
    hapus->addWidget(txtInfoJumlahSetor, 2, 1);
    hapus->addWidget(new QLabel(QStringLiteral("KETERANGAN"), tsHapus), 3, 0, Qt::AlignTop);
    hapus->addWidget(txtInfoRemarks, 3, 1);
    hapus->setRowStretch(4, 1);

    tsManual = named(new QWidget, "tsManual");
    vkRupiahEdit1 = widgetkit::rupiahEdit(tsManual, "vkRupiahEdit1");
    Memo1 = named(new QPlainTextEdit(tsManual), "Memo1");
    auto *manual = new QGridLayout(tsManual);
    manual->addWidget(new QLabel(QStringLiteral("NOMINAL SETORAN"), tsManual), 0, 0);
    manual->addWidget(vkRupiahEdit1, 0, 1);
    manual->addWidget(new QLabel(QStringLiteral("KETERANGAN"), tsManual), 1, 0, Qt::AlignTop);
    manual->addWidget(Memo1, 1, 1);
    manual->setRowStretch(2, 1);

    tsBulanLalu = monthPage("tsBulanLalu", {&TXTBLNLalu, "TXTBLNLalu"}, {&txtlalu, "txtlalu"},
                            {&lblKrngBlnLalu, "lblKrngBlnLalu"});

    // The order of these four calls gives the tab indexes 0 to 3. These arrive in pg1Change and
    // become m_page, so the page constants must agree with it.
    pg1->addTab(tsWajib, QStringLiteral(" SETORAN WAJIB "));
    pg1->addTab(tsHapus, QStringLiteral("  HAPUS BS  "));
    pg1->addTab(tsManual, QStringLiteral("  SETOR MANUAL  "));
    pg1->addTab(tsBulanLalu, QStringLiteral("  SETORAN BULAN LALU  "));

    gbPenyetor = named(new QGroupBox(QStringLiteral("  INFO PENYETOR  "), this), "gbPenyetor");
    txtNamaPenyetor = named(new QLineEdit(gbPenyetor), "txtNamaPenyetor");
    txtNamaPenyetor->setMaxLength(50);
    txtAlamatPenyetor = named(new QPlainTextEdit(gbPenyetor), "txtAlamatPenyetor");
    // Room for four lines of the current font, with 12 pixels over.
    txtAlamatPenyetor->setFixedHeight(txtAlamatPenyetor->fontMetrics().lineSpacing() * 4 + 12);
    txtTelpPenyetor = named(new QLineEdit(gbPenyetor), "txtTelpPenyetor");
    txtTelpPenyetor->setMaxLength(20);
    auto *penyetor = new QGridLayout(gbPenyetor);
    penyetor->addWidget(new QLabel(QStringLiteral("NAMA"), gbPenyetor), 0, 0);
    penyetor->addWidget(txtNamaPenyetor, 0, 1);
    penyetor->addWidget(new QLabel(QStringLiteral("ALAMAT"), gbPenyetor), 1, 0, Qt::AlignTop);
    penyetor->addWidget(txtAlamatPenyetor, 1, 1);
    penyetor->addWidget(new QLabel(QStringLiteral("NO TELP"), gbPenyetor), 2, 0);
    penyetor->addWidget(txtTelpPenyetor, 2, 1);

    // The depositor's texts go into "|"-separated records and onto the bank's form: no
    // separator, no control character, no line break of the address on the form.
    const TypedTextReport report = messageBoxReport(slipscreen::InfoCode);
    guardTypedText(txtNamaPenyetor, QStringLiteral("Nama Penyetor"), report);
    guardTypedText(txtAlamatPenyetor, QStringLiteral("Alamat Penyetor"), report);
    keepDigitsOnly(txtTelpPenyetor);
    connect(txtAlamatPenyetor, &QPlainTextEdit::textChanged, this, [this] {
        // The count includes the document's closing paragraph mark, so an empty address counts 1.
        // Exactly 200 typed characters count 201 and pass.
        if (txtAlamatPenyetor->document()->characterCount() - 1 <= AddressMaxLength)
            return;
        QTextCursor cursor(txtAlamatPenyetor->document());
        // With 205 characters the selection runs from position 200 to the end and drops the last
        // five, wherever the new ones were typed. The removal emits textChanged again, and that
        // inner call finds 200 and returns.
        cursor.setPosition(AddressMaxLength);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });

    rgPrinter = named(new QGroupBox(QStringLiteral("PRINTER"), this), "rgPrinter");
    rbDotMatrix = named(new QRadioButton(QStringLiteral("DOT MATRIX"), rgPrinter), "rbDotMatrix");
    rbTinta = named(new QRadioButton(QStringLiteral("TINTA"), rgPrinter), "rbTinta");
    // The two buttons share a parent, so Qt keeps one of them checked at a time. With one checked
    // from the start, PrintSlip needs to look only at this one.
    rbDotMatrix->setChecked(true);
    auto *printers = new QHBoxLayout(rgPrinter);
    printers->addWidget(rbDotMatrix);
    printers->addWidget(rbTinta);

    buRefresh = named(new QPushButton(QStringLiteral("REFRESH INFO"), this), "buRefresh");
    buCetakWajib = named(new QPushButton(QStringLiteral("&CETAK BUKTI SETOR "), this),
                         "buCetakWajib");
    dxButton1 = closeButton();
    dxButton1->setObjectName(QStringLiteral("dxButton1"));
    dxButton1->setText(QStringLiteral("T&UTUP"));
    lblNote = widgetkit::plainLabel(
        this, "lblNote",
        QStringLiteral(" Pastikan STRUK Setoran Bank sudah terpasang, sebelum mencetak bukti "
                       "setor !"));
    lblNote->setWordWrap(true);

    // Connected after the tabs are added, because the first added tab becomes the current one and
    // would run pg1Change on a form still being built. While refresh() moves the page,
    // m_settingPage keeps the signal from counting as the cashier's choice.
    connect(pg1, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_settingPage)
            guarded([this, index] { pg1Change(index); })();
    });
    connect(buRefresh, &QPushButton::clicked, this, guarded([this] { buRefreshClick(); }));
    connect(buCetakWajib, &QPushButton::clicked, this, guarded([this] { buCetakWajibClick(); }));
    connect(txtListCN, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { guarded([this, index] { txtListCNChange(index); })(); });
    for (QObject *watched : std::initializer_list<QObject *>{me, txtlalu, txtTelpPenyetor})
        watched->installEventFilter(this);

    auto *sideColumn = new QWidget(this);
    sideColumn->setFixedWidth(300);
    auto *side = new QVBoxLayout(sideColumn);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(gbPenyetor);
    side->addWidget(rgPrinter);
    side->addWidget(buRefresh);
    side->addWidget(buCetakWajib);
    side->addWidget(lblNote);
    side->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, TWorkFormHeader::DefaultHeight + 8, 12, 48);
    layout->addWidget(pg1, 1);
    layout->addWidget(sideColumn);
    resize(1000, 540);
}

// Show events from the window system, such as a restored minimised window, are passed over.
// FormShow would otherwise empty the tables and the phone number and ask the server again.
void TF_InputBuktiSetorFtp::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); })();
}

bool TF_InputBuktiSetorFtp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // The month tables take no key at all; the phone takes digits and its editing keys.
        if (watched == me || watched == txtlalu)
            return true;
        // The cast is valid because the event's type was tested above.
        if (watched == txtTelpPenyetor && !phoneKeyPasses(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return TWorkForm::eventFilter(watched, event);
}

// Puts the plain members on the widgets. The depositor's name, address and phone and the manual
// amount are not among them: they live in their widgets alone, so a refresh leaves typing there
// untouched.
void TF_InputBuktiSetorFtp::refresh()
{
    const QByteArray current = joinedLines(m_current.table.lines);
    // Set only on a difference, so a table keeps its scroll position through the many refreshes
    // that don't change it.
    if (me->toPlainText().toLatin1() != current)
        me->setPlainText(QString::fromLatin1(current));
    const QByteArray previous = joinedLines(m_previous.table.lines);
    if (txtlalu->toPlainText().toLatin1() != previous)
        txtlalu->setPlainText(QString::fromLatin1(previous));
    showShortfall(lblKrngSetor, m_current);
    showShortfall(lblKrngBlnLalu, m_previous);

    // Hiding a tab or setting the index can emit currentChanged. Without the flag pg1Change would
    // run for it and could start another server request.
    m_settingPage = true;
    pg1->setTabVisible(MandatoryPage, m_mandatoryPagesShown);
    pg1->setTabVisible(LastMonthPage, m_mandatoryPagesShown);
    // Comes after the visibility calls, since hiding the current tab makes Qt move to another one;
    // this puts the tab back to m_page.
    pg1->setCurrentIndex(m_page);
    m_settingPage = false;

    QStringList items;
    for (const QByteArray &slip : m_slips)
        items << QString::fromLatin1(slip);
    // The items are compared with those in the box, which is refilled only when they differ.
    QStringList shown;
    for (int i = 0; i < txtListCN->count(); ++i)
        shown << txtListCN->itemText(i);
    if (shown != items) {
        txtListCN->clear();
        txtListCN->addItems(items);
    }
    // Set even after a refill, because Qt selects the first item of a filled box by itself; -1
    // leaves no slip selected until the cashier picks one.
    txtListCN->setCurrentIndex(m_chosen);
    txtInfoTglSetor->setText(QString::fromLatin1(m_details.date));
    // With no slip read the amount is an empty text, and the field stays empty instead of showing
    // a formatted amount.
    txtInfoJumlahSetor->setText(QString::fromLatin1(
        m_details.amount.isEmpty() ? QByteArray() : m_details.amountShown()));
    txtInfoRemarks->setPlainText(QString::fromLatin1(m_details.remarks));

    // Only the month pages have a table to read again, so the button is off on the other two.
    buRefresh->setEnabled(m_page == MandatoryPage || m_page == LastMonthPage);
    buCetakWajib->setEnabled(m_button.enabled);
    buCetakWajib->setText(QString::fromLatin1(m_button.caption));
}

// Puts the screen back to its start and reads the server's data. With DepositSystem it opens on
// the manual page, otherwise on last month, because a shortfall there bars the current month;
// RefreshSlipInfo moves on to the current month by itself once last month proves settled.
void TF_InputBuktiSetorFtp::FormShow()
{
    TXTBLN->setText(QString::fromLatin1(monthTitle(Month::Current, today())));
    TXTBLNLalu->setText(QString::fromLatin1(monthTitle(Month::Previous, today())));
    m_current = {};
    m_previous = {};
    m_current.table.label = m_previous.table.label = "0";
    m_page = DepositSystem ? ManualPage : LastMonthPage;
    // Worked out before the first refresh(), so the button doesn't keep the state of an earlier
    // showing while the server is asked.
    m_button = slipButton(m_page, DepositSystem, ShortfallSeen);
    refresh();
    ClearSlipFields();
    RefreshSlipInfo();
}

// Forgets the slips, the choice, its details and the phone. The name and the address stay, and
// RefreshSlipInfo fills those two when either is empty.
void TF_InputBuktiSetorFtp::ClearSlipFields()
{
    m_slips.clear();
    m_chosen = -1;
    m_details = {};
    txtTelpPenyetor->clear();
    refresh();
}

void TF_InputBuktiSetorFtp::buRefreshClick()
{
    RefreshSlipInfo();
}

QByteArray TF_InputBuktiSetorFtp::depositorName() const
{
    return widgetkit::latin1(txtNamaPenyetor);
}

// Turns the memo into one line: "Jalan 1" above "Blok B" gives "Jalan 1 Blok B". The question, the
// record and the printed form take the address in this shape.
QByteArray TF_InputBuktiSetorFtp::depositorAddress() const
{
    return txtAlamatPenyetor->toPlainText().replace(QLatin1Char('\n'), QLatin1Char(' ')).toLatin1();
}

QByteArray TF_InputBuktiSetorFtp::depositorPhone() const
{
    return widgetkit::latin1(txtTelpPenyetor);
}

// Asks for the settings, then reads the month of the current page, then decides whether the month
// tabs show. The settings may fill the deposit account, the depositor's fields and the slip
// comment. On the delete and manual pages no month is read.
void TF_InputBuktiSetorFtp::RefreshSlipInfo()
{
    // Handles waiting events, so the page is painted before the exchange begins. The page is read
    // after this, since a waiting click may have changed it.
    QCoreApplication::processEvents();
    if (m_page == MandatoryPage || m_page == LastMonthPage) {
        // Only the lines and the label are emptied, so old figures don't stand there during the
        // request. The shortfall and the known mark keep their values until buildMonth replaces
        // them.
        MonthView &view = m_page == MandatoryPage ? m_current : m_previous;
        view.table.lines.clear();
        view.table.label = "0,-";
        refresh();
    }

    bool settingsShown = false;
    const AdminReply settings =
        askAdmin(SettingsData48, AdminCode::DepositSlipInsert, true, &settingsShown);
    // Here "settled" means that the settings were read with code 00; it says nothing of whether a
    // month's deposits are settled.
    const bool settled = settings.answered && settings.code == "00";
    // An account number that is already set is kept; only an empty one is filled, together with
    // the two values that belong to it.
    if (settled && DepositAccountNumber.trimmed().isEmpty()) {
        const QByteArray account = settings.message.GetBit(63);
        DepositAccountNumber = GetPipeField(account, 1);
        DepositAccountName = GetPipeField(account, 2);
        LoginProfileItem9 = GetPipeField(account, 3);
    }
    // One empty field is enough to fill both, so a typed name is replaced as well when the address
    // is empty.
    if (txtNamaPenyetor->text().isEmpty() || txtAlamatPenyetor->toPlainText().isEmpty()) {
        // Field 61 serves both outcomes: on success it holds the point's name, address and third
        // line, otherwise its first two parts go to the error box.
        const QByteArray point = settings.message.GetBit(61);
        if (settled) {
            LogActivity("get info Payment Point berhasil");
            LocationName = GetPipeField(point, 1);
            PaymentPointAddress = GetPipeField(point, 2);
            PaymentPointLine3 = GetPipeField(point, 3);
        } else {
            if (settings.answered || !settingsShown)
                ShowResponseError("F05:I-RR", GetPipeField(point, 1), GetPipeField(point, 2));
            LogActivity("gagal proses akses data PP dari server");
            // The point's name stays: every request carries it and the status line shows it.
            PaymentPointAddress.clear();
            PaymentPointLine3.clear();
        }
        txtNamaPenyetor->setText(QString::fromLatin1(LocationName));
        txtAlamatPenyetor->setPlainText(QString::fromLatin1(PaymentPointAddress));
    }
    // Without readable settings the comment of the last successful reading stays in use for the
    // printed form.
    if (settled)
        SlipComment = settings.message.GetBit(60);

    // The page is fixed here, because the exchange and the boxes below may handle events that
    // change m_page, while the sum, the known mark and the view must belong to one page.
    const int page = m_page;
    // These starting values stand on the delete and manual pages and count as no shortfall, so a
    // refresh there brings the month tabs into view unless DepositSystem hides them.
    Currency sum = 0;
    bool known = true;
    if (page == MandatoryPage || page == LastMonthPage) {
        buildMonth(page == MandatoryPage ? Month::Current : Month::Previous);
        const MonthView &view = page == MandatoryPage ? m_current : m_previous;
        sum = view.table.shortfall;
        known = view.known;
        // A month that was not read doesn't count here. The mark is not taken back when a later
        // sum reaches zero, and slipButton weighs it together with the page.
        if (known && sum < 0)
            ShortfallSeen = true;
    }
    // Last month settled: this month is shown (its page has the refresh button).
    if (page == LastMonthPage && known && sum >= 0) {
        // The page is changed before the inner call, which therefore reads the current month. The
        // outer call then goes on with last month's sum, which is zero or more.
        m_page = MandatoryPage;
        refresh();
        RefreshSlipInfo();
    }
    // With DepositSystem the month tabs are hidden. Otherwise zero or more shows them, and a
    // negative sum leaves them as they are.
    if (DepositSystem)
        m_mandatoryPagesShown = false;
    else if (sum >= 0)
        m_mandatoryPagesShown = true;
    UpdateSlipButton();
}

// Gets a month in two steps: the summary request's answer gives fields 62 and 63, which joined
// tell DownloadReportFile what to fetch, and readSummaryFile turns the file into days. If one step
// fails, days stays without a value and the month is marked as not known.
void TF_InputBuktiSetorFtp::buildMonth(Month Kind)
{
    MonthView &view = Kind == Month::Current ? m_current : m_previous;
    QByteArray answer;
    std::optional<QList<DayRecord>> days;
    {
        // The inner block ends this busy scope before the screen is refreshed and a failure box is
        // shown.
        BusyWindowScope busy;
        dataModule().SendReportRequest(summaryData48(Kind, PaymentPointId, today()),
                              AdminCode::DepositSlipInsert, answer);
        const AdminReply reply = readAdminReply(answer, AdminCode::DepositSlipInsert);
        QByteArray file;
        // The order matters: the message's fields are used only after an answer with code 00, and
        // the file is read only after its download succeeded.
        if (reply.answered && reply.code == "00" &&
            dataModule().DownloadReportFile(reply.message.GetBit(62) + reply.message.GetBit(63), file))
            days = readSummaryFile(file);
    }
    view.built = true;
    // Has to be kept beside the table, because an unread month gets the table of an empty day list
    // and would look like a month without records.
    view.known = days.has_value();
    view.table = monthTable(days.value_or(QList<DayRecord>{}));
    (Kind == Month::Current ? CurrentShortfall : LastMonthShortfall) = view.table.shortfall;
    refresh();
    // A month that was not read is not settled: its page makes no slip until a refresh reads it.
    if (!view.known)
        info(slipscreen::summaryFailedText(monthNameOf(Kind)));
}

// To be called after a change of the page or of ShortfallSeen, since the button's caption and
// state are worked out from these and not followed automatically.
void TF_InputBuktiSetorFtp::UpdateSlipButton()
{
    m_button = slipButton(m_page, DepositSystem, ShortfallSeen);
    refresh();
}

// Takes over the tab the cashier chose and loads what it needs. The current month opens only when
// currentMonthGate allows it from last month's figures; otherwise the cashier is sent back to last
// month's page.
void TF_InputBuktiSetorFtp::pg1Change(int Index)
{
    // Set before the loading below, because RefreshSlipInfo and refresh() take the page from this
    // member.
    m_page = Index;
    refresh();
    if (Index == DeletePage) {
        loadSlipList();
    } else if (Index == LastMonthPage) {
        // Fewer than 10 characters of table text count as not loaded, so an empty table, with 0,
        // is read now and a filled one is not read again.
        if (joinedLines(m_previous.table.lines).size() < 10 && !DepositSystem)
            RefreshSlipInfo();
    } else if (Index == MandatoryPage) {
        switch (currentMonthGate(m_previous.known, m_previous.table.shortfall)) {
        case CurrentMonthGate::LastMonthShortfall:
            info("LAKUKAN CETAK BUKTI SETOR BULAN LALU TERLEBIH DAHULU.");
            // Only the member changes here. The refresh() inside UpdateSlipButton then moves the
            // tab back, with m_settingPage set, so this method is not entered again for it.
            m_page = LastMonthPage;
            break;
        case CurrentMonthGate::LastMonthUnknown:
            info(slipscreen::summaryFailedText(monthNameOf(Month::Previous)));
            m_page = LastMonthPage;
            break;
        case CurrentMonthGate::Open:
            // The current month is read on the first visit; later visits keep the table until the
            // cashier asks for a refresh.
            if (m_current.table.lines.isEmpty())
                RefreshSlipInfo();
            break;
        }
    }
    UpdateSlipButton();
}

// Empties the list and the choice before asking. After a failed request nothing is chosen, and the
// delete page's check for a chosen slip then stops buCetakWajibClick.
void TF_InputBuktiSetorFtp::loadSlipList()
{
    m_slips.clear();
    m_chosen = -1;
    refresh();
    bool shown = false;
    const AdminReply reply = askAdmin(ListSlips, AdminCode::DepositSlip, false, &shown);
    if (reply.answered && reply.code == "00")
        m_slips = slipListOf(reply.text);
    else if (reply.answered || !shown)
        info(slipscreen::slipInfoFailedText());
    refresh();
}

void TF_InputBuktiSetorFtp::txtListCNChange(int Index)
{
    // An index outside the list gives an empty text, so a missing entry and a blank one are
    // treated alike: no slip is chosen.
    const QByteArray number = m_slips.value(Index);
    m_chosen = number.isEmpty() ? -1 : Index;
    // Cleared before the request, so a failed one doesn't leave the details of the previous slip
    // beside the new number.
    m_details = {};
    refresh();
    if (number.isEmpty()) {
        info("Bukti Setor yang anda pilih Kosong !");
        return;
    }
    bool shown = false;
    const AdminReply reply = askAdmin(SlipDetailsOf + number, AdminCode::DepositSlip, true, &shown);
    if (!reply.answered || reply.code != "00") {
        if (reply.answered || !shown)
            info(slipscreen::slipInfoFailedText());
        return;
    }
    m_details = slipDetailsOf(reply.text);
    // The slip's depositor replaces what was typed. These are the same fields that
    // buCetakWajibClick tests for empty values, on the delete page too.
    txtNamaPenyetor->setText(QString::fromLatin1(m_details.name));
    txtAlamatPenyetor->setPlainText(QString::fromLatin1(m_details.address));
    txtTelpPenyetor->setText(QString::fromLatin1(m_details.phone));
    refresh();
}

// The address is checked only after the name and the phone have passed, as the second call is
// skipped when the first one fails.
bool TF_InputBuktiSetorFtp::depositorTextsFit()
{
    const TypedTextReport report = messageBoxReport(slipscreen::InfoCode);
    return checkTypedText({{txtNamaPenyetor, QStringLiteral("Nama Penyetor")},
                           {txtTelpPenyetor, QStringLiteral("No Telp Penyetor")}},
                          report) &&
           checkTypedText(txtAlamatPenyetor, QStringLiteral("Alamat Penyetor"), report);
}

// Handles the one button for all four pages: it gathers the values, applies the page's own rules,
// asks the cashier, and then records and prints a slip or deletes one. The early exits go through
// stop().
void TF_InputBuktiSetorFtp::buCetakWajibClick()
{
    // Switched off at once, so a second click can't start another slip. The early exits switch it
    // back through stop(), the full run through RefreshSlipInfo.
    m_button.enabled = false;
    refresh();
    // An empty text ends without a box, for a question answered with no or a failure already told.
    const auto stop = [this](const QByteArray &Text) {
        if (!Text.isEmpty())
            info(Text);
        UpdateSlipButton();
    };

    // The page and the depositor's texts are copied before the first box or exchange, so that the
    // question, the record and the printed form agree even if the widgets change meanwhile.
    const int page = m_page;
    const QByteArray name = depositorName();
    const QByteArray address = depositorAddress();
    const QByteArray phone = depositorPhone();
    SlipRecord record;
    record.pointId = PaymentPointId;
    record.today = today();
    record.profileItem8 = LoginProfileItem8;
    record.name = name;
    record.address = address;
    record.phone = phone;
    record.userId = UserId;
    record.version = VersionText;
    QByteArray deleted;
    QByteArray manualId;

    // What each page records, and whether it may.
    if (page == MandatoryPage || page == LastMonthPage) {
        const Month kind = page == MandatoryPage ? Month::Current : Month::Previous;
        const MonthView &view = page == MandatoryPage ? m_current : m_previous;
        // Tested before the amount, because the shortfall of a month that was not read comes from
        // an empty table and proves nothing.
        if (!view.known)
            return stop(slipscreen::summaryFailedText(monthNameOf(kind)));
        if (view.table.shortfall >= 0)
            return stop("TIDAK ADA KEKURANGAN SETORAN YANG HARUS DICETAK.");
        record.kind = SlipKind::Mandatory;
        // A shortfall is negative and a slip's amount positive: -150000 gives a slip of 150000.
        record.amount = -view.table.shortfall;
        record.month = monthText(kind, record.today);
    } else if (page == DeletePage) {
        if (m_chosen < 0)
            return stop("Tidak ada Setoran yang akan dihapus\rSilahkan pilih setoran yang akan "
                        "dihapus ke Server !");
        // Copied by value, because the list it comes from is emptied when it is loaded again.
        deleted = m_slips.value(m_chosen);
    } else if (page == ManualPage) {
        const Currency typed = vkRupiahEdit1->GetNumerik();
        // The minimum is applied to the amount as typed. The amount recorded is the one
        // manualAmount makes from it and DepositId, and the question shows the two separately.
        if (typed < MinimumManualAmount)
            return stop("Setoran minimal adalah 100.000");
        const std::optional<Currency> amount = manualAmount(typed, DepositId);
        if (!amount)
            return stop("ID SETOR " + DepositId +
                        " TIDAK VALID, SETORAN MANUAL TIDAK DAPAT DICATAT.");
        manualId = ZeroPad(DepositId, 5);
        record.kind = SlipKind::Manual;
        record.amount = *amount;
        record.month = monthText(Month::Current, record.today);
    } else {
        return stop({});
    }
    // Applies to the delete page as well, where the fields normally hold the depositor of the
    // chosen slip.
    if (name.trimmed().isEmpty() || address.trimmed().isEmpty() || phone.trimmed().isEmpty())
        return stop("INFORMASI PENYETOR(NAMA / ALAMAT / NO TELP) \r\r\n Tidak boleh "
                    "kosong!!!\r\r\nSilahkan cek ulang kembali, terimakasih.");
    if (!depositorTextsFit())
        return stop({});

    QByteArray question;
    if (page == DeletePage) {
        question = "Yakin akan hapus entri setoran dari Server dengan Informasi :\rSetoran  : " +
                   m_details.amountShown();
    } else {
        // Asked for after the checks, and not for a deletion, which needs no new number.
        // NextSlipNumber shows its own message on failure, so the stop below has no text.
        const std::optional<QByteArray> number =
            NextSlipNumber(record.kind == SlipKind::Mandatory ? 0 : 1);
        if (!number)
            return stop({});
        record.number = *number;
        const QByteArray amount = GroupThousandsCurr(record.amount);
        if (record.kind == SlipKind::Mandatory)
            question = QByteArray(page == MandatoryPage ? "- CETAK SETORAN WAJIB -"
                                                        : "- CETAK SETORAN WAJIB BULAN LALU -") +
                       "\r\nYakin akan mencetak struk setoran dengan Informasi sbb?\r\r\n"
                       "Remarks             : " +
                       record.number + "\r\n" + "Nama Penyetor : " + PaymentPointId + " / " +
                       name + "\r\n" + "Telpon                 : " + phone + "\r\n" +
                       "Format struk     : BANK VNQ " + "\r\r\n" +
                       "Setoran               : Rp. " + amount + ",-";
        else
            question = "Yakin akan mencetak struk setoran dengan Informasi sbb?\r\r\n"
                       "Nominal                 :  " +
                       GroupThousandsCurr(vkRupiahEdit1->GetNumerik()) + "\r\n" +
                       "ID SETOR               :  " + manualId + "\r\n" +
                       "Jumlah Setoran   :  " + amount + "\r\r\n" +
                       "Remarks                :  " + record.number + "\r\n" +
                       "BLTH                        :  " + record.month + "\r\n" +
                       "Nama Penyetor    :  " + name + "\r\n" + "Alamat Penyetor :  " + address;
    }
    // No record and no deletion is sent before this answer; anything but Ya gives the button back
    // and ends.
    if (ShowMessageCode("F05:C-TR", TextNumber, question) != MessageButton::Ya)
        return stop({});

    // From the answer to the end of the main window's own checks; what the slip's recording,
    // printing or deletion has to say waits until the busy window is down.
    m_holdBoxes = true;
    {
        BusyWindowScope busy;
        if (page == DeletePage) {
            // A deletion never prints. For the other pages printing depends on InsertSlip, so
            // paper comes out only for a slip the server has accepted.
            deleteChosenSlip(deleted);
        } else if (InsertSlip(record)) {
            PrintSlip(record.number, record.amount, name, address, phone, record.kind);
        }
        if (F_MenuUtama)
            F_MenuUtama->proses_cek_blokir("cetak_bs", todayText());
        // Reads the month again when a month page is open, so the shortfall and the button follow
        // what was just recorded or deleted.
        RefreshSlipInfo();
        if (F_MenuUtama)
            F_MenuUtama->acRefreshBlokPPExecute();
    }
    // Holding ends before the boxes run, so a message raised from one of them is shown at once.
    // The list is emptied by the exchange before the first box opens, and no box can run twice.
    m_holdBoxes = false;
    for (const std::function<void()> &box : std::exchange(m_heldBoxes, {}))
        box();
}

// Code 00 says only that the request was handled; slipDeleted decides from the text whether the
// slip is gone. That leaves three outcomes: deleted, handled but not deleted, and failed, the last
// two each with a message of its own.
void TF_InputBuktiSetorFtp::deleteChosenSlip(const QByteArray &Number)
{
    bool shown = false;
    const AdminReply reply = askAdmin(DeleteSlip + Number, AdminCode::DepositSlip, true, &shown);
    if (reply.answered && reply.code == "00" && slipDeleted(reply.text)) {
        // The list is asked again, so the deleted slip is no longer offered.
        m_details = {};
        loadSlipList();
    } else if (reply.answered && reply.code == "00") {
        // The number is captured by value because the box runs after this method has returned.
        afterBusy([Number] {
            info("Hapus Entri Setor Bank No " + Number + " Gagal dilakukan !" + "\r" +
                 "Kemungkinan setoran Ke Bank sudah di Approve oleh " + OperatorName + "." +
                 "\r" + "Informasi lebih lanjut hubungi " + OperatorName + ".");
        });
    } else if (reply.answered || !shown) {
        afterBusy([] {
            info("\r\nGagal hapus Bukti Setor dari server\r\nSilahkan ulangi kembali atau "
                 "hubungi petugas " +
                 OperatorName + ".");
        });
    }
}

// Asks for the last sequence of one kind, 0 for mandatory slips and any other value for manual
// ones, and builds the next number from the prefix, the day and the sequence. Without a usable
// sequence it returns no value, and the cashier has been told why by then.
std::optional<QByteArray> TF_InputBuktiSetorFtp::NextSlipNumber(int Kind)
{
    bool shown = false;
    const AdminReply reply = askAdmin(Kind == 0 ? LastMandatorySequence : LastManualSequence,
                                      AdminCode::DepositSlip, true, &shown);
    const NextSequence next = nextSequence(reply.answered, reply.code, reply.text);
    switch (next.failure) {
    case NextSequence::Failure::None:
        return slipNumber(slipPrefix(PartnerCode, PaymentPointId, SlipCodePrefix), today(),
                          next.sequence);
    // Has its own text, because here the server did answer and repeating the request would not
    // help that day.
    case NextSequence::Failure::DayFull:
        info("BATAS 99 BUKTI SETOR SEHARI TERCAPAI.");
        return std::nullopt;
    case NextSequence::Failure::NoAnswer:
    case NextSequence::Failure::NotANumber:
        if (reply.answered || !shown)
            info(slipscreen::slipInfoFailedText());
        return std::nullopt;
    }
    return std::nullopt;
}

// True only for an answer with code 00, on which the caller prints. Every other outcome is logged,
// while the box is left out when the exchange has already shown one.
bool TF_InputBuktiSetorFtp::InsertSlip(const SlipRecord &Record)
{
    bool shown = false;
    const AdminReply reply =
        askAdmin(slipRecordText(Record), AdminCode::DepositSlipInsert, true, &shown);
    if (reply.answered && reply.code == "00")
        return true;
    // Ends with a closing bracket because the log line and the box both open one just before it:
    // (number / date / amount).
    const QByteArray what = Record.number + " / " +
                            Record.today.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
                            " / " + currencyToText(Record.amount) + ")";
    // The digit in the log line tells the kinds apart, 2 for a mandatory slip and 3 for a manual
    // one.
    LogActivity("Gagal insert data bukti_setor_" +
                QByteArray(Record.kind == SlipKind::Mandatory ? "2" : "3") + " ke server (" +
                what);
    if (reply.answered || !shown) {
        afterBusy([what] {
            ShowMessageCode("F05:I-RR", TextNumber,
                            "\n\r\rGagal proses data bukti setor ke server (" + what);
        });
    }
    return false;
}

// Prints a slip that is already recorded, as raw lines for the dot matrix printer or through the
// default page printer. A failure changes nothing on the server, so each way out without paper
// goes through notPrinted, which tells the cashier so.
void TF_InputBuktiSetorFtp::PrintSlip(const QByteArray &Number, Currency Amount,
                                      const QByteArray &Name, const QByteArray &Address,
                                      const QByteArray &Phone, SlipKind Kind)
{
    SlipForm form;
    form.number = Number;
    form.amount = Amount;
    form.name = Name;
    form.address = Address;
    form.phone = Phone;
    form.kind = Kind;
    form.pointId = PaymentPointId;
    form.regionName = RegionName;
    // RefreshSlipInfo puts these shared values in place from the settings, so the settings must be
    // read before a slip is printed.
    form.accountNumber = DepositAccountNumber;
    form.accountName = DepositAccountName;
    form.profileItem9 = LoginProfileItem9;
    form.addressLine3 = PaymentPointLine3;
    form.comment = SlipComment;
    form.version = VersionText;
    form.checkText = SystemConstants::SlipCheckText();
    form.dateText = longDateText(today());
    // The print's failure first, then that the slip is recorded all the same.
    const auto notPrinted = [this, Number](const QByteArray &Error) {
        // Number and error are copied into the box, which may run only when PrintSlip has returned
        // and the busy window is down.
        afterBusy([Number, Error] {
            // A cancelled print dialog passes an empty error. It gets no failure report, only the
            // notice that the slip is recorded but not printed.
            if (!Error.isEmpty())
                reportPrintFailure(Error, "Deposit slip " + Number);
            info(slipscreen::notPrintedText(Number));
        });
    };

    if (rbDotMatrix->isChecked()) {
        // The same form feeds both ways; the second argument is true for the raw dot matrix lines
        // and false for the page printer.
        const PrintResult result = PrintRawFormLines(slipLines(form, true));
        if (!result.ok) {
            notPrinted(result.error);
            return;
        }
    } else {
        QByteArray error;
        // A null result means there is no printer to use, and the text in error is passed on as
        // the reason.
        const std::unique_ptr<PagePrinter> printer = defaultPagePrinter(error);
        if (!printer) {
            notPrinted(error);
            return;
        }
        printer->device()->setPageOrientation(QPageLayout::Portrait);
        printer->setDocName(QStringLiteral("Cetak Bukti Setor"));
        // A cancelled dialog prints nothing; the slip stays recorded.
        if (!runPrintDialog(printer.get(), this)) {
            notPrinted({});
            return;
        }
        const PrintResult result = PrintLinesGdi(*printer, slipLines(form, false), 0, 7);
        if (!result.ok) {
            notPrinted(result.error);
            return;
        }
    }
    // Reached only when the lines went out without an error, since each failure above has
    // returned.
    afterBusy([] { info("Cetak Struk Penyetoran berhasil dilakukan"); });
}

// Keeps a message for later while m_holdBoxes is set, and otherwise shows it at once. Kept boxes
// run in the order they were added, after their callers have returned, so a box must hold its own
// copies and no references to locals.
void TF_InputBuktiSetorFtp::afterBusy(std::function<void()> Box)
{
    if (m_holdBoxes)
        m_heldBoxes << std::move(Box);
    else
        Box();
}
