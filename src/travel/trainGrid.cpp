#include "travel/trainGrid.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace
{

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

} // namespace

QTableWidgetItem *gridCell(QList<CellLine> Lines, bool RightAligned)
{
    return new TrainCell(std::move(Lines), RightAligned);
}

QTableWidget *newTrainGrid(int Rows, int Columns, QWidget *Parent)
{
    return new TrainGrid(Rows, Columns, Parent);
}

QStyledItemDelegate *newTrainCellDelegate(QTableWidget *Grid, const QList<TrainOrderButton> &Buttons,
                                          const QString &Caption, TrainLineLayouts &Layouts,
                                          std::function<void(int)> Order)
{
    return new TrainCellDelegate(Grid, Buttons, Caption, Layouts, std::move(Order));
}
