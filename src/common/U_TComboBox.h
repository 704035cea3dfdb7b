// The filtering combo box: typing narrows the drop-down list to the entries that contain the
// typed text.
#pragma once

#include <QComboBox>
#include <QStringList>

class QCompleter;
class QModelIndex;

// Editable from the start. The list drops down under the edit while the cashier types and the
// typing goes on in the edit; Enter or a click takes the highlighted entry (emitting activated
// and textActivated like a pick from the combo's own list). No inline completion. Made a drop-down
// list (setEditable(false)) it has no edit to filter by and behaves as a plain combo box.
class TComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList AllItems READ GetAllItems WRITE SetAllItems)

public:
    explicit TComboBox(QWidget *Parent = nullptr);

    // The complete entries that the typed text is matched against.
    const QStringList &GetAllItems() const { return m_allItems; }
    void SetAllItems(const QStringList &Value);

    // The items become the entries of AllItems containing the typed text (case-sensitive, in
    // AllItems order; all of them for an empty text), the first one selected; the typed text
    // and its selection stay as they were.
    void FilterItems();

private:
    void AllItemsChange();
    void takeDropDownItem(const QModelIndex &Index);

    QStringList m_allItems;
    QCompleter *m_dropDown;
};
