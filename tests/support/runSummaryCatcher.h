#pragma once

// Reads and closes every run summary window that opens (the summary of a run, the notice of a
// run a crash left open), keeping its title and text with "\n" line ends.

#include "shell/runSummaryWindow.h"

#include <QApplication>
#include <QByteArrayList>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

class RunSummaryCatcher : public QObject
{
public:
    RunSummaryCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *w = qobject_cast<TRunSummaryWindow *>(QApplication::activeModalWidget());
            if (!w)
                return;
            titles << w->windowTitle().toLatin1();
            texts << w->text()->toPlainText().toLatin1();
            w->okButton()->click();
        });
        m_timer.start(10);
    }
    QByteArrayList titles;
    QByteArrayList texts;

private:
    QTimer m_timer;
};
