// TDM's catalogues, regions and file transfers: the product lists the screens offer, the
// region lists for address entry, report and list files fetched by FTP, branchless photos put
// by FTP, banners fetched by HTTP, host HTML and photo conversion.

#include "host/catalogueLists.h"
#include "host/classIsoZUV.h"
#include "host/fileTransfer.h"
#include "host/hostChannel.h"
#include "host/u_DM.h"
#include "host/u_ProsesThread.h"

#include "common/SystemConstants.h"
#include "common/uConnectionState.h"
#include "common/uSharedLists.h"
#include "common/uStatusState.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"

#include "vkunit/vkStrings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace catalogue
{

namespace
{

// Walks the table and the mask side by side: character i of the mask decides row i, and only '1'
// offers it. With MultifinanceRows the mask "101" gives FIF and ADIRA; rows beyond the end of a
// short mask stay off, and mask characters beyond the table are ignored. Rows keep their table
// order.
QByteArrayList enabledRows(const char *const *rows, int count, const QByteArray &mask,
                           const bool *allRowsOnly = nullptr, bool allRows = true)
{
    QByteArrayList list;
    for (int i = 0; i < count && i < mask.size(); ++i) {
        if (mask[i] != '1')
            continue;
        // A second condition on top of the mask: a flagged row needs both its '1' and allRows.
        // Without a flag table the mask alone decides.
        if (allRowsOnly && allRowsOnly[i] && !allRows)
            continue;
        list.append(rows[i]);
    }
    return list;
}

// The position of a row is its index in MultifinanceMask, so a row put in or taken out of the
// middle would shift every later row to another mask character. The same holds for the telecom and
// pay-TV tables.
constexpr const char *MultifinanceRows[] = {
    "FIF|204111",         "WOM|212111",          "ADIRA|206111",    "BAF|208011",
    "OTO|208021",         "VERENA|208031",       "FINANSIA|208041", "COLUMBIA|206121",
    "MNC FINANCE|209111", "MEGA FINANCE|201111",
};

constexpr const char *TelecomRows[] = {
    "TELKOM PSTN /  SPEEDY / FLEXY|520011",
    "TELKOMSEL HALO|520021",
    "INDOSAT MATRIX|102111",
    "XL XPLOR|550041",
    "ESIA POSTPAID|550051",
    "SMART / FREN / HEPI / MOBI|560031",
};

constexpr const char *PayTvRows[] = {
    "INDOVISION/OK VISION/TOP TV|520031",
    "AORA|520041",
    "TELKOMVISION PASCA BAYAR|520051",
    "YES TV|520061",
    "ORANGE TV|77XXX1",
    "BIG TV PEMBAYARAN SEBAGIAN|520071",
    "BIG TV PEMBAYARAN PENUH|520081",
    "INNOVATE|520091",
    "NEX MEDIA TV|540011",
    "TOPAS TV|540021",
    "CENTRIN TV|550011",
    "TREN TV|550021",
    "K-VISION|550031",
    "K-VISION PREPAID|560011",
    "SKYNINDO TV|56XX21",
    "TOP UP GENFLIX|78XXX1",
    "TOP UP GENFLIX|57XXX1",
    "ORANGE TV (POSTPAID)|560051",
};
// Rows the pay-TV screen offers but the collective and multipayment screens do not.
constexpr bool PayTvAllRowsOnly[] = {false, false, false, false, true, true, false, false, false,
                                     false, false, false, true,  true, true, true,  true,  false};
// enabledRows reads both tables with one index. This catches a row added to only one of them, but
// not two tables in a different order: a new row needs its flag at the same position.
static_assert(std::size(PayTvRows) == std::size(PayTvAllRowsOnly));

// The order gives the codes, as provinces() numbers the names from 1: ACEH is "01", DKI JAKARTA
// "13", PAPUA BARAT "34". Moving a name changes the code sent for its regencies.
constexpr const char *ProvinceNames[] = {
    "ACEH",
    "SUMATERA UTARA",
    "SUMATERA BARAT",
    "RIAU",
    "KEPULAUAN RIAU",
    "JAMBI ",
    "BENGKULU",
    "SUMATERA SELATAN",
    "KEPULAUAN BANGKA BELITUNG",
    "LAMPUNG",
    "BANTEN",
    "JAWA BARAT",
    "DKI JAKARTA",
    "JAWA TENGAH",
    "JAWA TIMUR",
    "DI YOGYAKARTA ",
    "BALI",
    "NUSA TENGGARA BARAT",
    "NUSA TENGGARA TIMUR",
    "KALIMANTAN BARAT",
    "KALIMANTAN SELATAN",
    "KALIMANTAN TENGAH",
    "KALIMANTAN TIMUR",
    "KALIMANTAN UTARA",
    "GORONTALO",
    "SULAWESI SELATAN",
    "SULAWESI TENGGARA",
    "SULAWESI TENGAH",
    "SULAWESI UTARA",
    "SULAWESI BARAT",
    "MALUKU",
    "MALUKU UTARA",
    "PAPUA",
    "PAPUA BARAT",
};

} // namespace

QByteArrayList multifinanceRows(const QByteArray &mask)
{
    return enabledRows(MultifinanceRows, int(std::size(MultifinanceRows)), mask);
}

QByteArrayList telecomRows(const QByteArray &mask)
{
    return enabledRows(TelecomRows, int(std::size(TelecomRows)), mask);
}

QByteArrayList insuranceRows(const QByteArray &mask)
{
    // Static because rows holds a bare pointer into its bytes. Unlike the "name|code" tables this
    // row is padded: 19 characters of name and 125 blanks put the code at offset 144.
    static const QByteArray row = "ASURANSI PERJALANAN" + QByteArray(125, ' ') + "900011";
    const char *const rows[] = {row.constData()};
    return enabledRows(rows, 1, mask);
}

QByteArrayList payTvRows(const QByteArray &mask, bool allRows)
{
    return enabledRows(PayTvRows, int(std::size(PayTvRows)), mask, PayTvAllRowsOnly, allRows);
}

QByteArrayList provinces()
{
    QByteArrayList list;
    for (int i = 0; i < int(std::size(ProvinceNames)); ++i) {
        // Two digits with a leading zero: index 0 gives "01", index 9 gives "10".
        const QByteArray code = QByteArray::number(i + 1).rightJustified(2, '0');
        list.append(ProvinceNames[i] + QByteArray(CodeGap, ' ') + code);
    }
    return list;
}

// The file is rows separated by "#" with "CHK" at its very end. "A#B#C#CHK" with the mask "101"
// gives A and C. No value means the end mark is missing, so the file was cut short; an empty list
// means a complete file of which the mask enables nothing.
std::optional<QByteArrayList> parseHostFileList(const QByteArray &text, const QByteArray &mask)
{
    QByteArray flat = text;
    // Line breaks go first: the downloaded text ends in CR LF, which would otherwise stand after
    // "CHK" and make every file look incomplete.
    flat.replace('\r', QByteArray()).replace('\n', QByteArray());
    if (!flat.endsWith("CHK"))
        return std::nullopt;
    const QByteArrayList parts = flat.split('#');
    QByteArrayList list;
    // Stops before the last part, which is the end mark and not a row.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        if (i < mask.size() && mask[i] == '1')
            list.append(parts[i]);
    }
    return list;
}

