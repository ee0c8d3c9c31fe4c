#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class QByteArray;
class QTextDocument;

// One text file of a project, loaded once, with its catalog positions
// (a line break counts as two positions).
//
// Loading: a file whose bytes start with "{\rtf" is Rich Text and goes through RtfReader (a file
// that merely ends before its groups close is loaded with the text there is, as Word does, and
// a warning saying so); a zip archive is a Word (.docx) or OpenDocument text (.odt) document and
// goes through OfficeReader, which refuses any other archive, as it refuses the compound files of
// the older Office formats (.doc), with a message; any other file is plain text: UTF-8 when its
// bytes are valid UTF-8 (a byte-order mark is dropped), UTF-16 when it starts with a UTF-16
// byte-order mark, else cp1252. In plain text CR LF, LF and CR each end a line.
//
// The *catalog text* is the document's plain text with every line break, paragraph ends and
// line separators (\line, U+2028) alike, written as the two characters CR LF, in UTF-16 units.
// A *catalog position* is an index into it, 0 to length(); catalogs, the coding window and the
// reports count in it. A *document position* is a QTextCursor position in document(), where
// each break is one character. The two convert both ways in O(log n).
//
// Loading the same file twice gives the same catalog text, byte for byte. The document needs a
// QGuiApplication (fonts); nothing here shows UI.
class LoadedText final
{
public:
    LoadedText();
    ~LoadedText();
    LoadedText(const LoadedText &) = delete;
    LoadedText &operator=(const LoadedText &) = delete;

    // Loads the file; false when it cannot be read or is Rich Text that cannot be read
    // (errorString() says why, naming the file). On failure the previous text is gone: the
    // document is empty and the catalog text too.
    bool load(const QString &path);
    // The same for bytes already read; name is used in error messages only.
    bool loadBytes(const QByteArray &bytes, const QString &name = QString());
    QString errorString() const { return m_error; }
    // Set by a load that went through, but read the file with a problem: Rich Text that ends
    // before its groups are closed (a file cut short), read up to its end. Names the file; empty
    // when the file was read whole.
    QString warningString() const { return m_warning; }

    // The document, owned by this object; valid until it is destroyed. Editing the document
    // does not update the catalog text: load again.
    QTextDocument *document() const { return m_document.get(); }
    bool isRichText() const { return m_richText; }

    // What the file was read as. Word and OpenDocument documents are only read: the program
    // writes Rich Text and plain text.
    enum class Format { PlainText, RichText, Word, OpenDocument };
    Format format() const { return m_format; }

    const QString &catalogText() const { return m_catalogText; }
    // The text length that catalogs use: the catalog text's length.
    int length() const { return int(m_catalogText.size()); }

    // The document position of a catalog position (clamped to 0..length()). Both characters of
    // a CR LF map to the position of their break in the document.
    int toDocument(int catalogPos) const;
    // The catalog position of a document position (clamped to the document): a break maps to
    // its CR.
    int toCatalog(int documentPos) const;

    // The catalog text of a file without building a document (Rich Text is read for its text
    // alone), so no QGuiApplication is needed. Gives the same text as load() and catalogText(),
    // and fails on the same files with the same message: false and *error; *warning gets what
    // warningString() would say (empty when the file was read whole). *richText (when given)
    // says whether the file is Rich Text, as isRichText() does.
    static bool catalogTextOf(const QString &path, QString *text, QString *error = nullptr,
                              QString *warning = nullptr, bool *richText = nullptr);
    // The same for bytes read with readFile(); name is used in messages only.
    static bool catalogTextOfBytes(const QByteArray &bytes, const QString &name, QString *text,
                                   QString *error = nullptr, QString *warning = nullptr);

    // Reads a text file's bytes as loading does: only a regular file, and no more than
    // sizeLimit() bytes. Every reader of a project's texts and memos reads through it. False,
    // with *error naming the file, otherwise.
    static bool readFile(const QString &path, QByteArray *bytes, QString *error);

    // Text files larger than this many bytes are refused with a clear message (no text
    // document comes near it; a device or a wrong file would exhaust the memory). Only regular
    // files are read at all: a FIFO or a device would block or never end.
    static qint64 sizeLimit();
    static void setSizeLimit(qint64 bytes);
    static constexpr qint64 defaultSizeLimit = qint64(64) << 20;

private:
    void clear();
    void buildCatalog(QStringView documentText);

    std::unique_ptr<QTextDocument> m_document;
    QString m_catalogText;
    QString m_error;
    QString m_warning;
    bool m_richText = false;
    Format m_format = Format::PlainText;
    // The document positions of the breaks, ascending; break i has catalog position
    // m_breaks[i] + i (its CR) and m_breaks[i] + i + 1 (its LF).
    std::vector<int> m_breaks;
    // m_breaks[i] + i, for the search from catalog positions.
    std::vector<int> m_catalogBreaks;
    int m_documentLength = 0; // document positions run 0..m_documentLength
};
