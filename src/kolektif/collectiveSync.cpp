#include "kolektif/collectiveSync.h"

#include "common/collectiveWork.h"
#include "common/u_EMessage.h"
#include "common/vkLogging.h"
#include "common/uLoginState.h"
#include "host/adminCodes.h"
#include "host/classIsoZUV.h"
#include "host/u_DM.h"
#include "host/uHostAuth.h"
#include "host/u_ProsesThread.h"
#include "kolektif/collectiveLists.h"
#include "kolektif/localTables.h"
#include "platform/uSystem.h"
#include "vkunit/vkStrings.h"
#include "vkunit/vkUtility.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace
{

constexpr char InfoCode[] = "U03:I-TR";
constexpr quint8 InfoNumber = 100;
constexpr char LabourCategory[] = "999981";
constexpr char MultibillerCategory[] = "XXXXXX";
constexpr int SyncTries = 3;
constexpr int HighestSequence = 999;

QByteArray product(const QByteArray &code)
{
    return PadRight(NormalizeKey(code), 6);
}

// A member's category on the host. Multibiller members are stored under the product they were
// checked with, so that pay-all can route them, but the host keeps them under the category.
QByteArray memberCategory(const QByteArray &storedCode)
{
    const QByteArray code = NormalizeKey(storedCode);
    if (code == "100301" || code == "900001" || code == LabourCategory)
        return code;
    return MultibillerCategory;
}

QByteArray stored(const QByteArray &key, int width)
{
    return PadRight(NormalizeKey(key), width);
}

// Field 39 of an exchange answer ("XX" + body); empty when nothing came back.
QByteArray answerCode(const QByteArray &answer)
{
    if (answer.size() <= 2)
        return QByteArray();
    TIsoZUV m;
    m.Unpack(answer.mid(2));
    return m.GetBit(39);
}

// Set when an exchange of the push failed and has shown its box: the server is not there, so
// the rest of the push (and the pull after it) waits for the next synchronisation instead of
// showing the same failure again for every try and every row. The rows keep their status.
bool serverLost = false;

enum class SyncSend { Done, Refused, ServerLost };

SyncSend sendWithTries(const QByteArray &data48)
{
    for (int i = 0; i < SyncTries; ++i) {
        QByteArray answer;
        const ExchangeFailure failure =
            dataModule().SendAdminRequest(data48, AdminCode::Collective, true, answer);
        if (TDM::AdminFailureShown(failure)) {
            serverLost = true;
            return SyncSend::ServerLost;
        }
        if (answerCode(answer) == "00")
            return SyncSend::Done;
    }
    return SyncSend::Refused;
}

bool memberSync(const QByteArray &data48, const QByteArray &shownId)
{
    const SyncSend sent = sendWithTries(data48);
    if (sent == SyncSend::Refused)
        ShowMessageCode(InfoCode, InfoNumber,
                        "SINKRONISASI ANGGOTA KOLEKTIF " + shownId + " GAGAL.");
    return sent == SyncSend::Done;
}

// A pull's list file: nothing when the host refused (field 62 shown), nothing came back (the
// exchange showed why) or the file could not be fetched (shown here: a name with a path, a cut
// transfer).
std::optional<QByteArray> fetchList(const char *subCode, const QByteArray &fetchFailed)
{
    QByteArray answer;
    const ExchangeFailure failure =
        dataModule().SendReportRequest(subCode, AdminCode::Collective, answer);
    if (TDM::AdminFailureShown(failure))
        serverLost = true;
    if (answer.trimmed().size() <= 2)
        return std::nullopt;
    TIsoZUV m;
    m.Unpack(answer.mid(2));
    if (m.GetBit(39) != "00") {
        ShowMessageCode(InfoCode, InfoNumber, m.GetBit(62));
        return std::nullopt;
    }
    QByteArray text;
    if (!dataModule().DownloadReportFile(m.GetBit(62), text)) {
        ShowMessageCode(InfoCode, InfoNumber, fetchFailed);
        return std::nullopt;
    }
    return text;
}

CollectiveSyncEnd lastEnd = CollectiveSyncEnd::NotRun;

const QByteArray NotStored = "DAFTAR KOLEKTIF GAGAL DISIMPAN,\r\nCOBA ULANGI KEMBALI.";

// The collectors and members into Lists; true when the host gave its lists (an empty list file:
// it has none, and the tables stay as they are).
bool pullCollectorsAndMembers(CollectiveLists &Lists)
{
    const auto text =
        fetchList("001", "GAGAL MENGAMBIL DAFTAR KOLEKTIF,\r\nCOBA ULANGI KEMBALI.");
    if (!text)
        return false;
    if (text->isEmpty())
        return true;
    // Parsed whole before anything is written: a cut file changes nothing.
    const CollectorMemberLists lists = parseCollectorMemberList(*text);
    if (!lists.complete) {
        ShowMessageCode(InfoCode, InfoNumber,
                        "DAFTAR KOLEKTIF YANG DI TERIMA TIDAK LENGKAP,\r\nCOBA ULANGI KEMBALI.");
        return false;
    }
    Lists.collectors = lists.collectors;
    Lists.members = lists.members;
    return true;
}

void pullLabourMembers(CollectiveLists &Lists)
{
    const auto text = fetchList(
        "010", "GAGAL MENGAMBIL DAFTAR ANGGOTA BPJS KETENAGAKERJAAN,\r\nCOBA ULANGI KEMBALI.");
    if (text && !text->isEmpty())
        Lists.labour = parseLabourMemberList(*text);
}

QList<QByteArray> fields(const QByteArray &row)
{
    return row.split('|');
}

} // namespace

