// The updater walked through the built program on the demo world. As shipped the simulator has
// nothing newer: the main window's UPDATE SISTEM and the login form's "Update" both say so. With
// a newer release of the client itself and its modules, signed by the simulator, the update
// replaces the run's own copy of the program and its modules together, keeps the old ones beside
// them, and the copy it starts shows the login form. A release that is no whole package is not
// installed, with a box of its own. A release that does not start brings the
// old program and modules back, and one copy holds the lock at every moment: the old one during
// its box, then the copy it starts again.

#include "demoRun.h"

#include "simFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QTest>

namespace
{

constexpr char NoUpdate[] = "dialog Informasi Update Aplikasi tidak ada .. !";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every log file the client wrote under its home, as one text.
QByteArray logs(const QString &home)
{
    QByteArray all;
    QDirIterator it(home + "/logging", {"*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += readAll(it.next());
    return all;
}

int count(const QByteArrayList &lines, const QByteArray &text)
{
    return int(std::count(lines.begin(), lines.end(), text));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The release in the update folder: the program in programPath and the modules in the run's
// release folder, packed and signed by the simulator.
QJsonObject releaseEntry(testsupport::DemoRun &run, const QString &programPath)
{
    QJsonObject modules;
    for (const char *name : {"libloket_printing.so", "libloket_webpage.so"})
        modules.insert(name, QJsonObject{{"path", run.path(QStringLiteral("release/") + name)}});
    return {{"cmd", "update_set"},
            {"folder", "kavo_mitra_lain"},
            {"version", "1.0.0.2"},
            {"info", "Perbaikan"},
            {"path", programPath},
            {"modules", modules}};
}

constexpr char FellBack[] =
    "dialog Update Aplikasi GAGAL DIJALANKAN !!||Aplikasi versi sebelumnya dipakai kembali.";

} // namespace

class TestWalkUpdater : public QObject
{
    Q_OBJECT

private slots:
    void demoAsShippedHasNothingNewer()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start(), qPrintable(run.errorString()));
        QVERIFY2(run.walk(run.loginSteps() + QStringList{"menu acUpdateSistem",
                                                         "click f_update/buUpdate",
                                                         "answer OK",
                                                         "click f_update/buClose",
                                                         "enabled F_MenuUtama/buKeluar"}),
                 qPrintable(run.errorString()));
        QCOMPARE(count(run.probeLines(), NoUpdate), 1);
        QVERIFY(run.kill());

        // Before any login, from the login form.
        QVERIFY2(run.walk({"click F_LoginUSER/Label1", "click f_update/buUpdate", "answer OK",
                           "click f_update/buClose", "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QCOMPARE(count(run.probeLines(), NoUpdate), 2);
    }

    void newerReleaseReplacesTheCopyAndStarts()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.ownCopy = true}), qPrintable(run.errorString()));
        const QByteArray old = readAll(run.clientProgram());
        const QByteArray oldPrinting = readAll(run.path("bin/libloket_printing.so"));
        const QByteArray webPage = readAll(run.path("bin/libloket_webpage.so"));
        QVERIFY(!old.isEmpty() && !oldPrinting.isEmpty() && !webPage.isEmpty());
        // An ELF file runs (and loads) with bytes appended: a release whose program and page
        // printing module differ and still start; its web-page module is the same.
        const QByteArray release = old + QByteArray("sixteen  bytes!\n");
        const QByteArray printing = oldPrinting + QByteArray("a changed module\n");
        QVERIFY(QDir().mkpath(run.path("release")));
        QVERIFY(writeFile(run.path("release/loket"), release));
        QVERIFY(writeFile(run.path("release/libloket_printing.so"), printing));
        QVERIFY(writeFile(run.path("release/libloket_webpage.so"), webPage));
        QVERIFY(run.control(releaseEntry(run, run.path("release/loket"))).value("ok").toBool());

        QVERIFY2(run.launch({"click F_LoginUSER/Label1", "click f_update/buUpdate",
                             "answer OK", // the release's notes
                             "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));

        QCOMPARE(readAll(run.clientProgram()), release);
        QCOMPARE(readAll(run.path("bin/libloket_printing.so")), printing);
        QCOMPARE(readAll(run.path("bin/libloket_webpage.so")), webPage);
        QStringList kept;
        for (const QString &name : QDir(run.path("bin")).entryList(QDir::Files, QDir::Name)) {
            if (!name.contains("_v.1.0.0.1_"))
                continue;
            kept << name.mid(name.indexOf("_v."));
            const QByteArray bytes = readAll(run.path("bin/" + name));
            QCOMPARE(bytes, name.endsWith("_loket")     ? old
                            : name.endsWith("printing.so") ? oldPrinting
                                                           : webPage);
        }
        QCOMPARE(kept, QStringList({"_v.1.0.0.1_libloket_printing.so",
                                    "_v.1.0.0.1_libloket_webpage.so", "_v.1.0.0.1_loket"}));
        QCOMPARE(QDir(run.path("bin")).entryList(QDir::Files).size(), 6);
        // The old copy writes its last line once it has seen the new one confirm, which can
        // come after the new copy already holds the lock.
        QTRY_VERIFY_WITH_TIMEOUT(logs(run.home()).contains("UPDATE SELESAI 1.0.0.2"), 20000);
        const QByteArray log = logs(run.home());
        for (const char *password : {"rinjani8pasir", "mahakam3delta"})
            QVERIFY(!log.contains(password));
    }

    // A release that is signed but no whole package: its own box, the copy and its modules as
    // they were, nothing left in temp, and the updater still open.
    void releaseThatCannotBeInstalled()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.ownCopy = true}), qPrintable(run.errorString()));
        const QStringList bin = QDir(run.path("bin")).entryList(QDir::Files);
        const QByteArray old = readAll(run.clientProgram());
        QVERIFY(writeFile(run.path("bare"), old + "bare program\n"));
        QJsonObject entry = releaseEntry(run, run.path("bare"));
        entry.remove("modules");
        entry.insert("packed", false);
        QVERIFY(run.control(entry).value("ok").toBool());
        const QString picture = qEnvironmentVariable("LOKET_SCREENSHOT_DIR", run.folder()) +
                                "/updater-not-installed.png";
        QVERIFY2(run.walk({"click F_LoginUSER/Label1", "click f_update/buUpdate",
                           "answer OK", // the release's notes
                           "grab box " + picture, "answer OK", "enabled f_update/buClose",
                           "click f_update/buClose", "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QCOMPARE(count(run.probeLines(),
                       "dialog Update Aplikasi GAGAL DIPASANG !!||File rilis bukan paket aplikasi "
                       "dan modulnya yang utuh.||Aplikasi tidak diganti."),
                 1);
        QCOMPARE(QDir(run.path("bin")).entryList(QDir::Files), bin);
        QCOMPARE(readAll(run.clientProgram()), old);
        for (const char *name : {"temp/loket", "temp/loket.sig", "temp/cvs.ini"})
            QVERIFY2(!QFileInfo::exists(run.home() + "/" + name), name);
        const QImage box(picture);
        QVERIFY(!box.isNull() && box.width() <= 1366 && box.height() <= 768);
        QVERIFY(logs(run.home()).contains("UPDATE GAGAL DIPASANG loket versi 1.0.0.2"));
    }

