/*
 * Lets the user pick a day, cashier, product and counter, or a monthly recap, and turns the
 * matching paid bills into a printable report. Opening the screen and building a report take the
 * same path: a request goes out through the data module, the answer carries a code and a file
 * name, and that file is then fetched and parsed. FormShow feeds the parsed lists into the combo
 * boxes and then applies the user's report right. Button3Click reads the widgets, and
 * BuildPaidBillReport does the exchange without touching them. The checked radio button is the one
 * record of the report kind.
 */
#include "shell/u_LapMultibillerFTP.h"

#include "shell/paidBillReport.h"

#include "common/uStatusState.h"
#include "common/u_EMessage.h"
#include "common/u_Laporan.h"
#include "host/classIsoZUV.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"
#include "vkunit/vkUtility.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace
{

// Each message box raised by this screen goes out under this one code and number; only the text
// differs.
constexpr char MessageCode[] = "F21:I-TR";
constexpr quint8 MessageNumber = 100;

// Hands back the pointer it was given, so a widget can be created, named and stored in one
// expression.
template <class T> T *named(T *Widget, const char *Name)
{
    Widget->setObjectName(QLatin1String(Name));
    return Widget;
}

// The day/month/year format is for display only; Button3Click formats the date separately for the
// request.
QDateEdit *datePicker(QWidget *Parent, const char *Name)
{
    auto *picker = named(new QDateEdit(Parent), Name);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return picker;
}

// Only the code "00" counts as success. With any other code the text is shown as a message and no
// file is fetched.
struct ReportAnswer {
    QByteArray code;
    QByteArray text; // field 62: the file's name, or why not
};

// The answer without its two exchange characters; a body that does not unpack reads as it can.
ReportAnswer reportAnswer(const QByteArray &Answer)
{
    TIsoZUV reply;
    reply.Unpack(Answer.mid(2));
    return {reply.GetBit(39), reply.GetBit(62)};
}

// The file the answer names; nothing when the transfer failed (logged by the transfer).
std::optional<QByteArray> fetchReportFile(const QByteArray &Name)
{
    // An empty optional means the transfer failed, while an empty text means a file arrived with
    // nothing in it. FormShow treats the two differently.
    QByteArray text;
    if (!dataModule().DownloadReportFile(Name, text))
        return std::nullopt;
    return text;
}

// The list entries were made with fromLatin1, so converting back this way returns the same bytes
// that were read from the file.
QByteArray text(const QComboBox *Combo)
{
    return Combo->currentText().toLatin1();
}

} // namespace

// Builds the widgets once; dates, list entries and the report right are filled in by FormShow. The
// second date and its label are created but hidden, and Button3Click still reads that date in its
// range check.
Tf_LapMultibillerFTP::Tf_LapMultibillerFTP(QWidget *parent)
    : TWorkForm(parent, QStringLiteral(" LAPORAN PELUNASAN "))
{
    setObjectName(QStringLiteral("Tf_LapMultibillerFTP"));
    // "T&UTUP" is the screen's own close button.
    closeButton()->hide();

    gbFilter = named(new QGroupBox(this), "gbFilter");
    lblTanggal = named(new QLabel(QStringLiteral("TANGGAL PELUNASAN"), gbFilter), "lblTanggal");
    dt1 = datePicker(gbFilter, "dt1");
    lblSd = named(new QLabel(QStringLiteral("s/d"), gbFilter), "lblSd");
    dt2 = datePicker(gbFilter, "dt2");
    lblSd->hide();
    dt2->hide();
    lblPetugas = named(new QLabel(QStringLiteral("PETUGAS "), gbFilter), "lblPetugas");
    cmbPetugas = named(new QComboBox(gbFilter), "cmbPetugas");
    lblProduk = named(new QLabel(QStringLiteral("PRODUK "), gbFilter), "lblProduk");
    cmbProduk = named(new QComboBox(gbFilter), "cmbProduk");
    lblLoket = named(new QLabel(QStringLiteral("LOKET "), gbFilter), "lblLoket");
    cmbLoket = named(new QComboBox(gbFilter), "cmbLoket");
    auto *grid = new QGridLayout(gbFilter);
    grid->addWidget(lblTanggal, 0, 0);
    grid->addWidget(dt1, 0, 1);
    grid->addWidget(lblSd, 0, 2);
    grid->addWidget(dt2, 0, 3);
    grid->addWidget(lblPetugas, 1, 0);
    grid->addWidget(cmbPetugas, 1, 1, 1, 3);
    grid->addWidget(lblProduk, 2, 0);
    grid->addWidget(cmbProduk, 2, 1, 1, 3);
    grid->addWidget(lblLoket, 3, 0);
    grid->addWidget(cmbLoket, 3, 1, 1, 3);

    rgJenisLap = named(new QGroupBox(this), "rgJenisLap");
    rbDaftar = named(new QRadioButton(QStringLiteral("DAFTAR PELUNASAN"), rgJenisLap), "rbDaftar");
    rbRekap = named(new QRadioButton(QStringLiteral("REKAP BULANAN"), rgJenisLap), "rbRekap");
    rbDaftar->setChecked(true);
    auto *kinds = new QVBoxLayout(rgJenisLap);
    kinds->addWidget(rbDaftar);
    kinds->addWidget(rbRekap);
    // The clicked signal comes from the user and not from setChecked, so code that switches the
    // kind itself has to call rgJenisLapClick afterwards, as setJenisLapIndex and
    // applyReportKindRight do.
    connect(rbDaftar, &QRadioButton::clicked, this, &Tf_LapMultibillerFTP::rgJenisLapClick);
    connect(rbRekap, &QRadioButton::clicked, this, &Tf_LapMultibillerFTP::rgJenisLapClick);

    Button3 = named(new QPushButton(QStringLiteral("&TAMPILKAN "), this), "Button3");
    Button3->setDefault(true);
    Button3->setAutoDefault(true);
    Button2 = named(new QPushButton(QStringLiteral("T&UTUP"), this), "Button2");
    connect(Button3, &QPushButton::clicked, this, &Tf_LapMultibillerFTP::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &Tf_LapMultibillerFTP::Button2Click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, TWorkFormHeader::DefaultHeight + 8, 12, 12);
    layout->addWidget(gbFilter);
    layout->addWidget(rgJenisLap);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    resize(460, 300);
}

