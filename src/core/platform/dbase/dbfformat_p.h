#pragma once

// The byte layout of a dBase table file and the helpers that the table's source files share:
// reading and writing little-endian numbers, parsing stored and typed values, naming files in
// messages, and the file system calls a safe write needs. Internal to the dBase table.

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <limits>

class QFile;
class QVariant;

namespace dbfformat {

// Table header (both levels).
inline constexpr int hdrVersion = 0;
inline constexpr int hdrDate = 1;
inline constexpr int hdrCount = 4;
inline constexpr int hdrHeaderLength = 8;
inline constexpr int hdrRecordLength = 10;
inline constexpr int hdrProductionIndex = 28;
inline constexpr int hdrLanguageDriver = 29;
inline constexpr int hdrFixedPart = 32; // count, lengths, date and flags all lie in here

// Field descriptors: dBase III/IV and level 7.
struct DescriptorLayout
{
    int start, size, nameLength, type, length, decimals, indexFlag;
};
inline constexpr DescriptorLayout level4Layout{32, 32, 11, 11, 16, 17, 31};
inline constexpr DescriptorLayout level7Layout{68, 48, 32, 32, 33, 34, 37};

inline constexpr char versionDbase4 = 0x03;
inline constexpr char ansiDriver = 0x57; // language driver "ANSI": Windows code page 1252
inline constexpr char terminator = 0x0D;
inline constexpr char eofMarker = 0x1A;
inline constexpr char liveFlag = ' ';
inline constexpr char deletedFlag = '*';
inline constexpr int maxFields = 255;
inline constexpr int maxRecordLength = 65535;
inline constexpr int maxNumericWidth = 20;
inline constexpr qint64 int32Min = std::numeric_limits<qint32>::min();
inline constexpr qint64 int32Max = std::numeric_limits<qint32>::max();

quint32 getU16(const QByteArray &b, int at);
quint32 getU32(const QByteArray &b, int at);
void putU16(QByteArray &b, int at, quint32 v);
void putU32(QByteArray &b, int at, quint32 v);

QString native(const QString &path);
QString quoted(const QString &s);
QString shown(const QVariant &v);
std::filesystem::path fsPath(const QString &p);

// The index file beside a table, in whatever letter case its suffix has; empty when none.
QString findIndexFile(const QString &tablePath);

enum class Parsed { Value, Empty, Bad };

// A whole number from a cell value or typed text.
Parsed toInteger(const QVariant &v, qint64 *out);
Parsed toReal(const QVariant &v, double *out);
// Stored number text: blanks (and the NULs some writers pad with) around it, "*" for a value
// that overflowed the column. Anything but these and a plain number is damage.
Parsed storedNumber(const char *data, int length, QByteArray *text);
QString typeName(char code);

// Forces what was written to the disk; false when it did not get there (a full disk shows
// only here for bytes that sat in a buffer).
bool syncToDisk(QFile &f, QString *why = nullptr);
// Which file a path names right now, so that a table replaced on disk (renamed over, deleted
// and made anew) is told from the one that was loaded. 0 where the platform cannot say.
quint64 fileIdentity(const QString &path);
// Today as the three date bytes of a table header.
QByteArray todayBytes();

} // namespace dbfformat
