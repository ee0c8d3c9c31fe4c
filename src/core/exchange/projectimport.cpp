#include "core/exchange/projectimport.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/catalog/variabletablecounter.h"
#include "core/exchange/projectexport.h"
#include "core/exchange/qdereader.h"
#include "core/exchange/textpositions.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectlock.h"
#include "core/project/projectname.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocument>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using namespace exchange;

// The temporary folder an import builds the project in, inside the parent folder.
const QString kImportFolderPrefix = u".morla-import-"_s;

// Removes the temporary folders of imports into parent that were interrupted (killed, or the
// machine stopped): those whose lock names no live process. A folder without a lock is left
// for a minute, the moment between its making and its lock. Links are never followed. Returns
// the names removed.
QStringList removeLeftoverImports(const QString &parent)
{
    QStringList removed;
    const QDateTime minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
    const QFileInfoList found = QDir(parent).entryInfoList(
        {kImportFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : found) {
        if (folder.isSymLink() || !folder.isDir())
            continue;
        const QString path = folder.absoluteFilePath();
        if (ProjectLock::holderOf(path))
            continue; // an import under way
        if (!QFileInfo::exists(ProjectLock::lockFilePath(path)) &&
            folder.lastModified().toUTC() > minuteAgo)
            continue;
        if (QDir(path).removeRecursively())
            removed << folder.fileName();
    }
    return removed;
}

// A name for a file made from a name another program gave: characters a file name or the node
// file cannot hold become "_", a short extension is dropped.
QString fileStem(const QString &name)
{
    QString s = name;
    static const QRegularExpression extension(u"\\.[A-Za-z0-9]{1,5}$"_s);
    s.remove(extension);
    for (QChar &c : s) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    s = s.trimmed();
    if (s.startsWith(u'.'))
        s[0] = u'_';
    return s.left(60);
}

QString colorFrom(const QString &text, bool *ok)
{
    static const QRegularExpression rgb(u"^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})$"_s);
    const QRegularExpressionMatch m = rgb.match(text.trimmed());
    *ok = m.hasMatch();
    if (!*ok)
        return {};
    QString hex = m.captured(1);
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    return hex;
}

quint32 windowsColor(const QString &hex)
{
    const quint32 v = hex.toUInt(nullptr, 16);
    return ((v >> 16) & 0xff) | (v & 0xff00) | ((v & 0xff) << 16);
}

QByteArray richTextOf(const QString &plain)
{
    QTextDocument doc;
    doc.setPlainText(plain);
    return RtfWriter::write(&doc);
}

// A variable name another program gave, made a column name: letters, digits and "_", a letter
// first, at most 10 characters, unique without regard to case and none of the program's own.
QString columnName(const QString &name, const QStringList &taken)
{
    QString s;
    for (QChar c : name) {
        if (c.isSpace() || c == u'-')
            s += u'_';
        else if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_')
            s += c;
    }
    if (s.isEmpty() || !s[0].isLetter())
        s.prepend(u'V');
    s = s.left(DbfField::maxNameLength);
    auto used = [&](const QString &n) {
        return isBaseFieldName(n) || taken.contains(n, Qt::CaseInsensitive);
    };
    const QString base = s;
    for (int k = 2; used(s); ++k) {
        const QString suffix = QString::number(k);
        s = base.left(DbfField::maxNameLength - int(suffix.size())) + suffix;
    }
    return s;
}

class Importer
{
public:
    Importer(ImportResult &r, const ImportLimits &limits, const QString &preferredName)
        : m_result(r), m_limits(limits), m_preferredName(preferredName)
    {}

    bool run(const QString &archivePath, const QString &parentFolder)
    {
        const QFileInfo parentInfo(parentFolder);
        if (!parentInfo.isDir())
            return fail(u"The folder %1 does not exist."_s.arg(parentFolder));
        m_parent = QDir::cleanPath(parentInfo.absoluteFilePath());
        if (isInsideProjectFolder(m_parent + u'/'))
            return fail(u"Do not store the project inside another project: %1"_s.arg(m_parent));
        if (!readArchive(archivePath))
            return false;
        QString error;
        if (!readProjectXml(m_qde, &m_model, &error))
            return fail(error);
        m_result.notCarried << m_model.unsupported;
        if (!chooseNames(archivePath))
            return false;
        for (const QString &gone : removeLeftoverImports(m_parent))
            m_result.notes
                << u"The folder %1, which an interrupted import left, was removed."_s.arg(gone);
        m_temp =
            std::make_unique<QTemporaryDir>(m_parent + u'/' + kImportFolderPrefix + u"XXXXXX"_s);
        if (!m_temp->isValid())
            return fail(
                u"Cannot make a temporary folder in %1: %2"_s.arg(m_parent, m_temp->errorString()));
        // The folder holds a lock for as long as this import runs: an import that finds it
        // without a live holder knows that its import was interrupted, and removes it.
        QString why;
        if (m_tempLock.acquire(m_temp->path(), nullptr, &why) != ProjectLock::Outcome::Taken)
            return fail(why);
        return build() && moveIntoPlace();
    }

private:
    bool fail(const QString &message)
    {
        m_result.message = message;
        return false;
    }

    bool readArchive(const QString &path)
    {
        QFile f(path);
        const QFileInfo info(path);
        if (!info.isFile())
            return fail(u"The file %1 does not exist or is no regular file."_s.arg(path));
        if (info.size() > m_limits.maxArchiveSize)
            return fail(
                u"The file %1 is larger than the %2 bytes an archive may have."_s.arg(path).arg(
                    m_limits.maxArchiveSize));
        if (!f.open(QIODevice::ReadOnly))
            return fail(u"Cannot read %1: %2"_s.arg(path, f.errorString()));
        // The size it had, and a byte to see it grow: a file still being written is not read
        // half. (A read asks for a buffer of the size it is given.)
        const QByteArray bytes = f.read(info.size() + 1);
        if (f.error() != QFileDevice::NoError)
            return fail(u"Cannot read %1: %2"_s.arg(path, f.errorString()));
        if (bytes.size() != info.size())
            return fail(u"The file %1 changed while it was read; open it again once it is "
                        u"complete."_s.arg(path));
        if (!m_zip.open(bytes, m_limits.zip))
            return fail(path + u": "_s + m_zip.errorString());
        if (!m_zip.contains(u"project.qde"_s))
            return fail(path + u": the archive holds no project.qde."_s);
        if (!m_zip.read(u"project.qde"_s, &m_qde))
            return fail(path + u": "_s + m_zip.errorString());
        return true;
    }

    bool chooseNames(const QString &archivePath)
    {
        QString name;
        for (const QString &candidate :
             {m_preferredName, m_model.name, QFileInfo(archivePath).completeBaseName(),
              u"Imported"_s}) {
            QString s;
            for (QChar c : candidate) {
                if (c == u' ' || c == u'-')
                    s += u'_';
                else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                         (c >= u'0' && c <= u'9') || c == u'_')
                    s += c;
            }
            s = s.left(maxProjectNameLength);
            if (!s.isEmpty() && checkProjectName(s).ok) {
                name = s;
                break;
            }
        }
        QString chosen = name;
        for (int k = 2;; ++k) {
            if (!QFileInfo::exists(ProjectPaths::forNewProject(m_parent, chosen).folder) &&
                !QFileInfo::exists(m_parent + u'/' + chosen + u"_texts"_s))
                break;
            const QString suffix = u"_%1"_s.arg(k);
            chosen = name.left(maxProjectNameLength - int(suffix.size())) + suffix;
        }
        if (chosen != (m_preferredName.isEmpty() ? m_model.name : m_preferredName))
            m_result.notes << u"The project is named %1."_s.arg(chosen);
        m_name = chosen;
        m_finalTexts = m_parent + u'/' + m_name + u"_texts"_s;
        QString why;
        if (!checkTextFilePath(m_finalTexts + u"/text1.txt"_s, &why))
            return fail(why.section(u"\n\n"_s, 0, 0));
        return true;
    }

    // The bytes of a file the archive refers to by "internal://name"; false (with *why) when
    // the path names no entry of the archive.
    bool internalFile(const QString &path, QByteArray *bytes, QString *why)
    {
        if (!path.startsWith(u"internal://"_s, Qt::CaseInsensitive)) {
            *why = u"it lies outside the archive (%1)"_s.arg(path);
            return false;
        }
        const QString entry = u"Sources/"_s + path.mid(11);
        if (!ZipReader::isSafeName(entry)) {
            *why = u"its path leads out of the archive (%1)"_s.arg(path);
            return false;
        }
        if (!m_zip.read(entry, bytes)) {
            *why = m_zip.errorString();
            return false;
        }
        return true;
    }

    static QString decodeUtf8(const QByteArray &bytes, bool *clean)
    {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = d(bytes);
        *clean = !d.hasError();
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }

    struct Text
    {
        const TextSource *source = nullptr;
        QString path; // final path
        TextPositions positions;
        bool positionsOk = false;
        Node *node = nullptr;
    };

    bool prepareTexts(const QString &tempTexts, QStringList *paths)
    {
        QSet<QString> taken;
        for (const TextSource &src : std::as_const(m_model.texts)) {
            const QString label = src.name.isEmpty() ? src.guid : src.name;
            QString plain;
            if (src.hasPlainContent) {
                plain = src.plainContent;
            } else {
                QByteArray bytes;
                QString why;
                if (src.plainTextPath.isEmpty()) {
                    m_result.notCarried << u"The text \"%1\": it has no plain text"_s.arg(label);
                    continue;
                }
                if (!internalFile(src.plainTextPath, &bytes, &why)) {
                    m_result.notCarried << u"The text \"%1\" and its codings: %2"_s.arg(label, why);
                    continue;
                }
                if (bytes.size() > LoadedText::sizeLimit()) {
                    m_result.notCarried << u"The text \"%1\": it is larger than the %2 bytes a "
                                           u"text may have"_s.arg(label)
                                               .arg(LoadedText::sizeLimit());
                    continue;
                }
                bool clean = true;
                plain = decodeUtf8(bytes, &clean);
                if (!clean)
                    m_result.notes << u"The text \"%1\" is not valid UTF-8; bytes that are not "
                                      u"were replaced."_s.arg(label);
            }
            // The file's name: the source's, or "text<k>" when that cannot be a text path.
            QString stem = fileStem(label);
            QString path;
            QString ignored;
            for (int k = 1;; ++k) {
                const QString candidate = (k == 1 ? stem : stem + u"_%1"_s.arg(k));
                path = m_finalTexts + u'/' + candidate + u".txt"_s;
                if (candidate.isEmpty() || !checkTextFilePath(path, &ignored) ||
                    !checkTextFilePath(m_finalTexts + u'/' + candidate + u".rtf"_s, &ignored)) {
                    stem = u"text%1"_s.arg(m_texts.size() + 1);
                    k = 0;
                    continue;
                }
                if (!taken.contains(candidate.toLower())) {
                    taken.insert(candidate.toLower());
                    stem = candidate;
                    break;
                }
            }
            Text t;
            t.source = &src;
            t.positions = TextPositions::fromPlainText(plain);
            // The Rich Text original is taken when it reads as the same text, position for
            // position; otherwise the plain text is the project's text.
            QByteArray rich;
            QString why;
            bool richTaken = false;
            if (!src.richTextPath.isEmpty() &&
                src.richTextPath.endsWith(u".rtf"_s, Qt::CaseInsensitive) &&
                internalFile(src.richTextPath, &rich, &why) && rich.startsWith("{\\rtf")) {
                const QString tempPath = tempTexts + u'/' + stem + u".rtf"_s;
                QString catalog;
                if (writeFileAtomically(tempPath, rich, &why) &&
                    LoadedText::catalogTextOf(tempPath, &catalog, &why) &&
                    catalog == t.positions.catalogText()) {
                    richTaken = true;
                    t.path = m_finalTexts + u'/' + stem + u".rtf"_s;
                } else {
                    QFile::remove(tempPath);
                }
            }
            if (!richTaken) {
                const QString tempPath = tempTexts + u'/' + stem + u".txt"_s;
                if (!writeFileAtomically(tempPath, plain.toUtf8(), &why))
                    return fail(why);
                t.path = path;
                QString catalog;
                if (!LoadedText::catalogTextOf(tempPath, &catalog, &why))
                    return fail(why);
                t.positionsOk = catalog == t.positions.catalogText();
                if (!src.richTextPath.isEmpty())
                    m_result.notes << u"The text \"%1\" was taken as plain text (its original "
                                      u"%2 was not)."_s.arg(label, src.richTextPath);
            } else {
                t.positionsOk = true;
            }
            paths->append(t.path);
            m_texts.append(std::move(t));
        }
        return true;
    }

    Node *codeNode(const QString &guid) const { return m_codeNodes.value(guid); }

    void makeCodes(Node *parent, const QList<int> &codes)
    {
        for (int index : codes) {
            const Code &c = m_model.codes[index];
            QString name = c.name;
            name.replace(QRegularExpression(u"[\\r\\n\\t]+"_s), u" "_s);
            name = name.trimmed();
            if (name.isEmpty())
                name = u"(unnamed)"_s;
            quint32 color = 0;
            if (!c.color.isEmpty()) {
                bool ok = false;
                const QString hex = colorFrom(c.color, &ok);
                if (ok)
                    color = windowsColor(hex);
                else
                    m_result.notes << u"The colour \"%1\" of the code \"%2\" is no colour; the "
                                      u"code is black."_s.arg(c.color, name);
            }
            Node *node = m_tree.appendChild(parent, name, 0, m_tree.takeNextNodeId(), 0, color);
            if (!c.guid.isEmpty()) {
                if (m_codeNodes.contains(c.guid))
                    m_result.notes << u"Two codes have the identifier %1; codings go to the "
                                      u"first."_s.arg(c.guid);
                else
                    m_codeNodes.insert(c.guid, node);
            }
            ++m_result.codes;
            makeCodes(node, c.children);
        }
    }

    // The memo made of the notes noteGuids (and a description), as Rich Text; empty when there
    // is nothing to write.
    QByteArray memoOf(const QStringList &noteGuids, const QString &description,
                      const QString &owner)
    {
        QList<const Note *> notes;
        for (const QString &g : noteGuids) {
            const Note *found = nullptr;
            for (const Note &n : std::as_const(m_model.notes)) {
                if (n.guid == g) {
                    found = &n;
                    break;
                }
            }
            if (!found)
                m_result.notCarried << u"The note %1 of %2: there is no note with that "
                                       u"identifier"_s.arg(g, owner);
            else
                notes << found;
            m_usedNotes.insert(g);
        }
        // One note written as Rich Text comes over as it is.
        if (notes.size() == 1 && description.isEmpty() && !notes[0]->richTextPath.isEmpty()) {
            QByteArray rich;
            QString why;
            if (internalFile(notes[0]->richTextPath, &rich, &why) && rich.startsWith("{\\rtf"))
                return rich;
        }
        QStringList parts;
        if (!description.isEmpty())
            parts << description;
        for (const Note *n : std::as_const(notes)) {
            if (!n->plainContent.isEmpty()) {
                parts << n->plainContent;
                continue;
            }
            QByteArray bytes;
            QString why;
            if (!n->plainTextPath.isEmpty() && internalFile(n->plainTextPath, &bytes, &why)) {
                bool clean = true;
                parts << decodeUtf8(bytes, &clean);
            } else if (!n->plainTextPath.isEmpty()) {
                m_result.notCarried << u"The note \"%1\" of %2: %3"_s.arg(n->name, owner, why);
            }
        }
        if (parts.isEmpty())
            return {};
        return richTextOf(parts.join(u"\n\n"_s));
    }

    bool writeMemo(const QString &path, const QByteArray &rich)
    {
        QString why;
        QDir().mkpath(QFileInfo(path).path());
        if (!writeFileAtomically(path, rich, &why))
            return fail(why);
        ++m_result.memos;
        return true;
    }

    bool nodeMemo(Node *node, const QStringList &notes, const QString &description,
                  const QString &owner)
    {
        const QByteArray rich = memoOf(notes, description, owner);
        if (rich.isEmpty())
            return true;
        m_tree.setFlags(node, node->data.flags | nfMemo);
        return writeMemo(ProjectPaths::nodeMemoIn(m_paths.folder, node->data.id), rich);
    }

    bool codeTexts(CodingCounter &counter)
    {
        for (Text &t : m_texts) {
            const TextSource &src = *t.source;
            const QString label = src.name.isEmpty() ? src.guid : src.name;
            const int count = int(src.selections.size() + src.wholeCodes.size());
            if (count == 0)
                continue;
            if (!t.positionsOk) {
                m_result.notCarried << u"%1 codings of the text \"%2\": its text does not read "
                                       u"back position for position"_s.arg(count)
                                           .arg(label);
                continue;
            }
            CatalogContext context;
            context.tree = &m_tree;
            context.projectFolder = m_paths.folder;
            context.counter = &counter;
            Catalog::OpenResult opened =
                Catalog::openCatalog(context, t.node, qint32(t.positions.catalogLength()), true);
            if (!opened.catalog)
                return fail(opened.message);
            Catalog &cat = *opened.catalog;
            // A catalog made afresh does not count its main segment as one that is read does;
            // the count is set here as reading it back would set it.
            if (opened.created)
                counter.setCount(t.node->parent(), t.node->name(), cat.segmentCount());
            // One pass over the levels once the text's codings are in, not one per coding.
            std::optional<Catalog::LevelBatch> levels(std::in_place, cat);
            auto code = [&](qint64 begin, qint64 end, const QString &guid,
                            const QString &where) -> Segment * {
                Node *node = codeNode(guid);
                if (!node) {
                    m_result.notCarried << u"A coding of %1 with the code %2: there is no code "
                                           u"with that identifier"_s.arg(where, guid);
                    return nullptr;
                }
                QString error;
                Segment *s = cat.addSegment(qint32(begin), qint32(end), node, &error);
                if (!s)
                    m_result.notCarried
                        << u"A coding of %1 with \"%2\": %3"_s.arg(where, node->name(), error);
                else
                    ++m_result.codings;
                return s;
            };
            for (const QString &guid : src.wholeCodes)
                code(0, t.positions.catalogLength(), guid, u"the text \"%1\""_s.arg(label));
            for (const Selection &sel : src.selections) {
                const QString where =
                    u"the text \"%1\" at %2..%3"_s.arg(label).arg(sel.start).arg(sel.end);
                if (sel.start < 0 || sel.end < sel.start || sel.end > t.positions.plainLength()) {
                    m_result.notCarried
                        << u"The selection %1 of the text \"%2\" (%3..%4): its positions lie "
                           u"outside the text's %5 characters"_s.arg(sel.guid, label)
                               .arg(sel.start)
                               .arg(sel.end)
                               .arg(t.positions.plainLength());
                    continue;
                }
                if (sel.codes.isEmpty()) {
                    m_result.notCarried << u"The selection %1 of the text \"%2\": it has no "
                                           u"code"_s.arg(sel.guid, label);
                    for (const QString &n : sel.notes)
                        m_usedNotes.insert(n);
                    continue;
                }
                const qint64 begin = t.positions.toCatalog(sel.start, TextPositions::Side::Begin);
                // An empty selection just after a break stays empty: its end would go to the
                // break's LF, before its begin.
                const qint64 end =
                    std::max(begin, t.positions.toCatalog(sel.end, TextPositions::Side::End));
                QByteArray memo;
                if (!sel.notes.isEmpty() || !sel.description.isEmpty())
                    memo = memoOf(sel.notes, sel.description, where);
                for (const QString &guid : sel.codes) {
                    Segment *s = code(begin, end, guid, where);
                    if (s && !memo.isEmpty() &&
                        !writeMemo(segmentMemoPath(m_paths.folder, t.node->data.id, s->number()),
                                   memo))
                        return false;
                }
            }
            levels.reset();
            QString error;
            if (cat.writeCatalog(&error) < 0)
                return fail(Catalog::writeFailedCaption() + u": "_s + error);
        }
        return true;
    }

    QString valueText(const VarValue &v, bool *isInteger, qint64 *integer)
    {
        *isInteger = false;
        if (v.kind == u"IntegerValue"_s) {
            bool ok = false;
            *integer = v.value.trimmed().toLongLong(&ok);
            *isInteger = ok;
        }
        return v.value.trimmed();
    }

    bool variables()
    {
        // Values per text: a text's own, then those of the cases it belongs to.
        QHash<QString, QList<VarValue>> byText;
        for (const Text &t : std::as_const(m_texts))
            byText[t.source->guid] = t.source->values;
        for (const Case &c : std::as_const(m_model.cases)) {
            if (c.values.isEmpty())
                continue;
            int reached = 0;
            for (const QString &s : c.sources) {
                if (byText.contains(s)) {
                    byText[s] << c.values;
                    ++reached;
                }
            }
            if (reached == 0)
                m_result.notCarried << u"The %1 variable values of the case \"%2\": it has no "
                                       u"text of the project"_s.arg(c.values.size())
                                           .arg(c.name);
        }
        VariableTable *table = variableTable(m_tree.filesNode());
        if (!table)
            return fail(u"The new project has no files table."_s);
        QStringList names;
        QStringList sizes;
        QHash<QString, int> column; // variable guid -> index in names
        for (const Variable &v : std::as_const(m_model.variables)) {
            if (v.guid.isEmpty() || column.contains(v.guid))
                continue;
            int longest = 0;
            for (const Text &t : std::as_const(m_texts)) {
                for (const VarValue &val : byText.value(t.source->guid)) {
                    if (val.variable == v.guid) {
                        longest = std::max(longest, int(val.value.trimmed().size()));
                    }
                }
            }
            const QString name = columnName(v.name, names);
            if (name != v.name)
                m_result.notes << u"The variable \"%1\" is the column %2."_s.arg(v.name, name);
            if (v.type != u"Integer"_s && v.type != u"Text"_s)
                m_result.notes << u"The variable \"%1\" (%2) is kept as text."_s.arg(v.name,
                                                                                     v.type);
            column.insert(v.guid, int(names.size()));
            names << name;
            sizes << (v.type == u"Integer"_s
                          ? u"0"_s
                          : QString::number(std::clamp(longest, 1, DbfField::maxStringSize)));
        }
        if (names.size() > maxVariableTableFields - baseFieldCount)
            return fail(
                u"The archive has %1 variables, more than a table can hold."_s.arg(names.size()));
        QString error;
        if (!names.isEmpty() && !addVariables(*table, names, sizes, m_paths.folder, &error))
            return fail(error);
        for (const Text &t : std::as_const(m_texts)) {
            const int row = table->findRowByName(t.path);
            const QString label = t.source->name.isEmpty() ? t.source->guid : t.source->name;
            QVariantMap values;
            for (const VarValue &val : byText.value(t.source->guid)) {
                const int k = column.value(val.variable, -1);
                if (k < 0) {
                    m_result.notCarried
                        << u"A value of the text \"%1\" for the variable %2: "
                           u"there is no variable with that identifier"_s.arg(label, val.variable);
                    continue;
                }
                bool isInteger = false;
                qint64 integer = 0;
                const QString text = valueText(val, &isInteger, &integer);
                QVariant value;
                if (sizes[k] == u"0"_s) {
                    if (!isInteger || integer < INT_MIN || integer > INT_MAX) {
                        m_result.notCarried << u"The value \"%1\" of \"%2\" for the text \"%3\": "
                                               u"it is no whole number a column can hold"_s.arg(
                                                   text, names[k], label);
                        continue;
                    }
                    value = int(integer);
                } else {
                    value = text.left(DbfField::maxStringSize);
                    if (text.size() > DbfField::maxStringSize)
                        m_result.notCarried << u"The end of the value of \"%1\" for the text "
                                               u"\"%2\" beyond %3 characters"_s.arg(names[k], label)
                                                   .arg(DbfField::maxStringSize);
                }
                QString why;
                if (!table->dbf().checkValue(names[k], value, &why)) {
                    m_result.notCarried
                        << u"The value \"%1\" of \"%2\" for the text \"%3\": %4"_s.arg(
                               text, names[k], label, why);
                    continue;
                }
                values.insert(names[k], value);
            }
            if (row >= 0 && !values.isEmpty() && !table->dbf().updateRow(row, values))
                return fail(table->dbf().errorString());
        }
        return true;
    }

    bool build()
    {
        const QString tempTexts = m_temp->path() + u"/texts"_s;
        if (!QDir().mkpath(tempTexts))
            return fail(u"Cannot make the folder %1"_s.arg(tempTexts));
        QStringList paths;
        const qsizetype listedBefore = m_result.notCarried.size();
        if (!prepareTexts(tempTexts, &paths))
            return false;
        // A project without any of the archive's texts is no import of it: the archive was
        // not read as its writer meant, and what is missing is said, not made.
        if (m_texts.isEmpty() && !m_model.texts.isEmpty()) {
            // The reasons of the first texts: for an archive of many texts the same reason
            // stands for the rest.
            constexpr qsizetype shown = 10;
            QStringList why = m_result.notCarried.mid(listedBefore);
            if (why.size() > shown) {
                const qsizetype more = why.size() - shown;
                why = why.mid(0, shown);
                why << u"... and %1 more"_s.arg(more);
            }
            return fail(u"None of the archive's %1 texts could be carried over:\n"_s.arg(
                            m_model.texts.size()) +
                        why.join(u'\n'));
        }
        const ProjectResult made =
            createProjectNow(m_temp->path(), m_name, paths, m_tree, &m_paths);
        if (!made.ok)
            return fail(made.message.section(u"\n\n"_s, 0, 0));
        const QList<Node *> files = textFileNodes(m_tree);
        for (qsizetype i = 0; i < m_texts.size() && i < files.size(); ++i)
            m_texts[i].node = files[i];
        m_result.texts = int(m_texts.size());
        makeCodes(m_tree.topNode(), m_model.topCodes);

        VariableTableCounter counter(m_paths.folder);
        if (!codeTexts(counter))
            return false;
        for (const Code &c : std::as_const(m_model.codes)) {
            if (Node *node = codeNode(c.guid);
                node && !nodeMemo(node, c.notes, c.description, u"the code \"%1\""_s.arg(c.name)))
                return false;
        }
        for (const Text &t : std::as_const(m_texts)) {
            if (!nodeMemo(t.node, t.source->notes, t.source->description,
                          u"the text \"%1\""_s.arg(t.source->name)))
                return false;
        }
        if (!nodeMemo(m_tree.topNode(), m_model.projectNotes, m_model.description,
                      u"the project"_s))
            return false;
        for (const Note &n : std::as_const(m_model.notes)) {
            if (!m_usedNotes.contains(n.guid))
                m_result.notCarried
                    << u"The note \"%1\": nothing in the project refers to it"_s.arg(
                           n.name.isEmpty() ? n.guid : n.name);
        }
        if (!variables())
            return false;
        const NodeFileResult written = writeNodeFile(m_tree, m_paths.nodeFile());
        if (!written.ok)
            return fail(written.message.section(u"\n\n"_s, 0, 0));
        m_tree.clear(); // closes the tables before the folders move
        return true;
    }

    bool moveIntoPlace()
    {
        const QString finalProject = ProjectPaths::forNewProject(m_parent, m_name).folder;
        QDir dir;
        if (!dir.rename(m_temp->path() + u"/texts"_s, m_finalTexts))
            return fail(u"Cannot move the texts into %1"_s.arg(m_finalTexts));
        if (!dir.rename(m_paths.folder, finalProject)) {
            dir.rename(m_finalTexts, m_temp->path() + u"/texts"_s);
            return fail(u"Cannot move the project into %1"_s.arg(finalProject));
        }
        m_result.projectFolder = finalProject;
        m_result.textFolder = m_finalTexts;
        m_result.ok = true;
        return true;
    }

    ImportResult &m_result;
    const ImportLimits &m_limits;
    QString m_preferredName;
    ZipReader m_zip;
    QByteArray m_qde;
    Project m_model;
    QString m_parent;
    QString m_name;
    QString m_finalTexts;
    std::unique_ptr<QTemporaryDir> m_temp;
    ProjectLock m_tempLock; // released before m_temp removes the folder
    QList<Text> m_texts;
    NodeTree m_tree;
    ProjectPaths m_paths;
    QHash<QString, Node *> m_codeNodes;
    QSet<QString> m_usedNotes;
};

} // namespace

ImportResult importProjectArchive(const QString &archivePath, const QString &parentFolder,
                                  const ImportLimits &limits, const QString &preferredName)
{
    ImportResult result;
    Importer importer(result, limits, preferredName);
    if (!importer.run(archivePath, parentFolder)) {
        result.ok = false;
        result.projectFolder.clear();
        result.textFolder.clear();
    }
    return result;
}
