#include "core/exchange/projectexport.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/exchange/textpositions.h"
#include "core/exchange/zipfile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/memoheader.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectopener.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QDate>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace {

// Identifiers are derived from the project's name and what they stand for, so that exporting
// the same project twice gives the same identifiers.
class Guids
{
public:
    explicit Guids(const QString &projectName)
        : m_space(
              QUuid::createUuidV5(QUuid(u"6f0e3c52-8d0b-4d4f-9b7a-2c1d5e8a9f31"_s), projectName))
    {}
    QString make(const QString &what) const
    {
        return QUuid::createUuidV5(m_space, what).toString(QUuid::WithoutBraces);
    }

private:
    QUuid m_space;
};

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

bool isRichText(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// A memo file's bytes, read as a text is (a regular file within the size limit), and the text
// its writer wrote (Rich Text or plain, each break one LF, without the header that names the
// memo's file).
bool readMemo(const QString &path, QByteArray *bytes, QString *text, QString *error)
{
    QString catalog;
    if (!LoadedText::readFile(path, bytes, error) ||
        !LoadedText::catalogTextOfBytes(*bytes, path, &catalog, error))
        return false;
    *text = memoTextWithoutHeader(catalog.replace(u"\r\n"_s, u"\n"_s));
    return true;
}

// A node's name as an exchange file may show it: a text's file name without its folder.
QString shownName(const Node *node)
{
    return isTextFileNode(node) ? QFileInfo(node->name()).fileName() : node->name();
}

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

class Exporter
{
public:
    ExportResult result;

    bool load(const QString &folder)
    {
        const ProjectOpenReport r = ProjectOpener::read(folder, m_tree);
        m_paths = r.paths;
        if (!r.ok) {
            result.message = r.message.section(u"\n\n"_s, 0, 0);
            if (r.message.contains(u"\n\n"_s))
                result.message += u": "_s + r.message.section(u"\n\n"_s, 1);
            return false;
        }
        m_guids = std::make_unique<Guids>(m_paths.name);
        m_user = m_guids->make(u"user"_s);
        return true;
    }

    // False, with the message set, when a code lies deeper in the tree than an exchange file
    // may hold codes: the import refuses such a file, and so would other programs.
    bool checkCodeDepth()
    {
        for (const auto &top : m_tree.topNode()->children()) {
            if (!isCode(top.get()))
                continue;
            std::vector<std::pair<const Node *, int>> stack{{top.get(), 1}};
            while (!stack.empty()) {
                const auto [node, depth] = stack.back();
                stack.pop_back();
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
        // No name from this computer's accounts: the user has given none for the file.
        w.writeAttribute(u"name"_s, u"Morla user"_s);
        w.writeEndElement();

        const bool anyCode =
            std::any_of(m_tree.topNode()->children().begin(), m_tree.topNode()->children().end(),
                        [](const auto &c) { return isCode(c.get()); });
        if (anyCode) {
            w.writeStartElement(u"CodeBook"_s);
            writeCodes(w, false);
            w.writeEndElement();
        }
        collectVariables();
        if (!m_variables.isEmpty()) {
            w.writeStartElement(u"Variables"_s);
            for (const Variable &v : m_variables) {
                w.writeEmptyElement(u"Variable"_s);
                w.writeAttribute(u"guid"_s, v.guid);
                w.writeAttribute(u"name"_s, xmlText(v.name));
                w.writeAttribute(u"typeOfVariable"_s, v.type);
            }
            w.writeEndElement();
        }
        const QList<Node *> files = textFileNodes(m_tree);
        bool sourcesOpen = false;
        for (Node *file : files) {
            QString why;
            if (!prepareSource(file, &why)) {
                result.leftOut << u"The text %1 is left out with its codings: %2"_s.arg(
                    file->name(), why);
                continue;
            }
            if (!sourcesOpen) {
                w.writeStartElement(u"Sources"_s);
                sourcesOpen = true;
            }
            writeSource(w, file);
        }
        if (sourcesOpen)
            w.writeEndElement();
        for (const auto &c : m_tree.topNode()->children()) {
            if (c->data.id == filesNodeId && QFileInfo::exists(memoPath(c.get())))
                result.leftOut << u"The memo of the node \"%1\" (the format keeps memos of "
                                  u"codes, texts, segments and the project)"_s.arg(c->name());
        }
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
        if (!projectNote.isEmpty()) {
            w.writeEmptyElement(u"NoteRef"_s);
            w.writeAttribute(u"targetGUID"_s, projectNote);
        }
        w.writeEndElement();
        w.writeEndDocument();

        ZipWriter out;
        out.add(u"project.qde"_s, xml);
        for (const auto &[name, bytes] : m_entries)
            out.add(name, bytes);
        *archive = out.finish();
        return true;
    }

private:
    struct Variable
    {
        QString guid;
        QString name;
        QString type;
        int field = 0;
    };

    QString memoPath(const Node *node) const
    {
        return ProjectPaths::nodeMemoIn(m_paths.folder, node->data.id);
    }

    // Adds the memo file at path as a note; its guid, or empty when there is none (a memo that
    // cannot be read is reported and left out).
    QString addNote(const QString &path, const QString &key, const QString &name)
    {
        if (!QFileInfo::exists(path))
            return {};
        QByteArray bytes;
        QString plain;
        QString why;
        if (!readMemo(path, &bytes, &plain, &why)) {
            result.leftOut << u"The memo %1 cannot be read: %2"_s.arg(path, why);
            return {};
        }
        NoteOut n;
        n.guid = m_guids->make(key);
        n.name = name;
        n.plain = plain;
        if (isRichText(bytes)) {
            n.richEntry = u"Sources/"_s + n.guid + u".rtf"_s;
            m_entries.append({n.richEntry, memoRichTextWithoutHeader(bytes)});
        }
        m_notes.append(n);
        ++result.notes;
        return n.guid;
    }

    QString nodeNote(const Node *node)
    {
        return addNote(memoPath(node), u"nodememo:%1"_s.arg(node->data.id),
                       u"Memo for node "_s + shownName(node));
    }

    // Writes node and every code below it, nested as in the tree (the walk keeps its own stack:
    // checkCodeDepth has bounded the depth, but the tree is not walked by recursion anyway).
    void writeCode(QXmlStreamWriter &w, const Node *node, bool codebook)
    {
        std::vector<std::pair<const Node *, size_t>> open; // a code and its next child
        writeCodeStart(w, node, codebook);
        open.emplace_back(node, 0);
        while (!open.empty()) {
            auto &[n, next] = open.back();
            if (next == n->children().size()) {
                w.writeEndElement();
                open.pop_back();
                continue;
            }
            const Node *child = n->children()[next++].get();
            writeCodeStart(w, child, codebook);
            open.emplace_back(child, 0);
        }
    }

    // The start of a Code element and what it holds before its sub codes.
    void writeCodeStart(QXmlStreamWriter &w, const Node *node, bool codebook)
    {
        w.writeStartElement(u"Code"_s);
        w.writeAttribute(u"guid"_s, m_guids->make(u"node:%1"_s.arg(node->data.id)));
        w.writeAttribute(u"name"_s, xmlText(node->name()));
        w.writeAttribute(u"isCodable"_s, u"true"_s);
        w.writeAttribute(u"color"_s, colorText(node->data.color));
        ++result.codes;
        if (codebook) {
            // A codebook has no notes: the memo's text is the code's description.
            QByteArray bytes;
            QString plain;
            QString why;
            const QString path = memoPath(node);
            if (QFileInfo::exists(path)) {
                if (readMemo(path, &bytes, &plain, &why))
                    w.writeTextElement(u"Description"_s, xmlText(plain));
                else
                    result.leftOut << u"The memo %1 cannot be read: %2"_s.arg(path, why);
            }
        } else if (const QString note = nodeNote(node); !note.isEmpty()) {
            w.writeEmptyElement(u"NoteRef"_s);
            w.writeAttribute(u"targetGUID"_s, note);
        }
    }

    void collectVariables()
    {
        m_table = variableTable(m_tree.filesNode());
        if (!m_table)
            return;
        const DbfTable &t = m_table->dbf();
        const QList<DbfField> fields = t.fields();
        for (int f = 0; f < fields.size(); ++f) {
            if (isBaseFieldName(fields[f].name))
                continue;
            Variable v;
            v.name = fields[f].name;
            v.guid = m_guids->make(u"variable:"_s + v.name.toLower());
            v.field = f;
            switch (fields[f].type) {
            case DbfField::Type::Integer:
                v.type = u"Integer"_s;
                break;
            case DbfField::Type::String:
                v.type = u"Text"_s;
                break;
            case DbfField::Type::Numeric:
            case DbfField::Type::Float:
                v.type = u"Float"_s;
                break;
            case DbfField::Type::Logical:
                v.type = u"Boolean"_s;
                break;
            case DbfField::Type::Date:
                v.type = u"Date"_s;
                break;
            }
            m_variables.append(v);
        }
        for (const auto &c : m_tree.topNode()->children()) {
            c->forEach([this](const Node *n) {
                if ((n->state() & nsValues) && n->data.id != filesNodeId && variableTable(n))
                    result.leftOut << u"The variable table of the node \"%1\" (the format keeps "
                                      u"variables of texts only)"_s.arg(n->name());
            });
        }
    }

    bool prepareSource(Node *file, QString *why)
    {
        m_bytes.clear();
        QString catalog;
        if (!LoadedText::readFile(file->name(), &m_bytes, why) ||
            !LoadedText::catalogTextOfBytes(m_bytes, file->name(), &catalog, why))
            return false;
        m_positions = TextPositions::fromCatalogText(catalog);
        return true;
    }

    void writeSource(QXmlStreamWriter &w, Node *file)
    {
        const QString guid = m_guids->make(u"text:%1"_s.arg(file->data.id));
        ++result.sources;
        w.writeStartElement(u"TextSource"_s);
        w.writeAttribute(u"guid"_s, guid);
        w.writeAttribute(u"name"_s, xmlText(QFileInfo(file->name()).fileName()));
        if (isRichText(m_bytes)) {
            w.writeAttribute(u"richTextPath"_s, u"internal://"_s + guid + u".rtf"_s);
            m_entries.append({u"Sources/"_s + guid + u".rtf"_s, m_bytes});
        }
        w.writeAttribute(u"plainTextPath"_s, u"internal://"_s + guid + u".txt"_s);
        w.writeAttribute(u"creatingUser"_s, m_user);
        m_entries.append({u"Sources/"_s + guid + u".txt"_s, m_positions.plainText().toUtf8()});

        CatalogContext context;
        context.tree = &m_tree;
        context.projectFolder = m_paths.folder;
        context.createMissing = false;
        Catalog::OpenResult opened =
            Catalog::openCatalog(context, file, qint32(m_positions.catalogLength()), false);
        if (!opened.catalog && !opened.message.isEmpty())
            result.leftOut << u"The codings of %1: %2"_s.arg(file->name(), opened.message);
        for (const QString &warning : opened.warnings)
            result.leftOut << warning;
        int inTrash = 0;
        if (opened.catalog) {
            for (Segment *s = opened.catalog->mainSegment()->nextByBegin(); s;
                 s = s->nextByBegin()) {
                if (!s->node() || !isCode(s->node())) {
                    ++inTrash;
                    continue;
                }
                const QString key = u"%1:%2"_s.arg(file->data.id).arg(s->number());
                w.writeStartElement(u"PlainTextSelection"_s);
                w.writeAttribute(u"guid"_s, m_guids->make(u"selection:"_s + key));
                w.writeAttribute(u"name"_s, xmlText(s->node()->name()));
                w.writeAttribute(u"startPosition"_s, QString::number(m_positions.toPlain(
                                                         s->begin(), TextPositions::Side::Begin)));
                w.writeAttribute(u"endPosition"_s, QString::number(m_positions.toPlain(
                                                       s->end(), TextPositions::Side::End)));
                w.writeAttribute(u"creatingUser"_s, m_user);
                w.writeStartElement(u"Coding"_s);
                w.writeAttribute(u"guid"_s, m_guids->make(u"coding:"_s + key));
                w.writeAttribute(u"creatingUser"_s, m_user);
                w.writeEmptyElement(u"CodeRef"_s);
                w.writeAttribute(u"targetGUID"_s,
                                 m_guids->make(u"node:%1"_s.arg(s->node()->data.id)));
                w.writeEndElement();
                const QString note =
                    addNote(segmentMemoPath(m_paths.folder, file->data.id, s->number()),
                            u"segmentmemo:"_s + key,
                            u"Memo for segment %1 of %2"_s.arg(s->number())
                                .arg(QFileInfo(file->name()).fileName()));
                if (!note.isEmpty()) {
                    w.writeEmptyElement(u"NoteRef"_s);
                    w.writeAttribute(u"targetGUID"_s, note);
                }
                w.writeEndElement();
                ++result.codings;
            }
        }
        if (inTrash > 0)
            result.leftOut << u"%1 codings of %2 with nodes in the Trash"_s.arg(inTrash).arg(
                file->name());
        if (const QString note = nodeNote(file); !note.isEmpty()) {
            w.writeEmptyElement(u"NoteRef"_s);
            w.writeAttribute(u"targetGUID"_s, note);
        }
        if (m_table) {
            const int row = m_table->findRowByName(file->name());
            for (const Variable &v : m_variables) {
                if (row < 0)
                    break;
                const QVariant value = m_table->dbf().value(row, v.field);
                if (value.isNull() || (v.type == u"Text"_s && value.toString().isEmpty()))
                    continue;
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
        }
        w.writeEndElement();
    }

    NodeTree m_tree;
    ProjectPaths m_paths;
    std::unique_ptr<Guids> m_guids;
    QString m_user;
    VariableTable *m_table = nullptr;
    QList<Variable> m_variables;
    QList<NoteOut> m_notes;
    QList<std::pair<QString, QByteArray>> m_entries;
    QByteArray m_bytes;
    TextPositions m_positions;
};

ExportResult finish(Exporter &e, const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!writeFileAtomically(path, bytes, &error)) {
        e.result.message = error;
        return e.result;
    }
    e.result.ok = true;
    return e.result;
}

} // namespace

ExportResult exportProjectArchive(const QString &projectFolder, const QString &archivePath)
{
    Exporter e;
    if (!e.load(projectFolder) || !e.checkCodeDepth())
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
    const QByteArray xml = e.codebookXml();
    if (e.result.codes == 0) {
        e.result.message = u"The project has no codes to write into a codebook."_s;
        return e.result;
    }
    return finish(e, codebookPath, xml);
}
