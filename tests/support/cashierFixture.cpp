/*
 * Sets up a cashier program inside a test: a private home folder, a fixed clock, a printer that
 * writes to a file and a simulator to talk to. setUp() comes first, then start() for each case,
 * which clears the program's shared state, loads or resets the simulator's world, fills in the
 * login state and endpoints, and logs in if asked. The login state lives in the program's global
 * variables, so the helpers here and the code under test work on the same values. The query
 * methods then read back what the case sent, printed and logged, and a child process can be given
 * the same cashier through an environment variable.
 */
#include "cashierFixture.h"

#include "host/classIsoZUV.h"
#include "host/u_DM.h"

#include "common/uSharedState.h"

#include "platform/cupsSpooler.h"
#include "platform/uProgramClock.h"

#include "vkunit/vkUtility.h"

#include "testHome.h"
#include "testSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <QWidget>

namespace testsupport
{

namespace
{

// A file that cannot be read or parsed gives an empty object, which start() treats like no world
// given and goes on to the demo world.
QJsonObject readWorld(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

QJsonObject demoWorld()
{
    QJsonObject world = readWorld(sourceDir() + "/sim/worlds/demo.json");
    // Overwrites any clock in the file, so that the simulator's date agrees with the fixed program
    // clock start() sets.
    world.insert("clock", FixedNow.toString(Qt::ISODate));
    return world;
}

// Writes five globals and no more; the terminal, merchant and printer values are left to the
// callers.
void setLoginState(const CashierLogin &cashier)
{
    PartnerCode = cashier.partner;
    PaymentPointId = cashier.point;
    UserId = cashier.user;
    UserPassword = cashier.password;
    SessionText = cashier.session;
}

// The child is this same executable started without arguments, so the variable is what tells it to
// act as a cashier. The session is left out because the child makes its own login in
// loginAsParentCashier(). The call does not wait for the child.
void startChildCashier(QProcess &Child, const char *Variable)
{
    QJsonArray entries;
    // Index 0 is sent as well, so that positions in the list match those in ServiceEndpoints when
    // the child reads them back.
    for (const QByteArray &endpoint : ServiceEndpoints)
        entries.append(QString::fromLatin1(endpoint));
    const QJsonObject state{{"partner", QString::fromLatin1(PartnerCode)},
                            {"point", QString::fromLatin1(PaymentPointId)},
                            {"user", QString::fromLatin1(UserId)},
                            {"password", QString::fromLatin1(UserPassword)},
                            {"terminal", QString::fromLatin1(TerminalId)},
                            {"admin", QString::fromLatin1(AdminEndpoint)},
                            {"entries", entries}};
    // Starts from the current environment, so the child also gets the private HOME and the LPDEST
    // set with qputenv(). It must be handed over before start().
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(Variable),
               QString::fromUtf8(QJsonDocument(state).toJson(QJsonDocument::Compact)));
    Child.setProcessEnvironment(env);
    Child.setProcessChannelMode(QProcess::ForwardedChannels);
    Child.start(QCoreApplication::applicationFilePath(), {});
}

bool loginAsParentCashier(const QJsonObject &State, TDM &Dm)
{
    setLoginState({State["partner"].toString().toLatin1(), State["point"].toString().toLatin1(),
                   State["user"].toString().toLatin1(), State["password"].toString().toLatin1(),
                   {}});
    TerminalId = State["terminal"].toString().toLatin1();
    MerchantType = "5111";
    PrinterMode = "1";
    ReceiptFontSize = 10;
    AdminEndpoint = State["admin"].toString().toLatin1();
    const QJsonArray entries = State["entries"].toArray();
    // Starts at 1 like the loop in start(), and stops at the shorter of the two lists.
    for (int entry = 1; entry < entries.size() && entry < int(ServiceEndpoints.size()); ++entry)
        ServiceEndpoints[std::size_t(entry)] = entries[entry].toString().toLatin1();
    QByteArray answer;
    Dm.SendLogin(CashierFixture::loginText(), answer);
    SessionText = answerField(answer, 61);
    // Success is judged by the session alone: a refusal without field 61 leaves it empty and gives
    // false.
    return !SessionText.isEmpty();
}

CashierFixture::CashierFixture() = default;

CashierFixture::~CashierFixture()
{
    finish();
}

// Returns false so that callers can record the reason and leave in one statement.
bool CashierFixture::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool CashierFixture::setUp(QObject *owner)
{
    if (!usePrivateHome(home))
        return fail("no temporary folder");
    qputenv("HOME", QFile::encodeName(home.path())); // CUPS reads ~/.cups/lpoptions
    m_printer = home.filePath("receipt.prn");
    // Nothing in this fixture deletes dm; its lifetime is left to the owner, which must outlast
    // the cases.
    dm = new TDM(owner);
    return true;
}

bool CashierFixture::start(const CashierOptions &options)
{
    if (!dm)
        return fail("setUp() was not called");
    m_error.clear();
    // Has to run before applyPoint() and the endpoints below, which fill the globals again for
    // this case.
    ResetSharedState();
    MessageScript::clear();
    DialogScript::clear();
    SetProgramClockForTest(FixedNow);
    m_printer = home.filePath("receipt.prn");
    // The index goes together with the print file; left behind, it would describe jobs of an
    // earlier case.
    QFile::remove(m_printer);
    QFile::remove(fileDestinationIndexPath(m_printer));
    usePrinter(m_printer);
    if (!options.keepLogs)
        QDir(home.filePath("logging")).removeRecursively();

    // Keeping the simulator keeps its world and bookings too: the world, worldFile and change
    // options are not looked at, and applyPoint() uses the m_world of the earlier start.
    if (options.keepSimulator && sim && sim->running()) {
        if (!sim->clearFaults())
            return fail("the simulator kept its faults: " + sim->errorString());
    } else {
        QJsonObject world = options.world;
        if (world.isEmpty() && !options.worldFile.isEmpty())
            world = readWorld(options.worldFile);
        if (world.isEmpty())
            world = demoWorld();
        if (world.isEmpty())
            return fail("no world (LOKET_SOURCE_DIR unset?)");
        if (!world.contains("clock"))
            world.insert("clock", FixedNow.toString(Qt::ISODate));
        // Runs after the clock is filled in, so it can change that as well, and before m_world is
        // stored, so applyPoint() and the simulator see the same changed world.
        if (options.change)
            options.change(world);
        m_world = world;
        // One simulator per test program: the next case resets it to its own world.
        if (sim && sim->running()) {
            if (!sim->reset(m_world))
                return fail("the simulator refused the reset: " + sim->errorString());
        } else {
            sim = std::make_unique<SimFixture>();
            if (!sim->startWithWorld(m_world))
                return fail(sim->errorString());
        }
    }
    // Requests up to here belong to earlier cases. Taken before the login, so this case's own
    // login counts as one of its requests.
    m_caseStart = int(sim->requests().size());

    if (!applyPoint(options.point))
        return false;
    const int timeout = options.timeoutSeconds;
    AdminEndpoint = sim->endpoint(0, timeout);
    ReportEndpoint = AdminEndpoint;
    ConfigServerAddress = "127.0.0.1";
    ConfigServerPort = QByteArray::number(sim->configPort());
    for (int entry = 1; entry < int(ServiceEndpoints.size()); ++entry)
        ServiceEndpoints[std::size_t(entry)] = sim->profileEndpoint(entry, timeout);
    // The entry's number is the index into ServiceEndpoints, so the loop above must have filled
    // the list first.
    if (options.entry != ServiceEntry::None)
        dm->SelectHost(ServiceEndpoints[std::size_t(options.entry)]);
    if (options.login && !login())
        return false;
    return true;
}

// The login state a login of the point's first cashier leaves.
bool CashierFixture::applyPoint(const QByteArray &pointId)
{
    for (const QJsonValue &value : m_world.value("payment_points").toArray()) {
        const QJsonObject point = value.toObject();
        // The match ignores case, but the id stored is the world's own spelling. A point without
        // cashiers gives an empty user and password.
        if (point.value("id").toString().toLatin1().compare(pointId, Qt::CaseInsensitive) != 0)
            continue;
        const QJsonObject cashier = point.value("cashiers").toArray().first().toObject();
        setLoginState({point.value("partner_code").toString().toLatin1(),
                       point.value("id").toString().toLatin1(),
                       cashier.value("id").toString().toLatin1(),
                       cashier.value("password").toString().toLatin1(),
                       {}});
        TerminalId = point.value("terminal_id").toString().toLatin1();
        LocationName = point.value("location_name").toString().toLatin1();
        RegionName = point.value("region_name").toString().toLatin1();
        MerchantType = "5111";
        PrinterMode = "1";
        ReceiptFontSize = 10;
        return true;
    }
    return fail("the world has no payment point " + QString::fromLatin1(pointId));
}

void CashierFixture::finish(bool stopSimulator)
{
    ResetProgramClock();
    // This destroys the simulator object, unlike sim->reset(world) in start(), which keeps it
    // running with a new world.
    if (stopSimulator)
        sim.reset();
}

QByteArray CashierFixture::loginText()
{
    // Built from the globals, not from members, so the child process can use it without a fixture.
    // The closing separator after the point is part of the text.
    return UserId + '|' + UserPassword + "|1.0.0.1|127.0.0.1|0123456789ABCDEF0123456789ABCDEF|SOCKET|" +
           PaymentPointId + '|';
}

bool CashierFixture::login()
{
    QByteArray answer;
    dm->SendLogin(loginText(), answer);
    // An answer too short to unpack gives an empty field 39 and so counts as refused. Even an
    // accepted login fails here if it brings no session in field 61.
    if (answerField(answer, 39) != "00")
        return fail("the login was refused: " + QString::fromLatin1(answerField(answer, 62)));
    SessionText = answerField(answer, 61);
    return !SessionText.isEmpty() || fail("the login gave no session");
}

// Taken before an action and passed as since to the query methods, it limits them to what came
// after.
int CashierFixture::mark() const
{
    return sim ? int(sim->requests().size()) : 0;
}

QList<QJsonObject> CashierFixture::requests(int since, const QByteArray &customer) const
{
    // A since from before this case is raised to its start: with m_caseStart at 40, 0 means 40,
    // while a mark of 45 stays 45.
    return sim ? sim->requests(std::max(since, m_caseStart), customer) : QList<QJsonObject>();
}

QList<QJsonObject> CashierFixture::transactions(const QByteArray &processingCode, int since) const
{
    return sim ? sim->transactions(processingCode, std::max(since, m_caseStart))
               : QList<QJsonObject>();
}

QList<QJsonObject> CashierFixture::management(const QByteArray &code, int since) const
{
    return sim ? sim->management(code, std::max(since, m_caseStart)) : QList<QJsonObject>();
}

QByteArrayList CashierFixture::activity() const
{
    return activityLines(home.path());
}

QString CashierFixture::printerFile() const
{
    return m_printer;
}

void CashierFixture::usePrinter(const QString &path)
{
    // Redirects the output without touching m_printer, so printed() and printedJobs() go on
    // reading the fixture's own file after a test has chosen another path.
    qputenv("LPDEST", "file:" + QFile::encodeName(path));
}

QList<PrintedJob> CashierFixture::printedJobs() const
{
    // The qualified name is needed: inside the class the plain one finds this method and hides the
    // free function.
    return testsupport::printedJobs(m_printer);
}

QByteArray CashierFixture::printed() const
{
    QFile file(m_printer);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 CashierFixture::simBalance()
{
    // Fetches first, because DepositBalance holds the value of the last refresh.
    dm->RefreshBalance();
    return rupiahFromCurrency(DepositBalance);
}

void type(QWidget *widget, const QString &text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

void pay(QAbstractButton *button, const QList<quint8> &answers)
{
    // The answers must be queued before the click, as mouseClick() returns only after the button's
    // handler has run and the messages have already asked. They are taken in the order given.
    for (quint8 answer : answers)
        MessageScript::queue(answer);
    QTest::mouseClick(button, Qt::LeftButton);
}

QByteArrayList shownTexts()
{
    QByteArrayList texts;
    for (const ShownMessage &m : MessageScript::shown())
        texts.append(m.text);
    return texts;
}

QByteArray answerField(const QByteArray &answer, int n)
{
    // The message starts after two leading bytes. An answer with nothing behind them gives an
    // empty field, which callers see as no code or no session.
    if (answer.size() <= 2)
        return QByteArray();
    TIsoZUV m;
    m.Unpack(answer.mid(2));
    return m.GetBit(n);
}

} // namespace testsupport
