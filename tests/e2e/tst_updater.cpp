// The updater walked through the built program on the demo world. As shipped the simulator has
// nothing newer: the main window's UPDATE SISTEM and the login form's "Update" both say so. With
// a newer release of the client itself, signed by the simulator, the update replaces the run's
// own copy of the program, keeps the old one beside it, and the copy it starts shows the login
// form.

#include "demoRun.h"

#include "simFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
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
        QVERIFY(!old.isEmpty());
        // An ELF file runs with bytes appended: a release that differs and still starts.
        const QByteArray release = old + QByteArray("sixteen  bytes!\n");
        QFile file(run.path("release"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(release) == release.size());
        file.close();
        QVERIFY(run.control({{"cmd", "update_set"},
                             {"folder", "kavo_mitra_lain"},
                             {"version", "1.0.0.2"},
                             {"info", "Perbaikan"},
                             {"path", run.path("release")}})
                    .value("ok")
                    .toBool());

        QVERIFY2(run.launch({"click F_LoginUSER/Label1", "click f_update/buUpdate",
                             "answer OK", // the release's notes
                             "enabled F_LoginUSER/buOK"}),
                 qPrintable(run.errorString()));
        QVERIFY2(run.followRestart(), qPrintable(run.errorString()));
        QVERIFY2(run.waitForSteps(), qPrintable(run.errorString()));

        QCOMPARE(readAll(run.clientProgram()), release);
        const QStringList bin = QDir(run.path("bin")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(bin.size(), 2);
        QVERIFY2(bin.first().endsWith("_v.1.0.0.1_loket"), qPrintable(bin.join(", ")));
        QCOMPARE(readAll(run.path("bin/" + bin.first())), old);
        // The old copy writes its last line once it has seen the new one confirm, which can
        // come after the new copy already holds the lock.
        QTRY_VERIFY_WITH_TIMEOUT(logs(run.home()).contains("UPDATE SELESAI 1.0.0.2"), 20000);
        const QByteArray log = logs(run.home());
        for (const char *password : {"rinjani8pasir", "mahakam3delta"})
            QVERIFY(!log.contains(password));
    }
};

QTEST_GUILESS_MAIN(TestWalkUpdater)
#include "tst_updater.moc"
