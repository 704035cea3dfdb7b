#include "shell/widgetKit.h"

#include "shell/productForm.h"

#include "host/classColZuv.h"

#include "vkunit/vkRupiahEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>
#include <functional>

namespace
{

// A memo's scroll bar that is not painted again when only its steps change while it has nothing
// to scroll: the handle then fills the groove whatever the page step, and the memo sets its page
// step to its line count at every text. Painting the tall bar woke Qt's painting threads.
class MemoScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        if (change == SliderStepsChange && minimum() == maximum())
            return;
        QScrollBar::sliderChange(change);
    }
};

// What a grid's texts measure in its font. A column is fitted to many texts that differ only in
// their digits (ids, amounts, references, row numbers), and shaping each was most of a row's
// grid work. Texts are kept by their shape, every digit taken as 0, and one shape stands for all
// its texts only where the font was seen to give every digit the same width in the places the
// text puts digits: beside each other and beside the characters next to them. A text of other
// characters than Latin-1 ones is measured every time.
class GridTextWidths : public QObject
{
public:
    explicit GridTextWidths(QWidget *grid) : QObject(grid), m_grid(grid) { all().insert(grid, this); }
    ~GridTextWidths() override { all().remove(m_grid); }

    static GridTextWidths &of(QWidget *grid)
    {
        GridTextWidths *found = all().value(grid);
        return found ? *found : *new GridTextWidths(grid);
    }

    int width(const QString &text)
    {
        if (m_grid->font() != m_font || m_grid->logicalDpiX() != m_dpiX ||
            m_grid->logicalDpiY() != m_dpiY)
            restart();
        QString shape(text.size(), Qt::Uninitialized);
        QChar *out = shape.data();
        bool digits = false;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u > 0xFF)
                return m_metrics.horizontalAdvance(text);
            const bool digit = u >= '0' && u <= '9';
            digits = digits || digit;
            *out++ = digit ? QLatin1Char('0') : c;
        }
        if (digits && !digitsAlike(text))
            return m_metrics.horizontalAdvance(text);
        const auto found = m_widths.constFind(shape);
        if (found != m_widths.constEnd()) {
            if (!digits || found->seenTwice)
                return found->width;
            if (found->unlike)
                return m_metrics.horizontalAdvance(text);
            // The second text of a shape is measured all the same: a font that shapes digits by
            // more than their neighbours shows here, and the shape is measured from then on.
            const int measured = m_metrics.horizontalAdvance(text);
            Width &kept = m_widths[shape];
            (measured == kept.width ? kept.seenTwice : kept.unlike) = true;
            return measured;
        }
        const int measured = m_metrics.horizontalAdvance(text);
        // A grid of thousands of distinct names keeps no more than this.
        if (m_widths.size() >= 1024)
            m_widths.clear();
        m_widths.insert(shape, {measured, false, false});
        return measured;
    }