QByteArray CollectiveAddCollectorData(const QByteArray &CollectorId, const QByteArray &Name,
                                      const QByteArray &ProductCode)
{
    return "002" + product(ProductCode) + stored(CollectorId, 12) + PadRight(Name, 25);
}

QByteArray CollectiveDeleteCollectorData(const QByteArray &CollectorId,
                                         const QByteArray &ProductCode)
{
    return "003" + product(ProductCode) + stored(CollectorId, 12);
}

QByteArray CollectiveAddMemberData(const QByteArray &CollectorId, const QByteArray &CustomerId,
                                   const QByteArray &Name, const QByteArray &ProductCode,
                                   const QByteArray &Reserved)
{
    return "004" + memberCategory(ProductCode) + stored(CollectorId, 12) + stored(CustomerId, 20) +
           PadRight(Name, 30) + PadRight(Reserved, 32);
}

QByteArray CollectiveAddLabourMemberData(const QList<QByteArray> &Row)
{
    QByteArray data = "006";
    for (const QByteArray &text : Row)
        data += text + "|";
    return data;
}

QByteArray CollectiveDeleteMemberData(const QByteArray &CollectorId, const QByteArray &CustomerId,
                                      const QByteArray &ProductCode)
{
    if (NormalizeKey(ProductCode) == LabourCategory)
        return QByteArray("007") + LabourCategory + stored(CollectorId, 12) +
               stored(CustomerId, 20);
    return "005" + memberCategory(ProductCode) + stored(CollectorId, 12) +
           stored(CustomerId, 20);
}

bool SyncAddCollector(const QByteArray &CollectorId, const QByteArray &Name,
                      const QByteArray &ProductCode)
{
    return sendWithTries(CollectiveAddCollectorData(CollectorId, Name, ProductCode)) ==
           SyncSend::Done;
}

bool SyncDeleteCollector(const QByteArray &CollectorId, const QByteArray &ProductCode)
{
    return sendWithTries(CollectiveDeleteCollectorData(CollectorId, ProductCode)) ==
           SyncSend::Done;
}

bool SyncAddMember(const QByteArray &CollectorId, const QByteArray &CustomerId,
                   const QByteArray &Name, const QByteArray &ProductCode,
                   const QByteArray &Reserved)
{
    return memberSync(
        CollectiveAddMemberData(CollectorId, CustomerId, Name, ProductCode, Reserved),
        NormalizeKey(CustomerId));
}

bool SyncAddLabourMember(const QList<QByteArray> &Row)
{
    return memberSync(CollectiveAddLabourMemberData(Row), NormalizeKey(Row.value(1)));
}

bool SyncDeleteMember(const QByteArray &CollectorId, const QByteArray &CustomerId,
                      const QByteArray &ProductCode)
{
    if (NormalizeKey(CustomerId).isEmpty())
        return false;
    return memberSync(CollectiveDeleteMemberData(CollectorId, CustomerId, ProductCode),
                      NormalizeKey(CustomerId));
}

QByteArray NextCollectorId(const QByteArray &ProductCode)
{
    return NextCollectorId(ProductCode, nullptr);
}

QByteArray NextCollectorId(const QByteArray &ProductCode, bool *Exhausted)
{
    if (Exhausted)
        *Exhausted = false;
    QByteArray answer;
    dataModule().SendAdminRequest("008" + product(ProductCode) + PaymentPointId + "000",
                         AdminCode::Collective, true, answer);
    if (answer.size() <= 2)
        return QByteArray();
    TIsoZUV m;
    m.Unpack(answer.mid(2));
    QByteArray code = "99";
    QByteArray text = ReplyCheckFailedText;
    if (CheckReplyTerminal(m.GetBit(42)) && CheckReplyDailyCode(m.GetBit(45))) {
        code = m.GetBit(39);
        text = m.GetBit(120);
    }
    if (code != "00") {
        ShowMessageCode(InfoCode, InfoNumber, text);
        return QByteArray();
    }
    // The sequence has three digits: past 999 the padding would cut the number to an id that
    // is already in use.
    const qint64 next = qint64(ToInt(text)) + 1;
    if (next < 1 || next > HighestSequence) {
        if (Exhausted)
            *Exhausted = next > HighestSequence;
        ShowMessageCode(InfoCode, InfoNumber,
                        "NOMOR URUT KOLEKTOR TIDAK TERSEDIA (" + text.trimmed() + ").");
        return QByteArray();
    }
    return PaymentPointId + ZeroPad(QByteArray::number(next), 3);
}

