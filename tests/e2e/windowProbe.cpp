// A probe that e2e tests load into the program under test with LD_PRELOAD, so the program needs
// no test code of its own. With LOKET_PROBE_FILE set it appends lines to that file:
//   "windows CLASS:NAME[:min] ..."  whenever the set of visible top-level windows changes;
//   "box CODE TEXT"                 for each message box (F_EMessage) shown;
//   "dialog TEXT"                   for each standard question box (QMessageBox) shown;
//   "step N VERB ..."               when it takes step N (from 1) of its steps;
//   "text TARGET VALUE"             for a `write` step (a grid: "text TARGET[ROW] A|B|...", its
//                                   shown columns);
//                                   VALUE escapes "\" "\n" "\r" "|" as "\\" "\n" "\r" "\|".
// With LOKET_PROBE_ANSWER set it clicks every message box's OK (or Ya) itself; with
// LOKET_PROBE_MINIMIZE set it minimises the login form once, when it first shows.
//
// LOKET_PROBE_STEPS names a file of steps, one a line (blank lines and "#" lines skipped). The
// probe takes them in order, each once its target shows (and is enabled, for what a cashier
// clicks or types into) and the program is idle: no step is taken while the busy window is up
// or an exchange's local loop runs, as a real click would be held back then. How many steps
// were taken goes into the file STEPS.taken, so a copy that restarts itself (leaving the
// configuration mode, an update) goes on with the next step. TARGET is "WINDOW/CONTROL": the
// object name of a shown window or screen, and that of a control inside it.
//
//   menu ACTION [TAG]        the menu item running ACTION (of tag TAG), collapsed bars too;
//                            an action without an item is triggered as the menu bar's action
//   type TARGET TEXT         keys into a line edit, memo or rupiah edit
//   key TARGET Enter|Escape  that key in a field
//   choose TARGET TEXT       the combo item whose trimmed text starts with TEXT
//   tab TARGET CAPTION       the tab of that caption ("&" and blanks around left out) in
//                            TARGET or inside it
//   tick TARGET              a check box or radio button, ticked
//   date TARGET YYYY-MM-DD   a date field
//   click TARGET             a button, or a label clicked like a link
//   row TARGET N             double-click on row N (from 0) of a grid
//   cell TARGET N C          a click in the middle of cell N, C (from 0) of a grid, where a
//                            grid paints a button
//   answer BUTTON            the next message box or question box, by its button's caption
//                            ("&" left out, any case): Ya, Tidak, OK, Cancel
//   input TEXT               the next input box: TEXT typed, OK
//   file PATH                the next file chooser: PATH chosen
//   wait TARGET TEXT         until TARGET's text (a combo: one of its items) holds TEXT
//   enabled TARGET           until TARGET is enabled
//   hidden TARGET            until TARGET's window shows, with that control in it hidden
//   write TARGET             TARGET's text (label, field, memo, combo, grid) to the probe file;
//                            a check box or radio button's after "[x]" or "[ ]"
//   grab WINDOW PATH         a picture of the window (or screen) to PATH; "box": the box shown
//   until PATH               until the file PATH exists (the test's go-ahead)
//
// For example the token purchase, after the login:
//
//   menu actPLNPrepaidVX 1
//   type TF_plnprepaidvx/txtNoMeterSmart 14012345678
//   key TF_plnprepaidvx/txtNoMeterSmart Enter
//   wait TF_plnprepaidvx/txtResponseSmart TOKEN UNSOLD
//   choose TF_plnprepaidvx/cmbNominalVoucher 20.000
//   type TF_plnprepaidvx/txtBayarPrepaid 25000
//   click TF_plnprepaidvx/buBayarSmart
//   answer Ya

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <initializer_list>

