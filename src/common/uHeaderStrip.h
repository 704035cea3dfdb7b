// The painted header strip of the borderless windows: a grey line on every second pixel row and
// a one-line title, centred on a patch of the window's colour, cut with an ellipsis when long.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

class THeaderStrip : public QWidget
{
    Q_OBJECT
public:
    // Tahoma 8 bold until setTitleFont.
    explicit THeaderStrip(QWidget *parent, const QString &title = QString());

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    void setTitleFont(const QFont &font);

    static constexpr int DefaultHeight = 22;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QFont m_font;
};