private:
    struct Width {
        int width = 0;
        bool seenTwice = false;
        bool unlike = false;
    };
    // Whether the font gave a neighbour the same width beside each digit.
    enum class Alike : quint8 { Unknown, Yes, No };

    static QHash<QWidget *, GridTextWidths *> &all()
    {
        static QHash<QWidget *, GridTextWidths *> grids;
        return grids;
    }

    void restart()
    {
        m_font = m_grid->font();
        m_dpiX = m_grid->logicalDpiX();
        m_dpiY = m_grid->logicalDpiY();
        m_metrics = m_grid->fontMetrics();
        m_widths.clear();
        m_digits = Alike::Unknown;
        std::fill(std::begin(m_before), std::end(m_before), Alike::Unknown);
        std::fill(std::begin(m_after), std::end(m_after), Alike::Unknown);
    }

    // Every string of the ten digits made by Make has the same width.
    bool sameForEveryDigit(const std::function<QString(QChar)> &Make) const
    {
        const QFontMetricsF metrics(m_metrics);
        const qreal first = metrics.horizontalAdvance(Make(QLatin1Char('0')));
        for (char d = '1'; d <= '9'; ++d) {
            if (metrics.horizontalAdvance(Make(QLatin1Char(d))) != first)
                return false;
        }
        return true;
    }

    bool digitsAlikeAlone()
    {
        if (m_digits == Alike::Unknown) {
            bool alike = sameForEveryDigit([](QChar d) { return QString(d); });
            for (char left = '0'; alike && left <= '9'; ++left)
                alike = sameForEveryDigit([left](QChar d) { return QString(QLatin1Char(left)) + d; });
            m_digits = alike ? Alike::Yes : Alike::No;
        }
        return m_digits == Alike::Yes;
    }

    bool alikeBeside(Alike *Known, QChar Neighbour, bool Before)
    {
        Alike &known = Known[Neighbour.unicode()];
        if (known == Alike::Unknown) {
            const bool alike = sameForEveryDigit([Neighbour, Before](QChar d) {
                return Before ? QString(Neighbour) + d : QString(d) + Neighbour;
            });
            known = alike ? Alike::Yes : Alike::No;
        }
        return known == Alike::Yes;
    }

    // Any digit of Text could stand in its place for the width of Text.
    bool digitsAlike(const QString &Text)
    {
        if (!digitsAlikeAlone())
            return false;
        const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        for (qsizetype i = 0; i < Text.size(); ++i) {
            if (!isDigit(Text[i]))
                continue;
            if (i > 0 && !isDigit(Text[i - 1]) && !alikeBeside(m_before, Text[i - 1], true))
                return false;
            if (i + 1 < Text.size() && !isDigit(Text[i + 1]) &&
                !alikeBeside(m_after, Text[i + 1], false))
                return false;
        }
        return true;
    }

    QWidget *m_grid;
    QFont m_font;
    int m_dpiX = 0;
    int m_dpiY = 0;
    QFontMetrics m_metrics{QFont()};
    QHash<QString, Width> m_widths;
    Alike m_digits = Alike::Unknown;
    Alike m_before[256] = {}; // a character followed by a digit
    Alike m_after[256] = {};  // a digit followed by a character
};

// A drop-down takes the wheel only once it has focus. Qt gives a widget of wheel focus the focus
// before the wheel reaches it, so the drop-downs lose that policy as they are polished.
class ListWheelGuard : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto *list = qobject_cast<QComboBox *>(watched)) {
                if (list->focusPolicy() == Qt::WheelFocus)
                    list->setFocusPolicy(Qt::StrongFocus);
            }
            break;
        case QEvent::Wheel:
            if (auto *list = qobject_cast<QComboBox *>(watched)) {
                if (!list->hasFocus()) {
                    // Ignored, so the wheel goes on to the parents.
                    event->ignore();
                    return true;
                }
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Paints a list item's name on the left and its code right-aligned in the item's text area.
class CodeColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const auto [name, code] = widgetkit::nameAndCode(opt.text);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // The whole row: the code keeps to its right edge however wide the item's text.
        const QRect area = opt.rect.adjusted(2 * TextMargin, 0, -2 * TextMargin, 0);
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QFontMetrics metrics(opt.font);
        const int codeWidth = metrics.horizontalAdvance(code);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal
                                                                            : QPalette::Disabled,
                                          opt.state & QStyle::State_Selected
                                              ? QPalette::HighlightedText
                                              : QPalette::Text));
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, code);
        const QRect nameArea = area.adjusted(0, 0, -(codeWidth + CodeGap), 0);
        painter->drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(name, Qt::ElideRight, nameArea.width()));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const auto [name, code] = widgetkit::nameAndCode(opt.text);
        const QFontMetrics metrics(opt.font);
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), metrics.height() + 2 * RowPadding));
        size.setWidth(metrics.horizontalAdvance(name) + CodeGap + metrics.horizontalAdvance(code) +
                      4 * TextMargin);
        return size;
    }

private:
    static constexpr int TextMargin = 3;
    static constexpr int RowPadding = 4;
    static constexpr int CodeGap = 24;
};

} // namespace

