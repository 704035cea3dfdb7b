// Widgets of the main window's left column: a collapsible menu bar with its item list, and a
// picture that can be clicked.
#pragma once

#include <QByteArray>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QWidget>

class QVBoxLayout;

// One item of a menu bar. Its Tag is read by the screens it opens (the prepaid modes).
// The action and tag are properties too, for tools that drive the built program from outside.
class TMenuBarItem : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QByteArray action READ actionName CONSTANT)
    Q_PROPERTY(int tag READ tag CONSTANT)
public:
    TMenuBarItem(const QString &caption, int tag, const QByteArray &action, QWidget *parent);

    int tag() const { return m_tag; }
    // The action a click runs; empty for items that do nothing.
    QByteArray actionName() const { return m_action; }

private:
    int m_tag;
    QByteArray m_action;
};

// A bar: a header with the caption and, below it, the items, shown while the bar is expanded.
class TMenuBar : public QWidget
{
    Q_OBJECT
public:
    TMenuBar(int tag, const QString &caption, QWidget *parent);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QString caption() const;

    TMenuBarItem *addItem(const QString &caption, int tag, const QByteArray &action);
    int itemCount() const { return int(m_items.size()); }
    TMenuBarItem *item(int index) const { return m_items.value(index); }

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    void collapse() { setCollapsed(true); }
    void expand() { setCollapsed(false); }

    // The header, for tests and for clicks on the bar itself.
    QPushButton *header() const { return m_header; }

signals:
    void headerClicked(TMenuBar *bar);
    void itemClicked(TMenuBarItem *item);

private:
    int m_tag;
    bool m_collapsed = false;
    QPushButton *m_header;
    QWidget *m_itemPanel;
    QVBoxLayout *m_itemLayout;
    QList<TMenuBarItem *> m_items;
};

// A picture that reports a left click.
class TImageLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
