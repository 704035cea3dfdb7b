/*
 * Keeps a whole dBASE table in memory and repeats each change in the file. load passes the file's
 * bytes to parse, which checks the header and splits them into m_header and m_records; the getters
 * read from those buffers alone. A change first needs openForWrite, which takes the lock, opens
 * the file and loads it, in that order. Small changes go through writeInPlace and
 * writeHeaderCount, whole-table ones through imageOf, a new file and adopt, which moves m_file on
 * to that file. New texts pass through encodeField on both routes, and m_records changes only
 * after the write of the records has succeeded.
 */
#include "kolektif/dbfTable.h"

#include "platform/uProgramClock.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

constexpr int FileHeaderSize = 32;
constexpr int DescriptorSize = 32;
constexpr char HeaderTerminator = 0x0D;
constexpr char VersionDbase4 = 0x03;  // dBASE IV (and III+) without memo
constexpr char LanguageDriver = 0x03; // Windows ANSI, code page 1252
// The name has 11 bytes in a descriptor; stopping at 10 leaves a zero byte behind it, which parse
// uses to find the name's end.
constexpr int MaxFieldNameSize = 10;

quint32 readLe32(const QByteArray &bytes, qsizetype at)
{
    // Read as unsigned: where char is signed, a byte of 0x80 or more would otherwise spread its
    // sign over the higher bytes. The caller checks that the bytes are there.
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 readLe16(const QByteArray &bytes, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

void putLe16(QByteArray &bytes, qsizetype at, quint16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

void putLe32(QByteArray &bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// Bytes 1 to 3 of the header: the date of the last change, year counted from 1900.
void putDate(QByteArray &bytes, const QDate &date)
{
    // One byte holds the year, so 2024 is stored as 124 and anything outside 1900 to 2155 is
    // clamped.
    bytes[1] = char(qBound(0, date.year() - 1900, 255));
    bytes[2] = char(date.month());
    bytes[3] = char(date.day());
}

bool isDecimalInteger(QByteArrayView text)
{
    qsizetype i = (text.startsWith('-') || text.startsWith('+')) ? 1 : 0;
    // An empty text or a sign alone is no number.
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Text right-justified in Width bytes at Out; false when it does not fit.
bool putRight(QByteArrayView text, int width, char *out)
{
    // Checked before anything is written, so a refusal leaves Out as it was. "42" in a width of 5
    // becomes three blanks and "42".
    if (text.size() > width)
        return false;
    const qsizetype pad = width - text.size();
    std::memset(out, ' ', size_t(pad));
    std::memcpy(out + pad, text.data(), size_t(text.size()));
    return true;
}

// Text left-justified in Width bytes at Out, cut to the width.
void putLeft(QByteArrayView text, int width, char *out)
{
    const qsizetype n = std::min<qsizetype>(text.size(), width);
    std::memcpy(out, text.data(), size_t(n));
    std::memset(out + n, ' ', size_t(width - n));
}

// One field's bytes written in place at Out (Field.width of them).
bool encodeField(const DbfField &field, QByteArrayView value, char *out)
{
    switch (field.type) {
    case 'N':
    case 'F': {
        const QByteArrayView text = value.trimmed();
        // A blank number is allowed and stored as all blanks; number() reads it back as 0.
        if (text.isEmpty())
            return putRight(text, field.width, out);
        if (field.decimals == 0) {
            bool ok = false;
            const qint64 number = text.toLongLong(&ok);
            // toLongLong also refuses what does not fit 64 bits. "7.0" is refused here, since a
            // field without decimals takes no point.
            if (!ok || !isDecimalInteger(text))
                return false;
            // The number as dBASE writes it: no sign for positives, no leading zeros.
            char digits[24];
            // Leading zeros go before the width is checked, so "00042" fits a width of 2. The
            // longest qint64 takes 20 characters, within the 24 of the buffer.
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            // A number that does not fit is refused, never cut.
            return putRight(QByteArrayView(digits, end - digits), field.width, out);
        }
        // Digits with at most one decimal point, as dBASE stores them.
        const qsizetype point = text.indexOf('.');
        const QByteArrayView whole = point < 0 ? text : text.first(point);
        const QByteArrayView fraction = point < 0 ? QByteArrayView() : text.sliced(point + 1);
        const bool digitsOnly = std::all_of(fraction.begin(), fraction.end(),
                                            [](char c) { return c >= '0' && c <= '9'; });
        // Unlike whole numbers, the text is stored as given, zeros included. With two decimals
        // "12.5" and "12." pass, while ".5" (no whole part), "1.2.3" and "1.234" are refused. The
        // point counts towards the width: "123.45" needs 6.
        if (!isDecimalInteger(whole) || !digitsOnly || fraction.size() > field.decimals)
            return false;
        return putRight(text, field.width, out);
    }
    case 'L': {
        const QByteArrayView text = value.trimmed();
        // A blank or a longer word such as "TRUE" becomes '\0' here and is refused below. "y" is
        // stored as T and "n" as F, so the file holds only those two letters.
        const char c = text.size() == 1 ? char(std::toupper(uchar(text[0]))) : '\0';
        if (c == 'T' || c == 'Y')
            putLeft("T", field.width, out);
        else if (c == 'F' || c == 'N')
            putLeft("F", field.width, out);
        else
            return false;
        return true;
    }
    default:
        // Text is not trimmed and cannot fail: leading blanks are kept, and bytes beyond the width
        // are dropped without an error.
        putLeft(value, field.width, out);
        return true;
    }
}

} // namespace

DbfTable::~DbfTable()
{
    close();
}

QByteArray DbfTable::emptyImage(const QList<DbfField> &fields, const QDate &date)
{
    // Starts at 1 for the deletion flag. Fields of width 10 and 5 give records of 16 bytes and a
    // header of 32 + 2 * 32 + 1 = 97 bytes.
    int recordLength = 1;
    for (const DbfField &f : fields)
        recordLength += f.width;
    const int headerLength = FileHeaderSize + DescriptorSize * int(fields.size()) + 1;

    // The zero fill matters: it ends the field names and clears the header bytes that are not set
    // below.
    QByteArray image(headerLength, '\0');
    image[0] = VersionDbase4;
    putDate(image, date);
    putLe32(image, 4, 0);
    putLe16(image, 8, quint16(headerLength));
    putLe16(image, 10, quint16(recordLength));
    image[29] = LanguageDriver;

    qsizetype at = FileHeaderSize;
    for (const DbfField &f : fields) {
        const QByteArray name = f.name.left(MaxFieldNameSize);
        for (qsizetype i = 0; i < name.size(); ++i)
            image[at + i] = name[i];
        image[at + 11] = f.type;
        image[at + 16] = char(f.width);
        image[at + 17] = char(f.decimals);
        at += DescriptorSize;
    }
    // After the last descriptor, at stands on the header's final byte, the one reserved by the + 1
    // in headerLength.
    image[at] = HeaderTerminator;
    image.append(EndOfFile);
    return image;
}

void DbfTable::remove(const QString &path)
{
    TableLock lock(lockPath(path));
    lock.lock(LockTimeoutMs);
    QFile::remove(path);
}

DbfError DbfTable::create(const QString &path, const QList<DbfField> &fields, bool keepExisting)
{
    TableLock lock(lockPath(path));
    if (const TableLock::Result r = lock.lock(LockTimeoutMs); r != TableLock::Result::Locked)
        return r == TableLock::Result::Busy ? DbfError::Busy : DbfError::Io;
    // Asked under the lock, so that a table created by another writer during the wait is seen and
    // kept. The existing file is not opened or compared with Fields.
    if (keepExisting && QFileInfo::exists(path))
        return DbfError::None;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DbfError::Io;
    const QByteArray image = emptyImage(fields, ProgramNow().date());
    // QSaveFile writes to a temporary file and renames it on commit; on any earlier return the old
    // file stays untouched.
    if (file.write(image) != image.size() || !file.commit())
        return DbfError::Io;
    return DbfError::None;
}

// Gives false so that callers can set the error and return in one statement. A later success does
// not always clear m_error, so error() has meaning only right after a call that returned false.
bool DbfTable::fail(DbfError error)
{
    m_error = error;
    return false;
}

bool DbfTable::parse(const QByteArray &image)
{
    // Cleared before any check, so a refused image leaves an empty, closed table and not a mix of
    // old and new.
    m_fields.clear();
    m_header.clear();
    m_records.clear();
    m_count = 0;
    m_recordLength = 0;
    m_open = false;
    m_error = DbfError::None;

    const qsizetype size = image.size();
    if (size < FileHeaderSize + 1)
        return fail(DbfError::Damaged);
    const quint32 headerCount = readLe32(image, 4);
    const qsizetype headerLength = readLe16(image, 8);
    const int recordLength = readLe16(image, 10);
    // The record length is a divisor further down, so zero must be refused here; the header length
    // is used to cut the image and must lie inside it.
    if (headerLength < FileHeaderSize + 1 || headerLength > size || recordLength < 1)
        return fail(DbfError::Damaged);

    // Descriptors run from byte 32 up to the terminator, all inside the header length.
    QList<DbfField> fields;
    int offset = 1;
    qsizetype at = FileHeaderSize;
    bool terminated = false;
    while (at < headerLength) {
        if (image[at] == HeaderTerminator) {
            terminated = true;
            break;
        }
        // A descriptor cut off by the header's end leaves terminated false, and the table is
        // refused below.
        if (at + DescriptorSize > headerLength)
            break;
        DbfField f;
        const QByteArray rawName = image.mid(at, 11);
        const qsizetype nul = rawName.indexOf('\0');
        f.name = (nul < 0 ? rawName : rawName.left(nul)).trimmed();
        f.type = image[at + 11];
        f.width = uchar(image[at + 16]);
        f.decimals = uchar(image[at + 17]);
        f.offset = offset;
        offset += f.width;
        // Keeps every field inside its record, which fieldView and rawValue rely on. In a record
        // of 16 bytes, widths 10 and 5 get offsets 1 and 11 and end exactly at 16.
        if (offset > recordLength)
            return fail(DbfError::Damaged);
        fields.append(f);
        at += DescriptorSize;
    }
    if (!terminated || fields.isEmpty())
        return fail(DbfError::Damaged);

    // The header may promise more records than the file holds (a crash, a cut copy): take the
    // whole ones that are there. A missing end marker is tolerated.
    const qsizetype available = (size - headerLength) / recordLength;
    const qsizetype count = qMin<qsizetype>(qsizetype(headerCount), available);

    m_fields = fields;
    m_header = image.left(headerLength);
    m_recordLength = recordLength;
    m_count = int(qMin<qsizetype>(count, std::numeric_limits<int>::max() / 2));
    m_records = image.mid(headerLength, qsizetype(m_count) * recordLength);
    m_open = true;
    return true;
}

bool DbfTable::load(const QString &path)
{
    m_path = path;
    if (!QFileInfo::exists(path))
        return fail(DbfError::Missing);
    QByteArray image;
    // While the table is open for writing, the bytes come from the handle that later changes are
    // written to; a reader opens the file just for this read and takes no lock.
    if (m_file) {
        if (!m_file->seek(0))
            return fail(DbfError::Io);
        image = m_file->readAll();
    } else {
        QFile file(path);
        // The file may have gone since the check above, so Missing is told apart from Io once
        // more.
        if (!file.open(QIODevice::ReadOnly))
            return fail(file.exists() ? DbfError::Io : DbfError::Missing);
        image = file.readAll();
    }
    return parse(image);
}

bool DbfTable::openForRead(const QString &path)
{
    close();
    m_writable = false;
    return load(path);
}

bool DbfTable::openForWrite(const QString &path)
{
    close();
    m_error = DbfError::None;
    if (!QFileInfo::exists(path))
        return fail(DbfError::Missing);
    m_lock = std::make_unique<TableLock>(lockPath(path));
    if (const TableLock::Result r = m_lock->lock(LockTimeoutMs); r != TableLock::Result::Locked) {
        const bool busy = r == TableLock::Result::Busy;
        m_lock.reset();
        return fail(busy ? DbfError::Busy : DbfError::Io);
    }
    // Opened only once the lock is held: a pack by another writer replaces the file.
    m_file = std::make_unique<QFile>(path);
    // Unbuffered, so the writes reach the system in the order they are made; append depends on the
    // record going out before the count.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const DbfError why = m_file->exists() ? DbfError::Io : DbfError::Missing;
        close();
        return fail(why);
    }
    if (!load(path)) {
        const DbfError why = m_error;
        close();
        return fail(why);
    }
    // Set only when lock, file and contents are all in place; every changing method tests this
    // flag first.
    m_writable = true;
    return true;
}

// May be called repeatedly, as the open methods and the destructor do. The file is closed before
// the lock is released, so the next writer does not meet this handle still open. The records
// already read stay in memory.
void DbfTable::close()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
    m_open = false;
    m_writable = false;
}

int DbfTable::fieldIndex(const QByteArray &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A row outside the table counts as not deleted, and any flag other than '*' as live.
bool DbfTable::isDeleted(int row) const
{
    if (row < 0 || row >= m_count)
        return false;
    return m_records[qsizetype(row) * m_recordLength] == DeletedFlag;
}

QByteArray DbfTable::rawValue(int row, int field) const
{
    if (row < 0 || row >= m_count || field < 0 || field >= m_fields.size())
        return QByteArray();
    const DbfField &f = m_fields[field];
    return m_records.mid(qsizetype(row) * m_recordLength + f.offset, f.width);
}

QByteArrayView DbfTable::fieldView(int row, int field) const
{
    if (row < 0 || row >= m_count || field < 0 || field >= m_fields.size())
        return QByteArrayView();
    const DbfField &f = m_fields[field];
    // A view into m_records without a copy; it must not be kept across a change to the table.
    return QByteArrayView(m_records).sliced(qsizetype(row) * m_recordLength + f.offset, f.width);
}

QByteArray DbfTable::value(int row, int field) const
{
    return fieldView(row, field).trimmed().toByteArray();
}

qint64 DbfTable::number(int row, int field) const
{
    bool ok = false;
    // Whole numbers only: a stored "12.50" gives 0 too, so read fields with decimals through
    // value().
    const qint64 n = fieldView(row, field).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

bool DbfTable::logical(int row, int field) const
{
    const QByteArrayView v = fieldView(row, field).trimmed();
    return v == "T" || v == "t" || v == "Y" || v == "y";
}

bool DbfTable::encodeInto(const QList<QByteArray> &values, char *out)
{
    if (values.size() != m_fields.size())
        return fail(DbfError::BadRow);
    // Blanks first, so that record bytes no field covers are defined as well. Out must have room
    // for m_recordLength bytes.
    std::memset(out, ' ', size_t(m_recordLength));
    out[0] = LiveFlag;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!encodeField(m_fields[i], values[i], out + m_fields[i].offset))
            return fail(DbfError::BadValue);
    }
    return true;
}

bool DbfTable::encodeRecord(const QList<QByteArray> &values, QByteArray *record)
{
    // Into the caller's buffer when it is already a record's size: one per row otherwise.
    QByteArray out = std::move(*record);
    out.resize(m_recordLength);
    const bool ok = encodeInto(values, out.data());
    *record = std::move(out);
    return ok;
}

QByteArray DbfTable::headerDatePrefix(int count) const
{
    QByteArray prefix(8, '\0');
    // The version byte of a table that was read is kept; the constant serves only when there is no
    // header yet.
    prefix[0] = m_header.isEmpty() ? VersionDbase4 : m_header[0];
    putDate(prefix, ProgramNow().date());
    putLe32(prefix, 4, quint32(count));
    return prefix;
}

bool DbfTable::writeInPlace(qint64 offset, const QByteArray &bytes)
{
    if (!m_file || !m_file->seek(offset) || m_file->write(bytes) != bytes.size())
        return fail(DbfError::Io);
    return true;
}

bool DbfTable::writeHeaderCount()
{
    const QByteArray prefix = headerDatePrefix(m_count);
    // Starts at byte 1: the version byte never changes. The copy in m_header follows, as later
    // rewrites and the check in commitStaged build on it.
    if (!writeInPlace(1, prefix.mid(1)))
        return false;
    m_header.replace(0, prefix.size(), prefix);
    return true;
}

bool DbfTable::append(const QList<QByteArray> &values)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QByteArray record;
    if (!encodeRecord(values, &record))
        return false;
    // The record (and a fresh end marker) first, the count after: a crash in between leaves
    // the old count and so the old table.
    const qint64 at = qint64(m_header.size()) + qint64(m_count) * m_recordLength;
    if (!writeInPlace(at, record + EndOfFile))
        return false;
    m_records.append(record);
    ++m_count;
    return writeHeaderCount();
}

bool DbfTable::setValue(int row, int field, const QByteArray &value)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    if (row < 0 || row >= m_count || field < 0 || field >= m_fields.size())
        return fail(DbfError::BadRow);
    const DbfField &f = m_fields[field];
    const qsizetype start = qsizetype(row) * m_recordLength;
    // Works on a copy of the record, so a refused value or a failed write leaves the row in memory
    // as it was. The other fields and the deletion flag are written back unchanged.
    QByteArray record = m_records.mid(start, m_recordLength);
    if (!encodeField(f, value, record.data() + f.offset))
        return fail(DbfError::BadValue);
    if (!writeInPlace(qint64(m_header.size()) + start, record))
        return false;
    m_records.replace(start, m_recordLength, record);
    // The count stays the same here; the call brings the header's date up to date.
    return writeHeaderCount();
}

