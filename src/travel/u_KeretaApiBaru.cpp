#include "travel/u_KeretaApiBaru.h"

#include "travel/trainStations.h"
#include "travel/uKeretaApi.h"
#include "travel/u_KeretaAPIBooking.h"
#include "travel/u_asuransiConfirm.h"
#include "travel/u_keretaAPI_inquiry.h"
#include "travel/upDown.h"
#include "travel/workAreaFit.h"

#include "shell/dmPorts.h"
#include "shell/formHost.h"

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "common/U_TComboBox.h"
#include "common/uLoginState.h"
#include "common/uStatusState.h"
#include "common/uTravelState.h"
#include "common/u_EMessage.h"

#include "platform/uProgramClock.h"

#include "products/travelInsurance.h"

#include "vkunit/vkRupiahEdit.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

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

namespace
{

constexpr char InfoCode[] = "U02:I-TR";
constexpr quint8 PlainNumber = 100;
constexpr int RowHeight = 45;
constexpr int OrderColumnWidth = 130;

constexpr char SearchFailedText[] =
    "PROSES PENCARIAN JADWAL MENGALAMI GANGGUAN, SILAHKAN COBA KEMBALI.";
constexpr char FaresFailedText[] =
    "PROSES PENCARIAN JADWAL MENGALAMI GANGGUAN,\rSILAHKAN COBA KEMBALI.";
constexpr char ReturnTooEarlyText[] =
    "WAKTU BERANGKAT KERETA PULANG LIBIH AWAL DARI KERETA PERGI TIBA.";

const QString OutboundCaption = QStringLiteral("PESAN TIKET PERGI");
const QString ReturnCaption = QStringLiteral("PESAN TIKET PULANG");

const QStringList ColumnTitles{"NO",         "KERETA",   "BERANGKAT", "TIBA",    "DURASI",
                               "HRG DEWASA", "HRG BAYI", "PESAN",     "TRAIN ID"};

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

void showInfo(const QByteArray &Text)
{
    ShowMessageCode(InfoCode, PlainNumber, Text);
}

// --- Cells ---------------------------------------------------------------------------------------

// One line of a cell: its plain text and how it is drawn.
struct CellLine {
    QByteArray text;
    bool main = true;
    const char *colour = nullptr; // default: black for main lines, grey for the others
};

const char *colourOf(const CellLine &Line)
{
    return Line.colour ? Line.colour : (Line.main ? "#000000" : "#808080");
}

QString escaped(const QByteArray &Text)
{
    return QString::fromLatin1(Text).toHtmlEscaped();
}

QString htmlLine(const CellLine &Line)
{
    return QStringLiteral("<span style=\"font-family:'Tahoma'; font-size:%1pt; %2color:%3;\">%4"
                          "</span>")
        .arg(Line.main ? 8 : 7)
        .arg(Line.main ? QStringLiteral("font-weight:bold; ") : QString())
        .arg(QLatin1String(colourOf(Line)))
        .arg(escaped(Line.text));
}

// The lines' fonts: Tahoma 8 bold for the main lines, 7 for the others.
QFont lineFont(bool Main)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(Main ? 8 : 7);
    font.setBold(Main);
    return font;
}

constexpr int CellMargin = 2;
constexpr int TrainCellType = QTableWidgetItem::UserType + 1;

// A cell of lines. The grid paints them itself, each line laid out once for the cell's width;
// its plain text (the lines one under the other) and its HTML (the same lines as markup, host
// texts escaped) are made only when asked for: most of a schedule's cells are never shown.
class TrainCell : public QTableWidgetItem
{
public:
    TrainCell(QList<CellLine> Lines, bool RightAligned)
        : QTableWidgetItem(TrainCellType), m_lines(std::move(Lines)), m_right(RightAligned)
    {
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }

    QVariant data(int role) const override
    {
        if (role == TrainCellHtmlRole)
            return html();
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            // A text set on the cell wins over its lines.
            const QVariant set = QTableWidgetItem::data(role);
            return set.isValid() ? set : QVariant(plainText());
        }
        return QTableWidgetItem::data(role);
    }

    const QString &plainText() const
    {
        if (m_plain.isNull()) {
            QByteArray plain;
            for (qsizetype i = 0; i < m_lines.size(); ++i) {
                if (i > 0)
                    plain += '\n';
                plain += m_lines.at(i).text;
            }
            m_plain = QString::fromLatin1(plain);
        }
        return m_plain;
    }

    QString html() const
    {
        QStringList lines;
        for (const CellLine &line : m_lines)
            lines.append(htmlLine(line));
        QString text = lines.join(QStringLiteral("<br>"));
        if (m_right)
            text = QStringLiteral("<div align=\"right\">") + text + QStringLiteral("</div>");
        return text;
    }

    struct Laid {
        QStaticText text;
        QColor colour;
        bool main;
    };

    // The lines laid out for a text width, kept until the width changes.
    const QList<Laid> &layout(qreal Width, const QFont &Main, const QFont &Minor,
                              TrainLineLayouts &Layouts) const
    {
        if (m_laid.size() == m_lines.size() && m_laidWidth == Width)
            return m_laid;
        m_laid.clear();
        m_laidWidth = Width;
        for (const CellLine &line : m_lines) {
            m_laid.append(Laid{Layouts.line(line.text, line.main, m_right, Width,
                                            line.main ? Main : Minor),
                               QColor(QLatin1String(colourOf(line))), line.main});
        }
        return m_laid;
    }

