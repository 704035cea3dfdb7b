// The lock of a payment run on screen. While one is held, the controls that change the list or
// start a run are disabled; when it goes, the input queued during the run (a second click, an
// Enter) is delivered to the still disabled controls, and so starts nothing, before they get
// their earlier state back.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class TRunLock
{
public:
    explicit TRunLock(const QList<QWidget *> &Controls);
    ~TRunLock();
    TRunLock(const TRunLock &) = delete;
    TRunLock &operator=(const TRunLock &) = delete;

    // True while a run holds a lock anywhere in the program.
    static bool held();

private:
    QList<QPair<QPointer<QWidget>, bool>> m_controls;
};
