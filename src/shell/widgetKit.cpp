#include "shell/widgetKit.h"

#include "shell/productForm.h"

#include "host/classColZuv.h"

#include "vkunit/vkRupiahEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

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
                   std::initializer_list<std::pair<const char *, QWidget *>> rows,
                   QWidget *button)
{
    int row = 0;
    for (const auto &[label, field] : rows) {
        grid->addWidget(plainLabel(labelParent, "", QString::fromLatin1(label)), row, 0);
        grid->addWidget(field, row++, 1);
    }
    grid->addWidget(button, row, 1);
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
