#pragma once

#include <QByteArrayView>
#include <QString>

class QTextDocument;

// Reads Rich Text (RTF) as Word, WordPad, LibreOffice, AbiWord and macOS TextEdit write it into a
// QTextDocument, with the formatting the editor shows: fonts, sizes, bold, italic, underline,
// strike-out, super- and subscript, text and highlight colours, paragraph alignment, indents
// (\li \ri \fi), space before and after, and tab stops.
//
// What the document gets as text:
// - text, \'hh decoded by the code page of the current font's \fcharset (or \cpg), falling back to
//   \ansicpg; \uN with the group-scoped \ucN skip, surrogate pairs joined;
// - \tab a tab, \line a line separator (U+2028), \par a paragraph break (a last \par with nothing
//   after it ends the last paragraph and makes no empty one); \page and \sect end a paragraph
//   that has text and are otherwise nothing;
// - tables as text: the cells of a row separated by tabs, each row a paragraph of its own;
// - the shown text of fields (\fldrslt) and objects (\result), \listtext and \pntext once.
// It leaves out everything that is not body text: the font, colour, style and list tables, \info,
// headers, footers, footnotes, annotations, pictures, field instructions, \bin data, hidden text
// (\v), Word's theme and data stores, and every \* destination.
//
// A file need not be well formed: reading never crashes and never loops, and ends at the first
// fatal problem with the text read up to there in the document.
class RtfReader final
{
public:
    enum class Status {
        Ok,
        NotRtf,     // the bytes do not start with "{\rtf": nothing was read
        Truncated,  // the bytes end inside a group: the document holds all the text there was
        TooDeep,    // groups nested deeper than maxDepth: reading stopped there
        BinPastEnd, // a \binN promised more bytes than there are: reading stopped there
    };

    // Deepest nesting of groups that is read; a deeper group ends the reading with TooDeep.
    static constexpr int maxDepth = 1000;

    // Replaces the document's content with the text and formatting of rtf. Returns true when the
    // whole input was read (status() Ok); else false, and errorString() says why. The document
    // then holds what was read up to the problem (nothing for NotRtf). The document's undo
    // history is cleared.
    bool read(QByteArrayView rtf, QTextDocument *document);
    // The text alone, as read() would leave it in the document (its toRawText(): paragraphs
    // separated by U+2029, \line as U+2028), without building a document or its formats; no
    // QGuiApplication is needed. Returns and sets status() as read() does; *text then holds what
    // was read up to the problem.
    bool readText(QByteArrayView rtf, QString *text);

    Status status() const { return m_status; }
    // Empty after a successful read; otherwise one English sentence, e.g.
    // "The Rich Text ends before its groups are closed (truncated file).".
    QString errorString() const;

private:
    Status m_status = Status::Ok;
};