private:
    QList<CellLine> m_lines;
    bool m_right;
    mutable QString m_plain; // null until asked for
    mutable QList<Laid> m_laid;
    mutable qreal m_laidWidth = -1;
};

QTableWidgetItem *cell(QList<CellLine> Lines, bool RightAligned = false)
{
    return new TrainCell(std::move(Lines), RightAligned);
}

// Tahoma 8 bold, or smaller where the machine's Tahoma (or its stand-in) would not fit the
// caption into the order column: a cut caption reads as another button.
QFont captionFont(const QString &Caption)
{
    constexpr double Designed = 8.0;
    constexpr double Smallest = 6.0;
    const int room = OrderColumnWidth - 8; // border and a little air on each side
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    double size = Designed;
    for (; size > Smallest; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font).horizontalAdvance(Caption) <= room)
            break;
    }
    font.setPointSizeF(size);
    return font;
}

// A schedule grid. Its lines are painted as one-pixel bars once the cells are painted, where the
// table view strokes each with a pen: the same pixels, at a fraction of the cost. The view then
// gives its cells the whole row and column; the delegate takes the pixel of the lines off again.
class TrainGrid : public QTableWidget
{
public:
    TrainGrid(int Rows, int Columns, QWidget *Parent)
        : QTableWidget(Rows, Columns, Parent),
          // The style that draws a left and a top line too keeps the view's own lines.
          m_ownLines(!style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, nullptr,
                                         this) &&
                     isLeftToRight())
    {
        setShowGrid(!m_ownLines);
    }

    bool ownLines() const { return m_ownLines; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QTableWidget::paintEvent(event);
        if (!m_ownLines)
            return;
        const QHeaderView *rows = verticalHeader();
        const QHeaderView *columns = horizontalHeader();
        if (rows->count() == 0 || columns->count() == 0)
            return;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QColor colour = QColor::fromRgba(
            static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        // The lines end where the last row and column end.
        const int right = columns->length() - columns->offset() - 1;
        const int bottom = rows->length() - rows->offset() - 1;
        QPainter painter(viewport());
        for (QRect area : event->region()) {
            area.setBottom(std::min(area.bottom(), bottom));
            area.setRight(std::min(area.right(), right));
            if (!area.isValid())
                continue;
            int first = rows->visualIndexAt(area.top());
            int last = rows->visualIndexAt(area.bottom());
            if (last == -1)
                last = rows->count() - 1;
            if (first == -1 || first > last)
                continue;
            for (int visual = first; visual <= last; ++visual) {
                const int row = rows->logicalIndex(visual);
                if (rows->isSectionHidden(row))
                    continue;
                const int y = rowViewportPosition(row) + rowHeight(row) - 1;
                painter.fillRect(QRect(area.left(), y, area.width(), 1), colour);
            }
            int left = columns->visualIndexAt(area.left());
            int end = columns->visualIndexAt(area.right());
            if (left == -1)
                left = 0;
            if (end == -1)
                end = columns->count() - 1;
            for (int visual = left; visual <= end; ++visual) {
                const int column = columns->logicalIndex(visual);
                if (columns->isSectionHidden(column))
                    continue;
                const int x = columnViewportPosition(column) + columnWidth(column) - 1;
                painter.fillRect(QRect(x, area.top(), 1, area.height()), colour);
            }
        }
    }

private:
    bool m_ownLines;
};

// The cell as the view lays it out with its own lines: a pixel off its right and bottom.
QStyleOptionViewItem insideLines(const QStyleOptionViewItem &Option)
{
    QStyleOptionViewItem option = Option;
    const auto *grid = dynamic_cast<const TrainGrid *>(Option.widget);
    if (grid && grid->ownLines())
        option.rect.adjust(0, 0, -1, -1);
    return option;
}

