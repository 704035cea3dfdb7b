// The widgets of the labour programme-and-contribution panel, shared by the labour screen's
// registration and payment pages and the collective member entry: the three programme boxes
// (JKK and JKM ticked for good), the period list, the income, the work province and its job
// locations, the job type with its hint, the working hours and the amounts grid. The grid only
// shows the cells it is given and is never read back; the screens keep what it shows.
#pragma once

#include "products/labourPanels.h"

#include "common/typedText.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTimeEdit;
class QWidget;
class TvkRupiahEdit;

namespace labour
{

// The object names of one panel's controls.
struct PanelNames {
    const char *jht, *jkk, *jkm, *period, *income, *province, *jobLocation, *jobType, *hint,
        *hoursFrom, *hoursTo, *grid;
};

class ContributionPanel
{
public:
    // The controls, children of Parent, laid out in Grid from row Row on (label column 0, entry
    // column 1), the amounts grid under them or, when GridBeside, in column 2 beside them.
    // WithMonth adds the "BLTH" row to the grid. Typed job types refuse "|", "#" and control
    // characters through Report.
    ContributionPanel(QWidget *Parent, QGridLayout *Grid, int Row, const PanelNames &Names,
                      bool WithMonth, const TypedTextReport &Report, bool GridBeside = false);

    QCheckBox *jht;
    QCheckBox *jkk;
    QCheckBox *jkm;
    QComboBox *period;
    TvkRupiahEdit *income;
    QComboBox *province;
    QComboBox *jobLocation;
    QLineEdit *jobType;
    QLabel *hint;
    QTimeEdit *hoursFrom;
    QTimeEdit *hoursTo;
    QTableWidget *grid;

    // The first grid row after the panel's.
    int nextRow() const { return m_nextRow; }

    // Rows 1 on of column 1 (missing cells read as empty), right-aligned.
    void showCells(const QByteArrayList &Cells);
    // The job-location list cleared, filled with Items and left unselected.
    void setJobLocations(const QList<QByteArray> &Items);
    // JHT unticked, the lists unselected (keeping their items), income 0, job type empty.
    void clearEntries();

    PanelInputs inputs() const;
    qint64 incomeValue() const;
    QByteArray periodText() const; // "06"
    QByteArray provinceItem() const;
    QByteArray jobLocationItem() const;
    // The entry a failed check names.
    QWidget *entry(PanelEntry Entry) const;
    // The working hours as the requests take them.
    QTime from() const;
    QTime to() const;

private:
    int m_nextRow = 0;
};

// Step "01" of a chosen work province: the line "Registrasi " + Key + "   pc.999991", the step,
// and its items; nullopt when it was not accepted, its text then given to Show.
std::optional<QList<QByteArray>> jobLocationStep(LabourRequests &Requests, const QByteArray &Key,
                                                 const QByteArray &ProvinceItem,
                                                 const std::function<void(const QByteArray &)> &Show);

} // namespace labour
