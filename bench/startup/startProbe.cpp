// Loaded with LD_PRELOAD into the programs bench_startup starts. When the first top-level
// widget named LOKET_START_WINDOW is exposed, it writes "<CLOCK_MONOTONIC ns> <resident bytes>"
// to LOKET_START_FILE and ends the program on the spot; with LOKET_START_MEMORY_DELAY_MS the
// resident bytes are read that long after the expose (under X a window settles later). With
// LOKET_START_CLICK the button of that name is clicked in the first other window exposed, to
// reach a window that comes after it.

#include <QAbstractButton>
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
QString clickName;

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
            if (widget->windowHandle() != target)
                continue;
            if (widget->objectName() != wanted) {
                if (auto *button = clickName.isEmpty()
                                       ? nullptr
                                       : widget->findChild<QAbstractButton *>(clickName)) {
                    clickName.clear();
                    QTimer::singleShot(0, button, &QAbstractButton::click);
                }
                continue;
            }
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
    clickName = qEnvironmentVariable("LOKET_START_CLICK");
    if (!wanted.isEmpty() && !reportFile.isEmpty())
        QCoreApplication::instance()->installEventFilter(
            new ExposeWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