void Tf_LapMultibillerFTP::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Running FormShow for those would send the request again and throw away the chosen
    // dates.
    if (!event->spontaneous())
        FormShow();
}

void Tf_LapMultibillerFTP::resizeEvent(QResizeEvent *event)
{
    TWorkForm::resizeEvent(event);
}

int Tf_LapMultibillerFTP::jenisLapIndex() const
{
    return rbRekap->isChecked() ? 1 : 0;
}

// Index 1 selects the recap and any other value the daily list.
void Tf_LapMultibillerFTP::setJenisLapIndex(int Index)
{
    (Index == 1 ? rbRekap : rbDaftar)->setChecked(true);
    rgJenisLapClick();
}

void Tf_LapMultibillerFTP::FormShow()
{
    BusyWindowScope busy;
    const QDate today = clockNow().date();
    // January and February may still look back into the last two months of the year before.
    QDate earliest(1752, 9, 14);
    // On 10 January 2024 the earliest day is 1 November 2023, and on 5 February 2024 it is 1
    // December 2023. From March on the 1752 date stays, which is QDateEdit's own default minimum.
    if (today.month() == 1)
        earliest = QDate(today.year() - 1, 11, 1);
    else if (today.month() == 2)
        earliest = QDate(today.year() - 1, 12, 1);
    for (QDateEdit *picker : {dt1, dt2}) {
        // The range has to come first: a picker clamps a date to its current range, so on a later
        // day the old maximum would hold the new date back.
        picker->setDateRange(earliest, today);
        picker->setDate(today);
    }

    QByteArray answer;
    dataModule().SendReportRequest(paidbill::filterListsData48(), paidbill::RequestCode, answer);
    if (answer.isEmpty())
        return;
    const ReportAnswer reply = reportAnswer(answer);
    if (reply.code != "00") {
        ShowMessageCode(MessageCode, MessageNumber, reply.text);
        return;
    }
    const std::optional<QByteArray> file = fetchReportFile(reply.text);
    if (!file)
        ShowMessageCode(MessageCode, MessageNumber, ReportFetchFailedText);
    else if (!file->isEmpty())
        fillFilterLists(*file);
    // Reached even when the file could not be fetched or was empty; the lists then keep the
    // entries they had. An index of -1 leaves an empty list with no selection.
    for (QComboBox *list : {cmbPetugas, cmbProduk, cmbLoket})
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    applyReportKindRight();
}

void Tf_LapMultibillerFTP::fillFilterLists(const QByteArray &Text)
{
    // Each list is rebuilt from scratch with "SEMUA" on top, so index 0 means no restriction. If
    // the file was incomplete, the counter list is filled a second time and ends up as just
    // "SEMUA" and "1", whatever counters had been read.
    const reportfile::FilterLists lists = reportfile::parseFilterFile(Text);
    const auto fill = [](QComboBox *Combo, const QByteArrayList &Items) {
        Combo->clear();
        Combo->addItem(QStringLiteral("SEMUA"));
        for (const QByteArray &item : Items)
            Combo->addItem(QString::fromLatin1(item));
    };
    fill(cmbPetugas, lists.cashiers);
    fill(cmbProduk, lists.products);
    fill(cmbLoket, lists.counters);
    if (!lists.complete)
        fill(cmbLoket, {"1"});
}

