#pragma once

// What the benchmarks that drive screens share: a dialog hook that answers every question "&Ya"
// and closes every other box (counting them), and the process's resident memory.

#include "common/dialogHook.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <unistd.h>

class AnswerAll : public DialogHook
{
public:
    quint8 messageBox(const MessageBoxContent &content) override
    {
        ++boxes;
        return content.buttons.contains(MessageButton::Ya) ? MessageButton::Ya : MessageButton::OK;
    }
    DialogAnswer standardDialog(const DialogRequest &) override { return {QMessageBox::Ok, {}}; }
    int boxes = 0;
};

// This process's resident memory, from /proc/self/statm; 0 where it cannot be read.
inline double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}