namespace
{

struct Probe {
    QString file;
    bool answer = false;
    bool minimize = false;
    bool minimized = false;
    QByteArray lastWindows;
    QList<QPointer<QWidget>> reported; // boxes already written to the file
    QList<QPointer<QWidget>> answered;
    QStringList steps;
    int taken = 0;       // steps taken, this copy and those before it
    QString takenFile;   // STEPS.taken
    bool acting = false; // a step's action is posted and has not started yet
    int quietLoops = 0;  // local loops running that hold back user input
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

QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '\\' || c == '|')
            out += '\\' + QByteArray(1, c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

QString withoutAmpersand(QString text)
{
    return text.remove(u'&').trimmed();
}

// --- Idle -------------------------------------------------------------------------------------

// The exchanges wait in a local loop that leaves user input out; a real click waits until it
// ends, so a step does too.
bool idle()
{
    const Probe &p = probe();
    if (p.acting || p.quietLoops > 0)
        return false;
    int modal = 0;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (widget->objectName() == QLatin1String("F_ProsesThread"))
            return false;
        if (widget->isModal())
            ++modal;
    }
    // Each modal window shown by exec() runs a loop of its own; any loop beyond those is local.
    return QThread::currentThread()->loopLevel() <= 1 + modal;
}

// --- Finding controls ---------------------------------------------------------------------------

QWidget *shownChild(QWidget *parent, const QString &name)
{
    const QList<QWidget *> inside = parent->findChildren<QWidget *>(name);
    for (QWidget *widget : inside) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

QWidget *shownNamed(const QString &name)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *top : widgets) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            return top;
        if (QWidget *found = shownChild(top, name))
            return found;
    }
    return nullptr;
}

// "WINDOW/CONTROL" as shown; nullptr while it is not.
QWidget *target(const QString &path)
{
    QWidget *window = shownNamed(path.section(u'/', 0, 0));
    const QString control = path.section(u'/', 1);
    if (!window || control.isEmpty())
        return window;
    return shownChild(window, control);
}

bool usable(const QWidget *widget)
{
    return widget && widget->isVisible() && widget->isEnabled();
}

QString shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget))
        return memo->toPlainText();
    if (auto *memo = qobject_cast<QTextEdit *>(widget))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *date = qobject_cast<QDateEdit *>(widget))
        return date->date().toString(Qt::ISODate);
    if (auto *grid = qobject_cast<QAbstractItemView *>(widget)) {
        QStringList rows;
        const QAbstractItemModel *model = grid->model();
        for (int r = 0; model && r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells.append(model->index(r, c).data().toString());
            rows.append(cells.join(u'\t'));
        }
        return rows.join(u'\n');
    }
    return widget->windowTitle();
}

// The box or question box that is up, the innermost one.
QWidget *shownBox()
{
    QWidget *found = nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (widget->objectName() == QLatin1String("F_EMessage") ||
            qobject_cast<QMessageBox *>(widget) || qobject_cast<QInputDialog *>(widget) ||
            qobject_cast<QFileDialog *>(widget))
            found = widget;
    }
    return found;
}

void reportBox(QWidget *box)
{
    Probe &p = probe();
    for (const QPointer<QWidget> &done : std::as_const(p.reported)) {
        if (done == box)
            return;
    }
    p.reported.append(box);
    if (auto *question = qobject_cast<QMessageBox *>(box)) {
        append("dialog " + oneLine(question->text()));
        return;
    }
    if (auto *input = qobject_cast<QInputDialog *>(box)) {
        append("input " + oneLine(input->labelText()));
        return;
    }
    if (qobject_cast<QFileDialog *>(box)) {
        append("file " + oneLine(box->windowTitle()));
        return;
    }
    const auto *code = box->findChild<QLabel *>(QStringLiteral("txtCode"));
    const auto *text = box->findChild<QLabel *>(QStringLiteral("txtMsg"));
    append("box " + (code ? code->text().toLatin1() : QByteArray()) + ' ' +
           (text ? oneLine(text->text()) : QByteArray()));
}

void answerBox(QWidget *box)
{
    Probe &p = probe();
    for (const QPointer<QWidget> &done : std::as_const(p.answered)) {
        if (done == box)
            return;
    }
    p.answered.append(box);
    for (const char *name : {"cmdOK", "cmdYa"}) {
        auto *button = box->findChild<QPushButton *>(QString::fromLatin1(name));
        if (button && button->isVisible()) {
            QTimer::singleShot(0, button, &QPushButton::click);
            return;
        }
    }
}

// --- Acting like the cashier --------------------------------------------------------------------