// Only the flag byte changes: the row keeps its index and its values and still counts in
// recordCount() until pack() removes it.
bool DbfTable::markDeleted(int row)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    if (row < 0 || row >= m_count)
        return fail(DbfError::BadRow);
    const qsizetype start = qsizetype(row) * m_recordLength;
    QByteArray record = m_records.mid(start, m_recordLength);
    record[0] = DeletedFlag;
    if (!writeInPlace(qint64(m_header.size()) + start, record))
        return false;
    m_records.replace(start, m_recordLength, record);
    return writeHeaderCount();
}

QByteArray DbfTable::imageOf(const QByteArray &records, int count) const
{
    // Everything behind the first 8 bytes is taken over as read, so the descriptors survive a
    // rewrite byte for byte.
    QByteArray image = m_header;
    const QByteArray prefix = headerDatePrefix(count);
    image.replace(0, prefix.size(), prefix);
    image.append(records);
    image.append(EndOfFile);
    return image;
}

// The file now at m_path holds Image: further in-place writes go to it.
bool DbfTable::adopt(const QByteArray &image, int count)
{
    // The rename put a new file at the path while the old handle still belongs to the replaced
    // one; without reopening, later in-place writes would miss the table. If reopening fails,
    // further changes are refused.
    m_file->close();
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        m_writable = false;
        return fail(DbfError::Io);
    }
    m_header = image.left(m_header.size());
    m_records = image.mid(m_header.size(), qsizetype(count) * m_recordLength);
    m_count = count;
    return true;
}

