// An up-down control tied to a number edit: each arrow reads the edit's number, moves it one
// step within the range and writes it back, as the passenger counts of the train search want.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDown(QWidget *parent = nullptr);

    void setAssociate(QLineEdit *Edit) { m_edit = Edit; }
    void setRange(int Min, int Max);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // The edit's number clamped to the range, moved by Steps, clamped again and written.
    void stepBy(int Steps);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

private:
    QLineEdit *m_edit = nullptr;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min = 0;
    int m_max = 100;
};
