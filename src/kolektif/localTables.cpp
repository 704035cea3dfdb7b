#include "kolektif/localTables.h"

#include "common/uLoginState.h"
#include "common/vkLogging.h"
#include "kolektif/dbfTable.h"
#include "kolektif/legacyBankFiles.h"
#include "platform/uSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <QSaveFile>
#include <QSet>

#include <cstdio>
#include <functional>
#include <list>
#include <optional>

namespace
{

struct TableDef {
    const char *fileName;
    QList<DbfField> fields;
};

enum CollectorColumn { C_ID, C_NAMA, C_PCODE, C_STATUS };
enum MemberColumn { M_IDKOLEKTOR, M_IDPEL, M_NAMA, M_PCODE, M_LUNAS, M_STATUS, M_RESERVED };
enum LabourColumn {
    L_IDKOLEKTOR,
    L_NIK,
    L_NAMA,
    L_JHT,
    L_PERIODE,
    L_GAJI,
    L_IDPROV,
    L_IDKAB,
    L_JAMAKHIR,
    L_JAMAWAL,
    L_PEKERJAAN,
    L_STATUS
};
constexpr int LabourRowFields = 11; // every column but the status

const TableDef &collectorTable()
{
    static const TableDef def{
        CollectorTableName,
        {{"ID", 'C', 15}, {"NAMA", 'C', 30}, {"PCODE", 'C', 6}, {"STATUS", 'N', 9}}};
    return def;
}

const TableDef &memberTable()
{
    static const TableDef def{MemberTableName,
                              {{"IDKOLEKTOR", 'C', 15},
                               {"IDPEL", 'C', 20},
                               {"NAMA", 'C', 30},
                               {"PCODE", 'C', 6},
                               {"LUNAS", 'L', 1},
                               {"STATUS", 'N', 9},
                               {"RESERVED_1", 'C', 32}}};
    return def;
}

const TableDef &labourTable()
{
    static const TableDef def{LabourMemberTableName,
                              {{"IDKOLEKTOR", 'C', 15},
                               {"NIK", 'C', 16},
                               {"NAMA", 'C', 30},
                               {"JHT", 'L', 1},
                               {"PERIODE", 'N', 9},
                               {"GAJI", 'N', 9},
                               {"ID_PROV", 'C', 6},
                               {"ID_KAB", 'C', 10},
                               {"JAM_AKHIR", 'C', 5},
                               {"JAM_AWAL", 'C', 5},
                               {"PEKERJAAN", 'C', 30},
                               {"STATUS", 'N', 9}}};
    return def;
}

QString tablesFolder(const QString &folder)
{
    return folder.isEmpty() ? ExeFolder() : folder;
}

QString tablePath(const TableDef &def, const QString &folder)
{
    return QDir(tablesFolder(folder)).filePath(QString::fromLatin1(def.fileName));
}

// Every problem of the legacy import goes to the program log from here.
void logImportProblem(const QByteArray &text)
{
    WriteLog("ImportLegacyBankFiles: " + text);
}

QByteArray yesNo(bool value)
{
    return value ? "True" : "False";
}

QByteArray logicalValue(bool value)
{
    return value ? "T" : "F";
}

// One of the three tables, opened with its columns found by name, so that a table whose
// fields lie in another order is still read and written right. A table without the expected
// fields counts as unreadable.
class LocalTable
{
public:
    LocalTable(const TableDef &def, const QString &folder, bool forWrite) : m_def(def)
    {
        const QString path = tablePath(def, folder);
        if (!(forWrite ? m_table.openForWrite(path) : m_table.openForRead(path)))
            return;
        for (const DbfField &f : def.fields) {
            const int at = m_table.fieldIndex(f.name);
            if (at < 0 || m_table.fields()[at].type != f.type) {
                m_table.close();
                return;
            }
            m_columns.append(at);
            m_inOrder = m_inOrder && at == m_columns.size() - 1;
        }
        m_inOrder = m_inOrder && m_columns.size() == m_table.fields().size();
        m_ok = true;
    }

    bool ok() const { return m_ok; }
    DbfError error() const { return m_table.error(); }
    int rows() const { return m_ok ? m_table.recordCount() : 0; }
    bool live(int row) const { return !m_table.isDeleted(row); }
    QByteArray text(int row, int column) const { return m_table.value(row, m_columns[column]); }
    qint64 number(int row, int column) const { return m_table.number(row, m_columns[column]); }
    bool logical(int row, int column) const { return m_table.logical(row, m_columns[column]); }

    // A column as the screens see it: numbers in decimal, logicals as "True"/"False".
    QByteArray shown(int row, int column) const
    {
        switch (m_def.fields[column].type) {
        case 'N':
            return QByteArray::number(number(row, column));
        case 'L':
            return yesNo(logical(row, column));
        default:
            return text(row, column);
        }
    }

    QByteArray joined(int row, std::initializer_list<int> columns) const
    {
        QList<QByteArray> parts;
        for (int c : columns)
            parts.append(shown(row, c));
        return parts.join('|');
    }

