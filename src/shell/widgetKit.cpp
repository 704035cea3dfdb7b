#include "shell/widgetKit.h"

#include "shell/productForm.h"

#include "host/classColZuv.h"

#include "vkunit/vkRupiahEdit.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>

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

} // namespace

namespace widgetkit
{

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
    const int need = grid->fontMetrics().horizontalAdvance(text) + 16;
    if (grid->columnWidth(column) < need)
        grid->setColumnWidth(column, need);
}

} // namespace widgetkit