bool DbfTable::rewrite(const QByteArray &records, int count)
{
    const QByteArray image = imageOf(records, count);
    QSaveFile out(m_path);
    // Up to the commit both the file and the buffers are as before, which is what makes the batch
    // changes all or nothing.
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit())
        return fail(DbfError::Io);
    return adopt(image, count);
}

bool DbfTable::encodeAppended(const QList<QList<QByteArray>> &rows, QByteArray *records)
{
    *records = m_records;
    return encodeBehind(rows, records);
}

// Rows encoded in place behind the records already in Records.
bool DbfTable::encodeBehind(const QList<QList<QByteArray>> &rows, QByteArray *records)
{
    qsizetype at = records->size();
    records->resize(at + rows.size() * m_recordLength);
    // Taken after the resize, which may move the buffer. Sizing it once for all rows avoids
    // growing it row by row.
    char *out = records->data();
    for (const QList<QByteArray> &values : rows) {
        if (!encodeInto(values, out + at))
            return false;
        at += m_recordLength;
    }
    return true;
}

bool DbfTable::appendAll(const QList<QList<QByteArray>> &rows)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QByteArray records;
    if (!encodeAppended(rows, &records))
        return false;
    return rewrite(records, m_count + int(rows.size()));
}

bool DbfTable::stageAppendAll(const QList<QList<QByteArray>> &rows, const QString &stagedPath)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QByteArray records;
    if (!encodeAppended(rows, &records))
        return false;
    // The image is a snapshot of the present records plus Rows. A change made to the table between
    // this and commitStaged would be lost, because the staged file replaces everything.
    const QByteArray image = imageOf(records, m_count + int(rows.size()));
    QSaveFile out(stagedPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit())
        return fail(DbfError::Io);
    return true;
}

