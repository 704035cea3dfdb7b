// File transfers of the data module against loket-sim's real FTP server (pyftpdlib) and its
// banner server: what arrives, what is left on disk, and what the log keeps when one fails.

#include "host/fileTransfer.h"
#include "host/u_DM.h"

#include "platform/uSystem.h"
#include "products/updateRelease.h"
#include "vkunit/vkStrings.h"

#include "scriptedDialogs.h"
#include "testSupport.h"
#include "transferFixture.h"

#include <QRegularExpression>
#include <QTest>

namespace
{

// Start of the log entry for a failed report download. What follows the @ differs from case to
// case, so the tests compare with startsWith.
constexpr char FailureLine[] = "Gagal mendownload dari FTP @";

// Lines of text, each ended by LF, count bytes long in all.
QByteArray lines(char fill, int count)
{
    QByteArray data;
    while (data.size() < count)
        data += QByteArray(59, fill) + '\n';
    // Blocks of 60 bytes are added until there is enough, then the surplus is cut. 6000 gives
    // exactly 100 lines, while 5000 gives 83 lines and 20 characters without an LF.
    return data.left(count);
}

// Builds the text a report download should return for a file with bare LF: CRLF after each line,
// and one added at the end if the last line was open. Don't pass text that already has CRLF, as
// its CR would be doubled.
QByteArray crlfLines(const QByteArray &lfText)
{
    QByteArray text = lfText;
    text.replace("\n", "\r\n");
    if (!text.endsWith("\r\n"))
        text += "\r\n";
    return text;
}

// The marker keeps a file that can't be opened apart from an empty one, so a comparison with an
// empty array doesn't pass by accident.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

// Runs TDM's transfers and the filetransfer functions against local servers. The fixture and the
// TDM object are made once in initTestCase and shared by the slots; init resets the fixture before
// each data row, and cleanup checks after each one that no dialog was shown and no temporary file
// was left. A test therefore sets up its own remote files, faults and settings, and needs no
// temporary-file check of its own unless it looks midway.
class TestFileTransfer : public QObject
{
    Q_OBJECT

private:
    TransferFixture fx;
    TDM *dm = nullptr;

    bool downloaded = false; // what the last download() reported

    // Fetches a report and keeps the success flag in downloaded. The text starts as "stale", so a
    // test that expects an empty result also proves that a failed call clears what the caller
    // passed in.
    QByteArray download(const QByteArray &name)
    {
        QByteArray text = "stale";
        downloaded = dm->DownloadReportFile(name, text);
        return text;
    }

    QByteArray lastActivity() const
    {
        // With no entry yet this returns an empty array, so a startsWith check fails normally;
        // last() must not be called on an empty list.
        const QList<QByteArray> all = fx.activityLines();
        return all.isEmpty() ? QByteArray() : all.last();
    }

    // The port is asked for on each call, as it is known only once the fixture runs. The path must
    // begin with a slash because none is added here.
    QString httpUrl(const QByteArray &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2")
            .arg(fx.httpPort())
            .arg(QString::fromLatin1(path));
    }

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test runs none of the test functions, so a server that can't start is
        // reported once and not as a failure of each transfer.
        QVERIFY2(fx.start(), qPrintable(fx.errorString()));
        dm = new TDM(this);
    }

    void init()
    {
        QVERIFY2(fx.reset(), qPrintable(fx.errorString()));
        // Forgets dialogs recorded earlier, so the count in cleanup covers this row only.
        MessageScript::clear();
    }

    void cleanup()
    {
        // Transfers show nothing to the cashier; failures go to the log only.
        QCOMPARE(MessageScript::shown().size(), 0);
        QVERIFY2(fx.tempFiles().isEmpty(), qPrintable(fx.tempFiles().join(", ")));
    }