// Turns "1101-Name|1102-Other|" into "NAME", CodeGap blanks and "-1101", and so on. The code keeps
// a "-" before it here, which the items of provinces() do not have. Empty text gives an empty
// list.
QByteArrayList parseRegionRows(const QByteArray &text)
{
    const QByteArrayList rows = text.toUpper().split('|');
    QByteArrayList list;
    // Each row is ended by "|", so the piece after the last one is not read as a row.
    for (int i = 0; i + 1 < rows.size(); ++i) {
        const QByteArray &row = rows[i];
        // The first dash separates code from name, so a name with a dash of its own stays whole. A
        // piece without a dash is skipped.
        const qsizetype dash = row.indexOf('-');
        if (dash < 0)
            continue;
        // Trimming the code also removes the CR LF that stands before it when the file puts each
        // row on its own line.
        list.append(row.mid(dash + 1) + QByteArray(CodeGap, ' ') + '-' + row.left(dash).trimmed());
    }
    return list;
}

// Rewrites CR, LF and CR LF line endings all as CR LF. "a\nb\r\rc" becomes four lines: a, b, an
// empty one and c. Empty input stays empty, which the list loaders rely on to notice that nothing
// came.
QByteArray textLines(const QByteArray &bytes)
{
    QByteArray text;
    // Room for one added character per 16 bytes and a final CR LF; more line endings than that
    // only cost a reallocation.
    text.reserve(bytes.size() + bytes.size() / 16 + 2);
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        text += bytes.mid(start, i - start) + "\r\n";
        ++i;
        // Takes the LF of a CR LF pair along with its CR; otherwise each such line would be
        // followed by an empty one.
        if (c == '\r' && i < bytes.size() && bytes[i] == '\n')
            ++i;
        start = i;
    }
    // A last line without an ending gets one; text that ended in a line break gets no extra empty
    // line.
    if (start < bytes.size())
        text += bytes.mid(start) + "\r\n";
    return text;
}

} // namespace catalogue