bool DbfTable::stageReplaceAll(const QList<QList<QByteArray>> &rows, const QString &stagedPath)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QByteArray records;
    if (!encodeAll(rows, &records))
        return false;
    const QByteArray image = imageOf(records, int(rows.size()));
    QSaveFile out(stagedPath);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size() || !out.commit())
        return fail(DbfError::Io);
    return true;
}

bool DbfTable::commitStaged(const QString &stagedPath)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QFile file(stagedPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.exists() ? DbfError::Io : DbfError::Missing);
    const QByteArray image = file.readAll();
    file.close();
    // Parsed in a table of its own, so a damaged staged file does not disturb this one.
    DbfTable staged;
    if (!staged.parse(image) || staged.headerLength() != headerLength() ||
        image.left(headerLength()).mid(8) != m_header.mid(8))
        return fail(DbfError::Damaged);
    // QFile::rename refuses a target that already exists, as the table does here.
    if (std::rename(QFile::encodeName(stagedPath).constData(),
                    QFile::encodeName(m_path).constData()) != 0)
        return fail(DbfError::Io);
    return adopt(image, staged.recordCount());
}

bool DbfTable::pack(int dropRow)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QByteArray kept;
    int count = 0;
    for (int row = 0; row < m_count; ++row) {
        // The default DropRow of -1 matches no row. Of rows 0 to 3 with 1 deleted and DropRow 3,
        // rows 0 and 2 remain and old row 2 becomes row 1, so indexes held by a caller are stale
        // afterwards.
        if (row == dropRow || isDeleted(row))
            continue;
        kept.append(m_records.mid(qsizetype(row) * m_recordLength, m_recordLength));
        ++count;
    }
    return rewrite(kept, count);
}

bool DbfTable::encodeAll(const QList<QList<QByteArray>> &rows, QByteArray *records)
{
    records->clear();
    return encodeBehind(rows, records);
}

bool DbfTable::replaceAll(const QList<QList<QByteArray>> &rows)
{
    if (!m_writable)
        return fail(DbfError::NotWritable);
    QByteArray records;
    if (!encodeAll(rows, &records))
        return false;
    return rewrite(records, int(rows.size()));
}