    bool encode(const QList<QByteArray> &values, QByteArray *record)
    {
        return m_table.encodeRecord(inFileOrder(values), record);
    }
    bool append(const QList<QByteArray> &values) { return m_table.append(inFileOrder(values)); }
    bool stageAppendAll(const QList<QList<QByteArray>> &rows, const QString &stagedPath)
    {
        QList<QList<QByteArray>> ordered;
        for (const auto &values : rows)
            ordered.append(inFileOrder(values));
        return m_table.stageAppendAll(ordered, stagedPath);
    }
    bool commitStaged(const QString &stagedPath) { return m_table.commitStaged(stagedPath); }
    bool stageReplaceAll(const QList<QList<QByteArray>> &rows, const QString &stagedPath)
    {
        QList<QList<QByteArray>> ordered;
        ordered.reserve(rows.size());
        for (const auto &values : rows)
            ordered.append(inFileOrder(values));
        return m_table.stageReplaceAll(ordered, stagedPath);
    }
    bool setNumber(int row, int column, qint64 value)
    {
        return m_table.setValue(row, m_columns[column], QByteArray::number(value));
    }
    bool packWithout(int row) { return m_table.pack(row); }
    bool replaceAll(const QList<QList<QByteArray>> &rows)
    {
        QList<QList<QByteArray>> ordered;
        ordered.reserve(rows.size());
        for (const auto &values : rows)
            ordered.append(inFileOrder(values));
        return m_table.replaceAll(ordered);
    }
    // Every column of a row as the encoder takes it back.
    QList<QByteArray> values(int row) const
    {
        QList<QByteArray> out;
        for (int c = 0; c < m_columns.size(); ++c) {
            switch (m_def.fields[c].type) {
            case 'N':
                out.append(QByteArray::number(number(row, c)));
                break;
            case 'L':
                out.append(logicalValue(logical(row, c)));
                break;
            default:
                out.append(text(row, c));
            }
        }
        return out;
    }

private:
    QList<QByteArray> inFileOrder(const QList<QByteArray> &values) const
    {
        // A table of the definition's own columns in its order takes the values as they are.
        if (m_inOrder && values.size() == m_columns.size())
            return values;
        QList<QByteArray> out(m_table.fields().size());
        for (int i = 0; i < m_columns.size() && i < values.size(); ++i)
            out[m_columns[i]] = values[i];
        for (int i = 0; i < out.size(); ++i) {
            if (!m_columns.contains(i) && m_table.fields()[i].type == 'L')
                out[i] = "F";
        }
        return out;
    }

    const TableDef &m_def;
    DbfTable m_table;
    QList<int> m_columns;
    bool m_inOrder = true; // m_columns are the file's columns one to one
    bool m_ok = false;
};

// Reads: every live row for which Keep holds, shown by Show.
template <typename Keep, typename Show>
QList<QByteArray> listRows(const TableDef &def, const QString &folder, Keep keep, Show show)
{
    QList<QByteArray> out;
    LocalTable t(def, folder, false);
    for (int row = 0; row < t.rows(); ++row) {
        if (t.live(row) && keep(t, row))
            out.append(show(t, row));
    }
    return out;
}

// Status changes: the first (or, with All, every) live row for which Match holds.
template <typename Match>
bool setStatus(const TableDef &def, int statusColumn, int status, bool all, const QString &folder,
               Match match)
{
    LocalTable t(def, folder, true);
    bool changed = false;
    for (int row = 0; row < t.rows(); ++row) {
        if (!t.live(row) || !match(t, row))
            continue;
        if (!t.setNumber(row, statusColumn, status))
            return changed;
        changed = true;
        if (!all)
            break;
    }
    return changed;
}

// Row deletes: the first live row for which Match holds, removed by packing the table.
template <typename Match> bool deleteRow(const TableDef &def, const QString &folder, Match match)
{
    LocalTable t(def, folder, true);
    for (int row = 0; row < t.rows(); ++row) {
        if (t.live(row) && match(t, row))
            return t.packWithout(row);
    }
    return false;
}

QByteArray labourRowText(const LocalTable &t, int row)
{
    return t.joined(row, {L_IDKOLEKTOR, L_NIK, L_NAMA, L_JHT, L_PERIODE, L_GAJI, L_IDPROV, L_IDKAB,
                          L_JAMAKHIR, L_JAMAWAL, L_PEKERJAAN});
}

std::optional<QList<QByteArray>> collectorValues(const QByteArray &collectorId,
                                                 const QByteArray &name,
                                                 const QByteArray &productCode, int status)
{
    const QByteArray id = NormalizeKey(collectorId);
    const QByteArray nama = NormalizeKey(name);
    const QByteArray pcode = NormalizeKey(productCode);
    if (id.size() != 12 || nama.isEmpty() || pcode.isEmpty())
        return std::nullopt;
    return QList<QByteArray>{id, nama, pcode, QByteArray::number(status)};
}

std::optional<QList<QByteArray>> memberValues(const QByteArray &collectorId,
                                              const QByteArray &customerId, const QByteArray &name,
                                              const QByteArray &productCode,
                                              const QByteArray &reserved, bool paid, int status)
{
    const QByteArray id = NormalizeKey(collectorId);
    const QByteArray idpel = NormalizeKey(customerId);
    const QByteArray pcode = NormalizeKey(productCode);
    if (id.size() != 12 || idpel.isEmpty() || pcode.isEmpty())
        return std::nullopt;
    return QList<QByteArray>{id,
                             idpel,
                             NormalizeKey(name),
                             pcode,
                             logicalValue(paid),
                             QByteArray::number(status),
                             NormalizeKey(reserved)};
}

QByteArray decimalOrThrow(const QByteArray &text, const char *what)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || text.contains(' '))
        throw TableConversionError(std::string("'") + text.toStdString() +
                                   "' is not a valid integer value for " + what);
    return QByteArray::number(value);
}