namespace
{

constexpr char InfoCode[] = "U03:I-TR";
constexpr quint8 InfoNumber = 100;

// What distinguishes the two host list files.
struct HostList {
    const char *code;
    // Mask and cache are references to the shared state itself, so loadHostList reads the mask as
    // it stands at the fetch and fills the real cache. The cached rows are already filtered: a
    // mask changed later has no effect while the cache is set.
    const QByteArray &mask;
    SharedList &cache;
    const char *fetchFailed;
    const char *incomplete;
};

// Field 39 and field 62 of an answer "XX" + body.
struct AnswerParts {
    QByteArray code;
    QByteArray data;
};

// Cuts off the two exchange characters before unpacking, so the caller must have ruled out an
// empty answer first.
AnswerParts answerParts(const QByteArray &answer)
{
    TIsoZUV reply;
    reply.Unpack(answer.mid(2));
    return {reply.GetBit(39), reply.GetBit(62)};
}

// Host HTML may name pictures, style sheets or pages elsewhere; none of them is fetched, local
// files included.
class RefusingDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override
    {
        // Not a null variant, so the document does not go looking for the file itself.
        return QVariant(QByteArray());
    }
};

// FileName with the extension after its last "." replaced (or added).
QString withExtension(const QString &fileName, const QString &extension)
{
    // A dot counts only after the last slash: "/a.b/photo" becomes "/a.b/photo.JPG" and does not
    // lose part of its folder name.
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + extension;
}

// QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves an
// existing file of that name as it was.
bool saveJpeg(const QImage &image, const QString &fileName, int quality)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Two steps on a cache miss: an administration request whose field 62 names the file, then the FTP
// download of that file. When the code in field 39 is not "00", field 62 holds the host's message
// and is shown instead.
QByteArrayList loadHostList(TDM &dm, const HostList &kind)
{
    if (kind.cache)
        return *kind.cache;
    QByteArray answer;
    // The result is not needed: an empty answer stands for every failure, and the exchange has
    // already dealt with its message.
    dm.SendAdminRequest(kind.code, kind.code, true, answer);
    if (answer.isEmpty())
        return {};
    const AnswerParts reply = answerParts(answer);
    if (reply.code != "00") {
        ShowMessageCode(InfoCode, InfoNumber, reply.data);
        return {};
    }
    QByteArray text;
    // DownloadReportFile empties the text on entry and only logs its failures, so one test for
    // empty text covers a failed download and an empty file, and the box is shown here.
    dm.DownloadReportFile(reply.data, text);
    if (text.isEmpty()) {
        ShowMessageCode(InfoCode, InfoNumber, kind.fetchFailed);
        return {};
    }
    std::optional<QByteArrayList> list = catalogue::parseHostFileList(text, kind.mask);
    if (!list) {
        ShowMessageCode(InfoCode, InfoNumber, kind.incomplete);
        return {};
    }
    // Set only once the whole file has been parsed, so after any failure the next call asks the
    // host again.
    kind.cache = std::move(*list);
    return *kind.cache;
}

QByteArrayList loadRegion(TDM &dm, const QByteArray &requestCode, const QByteArray &code)
{
    // Emptied before the exchange, so that after a failure the shared list does not still offer
    // the rows of the region chosen before.
    SharedWorkList.emplace();
    QByteArray answer;
    dm.SendReportRequest("2" + code, requestCode, answer);
    if (answer.isEmpty())
        return *SharedWorkList;
    const AnswerParts reply = answerParts(answer);
    if (reply.code != "00") {
        ShowMessageCode(InfoCode, InfoNumber, reply.data);
        return *SharedWorkList;
    }
    QByteArray text;
    // A failed download shows no box here: the empty text parses to an empty list, and the log
    // alone holds the reason.
    dm.DownloadReportFile(reply.data, text);
    *SharedWorkList = catalogue::parseRegionRows(text);
    return *SharedWorkList;
}

} // namespace

