#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The production index of a dBase table: a dBase IV multiple-index file (.MDX) with one tag per
// index. The file is made of 512-byte pages: a 2048-byte file header holding the tag table,
// then per tag a header block and the B-tree of its keys, in 1024-byte blocks. Leaves hold
// (record number, key) pairs in key order; interior nodes hold the last key of each child but
// the rightmost. Numeric keys are 12-byte BCD numbers, character keys the column's bytes.
//
// The tables are small, so the file is always written whole (atomically) from the sorted keys
// rather than edited node by node; the reader walks every tag and is bounded by the file size.
class MdxFile final
{
public:
    struct Entry
    {
        QByteArray key;
        quint32 record = 0; // 1-based record number in the table

        friend bool operator==(const Entry &, const Entry &) = default;
    };

    struct Tag
    {
        QString name;
        QString expression; // the key expression; for our tags a column name
        char keyType = 'N'; // 'N' (BCD number), 'C' (characters) or 'D' (date)
        int keyLength = 12;
        bool filtered = false; // a tag with a FOR condition leaves rows out
        QList<Entry> entries;  // in key order, equal keys by record number
    };

    static constexpr int pageSize = 512;
    static constexpr int blockSize = 1024;
    static constexpr int maxTags = 47;
    static constexpr int maxCharKeyLength = 100;
    static constexpr int maxExpressionLength = 220;
    static constexpr int numericKeyLength = 12;

    // Builds the whole file for the table named tableBaseName (without extension). The entries
    // of each tag must already be in key order. Returns an empty array and *error when a tag
    // cannot be stored (name, expression or key length out of range).
    static QByteArray build(const QString &tableBaseName, const QList<Tag> &tags, QString *error);

    // Reads path and walks every tag's B-tree. On failure returns false and errorString()
    // names the file and what is wrong.
    bool read(const QString &path);
    // The same on bytes already in memory; fileName only names the file in messages.
    bool parse(const QByteArray &bytes, const QString &fileName);

    const QList<Tag> &tags() const { return m_tags; }
    QString errorString() const { return m_error; }

    // The 12-byte key of a number as dBase IV stores it: an exponent byte (52 plus the digits
    // before the point), a byte with the sign bit and the digit count, then up to 20 decimal
    // digits packed two to a byte. text is the number in plain decimal ("-12", "20.5").
    static QByteArray numericKey(QByteArrayView decimalText);
    static QByteArray numericKey(double value);
    // The number a 12-byte key stands for, or nothing when the bytes are no BCD key.
    static std::optional<double> numericValue(QByteArrayView key);

private:
    bool fail(const QString &what);

    QList<Tag> m_tags;
    QString m_error;
    QString m_fileName;
};
