/*
 * Checks the functions that keep registry-style values, addressed by backslash paths, in a
 * QSettings INI file. All tests share one settings file: initTestCase() moves it into a temporary
 * folder before any QSettings exists, and init() empties it before every test function and data
 * row. Many results are checked twice, through the read functions and in a copy of the file opened
 * under another name, so that a value held only in memory does not pass. Later tests cover skipped
 * writes, reads from other threads, changes made by other programs and the deleting of keys.
 */
#include "platform/registry.h"

#include "common/programSettings.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace
{

// Format, scope and both names must match what the tested functions use, because init(),
// fileStamp() and reloadedCopy() reach the same file through this.
QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
}

// The settings file's inode and time: a rewrite replaces the file.
QPair<qint64, qint64> fileStamp()
{
    struct stat info {
    };
    // Two missing files would give equal stamps, so a caller has to check that the first part is
    // not negative before comparing.
    if (::stat(QFile::encodeName(store().fileName()).constData(), &info) != 0)
        return {-1, -1};
    // Seconds are widened to 64 bits before being scaled to nanoseconds: 2 s and 5 ns give
    // 2000000005.
    return {qint64(info.st_ino), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Holds the settings file and its copy, and lives as long as the test object, so the folder
    // stays for all tests.
    QTemporaryDir configHome;

    // A fresh reading of the file as another process would see it, past QSettings' cache.
    QString reloadedCopy()
    {
        const QString copy = configHome.filePath("copy.ini");
        // QFile::copy() does not overwrite, so a copy left by an earlier test or row has to go
        // first.
        QFile::remove(copy);
        if (!QFile::copy(store().fileName(), copy))
            return QString();
        return copy;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(configHome.isValid());
        // Before the first QSettings: it keeps the folder it found then.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
        // Proves that the redirection works before init() clears the store for the first time.
        // When this fails, QTest runs none of the tests, so the user's own settings are not
        // emptied.
        QCOMPARE(store().fileName(), QDir(configHome.path()).filePath("loket/loket.ini"));
    }

    void init()
    {
        QSettings s = store();
        s.clear();
        // Brings the cleared state to disk at once, since the tests look at the file as well as at
        // the values.
        s.sync();
    }

    void keyMapping_data()
    {
        QTest::addColumn<QByteArray>("valuePath");
        QTest::addColumn<QString>("settingsKey");

        QTest::newRow("plain") << QByteArray("Software\\Microsoft\\CTF\\ppv2")
                               << "Software/Microsoft/CTF/ppv2";
        QTest::newRow("spaces") << QByteArray("Software\\Microsoft\\Windows Script\\caidv2")
                                << "Software/Microsoft/Windows Script/caidv2";
        QTest::newRow("root value") << QByteArray("top") << "top";
        // A path ending in a backslash means the key's unnamed value. QSettings has no empty last
        // part, so "%" stands for it; a real percent sign is escaped to "%25" and cannot collide
        // with it.
        QTest::newRow("default value")
            << QByteArray("Software\\security\\") << "Software/security/%";
        // Leading and doubled backslashes add no level: the empty parts are dropped.
        QTest::newRow("empty segments") << QByteArray("\\Software\\\\x\\v") << "Software/x/v";
        // QSettings takes a slash as a separator, so one inside a name or key is stored as "%2F".
        QTest::newRow("slash in name") << QByteArray("Software\\k\\a/b") << "Software/k/a%2Fb";
        QTest::newRow("slash in key") << QByteArray("Software\\a/b\\v") << "Software/a%2Fb/v";
        // The percent sign is escaped as well. Otherwise "50%2F" and "50/" would both be stored as
        // "50%2F"; now the first becomes "50%252F".
        QTest::newRow("percent") << QByteArray("Software\\k\\50%2F") << "Software/k/50%252F";
    }

    void keyMapping()
    {
        QFETCH(QByteArray, valuePath);
        QFETCH(QString, settingsKey);

        QVERIFY(writeRegistryString(valuePath, "value 1"));
        QCOMPARE(readRegistryString(valuePath), QByteArray("value 1"));

        QSettings file(reloadedCopy(), QSettings::IniFormat);
        // Comparing the whole key list shows that the value lies under the expected key and that
        // nothing else was written.
        QCOMPARE(file.allKeys(), QStringList{settingsKey});
        QCOMPARE(file.value(settingsKey).toString(), QString("value 1"));
    }

    void splitAtLastBackslash()
    {
        const RegistryValuePath p = splitRegistryValuePath("Software\\Microsoft\\PeerNet\\port");
        QCOMPARE(p.keyPath, QByteArray("Software\\Microsoft\\PeerNet"));
        QCOMPARE(p.name, QByteArray("port"));
        // A trailing backslash leaves an empty name, and a path without any backslash leaves an
        // empty key path.
        QCOMPARE(splitRegistryValuePath("Software\\security\\").name, QByteArray());
        QCOMPARE(splitRegistryValuePath("lone").keyPath, QByteArray());
    }

    // Each value is written next to the value that a careless mapping would put on the same
    // QSettings key; both must come back apart, from the cache and from the file.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("keyPath");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("otherKeyPath");
        QTest::addColumn<QByteArray>("otherName");

        const QByteArray k("Software\\odd");
        // Key path and name are passed separately here: joined into one path, both values would
        // read "Software\odd\a\b" and could not be told apart.
        QTest::newRow("backslash in name")
            << k << QByteArray("a\\b") << QByteArray("one") << k + "\\a" << QByteArray("b");
        QTest::newRow("slash in name")
            << k << QByteArray("a/b") << QByteArray("two") << k + "\\a" << QByteArray("b");
        // A name that already looks like an escaped slash must not meet the name "/", which is
        // itself stored as "%2F".
        QTest::newRow("escape look-alike")
            << k << QByteArray("%2F") << QByteArray("three") << k << QByteArray("/");
        // The unnamed value of the key "odd\B" must stay apart from the value named "B" in the key
        // "odd".
        QTest::newRow("default value")
            << k + "\\B" << QByteArray() << QByteArray("four") << k << QByteArray("B");
        QTest::newRow("spaces in name") << k << QByteArray(" two  words ") << QByteArray("five")
                                        << k << QByteArray("two words");
        QTest::newRow("ini specials")
            << k << QByteArray("a=b;c#[d]\"") << QByteArray("six") << k << QByteArray("a");
        // Bytes above 0x7f must come back unchanged, so name and text may not pass through UTF-8
        // on one side only.
        QTest::newRow("latin-1 name and text")
            << k << QByteArray("caf\xe9") << QByteArray("\xe9t\xe9 \xb1") << k
            << QByteArray("cafe");
        // In an INI file QSettings gives a leading "@", commas, quotes and semicolons a meaning of
        // their own; here they are plain text.
        QTest::newRow("ini-looking text")
            << k << QByteArray("v") << QByteArray("@a, \"b\"; c=") << k << QByteArray("w");
        QTest::newRow("blank-edged text")
            << k << QByteArray("v") << QByteArray("  x  ") << k << QByteArray("w");
        // An empty text reads the same as a missing value, so only the count of two keys in the
        // file shows that it was stored.
        QTest::newRow("empty text") << k << QByteArray("v") << QByteArray() << k << QByteArray("w");
    }

    void roundTrip()
    {
        QFETCH(QByteArray, keyPath);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, otherKeyPath);
        QFETCH(QByteArray, otherName);

        QVERIFY(writeRegistryValue(keyPath, name, text));
        QVERIFY(writeRegistryValue(otherKeyPath, otherName, "other"));
        QCOMPARE(readRegistryValue(keyPath, name), text);
        QCOMPARE(readRegistryValue(otherKeyPath, otherName), QByteArray("other"));

        QSettings file(reloadedCopy(), QSettings::IniFormat);
        // Two values, two keys: had both landed on one key, the second write would have replaced
        // the first.
        QCOMPARE(file.allKeys().size(), 2);
        QCOMPARE(file.value(registrySettingsKey(keyPath, name)).toString().toLatin1(), text);
        QCOMPARE(file.value(registrySettingsKey(otherKeyPath, otherName)).toString(),
                 QString("other"));
    }

    void missingValueReadsEmpty()
    {
        QVERIFY(writeRegistryString("Software\\x\\present", "1"));
        QVERIFY(readRegistryString("Software\\x\\absent").isEmpty());
        // The value name exists, but under another key, so the key path must take part in the
        // lookup.
        QVERIFY(readRegistryString("Software\\nokey\\present").isEmpty());
    }

    void overwrite()
    {
        QVERIFY(writeRegistryString("Software\\x\\v", "first"));
        QVERIFY(writeRegistryString("Software\\x\\v", "2"));
        QCOMPARE(readRegistryString("Software\\x\\v"), QByteArray("2"));
    }

    void unchangedValueIsNotWrittenAgain()
    {
        QVERIFY(writeRegistryString("Software\\x\\v", "same"));
        const auto written = fileStamp();
        QVERIFY(written.first >= 0);
        QVERIFY(writeRegistryString("Software\\x\\v", "same"));
        // An equal stamp means the file was neither replaced nor written to by the second call.
        QCOMPARE(fileStamp(), written);
        // A new value, and the same text under another name, are written.
        QVERIFY(writeRegistryString("Software\\x\\v", "some"));
        QVERIFY(fileStamp() != written);
        const auto second = fileStamp();
        QVERIFY(writeRegistryString("Software\\x\\w", "some"));
        QVERIFY(fileStamp() != second);
        QSettings file(reloadedCopy(), QSettings::IniFormat);
        QCOMPARE(file.value("Software/x/v").toString(), QString("some"));
        QCOMPARE(file.value("Software/x/w").toString(), QString("some"));
    }

    void otherThreadsReadWhatWasWritten()
    {
        // Same length: the file's size and (within its clock's step) its time stay.
        QVERIFY(writeRegistryString("Software\\x\\v", "1"));
        // The semaphores fix the order: the thread reads "1", this thread writes "2", then the
        // same thread reads again. Both reads are in one thread so that anything it kept from the
        // first would show as a stale "1".
        QSemaphore readOnce, written;
        QByteArray first, second;
        std::unique_ptr<QThread> reader(QThread::create([&] {
            first = readRegistryString("Software\\x\\v");
            readOnce.release();
            written.acquire();
            second = readRegistryString("Software\\x\\v");
        }));
        reader->start();
        readOnce.acquire();
        QVERIFY(writeRegistryString("Software\\x\\v", "2"));
        written.release();
        // Joining the thread comes before first and second are compared, as it writes both by
        // reference.
        QVERIFY(reader->wait(10000));
        QCOMPARE(first, QByteArray("1"));
        QCOMPARE(second, QByteArray("2"));
    }

    // Inside a scope the file is looked at once: a change made from outside is seen once the
    // scope has ended (on other threads at once), a write of this process at once.
    void scopeSeesOutsideChangesAfterIt()
    {
        QVERIFY(writeRegistryString("Software\\x\\v", "1"));
        // Another program's write, past this process's settings objects; each a new size.
        const auto outside = [](const QByteArray &text) {
            // The whole file is replaced, so a value not in the new line disappears with it. The
            // file is closed when the lambda returns, so the next read finds the full content.
            QFile f(store().fileName());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[Software]\nx\\v=" + text + "\n");
        };
        {
            ProgramSettingsScope handler;
            // This first read settles what the scope sees of the file; the write from outside
            // comes after it.
            QCOMPARE(readRegistryString("Software\\x\\v"), QByteArray("1"));
            outside("22");
            QByteArray elsewhere;
            std::unique_ptr<QThread> reader(
                QThread::create([&] { elsewhere = readRegistryString("Software\\x\\v"); }));
            reader->start();
            QVERIFY(reader->wait(10000));
            // The reading thread has no scope of its own, so the scope open here does not hide the
            // new content from it.
            QCOMPARE(elsewhere, QByteArray("22"));
            {
                // Ending the inner scope must not lose the value written in it, while the outer
                // one is still open.
                ProgramSettingsScope nested;
                QVERIFY(writeRegistryString("Software\\x\\w", "333"));
                QCOMPARE(readRegistryString("Software\\x\\w"), QByteArray("333"));
            }
            QCOMPARE(readRegistryString("Software\\x\\w"), QByteArray("333"));
            outside("4444");
        }
        // The outer scope has ended, so the file is looked at again and its latest content counts.
        QCOMPARE(readRegistryString("Software\\x\\v"), QByteArray("4444"));
        // The last write from outside held only "x\v", so the value written in the nested scope is
        // gone.
        QVERIFY(readRegistryString("Software\\x\\w").isEmpty());
        {
            // Nothing is read inside this scope, and the change must still be seen after it.
            ProgramSettingsScope next;
            outside("55555");
        }
        QCOMPARE(readRegistryString("Software\\x\\v"), QByteArray("55555"));
    }

    void handEditedListReadsAsText()
    {
        {
            QFile f(store().fileName());
            // No value has been written through the registry functions here, so the folder may not
            // exist yet when this test runs alone.
            QVERIFY(QDir().mkpath(QFileInfo(f).path()));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // QSettings reads an unquoted comma as a list of two strings, which its plain
            // conversion to a string would turn into empty text. The parts have to be joined again
            // to "a,b".
            f.write("[Software]\nx\\v=a,b\n");
        }
        QCOMPARE(readRegistryString("Software\\x\\v"), QByteArray("a,b"));
    }

    void deleteKey_data()
    {
        QTest::addColumn<QByteArray>("keyPath");
        QTest::newRow("plain") << QByteArray("Software\\security");
        QTest::newRow("trailing backslash") << QByteArray("Software\\security\\");
    }

    void deleteKey()
    {
        QFETCH(QByteArray, keyPath);

        // A named value, the unnamed value and values one and two levels further down all go with
        // the key.
        const QList<QByteArray> gone = {"Software\\security\\KASIR1", "Software\\security\\",
                                        "Software\\security\\sub\\v",
                                        "Software\\security\\sub\\deeper\\v"};
        // These only resemble the deleted key: a value called "security" in the parent key, a
        // longer key name with the same beginning, a neighbour, and a key whose own name contains
        // a slash, stored as "security%2Fx".
        const QList<QByteArray> kept = {"Software\\security", "Software\\securityX\\v",
                                        "Software\\other\\v", "Software\\security/x\\v"};
        for (const QByteArray &p : gone + kept)
            QVERIFY(writeRegistryString(p, "3"));

        QVERIFY(deleteRegistryKey(keyPath));

        for (const QByteArray &p : gone)
            QVERIFY2(readRegistryString(p).isEmpty(), p.constData());
        for (const QByteArray &p : kept)
            QCOMPARE(readRegistryString(p), QByteArray("3"));
        QSettings file(reloadedCopy(), QSettings::IniFormat);
        // The file holds exactly the four kept values, so the others were really removed and do
        // not merely read as empty.
        QCOMPARE(file.allKeys().size(), kept.size());

        // Writing again recreates the key.
        QVERIFY(writeRegistryString("Software\\security\\KASIR1", "1"));
        QCOMPARE(readRegistryString("Software\\security\\KASIR1"), QByteArray("1"));
    }

    void deleteMissingOrRoot()
    {
        QVERIFY(writeRegistryString("Software\\x\\v", "1"));
        // Deleting a key that does not exist counts as success, since the wanted state is already
        // there.
        QVERIFY(deleteRegistryKey("Software\\nothing"));
        // An empty path and a lone backslash both name the root. They are refused, because
        // deleting it would take every stored value; the read below shows that nothing was lost.
        QVERIFY(!deleteRegistryKey(""));
        QVERIFY(!deleteRegistryKey("\\"));
        QCOMPARE(readRegistryString("Software\\x\\v"), QByteArray("1"));
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