QByteArrayList TDM::LoadPdamList()
{
    const HostList kind{"616", PdamMask, PdamList,
                        "GAGAL MENGAMBIL DAFTAR PDAM,\r\nCOBA ULANGI KEMBALI.",
                        "DAFTAR PDAM YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA ULANGI KEMBALI."};
    return loadHostList(*this, kind);
}

QByteArrayList TDM::LoadGameVoucherList()
{
    const HostList kind{
        "617", GameVoucherMask, GameVoucherList,
        "GAGAL MENGAMBIL DAFTAR HARGA VOUCHER GAME,\r\nCOBA ULANGI KEMBALI.",
        "DAFTAR HARGA VOUCHER GAME YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA ULANGI KEMBALI."};
    return loadHostList(*this, kind);
}

QByteArrayList TDM::LoadMultifinanceList()
{
    // ProductList is shared by the multifinance, telecom, insurance and pay-TV loaders, each
    // replacing what the other left. The caller's returned list is its own and survives the next
    // call.
    ProductList = catalogue::multifinanceRows(MultifinanceMask);
    return *ProductList;
}

QByteArrayList TDM::LoadTelecomList()
{
    ProductList = catalogue::telecomRows(TelecomMask);
    return *ProductList;
}

QByteArrayList TDM::LoadInsuranceList()
{
    ProductList = catalogue::insuranceRows(InsuranceMask);
    return *ProductList;
}

QByteArrayList TDM::LoadPayTvList(bool AllRows)
{
    ProductList = catalogue::payTvRows(PayTvMask, AllRows);
    return *ProductList;
}

QByteArrayList TDM::LoadProvinces()
{
    SharedWorkList = catalogue::provinces();
    return *SharedWorkList;
}

QByteArrayList TDM::LoadRegencies(const QByteArray &ProvinceCode)
{
    return loadRegion(*this, "608", ProvinceCode);
}

QByteArrayList TDM::LoadDistricts(const QByteArray &RegencyCode)
{
    return loadRegion(*this, "609", RegencyCode);
}

QByteArrayList TDM::LoadVillages(const QByteArray &DistrictCode)
{
    return loadRegion(*this, "610", DistrictCode);
}

bool TDM::DownloadReportFile(const QByteArray &FileName, QByteArray &Text)
{
    // Cleared before anything can fail, so every early return leaves it empty.
    Text.clear();
    const auto fail = [](const QString &why) {
        LogActivity("Gagal mendownload dari FTP @" + why.toLatin1());
    };
    // Held until the return, so an exchange started meanwhile is refused. A caller must have
    // finished its own exchange first, as loadHostList and loadRegion have by the time they call
    // this.
    hostchannel::ExchangeLock lock;
    if (!lock.acquired()) {
        fail(QString::fromLatin1(hostchannel::ExchangeRefused));
        return false;
    }
    BusyWindowScope busy;
    // The host names the file; it is fetched into a folder of its own, so no name it gives can
    // reach a table or any other file of the program's.
    if (!IsPlainFileName(FileName)) {
        fail(QStringLiteral("Invalid file name '%1'").arg(QString::fromLatin1(FileName)));
        return false;
    }
    // Qt replaces the X's with a unique ending and deletes the folder with its contents when this
    // object goes out of scope, on the failing returns too.
    QTemporaryDir folder(TempFolder() + QStringLiteral("ftp-XXXXXX"));
    if (!folder.isValid()) {
        fail(QStringLiteral("Cannot create a temporary folder: %1").arg(folder.errorString()));
        return false;
    }
    const hostchannel::EndpointParts server = hostchannel::splitEndpoint(ServiceEndpoints[14]);
    const filetransfer::FtpAccount account{server.host, server.port,
                                           SystemConstants::ReportFtpUser(),
                                           SystemConstants::ReportFtpPassword()};
    const QString localPath = folder.filePath(QString::fromLatin1(FileName));
    QString error;
    if (!filetransfer::ftpDownload(account, "/reporting/", FileName, localPath, &error)) {
        fail(error);
        return false;
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(file.errorString());
        return false;
    }
    // Gives the text uniform CR LF endings, the last line included, whatever the server's file
    // used.
    Text = catalogue::textLines(file.readAll());
    file.close();
    file.remove();
    return true;
}