// The values of a labour row (see AddLabourMember); throws TableConversionError.
std::optional<QList<QByteArray>> labourValues(const QList<QByteArray> &row, int status)
{
    if (row.size() != LabourRowFields)
        return std::nullopt;
    QList<QByteArray> values;
    for (const QByteArray &text : row)
        values.append(NormalizeKey(text));
    if (values[L_IDKOLEKTOR].size() != 12 || values[L_NIK].size() != 16)
        return std::nullopt;

    if (values[L_JHT] == "TRUE")
        values[L_JHT] = "T";
    else if (values[L_JHT] == "FALSE")
        values[L_JHT] = "F";
    else
        throw TableConversionError("'" + values[L_JHT].toStdString() +
                                   "' is not a valid boolean value");
    values[L_PERIODE] = decimalOrThrow(values[L_PERIODE], "periode");
    values[L_GAJI] = decimalOrThrow(values[L_GAJI], "gaji");
    values.append(QByteArray::number(status));
    return values;
}

QByteArray keyOf(const QList<QByteArray> &values, const QList<int> &columns)
{
    QByteArray key;
    for (int c : columns)
        key += NormalizeKey(values.value(c)) + '\x1f';
    return key;
}

// The pull's replacement of one table: the rows of status other than 0 kept as they are, then
// the host's rows (already turned into values at status 0) whose key no kept row has.
// A pull's list for one table: the host's rows, keyed by KeyColumns.
struct PulledTable {
    const TableDef *def = nullptr;
    int statusColumn = 0;
    QList<int> keyColumns;
    QList<QList<QByteArray>> hostValues;
};

QString stagedSyncPath(const TableDef &def, const QString &folder)
{
    return tablePath(def, folder) + QStringLiteral(".sync");
}

QString commitMarkPath(const QString &folder)
{
    return QDir(tablesFolder(folder)).filePath(QStringLiteral("DATA_SYNC.commit"));
}

std::function<void()> tableCommitHook;

// The rows a pull leaves in an open table: those the host has not confirmed (status 1 or 2),
// then the host's rows whose key none of them holds.
QList<QList<QByteArray>> pulledRows(LocalTable &t, const PulledTable &pull)
{
    QList<QList<QByteArray>> rows;
    QSet<QByteArray> pending;
    for (int row = 0; row < t.rows(); ++row) {
        if (!t.live(row) || t.number(row, pull.statusColumn) == StatusInStep)
            continue;
        rows.append(t.values(row));
        pending.insert(keyOf(rows.last(), pull.keyColumns));
    }
    QByteArray record;
    for (const QList<QByteArray> &values : pull.hostValues) {
        if (!pending.isEmpty() && pending.contains(keyOf(values, pull.keyColumns)))
            continue;
        if (!t.encode(values, &record))
            continue; // a value that does not fit its field: as an append would refuse it
        rows.append(values);
    }
    return rows;
}

// Replaces the pulled tables as one step: every new table is written whole beside its old one,
// then the commit mark goes to the disk, then each is renamed over its table and the mark goes.
// A stop before the mark leaves every table as it was; a stop after it is completed by
// RecoverLocalTables at the next start. The tables stay locked from the first write to the last
// rename, so no writer sees one new and another old.
bool replaceTogether(const QList<PulledTable> &pulls, const QString &folder)
{
    CreateLocalTables(folder);
    std::list<LocalTable> open;
    QStringList staged;
    const auto giveUp = [&staged](const QByteArray &Line) {
        for (const QString &path : std::as_const(staged))
            QFile::remove(path);
        WriteLog("Kolektif: " + Line + "; lists not stored");
        return false;
    };
    for (const PulledTable &pull : pulls) {
        const QString path = tablePath(*pull.def, folder);
        open.emplace_back(*pull.def, folder, true);
        if (!open.back().ok() && open.back().error() != DbfError::Busy) {
            // Unreadable: nothing pending can be read from it, and the host's lists replace it.
            WriteLog(QByteArray("Kolektif: ") + pull.def->fileName + " unreadable, made anew");
            open.pop_back();
            DbfTable::create(path, pull.def->fields);
            open.emplace_back(*pull.def, folder, true);
        }
        if (!open.back().ok())
            return giveUp(QByteArray(pull.def->fileName) + " cannot be opened");
        const QString stagedPath = stagedSyncPath(*pull.def, folder);
        staged.append(stagedPath);
        if (!open.back().stageReplaceAll(pulledRows(open.back(), pull), stagedPath))
            return giveUp(QByteArray(pull.def->fileName) + " cannot be written");
    }
    {
        QSaveFile mark(commitMarkPath(folder));
        if (!mark.open(QIODevice::WriteOnly) || mark.write("1") != 1 || !mark.commit())
            return giveUp("the commit mark cannot be written");
    }
    if (tableCommitHook)
        tableCommitHook();
    bool all = true;
    auto table = open.begin();
    for (const QString &stagedPath : std::as_const(staged))
        all = (table++)->commitStaged(stagedPath) && all;
    if (all)
        QFile::remove(commitMarkPath(folder));
    else
        WriteLog("Kolektif: a pulled table could not be put in place; the next start does it");
    return all;
}

