// Loaded with LD_PRELOAD into the programs bench_startup starts. When the first top-level
// widget named LOKET_START_WINDOW is exposed, it writes "<CLOCK_MONOTONIC ns> <resident bytes>"
// to LOKET_START_FILE and ends the program on the spot; with LOKET_START_MEMORY_DELAY_MS the
// resident bytes are read that long after the expose (under X a window settles later).

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <ctime>
#include <unistd.h>

namespace
{

QString wanted;
QString reportFile;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

class ExposeWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !target->isWindowType())
            return false;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() != target || widget->objectName() != wanted)
                continue;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const qint64 exposed = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
            const auto report = [exposed] {
                QFile out(reportFile);
                if (out.open(QIODevice::WriteOnly))
                    out.write(QByteArray::number(exposed) + ' ' +
                              QByteArray::number(residentBytes()) + '\n');
                out.close();
                ::_exit(0);
            };
            const int delay = qEnvironmentVariableIntValue("LOKET_START_MEMORY_DELAY_MS");
            if (delay <= 0)
                report();
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(delay, report);
            return false;
        }
        return false;
    }
};

void install()
{
    wanted = qEnvironmentVariable("LOKET_START_WINDOW");
    reportFile = qEnvironmentVariable("LOKET_START_FILE");
    if (!wanted.isEmpty() && !reportFile.isEmpty())
        QCoreApplication::instance()->installEventFilter(
            new ExposeWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