// Paints the grid's cells of lines from their kept layouts, and each data row's order button in
// its "PESAN" cell from the screen's button table: green, grey for a full offer, the caption in
// the font sized for the column. A click is a press and a release of the left button on the same
// green button, or Space on its cell.
class TrainCellDelegate : public QStyledItemDelegate
{
public:
    TrainCellDelegate(QTableWidget *Grid, const QList<TrainOrderButton> &Buttons,
                      const QString &Caption, TrainLineLayouts &Layouts,
                      std::function<void(int)> Order)
        : QStyledItemDelegate(Grid), m_grid(Grid), m_buttons(Buttons), m_layouts(Layouts),
          m_order(std::move(Order)), m_main(lineFont(true)), m_minor(lineFont(false)),
          m_captionFont(captionFont(Caption))
    {
        Grid->viewport()->installEventFilter(this);
        Grid->installEventFilter(this);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &gridOption,
               const QModelIndex &index) const override
    {
        const QStyleOptionViewItem option = insideLines(gridOption);
        if (const TrainOrderButton *button = buttonOf(index)) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            // The cell under the button, its selection showing at the corners; the button hides
            // the focus frame.
            opt.state &= ~QStyle::State_HasFocus;
            drawCellFace(painter, opt);
            paintButton(painter, opt.rect, *button);
            return;
        }
        const TrainCell *item = trainCell(index);
        if (!item) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        drawCellFace(painter, opt);
        const qreal width = std::max(0, opt.rect.width() - 2 * CellMargin);
        painter->save();
        painter->setClipRect(opt.rect);
        QPointF at(opt.rect.left() + CellMargin, opt.rect.top() + CellMargin);
        for (const TrainCell::Laid &line : item->layout(width, m_main, m_minor, m_layouts)) {
            painter->setFont(line.main ? m_main : m_minor);
            painter->setPen(line.colour);
            painter->drawStaticText(at, line.text);
            at.ry() += line.text.size().height();
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TrainCell *item = trainCell(index);
        if (!item)
            return QStyledItemDelegate::sizeHint(option, index);
        QSizeF size;
        for (const TrainCell::Laid &line : item->layout(-1, m_main, m_minor, m_layouts)) {
            size.setWidth(std::max(size.width(), line.text.size().width()));
            size.rheight() += line.text.size().height();
        }
        return (size + QSizeF(2 * CellMargin, 2 * CellMargin)).toSize();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_grid->viewport())
            return mouseEvent(event);
        if (watched == m_grid)
            return keyEvent(event);
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    // The row whose button is at Point of the viewport, or -1.
    int buttonRowAt(const QPoint &Point) const
    {
        const QModelIndex index = m_grid->indexAt(Point);
        return buttonOf(index) ? index.row() : -1;
    }

    const TrainOrderButton *buttonOf(const QModelIndex &index) const
    {
        if (!index.isValid() || index.column() != ColOrder || index.row() >= m_buttons.size())
            return nullptr;
        return &m_buttons.at(index.row());
    }

    bool enabledAt(int Row) const
    {
        return Row >= 0 && Row < m_buttons.size() && m_buttons.at(Row).enabled;
    }

    // A green button takes the left button's presses on it, so the row's selection stays as it
    // is; a grey one takes none, and the grid has them, as it had them from a disabled widget.
    bool mouseEvent(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: { // a double click is a second press
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const int row = buttonRowAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || !enabledAt(row))
                return m_pressed >= 0;
            m_pressed = row;
            return true;
        }
        case QEvent::MouseMove:
            return m_pressed >= 0;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_pressed < 0)
                return false;
            if (mouse->button() != Qt::LeftButton)
                return true;
            const int row = buttonRowAt(mouse->position().toPoint());
            if (std::exchange(m_pressed, -1) == row && enabledAt(row))
                m_order(row);
            return true;
        }
        default:
            return false;
        }
    }

    // Space on a green button's cell clicks it when the key comes up; on a grey one's the grid
    // has the key.
    bool keyEvent(QEvent *event)
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier)
            return false;
        const QModelIndex current = m_grid->currentIndex();
        const int row = buttonOf(current) ? current.row() : -1;
        if (!enabledAt(row)) {
            m_spaceRow = -1;
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            if (!key->isAutoRepeat())
                m_spaceRow = row;
            return true;
        }
        if (key->isAutoRepeat())
            return true;
        if (std::exchange(m_spaceRow, -1) == row)
            m_order(row);
        return true;
    }

    // The cell's face as the style draws it (its selection, focus frame, background). A plain
    // cell has none under the application's own style, and most cells are plain.
    static void drawCellFace(QPainter *painter, const QStyleOptionViewItem &opt)
    {
        constexpr QStyle::State Marked =
            QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
        constexpr QStyleOptionViewItem::ViewItemFeatures Drawn =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
            QStyleOptionViewItem::Alternate;
        QStyle *style = opt.widget->style();
        const bool plain = !(opt.state & Marked) && !(opt.features & Drawn) &&
                           opt.text.isEmpty() && opt.backgroundBrush.style() == Qt::NoBrush &&
                           style == QApplication::style() && qApp->styleSheet().isEmpty();
        if (!plain)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    // Every button of a grid looks like the others of its kind: each kind is painted once for
    // the cell's size, and the cells take copies.
    void paintButton(QPainter *painter, const QRect &Rect, const TrainOrderButton &Button) const
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const ButtonKey key{Button.caption, Rect.size(), ratio, Button.enabled};
        auto face = m_buttonFaces.constFind(key);
        if (face == m_buttonFaces.cend()) {
            // The faces of a column dragged to many widths are not all kept.
            if (m_buttonFaces.size() >= 16)
                m_buttonFaces.clear();
            QPixmap pixmap(Rect.size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter drawing(&pixmap);
            drawButton(&drawing, QRect(QPoint(0, 0), Rect.size()), Button);
            drawing.end();
            face = m_buttonFaces.insert(key, pixmap);
        }
        painter->drawPixmap(Rect.topLeft(), face.value());
    }

    void drawButton(QPainter *painter, const QRect &Rect, const TrainOrderButton &Button) const
    {
        painter->setClipRect(Rect);
        painter->setRenderHint(QPainter::Antialiasing);
        const bool enabled = Button.enabled;
        painter->setPen(enabled ? QColor(0x1f, 0x7a, 0x1f) : QColor(0x90, 0x90, 0x90));
        painter->setBrush(enabled ? QColor(0x2e, 0xb8, 0x2e) : QColor(0xc0, 0xc0, 0xc0));
        painter->drawRoundedRect(QRectF(Rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter->setFont(m_captionFont);
        painter->setPen(enabled ? QColor(Qt::black) : QColor(0x60, 0x60, 0x60));
        painter->drawText(Rect.adjusted(3, 1, -3, -1), Qt::AlignCenter, Button.caption);
    }

    const TrainCell *trainCell(const QModelIndex &index) const
    {
        const QTableWidgetItem *item = m_grid->itemFromIndex(index);
        return item && item->type() == TrainCellType ? static_cast<const TrainCell *>(item)
                                                     : nullptr;
    }

    QTableWidget *m_grid;
    const QList<TrainOrderButton> &m_buttons;
    TrainLineLayouts &m_layouts;
    std::function<void(int)> m_order;
    QFont m_main;
    QFont m_minor;
    QFont m_captionFont;
    struct ButtonKey {
        QString caption;
        QSize size;
        qreal ratio;
        bool enabled;
        friend bool operator==(const ButtonKey &, const ButtonKey &) = default;
        friend size_t qHash(const ButtonKey &Key, size_t Seed = 0)
        {
            return qHashMulti(Seed, Key.caption, Key.size.width(), Key.size.height(), Key.ratio,
                              Key.enabled);
        }
    };
    mutable QHash<ButtonKey, QPixmap> m_buttonFaces;
    int m_pressed = -1;  // the row whose button the left button went down on
    int m_spaceRow = -1; // the row whose button Space went down on
};

// Only the digits reach a count edit; every other typed character, backspace included, is
// dropped. Keys that type nothing (arrows, Delete, Tab) pass.
class DigitKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
            key->key() == Qt::Key_Delete)
            return false;
        const QString text = key->text();
        if (text.isEmpty())
            return false;
        const QChar c = text.at(0);
        return !(c >= u'0' && c <= u'9');
    }
};