void sendKey(QWidget *widget, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void focus(QWidget *widget)
{
    widget->activateWindow();
    widget->setFocus(Qt::OtherFocusReason);
}

// Left-button events at a point of the widget, in the order given (a click, or a double click).
void sendMouse(QWidget *widget, const QPoint &at, std::initializer_list<QEvent::Type> types)
{
    for (const QEvent::Type type : types) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// The same at the middle of a grid's cell, scrolled into view first.
void sendMouseToCell(QAbstractItemView *grid, int row, int column,
                     std::initializer_list<QEvent::Type> types)
{
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    sendMouse(grid->viewport(), grid->visualRect(index).center(), types);
}

void typeText(QWidget *widget, const QString &text)
{
    focus(widget);
    for (const QChar c : text)
        sendKey(widget, c.toUpper().unicode(), QString(c)); // Qt's key codes are the upper-case Latin-1
}

QAbstractButton *buttonCalled(QWidget *box, const QString &caption)
{
    const QList<QAbstractButton *> buttons = box->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (button->isVisible() && button->isEnabled() &&
            withoutAmpersand(button->text()).compare(caption, Qt::CaseInsensitive) == 0)
            return button;
    }
    return nullptr;
}

QWidget *menuItem(const QByteArray &action, const QString &tag)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *top : widgets) {
        if (!top->isVisible())
            continue;
        const QList<QPushButton *> buttons = top->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            const QVariant name = button->property("action");
            if (!name.isValid() || name.toByteArray() != action)
                continue;
            if (tag.isEmpty() || button->property("tag").toString() == tag)
                return button;
        }
    }
    return nullptr;
}

QAction *menuAction(const QString &action)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *top : widgets) {
        if (top->isVisible()) {
            if (auto *found = top->findChild<QAction *>(action))
                return found;
        }
    }
    return nullptr;
}

// Posts what a step does, so that the step's own handler (and a box it opens) runs from the
// event loop and not from inside the probe's look.
template <typename Action> void act(QObject *context, Action action)
{
    probe().acting = true;
    QTimer::singleShot(0, context, [action] {
        probe().acting = false;
        action();
    });
}

