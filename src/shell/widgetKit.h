// The small widget helpers every screen shares: named controls, the info memo and its lines,
// rupiah fields and the amount column, the admin fee of an answer, host or typed text put
// safely into a label (plain text) or into HTML (escaped), and drop-downs kept off the wheel.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <initializer_list>
#include <utility>

class QComboBox;
class QGridLayout;
class QLabel;
class QTableWidget;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QWidget;
class THostAnswer;
class TvkRupiahEdit;

namespace widgetkit
{

template <typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Lists of "name" + blanks + "code" (the region and province lists): the drop-down shows each
// name on the left and its code right-aligned, so that the codes stand in one column whatever
// the names' widths. The items' texts stay as they are.
void showCodesInColumn(QComboBox *box);
// Such an item's two parts: the name before its last run of blanks and the code after it
// (both trimmed); a text without such a run is all name.
std::pair<QString, QString> nameAndCode(const QString &item);

// The field's text as Latin-1 bytes.
QByteArray latin1(const QLineEdit *edit);

// A read-only memo without word wrap, both scroll bars, Courier New 9 bold.
QPlainTextEdit *infoMemo(QWidget *parent, const char *name);
// The memo's lines as Latin-1 bytes; none for an empty memo.
QByteArrayList memoLines(const QPlainTextEdit *memo);
void setMemoLines(QPlainTextEdit *memo, const QByteArrayList &lines);

TvkRupiahEdit *rupiahEdit(QWidget *parent, const char *name);
// The amount column: a label before every field, the button under them.
void addAmountRows(QGridLayout *grid, QWidget *labelParent,
                   std::initializer_list<std::pair<const char *, QWidget *>> rows, QWidget *button);

// A list screen's grid: its column headers, whole rows selected, no editing, no row header.
QTableWidget *listGrid(QWidget *parent, const char *name,
                       std::initializer_list<const char *> headers);
// Row of Grid as Cells (Latin-1), columns FirstRight to LastRight right-aligned.
void setGridRow(QTableWidget *grid, int row, const QByteArrayList &cells, int firstRight,
                int lastRight);
// A list screen's amounts under its grid: the total and the change read-only with the cash
// between them, each after its label ("TOTAL TAGIHAN Rp.", "BAYAR Rp.", "KEMBALIAN Rp.").
QGridLayout *listAmounts(QWidget *parent, TvkRupiahEdit **total, TvkRupiahEdit **cash,
                         TvkRupiahEdit **change);

// The admin fee of an inquiry answer's private-data record (field 48), 0 when it is no amount.
qint64 answerAdminFee(const THostAnswer &answer);

// Host or typed text for HTML: every markup character escaped.
QString htmlEscaped(const QByteArray &text);
// A label whose text is shown as it is, never read as markup.
QLabel *plainLabel(QWidget *parent, const char *name, const QString &text = QString());

// Widens a grid's column so that Text shows whole in it (a 16-digit NIK or account number is no
// "3201010101..."); a column is never made narrower.
void fitColumn(QTableWidget *grid, int column, const QString &text);

// From now on no drop-down of the application changes its choice under a passing mouse wheel:
// one without focus lets the wheel go to what holds it (a form scrolls on), and the wheel no
// longer gives a drop-down focus. One that has focus (clicked or tabbed into) still takes it.
// Start-up calls it once, after the application; calling it again changes nothing.
void keepWheelOffUnfocusedLists();

} // namespace widgetkit
