#pragma once

// Acts on the next modal window of a given object name, the way the cashier would: types into
// its fields, ticks its boxes, clicks its buttons, in the order given. For windows of the
// program's own (settings, lists, entry forms); message boxes and standard dialogs go through
// MessageScript and DialogScript instead.
//
//     testsupport::ModalWindow settings("Tf_konfigClient");
//     settings.type("txtPort", "1234").tick("chkDebug").click("btnSimpan");
//     QTest::mouseClick(form->btnSetting, Qt::LeftButton);  // opens it with exec()
//     QVERIFY2(settings.wait(), qPrintable(settings.errorString()));  // opened, steps ran
//
// Watching starts with the first step. When no such window opens within the time, a modal
// window of another name that blocks meanwhile is closed (so the test never hangs) and wait()
// gives false; a step whose child is missing closes the window and fails the same way. A helper
// given steps and never waited for fails the test when it goes.

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

namespace testsupport
{

class ModalWindow
{
public:
    explicit ModalWindow(const QString &objectName, int timeoutMs = 5000);
    ~ModalWindow();
    ModalWindow(const ModalWindow &) = delete;
    ModalWindow &operator=(const ModalWindow &) = delete;

    // Focus on the child, then its keys.
    ModalWindow &type(const QString &child, const QString &text);
    // A check box or radio button brought to the state by a click, when it is not in it.
    ModalWindow &tick(const QString &child, bool checked = true);
    ModalWindow &click(const QString &child);
    // The test's own step on the window: reads its state, drives what the steps above do not.
    ModalWindow &act(std::function<void(QWidget *window)> step);

    // Runs the event loop until the window has been acted on, at most until the time is over.
    bool wait();
    bool opened() const { return m_done; }
    QString errorString() const { return m_error; }

private:
    using Step = std::function<bool(QWidget *window, QString *why)>;
    ModalWindow &add(Step step);
    void poll();
    void giveUp(const QString &why);

    QString m_name;
    int m_timeoutMs;
    QList<Step> m_steps;
    QTimer m_timer;
    qint64 m_deadline = 0;
    bool m_done = false;
    bool m_failed = false;
    bool m_waited = false;
    QString m_error;
};

} // namespace testsupport