// Takes the next step if its target is ready; false while it waits.
bool takeStep(const QString &step)
{
    const QString verb = step.section(u' ', 0, 0);
    const QString first = step.section(u' ', 1, 1);
    const QString rest = step.section(u' ', 2);
    const QString all = step.section(u' ', 1);

    if (verb == QLatin1String("menu")) {
        if (QWidget *item = menuItem(first.toLatin1(), rest.trimmed())) {
            if (!item->isEnabled())
                return false;
            act(item, [item] { static_cast<QPushButton *>(item)->click(); });
            return true;
        }
        QAction *action = menuAction(first);
        if (!action || !action->isEnabled())
            return false;
        act(action, [action] { action->trigger(); });
        return true;
    }
    if (verb == QLatin1String("answer") || verb == QLatin1String("input") ||
        verb == QLatin1String("file")) {
        QWidget *box = shownBox();
        if (!box)
            return false;
        if (verb == QLatin1String("input")) {
            auto *input = qobject_cast<QInputDialog *>(box);
            if (!input)
                return false;
            act(input, [input, all] {
                input->setTextValue(all);
                input->accept();
            });
            return true;
        }
        if (verb == QLatin1String("file")) {
            auto *chooser = qobject_cast<QFileDialog *>(box);
            if (!chooser)
                return false;
            act(chooser, [chooser, all] {
                // selectFile() leaves the selection empty until the dialog's model has read
                // the folder; the name typed into its field is what a cashier's typing gives.
                if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(all);
                else
                    chooser->selectFile(all);
                static_cast<QDialog *>(chooser)->accept();
            });
            return true;
        }
        QAbstractButton *button = buttonCalled(box, all.trimmed());
        if (!button)
            return false;
        act(button, [button] { button->click(); });
        return true;
    }
    if (verb == QLatin1String("until"))
        return QFileInfo::exists(all);
    if (verb == QLatin1String("grab")) {
        QWidget *window = first == QLatin1String("box") ? shownBox() : target(first);
        if (!window)
            return false;
        window->grab().save(rest);
        return true;
    }

    if (verb == QLatin1String("hidden")) {
        QWidget *window = shownNamed(first.section(u'/', 0, 0));
        const QString control = first.section(u'/', 1);
        return window && window->findChild<QWidget *>(control) && !shownChild(window, control);
    }

    QWidget *widget = target(first);
    if (verb == QLatin1String("wait")) {
        if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                if (combo->itemText(i).contains(rest))
                    return true;
            }
        }
        return widget && shownText(widget).contains(rest);
    }
    if (verb == QLatin1String("enabled"))
        return usable(widget);
    if (verb == QLatin1String("write")) {
        if (!widget)
            return false;
        if (auto *grid = qobject_cast<QAbstractItemView *>(widget)) {
            const auto *table = qobject_cast<QTableView *>(grid);
            const QAbstractItemModel *model = grid->model();
            for (int r = 0; model && r < model->rowCount(); ++r) {
                QByteArrayList cells;
                for (int c = 0; c < model->columnCount(); ++c) {
                    if (!table || !table->isColumnHidden(c))
                        cells.append(escaped(model->index(r, c).data().toString()));
                }
                append("text " + first.toUtf8() + '[' + QByteArray::number(r) + "] " +
                       cells.join('|'));
            }
        } else if (auto *choice = qobject_cast<QAbstractButton *>(widget);
                   choice && choice->isCheckable()) {
            append("text " + first.toUtf8() + (choice->isChecked() ? " [x] " : " [ ] ") +
                   escaped(shownText(widget)));
        } else {
            append("text " + first.toUtf8() + ' ' + escaped(shownText(widget)));
        }
        return true;
    }
    if (!usable(widget))
        return false;
    if (verb == QLatin1String("type")) {
        act(widget, [widget, rest] { typeText(widget, rest); });
        return true;
    }
    if (verb == QLatin1String("key")) {
        const bool enter = rest.compare(QLatin1String("Enter"), Qt::CaseInsensitive) == 0;
        act(widget, [widget, enter] {
            focus(widget);
            if (enter)
                sendKey(widget, Qt::Key_Return, QStringLiteral("\r"));
            else
                sendKey(widget, Qt::Key_Escape, QString(QChar(27)));
        });
        return true;
    }
    if (verb == QLatin1String("choose")) {
        auto *combo = qobject_cast<QComboBox *>(widget);
        if (!combo)
            return false;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).trimmed().startsWith(rest)) {
                act(combo, [combo, i] {
                    focus(combo);
                    combo->setCurrentIndex(i);
                    emit combo->activated(i);
                });
                return true;
            }
        }
        return false;
    }
    if (verb == QLatin1String("tab")) {
        QList<QTabWidget *> tabs = widget->findChildren<QTabWidget *>();
        if (auto *self = qobject_cast<QTabWidget *>(widget))
            tabs.prepend(self);
        for (QTabWidget *tabWidget : tabs) {
            for (int i = 0; i < tabWidget->count(); ++i) {
                if (withoutAmpersand(tabWidget->tabText(i)).trimmed() == rest.trimmed()) {
                    act(tabWidget, [tabWidget, i] { tabWidget->setCurrentIndex(i); });
                    return true;
                }
            }
        }
        return false;
    }
    if (verb == QLatin1String("tick")) {
        auto *box = qobject_cast<QAbstractButton *>(widget);
        if (!box)
            return false;
        act(box, [box] {
            if (!box->isChecked())
                box->click();
        });
        return true;
    }
    if (verb == QLatin1String("date")) {
        auto *edit = qobject_cast<QDateEdit *>(widget);
        const QDate date = QDate::fromString(rest.trimmed(), Qt::ISODate);
        if (!edit || !date.isValid())
            return false;
        act(edit, [edit, date] { edit->setDate(date); });
        return true;
    }
    if (verb == QLatin1String("click")) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            act(button, [button] { button->click(); });
            return true;
        }
        // A label clicked like a link (the login form's "Update").
        auto *label = qobject_cast<QLabel *>(widget);
        if (!label)
            return false;
        act(label, [label] {
            sendMouse(label, label->rect().center(),
                      {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
        });
        return true;
    }
    if (verb == QLatin1String("cell")) {
        auto *grid = qobject_cast<QAbstractItemView *>(widget);
        const int row = rest.section(u' ', 0, 0).toInt();
        const int column = rest.section(u' ', 1, 1).toInt();
        if (!grid || !grid->model() || row >= grid->model()->rowCount() ||
            column >= grid->model()->columnCount())
            return false;
        act(grid, [grid, row, column] {
            sendMouseToCell(grid, row, column,
                            {QEvent::MouseButtonPress, QEvent::MouseButtonRelease});
        });
        return true;
    }
    if (verb == QLatin1String("row")) {
        auto *grid = qobject_cast<QAbstractItemView *>(widget);
        const int row = rest.trimmed().toInt();
        if (!grid || !grid->model() || row >= grid->model()->rowCount())
            return false;
        act(grid, [grid, row] {
            sendMouseToCell(grid, row, 0,
                            {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                             QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
        });
        return true;
    }
    append("bad step " + step.toUtf8());
    return true;
}

void nextStep()
{
    Probe &p = probe();
    if (p.taken >= p.steps.size() || !idle())
        return;
    const QString step = p.steps.at(p.taken);
    if (!takeStep(step))
        return;
    ++p.taken;
    append("step " + QByteArray::number(p.taken) + ' ' + step.toUtf8());
    QFile taken(p.takenFile);
    if (taken.open(QIODevice::WriteOnly | QIODevice::Truncate))
        taken.write(QByteArray::number(p.taken) + '\n');
}

QString windowEntry(const QWidget *widget)
{
    QString entry =
        QString::fromLatin1(widget->metaObject()->className()) + u':' + widget->objectName();
    if (widget->isMinimized())
        entry += QStringLiteral(":min");
    return entry;
}

QStringList visibleWindows()
{
    QStringList windows;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            windows.append(windowEntry(widget));
    return windows;
}

void noteWindows(QStringList windows)
{
    Probe &p = probe();
    windows.sort();
    const QByteArray line = "windows " + windows.join(u' ').toLatin1();
    if (line != p.lastWindows) {
        p.lastWindows = line;
        append(line);
    }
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
        windows.append(windowEntry(widget));
        const bool box = widget->objectName() == QLatin1String("F_EMessage") ||
                         qobject_cast<QMessageBox *>(widget);
        if (box)
            reportBox(widget);
        if (p.answer && widget->objectName() == QLatin1String("F_EMessage"))
            answerBox(widget);
    }
    noteWindows(windows);
    nextStep();
}

// A window that comes and goes between two looks (a splash over a quick start-up) is still
// written: each top-level show notes the visible set at once, without acting on it.
class ShowWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            noteWindows(visibleWindows());
        return false;
    }
};