bool TDM::UploadBranchlessFile(const QString &LocalFile, const QByteArray &RemoteName)
{
    // A refusal and a failed transfer both end in the log only; the caller has nothing but the
    // result to tell the user from.
    hostchannel::ExchangeLock lock;
    if (!lock.acquired()) {
        LogActivity(hostchannel::ExchangeRefused);
        return false;
    }
    BusyWindowScope busy;
    const hostchannel::EndpointParts server = hostchannel::splitEndpoint(BranchlessFtpEndpoint);
    const filetransfer::FtpAccount account{server.host, server.port,
                                           SystemConstants::BranchlessFtpUser(),
                                           SystemConstants::BranchlessFtpPassword()};
    QString error;
    if (filetransfer::ftpUpload(account, "/lakupandai/", RemoteName, LocalFile, &error))
        return true;
    LogActivity(error.toLatin1());
    return false;
}

bool TDM::DownloadHttpFile(const QByteArray &Url, const QString &FileName, QString *Error)
{
    // Cleared first, so that false with an empty Error can only mean an empty Url. Failures are
    // neither logged nor shown here.
    if (Error)
        Error->clear();
    if (Url.isEmpty())
        return false;
    hostchannel::ExchangeLock lock;
    if (!lock.acquired()) {
        if (Error)
            *Error = QString::fromLatin1(hostchannel::ExchangeRefused);
        return false;
    }
    return filetransfer::httpGet(Url, FileName, Error);
}

void TDM::ShowHtml(QTextBrowser *Browser, const QByteArray &Html)
{
    if (!Browser)
        return;
    // With this off a click on a link no longer makes the browser load its target.
    Browser->setOpenLinks(false);
    Browser->setOpenExternalLinks(false);
    // Must be in place before setHtml, which is when the document asks for its resources. It is
    // swapped in once per browser, which owns it as its parent; later calls find it and keep it.
    if (!dynamic_cast<RefusingDocument *>(Browser->document()))
        Browser->setDocument(new RefusingDocument(Browser));
    Browser->clear();
    Browser->setHtml(QString::fromLatin1(Html));
}

QString TDM::ResizeJpeg(const QString &FileName)
{
    constexpr int LongerSide = 1024;
    constexpr int Quality = 90;
    QImage image;
    if (!image.load(FileName, "JPG"))
        return {};
    const int longer = std::max(image.width(), image.height());
    if (longer <= 0)
        return {};
    // Brings the longer side to 1024 in either direction: 3000 x 2000 becomes 1024 x 683, and 512
    // x 256 is enlarged to 1024 x 512.
    const double factor = double(LongerSide) / longer;
    // The lower bound of 1 keeps very narrow pictures alive: for 5000 x 1 the height would round
    // to 0 and leave no image. The ratio is already in both sizes, hence IgnoreAspectRatio.
    const QImage scaled = image.scaled(std::max(1, qRound(image.width() * factor)),
                                       std::max(1, qRound(image.height() * factor)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QString target = withExtension(FileName, QStringLiteral(".JPG"));
    return saveJpeg(scaled, target, Quality) ? target : QString();
}

QString TDM::ConvertPngToJpeg(const QString &FileName)
{
    constexpr int Quality = 50;
    // The last three characters are replaced below without looking for a dot, so the name must
    // have at least that many.
    if (FileName.size() < 3)
        return {};
    // The folder the picture was chosen from (for a bare name, the current folder).
    const QDir folder = QFileInfo(FileName).absoluteDir();
    const QStringList pngs = folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::NoSort);
    if (pngs.isEmpty())
        return {};
    QImage image;
    if (!image.load(FileName, "PNG"))
        return {};
    // The dot is kept from the old name: "photo.png" becomes "photo.jpg" in the same folder,
    // replacing a file of that name.
    const QString target = FileName.left(FileName.size() - 3) + QStringLiteral("jpg");
    return saveJpeg(image, target, Quality) ? target : QString();
}
