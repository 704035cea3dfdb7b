/*
 * An editable combo box that narrows its items to those containing the typed text. m_allItems
 * holds the full list, while the combo's own items are the current matches, rebuilt by FilterItems
 * at each edit or new list. The drop-down shows those same items, and a choice there comes back
 * through takeDropDownItem as an ordinary combo selection.
 */
#include "common/U_TComboBox.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

TComboBox::TComboBox(QWidget *Parent) : QComboBox(Parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);

    // The drop-down is a completer popup over the combo's own items because, unlike the
    // combo's list, it leaves the keyboard to the edit.
    m_dropDown = new QCompleter(model(), this);
    // FilterItems has already picked the matches, so the completer must not filter them again.
    m_dropDown->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_dropDown->setCaseSensitivity(Qt::CaseSensitive);
    m_dropDown->setWidget(lineEdit());
    connect(m_dropDown, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            &TComboBox::takeDropDownItem);
    // textEdited comes only from the user's edits, so the setText in FilterItems does not start
    // another round.
    connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::FilterItems);
}

void TComboBox::SetAllItems(const QStringList &Value)
{
    m_allItems = Value;
    AllItemsChange();
}

void TComboBox::AllItemsChange()
{
    FilterItems();
}

void TComboBox::FilterItems()
{
    QLineEdit *Edit = lineEdit();
    const QString Typed = Edit ? Edit->text() : QString();
    const int Cursor = Edit ? Edit->cursorPosition() : 0;
    const int SelStart = Edit ? Edit->selectionStart() : -1;
    const int SelLength = Edit ? int(Edit->selectedText().size()) : 0;

    QStringList Items;
    if (Typed.isEmpty()) {
        Items = m_allItems;
    } else {
        for (const QString &Entry : m_allItems) {
            if (Entry.contains(Typed, Qt::CaseSensitive))
                Items.append(Entry);
        }
    }

    {
        // Rebuilding the items passes the edit through other texts; nobody outside needs them.
        const QSignalBlocker Quiet(this);
        clear();
        addItems(Items);
        // Selecting an item puts its text in the edit, so the typed text has to be restored after
        // this.
        setCurrentIndex(Items.isEmpty() ? -1 : 0);
        if (Edit) {
            Edit->setText(Typed);
            if (SelStart >= 0 && SelLength > 0) {
                // A cursor at the selection's start means it was made backwards; a negative length
                // keeps it so. Characters 2 to 5 with the cursor at 2 become setSelection(5, -3).
                if (Cursor == SelStart)
                    Edit->setSelection(SelStart + SelLength, -SelLength);
                else
                    Edit->setSelection(SelStart, SelLength);
            } else {
                Edit->setCursorPosition(Cursor);
            }
        }
    }

    // Without focus the items are renewed but no drop-down opens.
    if (!Edit || !Edit->hasFocus())
        return;
    if (Items.isEmpty()) {
        m_dropDown->popup()->hide();
        return;
    }
    // As wide as the whole combo box, not just its edit.
    m_dropDown->complete(QRect(Edit->mapFrom(this, QPoint(0, 0)), size()));
    m_dropDown->popup()->setCurrentIndex(m_dropDown->completionModel()->index(0, 0));
}

void TComboBox::takeDropDownItem(const QModelIndex &Index)
{
    const auto *Proxy = qobject_cast<const QAbstractProxyModel *>(m_dropDown->completionModel());
    // The popup's rows belong to the completer's proxy; the combo needs its own row.
    const int Row = Proxy ? Proxy->mapToSource(Index).row() : Index.row();
    if (Row < 0 || Row >= count())
        return;
    setCurrentIndex(Row);
    // setCurrentIndex does not emit activated, so both signals of a user's choice are sent here.
    emit activated(Row);
    emit textActivated(itemText(Row));
}