// The station boxes take upper case only.
class UpperCase : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QByteArray boxText(const QComboBox *Box)
{
    return Box->currentText().toLatin1();
}

QStringList boxItems(const QComboBox *Box)
{
    QStringList items;
    for (int i = 0; i < Box->count(); ++i)
        items.append(Box->itemText(i));
    return items;
}

} // namespace

// --- The form ------------------------------------------------------------------------------------

Tf_kaiBaru::Tf_kaiBaru(QWidget *parent)
    : TWorkForm(parent), m_lineLayouts(std::make_unique<TrainLineLayouts>())
{
    setObjectName(QStringLiteral("Tf_kaiBaru"));
    setWindowTitle(QStringLiteral("Request Schedule - ( Cek Jadwal )"));
    headerStrip()->setObjectName(QStringLiteral("cntHeader"));
    closeButton()->setObjectName(QStringLiteral("BitBtn2"));
    setTitle(QStringLiteral("PEMESANAN TIKET KERETA API"));
    resize(900, 600);
    buildControls();
    FormCreate();
}

Tf_kaiBaru::~Tf_kaiBaru() = default;

QTableWidget *Tf_kaiBaru::makeGrid(const char *name, bool Outbound)
{
    auto *grid = named(new TrainGrid(1, TrainGridColumns, this), name);
    grid->setHorizontalHeaderLabels(ColumnTitles);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->setVisible(false);
    // Every row 45 high, the new ones included.
    grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setToolTip(QStringLiteral("Double Klik : untuk Pemesanan Tiket !! ..."));
    grid->setItemDelegate(new TrainCellDelegate(
        grid, Outbound ? OutboundButtons : ReturnButtons,
        Outbound ? OutboundCaption : ReturnCaption, *m_lineLayouts, [this, Outbound](int Index) {
            guarded([this, Outbound, Index] { ChooseTrain(Outbound, Index); })();
        }));
    grid->setColumnWidth(ColNo, 30);
    grid->setColumnWidth(ColTrain, 170);
    grid->setColumnWidth(ColDeparture, 130);
    grid->setColumnWidth(ColArrival, 130);
    grid->setColumnWidth(ColDuration, 70);
    grid->setColumnWidth(ColAdultFare, 95);
    grid->setColumnWidth(ColInfantFare, 85);
    grid->setColumnWidth(ColOrder, OrderColumnWidth);
    grid->setColumnHidden(ColTrainId, true);
    return grid;
}