void PushCollectiveChanges(const QString &Folder)
{
    serverLost = false;
    for (const QByteArray &row : CollectorsWithStatus(StatusAdded, Folder)) {
        if (serverLost)
            return;
        const QList<QByteArray> f = fields(row); // id|nama|pcode
        if (SyncAddCollector(f.value(0), f.value(1), f.value(2)))
            SetCollectorStatus(f.value(0), StatusInStep, Folder);
    }
    for (const QByteArray &row : CollectorsWithStatus(StatusDeleted, Folder)) {
        if (serverLost)
            return;
        const QList<QByteArray> f = fields(row);
        if (SyncDeleteCollector(f.value(0), f.value(2)))
            DeleteCollectorRow(f.value(0), Folder);
    }
    {
        // One opening of the table for every member sent, not one per member.
        MemberStatusWriter members(Folder);
        for (const QByteArray &row : MembersWithStatus(StatusAdded, Folder)) {
            if (serverLost)
                return;
            const QList<QByteArray> f = fields(row); // idkolektor|idpel|nama|pcode|reserved_1
            if (SyncAddMember(f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)))
                members.set(f.value(0), f.value(1), f.value(3), StatusInStep);
        }
    }
    for (const QByteArray &row : LabourMembersWithStatus(StatusAdded, Folder)) {
        if (serverLost)
            return;
        const QList<QByteArray> f = fields(row); // the 11 fields
        if (SyncAddLabourMember(f))
            SetLabourMemberStatus(f.value(0), f.value(1), StatusInStep, Folder);
    }
    for (const QByteArray &row : MembersWithStatus(StatusDeleted, Folder)) {
        if (serverLost)
            return;
        const QList<QByteArray> f = fields(row);
        if (SyncDeleteMember(f.value(0), f.value(1), f.value(3)))
            DeleteMemberRow(f.value(0), f.value(1), f.value(3), Folder);
    }
    for (const QByteArray &row : LabourMembersWithStatus(StatusDeleted, Folder)) {
        if (serverLost)
            return;
        const QList<QByteArray> f = fields(row);
        if (SyncDeleteMember(f.value(0), f.value(1), LabourCategory))
            DeleteLabourMemberRow(f.value(0), f.value(1), Folder);
    }
}

bool ProcessCollective(const QString &Folder)
{
    // A queued click or the idle lock while a synchronisation waits on the host would push
    // the same rows again.
    const CollectiveWorkScope work;
    if (!work.held()) {
        WriteLog("ProcessCollective: not started, other collective work is under way");
        lastEnd = CollectiveSyncEnd::Busy;
        return false;
    }
    LogActivity("processing Kolektif");
    const BusyWindowScope busy;
    lastEnd = CollectiveSyncEnd::ListsNotTaken;
    try {
        PushCollectiveChanges(Folder);
        if (serverLost) {
            LogActivity("processing Kolektif: stopped, the administration server did not answer");
            lastEnd = CollectiveSyncEnd::ServerLost;
            return true;
        }
        // Both lists first, then the three tables in one step: never one new and one old.
        CollectiveLists lists;
        bool taken = pullCollectorsAndMembers(lists);
        if (!serverLost)
            pullLabourMembers(lists);
        if (!taken && serverLost) {
            lastEnd = CollectiveSyncEnd::ServerLost;
            return true;
        }
        if (!ReplaceCollectiveTables(lists, Folder)) {
            ShowMessageCode(InfoCode, InfoNumber, NotStored);
            taken = false;
        }
        if (taken) {
            MarkCollectiveTablesSynchronised(Folder);
            lastEnd = CollectiveSyncEnd::Synchronised;
        }
    } catch (const std::exception &e) {
        WriteLog("ProcessCollective: stopped: " + QByteArray(e.what()));
    }
    return true;
}

bool SynchroniseUnfilledTables(bool FirstLoad, const QString &Folder)
{
    const QString folder = Folder.isEmpty() ? ExeFolder() : Folder;
    const bool missing = !QFileInfo::exists(
        QDir(folder).filePath(QString::fromLatin1(CollectorTableName)));
    // Tables that exist but were never filled by the host (start-up makes them empty).
    if (!missing && !(FirstLoad && !CollectiveTablesSynchronised(Folder)))
        return false;
    return ProcessCollective(Folder);
}

CollectiveSyncEnd LastCollectiveSync()
{
    return lastEnd;
}

QByteArray collectiveSyncEndText(CollectiveSyncEnd End)
{
    switch (End) {
    case CollectiveSyncEnd::Synchronised:
        return "SINKRONISASI DATA KOLEKTIF SELESAI.";
    case CollectiveSyncEnd::ListsNotTaken:
        return "SINKRONISASI DATA KOLEKTIF TIDAK SELESAI:\r\nDAFTAR KOLEKTOR DAN PELANGGAN BELUM "
               "DIPERBARUI, COBA ULANGI KEMBALI.";
    case CollectiveSyncEnd::Busy:
        return "SINKRONISASI TIDAK DIJALANKAN:\r\nPROSES KOLEKTIF LAIN SEDANG BERJALAN.";
    case CollectiveSyncEnd::NotRun:
    case CollectiveSyncEnd::ServerLost: // the exchange's box has said it
        break;
    }
    return {};
}
