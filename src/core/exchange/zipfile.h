#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A small zip archive reader and writer over zlib's raw deflate: enough for exchange files,
// which are plain zip archives of an XML file and the files it refers to. Entries are stored
// with "deflate" (or "stored" when that is smaller); names are UTF-8. An archive of more than
// 65,534 entries, or one whose entries or offsets pass 4 GB, is written and read with the zip64
// extension, as every current zip tool does.

class ZipWriter final
{
public:
    // Adds an entry; name uses "/" between folders and never starts with one.
    void add(const QString &name, const QByteArray &data);
    // The whole archive.
    QByteArray finish() const;

private:
    struct Entry
    {
        QByteArray name;
        QByteArray stored; // compressed (or stored) bytes
        quint32 crc = 0;
        qint64 size = 0;
        quint16 method = 0;
    };
    QList<Entry> m_entries;
};

// Limits that keep a hostile archive from exhausting the memory: an archive whose entries
// would unpack to more than this is refused before anything is unpacked, and the unpacking of
// every entry stops at the size its directory gives.
struct ZipLimits
{
    qint64 maxTotalSize = qint64(1) << 30; // all entries together, unpacked
    qint64 maxEntrySize = qint64(256) << 20;
    qint64 maxEntries = 100000;
};

class ZipReader final
{
public:
    // Reads the archive's directory. False, with errorString() saying what is wrong, for bytes
    // that are no zip archive, one that is encrypted or uses an unknown method, holds an entry
    // name that climbs out of the archive ("..", an absolute path, a drive letter), holds a name
    // twice, or would unpack to more than the limits allow.
    bool open(const QByteArray &archive, const ZipLimits &limits = {});
    QString errorString() const { return m_error; }

    // The entries' names as the archive holds them.
    QStringList names() const;
    // The entry's name as the archive holds it: the entry of that name, else the one entry whose
    // name differs from it only in letter case or in "\" for "/" (programs on systems that do
    // not tell letter cases apart write "sources/" for "Sources/"). Empty when there is none,
    // or more than one such (errorString() then says which).
    QString find(const QString &name);
    bool contains(const QString &name) { return !find(name).isEmpty(); }
    // The unpacked bytes of the entry (found as find() finds it); false (errorString() set)
    // when it is missing, damaged, or its checksum does not match.
    bool read(const QString &name, QByteArray *data);

    // True when name is a safe relative entry path: no empty, "." or ".." component, no
    // leading "/" or "\", no drive letter, no NUL.
    static bool isSafeName(const QString &name);

private:
    struct Entry
    {
        QString name;
        quint16 method = 0;
        quint16 flags = 0;
        quint32 crc = 0;
        qint64 packedSize = 0;
        qint64 size = 0;
        qint64 localOffset = 0;
    };
    bool fail(const QString &message);
    bool readEntry(qint64 at, qint64 end, int number, Entry *e, qint64 *next);
    static QString foldedName(const QString &name);
    QByteArray m_archive;
    QList<Entry> m_entries;
    QHash<QString, int> m_byName;
    QHash<QString, QList<int>> m_byFoldedName;
    QString m_error;
};