// Appends Values and then removes the first live row for which Match held before, in one
// opening of the table. Appended first: a stop between the two steps leaves both rows, never
// neither.
template <typename Match>
bool appendReplacing(const TableDef &def, const QString &folder, const QList<QByteArray> &values,
                     Match match)
{
    LocalTable t(def, folder, true);
    if (!t.ok())
        return false;
    int replaced = -1;
    for (int row = 0; row < t.rows(); ++row) {
        if (t.live(row) && match(t, row)) {
            replaced = row;
            break;
        }
    }
    if (!t.append(values))
        return false;
    if (replaced >= 0 && !t.packWithout(replaced))
        WriteLog(QByteArray("StoreMember: the replaced row stays in ") + def.fileName);
    return true;
}

bool readWholeFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

LegacyImportStepHook importStepHook = nullptr;

void importStep(LegacyImportStep step, const QString &legacyPath)
{
    if (importStepHook)
        importStepHook(step, QFileInfo(legacyPath).fileName().toLatin1());
}

// The table with the imported rows, written whole before the legacy file goes.
QString stagedImportPath(const TableDef &def, const QString &folder)
{
    return tablePath(def, folder) + QStringLiteral(".import");
}

// The import's one decisive step is the legacy file's deletion, made while the whole new
// table waits beside the old one: a stop before it leaves the table as it was and the file to
// import again; a stop after it leaves the new table to be put in place at the next start.
void finishInterruptedImport(const TableDef &def, const QString &folder, const QString &legacyPath)
{
    const QString staged = stagedImportPath(def, folder);
    if (!QFileInfo::exists(staged))
        return;
    const QByteArray legacyName = QFileInfo(legacyPath).fileName().toLatin1();
    if (QFileInfo::exists(legacyPath)) {
        QFile::remove(staged);
        logImportProblem(legacyName + " imported again: the last import stopped before it ended");
        return;
    }
    LocalTable t(def, folder, true);
    if (!t.ok() || !t.commitStaged(staged)) {
        logImportProblem(legacyName + " rows not yet in " + def.fileName +
                         ": the table cannot be written");
        return;
    }
    logImportProblem(legacyName + " import finished: it had stopped before it ended");
}

// Appends the rows that fit, all at once (see finishInterruptedImport).
void importRows(const TableDef &def, const QString &folder, const QString &legacyPath,
                const QList<std::optional<QList<QByteArray>>> &rows)
{
    const QByteArray legacyName = QFileInfo(legacyPath).fileName().toLatin1();
    LocalTable t(def, folder, true);
    if (!t.ok()) {
        logImportProblem(legacyName + " kept: table " + def.fileName + " cannot be opened");
        return;
    }
    QList<QList<QByteArray>> accepted;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i])
            continue; // fails the append tests: skipped as an append would skip it
        QByteArray record;
        if (!t.encode(*rows[i], &record)) {
            logImportProblem(legacyName + " record " + QByteArray::number(i + 1) +
                             " skipped: a value does not fit its field");
            continue;
        }
        accepted.append(*rows[i]);
    }
    const QString staged = stagedImportPath(def, folder);
    if (!t.stageAppendAll(accepted, staged)) {
        logImportProblem(legacyName + " kept: table " + def.fileName + " cannot be written");
        return;
    }
    importStep(LegacyImportStep::Staged, legacyPath);
    if (!QFile::remove(legacyPath)) {
        // Imported while the file stays, its rows would come again at every start.
        QFile::remove(staged);
        logImportProblem(legacyName + " kept: it cannot be deleted, so it is not imported");
        return;
    }
    importStep(LegacyImportStep::LegacyDeleted, legacyPath);
    if (!t.commitStaged(staged)) {
        logImportProblem(legacyName + " rows not yet in " + def.fileName +
                         ": the table cannot be written");
        return;
    }
    importStep(LegacyImportStep::Committed, legacyPath);
}

// Reads a legacy file whole; logs and gives false when it cannot.
bool readLegacyFile(const QString &path, QByteArray *bytes)
{
    if (readWholeFile(path, bytes))
        return true;
    logImportProblem(QFileInfo(path).fileName().toLatin1() + " kept: it cannot be read");
    return false;
}

void logStrayBytes(const char *fileName, int strayBytes, int wholeRecords)
{
    if (strayBytes > 0)
        logImportProblem(QByteArray(fileName) + " record " + QByteArray::number(wholeRecords + 1) +
                         " skipped: cut off after " + QByteArray::number(strayBytes) + " bytes");
}

} // namespace

QByteArray NormalizeKey(const QByteArray &Text)
{
    // Blanks and control characters go at both ends, as the older release trimmed them.
    qsizetype from = 0;
    qsizetype to = Text.size();
    while (from < to && uchar(Text[from]) <= ' ')
        ++from;
    while (to > from && uchar(Text[to - 1]) <= ' ')
        --to;
    return Text.mid(from, to - from).toUpper();
}

void CreateLocalTables(const QString &Folder)
{
    for (const TableDef *def : {&collectorTable(), &memberTable(), &labourTable()})
        DbfTable::create(tablePath(*def, Folder), def->fields, true);
}