void Tf_kaiBaru::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    // Room for the header strip above and the button row below.
    layout->setContentsMargins(6, TWorkFormHeader::DefaultHeight + 4, 6, 46);

    lblJudul = named(new QLabel(QStringLiteral("DAFTAR JADWAL KERETA API"), this), "lblJudul");
    QFont titleFont(QStringLiteral("Tahoma"), 10);
    titleFont.setBold(true);
    lblJudul->setFont(titleFont);
    layout->addWidget(lblJudul);

    auto *criteria = new QGridLayout;
    layout->addLayout(criteria);
    const auto label = [this](const char *text) {
        return new QLabel(QString::fromLatin1(text), this);
    };

    dtpPergi = named(new QDateEdit(this), "dtpPergi");
    dtpPulang = named(new QDateEdit(this), "dtpPulang");
    for (QDateEdit *picker : {dtpPergi, dtpPulang}) {
        picker->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        picker->setCalendarPopup(true);
    }
    dtpPulang->setEnabled(false);
    connect(dtpPergi, &QDateEdit::dateChanged, this, [this] { dtpPergiChange(); });

    cbxSTAwal = named(new TComboBox(this), "cbxSTAwal");
    cbxSTAkhir = named(new TComboBox(this), "cbxSTAkhir");
    for (TComboBox *box : {cbxSTAwal, cbxSTAkhir}) {
        box->addItems(trainStationList());
        box->setValidator(new UpperCase(box));
        box->setMinimumWidth(170);
    }

    auto *tripBox = named(new QGroupBox(QStringLiteral("TIPE PERJALANAN"), this), "gbPerjalanan");
    auto *tripLayout = new QVBoxLayout(tripBox);
    rbSekaliJalan =
        named(new QRadioButton(QStringLiteral("SEKALI JALAN"), tripBox), "rbSekaliJalan");
    rbPulangPergi =
        named(new QRadioButton(QStringLiteral("PULANG PERGI"), tripBox), "rbPulangPergi");
    tripLayout->addWidget(rbSekaliJalan);
    tripLayout->addWidget(rbPulangPergi);
    rdPerjalanan = new QButtonGroup(tripBox);
    rdPerjalanan->setObjectName(QStringLiteral("rdPerjalanan"));
    rdPerjalanan->addButton(rbSekaliJalan, 0);
    rdPerjalanan->addButton(rbPulangPergi, 1);
    rbSekaliJalan->setChecked(true);
    connect(rdPerjalanan, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rdPerjalananClick();
    });

    cbxKelas = named(new QComboBox(this), "cbxKelas");
    cbxKelas->addItems({"SEMUA", "EKSEKUTIF", "BISNIS", "EKONOMI"});
    cbxKelas->setCurrentIndex(0);

    txtDewasa = named(new TvkRupiahEdit(this), "txtDewasa");
    txtDewasa->setText(QStringLiteral("1"));
    UpDown1 = named(new TUpDown(this), "UpDown1");
    UpDown1->setAssociate(txtDewasa);
    UpDown1->setRange(1, 4);
    txtBayi = named(new TvkRupiahEdit(this), "txtBayi");
    txtBayi->setText(QStringLiteral("0"));
    UpDown2 = named(new TUpDown(this), "UpDown2");
    UpDown2->setAssociate(txtBayi);
    UpDown2->setRange(0, 4);
    // The arrows by name, as a walk clicks them.
    for (TUpDown *upDown : {UpDown1, UpDown2}) {
        upDown->upButton()->setObjectName(upDown->objectName() + QStringLiteral("Up"));
        upDown->downButton()->setObjectName(upDown->objectName() + QStringLiteral("Down"));
    }
    for (TvkRupiahEdit *edit : {txtDewasa, txtBayi}) {
        edit->setMaximumWidth(50);
        edit->installEventFilter(new DigitKeys(edit));
    }
    const auto count = [this](QWidget *edit, QWidget *upDown) {
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(edit);
        box->addWidget(upDown);
        box->addStretch();
        return box;
    };

    btncekJadwal = named(new QPushButton(QStringLiteral("CEK JADWAL"), this), "btncekJadwal");
    connect(btncekJadwal, &QPushButton::clicked, this, guarded([this] { btncekJadwalClick(); }));

    // Three rows and a column for the trip type and the search, so that the screen fits the
    // work area of an 800-pixel display, where it is not stretched to fill it.
    criteria->addWidget(label("TGL PERGI"), 0, 0);
    criteria->addWidget(dtpPergi, 0, 1);
    criteria->addWidget(label("DARI"), 0, 2);
    criteria->addWidget(cbxSTAwal, 0, 3);
    criteria->addWidget(label("TGL PULANG"), 1, 0);
    criteria->addWidget(dtpPulang, 1, 1);
    criteria->addWidget(label("KE"), 1, 2);
    criteria->addWidget(cbxSTAkhir, 1, 3);
    criteria->addWidget(label("KELAS"), 2, 0);
    criteria->addWidget(cbxKelas, 2, 1);
    auto *counts = new QHBoxLayout;
    counts->addWidget(label("DEWASA"));
    counts->addLayout(count(txtDewasa, UpDown1));
    counts->addWidget(label("BAYI"));
    counts->addLayout(count(txtBayi, UpDown2));
    criteria->addLayout(counts, 2, 2, 1, 2);
    criteria->addWidget(tripBox, 0, 4, 2, 1);
    criteria->addWidget(btncekJadwal, 2, 4);
    criteria->setColumnStretch(5, 1);

    gridPergi = makeGrid("gridPergi", true);
    gridPulang = makeGrid("gridPulang", false);
    gridPulang->setVisible(false);
    layout->addWidget(gridPergi, 1);
    layout->addWidget(gridPulang, 1);

    auto *notes = new QGridLayout;
    layout->addLayout(notes);
    QLabel *fareNote = label("HARGA TIKET TERSEBUT DIATAS BELUM TERMASUK BIAYA ADMINISTRASI");
    fareNote->setWordWrap(true);
    notes->addWidget(fareNote, 0, 0, 3, 1, Qt::AlignTop);
    notes->addWidget(label("KRITERIA UMUR :"), 0, 1);
    notes->addWidget(label("- BAYI ( DIBAWAH 3 TAHUN )"), 1, 1);
    notes->addWidget(label("- DEWASA ( 3 TAHUN KEATAS)"), 2, 1);
    notes->setColumnStretch(0, 1);

    buClear = named(new QPushButton(QStringLiteral("&BATAL"), this), "buClear");
    connect(buClear, &QPushButton::clicked, this, [this] { buClearClick(); });

    tmrRemove = named(new QTimer(this), "tmrRemove");
    tmrRemove->setInterval(ClearingDelayMs);
    m_clearingWait = named(new QTimer(this), "tmrRemoveWait");
    m_clearingWait->setInterval(ClearingWaitMs);
    m_clearingWait->setSingleShot(true);
    // The handler waits without blocking: a second timer runs the clearing.
    connect(tmrRemove, &QTimer::timeout, this, [this] {
        tmrRemove->stop();
        m_clearingWait->start();
    });
    connect(m_clearingWait, &QTimer::timeout, this, [this] { buClearClick(); });
}

