#pragma once

// A cashier's walk through the built program: loket-sim on a world (the demo world unless the
// test names another, with the test's changes) and the built client in a private home set up as
// scripts/demo sets it up (the payment point's registry values, the configuration server on the
// simulator, receipts to a "file:" printer or a "pdf:" one), offscreen on a 1366 x 768 screen, with the window
// probe (windowProbe.cpp) loaded to take the walk's steps. The probe's step syntax is at the top
// of windowProbe.cpp.
//
//     testsupport::DemoRun run;
//     QVERIFY2(run.start({.point = testsupport::FirstPointId}), qPrintable(run.errorString()));
//     QVERIFY2(run.walk(run.loginSteps() + QStringList{
//                  "menu actPLNPrepaidVX 1",
//                  "type TF_plnprepaidvx/txtNoMeterSmart 14012345678", ...}),
//              qPrintable(run.errorString()));          // every step taken
//     run.requests(0, "14012345678");  run.ledger();  run.printedJobs();
//     run.boxes();  run.texts("TF_plnprepaidvx/txtResponseSmart");  run.activity();
//
//     run.kill();                                       // SIGKILL to the client's pid
//     run.launch(run.loginSteps());                     // again, same home and simulator
//     run.followRestart();                              // the copy the client started itself
//     run.start({.ownCopy = true});                     // the client as bin/loket in the run
//
// A failing wait gives errorString() with the steps taken, the probe's last lines and the
// client's output. The client and the simulator are ended by their pids when the run goes.

#include "testLogs.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class SimFixture;

namespace testsupport
{

struct DemoOptions {
    QByteArray point = "LKT00001";                  // the payment point the client is set up for
    QString worldFile = {};                         // empty: sim/worlds/demo.json
    std::function<void(QJsonObject &)> change = {}; // the test's changes to the world
    QSize screen = {1366, 768};
    // The client runs as a copy in the run's folder (bin/loket), so that an update replaces
    // that copy and never the build's.
    // Its modules are copied beside it.
    bool ownCopy = false;
    // Receipts go as a PDF into receipts.pdf through the page printer, not to the file printer.
    bool pagePrinter = false;
};

class DemoRun
{
public:
    DemoRun();
    ~DemoRun();
    DemoRun(const DemoRun &) = delete;
    DemoRun &operator=(const DemoRun &) = delete;

    // The simulator and the home; no client yet.
    bool start(const DemoOptions &options = {});
    // Starts a client on the home with these steps (the previous copy must have ended).
    bool launch(const QStringList &steps);
    // launch(), then waits until every step is taken.
    bool walk(const QStringList &steps, int timeoutMs = 120000);
    // Waits (running the event loop) until done(); false with what was awaited when it times out.
    bool waitUntil(const std::function<bool()> &done, int timeoutMs, const QString &what);
    // Waits until the probe has taken every step of the last launch.
    bool waitForSteps(int timeoutMs = 120000);
    // Waits until a probe line holds text (from the first line of the run).
    bool waitForProbe(const QByteArray &text, int timeoutMs = 60000);
    // SIGKILL to the client (the followed copy, after followRestart) and waits for its end.
    bool kill();
    // Waits until the client ends by itself; its exit code, -1 for a crash or a timeout.
    int waitForExit(int timeoutMs = 60000);
    // The copy that the client started itself (after the configuration mode, an update): waits
    // until another process holds the single-instance lock; kill() and pid() follow it.
    bool followRestart(int timeoutMs = 60000);
    // The running client's pid (the followed copy's), 0 when none runs.
    qint64 pid() const;
    // The live process whose pid the single-instance lock names, 0 when none.
    qint64 lockHolder() const;
    QString errorString() const;

    // The steps that log the point's first cashier in and wait for the first status refresh.
    QStringList loginSteps() const;
    QJsonObject world() const { return m_world; }
    QString folder() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // --- The simulator -----------------------------------------------------------------------
    SimFixture &sim() { return *m_sim; }
    int mark() const;
    QList<QJsonObject> requests(int since = 0, const QByteArray &customer = {}) const;
    QList<QJsonObject> transactions(const QByteArray &processingCode, int since = 0) const;
    // Any control command; {"ok": false, ...} when refused.
    QJsonObject control(const QJsonObject &command);
    // The booked payments, oldest first (the "ledger" command).
    QJsonArray ledger();

    // --- What the client left ----------------------------------------------------------------
    QByteArrayList probeLines() const;
    // The texts of the message boxes shown ("CODE TEXT", line breaks as "|"), oldest first.
    QByteArrayList boxes() const;
    // What `write TARGET` steps wrote of a control, oldest first; a grid gives its rows.
    QStringList texts(const QString &target) const;
    QList<PrintedJob> printedJobs() const;
    QByteArrayList activity() const;
    QString home() const;
    // The program file the client runs: the copy in the run's folder, or the build's.
    QString clientProgram() const;

private:
    bool fail(const QString &why);
    QString diagnosis() const;
    QProcessEnvironment clientEnvironment() const;
    bool writeSettings();

    QTemporaryDir m_dir;
    std::unique_ptr<SimFixture> m_sim;
    QJsonObject m_world;
    QByteArray m_point;
    QSize m_screen;
    bool m_ownCopy = false;
    bool m_pagePrinter = false;
    std::unique_ptr<QProcess> m_client;
    qint64 m_followed = 0; // a copy the client started, not our child
    int m_launches = 0;
    int m_stepCount = 0;
    QString m_error;
};

} // namespace testsupport