void RecreateLocalTable(const QString &FileName, const QString &Folder)
{
    for (const TableDef *def : {&collectorTable(), &memberTable(), &labourTable()}) {
        if (FileName == QLatin1String(def->fileName)) {
            // A new empty file renamed over the old: never a moment without a whole table.
            DbfTable::create(tablePath(*def, Folder), def->fields);
            CreateLocalTables(Folder);
            return;
        }
    }
}

void DeleteLocalTables(const QString &Folder)
{
    for (const TableDef *def : {&collectorTable(), &memberTable(), &labourTable()})
        DbfTable::remove(tablePath(*def, Folder));
    QFile::remove(QDir(tablesFolder(Folder)).filePath(QString::fromLatin1(SynchronisedMarkName)));
    QFile::remove(QDir(tablesFolder(Folder)).filePath(QString::fromLatin1(CheckedProductFileName)));
}

bool CollectiveTablesSynchronised(const QString &Folder)
{
    return QFileInfo::exists(
        QDir(tablesFolder(Folder)).filePath(QString::fromLatin1(SynchronisedMarkName)));
}

void MarkCollectiveTablesSynchronised(const QString &Folder)
{
    QFile mark(QDir(tablesFolder(Folder)).filePath(QString::fromLatin1(SynchronisedMarkName)));
    if (mark.open(QIODevice::WriteOnly))
        mark.write("1");
}

void DeleteFileQuietly(const QString &FileName)
{
    if (!FileName.isEmpty())
        QFile::remove(FileName);
}

bool AddCollector(const QByteArray &CollectorId, const QByteArray &Name,
                  const QByteArray &ProductCode, int Status, const QString &Folder)
{
    const auto values = collectorValues(CollectorId, Name, ProductCode, Status);
    if (!values)
        return false;
    LocalTable t(collectorTable(), Folder, true);
    return t.ok() && t.append(*values);
}

bool AddMember(const QByteArray &CollectorId, const QByteArray &CustomerId, const QByteArray &Name,
               const QByteArray &ProductCode, const QByteArray &Reserved, bool Paid, int Status,
               const QString &Folder)
{
    const auto values =
        memberValues(CollectorId, CustomerId, Name, ProductCode, Reserved, Paid, Status);
    if (!values)
        return false;
    LocalTable t(memberTable(), Folder, true);
    return t.ok() && t.append(*values);
}

bool AddLabourMember(const QList<QByteArray> &Row, int Status, const QString &Folder)
{
    const auto values = labourValues(Row, Status);
    if (!values)
        return false;
    LocalTable t(labourTable(), Folder, true);
    return t.ok() && t.append(*values);
}

QList<QByteArray> CollectorsOfProduct(const QByteArray &ProductCode, const QString &Folder)
{
    const QByteArray pcode = NormalizeKey(ProductCode);
    return listRows(
        collectorTable(), Folder,
        [&](const LocalTable &t, int r) {
            return t.text(r, C_PCODE) == pcode && t.number(r, C_STATUS) != StatusDeleted;
        },
        [](const LocalTable &t, int r) { return t.text(r, C_ID) + "-" + t.text(r, C_NAMA); });
}

QList<QByteArray> MembersOfCollector(const QByteArray &CollectorId, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    return listRows(
        memberTable(), Folder,
        [&](const LocalTable &t, int r) {
            return t.text(r, M_IDKOLEKTOR) == id && t.number(r, M_STATUS) != StatusDeleted;
        },
        [](const LocalTable &t, int r) {
            return t.joined(
                r, {M_IDKOLEKTOR, M_IDPEL, M_NAMA, M_PCODE, M_LUNAS, M_STATUS, M_RESERVED});
        });
}

QList<QByteArray> LabourMembersOfCollector(const QByteArray &CollectorId, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    return listRows(
        labourTable(), Folder,
        [&](const LocalTable &t, int r) {
            return t.text(r, L_IDKOLEKTOR) == id && t.number(r, L_STATUS) != StatusDeleted;
        },
        labourRowText);
}

QByteArray LabourMemberRow(const QByteArray &CollectorId, const QByteArray &Nik,
                           const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    const QByteArray nik = NormalizeKey(Nik);
    const QList<QByteArray> rows = listRows(
        labourTable(), Folder,
        [&](const LocalTable &t, int r) {
            return t.text(r, L_IDKOLEKTOR) == id && t.text(r, L_NIK) == nik &&
                   t.number(r, L_STATUS) != StatusDeleted;
        },
        labourRowText);
    return rows.isEmpty() ? QByteArray() : rows.last();
}

bool LabourMemberExists(const QByteArray &CollectorId, const QByteArray &Nik, const QString &Folder)
{
    const QByteArray nik = NormalizeKey(Nik);
    return !listRows(
                labourTable(), Folder,
                [&](const LocalTable &t, int r) {
                    return t.text(r, L_IDKOLEKTOR) == CollectorId && t.text(r, L_NIK) == nik;
                },
                [](const LocalTable &, int) { return QByteArray(); })
                .isEmpty();
}

QList<QByteArray> CollectorsWithStatus(int Status, const QString &Folder)
{
    return listRows(
        collectorTable(), Folder,
        [&](const LocalTable &t, int r) { return t.number(r, C_STATUS) == Status; },
        [](const LocalTable &t, int r) {
            return t.joined(r, {C_ID, C_NAMA, C_PCODE});
        });
}

