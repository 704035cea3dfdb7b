// The train schedule grids' painting: cells of lines laid out once and painted by the grid, the
// grid lines as bars, and each row's order button painted in its "PESAN" cell.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStaticText>
#include <QString>

#include <functional>

class QStyledItemDelegate;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The grids' columns.
enum TrainGridColumn {
    ColNo,
    ColTrain,
    ColDeparture,
    ColArrival,
    ColDuration,
    ColAdultFare,
    ColInfantFare,
    ColOrder,
    ColTrainId,
    TrainGridColumns
};

// A grid cell's lines as HTML (the grid paints the same lines); its DisplayRole holds them as plain
// text.
inline constexpr int TrainCellHtmlRole = Qt::UserRole + 1;

// A row's order button, painted by its grid in the row's "PESAN" cell: the whole cell is the
// button, as the widget it replaces filled it.
struct TrainOrderButton {
    QString caption;      // "PESAN TIKET PERGI", "PESAN TIKET PULANG"
    bool enabled = false; // false for a full offer: grey, and it takes no click
};

inline constexpr int OrderColumnWidth = 130;

// One line of a cell: its plain text and how it is drawn.
struct CellLine {
    QByteArray text;
    bool main = true;
    const char *colour = nullptr; // default: black for main lines, grey for the others
};

// Laid-out lines by text, font, width and alignment, for both grids of a search: a schedule's
// lines repeat (the stations, the classes, a train's name for each of its classes, the fares),
// and laying a line out costs more than painting it. Emptied when the grids are.
class TrainLineLayouts
{
public:
    const QStaticText &line(const QByteArray &Text, bool Main, bool Right, qreal Width,
                            const QFont &Font)
    {
        // A column dragged wider and narrower again and again lays the lines out anew each time.
        constexpr qsizetype Most = 4096;
        if (m_laid.size() >= Most)
            m_laid.clear();
        const Key key{Text, Width, Main, Right};
        auto found = m_laid.find(key);
        if (found == m_laid.end()) {
            QStaticText laid(QString::fromLatin1(Text));
            laid.setTextFormat(Qt::PlainText);
            laid.setTextWidth(Width);
            QTextOption option(Right ? Qt::AlignRight : Qt::AlignLeft);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            laid.setTextOption(option);
            laid.prepare(QTransform(), Font);
            found = m_laid.insert(key, std::move(laid));
        }
        return found.value();
    }

    void clear() { m_laid.clear(); }

private:
    struct Key {
        QByteArray text;
        qreal width;
        bool main;
        bool right;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &Key, size_t Seed = 0)
        {
            return qHashMulti(Seed, Key.text, Key.width, Key.main, Key.right);
        }
    };
    QHash<Key, QStaticText> m_laid;
};

// A cell of lines, right-aligned or not.
QTableWidgetItem *gridCell(QList<CellLine> Lines, bool RightAligned = false);

// A schedule grid of that size that draws its own lines where the style lets it.
QTableWidget *newTrainGrid(int Rows, int Columns, QWidget *Parent);

// The delegate that paints Grid's cells of lines and the order buttons of Buttons with Caption;
// Order gets the row of a clicked green button.
QStyledItemDelegate *newTrainCellDelegate(QTableWidget *Grid, const QList<TrainOrderButton> &Buttons,
                                          const QString &Caption, TrainLineLayouts &Layouts,
                                          std::function<void(int)> Order);
