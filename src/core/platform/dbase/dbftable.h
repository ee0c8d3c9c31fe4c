#pragma once

#include "core/platform/dbase/dbffield.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <utility>

// A dBase table file (.dbf) and its production index (.MDX beside it, same base name).
//
// Tables we create are dBase IV tables without memo fields (version 0x03, language driver
// "ANSI", Windows code page 1252) that other programs open: strings are "C" columns, integers
// "N" columns 11 wide. Tables of dBase levels III, IV and 7 are read and updated in their own
// level, so that projects made with older programs keep working.
//
// The whole table is held in memory while it is open (variable tables are small). A row that
// changes is written in place and flushed to disk at once, as the old engine did; operations
// that rebuild the whole table write a new file and rename it over the old one. The index file
// is rewritten whole (atomically) after every change of a key column.
//
// Rows are the records that are not marked deleted, numbered from 0 in file order. Values are
// QVariants: Integer columns give int (qlonglong for a wider value written by another program),
// Numeric and Float columns double, String columns QString (trailing blanks removed), Logical
// bool, Date QDate; an empty cell of any type but String gives a null QVariant.
//
// Every operation returns false on failure and errorString() says what went wrong, naming the
// file or the column; a failed operation leaves the file and the open table as they were.
class DbfTable final
{
public:
    enum class CopyMode {
        Append, // every row of the source becomes a new row here
        Update, // each row here whose key matches a source row takes that row's values
    };

    DbfTable() = default;
    ~DbfTable() = default;
    DbfTable(const DbfTable &) = delete;
    DbfTable &operator=(const DbfTable &) = delete;

    // Creates an empty table at path (replacing one that is there) with the given columns and
    // index tags. Integer columns are made 11 wide whatever their size says.
    static bool create(const QString &path, const QList<DbfField> &fields,
                       const QList<DbfIndex> &indexes, QString *error);

    bool open(const QString &path);
    void close();
    bool isOpen() const { return m_open; }
    QString path() const { return m_path; }
    QString errorString() const { return m_error; }
    // Set by open() when the table says it has a production index that cannot be read or kept
    // up to date; the table then has no index tags and drops its index mark on the next write.
    QString indexWarning() const { return m_indexWarning; }
    // Set by open() when the file could be read, but not as it was written (a header that
    // counts fewer records than the file holds); the first write then keeps the file as it
    // was beside it as "<name>.damaged-<date>".
    QString damage() const { return m_damage; }
    // For a table whose index was dropped at open (missing or damaged): these tags are made
    // anew, with the index file, at the next change of the table. Nothing is written now.
    void restoreIndexes(const QList<DbfIndex> &indexes);
    // 4 for a dBase III/IV table, 7 for a level 7 table.
    int level() const { return m_level; }

    // Reads the table again when its file changed since it was read (rows written through
    // another handle, or the table rebuilt); the values then come from the file.
    bool refresh();

    QList<DbfField> fields() const;
    int fieldCount() const { return int(m_columns.size()); }
    // Column names compare without regard to letter case, as in dBase.
    int fieldIndex(const QString &name) const;

    QList<DbfIndex> indexes() const { return m_indexes; }
    bool hasIndex(const QString &tag) const;
    // Replaces the index tags; writes the index file (or removes it when the list is empty).
    bool setIndexes(const QList<DbfIndex> &indexes);

    int rowCount() const { return int(m_rows.size()); }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;

    // Whether value fits the column; *why says why not (naming the column).
    bool checkValue(const QString &field, const QVariant &value, QString *why) const;

    bool setValue(int row, const QString &field, const QVariant &value);
    // Sets several columns of one row (keys are column names) in one write.
    bool updateRow(int row, const QVariantMap &values);
    // Sets columns of several rows in one write (and one flush to the disk); a row may come
    // more than once, the later values winning.
    bool updateRows(const QList<std::pair<int, QVariantMap>> &changes);
    // Appends a row; columns not named stay empty.
    bool appendRow(const QVariantMap &values = {});
    bool appendRows(const QList<QVariantMap> &rows);