    // The release's program ends at once: the old program and modules come back while its box
    // shows, the running copy holds the lock through it, and the copy it starts again shows the
    // login form.
    void releaseThatDoesNotStartFallsBack()
    {
        testsupport::DemoRun run;
        QVERIFY2(run.start({.ownCopy = true}), qPrintable(run.errorString()));
        const QByteArray old = readAll(run.clientProgram());
        const QByteArray printing = readAll(run.path("bin/libloket_printing.so"));
        const QByteArray webPage = readAll(run.path("bin/libloket_webpage.so"));
        QVERIFY(QDir().mkpath(run.path("release")));
        QVERIFY(writeFile(run.path("release/loket"), "#!/bin/sh\nexit 1\n"));
        QVERIFY(writeFile(run.path("release/libloket_printing.so"), printing + "changed\n"));
        QVERIFY(writeFile(run.path("release/libloket_webpage.so"), webPage));
        QVERIFY(run.control(releaseEntry(run, run.path("release/loket"))).value("ok").toBool());

        const QString goAhead = run.path("go-ahead");
        // LOKET_SCREENSHOT_DIR keeps the box's picture for a look.
        const QString picture =
            qEnvironmentVariable("LOKET_SCREENSHOT_DIR", run.folder()) + "/updater-fell-back.png";
        QVERIFY2(run.launch({"click F_LoginUSER/Label1", "click f_update/buUpdate",
                             "answer OK", // the release's notes
                             "grab box " + picture, "until " + goAhead,
                             "answer OK", "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.waitForProbe(FellBack), qPrintable(run.errorString()));
        const qint64 first = run.pid();
        QVERIFY(first > 0);
        // While the box waits: the old files are back, nothing of the release is in temp, and
        // the running copy holds the lock.
        QCOMPARE(run.lockHolder(), first);
        QCOMPARE(readAll(run.clientProgram()), old);
        QCOMPARE(readAll(run.path("bin/libloket_printing.so")), printing);
        QCOMPARE(readAll(run.path("bin/libloket_webpage.so")), webPage);
        QCOMPARE(QDir(run.path("bin")).entryList(QDir::Files),
                 QStringList({"libloket_printing.so", "libloket_webpage.so", "loket"}));
        for (const char *name : {"temp/loket", "temp/loket.sig", "temp/cvs.ini"})
            QVERIFY2(!QFileInfo::exists(run.home() + "/" + name), name);
        QVERIFY(writeFile(goAhead, "go\n"));
        const QImage box(picture);
        QVERIFY(!box.isNull() && box.width() <= 1366 && box.height() <= 768);

        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));
        QVERIFY(run.pid() != first);
        QCOMPARE(count(run.probeLines(), FellBack), 1);
        const QByteArray log = logs(run.home());
        QVERIFY(log.contains("UPDATE GAGAL DIJALANKAN 1.0.0.2"));
        QVERIFY(!log.contains("UPDATE SELESAI"));
    }
};

QTEST_GUILESS_MAIN(TestWalkUpdater)
#include "tst_updater.moc"