QList<QByteArray> MembersWithStatus(int Status, const QString &Folder)
{
    return listRows(
        memberTable(), Folder,
        [&](const LocalTable &t, int r) { return t.number(r, M_STATUS) == Status; },
        [](const LocalTable &t, int r) {
            return t.joined(r, {M_IDKOLEKTOR, M_IDPEL, M_NAMA, M_PCODE, M_RESERVED});
        });
}

QList<QByteArray> LabourMembersWithStatus(int Status, const QString &Folder)
{
    return listRows(
        labourTable(), Folder,
        [&](const LocalTable &t, int r) { return t.number(r, L_STATUS) == Status; }, labourRowText);
}

bool SetCollectorStatus(const QByteArray &CollectorId, int Status, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    return setStatus(collectorTable(), C_STATUS, Status, false, Folder,
                     [&](const LocalTable &t, int r) { return t.text(r, C_ID) == id; });
}

bool SetMemberStatus(const QByteArray &CollectorId, const QByteArray &CustomerId,
                     const QByteArray &ProductCode, int Status, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    const QByteArray idpel = NormalizeKey(CustomerId);
    const QByteArray pcode = NormalizeKey(ProductCode);
    return setStatus(memberTable(), M_STATUS, Status, false, Folder,
                     [&](const LocalTable &t, int r) {
                         return t.text(r, M_IDKOLEKTOR) == id && t.text(r, M_IDPEL) == idpel &&
                                t.text(r, M_PCODE) == pcode;
                     });
}

struct MemberStatusWriter::Open
{
    explicit Open(const QString &Folder) : table(memberTable(), Folder, true)
    {
        // The first live row of each key, as SetMemberStatus's scan finds it: a status change
        // moves no row and revives none.
        for (int row = 0; row < table.rows(); ++row) {
            if (!table.live(row))
                continue;
            const QByteArray k = key(table.text(row, M_IDKOLEKTOR), table.text(row, M_IDPEL),
                                     table.text(row, M_PCODE));
            if (!firstRow.contains(k))
                firstRow.insert(k, row);
        }
    }

    static QByteArray key(const QByteArray &Id, const QByteArray &Idpel, const QByteArray &Pcode)
    {
        return Id + '\0' + Idpel + '\0' + Pcode;
    }

    LocalTable table;
    QHash<QByteArray, int> firstRow;
};

MemberStatusWriter::MemberStatusWriter(const QString &Folder) : m_folder(Folder) {}

MemberStatusWriter::~MemberStatusWriter() = default;

bool MemberStatusWriter::set(const QByteArray &CollectorId, const QByteArray &CustomerId,
                             const QByteArray &ProductCode, int Status)
{
    // Opened at the first change; a table that would not open is tried again at the next, as
    // each SetMemberStatus tries it anew.
    if (!m_open || !m_open->table.ok())
        m_open = std::make_unique<Open>(m_folder);
    const auto found = m_open->firstRow.find(
        Open::key(NormalizeKey(CollectorId), NormalizeKey(CustomerId), NormalizeKey(ProductCode)));
    if (found == m_open->firstRow.end())
        return false;
    return m_open->table.setNumber(*found, M_STATUS, Status);
}

bool SetLabourMemberStatus(const QByteArray &CollectorId, const QByteArray &Nik, int Status,
                           const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    const QByteArray nik = NormalizeKey(Nik);
    return setStatus(labourTable(), L_STATUS, Status, false, Folder,
                     [&](const LocalTable &t, int r) {
                         return t.text(r, L_IDKOLEKTOR) == id && t.text(r, L_NIK) == nik;
                     });
}

bool SetCollectorMembersStatus(const QByteArray &CollectorId, int Status, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    return setStatus(memberTable(), M_STATUS, Status, true, Folder,
                     [&](const LocalTable &t, int r) { return t.text(r, M_IDKOLEKTOR) == id; });
}

bool DeleteCollector(const QByteArray &CollectorId, const QString &Folder)
{
    if (!SetCollectorStatus(CollectorId, StatusDeleted, Folder))
        return false;
    SetCollectorMembersStatus(CollectorId, StatusDeleted, Folder);
    // A labour collector's members live in their own table; left at their status they would
    // stay listed under a collector that is gone.
    const QByteArray id = NormalizeKey(CollectorId);
    setStatus(labourTable(), L_STATUS, StatusDeleted, true, Folder,
              [&](const LocalTable &t, int r) { return t.text(r, L_IDKOLEKTOR) == id; });
    return true;
}

bool DeleteCollectorRow(const QByteArray &CollectorId, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    return deleteRow(collectorTable(), Folder,
                     [&](const LocalTable &t, int r) { return t.text(r, C_ID) == id; });
}

bool DeleteMemberRow(const QByteArray &CollectorId, const QByteArray &CustomerId,
                     const QByteArray &ProductCode, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    const QByteArray idpel = NormalizeKey(CustomerId);
    const QByteArray pcode = NormalizeKey(ProductCode);
    return deleteRow(memberTable(), Folder, [&](const LocalTable &t, int r) {
        return t.text(r, M_IDKOLEKTOR) == id && t.text(r, M_IDPEL) == idpel &&
               t.text(r, M_PCODE) == pcode;
    });
}

