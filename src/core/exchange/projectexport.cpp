/*
 * Loads a project folder and writes either a project exchange archive or a codebook file from its
 * node tree, with every step driven by one Exporter. load opens the project and the kept GUIDs and
 * marks, checkCodeDepth refuses trees that are too deep, and then either codebookXml or
 * projectArchive builds the XML. projectArchive reads the texts, gathers case names, table
 * columns, sets and cases, then writes codes, variables, cases, sources, notes and sets, and zips
 * the XML with the texts and Rich Text notes. Everything that cannot be carried is listed in
 * result.leftOut. finish writes the bytes atomically and sets ok only when that write succeeds.
 */
#include "core/exchange/projectexport.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/exchange/exchangeids.h"
#include "core/exchange/exchangememo.h"
#include "core/exchange/textpositions.h"
#include "core/exchange/zipfile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/memoheader.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QDate>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

// Identifiers are derived from the project's name and what they stand for, so that exporting
// the same project twice gives the same identifiers.
class Guids
{
public:
    // Every project name gets its own UUID version 5 namespace, derived from one fixed namespace,
    // so two projects with different names never share derived identifiers.
    explicit Guids(const QString &projectName)
        : m_space(
              QUuid::createUuidV5(QUuid(u"6f0e3c52-8d0b-4d4f-9b7a-2c1d5e8a9f31"_s), projectName))
    {}
    // The same what under the same project name always gives the same GUID, without braces, so
    // "node:7" maps to one identifier in every export of that project.
    QString make(const QString &what) const
    {
        return QUuid::createUuidV5(m_space, what).toString(QUuid::WithoutBraces);
    }

private:
    QUuid m_space;
};

// The input holds red in its lowest byte, then green, then blue; 0x00FF8000 gives r=0x00, g=0x80,
// b=0xFF, and so "#0080FF", with each part padded to two upper-case hex digits.
QString colorText(quint32 windowsColor)
{
    const int r = int(windowsColor & 0xff);
    const int g = int((windowsColor >> 8) & 0xff);
    const int b = int((windowsColor >> 16) & 0xff);
    return u"#%1%2%3"_s.arg(r, 2, 16, QChar(u'0'))
        .arg(g, 2, 16, QChar(u'0'))
        .arg(b, 2, 16, QChar(u'0'))
        .toUpper();
}

// Text as XML 1.0 can hold it: control characters other than tab and line breaks, and
// surrogates without their pair, become spaces (a memo or a name may hold them; the XML
// would not be read by anyone).
QString xmlText(const QString &text)
{
    // The loop works on a copy and steps over each valid high and low pair as a whole, so a
    // character outside the Basic Multilingual Plane survives while a lone half of a pair is
    // replaced.
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() &&
            QChar::isLowSurrogate(out[i + 1].unicode())) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
            c == 0xfffe || c == 0xffff)
            out[i] = u' ';
    }
    return out;
}

