/*
 * Imports an exchange archive into a new project beside a parent folder, with its texts in a
 * "<name>_texts" folder next to it. The archive is read into memory within the given limits,
 * project.qde is parsed into the exchange model, and a free ASCII project name is chosen. The
 * whole project is then built in a locked temporary folder: texts are written and checked to read
 * back position for position, the project is created from them, codes become nodes, codings become
 * catalog segments, and tables, memos, the GUID side file and the node file follow. Only at the
 * end are the texts folder and the project folder renamed into place. What the project cannot hold
 * goes to notCarried, other remarks to notes, and any failure leaves a message and no project.
 */
#include "core/exchange/projectimport.h"

#include "core/catalog/catalog.h"
#include "core/catalog/segmentmemo.h"
#include "core/catalog/variabletablecounter.h"
#include "core/exchange/asciinames.h"
#include "core/exchange/exchangeids.h"
#include "core/exchange/exchangememo.h"
#include "core/exchange/importtables.h"
#include "core/exchange/qdereader.h"
#include "core/exchange/textpositions.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/project/projectlifecycle.h"
#include "core/project/projectlock.h"
#include "core/project/projectname.h"
#include "core/project/projectpaths.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>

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
    // The cutoff for unlocked folders: one made 30 seconds ago without a lock file is kept, one
    // made two minutes ago is removed.
    const QDateTime minuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
    // QDir::Hidden is needed because the prefix begins with a dot, which hides these folders on
    // Unix.
    const QFileInfoList found = QDir(parent).entryInfoList(
        {kImportFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : found) {
        // A link that merely carries the prefix is skipped, so nothing outside the parent folder
        // is ever removed.
        if (folder.isSymLink() || !folder.isDir())
            continue;
        const QString path = folder.absoluteFilePath();
        if (ProjectLock::holderOf(path))
            continue; // an import under way
        if (!QFileInfo::exists(ProjectLock::lockFilePath(path)) &&
            folder.lastModified().toUTC() > minuteAgo)
            continue;
        // Only folders removed in full are reported; one that cannot be removed stays, and the
        // next import tries again.
        if (QDir(path).removeRecursively())
            removed << folder.fileName();
    }
    return removed;
}

