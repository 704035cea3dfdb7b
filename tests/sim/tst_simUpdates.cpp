// The simulator's update folders: what each signature mode gives the client's own check, the
// version file it writes or leaves out, the release packed with its modules, the four partner
// accounts, and a world entry it refuses; and loket-sign-release, which packs and signs a
// release as the client's updater takes it.

#include "host/fileTransfer.h"
#include "products/releaseSignature.h"
#include "products/updateRelease.h"

#include "simFixture.h"
#include "simReleaseKey.h"
#include "testSupport.h"
#include "vkunit/vkUtility.h"

#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Lets the enum travel through a QVariant, which the test table's column and QFETCH need. The
// macro must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ReleaseRefusal)

namespace
{

// The bytes expected in a folder for a program without modules. Comparing them with a download
// works because packing the same input gives the same bytes again.
QByteArray packedAlone(const QByteArray &program)
{
    return packRelease({QStringLiteral("loket"), program, {}});
}

} // namespace

// A test sets an update folder over the simulator's control channel, fetches files from it by FTP
// with the client's own transfer code, and judges them with the client's own readers and signature
// check. The folders outlast a test, and Qt Test runs the slots in the order they are declared;
// worldEntryIsPlacedAtStart relies on that, as partnerAccounts later overwrites the folders it
// reads.
class TestSimUpdates : public QObject
{
    Q_OBJECT

private:
    // Declared before sim and therefore destroyed after it, so the configuration folder is still
    // there while the simulator is shut down.
    QTemporaryDir home;
    SimFixture sim;
    // Receives the downloads under their remote names, so a later fetch of the same name reuses
    // the path. Files meant for the simulator and the signing tool are written here too.
    QTemporaryDir local;

    filetransfer::FtpAccount account(const QByteArray &partner) const
    {
        // User, password and folder come from the client's own table; only the address and the
        // port, which the simulator reports once it is ready, belong to the test.
        const UpdateAccount update = partnerAccount(partner);
        return {"127.0.0.1", QByteArray::number(sim.ready().value("ftp").toInt()), update.user,
                update.password()};
    }

    // The file's bytes from the shared folder; "<missing>" when it cannot be fetched.
    QByteArray fetch(const QByteArray &name, const QByteArray &partner = "MITRA01")
    {
        // Goes through a file because the transfer code writes to a path. A failed transfer and an
        // unreadable file both come back as "<missing>", which no release in these tests has as
        // its content.
        const QString path = local.filePath(QString::fromLatin1(name));
        QString error;
        if (!filetransfer::ftpDownload(account(partner), partnerAccount(partner).folder, name,
                                       path, &error))
            return "<missing>";
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Takes the entry by value and completes that copy. The default folder is the one that fetch()
    // reads as "MITRA01", so most tests name neither. A reply without "ok" counts as a refusal.
    bool updateSet(QJsonObject entry)
    {
        entry.insert("cmd", "update_set");
        if (!entry.contains("folder"))
            entry.insert("folder", "kavo_mitra_lain");
        return sim.control(entry).value("ok").toBool();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        // Must be set before the simulator starts, because a child process takes over the
        // environment as it is at that moment. It keeps the tests away from the user's own
        // configuration.
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        // One folder gets an entry and the others are left out on purpose;
        // worldEntryIsPlacedAtStart checks both cases.
        QVERIFY2(sim.startWithWorld(
                     {{"payment_points", QJsonArray()},
                      {"updates", QJsonObject{{"kavo_pqn", QJsonObject{{"version", "2.0.0.0"},
                                                                       {"text", "rilis pqn"},
                                                                       {"file", "loket_pqn"}}}}}}),
                 qPrintable(sim.errorString()));
        // transferTimeouts() hands out a reference, so this assignment holds for the later
        // transfers of the whole test process.
        filetransfer::transferTimeouts() = {3000, 5000, 3000};
    }

    void signatureModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<ReleaseRefusal>("refusal");
        QTest::newRow("good") << "good" << ReleaseRefusal::None;
        QTest::newRow("altered") << "altered" << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("none") << "none" << ReleaseRefusal::NoSignature;
        // The version is part of what is signed, so a signature made for another version fails
        // just like one over other bytes.
        QTest::newRow("old_version") << "old_version" << ReleaseRefusal::DoesNotVerify;
        QTest::newRow("garbage") << "garbage" << ReleaseRefusal::NotBase64;
        QTest::newRow("wrong_key") << "wrong_key" << ReleaseRefusal::DoesNotVerify;
    }

