/*
 * Builds the contribution controls into a caller's grid layout and turns what they hold into the
 * values that checks and requests take. Texts enter the widgets from Latin-1 bytes and leave as
 * Latin-1 bytes. A screen that has a province chosen runs jobLocationStep with provinceItem() and
 * passes the items to setJobLocations(). The amounts do not follow the entries by themselves: they
 * change when showCells() is called.
 */
#include "shell/labourPanels.h"

#include "shell/widgetKit.h"

#include "common/vkLogging.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimeEdit>

using widgetkit::named;

namespace labour
{

namespace
{
constexpr int JobTypeLength = 30;
}

// Row is a local copy that advances as controls are added. The entries take ten layout rows: three
// boxes, five labelled fields, the hint and the hours. Starting at row 2, nextRow() is therefore
// 12 with the grid beside them, or 13 with the grid below.
ContributionPanel::ContributionPanel(QWidget *Parent, QGridLayout *Grid, int Row,
                                     const PanelNames &Names, bool WithMonth,
                                     const TypedTextReport &Report, bool GridBeside)
{
    const int firstRow = Row;
    jht = named(new QCheckBox(QStringLiteral("JAMINAN HARI TUA [ JHT ]"), Parent), Names.jht);
    jkk = named(new QCheckBox(QStringLiteral("JAMINAN KECELAKAAN KERJA [ JKK ]"), Parent),
                Names.jkk);
    jkm = named(new QCheckBox(QStringLiteral("JAMINAN KEMATIAN (JKM)"), Parent), Names.jkm);
    for (QCheckBox *box : {jkk, jkm}) {
        box->setChecked(true);
        box->setEnabled(false);
    }
    Grid->addWidget(jht, Row++, 0, 1, 2);
    Grid->addWidget(jkk, Row++, 0, 1, 2);
    Grid->addWidget(jkm, Row++, 0, 1, 2);

    // The controls are created in the order they appear, since Qt's default tab order follows
    // creation and not the layout.
    period = named(new QComboBox(Parent), Names.period);
    for (const QByteArray &item : periodItems())
        period->addItem(QString::fromLatin1(item));
    // Adding the first item to an empty combo box selects it. Without this reset inputs() would
    // report a period nobody chose.
    period->setCurrentIndex(-1);
    income = widgetkit::rupiahEdit(Parent, Names.income);
    province = named(new QComboBox(Parent), Names.province);
    for (const QByteArray &item : provinceList())
        province->addItem(QString::fromLatin1(item));
    province->setCurrentIndex(-1);
    jobLocation = named(new QComboBox(Parent), Names.jobLocation);
    for (QComboBox *list : {province, jobLocation})
        widgetkit::showCodesInColumn(list);
    jobType = named(new QLineEdit(Parent), Names.jobType);
    jobType->setMaxLength(JobTypeLength);
    guardTypedText(jobType, QStringLiteral("Jenis Pekerjaan"), Report);
    hoursFrom = named(new QTimeEdit(QTime(8, 0), Parent), Names.hoursFrom);
    hoursTo = named(new QTimeEdit(QTime(17, 0), Parent), Names.hoursTo);
    hoursFrom->setDisplayFormat(QStringLiteral("HH:mm"));
    hoursTo->setDisplayFormat(QStringLiteral("HH:mm"));

    // Captures Row by reference, so each call moves the shared row counter on.
    const auto addRow = [&](const char *label, QWidget *field) {
        Grid->addWidget(new QLabel(QString::fromLatin1(label), Parent), Row, 0);
        Grid->addWidget(field, Row, 1);
        ++Row;
    };
    addRow("PERIODE PROGRAM", period);
    addRow("PENGHASILAN PERBULAN", income);
    addRow("PROVINSI PEKERJAAN", province);
    addRow("LOKASI PEKERJAAN", jobLocation);
    addRow("JENIS PEKERJAAN", jobType);
    hint = widgetkit::plainLabel(
        Parent, Names.hint,
        QStringLiteral("Contoh : Pedagang, Ojek, Supir  Max 3 Jenis Pekerjaan"));
    Grid->addWidget(hint, Row++, 1);
    auto *hours = new QHBoxLayout;
    hours->addWidget(hoursFrom);
    hours->addWidget(new QLabel(QStringLiteral("SAMPAI"), Parent));
    hours->addWidget(hoursTo);
    hours->addStretch(1);
    Grid->addWidget(new QLabel(QStringLiteral("JAM KERJA"), Parent), Row, 0);
    Grid->addLayout(hours, Row++, 1);

    const QByteArrayList names = amountRowNames(WithMonth);
    grid = named(new QTableWidget(int(names.size()) + 1, 2, Parent), Names.grid);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Row 0 is the grid's fixed row, empty as it always was.
    grid->setRowHidden(0, GridBeside);
    // Every cell below row 0 gets its item here; showCells() relies on that and does not test for
    // null.
    for (int r = 1; r <= names.size(); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(names[r - 1])));
        auto *amount = new QTableWidgetItem;
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(r, 1, amount);
    }
    if (GridBeside) {
        grid->setColumnWidth(0, 110);
        grid->setFixedWidth(250);
        // Counts the names without row 0, which is hidden in this layout. Five names at 30 pixels
        // a row give 154.
        grid->setFixedHeight(grid->verticalHeader()->defaultSectionSize() * int(names.size()) + 4);
        // Spans the rows the entries used, which is why this waits until Row has passed the last
        // of them.
        Grid->addWidget(grid, firstRow, 2, Row - firstRow, 1, Qt::AlignTop);
    } else {
        Grid->addWidget(grid, Row++, 0, 1, 2);
    }
    m_nextRow = Row;
    showCells(zeroCells());
}