bool DeleteLabourMemberRow(const QByteArray &CollectorId, const QByteArray &Nik,
                           const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    const QByteArray nik = NormalizeKey(Nik);
    return deleteRow(labourTable(), Folder, [&](const LocalTable &t, int r) {
        return t.text(r, L_IDKOLEKTOR) == id && t.text(r, L_NIK) == nik;
    });
}

void setLegacyImportStepHook(LegacyImportStepHook Hook)
{
    importStepHook = Hook;
}

void ImportLegacyBankFiles(const QString &Folder)
{
    const QDir dir(tablesFolder(Folder));

    const QString memberPath = dir.filePath(QString::fromLatin1(LegacyMemberFileName));
    const QString collectorPath = dir.filePath(QString::fromLatin1(LegacyCollectorFileName));
    finishInterruptedImport(memberTable(), Folder, memberPath);
    finishInterruptedImport(collectorTable(), Folder, collectorPath);

    QByteArray bytes;
    if (QFileInfo::exists(memberPath) && readLegacyFile(memberPath, &bytes)) {
        const LegacyMemberForm form = legacyMemberForm(bytes, PaymentPointId);
        int stray = 0;
        const QList<LegacyMember> members = readLegacyMembers(bytes, form, &stray);
        logStrayBytes(LegacyMemberFileName, stray, int(members.size()));
        QList<std::optional<QList<QByteArray>>> rows;
        for (const LegacyMember &m : members) {
            const QByteArray reserved =
                form == LegacyMemberForm::Long108 ? m.reserved : QByteArray("reserved_1");
            rows.append(
                memberValues(m.idkolektor, m.idpel, m.nama, m.pcode, reserved, m.lunas, m.status));
        }
        importRows(memberTable(), Folder, memberPath, rows);
    }

    if (QFileInfo::exists(collectorPath) && readLegacyFile(collectorPath, &bytes)) {
        int stray = 0;
        const QList<LegacyCollector> collectors = readLegacyCollectors(bytes, &stray);
        logStrayBytes(LegacyCollectorFileName, stray, int(collectors.size()));
        QList<std::optional<QList<QByteArray>>> rows;
        for (const LegacyCollector &c : collectors)
            rows.append(collectorValues(c.id, c.nama, c.pcode, c.status));
        importRows(collectorTable(), Folder, collectorPath, rows);
    }
}

namespace
{

PulledTable collectorPull(const QList<QList<QByteArray>> &Rows)
{
    PulledTable pull{&collectorTable(), C_STATUS, {C_ID}, {}};
    pull.hostValues.reserve(Rows.size());
    for (const QList<QByteArray> &r : Rows) {
        if (const auto v = collectorValues(r.value(0), r.value(1), r.value(2), StatusInStep))
            pull.hostValues.append(*v);
    }
    return pull;
}

PulledTable memberPull(const QList<QList<QByteArray>> &Rows)
{
    PulledTable pull{&memberTable(), M_STATUS, {M_IDKOLEKTOR, M_IDPEL, M_PCODE}, {}};
    pull.hostValues.reserve(Rows.size());
    for (const QList<QByteArray> &r : Rows) {
        if (const auto v = memberValues(r.value(0), r.value(1), r.value(2), r.value(3), r.value(4),
                                        false, StatusInStep))
            pull.hostValues.append(*v);
    }
    return pull;
}

PulledTable labourPull(const QList<QList<QByteArray>> &Rows)
{
    PulledTable pull{&labourTable(), L_STATUS, {L_IDKOLEKTOR, L_NIK}, {}};
    pull.hostValues.reserve(Rows.size());
    for (const QList<QByteArray> &r : Rows) {
        try {
            if (const auto v = labourValues(r, StatusInStep))
                pull.hostValues.append(*v);
        } catch (const TableConversionError &e) {
            WriteLog("Kolektif: labour member " + NormalizeKey(r.value(L_NIK)) +
                     " skipped: " + QByteArray(e.what()));
        }
    }
    return pull;
}

} // namespace

bool ReplaceCollectors(const QList<QList<QByteArray>> &Rows, const QString &Folder)
{
    return replaceTogether({collectorPull(Rows)}, Folder);
}

bool ReplaceMembers(const QList<QList<QByteArray>> &Rows, const QString &Folder)
{
    return replaceTogether({memberPull(Rows)}, Folder);
}

bool ReplaceLabourMembers(const QList<QList<QByteArray>> &Rows, const QString &Folder)
{
    return replaceTogether({labourPull(Rows)}, Folder);
}

bool ReplaceCollectiveTables(const CollectiveLists &Lists, const QString &Folder)
{
    QList<PulledTable> pulls;
    if (Lists.collectors)
        pulls.append(collectorPull(*Lists.collectors));
    if (Lists.members)
        pulls.append(memberPull(*Lists.members));
    if (Lists.labour)
        pulls.append(labourPull(*Lists.labour));
    return pulls.isEmpty() || replaceTogether(pulls, Folder);
}