// A name for a file made from a name another program gave: characters a file name or the node
// file cannot hold become "_", a short extension is dropped.
QString fileStem(const QString &name)
{
    // Example: "Interview 3: Anna.docx" loses ".docx" and its colon becomes "_", giving "Interview
    // 3_ Anna".
    QString s = name;
    // Any dot followed by one to five letters or digits at the end counts as an extension, so
    // "Report v1.2" becomes "Report v1".
    static const QRegularExpression extension(u"\\.[A-Za-z0-9]{1,5}$"_s);
    s.remove(extension);
    for (QChar &c : s) {
        // Control characters and the characters Windows forbids in file names are replaced one for
        // one, so the length does not change.
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    s = s.trimmed();
    // A leading dot would make a hidden file on Unix.
    if (s.startsWith(u'.'))
        s[0] = u'_';
    // The result can be empty, for example for ".txt"; prepareTexts treats an empty stem as
    // unusable and falls back to "text<n>".
    return s.left(60);
}

// The state of one import, made for a single call to run. Its members are filled in the order run
// calls its steps, and later steps read what earlier steps left.
class Importer
{
public:
    // The result and the limits are held by reference, so both must outlive the importer.
    Importer(ImportResult &r, const ImportLimits &limits, const QString &preferredName)
        : m_result(r), m_limits(limits), m_preferredName(preferredName)
    {}

    // The order matters: the archive must be parsed before names are chosen, since the model's
    // name is a candidate. Leftover folders are removed before this import makes its own, so its
    // own folder is never among them.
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
        // Parts the reader found no place for come first in notCarried.
        m_result.notCarried << m_model.unsupported;
        if (!chooseNames(archivePath))
            return false;
        for (const QString &gone : removeLeftoverImports(m_parent))
            m_result.notes
                << u"The folder %1, which an interrupted import left, was removed."_s.arg(gone);
        // QTemporaryDir fills "XXXXXX" with random characters and removes its folder when
        // destroyed, which happens after the lock is released.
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
        // The folders are moved only when build succeeded; if build fails, everything stays in the
        // temporary folder and goes with it.
        return build() && moveIntoPlace();
    }

private:
    // Keeps only the latest message; returning false lets callers write "return fail(...)".
    bool fail(const QString &message)
    {
        m_result.message = message;
        return false;
    }

    // The archive is read whole into memory and opened from there, so the file is read only once.
    bool readArchive(const QString &path)
    {
        QFile f(path);
        const QFileInfo info(path);
        if (!info.isFile())
            return fail(u"The file %1 does not exist or is no regular file."_s.arg(path));
        // The size is checked before anything is read, so an oversized file is never loaded.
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
        // Example: a file that had 1000 bytes when checked but has grown yields 1001 bytes here;
        // one that has shrunk yields fewer. Either fails.
        if (bytes.size() != info.size())
            return fail(u"The file %1 changed while it was read; open it again once it is "
                        u"complete."_s.arg(path));
        if (!m_zip.open(bytes, m_limits.zip))
            return fail(path + u": "_s + m_zip.errorString());
        // Checked first, so a missing project.qde gets its own message rather than the reader's
        // general error.
        if (!m_zip.contains(u"project.qde"_s))
            return fail(path + u": the archive holds no project.qde."_s);
        if (!m_zip.read(u"project.qde"_s, &m_qde))
            return fail(path + u": "_s + m_zip.errorString());
        return true;
    }

    // Tries the preferred name, the model's name, the archive's base name, then "Imported". Each
    // becomes ASCII with spaces and hyphens as "_" and everything else but letters, digits and "_"
    // dropped: "Pilot study-A (v2)" gives "Pilot_study_A_v2".
    bool chooseNames(const QString &archivePath)
    {
        QString name;
        for (const QString &candidate :
             {m_preferredName, m_model.name, QFileInfo(archivePath).completeBaseName(),
              u"Imported"_s}) {
            QString s;
            for (QChar c : asciiTransliteration(candidate)) {
                if (c == u' ' || c == u'-')
                    s += u'_';
                else if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                         (c >= u'0' && c <= u'9') || c == u'_')
                    s += c;
            }
            s = s.left(maxProjectNameLength);
            // The first candidate that is non-empty and passes checkProjectName wins.
            if (!s.isEmpty() && checkProjectName(s).ok) {
                name = s;
                break;
            }
        }
        QString chosen = name;
        // Adds "_2", "_3" and so on until neither the project folder nor "<name>_texts" exists.
        // The name is cut so that name plus suffix stays within maxProjectNameLength.
        for (int k = 2;; ++k) {
            if (!QFileInfo::exists(ProjectPaths::forNewProject(m_parent, chosen).folder) &&
                !QFileInfo::exists(m_parent + u'/' + chosen + u"_texts"_s))
                break;
            const QString suffix = u"_%1"_s.arg(k);
            chosen = name.left(maxProjectNameLength - int(suffix.size())) + suffix;
        }
        // A note is written only when the name differs from the one the user or the archive gave.
        if (chosen != (m_preferredName.isEmpty() ? m_model.name : m_preferredName))
            m_result.notes << u"The project is named %1."_s.arg(chosen);
        m_name = chosen;
        m_finalTexts = m_parent + u'/' + m_name + u"_texts"_s;
        QString why;
        // A sample text path is checked now, so a parent whose path cannot hold texts fails before
        // anything is written. Only the first paragraph of the reason is kept.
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

    // A stateless decoder replaces invalid bytes and reports them through hasError. A leading byte
    // order mark is dropped, since it would otherwise count as a character and shift every
    // position by one.
    static QString decodeUtf8(const QByteArray &bytes, bool *clean)
    {
        QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = d(bytes);
        *clean = !d.hasError();
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    }

    // One carried text. The list keeps the order of the model's texts, without those that were
    // skipped.
    struct Text
    {
        const TextSource *source = nullptr;
        // The path the file will have after the move, under m_finalTexts, not its place in the
        // temporary folder.
        QString path; // final path
        TextPositions positions;
        // True when the written file reads back with exactly the catalog text the positions were
        // computed for; codings are applied only then.
        bool positionsOk = false;
        // Set in build once the project exists.
        Node *node = nullptr;
    };

    // For each source, gets its plain text (inline or from the archive), picks a unique file stem,
    // writes the Rich Text original or the plain text into tempTexts and records the final path.
    // Sources that cannot be read are listed in notCarried and leave no Text. The import fails
    // only when a temporary file cannot be written or read back.
    bool prepareTexts(const QString &tempTexts, QStringList *paths)
    {
        // Stems are compared in lower case, so "Interview" and "interview" do not both get a file
        // on a case-insensitive file system.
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
                // The limit applies to the bytes, before decoding.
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
            // With k 1 the stem itself is tried, then stem_2, stem_3: two sources both named
            // "Interview.docx" become "Interview" and "Interview_2".
            for (int k = 1;; ++k) {
                const QString candidate = (k == 1 ? stem : stem + u"_%1"_s.arg(k));
                path = m_finalTexts + u'/' + candidate + u".txt"_s;
                if (candidate.isEmpty() || !checkTextFilePath(path, &ignored) ||
                    !checkTextFilePath(m_finalTexts + u'/' + candidate + u".rtf"_s, &ignored)) {
                    // An unusable stem becomes "text<n>", where n is one more than the texts
                    // carried so far. Setting k to 0 makes the next pass try it bare. Both .txt
                    // and .rtf are checked because either may be written under this stem.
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
            // Positions come from the plain text whichever file is written, since the archive's
            // selections count characters of the plain text.
            t.positions = TextPositions::fromPlainText(plain);
            // The Rich Text original is taken when it reads as the same text, position for
            // position; otherwise the plain text is the project's text.
            QByteArray rich;
            QString why;
            bool richTaken = false;
            // The original is used only when its path ends in .rtf, the entry can be read and
            // starts with "{\rtf", and it reads back as the same catalog text.
            if (!src.richTextPath.isEmpty() &&
                src.richTextPath.endsWith(u".rtf"_s, Qt::CaseInsensitive) &&
                internalFile(src.richTextPath, &rich, &why) && rich.startsWith("{\\rtf")) {
                const QString tempPath = tempTexts + u'/' + stem + u".rtf"_s;
                QString catalog;
                // Written into the temporary folder, so LoadedText reads it as the project later
                // will.
                if (writeFileAtomically(tempPath, rich, &why) &&
                    LoadedText::catalogTextOf(tempPath, &catalog, &why) &&
                    catalog == t.positions.catalogText()) {
                    richTaken = true;
                    t.path = m_finalTexts + u'/' + stem + u".rtf"_s;
                } else {
                    // The rejected original is removed, so it does not lie beside the .txt that
                    // replaces it.
                    QFile::remove(tempPath);
                }
            }
            if (!richTaken) {
                const QString tempPath = tempTexts + u'/' + stem + u".txt"_s;
                // A failed write aborts the whole import, not just this text.
                if (!writeFileAtomically(tempPath, plain.toUtf8(), &why))
                    return fail(why);
                t.path = path;
                QString catalog;
                if (!LoadedText::catalogTextOf(tempPath, &catalog, &why))
                    return fail(why);
                // Even plain text may not read back identically; then positionsOk stays false and
                // codeTexts lists its codings instead of placing them.
                t.positionsOk = catalog == t.positions.catalogText();
                if (!src.richTextPath.isEmpty())
                    m_result.notes << u"The text \"%1\" was taken as plain text (its original "
                                      u"%2 was not)."_s.arg(label, src.richTextPath);
            } else {
                t.positionsOk = true;
            }
            // Only the extracted text of a PDF is carried.
            if (src.ofPdf) {
                m_result.notCarried << u"The PDF \"%1\" itself (its text came in as %2)"_s.arg(
                    src.pdfName, QFileInfo(t.path).fileName());
                if (src.pdfSelections > 0)
                    m_result.notCarried << u"%1 selections on the pages of the PDF \"%2\" (a "
                                           u"project codes its text)"_s.arg(src.pdfSelections)
                                               .arg(src.pdfName);
            }
            // paths and m_texts grow together, and build later pairs them with the text file nodes
            // by index.
            paths->append(t.path);
            m_texts.append(std::move(t));
        }
        return true;
    }

    // An unknown GUID gives nullptr.
    Node *codeNode(const QString &guid) const { return m_codeNodes.value(guid); }

    // Depth first: each code's node is appended before its children, so m_codeOf lists parents
    // before their children. The indices refer to m_model.codes.
    void makeCodes(Node *parent, const QList<int> &codes)
    {
        for (int index : codes) {
            const Code &c = m_model.codes[index];
            const QString name = codeNodeName(c.name);
            // A missing or unreadable colour leaves 0, the value the note calls black.
            quint32 color = 0;
            if (!c.color.isEmpty() && !nodeColorOf(c.color, &color))
                m_result.notes << u"The colour \"%1\" of the code \"%2\" is no colour; the "
                                  u"code is black."_s.arg(c.color, name);
            Node *node = m_tree.appendChild(parent, name, 0, m_tree.takeNextNodeId(), 0, color);
            if (!c.guid.isEmpty()) {
                // A second code with the same GUID still gets its node, but codings and the side
                // file use the first.
                if (m_codeNodes.contains(c.guid)) {
                    m_result.notes << u"Two codes have the identifier %1; codings go to the "
                                      u"first."_s.arg(c.guid);
                } else {
                    m_codeNodes.insert(c.guid, node);
                    // Only well-formed GUIDs go to the side file; others still match codings
                    // within this import.
                    if (isValidGuid(c.guid))
                        m_ids.set(ExchangeIds::Kind::Code, ExchangeIds::nodeKey(node->data.id),
                                  c.guid);
                }
            }
            // Points into m_model, which is not changed after parsing, so the pointer stays valid.
            m_codeOf.append({node, &c});
            ++m_result.codes;
            makeCodes(node, c.children);
        }
    }

    // What a memo is made of: the description and the notes noteGuids (their text, or the
    // one note's Rich Text when it is all there is), and the GUIDs of the notes that were found.
    struct MemoSource
    {
        // The plain text of the memo.
        QString text;
        // The one note's Rich Text bytes, when it was taken as it is; empty otherwise.
        QByteArray rich;
        // GUIDs of the notes found, each once, in the order given.
        QStringList notes;
        // Display names matching notes one for one; a note without a name shows its GUID.
        QStringList noteNames;
    };

    // Every GUID given is marked used, even one that names no note, so the final pass over unused
    // notes does not list it a second time.
    MemoSource memoOf(const QStringList &noteGuids, const QString &description,
                      const QString &owner)
    {
        MemoSource memo;
        QList<const Note *> notes;
        for (const QString &g : noteGuids) {
            const Note *found = m_notesByGuid.value(g);
            if (!found)
                m_result.notCarried << u"The note %1 of %2: there is no note with that "
                                       u"identifier"_s.arg(g, owner);
            else if (!notes.contains(found))
                notes << found;
            m_usedNotes.insert(g);
        }
        for (const Note *n : std::as_const(notes)) {
            memo.notes << n->guid;
            memo.noteNames << (n->name.isEmpty() ? n->guid : n->name);
        }
        // One note written as Rich Text comes over as it is.
        if (notes.size() == 1 && description.isEmpty() && !notes[0]->richTextPath.isEmpty()) {
            QByteArray rich;
            QString why;
            if (internalFile(notes[0]->richTextPath, &rich, &why) && rich.startsWith("{\\rtf")) {
                memo.rich = rich;
                memo.text = notes[0]->plainContent;
                return memo;
            }
        }
        // Joined with blank lines, description first: description "D" with notes "A" and "B" gives
        // "D\n\nA\n\nB".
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
                // A note with neither inline content nor a plain text path adds nothing and is not
                // listed.
                m_result.notCarried << u"The note \"%1\" of %2: %3"_s.arg(n->name, owner, why);
            }
        }
        memo.text = parts.join(u"\n\n"_s);
        return memo;
    }

    // Makes the memo's folder first; each memo written adds one to m_result.memos.
    bool writeMemo(const QString &path, const QByteArray &rich)
    {
        QString why;
        QDir().mkpath(QFileInfo(path).path());
        if (!writeFileAtomically(path, rich, &why))
            return fail(why);
        ++m_result.memos;
        return true;
    }

    // Keeps the GUID of the note a memo came from; a memo joined from several notes keeps the
    // first one's, and the joining is said.
    void keepNoteGuid(const QString &key, const MemoSource &memo, const QString &owner)
    {
        // key is "node:" or "segment:" followed by the node or segment key, so both kinds share
        // the note GUIDs.
        if (memo.notes.isEmpty())
            return;
        if (isValidGuid(memo.notes.first()))
            m_ids.set(ExchangeIds::Kind::Note, key, memo.notes.first());
        if (memo.notes.size() > 1)
            m_result.notes << u"The notes %1 of %2 are one memo."_s.arg(
                u"\""_s + memo.noteNames.join(u"\", \""_s) + u'"', owner);
    }

    // composeMemo also takes the node's table entries from m_tables, so this must run after
    // importTables. An empty result writes no file and sets no memo flag.
    bool nodeMemo(Node *node, const MemoSource &memo, bool notCodable = false)
    {
        const QByteArray rich =
            composeMemo(notCodable, memo.text, memo.rich, m_tables.entries.value(node->data.id));
        if (rich.isEmpty())
            return true;
        keepNoteGuid(u"node:"_s + ExchangeIds::nodeKey(node->data.id), memo,
                     u"the node \"%1\""_s.arg(node->name()));
        m_tree.setFlags(node, node->data.flags | nfMemo);
        return writeMemo(ProjectPaths::nodeMemoIn(m_paths.folder, node->data.id), rich);
    }

    // For each text: skip it without codings, list its codings when positions do not read back,
    // open or make its catalog, add whole-text codings then selections, and write the catalog.
    bool codeTexts(CodingCounter &counter)
    {
        for (Text &t : m_texts) {
            const TextSource &src = *t.source;
            const QString label = src.name.isEmpty() ? src.guid : src.name;
            // A selection counts once here, however many codings it has.
            const int count = int(src.selections.size() + src.wholeCodings.size());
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
            // Codes begin..end as coding says; the segment keeps the GUIDs of the selection and
            // the coding, and gets the memo of their notes.
            auto code = [&](qint64 begin, qint64 end, const Coding &coding,
                            const Selection *selection, const QString &where) -> bool {
                // The coding's notes are marked used, so they are not listed again as notes
                // nothing refers to.
                Node *node = codeNode(coding.code);
                if (!node) {
                    m_result.notCarried << u"A coding of %1 with the code %2: there is no code "
                                           u"with that identifier"_s.arg(where, coding.code);
                    for (const QString &n : coding.notes)
                        m_usedNotes.insert(n);
                    return true;
                }
                QString error;
                // A segment the catalog refuses is listed and the other codings go on; only a
                // failed memo write stops the import.
                Segment *s = cat.addSegment(qint32(begin), qint32(end), node, &error);
                if (!s) {
                    m_result.notCarried
                        << u"A coding of %1 with \"%2\": %3"_s.arg(where, node->name(), error);
                    return true;
                }
                ++m_result.codings;
                // Each coding of a selection becomes its own segment, and each keeps the
                // selection's GUID under its own key.
                const QString key = ExchangeIds::segmentKey(t.node->data.id, *s);
                if (selection && isValidGuid(selection->guid))
                    m_ids.set(ExchangeIds::Kind::Selection, key, selection->guid);
                if (isValidGuid(coding.guid))
                    m_ids.set(ExchangeIds::Kind::Coding, key, coding.guid);
                // The selection's notes come before the coding's.
                const QStringList notes =
                    selection ? selection->notes + coding.notes : coding.notes;
                const QString description = selection ? selection->description : QString();
                if (notes.isEmpty() && description.isEmpty())
                    return true;
                const MemoSource memo = memoOf(notes, description, where);
                // Segment memos take no table entries.
                const QByteArray rich = composeMemo(false, memo.text, memo.rich, {});
                if (rich.isEmpty())
                    return true;
                keepNoteGuid(u"segment:"_s + key, memo, where);
                return writeMemo(segmentMemoPath(m_paths.folder, t.node->data.id, s->number()),
                                 rich);
            };
            for (const Coding &coding : src.wholeCodings) {
                // A whole-text coding spans the entire catalog text, from 0 to catalogLength.
                if (!code(0, t.positions.catalogLength(), coding, nullptr,
                          u"the text \"%1\""_s.arg(label)))
                    return false;
            }
            for (const Selection &sel : src.selections) {
                const QString where =
                    u"the text \"%1\" at %2..%3"_s.arg(label).arg(sel.start).arg(sel.end);
                // Bounds are in plain characters: for a text of 100, 90..120 is refused and
                // 100..100, an empty selection at the end, is accepted.
                if (sel.start < 0 || sel.end < sel.start || sel.end > t.positions.plainLength()) {
                    m_result.notCarried
                        << u"The selection %1 of the text \"%2\" (%3..%4): its positions lie "
                           u"outside the text's %5 characters"_s.arg(sel.guid, label)
                               .arg(sel.start)
                               .arg(sel.end)
                               .arg(t.positions.plainLength());
                    continue;
                }
                if (sel.codings.isEmpty()) {
                    m_result.notCarried << u"The selection %1 of the text \"%2\": it has no "
                                           u"code"_s.arg(sel.guid, label);
                    for (const QString &n : sel.notes)
                        m_usedNotes.insert(n);
                    continue;
                }
                // Example: a begin that maps to 12 and an end that maps to 11 give a segment
                // 12..12.
                const qint64 begin = t.positions.toCatalog(sel.start, TextPositions::Side::Begin);
                // An empty selection just after a break stays empty: its end would go to the
                // break's LF, before its begin.
                const qint64 end =
                    std::max(begin, t.positions.toCatalog(sel.end, TextPositions::Side::End));
                for (const Coding &coding : sel.codings) {
                    if (!code(begin, end, coding, &sel, where))
                        return false;
                }
            }
            // Destroys the batch, ending it before the catalog is written.
            levels.reset();
            QString error;
            if (cat.writeCatalog(&error) < 0)
                return fail(Catalog::writeFailedCaption() + u": "_s + error);
        }
        return true;
    }

    // Each step needs the one before it: texts, then the project made from them, then codes,
    // codings, tables, memos (which read table entries), then the side file and node file.
    bool build()
    {
        const QString tempTexts = m_temp->path() + u"/texts"_s;
        if (!QDir().mkpath(tempTexts))
            return fail(u"Cannot make the folder %1"_s.arg(tempTexts));
        QStringList paths;
        // Remembered so only this import's reasons about texts are shown if none could be carried.
        const qsizetype listedBefore = m_result.notCarried.size();
        if (!prepareTexts(tempTexts, &paths))
            return false;
        // A project without any of the archive's texts is no import of it: the archive was
        // not read as its writer meant, and what is missing is said, not made.
        if (m_texts.isEmpty() && !m_model.texts.isEmpty()) {
            // The reasons of the first texts: for an archive of many texts the same reason
            // stands for the rest.
            constexpr qsizetype shown = 10;
            // Example: 25 reasons give the first 10 and "... and 15 more".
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
        // The project is made in the temporary folder; paths name the texts where they will lie
        // after the move.
        const ProjectResult made =
            createProjectNow(m_temp->path(), m_name, paths, m_tree, &m_paths);
        if (!made.ok)
            return fail(made.message.section(u"\n\n"_s, 0, 0));
        const QList<Node *> files = textFileNodes(m_tree);
        QHash<QString, Node *> textNodes;
        // The i-th text file node belongs to the i-th carried text, the order in which paths were
        // given; the loop stops at the shorter list.
        for (qsizetype i = 0; i < m_texts.size() && i < files.size(); ++i) {
            Text &t = m_texts[i];
            t.node = files[i];
            // A text without a GUID or with one already used is left out of textNodes, so tables
            // refer to the first text with that GUID.
            if (t.source->guid.isEmpty() || textNodes.contains(t.source->guid))
                continue;
            textNodes.insert(t.source->guid, t.node);
            if (isValidGuid(t.source->guid))
                m_ids.set(ExchangeIds::Kind::Source, ExchangeIds::nodeKey(t.node->data.id),
                          t.source->guid);
        }
        m_result.texts = int(m_texts.size());
        // The first note with a given GUID wins.
        for (const Note &n : std::as_const(m_model.notes)) {
            if (!n.guid.isEmpty() && !m_notesByGuid.contains(n.guid))
                m_notesByGuid.insert(n.guid, &n);
        }
        makeCodes(m_tree.topNode(), m_model.topCodes);

        // One counter serves every catalog of the project.
        VariableTableCounter counter(m_paths.folder);
        if (!codeTexts(counter))
            return false;
        // The tables need the text and code maps, so they come after both.
        m_tables.model = &m_model;
        m_tables.tree = &m_tree;
        m_tables.projectFolder = m_paths.folder;
        m_tables.texts = textNodes;
        m_tables.codes = m_codeNodes;
        m_tables.ids = &m_ids;
        const bool tablesMade = importTables(m_tables);
        m_result.notCarried << m_tables.notCarried;
        m_result.notes << m_tables.notes;
        if (!tablesMade)
            return fail(m_tables.error);
        // Memos come after the tables because composeMemo folds in each node's table entries.
        for (const auto &[node, code] : std::as_const(m_codeOf)) {
            const Code &c = *code;
            if (!nodeMemo(node, memoOf(c.notes, c.description, u"the code \"%1\""_s.arg(c.name)),
                          !c.codable))
                return false;
        }
        for (const Text &t : std::as_const(m_texts)) {
            if (!nodeMemo(t.node, memoOf(t.source->notes, t.source->description,
                                         u"the text \"%1\""_s.arg(t.source->name))))
                return false;
        }
        if (!nodeMemo(m_tree.topNode(),
                      memoOf(m_model.projectNotes, m_model.description, u"the project"_s)))
            return false;
        // The files node has no notes; this only gives it the memo of its table entries.
        if (!nodeMemo(m_tree.filesNode(), MemoSource{}))
            return false;
        for (const Set &set : std::as_const(m_model.sets)) {
            for (const QString &n : set.notes)
                m_usedNotes.insert(n); // listed with their set
        }
        // Anything still unmarked was referred to by no code, text, selection, coding, set or the
        // project.
        for (const Note &n : std::as_const(m_model.notes)) {
            if (!m_usedNotes.contains(n.guid))
                m_result.notCarried
                    << u"The note \"%1\": nothing in the project refers to it"_s.arg(
                           n.name.isEmpty() ? n.guid : n.name);
        }
        if (!m_model.users.isEmpty()) {
            QStringList names;
            for (const User &u : std::as_const(m_model.users))
                names << u'"' + (u.name.isEmpty() ? u.guid : u.name) + u'"';
            m_result.notCarried << u"The users %1 (a project keeps no users: what they made is "
                                   u"the project's own)"_s.arg(names.join(u", "_s));
        }
        QString why;
        // The side file is written only when at least one GUID was kept.
        if (!m_ids.isEmpty() && !m_ids.write(ExchangeIds::pathFor(m_paths), &why))
            return fail(why);
        const NodeFileResult written = writeNodeFile(m_tree, m_paths.nodeFile());
        if (!written.ok)
            return fail(written.message.section(u"\n\n"_s, 0, 0));
        m_tree.clear(); // closes the tables before the folders move
        return true;
    }

    bool moveIntoPlace()
    {
        // Texts move first, then the project; if the project cannot move, the texts go back into
        // the temporary folder, so its removal leaves nothing half placed.
        const QString finalProject = ProjectPaths::forNewProject(m_parent, m_name).folder;
        QDir dir;
        if (!dir.rename(m_temp->path() + u"/texts"_s, m_finalTexts))
            return fail(u"Cannot move the texts into %1"_s.arg(m_finalTexts));
        if (!dir.rename(m_paths.folder, finalProject)) {
            dir.rename(m_finalTexts, m_temp->path() + u"/texts"_s);
            return fail(u"Cannot move the project into %1"_s.arg(finalProject));
        }
        // These are set only once both folders are in place.
        m_result.projectFolder = finalProject;
        m_result.textFolder = m_finalTexts;
        m_result.ok = true;
        return true;
    }

    ImportResult &m_result;
    // A reference to the caller's limits.
    const ImportLimits &m_limits;
    QString m_preferredName;
    ZipReader m_zip;
    // The raw bytes of project.qde, kept until parsed.
    QByteArray m_qde;
    // Text::source, m_codeOf and m_notesByGuid point into this model, so it is not changed once
    // they are made.
    Project m_model;
    QString m_parent;
    QString m_name;
    QString m_finalTexts;
    // Declared before m_tempLock, so it is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_temp;
    ProjectLock m_tempLock; // released before m_temp removes the folder
    QList<Text> m_texts;
    NodeTree m_tree;
    ProjectPaths m_paths;
    // Code GUID to its node; for duplicate GUIDs the first code's node.
    QHash<QString, Node *> m_codeNodes;
    // Each code node with the code it came from, in creation order, for the memos written after
    // the tables.
    QList<std::pair<Node *, const Code *>> m_codeOf;
    QHash<QString, const Note *> m_notesByGuid;
    // GUIDs of notes something referred to, whether found or not.
    QSet<QString> m_usedNotes;
    ExchangeIds m_ids;
    // Filled in build; nodeMemo reads its entries.
    TableImport m_tables;
};

} // namespace

// Runs of line breaks and tabs become one space and the ends are trimmed: "  Theme\n A " gives
// "Theme A"; nothing left gives "(unnamed)".
QString exchange::codeNodeName(const QString &name)
{
    static const QRegularExpression breaks(u"[\\r\\n\\t]+"_s);
    QString s = name;
    s.replace(breaks, u" "_s);
    s = s.trimmed();
    return s.isEmpty() ? u"(unnamed)"_s : s;
}

// Accepts "#RRGGBB" or "#RGB", surrounding spaces allowed; "#abc" becomes "aabbcc".
bool exchange::nodeColorOf(const QString &text, quint32 *color)
{
    static const QRegularExpression rgb(u"^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})$"_s);
    const QRegularExpressionMatch m = rgb.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    QString hex = m.captured(1);
    if (hex.size() == 3)
        hex = QString(hex[0]) + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
    const quint32 v = hex.toUInt(nullptr, 16);
    // A node keeps its colour as blue, green, red from the high byte down.
    *color = ((v >> 16) & 0xff) | (v & 0xff00) | ((v & 0xff) << 16);
    return true;
}

// On failure ok is cleared and both folders emptied, so no partial value reaches the caller. The
// importer is destroyed on return, releasing its lock and then removing its temporary folder.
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
