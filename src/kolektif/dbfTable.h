// A small dBASE IV table reader and writer (no memo, no index): file header, one 32-byte
// descriptor per field, fixed-length records that begin with the deletion flag, 0x1A at the end.
// Values are Latin-1 bytes. The reader trusts nothing in the header: lengths come from it but no
// byte past the file's end is ever read. Writers hold a TableLock beside the table; a new file
// (create, pack, batch append) is written whole and renamed over the old one, and in-place
// changes are one write of a whole record followed by the header's record count, so a crash at
// any moment leaves a readable table.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>

#include "kolektif/tableLock.h"

#include <memory>

struct DbfField {
    QByteArray name; // at most 10 bytes
    char type = 'C'; // 'C' text, 'N' number, 'L' logical; other types are read as text
    int width = 0;
    int decimals = 0;
    int offset = 0; // from the start of the record (the deletion flag is byte 0); set on parse
};

enum class DbfError {
    None,
    Missing,    // no such file
    Damaged,    // not a table this reader can trust
    Busy,       // another writer held the lock too long
    Io,         // open, write or rename failed
    BadValue,   // a value that does not fit its field (too wide a number, not a number)
    BadRow,     // a row index or a value count that does not match the table
    NotWritable // a change asked of a table opened for reading
};

class DbfTable
{
public:
    static constexpr char LiveFlag = ' ';
    static constexpr char DeletedFlag = '*';
    static constexpr char EndOfFile = 0x1A;
    static constexpr int LockTimeoutMs = 10000;

    DbfTable() = default;
    ~DbfTable();
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // The bytes of an empty table with these fields, dated Date: header, descriptors, 0x0D, 0x1A.
    static QByteArray emptyImage(const QList<DbfField> &fields, const QDate &date);

    // Writes an empty table at Path in one rename, replacing any file there unless KeepExisting.
    // Takes the writers' lock.
    static DbfError create(const QString &path, const QList<DbfField> &fields,
                           bool keepExisting = false);

    // Deletes the table at Path once no writer holds it (or the wait is over).
    static void remove(const QString &path);

    // The writers' lock beside Path's table (see TableLock: a dead writer's is taken over).
    static QString lockPath(const QString &path) { return path + QStringLiteral(".lock"); }

    // Reads a table image held in memory.
    bool parse(const QByteArray &image);

    // Reads the table at Path. openForWrite takes the writers' lock first (waiting at most
    // LockTimeoutMs) and keeps it and the file until close().
    bool openForRead(const QString &path);
    bool openForWrite(const QString &path);
    void close();

    DbfError error() const { return m_error; }
    bool isOpen() const { return m_open; }

    const QList<DbfField> &fields() const { return m_fields; }
    int fieldIndex(const QByteArray &name) const; // case-insensitive; -1 when absent
    int recordLength() const { return m_recordLength; }
    int headerLength() const { return int(m_header.size()); }
    // Whole records present: the header's count, cut to what the file really holds.
    int recordCount() const { return m_count; }

    bool isDeleted(int row) const;
    // The field's bytes as stored, blanks included; empty for a bad row or field.
    QByteArray rawValue(int row, int field) const;
    // The stored text without surrounding blanks.
    QByteArray value(int row, int field) const;
    // A numeric field's value; 0 for blanks or text that is not a number.
    qint64 number(int row, int field) const;
    // A logical field: "T", "t", "Y", "y" are true.
    bool logical(int row, int field) const;

    // Encodes one record from one text per field: 'C' is blank-padded and cut to the width,
    // 'N' must be a decimal number that fits the width (else BadValue; never cut), 'L' takes
    // "T"/"F" (also "Y"/"N", any case). Returns false and sets error() on a refusal, when
    // Record's bytes are no record. Written in place into Record's buffer when it has one.
    bool encodeRecord(const QList<QByteArray> &values, QByteArray *record);

    // In-place changes (table opened for write): one write of the whole record, then the
    // header's date and record count.
    bool append(const QList<QByteArray> &values);
    bool setValue(int row, int field, const QByteArray &value);
    bool markDeleted(int row);

    // Rewrites the table through a new file renamed over the old one.
    // appendAll: the present records followed by Rows, all or nothing.
    bool appendAll(const QList<QList<QByteArray>> &rows);
    // pack: every record except the deleted ones and DropRow (when >= 0).
    bool pack(int dropRow = -1);
    // replaceAll: exactly Rows, the present records gone; all or nothing.
    bool replaceAll(const QList<QList<QByteArray>> &rows);

    // appendAll in two steps, for a caller that must record something between them while it
    // holds the lock: the whole new table is written to StagedPath (nothing changes here), and
    // commitStaged renames a staged table, checked to be one of this table's form, over it.
    bool stageAppendAll(const QList<QList<QByteArray>> &rows, const QString &stagedPath);
    // replaceAll the same way: exactly Rows, written to StagedPath.
    bool stageReplaceAll(const QList<QList<QByteArray>> &rows, const QString &stagedPath);
    bool commitStaged(const QString &stagedPath);

private:
    bool load(const QString &path);
    bool writeInPlace(qint64 offset, const QByteArray &bytes);
    bool writeHeaderCount();
    bool rewrite(const QByteArray &records, int count);
    QByteArray imageOf(const QByteArray &records, int count) const;
    bool encodeAppended(const QList<QList<QByteArray>> &rows, QByteArray *records);
    bool encodeAll(const QList<QList<QByteArray>> &rows, QByteArray *records);
    bool encodeBehind(const QList<QList<QByteArray>> &rows, QByteArray *records);
    // One record's bytes in place at Out (recordLength() of them).
    bool encodeInto(const QList<QByteArray> &values, char *out);
    QByteArrayView fieldView(int row, int field) const;
    bool adopt(const QByteArray &image, int count);
    bool fail(DbfError error);
    QByteArray headerDatePrefix(int count) const;

    QString m_path;
    QList<DbfField> m_fields;
    QByteArray m_header;  // header and descriptors as read, terminator included
    QByteArray m_records; // m_count whole records
    int m_recordLength = 0;
    int m_count = 0;
    bool m_open = false;
    bool m_writable = false;
    DbfError m_error = DbfError::None;
    std::unique_ptr<TableLock> m_lock;
    std::unique_ptr<QFile> m_file;
};