// Cell 0 goes to row 1, because row 0 has no items. Cells beyond the last row are ignored.
void ContributionPanel::showCells(const QByteArrayList &Cells)
{
    for (int r = 1; r < grid->rowCount(); ++r)
        grid->item(r, 1)->setText(QString::fromLatin1(Cells.value(r - 1)));
}

void ContributionPanel::setJobLocations(const QList<QByteArray> &Items)
{
    jobLocation->clear();
    for (const QByteArray &item : Items)
        jobLocation->addItem(QString::fromLatin1(item));
    // Filling the emptied list selects its first item, so the selection is removed again
    // afterwards.
    jobLocation->setCurrentIndex(-1);
}

// The working hours and the amounts stay as they are; a caller that wants the amounts reset must
// also call showCells().
void ContributionPanel::clearEntries()
{
    jht->setChecked(false);
    period->setCurrentIndex(-1);
    province->setCurrentIndex(-1);
    jobLocation->setCurrentIndex(-1);
    income->SetNumerik(0);
    jobType->clear();
}

// Carries neither the JHT box nor the working hours; those are read from the control and from
// from() and to().
PanelInputs ContributionPanel::inputs() const
{
    PanelInputs in;
    in.income = incomeValue();
    in.periodChosen = period->currentIndex() >= 0;
    in.jobLocationChosen = jobLocation->currentIndex() >= 0;
    in.jobType = jobType->text().toLatin1();
    return in;
}

qint64 ContributionPanel::incomeValue() const
{
    return rupiahFromCurrency(income->GetNumerik());
}

QByteArray ContributionPanel::periodText() const
{
    return periodOf(period->currentText().toLatin1());
}

// Empty while no province is selected, as is jobLocationItem() without a location.
QByteArray ContributionPanel::provinceItem() const
{
    return province->currentText().toLatin1();
}

QByteArray ContributionPanel::jobLocationItem() const
{
    return jobLocation->currentText().toLatin1();
}

// Returns null for PanelEntry::None, so the result must be tested before use.
QWidget *ContributionPanel::entry(PanelEntry Entry) const
{
    switch (Entry) {
    case PanelEntry::Income:
        return income;
    case PanelEntry::Period:
        return period;
    case PanelEntry::JobLocation:
        return jobLocation;
    case PanelEntry::JobType:
        return jobType;
    case PanelEntry::None:
        break;
    }
    return nullptr;
}

QTime ContributionPanel::from() const
{
    return hoursFrom->time();
}

QTime ContributionPanel::to() const
{
    return hoursTo->time();
}

// The activity line is written before the request, so a refused step leaves it too. An accepted
// step without items returns an empty list, which is not the same as nullopt. Show must hold a
// function, as it is called untested on refusal.
std::optional<QList<QByteArray>> jobLocationStep(LabourRequests &Requests, const QByteArray &Key,
                                                 const QByteArray &ProvinceItem,
                                                 const std::function<void(const QByteArray &)> &Show)
{
    LogActivity("Registrasi " + Key + "   pc." + RegistrationProduct);
    const ListResult result = Requests.list(StepJobLocations, Key, ProvinceItem);
    if (!result.step.accepted()) {
        Show(result.step.text);
        return std::nullopt;
    }
    return result.items;
}

} // namespace labour
