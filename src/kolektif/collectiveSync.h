#pragma once

// The collective lists kept in step with the host through "510" requests on DM: the single
// requests the screens and the push send (each Sync routine true when field 39 was "00"), the
// next collector id, and the synchronisation (push, then the pulls that replace the tables).
// They run in the GUI thread with the busy window on; failures are shown to the cashier here,
// callers only read the result.

#include <QByteArray>
#include <QList>
#include <QString>

// Field 48 of each request (product and ids as stored, texts blank-padded and cut).
QByteArray CollectiveAddCollectorData(const QByteArray &CollectorId, const QByteArray &Name,
                                      const QByteArray &ProductCode);
QByteArray CollectiveDeleteCollectorData(const QByteArray &CollectorId,
                                         const QByteArray &ProductCode);
QByteArray CollectiveAddMemberData(const QByteArray &CollectorId, const QByteArray &CustomerId,
                                   const QByteArray &Name, const QByteArray &ProductCode,
                                   const QByteArray &Reserved);
QByteArray CollectiveAddLabourMemberData(const QList<QByteArray> &Row);
// "007" for the labour category "999981", else "005".
QByteArray CollectiveDeleteMemberData(const QByteArray &CollectorId, const QByteArray &CustomerId,
                                      const QByteArray &ProductCode);

// Each Sync routine: up to three tries (an empty answer is a failed try, its message shown by
// the exchange), stopping at "00". The member routines then show "SINKRONISASI ANGGOTA
// KOLEKTIF <id> GAGAL." on failure; the collector routines show nothing.
bool SyncAddCollector(const QByteArray &CollectorId, const QByteArray &Name,
                      const QByteArray &ProductCode);
bool SyncDeleteCollector(const QByteArray &CollectorId, const QByteArray &ProductCode);
bool SyncAddMember(const QByteArray &CollectorId, const QByteArray &CustomerId,
                   const QByteArray &Name, const QByteArray &ProductCode,
                   const QByteArray &Reserved);
// Row: the 11 texts of a labour-member row as the tables give them (LabourMembersWithStatus).
bool SyncAddLabourMember(const QList<QByteArray> &Row);
// A customer id (NIK) blank after trimming sends nothing and gives false, without a message.
bool SyncDeleteMember(const QByteArray &CollectorId, const QByteArray &CustomerId,
                      const QByteArray &ProductCode);

// The collector id to offer for the next registration in the category: PaymentPointId and the
// host's highest sequence plus one, three digits. Empty when the host refused or could not be
// asked (the reason shown), or when the next sequence would leave 1 to 999.
QByteArray NextCollectorId(const QByteArray &ProductCode);
// The same; *Exhausted tells an empty result because the category has used its last sequence
// (the list screens stay open without registration) from a refusal or a failed exchange.
QByteArray NextCollectorId(const QByteArray &ProductCode, bool *Exhausted);

// Sends every local change in order (collectors added, deleted; members added; labour members
// added; members deleted; labour members deleted), each list read once; a row whose request
// succeeded goes to status 0 (an add) or leaves the table (a delete), a failed one keeps its
// status. Folder: the tables' folder (empty: ExeFolder()).
void PushCollectiveChanges(const QString &Folder = QString());

// The synchronisation: "processing Kolektif" in the activity log, the push, then the pull of
// collectors and members ("001") and, whatever that gave, of labour members ("010"). A pull
// replaces only its own tables and keeps the rows the host has not confirmed (status 1 or 2);
// a refused, failed, cut or empty pull changes nothing (all but the empty one are shown). The
// busy window is up to the end. An exchange that fails (its box shown) ends the synchronisation
// there: what is left waits for the next one (ServerLost, no text of its own). Holds a CollectiveWorkScope: while other collective work is
// under way it does nothing but a program-log line and gives false; true when it ran.
bool ProcessCollective(const QString &Folder = QString());

// The synchronisation a collective screen runs as it loads its lists: when the tables are
// missing, or (FirstLoad: the screen's first load) were never filled by the host, as at a new
// point. True when it ran.
bool SynchroniseUnfilledTables(bool FirstLoad, const QString &Folder = QString());

// How the last synchronisation of this run ended, and the cashier's words for it.
enum class CollectiveSyncEnd { NotRun, Busy, Synchronised, ListsNotTaken, ServerLost };
CollectiveSyncEnd LastCollectiveSync();
QByteArray collectiveSyncEndText(CollectiveSyncEnd End);
