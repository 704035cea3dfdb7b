#pragma once

// The main window's decorative pictures: a gradient from one colour to another with rings on its
// right, drawn each time the label paints rather than kept as a picture (the banners alone would
// hold megabytes).

#include <QColor>
#include <QLabel>
#include <QSize>

class QPainter;

struct GradientDesign {
    QSize size; // as designed; a label with scaled contents stretches it to its own size
    QColor from;
    QColor to;
};

// Draws the design into target, stretched from its designed size, clipped to target.
void paintGradient(QPainter &painter, const QRect &target, const GradientDesign &design);

class TGradientLabel : public QLabel
{
public:
    TGradientLabel(QWidget *parent, const char *name, const GradientDesign &design);

    const GradientDesign &design() const { return m_design; }
    void setDesign(const GradientDesign &design);

    // As a label holding the picture.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GradientDesign m_design;
};