// Only the opening bytes are checked; a source that starts with "{\rtf" is also stored as a Rich
// Text entry in the archive.
bool isRichText(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// A node's name as an exchange file may show it: a text's file name without its folder.
QString shownName(const Node *node)
{
    return isTextFileNode(node) ? QFileInfo(node->name()).fileName() : node->name();
}

// Whatever is not the files node, not in the Trash and not a text file counts as a code; the
// export uses this test to choose which nodes go into the Codes element and which codings to keep.
bool isCode(const Node *node)
{
    return node->data.id != filesNodeId && !isInTrash(node) && !isTextFileNode(node);
}

struct NoteOut
{
    QString guid;
    QString name;
    QString plain;
    QString richEntry; // "Sources/<guid>.rtf" in the archive, or empty
};

// A memo taken apart: the user's own text (and its Rich Text), the mark of a code that is not
// codable, and the entries that describe the variables, sets and cases of the node's table.
struct MemoRead
{
    // False when the memo file does not exist or cannot be read; in both cases parts keeps its
    // defaults, so a missing memo and an unreadable one look alike to callers.
    bool exists = false;
    exchange::MemoParts parts;
};

// A column of a variable table as the exchange file shows it.
struct Variable
{
    QString guid;
    QString name; // as written
    QString type;
    QString description;
    const VariableTable *table = nullptr;
    // The column's index in the table's field list, used with findRowByName to fetch a row's value
    // for this variable.
    int field = 0;
};

// A text read for the export.
struct Prepared
{
    QByteArray bytes;
    // Maps positions in the catalog's text onto the plain text written to the archive, so that
    // selection bounds match the exported .txt entry.
    TextPositions positions;
};

using Ids = ExchangeIds;

// Each instance is meant for one export: it holds the loaded tree and caches of GUIDs, memos and
// prepared texts that fill up as the XML is written, so later steps depend on what earlier ones
// have gathered.
class Exporter
{
public:
    // Collects counts, warnings, left-out items and the failure message; both export entry points
    // return it as it stands.
    ExportResult result;

    bool load(const QString &folder, const QString &userName = {})
    {
        QStringList warnings;
        // A failed load leaves only the message: its first paragraph, then ": " and the rest, so
        // "A\n\nB\n\nC" becomes "A: B\n\nC".
        const ProjectResult r = loadProjectNow(folder, m_tree, &m_paths, &warnings);
        if (!r.ok) {
            result.message = r.message.section(u"\n\n"_s, 0, 0);
            if (r.message.contains(u"\n\n"_s))
                result.message += u": "_s + r.message.section(u"\n\n"_s, 1);
            return false;
        }
        // The GUID namespace must exist before any GUID is made, and the user GUID is the first
        // one derived from it.
        m_guids = std::make_unique<Guids>(m_paths.name);
        m_user = m_guids->make(u"user"_s);
        // A blank or whitespace-only user name falls back to a fixed default, so the Users element
        // always has a name.
        m_userName = userName.trimmed().isEmpty() ? u"Morla user"_s : userName.trimmed();
        // Reads the GUIDs and marks kept by an earlier import from the path ExchangeIds gives for
        // this project; problems reading it become warnings and do not stop the export.
        m_ids.read(Ids::pathFor(m_paths), &result.warnings);
        return true;
    }

    // False, with the message set, when a code lies deeper in the tree than an exchange file
    // may hold codes: the import refuses such a file, and so would other programs.
    bool checkCodeDepth()
    {
        for (const auto &top : m_tree.topNode()->children()) {
            if (!isCode(top.get()))
                continue;
            // Top-level codes count as depth 1, and an explicit stack walks every node below them,
            // whether or not it passes isCode.
            std::vector<std::pair<const Node *, int>> stack{{top.get(), 1}};
            while (!stack.empty()) {
                const auto [node, depth] = stack.back();
                stack.pop_back();
                // The first node found deeper than the limit stops the whole export, and the
                // message names it and its parent.
                if (depth > exchange::maxCodeDepth) {
                    result.message =
                        u"The code \"%1\" lies %2 levels deep in the code tree, and an "
                        u"exchange file holds codes at most %3 levels deep (other programs "
                        u"refuse deeper ones). Move the codes below \"%4\" up, then export "
                        u"again. Nothing was written."_s.arg(node->name())
                            .arg(depth)
                            .arg(exchange::maxCodeDepth)
                            .arg(node->parent()->name());
                    return false;
                }
                for (const auto &c : node->children())
                    stack.emplace_back(c.get(), depth + 1);
            }
        }
        return true;
    }

    QByteArray codebookXml()
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(1);
        w.writeStartDocument();
        w.writeDefaultNamespace(kCodebookNamespace);
        w.writeStartElement(kCodebookNamespace, u"CodeBook"_s);
        w.writeAttribute(u"origin"_s, u"Morla"_s);
        // Passing true gives each code a Description from its memo instead of a NoteRef, because a
        // codebook holds no notes.
        writeCodes(w, true);
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

    // The Codes element: every code below the top node, nested as in the tree.
    void writeCodes(QXmlStreamWriter &w, bool codebook)
    {
        w.writeStartElement(u"Codes"_s);
        for (const auto &c : m_tree.topNode()->children()) {
            if (isCode(c.get()))
                writeCode(w, c.get(), codebook);
        }
        w.writeEndElement();
    }

    bool projectArchive(QByteArray *archive)
    {
        // The texts first: what cannot be read is left out, and nothing refers to it.
        for (Node *file : textFileNodes(m_tree)) {
            QString why;
            Prepared p;
            if (!prepareSource(file, &p, &why)) {
                result.leftOut << u"The text %1 is left out with its codings: %2"_s.arg(
                    file->name(), why);
                continue;
            }
            m_files.append(file);
            m_prepared.insert(file, std::move(p));
        }
        // Must come before the files node's memo is first read: entryNames for that node uses
        // m_caseNames, and readNodeMemo caches the split memo, so reading it earlier would not
        // recognise the case entries.
        collectCaseNames();
        const MemoRead filesMemo = readNodeMemo(m_tree.filesNode());

        QByteArray xml;
        QXmlStreamWriter w(&xml);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(1);
        w.writeStartDocument();
        w.writeDefaultNamespace(kProjectNamespace);
        w.writeStartElement(kProjectNamespace, u"Project"_s);
        w.writeAttribute(u"name"_s, xmlText(m_paths.name));
        w.writeAttribute(u"origin"_s, u"Morla"_s);
        w.writeAttribute(u"creatingUserGUID"_s, m_user);

        w.writeStartElement(u"Users"_s);
        w.writeEmptyElement(u"User"_s);
        w.writeAttribute(u"guid"_s, m_user);
        // The name the user gave in Options, never one from this computer's accounts.
        w.writeAttribute(u"name"_s, xmlText(m_userName));
        w.writeEndElement();

        // The CodeBook element is written only when at least one top-level child is a code; the
        // code walk inside it also assigns code GUIDs and gathers code notes.
        const bool anyCode =
            std::any_of(m_tree.topNode()->children().begin(), m_tree.topNode()->children().end(),
                        [](const auto &c) { return isCode(c.get()); });
        if (anyCode) {
            w.writeStartElement(u"CodeBook"_s);
            writeCodes(w, false);
            w.writeEndElement();
        }
        // Runs after the codes have been written; it fills m_variables, m_sets and m_codeTables,
        // which writeCases, writeSource and writeSets all read.
        collectTables(filesMemo);
        if (!m_variables.isEmpty()) {
            w.writeStartElement(u"Variables"_s);
            for (const Variable &v : m_variables) {
                w.writeStartElement(u"Variable"_s);
                w.writeAttribute(u"guid"_s, v.guid);
                w.writeAttribute(u"name"_s, xmlText(v.name));
                w.writeAttribute(u"typeOfVariable"_s, v.type);
                if (!v.description.isEmpty())
                    w.writeTextElement(u"Description"_s, xmlText(v.description));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        writeCases(w, filesMemo);
        if (!m_files.isEmpty()) {
            w.writeStartElement(u"Sources"_s);
            for (Node *file : std::as_const(m_files))
                writeSource(w, file);
            w.writeEndElement();
        }
        // Only the user's own text of the files node's memo is reported here; its entries
        // describing variables, sets and cases are already carried as descriptions.
        if (filesMemo.exists && !filesMemo.parts.text.isEmpty())
            result.leftOut << u"The memo of the node \"%1\" (the format keeps memos of codes, "
                              u"texts, segments and the project)"_s.arg(m_tree.filesNode()->name());
        // Computed before the Notes element is written so the project's memo note is among them;
        // codes, sources and selections have already added theirs by this point.
        const QString projectNote = nodeNote(m_tree.topNode());
        if (!m_notes.isEmpty()) {
            w.writeStartElement(u"Notes"_s);
            for (const NoteOut &n : m_notes) {
                w.writeStartElement(u"Note"_s);
                w.writeAttribute(u"guid"_s, n.guid);
                w.writeAttribute(u"name"_s, xmlText(n.name));
                if (!n.richEntry.isEmpty())
                    w.writeAttribute(u"richTextPath"_s, u"internal://"_s + n.richEntry.mid(8));
                w.writeAttribute(u"creatingUser"_s, m_user);
                w.writeTextElement(u"PlainTextContent"_s, xmlText(n.plain));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        writeSets(w);
        if (!projectNote.isEmpty()) {
            w.writeEmptyElement(u"NoteRef"_s);
            w.writeAttribute(u"targetGUID"_s, projectNote);
        }
        w.writeEndElement();
        w.writeEndDocument();

        // The project XML is the first archive entry, followed by the Rich Text and plain text
        // entries in the order they were gathered.
        ZipWriter out;
        out.add(u"project.qde"_s, xml);
        for (const auto &[name, bytes] : m_entries)
            out.add(name, bytes);
        *archive = out.finish();
        return true;
    }

private:
    struct SetOut
    {
        QString guid;
        QString name;
        QString description;
        QStringList codes;
        QStringList sources;
    };

    struct CaseOut
    {
        QString guid;
        QString name;
        QString description;
        QStringList codes;
        QStringList sources;
        QList<std::pair<const Variable *, QVariant>> values;
    };

    QString memoPath(const Node *node) const
    {
        return ProjectPaths::nodeMemoIn(m_paths.folder, node->data.id);
    }

    // A GUID the import kept for (kind, key), once in the file; else one derived from what.
    QString guidFor(Ids::Kind kind, const QString &key, const QString &what)
    {
        QString g = m_ids.guid(kind, key);
        if (g.isEmpty() || m_usedGuids.contains(g))
            g = m_guids->make(what);
        m_usedGuids.insert(g);
        return g;
    }

    QString codeGuid(const Node *node)
    {
        // The cache matters: a second guidFor call for the same node would find its kept GUID
        // already used and derive a different one, so a CodeRef would no longer match the Code's
        // guid.
        auto it = m_codeGuids.constFind(node->data.id);
        if (it != m_codeGuids.constEnd())
            return *it;
        const QString g =
            guidFor(Ids::Kind::Code, Ids::nodeKey(node->data.id), u"node:%1"_s.arg(node->data.id));
        m_codeGuids.insert(node->data.id, g);
        return g;
    }

    QString sourceGuid(const Node *file)
    {
        // Cached for the same reason as code GUIDs, so every SourceRef and MemberSource points at
        // the GUID written on the TextSource element.
        auto it = m_sourceGuids.constFind(file->data.id);
        if (it != m_sourceGuids.constEnd())
            return *it;
        const QString g = guidFor(Ids::Kind::Source, Ids::nodeKey(file->data.id),
                                  u"text:%1"_s.arg(file->data.id));
        m_sourceGuids.insert(file->data.id, g);
        return g;
    }

    // The names an entry of node's memo may describe: the columns of its table, and its cases.
    exchange::MemoEntryNames entryNames(const Node *node) const
    {
        exchange::MemoEntryNames names;
        if (const VariableTable *t = variableTable(node)) {
            names.variables = userVariableNames(t->dbf());
            names.sets = names.variables;
        }
        // For the files node the cases are the names found in the case column; for a values node
        // they are its children's names.
        if (node->data.id == filesNodeId) {
            names.cases = m_caseNames;
        } else {
            for (const auto &c : node->children())
                names.cases << c->name();
        }
        return names;
    }

    // The memo file at path taken apart (a memo that cannot be read is reported).
    MemoRead readMemoAt(const QString &path, const exchange::MemoEntryNames &names)
    {
        MemoRead m;
        if (!QFileInfo::exists(path))
            return m;
        QByteArray bytes;
        QString catalog;
        QString why;
        if (!LoadedText::readFile(path, &bytes, &why) ||
            !LoadedText::catalogTextOfBytes(bytes, path, &catalog, &why)) {
            result.leftOut << u"The memo %1 cannot be read: %2"_s.arg(path, why);
            return m;
        }
        m.exists = true;
        m.parts = exchange::splitMemo(bytes, catalog, names);
        return m;
    }

    MemoRead readNodeMemo(const Node *node)
    {
        // Each node's memo is read and split only once; later calls get the cached copy, including
        // the empty result for a missing or unreadable memo.
        auto it = m_nodeMemos.constFind(node->data.id);
        if (it != m_nodeMemos.constEnd())
            return *it;
        const MemoRead m = readMemoAt(memoPath(node), entryNames(node));
        m_nodeMemos.insert(node->data.id, m);
        return m;
    }

    // Finds the first entry of that kind whose name matches, ignoring case; it returns an empty
    // string when there is none, which callers treat as no description.
    static QString entryText(const MemoRead &memo, exchange::MemoEntry::Kind kind,
                             const QString &name)
    {
        for (const exchange::MemoEntry &e : memo.parts.entries) {
            if (e.kind == kind && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e.text;
        }
        return {};
    }

    // Adds the memo as a note; its guid, or empty when there is none (no memo, or a memo
    // that holds no text of the user's own).
    QString addNote(const MemoRead &memo, const QString &idsKey, const QString &what,
                    const QString &name)
    {
        // A memo holding only entries or the not-codable mark, and no text of the user's own,
        // becomes no note.
        if (!memo.exists || memo.parts.text.isEmpty())
            return {};
        NoteOut n;
        n.guid = guidFor(Ids::Kind::Note, idsKey, what);
        n.name = name;
        n.plain = memo.parts.text;
        // The Rich Text form is added to the archive only when the memo has one; the note's plain
        // text is always written inline.
        if (!memo.parts.richText.isEmpty()) {
            n.richEntry = u"Sources/"_s + n.guid + u".rtf"_s;
            m_entries.append({n.richEntry, memo.parts.richText});
        }
        m_notes.append(n);
        ++result.notes;
        return n.guid;
    }

    QString nodeNote(const Node *node)
    {
        // The ids key is "node:" plus the node key, so an imported memo keeps its note GUID, and
        // the derived fallback uses the node identifier.
        return addNote(readNodeMemo(node), u"node:"_s + Ids::nodeKey(node->data.id),
                       u"nodememo:%1"_s.arg(node->data.id), u"Memo for node "_s + shownName(node));
    }

    // Writes node and every code below it, nested as in the tree (the walk keeps its own stack:
    // checkCodeDepth has bounded the depth, but the tree is not walked by recursion anyway).
    void writeCode(QXmlStreamWriter &w, const Node *node, bool codebook)
    {
        // Each entry holds a code and the index of its next child. For A with children B and C the
        // walk writes A's start, B's start, B's end, C's start, C's end, then A's end.
        std::vector<std::pair<const Node *, size_t>> open; // a code and its next child
        writeCodeStart(w, node, codebook);
        open.emplace_back(node, 0);
        while (!open.empty()) {
            auto &[n, next] = open.back();
            // When every child has been written the element is closed, and control returns to the
            // parent's next child.
            if (next == n->children().size()) {
                w.writeEndElement();
                open.pop_back();
                continue;
            }
            // next is incremented before emplace_back, because pushing may reallocate the vector
            // and leave the reference to the back entry dangling.
            const Node *child = n->children()[next++].get();
            writeCodeStart(w, child, codebook);
            open.emplace_back(child, 0);
        }
    }

    // The start of a Code element and what it holds before its sub codes.
    void writeCodeStart(QXmlStreamWriter &w, const Node *node, bool codebook)
    {
        // The memo is read before the element starts because the isCodable attribute depends on
        // its not-codable mark.
        const MemoRead memo = readNodeMemo(node);
        w.writeStartElement(u"Code"_s);
        w.writeAttribute(u"guid"_s, codeGuid(node));
        w.writeAttribute(u"name"_s, xmlText(node->name()));
        w.writeAttribute(u"isCodable"_s, memo.parts.notCodable ? u"false"_s : u"true"_s);
        w.writeAttribute(u"color"_s, colorText(node->data.color));
        // Every Code element written adds one, in both codebook and project mode; exportCodebook
        // relies on this count being zero to detect an empty code tree.
        ++result.codes;
        if (codebook) {
            // A codebook has no notes: the memo's text is the code's description.
            if (!memo.parts.text.isEmpty())
                w.writeTextElement(u"Description"_s, xmlText(memo.parts.text));
        } else if (const QString note = nodeNote(node); !note.isEmpty()) {
            w.writeEmptyElement(u"NoteRef"_s);
            w.writeAttribute(u"targetGUID"_s, note);
        }
    }

    // Numeric and Float both map to Float. A value outside the listed cases falls through to Text.
    static QString typeOf(DbfField::Type type)
    {
        switch (type) {
        case DbfField::Type::Integer:
            return u"Integer"_s;
        case DbfField::Type::String:
            return u"Text"_s;
        case DbfField::Type::Numeric:
        case DbfField::Type::Float:
            return u"Float"_s;
        case DbfField::Type::Logical:
            return u"Boolean"_s;
        case DbfField::Type::Date:
            return u"Date"_s;
        }
        return u"Text"_s;
    }

    // The trimmed text must be exactly "1" or "true": " 1 " makes a member, while "0", "TRUE" and
    // null values do not.
    static bool isMember(const QVariant &value)
    {
        return !value.isNull() &&
               (value.toString().trimmed() == u"1"_s || value.toString().trimmed() == u"true"_s);
    }

    // The cases of texts: the files table's column an import made names each text's cases,
    // "; " between them.
    void collectCaseNames()
    {
        const VariableTable *table = variableTable(m_tree.filesNode());
        if (!table)
            return;
        const QList<DbfField> fields = table->dbf().fields();
        // Only the first column that is not a base field and that ExchangeIds marks as the case
        // column is used; m_caseColumn stays -1 when there is none.
        for (int f = 0; f < fields.size() && m_caseColumn < 0; ++f) {
            if (!isBaseFieldName(fields[f].name) &&
                m_ids.find(Ids::Kind::CaseColumn, Ids::tableKey(filesNodeId, fields[f].name)))
                m_caseColumn = f;
        }
        if (m_caseColumn < 0)
            return;
        for (Node *file : std::as_const(m_files)) {
            const int row = table->findRowByName(file->name());
            const QString value =
                row >= 0 ? table->dbf().value(row, m_caseColumn).toString() : QString();
            // "North; Adults" names two cases. Names are listed in the order they are first seen,
            // duplicates are dropped (comparing with case), and each case lists the texts that
            // name it.
            for (const QString &name : value.split(u"; "_s, Qt::SkipEmptyParts)) {
                const QString n = name.trimmed();
                if (n.isEmpty())
                    continue;
                if (!m_caseNames.contains(n))
                    m_caseNames << n;
                m_caseTexts[n] << file;
            }
        }
    }

    // The variables, sets and cases of every variable table: the files table's columns and
    // the tables of values nodes.
    void collectTables(const MemoRead &filesMemo)
    {
        // The files node is always first, so its variables come first, and a name clash with a
        // values node's column renames the values node's column, not the files column.
        QList<const Node *> owners{m_tree.filesNode()};
        for (const auto &c : m_tree.topNode()->children()) {
            c->forEach([&](const Node *n) {
                if ((n->state() & nsValues) && isCode(n) && variableTable(n))
                    owners << n;
            });
        }
        QStringList takenNames;
        for (const Node *owner : owners) {
            const VariableTable *table = variableTable(owner);
            if (!table)
                continue;
            const bool files = owner->data.id == filesNodeId;
            const MemoRead memo = files ? filesMemo : readNodeMemo(owner);
            const QList<DbfField> fields = table->dbf().fields();
            for (int f = 0; f < fields.size(); ++f) {
                const QString column = fields[f].name;
                if (isBaseFieldName(column))
                    continue;
                const QString key = Ids::tableKey(owner->data.id, column);
                // The case column holds case names, not values, so it becomes neither a variable
                // nor a set.
                if (files && f == m_caseColumn)
                    continue;
                const Ids::Entry *set = m_ids.find(Ids::Kind::Set, key);
                // Only a column that ExchangeIds marks as a set and that has a numeric, integer or
                // logical type is written as a set; a marked column of any other type is written
                // as a variable.
                if (set && (fields[f].type == DbfField::Type::Numeric ||
                            fields[f].type == DbfField::Type::Integer ||
                            fields[f].type == DbfField::Type::Logical)) {
                    SetOut s;
                    s.guid = guidFor(Ids::Kind::Set, key, u"set:"_s + key);
                    s.name = set->name.isEmpty() ? column : set->name;
                    s.description = entryText(memo, exchange::MemoEntry::Kind::Set, column);
                    if (files) {
                        // Membership is read row by row for the texts in m_files only, so a row
                        // whose text was left out adds no member.
                        for (Node *file : std::as_const(m_files)) {
                            const int row = table->findRowByName(file->name());
                            if (row >= 0 && isMember(table->dbf().value(row, f)))
                                s.sources << sourceGuid(file);
                        }
                    } else {
                        for (const auto &child : owner->children()) {
                            const int row = table->findRowByName(child->name());
                            if (row >= 0 && isMember(table->dbf().value(row, f)))
                                s.codes << codeGuid(child.get());
                        }
                    }
                    m_sets.append(s);
                    continue;
                }
                Variable v;
                const Ids::Entry *kept = m_ids.find(Ids::Kind::Variable, key);
                v.name = kept && !kept->name.isEmpty() ? kept->name : column;
                // The comparison ignores case. A second "Age" from the values node "Schools"
                // becomes "Age (Schools)".
                if (takenNames.contains(v.name, Qt::CaseInsensitive))
                    v.name = u"%1 (%2)"_s.arg(v.name, owner->name());
                takenNames << v.name;
                // A files column's fallback GUID depends only on its lower-cased name, while a
                // values node's also includes the node identifier, so equal column names in
                // different tables get different GUIDs.
                v.guid =
                    guidFor(Ids::Kind::Variable, key,
                            files ? u"variable:"_s + column.toLower()
                                  : u"variable:%1:%2"_s.arg(owner->data.id).arg(column.toLower()));
                v.type = typeOf(fields[f].type);
                v.description = entryText(memo, exchange::MemoEntry::Kind::Variable, column);
                v.table = table;
                v.field = f;
                m_variables.append(v);
                // Records where the files table's variables sit in m_variables, so writeSource can
                // write each text's values without searching.
                if (files)
                    m_fileVariables.append(int(m_variables.size()) - 1);
            }
            if (!files)
                m_codeTables.append(std::pair<const Node *, QList<CaseOut>>(owner, {}));
        }
        // The rows of values nodes: cases of codes, with their values.
        for (auto &[owner, cases] : m_codeTables) {
            const VariableTable *table = variableTable(owner);
            const MemoRead memo = readNodeMemo(owner);
            for (const auto &child : owner->children()) {
                if (!isCode(child.get()))
                    continue;
                const int row = table->findRowByName(child->name());
                if (row < 0)
                    continue;
                CaseOut c;
                const QString key = u"code:"_s + Ids::nodeKey(child->data.id);
                const Ids::Entry *kept = m_ids.find(Ids::Kind::Case, key);
                for (const Variable &v : std::as_const(m_variables)) {
                    if (v.table != table)
                        continue;
                    const QVariant value = table->dbf().value(row, v.field);
                    // Null values are skipped, and so are empty texts in Text columns; a zero in a
                    // number column is still written.
                    if (value.isNull() || (v.type == u"Text"_s && value.toString().isEmpty()))
                        continue;
                    c.values.append({&v, value});
                }
                c.description = entryText(memo, exchange::MemoEntry::Kind::Case, child->name());
                // A code's row becomes a case only when it has a value, a description, or a case
                // GUID kept by an earlier import.
                if (c.values.isEmpty() && c.description.isEmpty() && !kept)
                    continue;
                c.guid = guidFor(Ids::Kind::Case, key, key);
                c.name = kept && !kept->name.isEmpty() ? kept->name : child->name();
                c.codes << codeGuid(child.get());
                cases.append(c);
            }
        }
    }

    void writeValue(QXmlStreamWriter &w, const Variable &v, const QVariant &value)
    {
        w.writeStartElement(u"VariableValue"_s);
        w.writeEmptyElement(u"VariableRef"_s);
        w.writeAttribute(u"targetGUID"_s, v.guid);
        if (v.type == u"Integer"_s)
            w.writeTextElement(u"IntegerValue"_s, QString::number(value.toLongLong()));
        else if (v.type == u"Float"_s)
            w.writeTextElement(u"FloatValue"_s, QString::number(value.toDouble(), 'f'));
        else if (v.type == u"Boolean"_s)
            w.writeTextElement(u"BooleanValue"_s, value.toBool() ? u"true"_s : u"false"_s);
        else if (v.type == u"Date"_s)
            w.writeTextElement(u"DateValue"_s, value.toDate().toString(Qt::ISODate));
        else
            w.writeTextElement(u"TextValue"_s, xmlText(value.toString()));
        w.writeEndElement();
    }

    void writeCases(QXmlStreamWriter &w, const MemoRead &filesMemo)
    {
        QList<CaseOut> cases;
        // Cases named by texts come first, in the order of m_caseNames, followed by each values
        // node's cases of codes in owner order.
        for (const QString &name : std::as_const(m_caseNames)) {
            CaseOut c;
            const QString key = u"name:"_s + name;
            const Ids::Entry *kept = m_ids.find(Ids::Kind::Case, key);
            c.guid = guidFor(Ids::Kind::Case, key, u"case:"_s + name);
            c.name = kept && !kept->name.isEmpty() ? kept->name : name;
            c.description = entryText(filesMemo, exchange::MemoEntry::Kind::Case, name);
            // A case name listed in m_caseNames always has at least one text in m_caseTexts,
            // because both are filled together in collectCaseNames.
            for (const Node *file : m_caseTexts.value(name))
                c.sources << sourceGuid(file);
            cases.append(c);
        }
        for (const auto &[owner, ofCodes] : std::as_const(m_codeTables))
            cases += ofCodes;
        if (cases.isEmpty())
            return;
        w.writeStartElement(u"Cases"_s);
        for (const CaseOut &c : std::as_const(cases)) {
            w.writeStartElement(u"Case"_s);
            w.writeAttribute(u"guid"_s, c.guid);
            w.writeAttribute(u"name"_s, xmlText(c.name));
            if (!c.description.isEmpty())
                w.writeTextElement(u"Description"_s, xmlText(c.description));
            for (const QString &g : c.codes) {
                w.writeEmptyElement(u"CodeRef"_s);
                w.writeAttribute(u"targetGUID"_s, g);
            }
            for (const auto &[v, value] : c.values)
                writeValue(w, *v, value);
            for (const QString &g : c.sources) {
                w.writeEmptyElement(u"SourceRef"_s);
                w.writeAttribute(u"targetGUID"_s, g);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    // The sets of the tables, then the passive texts and codes.
    void writeSets(QXmlStreamWriter &w)
    {
        // The table sets are copied so the two passive sets can be added after them without
        // changing m_sets.
        QList<SetOut> sets = m_sets;
        SetOut texts{guidFor(Ids::Kind::Set, u"passive-texts"_s, u"set:passive-texts"_s),
                     exchange::kPassiveTextsSet,
                     {},
                     {},
                     {}};
        // The set keeps its fixed name unless an import recorded a different name under the same
        // key.
        if (const Ids::Entry *e = m_ids.find(Ids::Kind::Set, u"passive-texts"_s);
            e && !e->name.isEmpty())
            texts.name = e->name;
        for (const Node *file : std::as_const(m_files)) {
            if (file->state() & nsPassive)
                texts.sources << sourceGuid(file);
        }
        SetOut codes{guidFor(Ids::Kind::Set, u"passive-codes"_s, u"set:passive-codes"_s),
                     exchange::kPassiveCodesSet,
                     {},
                     {},
                     {}};
        if (const Ids::Entry *e = m_ids.find(Ids::Kind::Set, u"passive-codes"_s);
            e && !e->name.isEmpty())
            codes.name = e->name;
        // Every code at any depth below a top-level code is checked; a passive text outside
        // m_files is not checked.
        for (const auto &top : m_tree.topNode()->children()) {
            if (!isCode(top.get()))
                continue;
            top->forEach([&](const Node *n) {
                if (isCode(n) && (n->state() & nsPassive))
                    codes.codes << codeGuid(n);
            });
        }
        // A passive set with no members is not written at all, so the file has no empty passive
        // sets.
        if (!texts.sources.isEmpty())
            sets << texts;
        if (!codes.codes.isEmpty())
            sets << codes;
        if (sets.isEmpty())
            return;
        w.writeStartElement(u"Sets"_s);
        for (const SetOut &s : std::as_const(sets)) {
            w.writeStartElement(u"Set"_s);
            w.writeAttribute(u"guid"_s, s.guid);
            w.writeAttribute(u"name"_s, xmlText(s.name));
            if (!s.description.isEmpty())
                w.writeTextElement(u"Description"_s, xmlText(s.description));
            for (const QString &g : s.codes) {
                w.writeEmptyElement(u"MemberCode"_s);
                w.writeAttribute(u"targetGUID"_s, g);
            }
            for (const QString &g : s.sources) {
                w.writeEmptyElement(u"MemberSource"_s);
                w.writeAttribute(u"targetGUID"_s, g);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    bool prepareSource(Node *file, Prepared *p, QString *why)
    {
        QString catalog;
        // Both the raw bytes and the catalog text are needed: the bytes for a Rich Text entry, and
        // the catalog text for the positions map and the plain text.
        if (!LoadedText::readFile(file->name(), &p->bytes, why) ||
            !LoadedText::catalogTextOfBytes(p->bytes, file->name(), &catalog, why))
            return false;
        p->positions = TextPositions::fromCatalogText(catalog);
        return true;
    }

    // The segments of one selection: those an import made of one selection with several
    // codings (same span, same kept GUID), else one segment alone.
    struct SelectionOut
    {
        QString keptGuid;
        QList<Segment *> segments;
    };

    void writeSource(QXmlStreamWriter &w, Node *file)
    {
        // take removes the prepared text from the hash, so its bytes are held by one copy only
        // while the source is written.
        Prepared prepared = m_prepared.take(file);
        const TextPositions &positions = prepared.positions;
        const QString guid = sourceGuid(file);
        const QString fileName = QFileInfo(file->name()).fileName();
        ++result.sources;
        w.writeStartElement(u"TextSource"_s);
        w.writeAttribute(u"guid"_s, guid);
        w.writeAttribute(u"name"_s, xmlText(fileName));
        if (isRichText(prepared.bytes)) {
            w.writeAttribute(u"richTextPath"_s, u"internal://"_s + guid + u".rtf"_s);
            m_entries.append({u"Sources/"_s + guid + u".rtf"_s, prepared.bytes});
        }
        w.writeAttribute(u"plainTextPath"_s, u"internal://"_s + guid + u".txt"_s);
        w.writeAttribute(u"creatingUser"_s, m_user);
        // The plain text entry is always written, even for a Rich Text source, because selection
        // positions refer to it.
        m_entries.append({u"Sources/"_s + guid + u".txt"_s, positions.plainText().toUtf8()});

        CatalogContext context;
        context.tree = &m_tree;
        context.projectFolder = m_paths.folder;
        // An existing catalog is opened without creating a missing one. A failure with a message
        // is reported, while a failure without one leaves the text with no codings.
        context.createMissing = false;
        Catalog::OpenResult opened =
            Catalog::openCatalog(context, file, qint32(positions.catalogLength()), false);
        if (!opened.catalog && !opened.message.isEmpty())
            result.leftOut << u"The codings of %1: %2"_s.arg(file->name(), opened.message);
        for (const QString &warning : opened.warnings)
            result.leftOut << warning;
        int inTrash = 0;
        QList<SelectionOut> selections;
        if (opened.catalog) {
            QHash<QString, int> byKept; // kept selection GUID + span -> index
            for (Segment *s = opened.catalog->mainSegment()->nextByBegin(); s;
                 s = s->nextByBegin()) {
                // Segments without a node, or whose node is not a code (in the Trash, the files
                // node or a text), are counted rather than written.
                if (!s->node() || !isCode(s->node())) {
                    ++inTrash;
                    continue;
                }
                const QString kept =
                    m_ids.guid(Ids::Kind::Selection, Ids::segmentKey(file->data.id, *s));
                // The group key joins the kept selection GUID with the span, so two segments from
                // 10 to 25 that share a kept GUID become one selection with two codings.
                const QString group = u"%1 %2 %3"_s.arg(kept).arg(s->begin()).arg(s->end());
                if (!kept.isEmpty() && byKept.contains(group)) {
                    selections[byKept.value(group)].segments << s;
                    continue;
                }
                // A segment without a kept GUID is never grouped and always becomes a selection of
                // its own.
                if (!kept.isEmpty())
                    byKept.insert(group, int(selections.size()));
                selections.append(SelectionOut{kept, {s}});
            }
        }
        for (const SelectionOut &sel : std::as_const(selections))
            writeSelection(w, file, positions, sel);
        if (inTrash > 0)
            result.leftOut << u"%1 codings of %2 with nodes in the Trash"_s.arg(inTrash).arg(
                file->name());
        if (const QString note = nodeNote(file); !note.isEmpty()) {
            w.writeEmptyElement(u"NoteRef"_s);
            w.writeAttribute(u"targetGUID"_s, note);
        }
        for (int k : std::as_const(m_fileVariables)) {
            const Variable &v = m_variables[k];
            // Every index in m_fileVariables refers to the files table, so a text with no row
            // there has no values at all and the loop can stop.
            const int row = v.table->findRowByName(file->name());
            if (row < 0)
                break;
            const QVariant value = v.table->dbf().value(row, v.field);
            if (value.isNull() || (v.type == u"Text"_s && value.toString().isEmpty()))
                continue;
            writeValue(w, v, value);
        }
        w.writeEndElement();
    }

    void writeSelection(QXmlStreamWriter &w, const Node *file, const TextPositions &positions,
                        const SelectionOut &sel)
    {
        const QString fileName = QFileInfo(file->name()).fileName();
        // The selection takes its span, guid and name from its first segment; the others share its
        // span because of how they were grouped.
        const Segment *first = sel.segments.first();
        auto oldKey = [&](const Segment *s) {
            return u"%1:%2"_s.arg(file->data.id).arg(s->number());
        };
        auto memoOf = [&](const Segment *s) {
            // Segment memos are split without entry names, since only the user's text and its Rich
            // Text form matter for a note.
            return readMemoAt(segmentMemoPath(m_paths.folder, file->data.id, s->number()), {});
        };
        auto noteOf = [&](const Segment *s, const MemoRead &memo) {
            return addNote(memo, u"segment:"_s + Ids::segmentKey(file->data.id, *s),
                           u"segmentmemo:"_s + oldKey(s),
                           u"Memo for segment %1 of %2"_s.arg(s->number()).arg(fileName));
        };
        // The memos: one note of the selection when its segments' memos are the same, else a
        // note on each coding.
        QList<MemoRead> memos;
        for (const Segment *s : sel.segments)
            memos << memoOf(s);
        // Also true when no segment has a memo, or when the selection has only one segment; in
        // that case one note at most is made, for the selection.
        const bool oneMemo = std::all_of(memos.begin(), memos.end(), [&](const MemoRead &m) {
            return m.exists == memos.first().exists && m.parts.text == memos.first().parts.text &&
                   m.parts.richText == memos.first().parts.richText;
        });
        w.writeStartElement(u"PlainTextSelection"_s);
        w.writeAttribute(u"guid"_s,
                         guidFor(Ids::Kind::Selection, Ids::segmentKey(file->data.id, *first),
                                 u"selection:"_s + oldKey(first)));
        w.writeAttribute(u"name"_s, xmlText(first->node()->name()));
        // Catalog positions are mapped onto the plain text, the start as a begin and the end as an
        // end, so the bounds match the .txt entry.
        w.writeAttribute(u"startPosition"_s, QString::number(positions.toPlain(
                                                 first->begin(), TextPositions::Side::Begin)));
        w.writeAttribute(u"endPosition"_s, QString::number(positions.toPlain(
                                               first->end(), TextPositions::Side::End)));
        w.writeAttribute(u"creatingUser"_s, m_user);
        for (qsizetype i = 0; i < sel.segments.size(); ++i) {
            const Segment *s = sel.segments[i];
            w.writeStartElement(u"Coding"_s);
            w.writeAttribute(u"guid"_s,
                             guidFor(Ids::Kind::Coding, Ids::segmentKey(file->data.id, *s),
                                     u"coding:"_s + oldKey(s)));
            w.writeAttribute(u"creatingUser"_s, m_user);
            w.writeEmptyElement(u"CodeRef"_s);
            w.writeAttribute(u"targetGUID"_s, codeGuid(s->node()));
            if (!oneMemo) {
                if (const QString note = noteOf(s, memos[i]); !note.isEmpty()) {
                    w.writeEmptyElement(u"NoteRef"_s);
                    w.writeAttribute(u"targetGUID"_s, note);
                }
            }
            w.writeEndElement();
            ++result.codings;
        }
        // The shared note is written after the codings, at the end of the selection element, and
        // only from the first segment's memo.
        if (oneMemo) {
            if (const QString note = noteOf(first, memos.first()); !note.isEmpty()) {
                w.writeEmptyElement(u"NoteRef"_s);
                w.writeAttribute(u"targetGUID"_s, note);
            }
        }
        w.writeEndElement();
    }

    NodeTree m_tree;
    ProjectPaths m_paths;
    std::unique_ptr<Guids> m_guids;
    ExchangeIds m_ids;
    // Every GUID handed out in this export, so a kept GUID is never used twice.
    QSet<QString> m_usedGuids;
    QHash<qint32, QString> m_codeGuids;
    QHash<qint32, QString> m_sourceGuids;
    // Split memos by node identifier, including empty results for memos that are missing or
    // unreadable.
    QHash<qint32, MemoRead> m_nodeMemos;
    QString m_user;
    QString m_userName;
    QList<Node *> m_files;
    // Texts read and not yet written; writeSource takes each one out.
    QHash<Node *, Prepared> m_prepared;
    QList<Variable> m_variables;
    QList<int> m_fileVariables;
    // Index of the files table's case column, or -1 when ExchangeIds marks none.
    int m_caseColumn = -1;
    QStringList m_caseNames;
    QHash<QString, QList<const Node *>> m_caseTexts;
    // Each values node with its cases of codes, filled by collectTables and written by writeCases.
    QList<std::pair<const Node *, QList<CaseOut>>> m_codeTables;
    QList<SetOut> m_sets;
    QList<NoteOut> m_notes;
    // Archive entries other than the project XML, as name and bytes, in the order they were added.
    QList<std::pair<QString, QByteArray>> m_entries;
};

ExportResult finish(Exporter &e, const QString &path, const QByteArray &bytes)
{
    QString error;
    // On failure the write error becomes the message and ok stays false; the counts already
    // gathered are still returned.
    if (!writeFileAtomically(path, bytes, &error)) {
        e.result.message = error;
        return e.result;
    }
    e.result.ok = true;
    return e.result;
}

} // namespace

ExportResult exportProjectArchive(const QString &projectFolder, const QString &archivePath,
                                  const ExportOptions &options)
{
    Exporter e;
    // Nothing is built when loading fails or a code lies too deep, and the result carries the
    // reason.
    if (!e.load(projectFolder, options.userName) || !e.checkCodeDepth())
        return e.result;
    QByteArray archive;
    if (!e.projectArchive(&archive))
        return e.result;
    return finish(e, archivePath, archive);
}

ExportResult exportCodebook(const QString &projectFolder, const QString &codebookPath)
{
    Exporter e;
    if (!e.load(projectFolder) || !e.checkCodeDepth())
        return e.result;
    // The codes are counted while the XML is written, so the count has to be checked after
    // building it and before anything is written to disk.
    const QByteArray xml = e.codebookXml();
    if (e.result.codes == 0) {
        e.result.message = u"The project has no codes to write into a codebook."_s;
        return e.result;
    }
    return finish(e, codebookPath, xml);
}
