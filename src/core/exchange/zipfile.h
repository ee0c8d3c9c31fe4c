#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A small zip archive reader and writer over zlib's raw deflate: enough for exchange files,
// which are plain zip archives of an XML file and the files it refers to. Entries are stored
// with "deflate" (or "stored" when that is smaller); names are UTF-8.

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
        quint32 size = 0;
        quint16 method = 0;
        quint32 offset = 0;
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
    int maxEntries = 100000;
};

class ZipReader final
{
public:
    // Reads the archive's directory. False, with errorString() saying what is wrong, for bytes
    // that are no zip archive, one that is encrypted, uses zip64 or an unknown method, holds an
    // entry name that climbs out of the archive ("..", an absolute path, a drive letter), or
    // would unpack to more than the limits allow.
    bool open(const QByteArray &archive, const ZipLimits &limits = {});
    QString errorString() const { return m_error; }

    QStringList names() const;
    bool contains(const QString &name) const;
    // The unpacked bytes of the entry; false (errorString() set) when it is missing, damaged,
    // or its checksum does not match.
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
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    bool fail(const QString &message);
    QByteArray m_archive;
    QList<Entry> m_entries;
    QHash<QString, int> m_byName;
    QString m_error;
};