namespace widgetkit
{

std::pair<QString, QString> nameAndCode(const QString &item)
{
    const QString text = item.trimmed();
    const qsizetype gap = text.lastIndexOf(QLatin1String("  "));
    if (gap < 0)
        return {text, QString()};
    return {text.left(gap).trimmed(), text.mid(gap).trimmed()};
}

void showCodesInColumn(QComboBox *box)
{
    box->setItemDelegate(new CodeColumnDelegate(box));
}

QByteArray latin1(const QLineEdit *edit)
{
    return edit->text().toLatin1();
}

QPlainTextEdit *infoMemo(QWidget *parent, const char *name)
{
    auto *memo = named(new QPlainTextEdit(parent), name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBar(new MemoScrollBar(Qt::Vertical, memo));
    memo->setHorizontalScrollBar(new MemoScrollBar(Qt::Horizontal, memo));
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::Monospace);
    font.setBold(true);
    memo->setFont(font);
    return memo;
}

QByteArrayList memoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    QByteArrayList lines;
    for (const QString &line : text.split(u'\n'))
        lines.append(line.toLatin1());
    return lines;
}

void setMemoLines(QPlainTextEdit *memo, const QByteArrayList &lines)
{
    // Every line, a leading empty one too (appending to an empty memo would drop it).
    memo->setPlainText(QString::fromLatin1(lines.join('\n')));
}

TvkRupiahEdit *rupiahEdit(QWidget *parent, const char *name)
{
    return named(new TvkRupiahEdit(parent), name);
}

void addAmountRows(QGridLayout *grid, QWidget *labelParent,
                   std::initializer_list<std::pair<const char *, QWidget *>> rows, QWidget *button)
{
    int row = 0;
    for (const auto &[label, field] : rows) {
        grid->addWidget(plainLabel(labelParent, "", QString::fromLatin1(label)), row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(button, row, 1);
}

QTableWidget *listGrid(QWidget *parent, const char *name,
                       std::initializer_list<const char *> headers)
{
    auto *grid = named(new QTableWidget(0, int(headers.size()), parent), name);
    QStringList labels;
    for (const char *h : headers)
        labels << QString::fromLatin1(h);
    grid->setHorizontalHeaderLabels(labels);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

void setGridRow(QTableWidget *grid, int row, const QByteArrayList &cells, int firstRight,
                int lastRight)
{
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(QString::fromLatin1(cells[c]));
        if (c >= firstRight && c <= lastRight)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, c, item);
    }
}

QGridLayout *listAmounts(QWidget *parent, TvkRupiahEdit **total, TvkRupiahEdit **cash,
                         TvkRupiahEdit **change)
{
    auto *amounts = new QGridLayout;
    *total = rupiahEdit(parent, "txtTotal");
    (*total)->setReadOnly(true);
    *cash = rupiahEdit(parent, "txtBayar");
    *change = rupiahEdit(parent, "txtKembali");
    (*change)->setReadOnly(true);
    const std::pair<const char *, TvkRupiahEdit *> rows[] = {
        {"TOTAL TAGIHAN Rp.", *total}, {"BAYAR Rp.", *cash}, {"KEMBALIAN Rp.", *change}};
    int row = 0;
    for (const auto &[label, field] : rows) {
        amounts->addWidget(new QLabel(QString::fromLatin1(label), parent), row, 0);
        amounts->addWidget(field, row++, 1);
    }
    amounts->setColumnStretch(2, 1);
    return amounts;
}

qint64 answerAdminFee(const THostAnswer &answer)
{
    TColZUV record(1);
    record.ParsePrivateData(answer.field(48));
    return TProductForm::answerAmount(record.AdminFee);
}

QString htmlEscaped(const QByteArray &text)
{
    return QString::fromLatin1(text).toHtmlEscaped();
}

QLabel *plainLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void fitColumn(QTableWidget *grid, int column, const QString &text)
{
    // The cell's own margins and the grid line beside the text.
    const int need = GridTextWidths::of(grid).width(text) + 16;
    if (grid->columnWidth(column) < need)
        grid->setColumnWidth(column, need);
}

void keepWheelOffUnfocusedLists()
{
    auto *app = qApp;
    static QPointer<ListWheelGuard> guard;
    if (!app || guard)
        return;
    guard = new ListWheelGuard(app);
    app->installEventFilter(guard);
    // The drop-downs made before.
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *list = qobject_cast<QComboBox *>(widget);
        if (list && list->focusPolicy() == Qt::WheelFocus)
            list->setFocusPolicy(Qt::StrongFocus);
    }
}

} // namespace widgetkit