    void signatureModes()
    {
        QFETCH(QString, mode);
        QFETCH(ReleaseRefusal, refusal);
        // The literal is split because "E" is a hex digit and would otherwise be read as part of
        // the escape. The 16 bytes repeated 500 times make 8000, sent as base64 since JSON cannot
        // carry raw bytes.
        const QByteArray release = QByteArray("\x7f" "ELF rilis baru ").repeated(500);
        QVERIFY(updateSet({{"version", "1.0.0.2"},
                           {"info", "Perbaikan struk, laporan"},
                           {"file", "loket"},
                           {"base64", QString::fromLatin1(release.toBase64())},
                           {"signature", mode}}));
        const QByteArray cvs = fetch("cvs.ini");
        QCOMPARE(readVersionFile(cvs, VersionSection, VersionKey, NoVersion), QByteArray("1.0.0.2"));
        // The text contains a comma and has to come back as one string.
        QCOMPARE(readVersionFile(cvs, VersionSection, InfoKey, NoInfo),
                 QByteArray("Perbaikan struk, laporan"));
        QCOMPARE(readVersionFile(cvs, VersionSection, FileKey, NoFile), QByteArray("loket"));
        const QByteArray placed = fetch("loket");
        // The size is right in every mode, also for "altered", where only the content differs. A
        // check of the length alone would let that release pass.
        QCOMPARE(placed.size(), packedAlone(release).size());
        QCOMPARE(placed == packedAlone(release), mode != "altered");
        QByteArray signature = fetch("loket.sig");
        // For the client a signature file that is not there is an empty signature, which
        // verifyRelease reports as NoSignature. Passing on the marker text would test something
        // else.
        if (signature == "<missing>")
            signature.clear();
        // Verifies the bytes as downloaded, not the expected ones, so that "altered" fails here.
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, "1.0.0.2", placed, signature), refusal);
    }

    void folderHoldsWhatTheEntryNames()
    {
        // "cvs" set to false leaves out the version file only; the release and its signature are
        // still placed.
        QVERIFY(updateSet({{"version", "1.0.0.2"}, {"text", "rilis"}, {"cvs", false}}));
        QCOMPARE(fetch("cvs.ini"), QByteArray("<missing>"));
        QCOMPARE(fetch("loket"), packedAlone("rilis"));
        QVERIFY(fetch("loket.sig") != "<missing>");

        // A release file as it is, packed or not: signed as it goes out.
        QVERIFY(updateSet({{"version", "1.0.0.2"}, {"text", "no package"}, {"packed", false}}));
        QCOMPARE(fetch("loket"), QByteArray("no package"));
        // The signature covers the file as it is delivered, so it verifies over the bare text with
        // no package around it.
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, "1.0.0.2", "no package", fetch("loket.sig")),
                 ReleaseRefusal::None);

        // A text under "cvs" is written as it stands, even with a version that is no number. The
        // entry names no release, and the one from the step before must be gone: a new entry
        // replaces the folder's content and does not add to it.
        QVERIFY(updateSet({{"cvs", "[application]\nversion=abc\n"}}));
        QCOMPARE(fetch("cvs.ini"), QByteArray("[application]\nversion=abc\n"));
        QCOMPARE(fetch("loket"), QByteArray("<missing>"));

        // Without keys: this build's version, so there is nothing to update.
        QVERIFY(updateSet({}));
        const QByteArray cvs = fetch("cvs.ini");
        QCOMPARE(readVersionFile(cvs, VersionSection, VersionKey, ""), ProgramVersion());
        // "nothing" is a literal value in the version file, not a sign that the key is absent.
        QCOMPARE(readVersionFile(cvs, VersionSection, FileKey, ""), QByteArray("nothing"));
    }

    void worldEntryIsPlacedAtStart()
    {
        // A folder the world leaves out offers this build: nothing to update.
        QCOMPARE(readVersionFile(fetch("cvs.ini", "TMA"), VersionSection, VersionKey, ""),
                 ProgramVersion());
        // The file is called "loket_pqn" in the folder, yet the program inside the package still
        // bears the name "loket" that packedAlone gives it.
        QCOMPARE(fetch("loket_pqn", "PQN"), packedAlone("rilis pqn"));
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, "2.0.0.0", packedAlone("rilis pqn"),
                               fetch("loket_pqn.sig", "PQN")),
                 ReleaseRefusal::None);
    }

    // The modules go into the release file beside the program, under one signature.
    void releaseWithModules()
    {
        const QString module = local.filePath("module.so");
        QFile file(module);
        // The module is 11 bytes long: the escape, "ELF", a space and "module".
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\x7f" "ELF module") == 11);
        // Flushes the bytes to disk before the simulator, a process of its own, opens the file by
        // its path.
        file.close();
        // Gives the modules in both ways an entry allows, one by path and one as text, and both
        // must arrive as plain bytes.
        QVERIFY(updateSet(
            {{"version", "1.0.0.3"},
             {"text", "program"},
             {"modules", QJsonObject{{"libloket_printing.so", QJsonObject{{"path", module}}},
                                     {"libloket_webpage.so", QJsonObject{{"text", "web"}}}}}}));
        const QByteArray placed = fetch("loket");
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, "1.0.0.3", placed, fetch("loket.sig")),
                 ReleaseRefusal::None);
        const std::optional<ReleasePackage> package = unpackRelease(placed);
        // Stops the test if the package cannot be read, because the optional is dereferenced from
        // here on.
        QVERIFY(package);
        QCOMPARE(package->program, QByteArray("program"));
        QCOMPARE(package->modules.size(), 2);
        // A QJsonObject keeps its keys sorted, so the printing module comes before the webpage
        // module however the entry was written.
        QCOMPARE(package->modules.at(0).name, QString("libloket_printing.so"));
        QCOMPARE(package->modules.at(0).bytes, QByteArray("\x7f" "ELF module"));
        QCOMPARE(package->modules.at(1).name, QString("libloket_webpage.so"));
        QCOMPARE(package->modules.at(1).bytes, QByteArray("web"));
    }

    void signingTool()
    {
        const QString tool = testsupport::buildDir() + "/sim/loket-sign-release";
        const QList<QPair<QString, QByteArray>> parts{{"loket", "#!/bin/sh\nexit 0\n"},
                                                      {"libloket_printing.so", "printing"},
                                                      {"libloket_webpage.so", "web page"}};
        // The tool takes the version, the release file to write, then the program and after it the
        // modules. The loop appends the files in the order of parts, so the program has to stay
        // first there.
        QStringList arguments{"1.0.0.7", local.filePath("release")};
        for (const auto &[name, bytes] : parts) {
            // The file object ends with each round and closes the file, so the content is complete
            // on disk when the tool runs.
            QFile file(local.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            arguments << file.fileName();
        }
        // execute() waits for the tool to finish and returns its exit code, or a negative number
        // if it crashed or could not be started, so 0 rules out those cases too.
        QCOMPARE(QProcess::execute(tool, arguments), 0);
        QFile release(local.filePath("release"));
        QVERIFY(release.open(QIODevice::ReadOnly));
        const QByteArray packed = release.readAll();
        // The tool puts the signature beside the release, under the same name with ".sig" added.
        QFile signature(local.filePath("release.sig"));
        QVERIFY(signature.open(QIODevice::ReadOnly));
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, "1.0.0.7", packed, signature.readAll()),
                 ReleaseRefusal::None);
        const std::optional<ReleasePackage> package = unpackRelease(packed);
        QVERIFY(package);
        // The package takes its names from the files given on the command line, without their
        // folders.
        QCOMPARE(package->programName, QString("loket"));
        QCOMPARE(package->program, parts.at(0).second);
        QCOMPARE(package->modules.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // parts also holds the program at index 0, so module i is part i + 1.
            QCOMPARE(package->modules.at(i).name, parts.at(i + 1).first);
            QCOMPARE(package->modules.at(i).bytes, parts.at(i + 1).second);
        }
        // A release packed before is signed as it is, for another version.
        QCOMPARE(QProcess::execute(tool, {"1.0.0.8", local.filePath("release")}), 0);
        // The first readAll() left the position at the end and the tool has written the signature
        // anew since; closing and opening again reads the new one from its start.
        signature.close();
        QVERIFY(signature.open(QIODevice::ReadOnly));
        // packed was read before the second run, so this passes only if the tool signed those same
        // bytes and did not pack them a second time.
        QCOMPARE(verifyRelease(SimReleasePublicKeyHex, "1.0.0.8", packed, signature.readAll()),
                 ReleaseRefusal::None);
    }

    // Each partner account reads its own folder only, and stores nothing.
    void partnerAccounts()
    {
        for (const QByteArray partner : {"TMA", "HXL", "PQN", "MITRA01"}) {
            // A copy, because replace() below changes it in place: the account's folder has
            // slashes, as in "/kavo_hxl/", while the control entry wants the bare "kavo_hxl".
            QByteArray folder = partnerAccount(partner).folder;
            QVERIFY(updateSet({{"folder", QString::fromLatin1(folder.replace('/', ""))},
                               {"version", "1.0.0.5"}}));
            QVERIFY2(fetch("cvs.ini", partner).contains("1.0.0.5"), partner.constData());
            QString error;
            // The three other partners must fail to read this folder. For "HXL" it is its own, so
            // the second half of the condition lets that download succeed.
            QVERIFY(!filetransfer::ftpDownload(account(partner), "/kavo_hxl/", "cvs.ini",
                                               local.filePath("x"), &error) ||
                    partner == "HXL");
            // The local cvs.ini exists, since fetch() has just downloaded it, so a failure comes
            // from the server and not from a missing source file. The target is the partner's own
            // folder, where reading is allowed.
            QVERIFY(!filetransfer::ftpUpload(account(partner), partnerAccount(partner).folder,
                                             "up.txt", local.filePath("cvs.ini"), &error));
        }
    }

    void refusedEntries_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        // "versi" is not a known key. It is refused instead of ignored, so a misspelt entry does
        // not quietly place something else.
        QTest::newRow("unknown key") << QJsonObject{{"folder", "kavo_tuma"}, {"versi", "1"}};
        QTest::newRow("unknown folder") << QJsonObject{{"folder", "reporting"}};
        QTest::newRow("unknown signature")
            << QJsonObject{{"folder", "kavo_tuma"}, {"text", "x"}, {"signature", "bad"}};
        QTest::newRow("missing path")
            << QJsonObject{{"folder", "kavo_tuma"}, {"path", local.filePath("nowhere")}};
        QTest::newRow("modules without a program")
            << QJsonObject{{"folder", "kavo_tuma"},
                           {"modules", QJsonObject{{"libloket_printing.so", QJsonObject{{"text", "x"}}}}}};
        // An empty object names neither a path nor a text, so the module has no content.
        QTest::newRow("module without bytes")
            << QJsonObject{{"folder", "kavo_tuma"},
                           {"text", "x"},
                           {"modules", QJsonObject{{"libloket_printing.so", QJsonObject()}}}};
        // A module's name must be a plain file name; one that leads to another folder is refused.
        QTest::newRow("module in a folder")
            << QJsonObject{{"folder", "kavo_tuma"},
                           {"text", "x"},
                           {"modules", QJsonObject{{"../lib.so", QJsonObject{{"text", "x"}}}}}};
    }

    void refusedEntries()
    {
        QFETCH(QJsonObject, entry);
        // The rows name their folder themselves, so the default in updateSet() does not come into
        // play.
        QVERIFY(!updateSet(entry));
    }

    void worldWithABadEntryDoesNotStart()
    {
        // A fixture of its own, so the simulator shared by the other tests keeps running.
        SimFixture other;
        // The signature mode "bad" is refused over the control channel as well; in a world it
        // keeps the whole simulator from starting, so a mistake in the file shows at once.
        QVERIFY(!other.startWithWorld(
            {{"payment_points", QJsonArray()},
             {"updates", QJsonObject{{"kavo_tuma", QJsonObject{{"signature", "bad"},
                                                               {"text", "x"}}}}}}));
    }
};

QTEST_GUILESS_MAIN(TestSimUpdates)
#include "tst_simUpdates.moc"