    // A number that changes whenever the rows or the values of column field may have changed
    // (the table read, rebuilt or closed, rows added, a value of the column set); caches of a
    // column's values compare it with the one they were built at.
    quint64 changeStamp(int field) const;

    // The first row from `from` on whose column equals value, or -1.
    int findRow(const QString &field, const QVariant &value, int from = 0) const;
    // All rows in the order of an index tag: by key, equal keys in file order. Empty when the
    // table has no such tag.
    QList<int> rowsInIndexOrder(const QString &tag) const;

    // The batch move: copies values from source, column by column where the names agree.
    // Update mode matches rows by keyField (present in both tables). The source is read from
    // its file, as it is now. The table is rebuilt through a new file, so a failure leaves it
    // as it was.
    bool copyRowsFrom(const DbfTable &source, CopyMode mode, const QString &keyField = {});

    // Table and index file together. remove() succeeds when neither is there; rename()
    // replaces a table at `to` (and drops an index file of the replaced table).
    static bool exists(const QString &path);
    static bool remove(const QString &path, QString *error);
    static bool rename(const QString &from, const QString &to, QString *error);
    // The index file of the table at path: the one on disk in whatever letter case, or
    // base name + ".MDX" when there is none.
    static QString indexPath(const QString &tablePath);

private:
    struct Column
    {
        DbfField field;
        char code = 'C';      // storage type: C, N, F, L, D or I
        int offset = 0;       // in the record, after the deletion flag
        int descriptorAt = 0; // offset of its descriptor in the header
    };

    bool fail(const QString &what) const;
    bool failFile(const QString &what) const;
    bool load(const QByteArray &bytes);
    void loadIndex();
    const char *record(int recordIndex) const;
    QByteArray blankRecord() const;
    bool encode(const Column &c, const QVariant &value, QByteArray *out, QString *why) const;
    // *ok (when given) turns false for bytes that are no valid value of the column.
    QVariant decode(const Column &c, const char *data, bool *ok = nullptr) const;
    double numericKey(const Column &c, int recordIndex) const;
    QList<int> recordsInKeyOrder(const Column &c) const;
    bool buildRecord(QByteArray *rec, const QVariantMap &values);
    bool beginWrite(QFile &f);
    bool writeAt(QFile &f, const QList<std::pair<qint64, QByteArray>> &patches);
    bool copyRows(const DbfTable &source, CopyMode mode, const QString &keyField);
    bool writeWhole(const QByteArray &header, const QByteArray &records);
    bool writeIndex();
    bool keepIfDamaged();
    void markIndexes(QByteArray *header) const;
    QByteArray stampedHeader(quint32 count) const;
    bool indexTouched(const QVariantMap &values) const;
    void rowsChanged();

    static bool checkIndexes(const QList<DbfField> &fields, const QList<DbfIndex> &indexes,
                             QString *why);

    QString m_path;
    bool m_open = false;
    mutable QString m_error;
    QString m_indexWarning;
    QString m_indexProblem; // what was wrong with the index file, without what follows from it
    int m_level = 4;
    QByteArray m_header; // the header as on disk, up to the first record
    QList<Column> m_columns;
    int m_recordLength = 0;
    quint32 m_recordCount = 0;
    QByteArray m_records; // every record, deleted ones too
    QList<int> m_rows;    // record indexes of the rows (records not deleted)
    QList<DbfIndex> m_indexes;
    quint64 m_fileId = 0;           // identity of the file loaded, checked before writing in place
    QString m_damage;               // what was wrong with the file as read; cleared once it is kept
    bool m_indexStale = false;      // the index file is made anew at the next write
    quint64 m_changes = 0;          // changes so far, for changeStamp()
    quint64 m_rowsChanged = 0;      // the change that last touched every column
    QList<quint64> m_columnChanged; // the change that last set a value of each column
};
