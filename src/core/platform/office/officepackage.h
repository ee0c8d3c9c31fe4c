#pragma once

#include "core/exchange/zipfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QXmlStreamReader>

namespace office {

class TextWriter;

// The zip package a Word (.docx) or OpenDocument (.odt) document comes in: opened with the
// exchange archives' zip reader and its limits, so that an archive bomb, an entry name that
// climbs out, an encrypted or damaged entry is refused before anything is unpacked.
class OfficePackage final
{
public:
    enum class Kind { Word, OpenDocument };

    // True when bytes begin as a zip archive or as a compound file of the older Office formats
    // (what a renamed .doc or a password-protected .docx is): such files are never plain text.
    static bool isPackage(QByteArrayView bytes);

    // Opens the package and tells its kind. False, with errorString() saying why in one or two
    // English sentences, for a file that is not a zip archive or cannot be read as one; a Word
    // 97-2003 document or another compound file; a document protected with a password; an
    // OpenDocument file that is not a text (a spreadsheet, ...); a zip archive of something else.
    bool open(const QByteArray &bytes);
    Kind kind() const { return m_kind; }
    QString errorString() const { return m_error; }

    // Whether the package holds the part. Part names are compared as the zip reader finds
    // entries: an exact name first, else one that differs only in letter case (Word's packages
    // compare part names without it).
    bool contains(const QString &name);
    // The unpacked bytes of a part; false, with errorString() naming the part, when it is
    // missing or damaged.
    bool read(const QString &name, QByteArray *data);

private:
    bool fail(const QString &message);
    bool openOpenDocument();

    ZipReader m_zip;
    Kind m_kind = Kind::Word;
    QString m_error;
};

// Reads the next token of a part. A document type declaration is an error: the parts of these
// formats never have one, and nothing of one (entities, external references) is processed.
void nextToken(QXmlStreamReader &xml);
// Reads on to the end of the current element.
void skipElement(QXmlStreamReader &xml);
// Reads on to the start of the next child of the element the reader is in, past text and the
// like: false at that element's end (or at the part's end, or an error). The caller reads each
// child through to its end (skipElement, or a reader of its own) before asking for the next.
bool nextChild(QXmlStreamReader &xml);
// Why a part could not be read, for a reader whose error is set: names the part, the problem,
// the line and the column.
QString xmlProblem(const QXmlStreamReader &xml, const QString &part);
// The truth of an on/off attribute as both formats write it: absent or anything but "0",
// "false", "off" (and "none") is on.
bool isOn(QStringView value, bool absent = true);

// What the two readers share: the package, the XML reader that reads its parts one after the
// other, and the first problem met.
class PartReader
{
public:
    QString errorString() const { return m_error; }

protected:
    explicit PartReader(OfficePackage &package) : m_package(package) {}
    // Keeps the first problem met; false.
    bool fail(const QString &message);
    // Starts reading a part with m_xml; false (the package's message) when it is missing or
    // damaged.
    bool openPart(const QString &name);
    // After a part is read: false (where its XML is damaged) when it was not well formed.
    bool closePart(const QString &name);

    // Elements nested deeper than this end the reading of a part with an error: each level
    // of the elements read costs the readers a call.
    static constexpr int maxDepth = 1000;
    // Counts one level of nesting while it lives; past maxDepth the part is refused.
    class Nesting final
    {
    public:
        explicit Nesting(PartReader &reader);
        ~Nesting() { --m_reader.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        PartReader &m_reader;
    };

    OfficePackage &m_package;
    QXmlStreamReader m_xml;
    // The writer the reader writes to: once it is over its limit, the next level of nesting ends
    // the reading (the rest of a part that unpacks to far more text is not read at all).
    const TextWriter *m_limited = nullptr;

private:
    QString m_error;
    int m_depth = 0;
};

} // namespace office
