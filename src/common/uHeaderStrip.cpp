/*
 * Draws a lined strip with its title on top. The setters only store their value and request a
 * repaint; the paint handler works out the layout afresh from the stored title, font and current
 * size.
 */
#include "common/uHeaderStrip.h"

#include <QFontMetrics>
#include <QPainter>

THeaderStrip::THeaderStrip(QWidget *parent, const QString &title)
    : QWidget(parent), m_title(title), m_font(QStringLiteral("Tahoma"), 8)
{
    m_font.setBold(true);
    setFixedHeight(DefaultHeight);
}

void THeaderStrip::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void THeaderStrip::setTitleFont(const QFont &font)
{
    m_font = font;
    update();
}

void THeaderStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.setPen(QColor(128, 128, 128));
    // At the default height of 22 the rows are 0, 2, up to 20: eleven lines.
    for (int y = r.top(); y <= r.bottom(); y += 2)
        painter.drawLine(r.left() + 1, y, r.right() - 1, y);
    if (m_title.isEmpty())
        return;
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    const QString text = metrics.elidedText(m_title, Qt::ElideRight, r.width());
    const QRect box = metrics.boundingRect(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    // Must follow the lines and precede the text, since it wipes the lines behind the title; the
    // intersection keeps the patch inside the strip when the font is taller.
    painter.fillRect(box.intersected(r), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
}
