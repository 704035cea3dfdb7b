/*
 * Builds the bars and items and passes clicks outwards: an item's click leaves its bar as
 * itemClicked with the item, and a header's click as headerClicked with the bar. The bar does not
 * fold itself on a header click; whoever receives the signal calls setCollapsed(). The item panel
 * is visible while the bar is expanded and has at least one item.
 */
#include "shell/menuBar.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace
{

// The selectors depend on class names, on the object names set in the constructor and on the
// header and panel being direct children of the bar. Changing one of these silently drops the
// styling.
const char *const barStyle = R"(
TMenuBar > QPushButton#barHeader {
    color: white; font: bold 9pt; text-align: left; padding: 4px 8px;
    border: 1px solid #2e5a9c; border-top-left-radius: 5px; border-top-right-radius: 5px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6f9be0, stop:1 #2f62b6);
}
TMenuBar > QPushButton#barHeader:hover { color: #ffff99; }
TMenuBar > QPushButton#barHeader:disabled { color: #c8d4ea; }
TMenuBar > QWidget#barItems {
    background: #eef3fc; border: 1px solid #9db6df; border-top: none;
}
TMenuBarItem {
    color: #1e3f7a; text-align: left; padding: 3px 6px 3px 14px; border: none;
    background: transparent;
}
TMenuBarItem:hover { color: #c0392b; text-decoration: underline; }
TMenuBarItem:disabled { color: #9aa6b8; }
)";

} // namespace

TMenuBarItem::TMenuBarItem(const QString &caption, int tag, const QByteArray &action,
                           QWidget *parent)
    : QPushButton(parent), m_tag(tag), m_action(action)
{
    setText(caption);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

TMenuBar::TMenuBar(int tag, const QString &caption, QWidget *parent)
    : QWidget(parent), m_tag(tag), m_header(new QPushButton(this)), m_itemPanel(new QWidget(this))
{
    setStyleSheet(QString::fromLatin1(barStyle));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(0);

    m_header->setObjectName(QStringLiteral("barHeader"));
    m_header->setText(caption);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_header, &QPushButton::clicked, this, [this] { emit headerClicked(this); });
    layout->addWidget(m_header);

    m_itemPanel->setObjectName(QStringLiteral("barItems"));
    m_itemPanel->setAttribute(Qt::WA_StyledBackground);
    m_itemLayout = new QVBoxLayout(m_itemPanel);
    m_itemLayout->setContentsMargins(0, 3, 0, 3);
    m_itemLayout->setSpacing(0);
    m_itemPanel->hide(); // until the first item
    layout->addWidget(m_itemPanel);
}

QString TMenuBar::caption() const
{
    return m_header->text();
}

TMenuBarItem *TMenuBar::addItem(const QString &caption, int tag, const QByteArray &action)
{
    auto *item = new TMenuBarItem(caption, tag, action, m_itemPanel);
    connect(item, &QPushButton::clicked, this, [this, item] { emit itemClicked(item); });
    m_itemLayout->addWidget(item);
    m_items.append(item);
    // Shows the panel on the first item, unless the bar was collapsed beforehand.
    m_itemPanel->setVisible(!m_collapsed);
    return item;
}

void TMenuBar::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    // An empty bar keeps its panel hidden even when expanded, but the state is stored and applied
    // by the next addItem().
    m_itemPanel->setVisible(!collapsed && !m_items.isEmpty());
}

void TImageLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the widget where the button went down, even if the pointer has left
    // it. The position test lets the user cancel by dragging off the picture.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
