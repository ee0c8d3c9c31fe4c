#pragma once

#include "core/exchange/zipfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

class QXmlStreamReader;

namespace office {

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

    // Whether the package holds the part; Word's part names are compared without letter case,
    // as its packages require, OpenDocument's as they are.
    bool contains(const QString &name) const;
    // The unpacked bytes of a part; false, with errorString() naming the part, when it is
    // missing or damaged.
    bool read(const QString &name, QByteArray *data);

private:
    bool fail(const QString &message);
    bool openOpenDocument();
    QString entryName(const QString &name) const;

    ZipReader m_zip;
    QHash<QString, QString> m_byFoldedName; // lower-case part name to the name in the archive
    Kind m_kind = Kind::Word;
    QString m_error;
};

// Reads the next token of a part. A document type declaration is an error: the parts of these
// formats never have one, and nothing of one (entities, external references) is processed.
void nextToken(QXmlStreamReader &xml);
// Reads on to the end of the current element.
void skipElement(QXmlStreamReader &xml);
// Why a part could not be read, for a reader whose error is set: names the part, the problem,
// the line and the column.
QString xmlProblem(const QXmlStreamReader &xml, const QString &part);
// The truth of an on/off attribute as both formats write it: absent or anything but "0",
// "false", "off" (and "none") is on.
bool isOn(QStringView value, bool absent = true);

} // namespace office
