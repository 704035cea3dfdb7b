/*
 * Both arrows go through stepBy, which keeps no count of its own: the edit's text is the only
 * value.
 */
#include "travel/upDown.h"

#include "vkunit/vkUtility.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    // A held arrow repeats its clicked signal, so it keeps stepping.
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    for (QToolButton *button : {m_up, m_down}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        button->setFixedWidth(17);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void TUpDown::setRange(int Min, int Max)
{
    m_min = Min;
    // A Max below Min becomes Min, because std::clamp in stepBy is undefined for reversed bounds.
    m_max = std::max(Min, Max);
}

void TUpDown::stepBy(int Steps)
{
    if (!m_edit)
        return;
    // Within 0 to 100, "250" steps down to 99; without this first clamp it would only reach 100.
    const int current = std::clamp(ToInt(m_edit->text().toLatin1()), m_min, m_max);
    m_edit->setText(QString::number(std::clamp(current + Steps, m_min, m_max)));
}
