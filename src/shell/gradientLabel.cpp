/*
 * Draws a design at its own size in a coordinate system moved and scaled to the target, so the
 * gradient and rings stretch together. The label supplies the target from its contents rectangle
 * less its margin: the whole of it with scaled contents, otherwise a design-sized rectangle placed
 * by the alignment. Text and pixmap are not painted, as paintEvent does not call the base.
 */
#include "shell/gradientLabel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

void paintGradient(QPainter &painter, const QRect &target, const GradientDesign &design)
{
    const QSize size = design.size;
    if (size.isEmpty() || target.isEmpty())
        return;
    painter.save();
    // Set before the translation, because target is in the caller's coordinates.
    painter.setClipRect(target);
    painter.translate(target.topLeft());
    if (target.size() != size)
        painter.scale(qreal(target.width()) / size.width(), qreal(target.height()) / size.height());
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, design.from);
    gradient.setColorAt(1, design.to);
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
    for (int i = 1; i <= 4; ++i) {
        // For a 300 by 60 design the centre is (240, 30) and the radii are 20, 40, 60 and 80; the
        // clip cuts off what passes the edge.
        const int r = size.height() * i / 3;
        painter.drawEllipse(QPoint(size.width() - size.height(), size.height() / 2), r, r);
    }
    painter.restore();
}

TGradientLabel::TGradientLabel(QWidget *parent, const char *name, const GradientDesign &design)
    : QLabel(parent), m_design(design)
{
    setObjectName(QString::fromLatin1(name));
}

void TGradientLabel::setDesign(const GradientDesign &design)
{
    m_design = design;
    // The design's size feeds sizeHint, so the layout must ask again.
    updateGeometry();
    update();
}

QSize TGradientLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    return m_design.size + QSize(margins.left() + margins.right() + extra,
                                 margins.top() + margins.bottom() + extra);
}

QSize TGradientLabel::minimumSizeHint() const
{
    return sizeHint();
}

void TGradientLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect target = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (!hasScaledContents())
        target = QStyle::alignedRect(layoutDirection(),
                                     QStyle::visualAlignment(layoutDirection(), alignment()),
                                     m_design.size, target);
    paintGradient(painter, target, m_design);
}