QStringList readSteps(const QString &path)
{
    QStringList steps;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return steps;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString step = QString::fromUtf8(line).trimmed();
        if (!step.isEmpty() && !step.startsWith(u'#'))
            steps.append(step);
    }
    return steps;
}

void startProbe()
{
    Probe &p = probe();
    p.file = qEnvironmentVariable("LOKET_PROBE_FILE");
    if (p.file.isEmpty())
        return;
    p.answer = qEnvironmentVariableIsSet("LOKET_PROBE_ANSWER");
    p.minimize = qEnvironmentVariableIsSet("LOKET_PROBE_MINIMIZE");
    const QString steps = qEnvironmentVariable("LOKET_PROBE_STEPS");
    if (!steps.isEmpty()) {
        p.steps = readSteps(steps);
        p.takenFile = steps + QStringLiteral(".taken");
        QFile taken(p.takenFile);
        if (taken.open(QIODevice::ReadOnly))
            p.taken = taken.readAll().trimmed().toInt();
    }
    QCoreApplication::instance()->installEventFilter(new ShowWatch(QCoreApplication::instance()));
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, &look);
    timer->start(25);
}

} // namespace

// The exchanges' and transfers' waits: a local loop that leaves user input out. The probe
// counts them (the program calls this through the Qt library, which the probe stands before).
int QEventLoop::exec(ProcessEventsFlags flags)
{
    using Exec = int (*)(QEventLoop *, ProcessEventsFlags);
    static const auto real = reinterpret_cast<Exec>(
        dlsym(RTLD_NEXT, "_ZN10QEventLoop4execE6QFlagsINS_17ProcessEventsFlagEE"));
    const bool holdsInput = flags.testFlag(QEventLoop::ExcludeUserInputEvents);
    if (holdsInput)
        ++probe().quietLoops;
    const int result = real(this, flags);
    if (holdsInput)
        --probe().quietLoops;
    return result;
}

Q_COREAPP_STARTUP_FUNCTION(startProbe)
