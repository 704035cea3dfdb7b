// The program's style: the platform's own, with the frame of every line edit and the groove of
// every gauge drawn once for each look and place and copied from then on. Fusion strokes that
// frame with antialiased curves at every paint, a quarter of a million instructions a field, and
// the groove's long lines go to Qt's painting threads; the copy is the same pixels.
#pragma once

#include <QProxyStyle>

#include <memory>

class ShellStyle : public QProxyStyle
{
public:
    ShellStyle();
    ~ShellStyle() override;

    void drawPrimitive(PrimitiveElement Element, const QStyleOption *Option, QPainter *Painter,
                       const QWidget *Widget = nullptr) const override;
    void drawControl(ControlElement Element, const QStyleOption *Option, QPainter *Painter,
                     const QWidget *Widget = nullptr) const override;

    // For the tests: frames copied and drawn so far, and every frame drawn by the base style
    // while copying is off.
    int copied() const;
    int drawn() const;
    void setCopying(bool On);

private:
    struct Memo;
    std::unique_ptr<Memo> m_memo;
};

// Makes ShellStyle the application's style; start-up calls it once, after the application.
void InstallShellStyle();
