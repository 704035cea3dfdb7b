// A probe that e2e tests load into the program under test with LD_PRELOAD, so the program needs
// no test code of its own. With LOKET_PROBE_FILE set it appends a line to that file:
//   "windows CLASS:NAME[:min] ..."  whenever the set of visible top-level windows changes;
//   "box CODE TEXT"                 for each message box (F_EMessage), with LOKET_PROBE_ANSWER
//                                   set, before it clicks the box's OK (or Ya) button;
// with LOKET_PROBE_MINIMIZE set it minimises the login form once, when it first shows; and with
// LOKET_PROBE_CLICKS ("WINDOW/BUTTON ...", object names) it clicks each button once, in order, as
// soon as its window shows it enabled, unless the file LOKET_PROBE_CLICKS_DONE exists, which it
// makes before the last click (so a copy the clicks restart does not click again). A step
// "WINDOW/FIELD=TEXT" puts TEXT into that line edit instead, and "WINDOW/CHILD@PATH" saves a
// picture of the window to PATH once CHILD is enabled (the README's screenshot).

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace
{

struct Probe {
    QString file;
    bool answer = false;
    bool minimize = false;
    bool minimized = false;
    QByteArray lastWindows;
    QList<QPointer<QWidget>> answered;
    QStringList clicks; // "WINDOW/BUTTON" still to click
    QString clicksDone;
};

Probe &probe()
{
    static Probe p;
    return p;
}

void append(const QByteArray &line)
{
    QFile file(probe().file);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line + '\n');
}

QByteArray oneLine(const QString &text)
{
    QString flat = text;
    flat.replace(u'\r', u'|').replace(u'\n', u'|');
    return flat.toLatin1();
}

void answerBox(QWidget *box)
{
    Probe &p = probe();
    for (const QPointer<QWidget> &done : p.answered) {
        if (done == box)
            return;
    }
    p.answered.append(box);
    const auto *code = box->findChild<QLabel *>(QStringLiteral("txtCode"));
    const auto *text = box->findChild<QLabel *>(QStringLiteral("txtMsg"));
    append("box " + (code ? code->text().toLatin1() : QByteArray()) + ' ' +
           (text ? oneLine(text->text()) : QByteArray()));
    for (const char *name : {"cmdOK", "cmdYa"}) {
        auto *button = box->findChild<QPushButton *>(QString::fromLatin1(name));
        if (button && button->isVisible()) {
            QTimer::singleShot(0, button, &QPushButton::click);
            return;
        }
    }
}

void clickNext(QWidget *window)
{
    Probe &p = probe();
    if (p.clicks.isEmpty() || window->objectName() != p.clicks.first().section(u'/', 0, 0))
        return;
    const QString step = p.clicks.first().section(u'/', 1);
    if (step.contains(u'@')) {
        auto *child = window->findChild<QWidget *>(step.section(u'@', 0, 0));
        if (!child || !child->isVisible() || !child->isEnabled())
            return;
        p.clicks.removeFirst();
        window->grab().save(step.section(u'@', 1));
        return;
    }
    if (step.contains(u'=')) {
        auto *field = window->findChild<QLineEdit *>(step.section(u'=', 0, 0));
        if (!field || !field->isVisible())
            return;
        p.clicks.removeFirst();
        field->setText(step.section(u'=', 1));
        return;
    }
    auto *button = window->findChild<QPushButton *>(step);
    if (!button || !button->isVisible() || !button->isEnabled())
        return;
    p.clicks.removeFirst();
    if (p.clicks.isEmpty() && !p.clicksDone.isEmpty()) {
        QFile done(p.clicksDone);
        done.open(QIODevice::WriteOnly);
    }
    QTimer::singleShot(0, button, &QPushButton::click);
}

void look()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    Probe &p = probe();
    QStringList windows;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (p.minimize && !p.minimized && widget->objectName() == QLatin1String("F_LoginUSER")) {
            widget->showMinimized();
            p.minimized = true;
        }
        QString entry =
            QString::fromLatin1(widget->metaObject()->className()) + u':' + widget->objectName();
        if (widget->isMinimized())
            entry += QStringLiteral(":min");
        windows.append(entry);
        if (p.answer && widget->objectName() == QLatin1String("F_EMessage"))
            answerBox(widget);
        clickNext(widget);
    }
    windows.sort();
    const QByteArray line = "windows " + windows.join(u' ').toLatin1();
    if (line != p.lastWindows) {
        p.lastWindows = line;
        append(line);
    }
}

void startProbe()
{
    Probe &p = probe();
    p.file = qEnvironmentVariable("LOKET_PROBE_FILE");
    if (p.file.isEmpty())
        return;
    p.answer = qEnvironmentVariableIsSet("LOKET_PROBE_ANSWER");
    p.minimize = qEnvironmentVariableIsSet("LOKET_PROBE_MINIMIZE");
    p.clicksDone = qEnvironmentVariable("LOKET_PROBE_CLICKS_DONE");
    if (p.clicksDone.isEmpty() || !QFile::exists(p.clicksDone))
        p.clicks = qEnvironmentVariable("LOKET_PROBE_CLICKS").split(u' ', Qt::SkipEmptyParts);
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &look);
    timer->start(25);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
