/*
 * Checks how LoadSettings turns stored registry values into shared state and which repaired values
 * it writes back. The registry is an ini file in a private home folder, and init() empties it
 * together with the shared state, the scripted messages and the log before each test. The main
 * table lays a row's values over a valid set-up, runs load(), and compares the state, the store,
 * the message box and the log. Smaller tests cover the progress steps, the terminal identity, the
 * built-in servers and the rule for a usable port.
 */
#include "shell/registrySettings.h"

#include "common/uSharedState.h"
#include "common/uTerminalIdentity.h"
#include "platform/registry.h"
#include "scriptedDialogs.h"
#include "testHome.h"
#include "testLogs.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Values = QMap<QByteArray, QByteArray>;
using Steps = QList<QPair<int, QByteArray>>;

namespace
{

// Short names for the value paths in the tables below.
const QMap<QByteArray, QByteArray> &paths()
{
    // A name that is not listed here yields an empty path from value() without any error, so a new
    // short name must be added before a row uses it. In the two ID pairs the name ending in v2 is
    // the current value and the other the older one.
    static const QMap<QByteArray, QByteArray> p = {
        {"caidv2", RegistryPath::PartnerCode},      {"caid", RegistryPath::PartnerCodeOld},
        {"ppv2", RegistryPath::PaymentPointId},     {"pp", RegistryPath::PaymentPointIdOld},
        {"choice", RegistryPath::ConnectionChoice}, {"server1", RegistryPath::ConfigServer1},
        {"server2", RegistryPath::ConfigServer2},   {"server3", RegistryPath::ConfigServer3},
        {"server4", RegistryPath::ConfigServer4},   {"port", RegistryPath::ConfigServerPort},
        {"ip", RegistryPath::ConfigServerAddress},  {"paper", RegistryPath::PaperSetting},
        {"strk", RegistryPath::ReceiptGrouping},    {"printer", RegistryPath::PrinterMode},
    };
    return p;
}

// Opens the ini file afresh on each call. QSettings objects on one file within a process share
// their contents, so a value written through one is seen through the next.
QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "loket", "loket");
}

// Tells a missing value from an empty one, which the rows with a null expectation depend on.
bool registryHas(const QByteArray &valuePath)
{
    const RegistryValuePath p = splitRegistryValuePath(valuePath);
    return store().contains(registrySettingsKey(p.keyPath, p.name));
}

// Looks a shared variable up by its own name so that the tables can hold plain text. A misspelt
// name stops the program through qFatal, since an empty result could match a row that expects an
// empty value.
QByteArray stateValue(const QByteArray &name)
{
    if (name == "PartnerCode")
        return PartnerCode;
    if (name == "PaymentPointId")
        return PaymentPointId;
    if (name == "ConnectionChoice")
        return ConnectionChoice;
    if (name == "ConfigServer1")
        return ConfigServer1;
    if (name == "ConfigServer2")
        return ConfigServer2;
    if (name == "ConfigServer3")
        return ConfigServer3;
    if (name == "ConfigServer4")
        return ConfigServer4;
    if (name == "ConfigServerAddress")
        return ConfigServerAddress;
    if (name == "ConfigServerPort")
        return ConfigServerPort;
    if (name == "PaperSetting")
        return PaperSetting;
    if (name == "ReceiptGrouping")
        return ReceiptGrouping;
    if (name == "PrinterMode")
        return PrinterMode;
    if (name == "ReceiptFontSize")
        return QByteArray::number(ReceiptFontSize);
    // number() writes six significant digits: 139 gives "139", 69.5 gives "69.5" and 278/3 gives
    // "92.6667".
    if (name == "ReceiptPaperHeight")
        return QByteArray::number(ReceiptPaperHeight);
    qFatal("no state named %s", name.constData());
}

// The whole text of the message box. The part behind the arrow is also what loadSettings() looks
// for in the activity log, so the arrow and the blank after it must stay.
const QByteArray LocationFailure =
    "Ada kegagalan proses sistem\rPenyebab --> "
    "Inisialisasi lokasi(ID Payment Point,KODE MITRA) tidak valid !!!";