// "0" leaves only the daily list, "1" only the recap, and 2 or more offers both with the recap
// selected. An empty right becomes "-1", which matches no branch, so the buttons stay as they are.
// The show calls bring back a button hidden at an earlier opening, and the check moves to a
// visible button because jenisLapIndex also counts a hidden one.
void Tf_LapMultibillerFTP::applyReportKindRight()
{
    if (ReportKindRight.isEmpty())
        ReportKindRight = "-1";
    bool number = false;
    const int right = ReportKindRight.toInt(&number);
    if (ReportKindRight == "0") {
        rbRekap->hide();
        rbDaftar->show();
        rbDaftar->setChecked(true);
    } else if (ReportKindRight == "1") {
        rbDaftar->hide();
        rbRekap->show();
        rbRekap->setChecked(true);
    } else if (number && right >= 2) {
        rbDaftar->show();
        rbRekap->show();
        rbRekap->setChecked(true);
    }
    gbFilter->setEnabled(jenisLapIndex() == 0);
    rgJenisLapClick();
}

void Tf_LapMultibillerFTP::rgJenisLapClick()
{
    const bool daily = jenisLapIndex() == 0;
    for (QLabel *label : {lblTanggal, lblPetugas, lblProduk, lblLoket}) {
        QPalette palette = label->palette();
        // The local variable hides the method of the same name, hence this-> to reach the form's
        // normal text colour.
        palette.setColor(QPalette::WindowText,
                         daily ? this->palette().color(QPalette::WindowText) : QColor(Qt::gray));
        label->setPalette(palette);
    }
    for (QWidget *control :
         std::initializer_list<QWidget *>{dt1, cmbPetugas, cmbProduk, cmbLoket, gbFilter})
        control->setEnabled(daily);
    // The recap asks for dt1's month and prints today's: a date kept from the daily list would
    // put one month's records under another's heading.
    if (!daily)
        dt1->setDate(clockNow().date());
}

void Tf_LapMultibillerFTP::Button3Click()
{
    // Declared outside the block so that the result outlives the busy window.
    std::optional<QByteArrayList> report;
    {
        BusyWindowScope busy;
        if (dt2->date() < dt1->date()) {
            ShowMessageCode(MessageCode, MessageNumber,
                            "\r\nTanggal Akhir tidak boleh kurang dari Tanggal Awal !!");
            dt1->setDate(clockNow().date());
            dt2->setDate(clockNow().date());
            return;
        }
        // The chosen day is passed as both ends of the period, for example "2024-03-05" twice.
        // Only the first six characters of the product entry go along; "SEMUA" has five and passes
        // uncut.
        const QByteArray date = dt1->date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        report = BuildPaidBillReport(QByteArray::number(jenisLapIndex()), date, date,
                                     text(cmbLoket), text(cmbProduk).left(6), text(cmbPetugas));
    }
    // Shown once the busy window is down.
    if (report)
        ShowReport(1, *report, "01");
}

// Returns nothing once a failure has been reported, so a caller needs no message of its own. Kind
// "1" is the recap and anything else the daily list; Date2 is ignored. Unlike in FormShow, an
// empty file still goes through the parser and becomes a report.
std::optional<QByteArrayList>
Tf_LapMultibillerFTP::BuildPaidBillReport(const QByteArray &Kind, const QByteArray &Date1,
                                          const QByteArray &Date2, const QByteArray &Counter,
                                          const QByteArray &Product, const QByteArray &Cashier)
{
    Q_UNUSED(Date2);
    const bool recap = Kind == "1";
    const paidbill::DailyFilter filter{Date1, Counter, Product.left(6), Cashier};
    const QByteArray data48 = recap ? paidbill::recapData48(Date1)
                                    : paidbill::dailyData48(Date1, Counter, Product, Cashier);
    QByteArray answer;
    {
        // This scope covers only the exchange. When Button3Click is the caller, its own scope is
        // still open around this one.
        BusyWindowScope busy;
        dataModule().SendReportRequest(data48, paidbill::RequestCode, answer);
    }
    // The exchange has shown its failure.
    if (answer.isEmpty())
        return std::nullopt;
    const ReportAnswer reply = reportAnswer(answer);
    if (reply.code != "00") {
        // A refused recap with no text gets a fixed message, while a refused daily list shows the
        // answer's text as it came.
        ShowMessageCode(MessageCode, MessageNumber,
                        recap && reply.text.isEmpty()
                            ? QByteArray("GAGAL MENERIMA RESPONSE DARI SERVER ADMINISTRASI")
                            : reply.text);
        return std::nullopt;
    }
    const std::optional<QByteArray> file = fetchReportFile(reply.text);
    if (!file) {
        ShowMessageCode(MessageCode, MessageNumber, ReportFetchFailedText);
        return std::nullopt;
    }
    // recapReport receives today's date and not Date1, so a caller asking for a recap must pass a
    // Date1 in the current month. On the screen, rgJenisLapClick sees to that.
    const QDate today = clockNow().date();
    if (recap)
        return paidbill::recapReport(reportfile::parseRecapFile(*file), today);
    return paidbill::dailyReport(filter, reportfile::DailyFile(*file), today);
}

void Tf_LapMultibillerFTP::Button2Click()
{
    close();
}
