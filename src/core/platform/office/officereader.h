#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

class QTextDocument;

namespace office {
class TextSink;
}

// Reads Word (.docx, WordprocessingML) and OpenDocument text (.odt) documents as Word and
// Writer show them, into a QTextDocument with the formatting the editor shows (fonts, sizes,
// bold, italic, underline, strike-out, super- and subscript, text and highlight colours,
// paragraph alignment, indents, spacing and tab stops), or as the text alone.
//
// What the document gets as text:
// - paragraphs and headings in order; an empty paragraph is an empty line;
// - tabs, line breaks (U+2028), non-breaking spaces and hyphens, soft hyphens; the characters
//   of Symbol and Wingdings as the Unicode characters they show (as the Rich Text reader
//   gives them); a page or column break inside a paragraph ends it there;
// - list labels as Word and Writer show them ("1.", "a)", "iv.", a bullet), followed by a tab,
//   a space or nothing as the list says;
// - tables as the Rich Text reader gives them: a row is a paragraph with its cells separated by
//   tabs, a cell's further paragraphs follow as paragraphs of their own, a nested table's rows
//   stand in their cell's place, and a cell merged into the one above is an empty cell;
// - fields by their shown result; footnote and endnote marks by their number ("1", "i"), the
//   notes themselves left out, as the Rich Text reader leaves them out;
// - tracked changes accepted: insertions kept, deletions (of text, of a paragraph's end, of a
//   table row) left out.
// It leaves out headers, footers, comments, drawings and text boxes, pictures, formulas, hidden
// text and the instructions of fields.
//
// Hostile or foreign files are refused with a message and nothing read: a zip archive that is
// damaged, encrypted, an archive bomb or holds names that climb out of it; a Word 97-2003
// document; a document protected with a password; a zip archive or OpenDocument file of another
// kind; a part that is not well-formed XML or holds a document type declaration.
class OfficeReader final
{
public:
    enum class Format { None, Word, OpenDocument };

    // True when the bytes are a zip archive or a compound file of the older Office formats: the
    // files this reader takes (or refuses with a message), never plain text.
    static bool isPackage(QByteArrayView bytes);

    // Replaces the document's content with the document's text and formatting. False, with
    // errorString() saying why, when the file cannot be read; the document is then empty. Its
    // undo history is cleared.
    bool read(const QByteArray &bytes, QTextDocument *document);
    // The text alone, as read() would leave it in the document (its toRawText(): paragraphs
    // separated by U+2029, line breaks U+2028), without building a document; no
    // QGuiApplication is needed. Fails as read() does; *text is then empty.
    bool readText(const QByteArray &bytes, QString *text);
    // Reads into any sink.
    bool read(const QByteArray &bytes, office::TextSink &sink);

    // A document whose text has more characters than this (each paragraph break counting one)
    // is refused, and no more of it is kept than that while it is read: a small package can
    // unpack to far more text than any transcript has.
    void setTextLimit(qint64 characters) { m_textLimit = characters; }
    static constexpr qint64 defaultTextLimit = qint64(64) << 20;

    // What the last read took the file for (None when it was none of the two).
    Format format() const { return m_format; }
    // Empty after a successful read; otherwise one or two English sentences.
    QString errorString() const { return m_error; }

private:
    Format m_format = Format::None;
    qint64 m_textLimit = defaultTextLimit;
    QString m_error;
};