const QByteArray PortFailure = "Ada kegagalan proses sistem\rPenyebab --> "
                               "Inisialisasi port server konfigurasi (PORT) tidak valid !!!";

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home;
    // Counts the calls of the hook that init() installs; a successful load makes exactly one, a
    // failed one none.
    int tableSetups = 0;
    // Percent and text of each progress report, in the order they came.
    Steps shownSteps;

    // The activity log's texts, unscrambled, without their time stamps.
    QByteArrayList activityLog() const
    {
        return testsupport::activityLines(home.filePath("program"));
    }

    bool load()
    {
        return LoadSettings([this](int percent, const QByteArray &text) {
            shownSteps.append({percent, text});
        });
    }

private slots:
    void initTestCase()
    {
        // Before the first QSettings, which keeps the folder it finds.
        QVERIFY(testsupport::usePrivateHome(home, "program"));
        QVERIFY(QDir().mkpath(home.filePath("program")));
        // Proves that the store lies in the private home before init() clears it for the first
        // time. When this fails Qt Test runs none of the tests, so the settings of the person
        // running them are not wiped.
        QCOMPARE(store().fileName(), QDir(home.path()).filePath("config/loket/loket.ini"));
    }

    void init()
    {
        QSettings s = store();
        s.clear();
        // Writes the emptied file out at once, so the test starts from a store without values on
        // disk as well.
        s.sync();
        ResetSharedState();
        MessageScript::clear();
        // activityLog() reads the whole folder, so lines left by an earlier row could satisfy the
        // check for a logged failure.
        QDir(home.filePath("program/logging")).removeRecursively();
        shownSteps.clear();
        tableSetups = 0;
        setLocalTableSetup([this] { ++tableSetups; });
    }

    // The hook holds a pointer to this test object and must be gone before the object is.
    void cleanupTestCase() { setLocalTableSetup({}); }

    // Registry contents in (on top of a valid set-up; a null text leaves the value missing),
    // result, shared state and registry contents out.
    void loadSettings_data()
    {
        // A row names just the values it is about: state and registryOut are compared entry by
        // entry, and anything not listed goes unchecked.
        QTest::addColumn<Values>("registry");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<Values>("state");
        QTest::addColumn<Values>("registryOut");

        // A default QByteArray is null, while "" is empty but not null. loadSettings() uses
        // isNull() to tell a value that is absent from one stored as empty text.
        const QByteArray missing;
        // The data function runs before init(), so these names come from the store as it stands at
        // that moment. That works because this is the first test: builtInServersAreSettings, which
        // stores a server name of its own, comes later.
        const QByteArray b1 = builtInConfigServer(1), b2 = builtInConfigServer(2),
                         b3 = builtInConfigServer(3), b4 = builtInConfigServer(4);

        // --- the IDs and their take-over from the older values ---
        QTest::newRow("ids read and upper-cased")
            << Values{{"caidv2", "abc"}, {"ppv2", "pp01"}, {"caid", "OLD"}, {"pp", "999"}} << true
            << QByteArray() << Values{{"PartnerCode", "ABC"}, {"PaymentPointId", "PP01"}}
            << Values{{"caidv2", "abc"}, {"ppv2", "pp01"}};
        // The older texts are stored under the current names as they were, "kvo" and "pp77"; upper
        // case is applied to the shared state alone.
        QTest::newRow("upgrade: both taken over")
            << Values{{"caidv2", missing}, {"ppv2", missing}, {"caid", "kvo"}, {"pp", "pp77"}}
            << true << QByteArray() << Values{{"PartnerCode", "KVO"}, {"PaymentPointId", "PP77"}}
            << Values{{"caidv2", "kvo"}, {"ppv2", "pp77"}};
        // An empty partner code is what starts the take-over, and it then covers both IDs: the
        // older payment point "OLD" replaces "NEW" although a current one was stored.
        QTest::newRow("upgrade: older id replaces current")
            << Values{{"caidv2", ""}, {"ppv2", "NEW"}, {"caid", "KVO"}, {"pp", "OLD"}} << true
            << QByteArray() << Values{{"PartnerCode", "KVO"}, {"PaymentPointId", "OLD"}}
            << Values{{"ppv2", "OLD"}};
        // The take-over skips an older payment point that has no text, so "123" survives.
        QTest::newRow("upgrade: empty older id keeps current")
            << Values{{"caidv2", ""}, {"ppv2", "123"}, {"caid", "KVO"}, {"pp", missing}} << true
            << QByteArray() << Values{{"PartnerCode", "KVO"}, {"PaymentPointId", "123"}}
            << Values{{"caidv2", "KVO"}, {"ppv2", "123"}, {"pp", missing}};
        // With a partner code present the older payment point "999" is not looked at, and the load
        // fails on the empty ID.
        QTest::newRow("no take-over of the id alone")
            << Values{{"caidv2", "KVO"}, {"ppv2", ""}, {"pp", "999"}} << false << LocationFailure
            << Values{{"PaymentPointId", ""}} << Values{{"ppv2", ""}};
        // Two blanks are not empty, so no take-over starts, yet they are no valid ID either. The
        // load ends before the later repairs, which is why server1 and paper are still missing
        // afterwards.
        QTest::newRow("blank partner code")
            << Values{{"caidv2", "  "}, {"caid", "KVO"}} << false << LocationFailure << Values{}
            << Values{{"caidv2", "  "}, {"server1", missing}, {"paper", missing}};
        QTest::newRow("blank payment point")
            << Values{{"ppv2", " \t"}} << false << LocationFailure << Values{}
            << Values{{"paper", missing}, {"printer", missing}};
        QTest::newRow("no ids anywhere")
            << Values{{"caidv2", missing}, {"ppv2", missing}} << false << LocationFailure
            << Values{} << Values{{"caidv2", missing}, {"ppv2", missing}};

        // --- configuration servers ---
        QTest::newRow("localhost: own servers copied")
            << Values{{"server1", "localhost"},
                      {"server2", "127.0.0.2"},
                      {"server3", "x3"},
                      {"server4", "x4"}}
            << true << QByteArray()
            << Values{{"ConfigServer1", "localhost"},
                      {"ConfigServer2", "127.0.0.2"},
                      {"ConfigServer3", "localhost"},
                      {"ConfigServer4", "127.0.0.2"},
                      {"ConfigServerAddress", "localhost"}}
            << Values{{"server1", "localhost"},
                      {"server2", "127.0.0.2"},
                      {"server3", "localhost"},
                      {"server4", "127.0.0.2"},
                      {"ip", "localhost"}};
        // Choice 3 picks server 4, which is a copy of server 2. With that one missing the address
        // comes out empty, the load still succeeds, and the empty texts are written to the store.
        QTest::newRow("localhost with empty server 2")
            << Values{{"server1", "localhost"}, {"server2", missing}, {"choice", "3"}} << true
            << QByteArray() << Values{{"ConfigServer4", ""}, {"ConfigServerAddress", ""}}
            << Values{{"server2", ""}, {"server4", ""}, {"ip", ""}};
        // Any first server other than localhost brings in the four built-in names, and the stored
        // servers 2 and 3 are overwritten as well.
        QTest::newRow("other server: built-in ones")
            << Values{{"server1", "10.1.1.1"}, {"server2", "10.1.1.2"}, {"server3", "x3"}} << true
            << QByteArray()
            << Values{{"ConfigServer1", b1},
                      {"ConfigServer2", b2},
                      {"ConfigServer3", b3},
                      {"ConfigServer4", b4},
                      {"ConfigServerAddress", b1}}
            << Values{
                   {"server1", b1}, {"server2", b2}, {"server3", b3}, {"server4", b4}, {"ip", b1}};
        // The comparison with localhost neither folds case nor trims, so "Localhost" here and
        // "localhost " in the next row both lead to the built-in servers.
        QTest::newRow("localhost is exact: case")
            << Values{{"server1", "Localhost"}} << true << QByteArray()
            << Values{{"ConfigServer1", b1}} << Values{{"server1", b1}};
        QTest::newRow("localhost is exact: blank")
            << Values{{"server1", "localhost "}} << true << QByteArray()
            << Values{{"ConfigServer3", b3}} << Values{{"server3", b3}};

        // --- active server from the choice ---
        const Values local{{"server1", "localhost"}, {"server2", "second"}};
        // Adds a choice to servers 1 and 2, which are copied to 3 and 4. Choices 0 and 2 therefore
        // end at localhost, 1 and 3 at "second".
        const auto choice = [&local](const QByteArray &c) {
            Values v = local;
            v["choice"] = c;
            return v;
        };
        QTest::newRow("choice 0") << choice("0") << true << QByteArray()
                                  << Values{{"ConnectionChoice", "0"},
                                            {"ConfigServerAddress", "localhost"}}
                                  << Values{{"ip", "localhost"}};
        QTest::newRow("choice 1") << choice("1") << true << QByteArray()
                                  << Values{{"ConfigServerAddress", "second"}}
                                  << Values{{"ip", "second"}};
        QTest::newRow("choice 2") << choice("2") << true << QByteArray()
                                  << Values{{"ConfigServerAddress", "localhost"}}
                                  << Values{{"ip", "localhost"}};
        QTest::newRow("choice 3") << choice("3") << true << QByteArray()
                                  << Values{{"ConfigServerAddress", "second"}}
                                  << Values{{"ip", "second"}};
        // A choice outside 0 to 3 uses server 1, but the value itself stays as it was in both the
        // state and the store.
        QTest::newRow("choice 7") << choice("7") << true << QByteArray()
                                  << Values{{"ConnectionChoice", "7"},
                                            {"ConfigServerAddress", "localhost"}}
                                  << Values{{"choice", "7"}, {"ip", "localhost"}};
        // The blank is not trimmed: " 1" does not select server 2 but falls back to server 1.
        QTest::newRow("choice blank-edged")
            << choice(" 1") << true << QByteArray() << Values{{"ConfigServerAddress", "localhost"}}
            << Values{{"ip", "localhost"}};
        // Unlike the paper, grouping and printer values, a missing choice is not filled in; it
        // stays missing in the store.
        QTest::newRow("choice missing")
            << local << true << QByteArray()
            << Values{{"ConnectionChoice", ""}, {"ConfigServerAddress", "localhost"}}
            << Values{{"choice", missing}, {"ip", "localhost"}};

        // --- paper and grouping ---
        QTest::newRow("paper missing")
            << Values{{"paper", missing}, {"strk", missing}} << true << QByteArray()
            << Values{{"PaperSetting", "0"},
                      {"ReceiptFontSize", "10"},
                      {"ReceiptPaperHeight", "139"},
                      {"ReceiptGrouping", "0"}}
            << Values{{"paper", "0"}, {"strk", "0"}};
        // The paper heights are parts of 278: a half is 139 for paper 0, a third is 92.6667 for
        // paper 1, a quarter is 69.5 for papers 2 and 3. The expected third goes through the same
        // number() call as stateValue(), so both sides are rounded alike.
        QTest::newRow("paper 1") << Values{{"paper", "1"}, {"strk", "1"}} << true << QByteArray()
                                 << Values{{"ReceiptFontSize", "8"},
                                           {"ReceiptPaperHeight", QByteArray::number(278.0 / 3)},
                                           {"ReceiptGrouping", "1"}}
                                 << Values{{"paper", "1"}, {"strk", "1"}};
        QTest::newRow("paper 2") << Values{{"paper", "2"}} << true << QByteArray()
                                 << Values{{"ReceiptFontSize", "6"}, {"ReceiptPaperHeight", "69.5"}}
                                 << Values{{"paper", "2"}};
        QTest::newRow("paper 3: two-part layout") << Values{{"paper", "3"}} << true << QByteArray()
                                                  << Values{{"PaperSetting", "3"},
                                                            {"ReceiptFontSize", "4"},
                                                            {"ReceiptPaperHeight", "69.5"}}
                                                  << Values{{"paper", "3"}};
        // Values out of range are kept and stored unchanged; just the font size and height fall
        // back to those of paper 0.
        QTest::newRow("paper out of range")
            << Values{{"paper", "9"}, {"strk", "5"}} << true << QByteArray()
            << Values{{"PaperSetting", "9"},
                      {"ReceiptFontSize", "10"},
                      {"ReceiptPaperHeight", "139"},
                      {"ReceiptGrouping", "5"}}
            << Values{{"paper", "9"}, {"strk", "5"}};

        // --- printer mode ---
        const auto printer = [](const QByteArray &in, const QByteArray &out) {
            // The outcome is expected in the shared state and in the store alike, since a replaced
            // mode is written back.
            QTest::addRow("printer '%s'", in.constData())
                << Values{{"printer", in}} << true << QByteArray() << Values{{"PrinterMode", out}}
                << Values{{"printer", out}};
        };
        printer("0", "0");
        printer("1", "1");
        printer("2", "2");
        printer("5", "0");
        // From here on the texts come close to a valid mode. The match is on the exact text, so "1
        // " and "01" become "0" although they would convert to the number 1.
        printer("1 ", "0");
        printer(" 1", "0");
        printer("01", "0");
        printer("-0", "0");
        printer("-1", "0");
        printer("x", "0");
        printer("", "0");
        QTest::newRow("printer missing")
            << Values{{"printer", missing}} << true << QByteArray() << Values{{"PrinterMode", "0"}}
            << Values{{"printer", "0"}};

        // --- configuration port ---
        QTest::newRow("port kept as stored")
            << Values{{"port", " 5000"}} << true << QByteArray()
            << Values{{"ConfigServerPort", " 5000"}} << Values{{"port", " 5000"}};
        // The largest value a 16-bit port can hold; 65536 is refused further down.
        QTest::newRow("port 65535") << Values{{"port", "65535"}} << true << QByteArray()
                                    << Values{{"ConfigServerPort", "65535"}} << Values{};
        // The missing paper value shows how far the load got: it has become "0" by the time the
        // port is refused. The port text itself is left as found, in the state and in the store.
        const auto badPort = [&missing](const char *name, const QByteArray &port) {
            // The repairs before the check are written all the same.
            QTest::newRow(name) << Values{{"port", port}, {"paper", missing}} << false
                                << PortFailure << Values{{"ConfigServerPort", port}}
                                << Values{{"port", port}, {"paper", "0"}};
        };
        badPort("port missing", missing);
        badPort("port empty", "");
        badPort("port blank", "   ");
        badPort("port 0", "0");
        badPort("port too big", "65536");
        badPort("port not a number", "50a0");
    }

    // Runs one row from the stored values to the checks. The store is filled before the load, and
    // the answer to an expected message box is queued beforehand, because the box appears during
    // the load.
    void loadSettings()
    {
        QFETCH(Values, registry);
        QFETCH(bool, result);
        QFETCH(QByteArray, message);
        QFETCH(Values, state);
        QFETCH(Values, registryOut);

        Values in{{"caidv2", "ABC"}, {"ppv2", "PP01"}, {"port", "5000"}};
        // Entries of the row replace those of the valid set-up with the same name: a row with an
        // empty port turns "5000" into "".
        in.insert(registry);
        for (auto it = in.cbegin(); it != in.cend(); ++it) {
            if (!it.value().isNull())
                QVERIFY(writeRegistryString(paths().value(it.key()), it.value()));
        }
        if (!message.isEmpty())
            MessageScript::queue(MessageButton::OK);
        // Three values a load would not produce. After a success they must have been replaced;
        // after a failure "stale" must still be there, which shows that no identity was computed
        // from invalid settings.
        TerminalIdentityCode = "stale";
        ReadTimeoutMs = 5;
        PanValue = "99";

        QCOMPARE(load(), result);

        for (auto it = state.cbegin(); it != state.cend(); ++it)
            QCOMPARE(stateValue(it.key()), it.value());
        for (auto it = registryOut.cbegin(); it != registryOut.cend(); ++it) {
            const QByteArray path = paths().value(it.key());
            if (it.value().isNull())
                QVERIFY2(!registryHas(path), it.key().constData());
            else
                QCOMPARE(readRegistryString(path), it.value());
        }

        if (message.isEmpty()) {
            QCOMPARE(MessageScript::shown().size(), 0);
        } else {
            QCOMPARE(MessageScript::shown().size(), 1);
            QCOMPARE(MessageScript::last().code, QByteArray("F19:W-TR"));
            QCOMPARE(MessageScript::last().number, 99);
            QCOMPARE(MessageScript::last().text, message);
            // Skips the arrow and the blank, four characters in all. For a bad port the log must
            // hold "RC 99 Inisialisasi port server ..." as a complete line, because contains() on
            // the list compares whole entries.
            const QByteArray cause = message.mid(message.indexOf("--> ") + 4);
            QVERIFY2(activityLog().contains("RC 99 " + cause), activityLog().join('\n'));
        }

        if (result) {
            QCOMPARE(tableSetups, 1);
            // Computed from the shared IDs, which are already in upper case by now.
            QCOMPARE(TerminalIdentityCode, TerminalIdentity(PartnerCode + PaymentPointId));
            QCOMPARE(ReadTimeoutMs, 60000);
            QCOMPARE(PanValue, QByteArray("00"));
        } else {
            QCOMPARE(tableSetups, 0);
            QCOMPARE(TerminalIdentityCode, QByteArray("stale"));
        }
    }

    void steps_data()
    {
        QTest::addColumn<QByteArray>("paymentPoint");
        QTest::addColumn<Steps>("expected");
        // The ID is stored as "pp01", but the step shows "PP01": the text uses the value after its
        // conversion.
        QTest::newRow("good path") << QByteArray("pp01")
                                   << Steps{{13, "Retrieve kode pp PP01 ..."},
                                            {20, "Retrieve konfig TCP - Socket Messaging"}};
        // Nothing is reported after the failure at 13 percent, so the list has a single entry.
        QTest::newRow("missing id") << QByteArray() << Steps{{13, "Invalid lokasi ..."}};
    }

    void steps()
    {
        QFETCH(QByteArray, paymentPoint);
        QFETCH(Steps, expected);
        QVERIFY(writeRegistryString(RegistryPath::PartnerCode, "ABC"));
        QVERIFY(writeRegistryString(RegistryPath::PaymentPointId, paymentPoint));
        QVERIFY(writeRegistryString(RegistryPath::ConfigServerPort, "5000"));
        // Without a payment point the load shows its failure box, which needs an answer here as
        // well.
        if (paymentPoint.isEmpty())
            MessageScript::queue(MessageButton::OK);
        load();
        QCOMPARE(shownSteps, expected);
    }

    // The identity is the one of the IDs as used, upper case, not as stored.
    void identityOfUpperCasedIds()
    {
        QVERIFY(writeRegistryString(RegistryPath::PartnerCode, "kvo"));
        QVERIFY(writeRegistryString(RegistryPath::PaymentPointId, "pp9"));
        QVERIFY(writeRegistryString(RegistryPath::ConfigServerPort, "5000"));
        QVERIFY(load());
        QCOMPARE(TerminalIdentityCode, TerminalIdentity("KVOPP9"));
        QCOMPARE(TerminalIdentityCode.size(), 32);
    }

    void builtInServersAreSettings()
    {
        {
            // The inner block ends this object, and with it its changes are written out, before
            // the built-in server is read.
            QSettings s = store();
            s.setValue("System/ConfigServer2", "cfg.example.test");
        }
        QCOMPARE(builtInConfigServer(2), QByteArray("cfg.example.test"));
        QVERIFY(!builtInConfigServer(1).isEmpty());
        QVERIFY(builtInConfigServer(1) != builtInConfigServer(3));
        // Servers are numbered from 1 to 4; a number on either side of that gives an empty name.
        QCOMPARE(builtInConfigServer(0), QByteArray());
        QCOMPARE(builtInConfigServer(5), QByteArray());
    }

    // Digits with blanks around them or zeros in front count as a port; a sign or a blank between
    // digits does not.
    void usablePort_data()
    {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << QByteArray("8000") << true;
        QTest::newRow("lowest") << QByteArray("1") << true;
        QTest::newRow("blanks around") << QByteArray(" 80 ") << true;
        QTest::newRow("leading zeros") << QByteArray("00080") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("sign") << QByteArray("+80") << false;
        // This is 2 to the power of 32 plus 81. Arithmetic that wraps at 32 bits would see port 81
        // and accept it, so the row guards the overflow check.
        QTest::newRow("overflow digits") << QByteArray("4294967377") << false;
        QTest::newRow("inner blank") << QByteArray("80 80") << false;
    }

    void usablePort()
    {
        QFETCH(QByteArray, port);
        QFETCH(bool, usable);
        QCOMPARE(isUsableConfigPort(port), usable);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