void RecoverLocalTables(const QString &Folder)
{
    const bool commit = QFileInfo::exists(commitMarkPath(Folder));
    for (const TableDef *def : {&collectorTable(), &memberTable(), &labourTable()}) {
        const QString staged = stagedSyncPath(*def, Folder);
        if (!QFileInfo::exists(staged))
            continue;
        if (!commit) {
            QFile::remove(staged);
            continue;
        }
        if (std::rename(QFile::encodeName(staged).constData(),
                        QFile::encodeName(tablePath(*def, Folder)).constData()) == 0)
            WriteLog(QByteArray("Kolektif: ") + def->fileName +
                     " put in place: the last synchronisation stopped before it ended");
        else
            WriteLog(QByteArray("Kolektif: ") + def->fileName + " could not be put in place");
    }
    QFile::remove(commitMarkPath(Folder));
    // Copies that a write left beside its table when it was stopped ("DATA_002.dat.AbC123").
    const QDir dir(tablesFolder(Folder));
    for (const TableDef *def : {&collectorTable(), &memberTable(), &labourTable()}) {
        const QString name = QString::fromLatin1(def->fileName);
        for (const QString &file : dir.entryList({name + QStringLiteral(".*")}, QDir::Files)) {
            const QString suffix = file.mid(name.size());
            if (suffix == QLatin1String(".lock") || suffix == QLatin1String(".import"))
                continue;
            QFile::remove(dir.filePath(file));
        }
    }
}

void setTableCommitHook(std::function<void()> Hook)
{
    tableCommitHook = std::move(Hook);
}

bool StoreMember(const QByteArray &CollectorId, const QByteArray &CustomerId,
                 const QByteArray &Name, const QByteArray &ProductCode, const QByteArray &Reserved,
                 int Status, const QString &Folder)
{
    const auto values =
        memberValues(CollectorId, CustomerId, Name, ProductCode, Reserved, false, Status);
    if (!values)
        return false;
    const QList<QByteArray> &v = *values;
    return appendReplacing(memberTable(), Folder, v, [&](const LocalTable &t, int r) {
        return t.text(r, M_IDKOLEKTOR) == v[M_IDKOLEKTOR] && t.text(r, M_IDPEL) == v[M_IDPEL] &&
               t.text(r, M_PCODE) == v[M_PCODE] && t.number(r, M_STATUS) == StatusDeleted;
    });
}

bool StoreLabourMember(const QList<QByteArray> &Row, int Status, const QString &Folder)
{
    const auto values = labourValues(Row, Status);
    if (!values)
        return false;
    const QList<QByteArray> &v = *values;
    return appendReplacing(labourTable(), Folder, v, [&](const LocalTable &t, int r) {
        return t.text(r, L_IDKOLEKTOR) == v[L_IDKOLEKTOR] && t.text(r, L_NIK) == v[L_NIK];
    });
}

bool CollectorExists(const QByteArray &CollectorId, const QString &Folder)
{
    const QByteArray id = NormalizeKey(CollectorId);
    return !listRows(
                collectorTable(), Folder,
                [&](const LocalTable &t, int r) { return t.text(r, C_ID) == id; },
                [](const LocalTable &, int) { return QByteArray(); })
                .isEmpty();
}

namespace
{

QString checkedProductPath(const QString &Folder)
{
    return QDir(tablesFolder(Folder)).filePath(QString::fromLatin1(CheckedProductFileName));
}

// Lines "collector|customer|product"; a missing file holds none.
QList<QByteArrayList> checkedProducts(const QString &Folder)
{
    QList<QByteArrayList> rows;
    QFile file(checkedProductPath(Folder));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QByteArrayList f = line.trimmed().split('|');
        if (f.size() == 3 && !f[0].isEmpty() && !f[1].isEmpty() && !f[2].isEmpty())
            rows.append(f);
    }
    return rows;
}

} // namespace

bool RememberCheckedProduct(const QByteArray &CollectorId, const QByteArray &CustomerId,
                            const QByteArray &Product, const QString &Folder)
{
    const QByteArray collector = NormalizeKey(CollectorId);
    const QByteArray customer = NormalizeKey(CustomerId);
    const QByteArray product = NormalizeKey(Product);
    // The separators would split a line: no key carries them.
    for (const QByteArray &key : {collector, customer, product}) {
        if (key.isEmpty() || key.contains('|') || key.contains('\n'))
            return false;
    }
    QByteArray text;
    for (const QByteArrayList &row : checkedProducts(Folder)) {
        if (row[0] != collector || row[1] != customer)
            text += row.join('|') + '\n';
    }
    text += collector + '|' + customer + '|' + product + '\n';
    QSaveFile file(checkedProductPath(Folder));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

QByteArray CheckedProduct(const QByteArray &CollectorId, const QByteArray &CustomerId,
                          const QString &Folder)
{
    const QByteArray collector = NormalizeKey(CollectorId);
    const QByteArray customer = NormalizeKey(CustomerId);
    for (const QByteArrayList &row : checkedProducts(Folder)) {
        if (row[0] == collector && row[1] == customer)
            return row[2];
    }
    return {};
}

QByteArray MemberBillProduct(const QByteArray &CollectorId, const QByteArray &CustomerId,
                             const QByteArray &StoredCode, const QByteArray &CategoryCode,
                             const QString &Folder)
{
    const QByteArray stored = NormalizeKey(StoredCode);
    if (stored != NormalizeKey(CategoryCode))
        return stored;
    return CheckedProduct(CollectorId, CustomerId, Folder);
}