    void reportFileIsFetchedReadAndDeleted()
    {
        // Mixes a bare LF, a CRLF, a blank line and a last line without an end. The expected text
        // has CRLF throughout: the existing CRLF is not doubled, the blank line survives and the
        // last line gets closed.
        QVERIFY(fx.putRemote("report", "r1.txt", "baris satu\nbaris dua\r\n\nakhir"));
        QCOMPARE(download("r1.txt"), QByteArray("baris satu\r\nbaris dua\r\n\r\nakhir\r\n"));
        QVERIFY(downloaded);
        // Nothing of it stays on this side; the server keeps its copy.
        QVERIFY(!QFile::exists(ExeFolder() + "r1.txt"));
        QVERIFY(fx.remote("report", "r1.txt").has_value());
        QVERIFY(fx.activityLines().isEmpty());
    }

    // An empty file is a file: no text, but no failure either.
    void emptyReportFileIsNoFailure()
    {
        QVERIFY(fx.putRemote("report", "kosong.txt", QByteArray()));
        QCOMPARE(download("kosong.txt"), QByteArray());
        // The text is empty after a failure too, so only this flag and the empty log tell the two
        // apart.
        QVERIFY(downloaded);
        QVERIFY(fx.activityLines().isEmpty());
    }

    void hostFileName_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain name") << QByteArray("r1.txt") << true;
        QTest::newRow("parent folder") << QByteArray("../x") << false;
        QTest::newRow("absolute path") << QByteArray("/etc/passwd") << false;
        // The full path of the table that the test itself writes beside the program. The file
        // really exists, so the row shows that a name from outside can neither read it nor replace
        // it.
        QTest::newRow("path of a local table")
            << (ExeFolder() + "DATA_001.dat").toLocal8Bit() << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank inside") << QByteArray("r 1.txt") << false;
        QTest::newRow("trailing blank") << QByteArray("r1.txt ") << false;
        QTest::newRow("backslash") << QByteArray("..\\x") << false;
        QTest::newRow("dot dot") << QByteArray("..") << false;
    }

    // Checks the name rule twice, in IsPlainFileName itself and through a real download. A refused
    // name must give no text and a log entry, just like a failed transfer, and the local table
    // must come through unchanged in either case.
    void hostFileName()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, accepted);
        const QString table = ExeFolder() + "DATA_001.dat";
        QVERIFY(writeFile(table, "local table"));
        QVERIFY(fx.putRemote("report", "r1.txt", "isi"));

        QCOMPARE(IsPlainFileName(name), accepted);
        const QByteArray text = download(name);
        if (accepted) {
            QCOMPARE(text, QByteArray("isi\r\n"));
        } else {
            QCOMPARE(text, QByteArray());
            QVERIFY2(lastActivity().startsWith(FailureLine), lastActivity().constData());
        }
        QCOMPARE(readFile(table), QByteArray("local table"));
        QFile::remove(table);
    }

    void hostFileNamedLikeLocalTableLeavesTableAlone()
    {
        // A bare name is fetched into a folder of its own, never over the table beside the
        // program that happens to have that name.
        const QString table = ExeFolder() + "DATA_001.dat";
        QVERIFY(writeFile(table, "local table"));
        // The remote content differs from the local one, so the comparison below would show an
        // overwrite.
        QVERIFY(fx.putRemote("report", "DATA_001.dat", "from the host"));
        QCOMPARE(download("DATA_001.dat"), QByteArray("from the host\r\n"));
        QCOMPARE(readFile(table), QByteArray("local table"));
        QFile::remove(table);
    }

    // An empty password or endpoint means that the configured value is left as it is, so each row
    // breaks one thing only.
    void failedDownload_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("endpoint");
        QTest::newRow("refused login")
            << QByteArray("r1.txt") << QByteArray("salah") << QByteArray();
        QTest::newRow("missing file")
            << QByteArray("tidak_ada.txt") << QByteArray() << QByteArray();
        QTest::newRow("no server")
            << QByteArray("r1.txt") << QByteArray()
            << "127.0.0.1:" + QByteArray::number(testsupport::closedPort()) + ":30";
        // A lone colon has neither host nor port. It can't be written as an empty array, because
        // the test takes that as "don't change the endpoint".
        QTest::newRow("no endpoint") << QByteArray("r1.txt") << QByteArray() << QByteArray(":");
    }

    void failedDownload()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, endpoint);
        // The file is there in every row, so a refused login or a dead endpoint fails for its own
        // reason and not because the file is missing.
        QVERIFY(fx.putRemote("report", "r1.txt", "isi"));
        if (!password.isEmpty())
            TransferFixture::settings().setValue("System/ReportFtpPassword", password);
        if (!endpoint.isEmpty())
            ServiceEndpoints[14] = endpoint;

        QCOMPARE(download(name), QByteArray());
        QVERIFY(!downloaded);
        const QList<QByteArray> log = fx.activityLines();
        // One failure makes one entry, however many steps or attempts lie behind it.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(FailureLine), log.first().constData());
        // sizeof counts the closing zero byte too: the prefix has 28 characters and sizeof gives
        // 29, so at least two more characters must follow. A bare prefix without any detail
        // doesn't pass.
        QVERIFY(log.first().size() > int(sizeof(FailureLine)));
        // The password is never part of what is logged.
        QVERIFY(!log.first().contains("vantegoldhusker"));
    }

    void interruptedDownloadIsPickedUpWithinTheSameDownload()
    {
        const QByteArray data = lines('a', 6000);
        QVERIFY(fx.putRemote("report", "r2.txt", data));
        // With a count of 1 the server breaks off once, after 2500 of the 6000 bytes. The same
        // call has to fetch the rest and return the whole text, and since it recovered by itself,
        // nothing is logged.
        QVERIFY(fx.control(
            {{"cmd", "ftp_fault"}, {"name", "r2.txt"}, {"cut_bytes", 2500}, {"count", 1}}));
        QCOMPARE(download("r2.txt"), crlfLines(data));
        QVERIFY(fx.activityLines().isEmpty());
    }

    void interruptedDownloadRepeatedGivesWholeNewFile()
    {
        QVERIFY(fx.putRemote("report", "r3.txt", lines('a', 6000)));
        // Without a count the fault stays until ftp_clear_faults, so picking up the transfer again
        // doesn't help and the download fails in the end.
        QVERIFY(fx.control({{"cmd", "ftp_fault"}, {"name", "r3.txt"}, {"cut_bytes", 2500}}));
        QCOMPARE(download("r3.txt"), QByteArray());
        QVERIFY2(lastActivity().startsWith(FailureLine), lastActivity().constData());
        // Checked here and not only in cleanup: a half file kept at this point could be continued
        // by the second download and be gone by the end.
        QVERIFY(fx.tempFiles().isEmpty());

        // The host puts a new file under the same name; the half of the old one is gone.
        const QByteArray fresh = lines('b', 5000);
        QVERIFY(fx.putRemote("report", "r3.txt", fresh));
        QVERIFY(fx.control({{"cmd", "ftp_clear_faults"}}));
        const QByteArray text = download("r3.txt");
        QCOMPARE(text, crlfLines(fresh));
        // The old file is all 'a' and the new one all 'b', so a single 'a' would mean that old
        // bytes were joined to new ones.
        QVERIFY(!text.contains('a'));
    }

    void uploadReplacesRemoteFile()
    {
        // The old file is far longer than the nine bytes that replace it, so an upload that wrote
        // over it without cutting it off would leave a tail of 'o'.
        QVERIFY(fx.putRemote("branchless", "HXL_123_ktp.jpg", QByteArray(5000, 'o')));
        const QString local = fx.home.filePath("foto.jpg");
        QVERIFY(writeFile(local, "new photo"));
        QVERIFY(dm->UploadBranchlessFile(local, "HXL_123_ktp.jpg"));
        QCOMPARE(fx.remote("branchless", "HXL_123_ktp.jpg").value_or("<missing>"),
                 QByteArray("new photo"));
        QVERIFY(fx.activityLines().isEmpty());
        // An upload only reads its source; the local file must neither vanish nor change.
        QCOMPARE(readFile(local), QByteArray("new photo"));
    }

    void failedUpload_data()
    {
        QTest::addColumn<QByteArray>("remoteName");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("localExists");
        QTest::newRow("refused login") << QByteArray("a.jpg") << QByteArray("salah") << true;
        QTest::newRow("no local file") << QByteArray("a.jpg") << QByteArray() << false;
        QTest::newRow("name with a folder") << QByteArray("../a.jpg") << QByteArray() << true;
    }

    // As with downloads, an upload that fails returns false, writes a single log entry and leaves
    // nothing under the remote name.
    void failedUpload()
    {
        QFETCH(QByteArray, remoteName);
        QFETCH(QByteArray, password);
        QFETCH(bool, localExists);
        if (!password.isEmpty())
            TransferFixture::settings().setValue("System/BranchlessFtpPassword", password);
        const QString local = fx.home.filePath("foto.jpg");
        // Other rows and the upload test above use the same local name, so a file left by them
        // would spoil the row that needs it to be absent.
        QFile::remove(local);
        if (localExists)
            QVERIFY(writeFile(local, "photo"));
        QVERIFY(!dm->UploadBranchlessFile(local, remoteName));
        QCOMPARE(fx.activityLines().size(), 1);
        // Looks for a.jpg even when the name was "../a.jpg": a name with a folder is refused as a
        // whole, not shortened to its last part and sent.
        QVERIFY(!fx.remote("branchless", "a.jpg").has_value());
        QVERIFY(!fx.activityLines().first().contains("sorvemitaluze71"));
    }

    void bannerDownload()
    {
        // Bytes above 0x7F followed by filler, 3004 bytes in all. A banner must arrive byte for
        // byte, without the line-end changes made to a report. It travels to the server as base64
        // because the JSON command can't hold raw bytes.
        const QByteArray picture = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, 'j');
        QVERIFY(fx.control({{"cmd", "http_put"},
                            {"path", "/iklan/b1.jpg"},
                            {"base64", QString::fromLatin1(picture.toBase64())}}));
        const QString file = fx.home.filePath("banner.jpg");
        QString error;
        QVERIFY2(dm->DownloadHttpFile(httpUrl("/iklan/b1.jpg").toLatin1(), file, &error),
                 qPrintable(error));
        QCOMPARE(readFile(file), picture);
        QFile::remove(file);
    }

    void failedBannerLeavesNoFile_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QJsonObject>("banner");
        QTest::addColumn<bool>("reachable");
        // An empty object means that nothing is put on the server, so this address isn't found.
        QTest::newRow("not found") << QByteArray("/iklan/none.jpg") << QJsonObject() << true;
        // The error answer carries a body, which must not be saved as if it were the picture.
        QTest::newRow("server error")
            << QByteArray("/iklan/e.jpg") << QJsonObject{{"text", "oops"}, {"status", 500}} << true;
        // The server stops after 1000 of 4000 characters. The part that did arrive must not be
        // kept.
        QTest::newRow("body cut off")
            << QByteArray("/iklan/cut.jpg")
            << QJsonObject{{"text", QString(4000, u'x')}, {"cut_bytes", 1000}} << true;
        QTest::newRow("no server") << QByteArray("/iklan/b1.jpg") << QJsonObject() << false;
    }

    void failedBannerLeavesNoFile()
    {
        QFETCH(QByteArray, path);
        QFETCH(QJsonObject, banner);
        QFETCH(bool, reachable);
        if (!banner.isEmpty()) {
            banner.insert("cmd", "http_put");
            banner.insert("path", QString::fromLatin1(path));
            QVERIFY(fx.control(banner));
        }
        QTemporaryDir folder;
        const QString file = folder.filePath("banner.jpg");
        const QByteArray url =
            reachable ? httpUrl(path).toLatin1()
                      : "http://127.0.0.1:" + QByteArray::number(testsupport::closedPort()) + path;
        QString error;
        QVERIFY(!dm->DownloadHttpFile(url, file, &error));
        QVERIFY(!error.isEmpty());
        // Lists hidden entries as well, so a temporary file beside the target is noticed and not
        // only the target itself. The folder is new for each row and must still be empty.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList());
    }

    void bannerAddressMustBeWeb_data()
    {
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("local file") << QByteArray("file:///etc/hostname");
        QTest::newRow("ftp") << QByteArray("ftp://127.0.0.1/x.jpg");
        QTest::newRow("no scheme") << QByteArray("127.0.0.1/x.jpg");
    }

    // An address that isn't a web address is refused with an error text and creates no file, even
    // where a general URL loader could have read it, as with a local file.
    void bannerAddressMustBeWeb()
    {
        QFETCH(QByteArray, url);
        QTemporaryDir folder;
        const QString file = folder.filePath("banner.jpg");
        QString error;
        QVERIFY(!dm->DownloadHttpFile(url, file, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // The limit is inclusive: 6000 bytes pass with a limit of 6000 and fail with 5999. The rows
    // far past it have a body many times larger than the limit. The qint64 casts are needed
    // because QFETCH requires the exact column type.
    void downloadsStopAtTheLimit_data()
    {
        QTest::addColumn<bool>("http");
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("report at the limit") << false << 6000 << qint64(6000);
        QTest::newRow("report a byte past") << false << 6000 << qint64(5999);
        QTest::newRow("report far past") << false << 300000 << qint64(4096);
        QTest::newRow("banner at the limit") << true << 3004 << qint64(3004);
        QTest::newRow("banner a byte past") << true << 3004 << qint64(3003);
        QTest::newRow("banner far past") << true << 300000 << qint64(4096);
    }

    // Past the limit nothing is kept (cleanup checks for temporary files) and the failure is
    // told: the report's in the activity log, the banner's to its caller.
    void downloadsStopAtTheLimit()
    {
        QFETCH(bool, http);
        QFETCH(int, size);
        QFETCH(qint64, limit);
        TransferFixture::settings().setValue("System/DownloadLimitBytes", limit);
        // Reads the setting back through the code under test. The rows set different limits within
        // one process, so the value can't be kept from the first call.
        QCOMPARE(filetransfer::downloadLimitBytes(), limit);
        const bool whole = size <= limit;
        const QByteArray data = lines('d', size);
        if (!http) {
            QVERIFY(fx.putRemote("report", "big.txt", data));
            // A report past the limit gives no text at all, not the part that would have fitted.
            QCOMPARE(download("big.txt"), whole ? crlfLines(data) : QByteArray());
            if (!whole)
                QVERIFY(lastActivity().startsWith(FailureLine));
            QVERIFY(!QFile::exists(ExeFolder() + "big.txt"));
            return;
        }
        QVERIFY(fx.control({{"cmd", "http_put"},
                            {"path", "/iklan/big.jpg"},
                            {"base64", QString::fromLatin1(data.toBase64())}}));
        QTemporaryDir folder;
        const QString file = folder.filePath("banner.jpg");
        QString error;
        QCOMPARE(dm->DownloadHttpFile(httpUrl("/iklan/big.jpg").toLatin1(), file, &error), whole);
        if (whole) {
            QCOMPARE(readFile(file), data);
        } else {
            // The caller learns that the size was the reason, and not just that the transfer broke
            // off.
            QVERIFY2(error.contains("download limit"), qPrintable(error));
            QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries |
                                                   QDir::Hidden),
                     QStringList());
        }
    }

    // Zero and negative values fall back to the default like a missing one, so neither can be used
    // to switch the limit off or to block all downloads. A number stored as text is accepted.
    void downloadLimitSetting_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("missing") << QVariant() << filetransfer::DefaultDownloadLimitBytes;
        QTest::newRow("not a number") << QVariant("banyak") << filetransfer::DefaultDownloadLimitBytes;
        QTest::newRow("zero") << QVariant(0) << filetransfer::DefaultDownloadLimitBytes;
        QTest::newRow("negative") << QVariant(-5) << filetransfer::DefaultDownloadLimitBytes;
        QTest::newRow("set") << QVariant("1048576") << qint64(1048576);
    }

    void downloadLimitSetting()
    {
        QFETCH(QVariant, value);
        QFETCH(qint64, limit);
        // An invalid QVariant stands for a missing setting, so nothing is written for that row.
        if (value.isValid())
            TransferFixture::settings().setValue("System/DownloadLimitBytes", value);
        QCOMPARE(filetransfer::downloadLimitBytes(), limit);
    }

    // --- the updater's transfers, on the shared partners' account ---------------------------

    filetransfer::FtpAccount updateAccount(const QByteArray &password = QByteArray()) const
    {
        // Takes the user and the usual password from partnerAccount but points host and port at
        // the test server. An empty argument means the account's own password, so an empty
        // password can't be tried through this helper.
        const UpdateAccount update = partnerAccount("MITRA01");
        return {"127.0.0.1", QByteArray::number(fx.ftpPort()), update.user,
                password.isEmpty() ? update.password() : password};
    }

    // Writes to the same folder that the update tests name in their calls, so the two must be
    // changed together.
    bool putUpdate(const QByteArray &name, const QByteArray &data)
    {
        return fx.putRemote("kavo_mitra_lain", name, data);
    }

    void progressGrowsToTheSize()
    {
        // 307200 bytes, meant to be large enough to arrive in several pieces: the test below needs
        // at least one report strictly between zero and the full size.
        const QByteArray data = lines('r', 300 * 1024);
        QVERIFY(putUpdate("loket", data));
        QTemporaryDir folder;
        QList<qint64> received;
        QStringList status;
        filetransfer::DownloadOptions options;
        // The callbacks hold references to the local lists, which must outlive the call. The
        // second argument isn't used here.
        options.progress = [&](qint64 bytes, qint64) { received.append(bytes); };
        options.status = [&](const QString &text) { status.append(text); };
        QString error;
        QVERIFY2(filetransfer::ftpDownload(updateAccount(), "/kavo_mitra_lain/", "loket",
                                           folder.filePath("loket"), options, &error),
                 qPrintable(error));
        QCOMPARE(readFile(folder.filePath("loket")), data);
        QVERIFY(!received.isEmpty());
        // Repeated values are allowed, but progress must never go back, and the last value must be
        // the full size.
        QVERIFY(std::is_sorted(received.begin(), received.end()));
        QCOMPARE(received.last(), qint64(data.size()));
        QVERIFY(std::any_of(received.begin(), received.end(),
                            [&](qint64 n) { return n > 0 && n < data.size(); }));
        // Reply 230 confirms the login and 226 the end of a transfer. Exactly one of each means
        // that the file came over one login in one piece.
        QVERIFY(status.filter(QRegularExpression("^230 ")).size() == 1);
        QVERIFY(status.filter(QRegularExpression("^226 ")).size() == 1);
        QVERIFY(status.filter("rinjani8pasir").isEmpty());
        // Status carries the server's replies, not the commands sent to it; a PASS line would show
        // the password.
        QVERIFY(status.filter(QRegularExpression("^(USER|PASS|RETR) ")).isEmpty());
    }

    void withoutResumeACutIsAFailure()
    {
        QVERIFY(putUpdate("loket", lines('c', 6000)));
        QVERIFY(fx.control(
            {{"cmd", "ftp_fault"}, {"name", "loket"}, {"cut_bytes", 2500}, {"count", 1}}));
        QTemporaryDir folder;
        filetransfer::DownloadOptions options;
        // The same single cut that a report download recovers from must now end the call with an
        // error and no file, because continuing is switched off.
        options.resume = false;
        QString error;
        QVERIFY(!filetransfer::ftpDownload(updateAccount(), "/kavo_mitra_lain/", "loket",
                                           folder.filePath("loket"), options, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(folder.filePath("loket")));
        // The fault was spent on that one attempt: the next download is whole.
        QVERIFY(filetransfer::ftpDownload(updateAccount(), "/kavo_mitra_lain/", "loket",
                                          folder.filePath("loket"), options, &error));
    }

    void fileSize_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("delta");
        QTest::addColumn<qint64>("size");
        QTest::newRow("a file") << QByteArray("loket") << 0 << qint64(7000);
        // A size of -1 means that the size couldn't be found out; zero would be a valid size for
        // an empty file.
        QTest::newRow("a missing file") << QByteArray("gone") << 0 << qint64(-1);
        // The result is what the server announces, not what it holds: 7000 + 16 = 7016, and 7000 -
        // 16 = 6984 in the next row.
        QTest::newRow("announced larger") << QByteArray("loket") << 16 << qint64(7016);
        QTest::newRow("announced smaller") << QByteArray("loket") << -16 << qint64(6984);
        QTest::newRow("not a plain name") << QByteArray("../loket") << 0 << qint64(-1);
    }

    void fileSize()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, delta);
        QFETCH(qint64, size);
        QVERIFY(putUpdate("loket", lines('s', 7000)));
        if (delta != 0)
            QVERIFY(fx.control(
                {{"cmd", "ftp_fault"}, {"name", "loket"}, {"size_delta", delta}, {"count", 1}}));
        QString error;
        QCOMPARE(filetransfer::ftpFileSize(updateAccount(), "/kavo_mitra_lain/", name, &error),
                 size);
        // Error text and result must agree: text exactly when the size is -1.
        QCOMPARE(error.isEmpty(), size >= 0);
        // A size fault changes only what SIZE says, and only once.
        QCOMPARE(filetransfer::ftpFileSize(updateAccount(), "/kavo_mitra_lain/", "loket", &error),
                 qint64(7000));
    }

    void login_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<bool>("ok");
        QTest::newRow("own folder") << QByteArray() << QByteArray("/kavo_mitra_lain/") << true;
        QTest::newRow("wrong password") << QByteArray("salah") << QByteArray("/kavo_mitra_lain/")
                                        << false;
        // The password is right here, but a folder that can't be entered also counts as a failed
        // login.
        QTest::newRow("missing folder") << QByteArray() << QByteArray("/kavo_tidak_ada/") << false;
    }

    void login()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, folder);
        QFETCH(bool, ok);
        const filetransfer::FtpAccount account = updateAccount(password);
        QStringList status;
        QString error;
        QCOMPARE(filetransfer::ftpLogin(account, folder, &error,
                                        [&](const QString &text) { status.append(text); }),
                 ok);
        QCOMPARE(error.isEmpty(), ok);
        // Status text is expected on failure too, so the user can see how far the login got.
        // Neither it nor the error may contain the password that was used.
        QVERIFY(!status.isEmpty());
        QVERIFY(status.filter(QString::fromLatin1(account.password)).isEmpty());
        QVERIFY(!error.contains(QString::fromLatin1(account.password)));
    }

    void emptyBannerAddressDoesNothing()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath("banner.jpg");
        // Filled beforehand to show that the call clears it. False with an empty error means there
        // was no address to fetch, while a real failure comes with a text, so a caller can keep
        // the two apart.
        QString error = "untouched";
        QVERIFY(!dm->DownloadHttpFile(QByteArray(), file, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(TestFileTransfer)
#include "tst_fileTransfer.moc"
