/*
 * Takes a memo apart into header, not-codable mark, the user's own text and trailing entries, and
 * composes such a memo again. splitMemo works on lines: the blocks of the parsed Rich Text
 * document when the bytes parse as RTF, otherwise the catalog text. The header lines counted by
 * memoHeaderLineCount come first, then the optional mark, then the own text up to the first line
 * that begins an entry head. For Rich Text, the own text keeps its formatting: the other blocks
 * are cut out of the parsed document and it is written again. composeMemo writes the reverse: the
 * mark, the text, then each entry after an empty paragraph.
 */
#include "core/exchange/exchangememo.h"

#include "core/platform/rtf/rtfreader.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/project/memoheader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// Each of the three kinds returns its word; the empty string after the switch is reached only for
// a value outside them.
QString kindWord(MemoEntry::Kind kind)
{
    switch (kind) {
    case MemoEntry::Kind::Variable:
        return u"Variable"_s;
    case MemoEntry::Kind::Set:
        return u"Set"_s;
    case MemoEntry::Kind::Case:
        return u"Case"_s;
    }
    return {};
}

// The heads an entry line can begin with ("Variable Age: "), longest first so that a name
// that begins another is not taken for it.
QList<std::pair<QString, MemoEntry>> entryHeads(const MemoEntryNames &names)
{
    QList<std::pair<QString, MemoEntry>> heads;
    auto add = [&](MemoEntry::Kind kind, const QStringList &list) {
        for (const QString &name : list) {
            // Empty names are skipped, so no head reads "Variable :".
            if (!name.isEmpty())
                heads.append({kindWord(kind) + u' ' + name + u':', MemoEntry{kind, name, {}}});
        }
    };
    add(MemoEntry::Kind::Variable, names.variables);
    add(MemoEntry::Kind::Set, names.sets);
    add(MemoEntry::Kind::Case, names.cases);
    // Longest first matters for names with a colon. Example: for "A" and "A: B", "Variable A:"
    // would match the line "Variable A: B: …" wrongly if tried first. Equal lengths keep the order
    // Variable, Set, Case.
    std::stable_sort(heads.begin(), heads.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    return heads;
}

// The entry a line begins, with the rest of the line as its text; nullopt-like (kind set,
// name empty) when it begins none.
bool entryAt(const QList<std::pair<QString, MemoEntry>> &heads, const QString &line,
             MemoEntry *entry)
{
    // The first matching head wins, and one space after its colon is dropped from the text.
    for (const auto &[head, e] : heads) {
        if (line.startsWith(head)) {
            *entry = e;
            entry->text = line.mid(head.size());
            if (entry->text.startsWith(u' '))
                entry->text.remove(0, 1);
            return true;
        }
    }
    return false;
}

// Drops only trailing blank lines; leading ones are kept. The lines are joined with LF.
QString joinTrimmed(const QStringList &lines, qsizetype from, qsizetype to)
{
    while (to > from && lines[to - 1].trimmed().isEmpty())
        --to;
    return lines.mid(from, to - from).join(u'\n');
}

// Rich Text is recognised only by its "{\rtf" prefix.
bool isRichText(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

} // namespace

QString memoEntryText(const MemoEntry &entry)
{
    return kindWord(entry.kind) + u' ' + entry.name + u": "_s + entry.text;
}

MemoParts splitMemo(const QByteArray &bytes, const QString &catalogText,
                    const MemoEntryNames &names)
{
    MemoParts parts;
    QTextDocument doc;
    // Bytes that begin like RTF but fail to parse fall back to the plain catalog text.
    const bool rich = isRichText(bytes) && RtfReader().read(bytes, &doc);
    QStringList lines;
    if (rich) {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            lines << b.text();
    } else {
        lines = QString(catalogText).replace(u"\r\n"_s, u"\n"_s).split(u'\n');
    }
    const qsizetype header = memoHeaderLineCount(lines);
    qsizetype own = header;
    // The mark is recognised only on the line right after the header, trimmed and ignoring case.
    if (own < lines.size() &&
        lines[own].trimmed().compare(kNotCodableLine, Qt::CaseInsensitive) == 0) {
        parts.notCodable = true;
        ++own;
    }
    const auto heads = entryHeads(names);
    qsizetype firstEntry = lines.size();
    MemoEntry entry;
    // Each entry runs to the next line that begins one. i jumps to end - 1, so the loop resumes at
    // that next entry.
    for (qsizetype i = own; i < lines.size(); ++i) {
        if (!entryAt(heads, lines[i], &entry))
            continue;
        if (firstEntry == lines.size())
            firstEntry = i;
        qsizetype end = i + 1;
        MemoEntry next;
        while (end < lines.size() && !entryAt(heads, lines[end], &next))
            ++end;
        // The rest of the head line plus its continuation lines, with trailing blank lines
        // dropped.
        QStringList text{entry.text};
        text += lines.mid(i + 1, end - i - 1);
        entry.text = joinTrimmed(text, 0, text.size());
        parts.entries << entry;
        i = end - 1;
    }
    // The own text runs from after the mark to the first entry, or to the end when there is none.
    parts.text = joinTrimmed(lines, own, firstEntry);
    if (!rich || parts.text.isEmpty())
        return parts;
    // With no header, no mark and no entries there is nothing to cut, so the original bytes are
    // kept unchanged.
    if (own == 0 && firstEntry == lines.size()) {
        parts.richText = bytes;
        return parts;
    }
    // The own text's paragraphs alone, with their formatting: from the end of the last line
    // that holds something before the entries, then the header and the mark.
    qsizetype ownEnd = firstEntry;
    // Lines come one per block, so block numbers equal line indexes here.
    while (ownEnd > own && lines[ownEnd - 1].trimmed().isEmpty())
        --ownEnd;
    QTextCursor c(&doc);
    const QTextBlock last = doc.findBlockByNumber(int(ownEnd - 1));
    // length() counts the block separator, hence -1. The tail after the last own line goes first,
    // so the block numbers used for the header cut are still right.
    c.setPosition(last.position() + last.length() - 1);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    if (own > 0) {
        c.setPosition(0);
        c.setPosition(doc.findBlockByNumber(int(own)).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    parts.richText = RtfWriter::write(&doc);
    return parts;
}

QByteArray composeMemo(bool notCodable, const QString &text, const QByteArray &rich,
                       const QList<MemoEntry> &entries)
{
    QTextDocument doc;
    // Rich Text that does not parse is treated as absent, and the plain text is used instead.
    const bool fromRich = !rich.isEmpty() && RtfReader().read(rich, &doc);
    // Rich Text with no mark and no entries to add is returned as given.
    if (fromRich && !notCodable && entries.isEmpty())
        return rich;
    if (!fromRich && !notCodable && entries.isEmpty() && text.isEmpty())
        return {};
    QStringList lines;
    if (!fromRich) {
        if (!text.isEmpty())
            lines << text;
        doc.setPlainText(lines.join(u'\n'));
    }
    QTextCursor c(&doc);
    // Recorded before the mark goes in: a mark in an empty document gets no paragraph break after
    // it.
    const bool empty = doc.isEmpty();
    if (notCodable) {
        c.setPosition(0);
        c.insertText(kNotCodableLine);
        if (!empty)
            c.insertBlock();
    }
    c.movePosition(QTextCursor::End);
    // The first entry goes straight into an empty document. Otherwise two block breaks leave an
    // empty paragraph before each entry.
    bool first = doc.isEmpty();
    for (const MemoEntry &e : entries) {
        if (!first) {
            c.insertBlock();
            c.insertBlock();
        }
        c.insertText(memoEntryText(e));
        first = false;
    }
    return RtfWriter::write(&doc);
}

} // namespace exchange