void Tf_kaiBaru::FormCreate()
{
    setFooterVisible(false);
    for (TComboBox *box : {cbxSTAwal, cbxSTAkhir}) {
        box->setMaxVisibleItems(7);
        // With an empty edit the complete list stays the box's items.
        const QStringList designed = boxItems(box);
        box->setCurrentIndex(-1);
        box->clearEditText();
        box->SetAllItems(designed);
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void Tf_kaiBaru::FormShow()
{
    setFooterVisible(false);
    const QDate today = ProgramNow().date();
    for (QDateEdit *picker : {dtpPergi, dtpPulang})
        picker->setDateRange(today.addDays(-1), today.addDays(90));
    dtpPergi->setDate(today.addDays(1));
    dtpPulang->setDate(today.addDays(1));
}

void Tf_kaiBaru::showEvent(QShowEvent *event)
{
    TWorkForm::showEvent(event);
    keepInsideWorkArea(this);
    FormShow();
}

void Tf_kaiBaru::closeEvent(QCloseEvent *event)
{
    TWorkForm::closeEvent(event);
    setFooterVisible(true);
}

void Tf_kaiBaru::resizeEvent(QResizeEvent *event)
{
    TWorkForm::resizeEvent(event);
    const QRect close = closeButton()->geometry();
    buClear->setGeometry(close.left() - close.width() - 8, close.top(), close.width(),
                         close.height());
}

void Tf_kaiBaru::rdPerjalananClick()
{
    dtpPulang->setEnabled(rdPerjalanan->checkedId() == 1);
}

void Tf_kaiBaru::dtpPergiChange()
{
    dtpPulang->setDate(dtpPergi->date());
}

// --- Clearing ------------------------------------------------------------------------------------

void Tf_kaiBaru::clearGrid(QTableWidget *Grid, QList<TrainOrderButton> &Buttons,
                           QList<Row> &Rows)
{
    Buttons.clear();
    Rows.clear();
    Grid->clearContents();
    Grid->setRowCount(1);
}

void Tf_kaiBaru::buClearClick()
{
    clearGrid(gridPergi, OutboundButtons, m_outboundRows);
    if (KeretaApi.RoundTrip)
        clearGrid(gridPulang, ReturnButtons, m_returnRows);
    m_lineLayouts->clear();
    gridPulang->setVisible(false);
    gridPergi->setVisible(true);
    m_outboundArrival = QDateTime();
    tmrRemove->stop();
    m_clearingWait->stop();
}

void Tf_kaiBaru::startDeferredClearing()
{
    tmrRemove->start();
}

// --- Search --------------------------------------------------------------------------------------

void Tf_kaiBaru::searchFailed()
{
    showInfo(SearchFailedText);
}

void Tf_kaiBaru::btncekJadwalClick()
{
    const QPointer<Tf_kaiBaru> self(this);

    // The clearing still sees the last search's trip type, so a shown return grid goes too.
    buClearClick();
    InsuredPassengers.clear();
    ResetTrainBooking();
    KeretaApi.GoToPayment = false;

    TScheduleSearch search;
    search.origin = cbxSTAwal->currentText();
    search.destination = cbxSTAkhir->currentText();
    search.originItems = boxItems(cbxSTAwal);
    search.destinationItems = boxItems(cbxSTAkhir);
    search.departDate = dtpPergi->date();
    search.returnDate = dtpPulang->date();
    search.adults = rupiahFromCurrency(txtDewasa->GetNumerik());
    search.infants = rupiahFromCurrency(txtBayi->GetNumerik());
    if (const std::optional<TSearchRefusal> refusal = checkScheduleSearch(search)) {
        showInfo(refusal->text);
        if (refusal->focus == TSearchRefusal::Focus::Origin)
            cbxSTAwal->setFocus();
        else if (refusal->focus == TSearchRefusal::Focus::Destination)
            cbxSTAkhir->setFocus();
        return;
    }

    KeretaApi.Origin = boxText(cbxSTAwal);
    KeretaApi.Destination = boxText(cbxSTAkhir);
    KeretaApi.RoundTrip = rdPerjalanan->checkedId() == 1;
    KeretaApi.DepartDate = QDateTime(dtpPergi->date(), QTime(0, 0));
    KeretaApi.ReturnDate = QDateTime(dtpPulang->date(), QTime(0, 0));
    KeretaApi.Adults = ToInt(txtDewasa->text().toLatin1());
    KeretaApi.Infants = ToInt(txtBayi->text().toLatin1());

    const QByteArray data120 = scheduleRequest120(
        KeretaApi.DepartDate.date(), KeretaApi.ReturnDate.date(), StationCode(KeretaApi.Origin),
        StationCode(KeretaApi.Destination), KeretaApi.RoundTrip, KeretaApi.Adults,
        KeretaApi.Infants, cbxKelas->currentIndex());
    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).schedule(PaymentPointId, data120);
    if (!self)
        return;
    if (result.refused()) {
        const QByteArray text = ReplaceAll(result.text, "|", "\r");
        if (!text.isEmpty())
            showInfo(text);
        return;
    }
    // No answer: nothing, the exchange characters with no message behind them, or a message
    // cut short.
    if (!result.accepted()) {
        searchFailed();
        return;
    }
    const QByteArray fileName = result.answer.field(62).trimmed();
    QByteArray schedule;
    if (!fileName.isEmpty())
        dataModule().DownloadReportFile(fileName, schedule);
    if (!self)
        return;
    // A file that could not be fetched is an empty text: no rows, and no box (the failure
    // text belongs to an exchange that got no answer).
    ShowSchedule(schedule);
}

// --- Schedule ------------------------------------------------------------------------------------

void Tf_kaiBaru::ShowSchedule(const QByteArray &Text)
{
    // Whatever the file offers is shown, a direction without offers as no rows.
    const TScheduleFile file = parseScheduleFile(Text, KeretaApi.RoundTrip);
    appendRows(gridPergi, OutboundButtons, m_outboundRows, file.outbound, true);
    if (KeretaApi.RoundTrip)
        appendRows(gridPulang, ReturnButtons, m_returnRows, file.inbound, false);
}

void Tf_kaiBaru::appendRows(QTableWidget *Grid, QList<TrainOrderButton> &Buttons,
                            QList<Row> &Rows, const QList<TScheduleTrain> &Trains, bool Outbound)
{
    const QByteArray from = Outbound ? KeretaApi.Origin.text() : KeretaApi.Destination.text();
    const QByteArray to = Outbound ? KeretaApi.Destination.text() : KeretaApi.Origin.text();
    const QDate travelDate = (Outbound ? KeretaApi.DepartDate : KeretaApi.ReturnDate).date();
    const QString caption = Outbound ? OutboundCaption : ReturnCaption;

    Grid->setUpdatesEnabled(false);
    // The new rows take the place of the empty last row; one empty row stays behind them. The
    // grid grows once: row by row costs more than filling the cells.
    int row = Grid->rowCount() - 1;
    Grid->setRowCount(row + TScheduleFile::offerCount(Trains) + 1);
    Buttons.resize(row);
    Rows.resize(row);
    const int first = row;
    // The cells go into rows no one has seen yet: the grid hears of them once, below, instead of
    // once a cell.
    QAbstractItemModel *model = Grid->model();
    QSignalBlocker quiet(model);
    for (const TScheduleTrain &train : Trains) {
        for (const TTrainOffer &offer : train.offers) {
            const QByteArray seats = offer.full()
                                         ? QByteArray("PENUH")
                                         : "SISA " + GroupThousands(offer.seats) + " KURSI";
            Grid->setItem(row, ColNo, cell({{QByteArray::number(row + 1)}}));
            Grid->setItem(row, ColTrain,
                          cell({{train.name + ' ' + train.number},
                                {classText(offer.classLetter), false},
                                {seats, false, offer.full() ? "#ff0000" : "#29a329"}}));
            Grid->setItem(row, ColDeparture,
                          cell({{clockText(offer.departure) + " WIB"}, {from, false}}));
            Grid->setItem(row, ColArrival,
                          cell({{clockText(offer.arrival) + " WIB"}, {to, false}}));
            Grid->setItem(row, ColDuration,
                          cell({{travelTimeText(travelDate, offer.departure, offer.arrivalDate,
                                                offer.arrival)}}));
            Grid->setItem(row, ColAdultFare, cell({{GroupThousands(offer.adultFare)}}, true));
            Grid->setItem(row, ColInfantFare, cell({{GroupThousands(offer.infantFare)}}, true));
            auto *id = new QTableWidgetItem(QString::fromLatin1(offer.key));
            id->setFlags(Qt::ItemIsEnabled);
            Grid->setItem(row, ColTrainId, id);
            // The grid paints the row's button from these.
            Buttons.append(TrainOrderButton{caption, !offer.full()});
            Rows.append(Row{train.name, train.number, offer});
            ++row;
        }
    }
    quiet.unblock();
    if (row > first)
        emit model->dataChanged(model->index(first, 0), model->index(row - 1, TrainGridColumns - 1));
    Grid->setUpdatesEnabled(true);
}

// --- Choice --------------------------------------------------------------------------------------

void Tf_kaiBaru::ChooseTrain(bool Outbound, int Index)
{
    const bool outbound = Outbound;
    const QList<TrainOrderButton> &buttons = outbound ? OutboundButtons : ReturnButtons;
    const QList<Row> &rows = outbound ? m_outboundRows : m_returnRows;
    // Only a listed row's green button chooses: a full offer's takes no click, and a row the
    // clearing took has none.
    if (Index < 0 || Index >= buttons.size() || !buttons.at(Index).enabled || Index >= rows.size())
        return;
    const Row &chosen = rows.at(Index);
    const QByteArray key = chosen.offer.key;
    const QByteArray keyClass = trainKeyPart(key, 5);
    const std::optional<QByteArray> word =
        keyClass.size() == 1 ? classWord(keyClass.at(0)) : std::nullopt;
    if (outbound) {
        KeretaApi.OutboundKey = key;
        if (word)
            KeretaApi.OutboundClass = *word;
        KeretaApi.OutboundSubclass = trainKeyPart(key, 6);
        KeretaApi.OutboundTrainNo = trainKeyPart(key, 4);
        KeretaApi.OutboundTrain = chosen.train;
        KeretaApi.OutboundDeparture = clockText(chosen.offer.departure);
        KeretaApi.OutboundArrival = clockText(chosen.offer.arrival);
        m_outboundArrival = offerMoment(chosen.offer.arrivalDate, chosen.offer.arrival);
        if (!m_outboundArrival.isValid()) {
            // No readable arrival date: the arrival on the travel date, or the day after when
            // the train arrives at an earlier hour than it leaves.
            m_outboundArrival = offerMoment(KeretaApi.DepartDate.date(), chosen.offer.arrival);
            if (m_outboundArrival.isValid() && chosen.offer.arrival < chosen.offer.departure)
                m_outboundArrival = m_outboundArrival.addDays(1);
        }
        if (KeretaApi.RoundTrip) {
            gridPergi->setVisible(false);
            gridPulang->setVisible(true);
            return;
        }
    } else {
        KeretaApi.ReturnKey = key;
        KeretaApi.ReturnSubclass = trainKeyPart(key, 6);
        KeretaApi.ReturnTrainNo = trainKeyPart(key, 4);
        KeretaApi.ReturnTrain = chosen.train;
        KeretaApi.ReturnDeparture = clockText(chosen.offer.departure);
        KeretaApi.ReturnArrival = clockText(chosen.offer.arrival);
        // The class as the row shows it.
        KeretaApi.ReturnClass = classText(chosen.offer.classLetter);
        if (!returnLeavesAfterArrival(m_outboundArrival, KeretaApi.ReturnDate.date(),
                                      chosen.offer.departure)) {
            showInfo(ReturnTooEarlyText);
            return;
        }
    }
    RequestFares();
}

// --- Fares and the hand-over ---------------------------------------------------------------------

void Tf_kaiBaru::RequestFares()
{
    const QPointer<Tf_kaiBaru> self(this);
    // Whatever happens below, the grids are cleared afterwards.
    const struct Clearing {
        QPointer<Tf_kaiBaru> form;
        ~Clearing()
        {
            if (form)
                form->startDeferredClearing();
        }
    } clearing{self};

    TransactionCore core(dmPorts());
    const TStepResult result = TrainBookingSteps(core).fares(PaymentPointId, KeretaApi);
    if (!self)
        return;
    if (result.refused()) {
        showInfo(ReplaceAll(result.text, "|", "\r"));
        return;
    }
    if (!result.accepted()) {
        showInfo(FaresFailedText);
        return;
    }
    {
        Tf_KeretaApi_Booking booking(this);
        booking.showPage(farePageHtml(KeretaApi, result.answer.field(4), result.answer.field(62)));
        booking.exec();
    }
    if (self && KeretaApi.GoToPayment)
        handOverToPayment();
}

void Tf_kaiBaru::handOverToPayment()
{
    InsuredPassengers.clear();
    const QDate departs = KeretaApi.DepartDate.date();
    if (insuranceEnabled(InsuranceMask, InsuranceMaskPosition::NewerTrain) &&
        departsAfterOneDay(departs, KeretaApi.OutboundDeparture, ProgramNow())) {
        const int people =
            std::clamp(KeretaApi.Adults + KeretaApi.Infants, 0, TrainPersonCount - 1);
        for (int i = 1; i <= people; ++i) {
            const TKeretaPenumpang &p = KeretaApi.Passengers[i];
            if (!insurable(p.BirthDate.date(), departs))
                continue;
            InsuredPassengers +=
                insuranceEntry({p.Name, p.IdNumber, p.BirthDate.date(), departs, p.Phone,
                                KeretaApi.Destination, KeretaApi.OutboundDeparture});
        }
    }
    if (!InsuredPassengers.trimmed().isEmpty())
        showInsuranceOffer(KeretaApi.BookingId.text().trimmed(), OfferLabelNewerTrain, this);
    // One payment form per booking; the one of an earlier booking goes.
    if (m_payment)
        m_payment->deleteLater();
    auto *payment =
        new Tf_KeretaAPI_inquiry(parentWidget(), KeretaApi.BookingId.text().trimmed(), this);
    m_payment = payment;
    hide();
    // The whole work area, as the search had it: the booking's details show whole.
    placeFollowUpForm(payment, true);
}
