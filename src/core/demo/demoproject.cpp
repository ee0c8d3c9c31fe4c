#include "core/demo/demoproject.h"

#include "core/catalog/catalog.h"
#include "core/catalog/pendingcounts.h"
#include "core/catalog/segmentmemo.h"
#include "core/catalog/variabletablecounter.h"
#include "core/demo/demotexts.h"
#include "core/nodes/nodefile.h"
#include "core/nodes/nodetree.h"
#include "core/nodes/treeeditor.h"
#include "core/platform/atomicfile.h"
#include "core/platform/rtf/rtfwriter.h"
#include "core/project/memoheader.h"
#include "core/project/projectname.h"
#include "core/project/projectopener.h"
#include "core/project/projectsession.h"
#include "core/project/textfiles.h"
#include "core/text/loadedtext.h"
#include "core/variables/valuetables.h"
#include "core/variables/variableschema.h"
#include "core/variables/variabletable.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

const QString kProjectName = u"Community gardens"_s;
const QString kError = u"Error"_s;

// The parts of a paragraph between asterisks, the odd ones emphasised.
QStringList emphasisParts(const QString &paragraph)
{
    return paragraph.split(u'*');
}

QByteArray plainTextOf(const QStringList &paragraphs)
{
    QStringList lines;
    for (const QString &p : paragraphs)
        lines.append(emphasisParts(p).join(QString()));
    return QString(lines.join(u"\n\n"_s) + u'\n').toUtf8();
}

// An interview as a word processor would have it: a bold title, the particulars in small grey
// italics, the speakers' names in bold, the interviewer's questions in italics.
QByteArray richTextOf(const QStringList &paragraphs)
{
    QTextDocument doc;
    const QString family = u"Times New Roman"_s;
    doc.setDefaultFont(QFont(family, 12));
    QTextCharFormat base;
    base.setFontFamilies({family});
    base.setFontPointSize(12);
    base.setForeground(QColor(Qt::black));
    QTextBlockFormat block;
    block.setBottomMargin(8);
    QTextCursor c(&doc);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i == 0)
            c.setBlockFormat(block);
        else
            c.insertBlock(block, base);
        QTextCharFormat f = base;
        const QString &text = paragraphs.at(i);
        if (i == 0) {
            f.setFontPointSize(16);
            f.setFontWeight(QFont::Bold);
            c.insertText(text, f);
            continue;
        }
        if (i == 1) {
            f.setFontPointSize(10);
            f.setFontItalic(true);
            f.setForeground(QColor(0x55, 0x55, 0x55));
            c.insertText(text, f);
            continue;
        }
        const qsizetype colon = text.indexOf(u": "_s);
        const bool question = text.startsWith(u"I: "_s);
        QString rest = text;
        if (colon > 0) {
            QTextCharFormat label = f;
            label.setFontWeight(QFont::Bold);
            c.insertText(text.left(colon + 1), label);
            rest = text.mid(colon + 1);
        }
        if (question)
            f.setFontItalic(true);
        const QStringList parts = emphasisParts(rest);
        for (qsizetype k = 0; k < parts.size(); ++k) {
            QTextCharFormat part = f;
            if (k % 2 == 1)
                part.setFontItalic(!f.fontItalic());
            c.insertText(parts.at(k), part);
        }
    }
    return RtfWriter::write(&doc);
}

// The node at a path of names below the top node, or null.
Node *nodeAt(const NodeTree &tree, const QString &path)
{
    Node *n = tree.topNode();
    if (path.isEmpty())
        return n;
    for (const QString &name : path.split(u'/')) {
        n = n ? findChildByName(n, name) : nullptr;
        if (!n)
            return nullptr;
    }
    return n;
}

// Builds the demo into a fresh project; every step says what failed.
class DemoBuilder
{
public:
    explicit DemoBuilder(const DemoLayout &layout) : m_layout(layout) {}

    bool build(QString *error)
    {
        return writeTexts(error) && createProject(error) && addCodes(error) &&
               writeNodeMemos(error) && fillFilesTable(error) && makeValuesTable(error) &&
               codeTexts(error) && writeTree(error);
    }

private:
    bool writeTexts(QString *error)
    {
        if (!QDir().mkpath(m_layout.textFolder)) {
            *error = u"The folder %1 cannot be made."_s.arg(
                QDir::toNativeSeparators(m_layout.textFolder));
            return false;
        }
        for (const DemoInterview &t : demoInterviews()) {
            const QString path = textFilePath(m_layout.textFolder, t.fileName);
            if (!checkTextFilePath(path, error))
                return false;
            const QByteArray bytes =
                t.richText ? richTextOf(t.paragraphs) : plainTextOf(t.paragraphs);
            if (!writeFileAtomically(path, bytes, error))
                return false;
            m_texts.append(path);
        }
        return true;
    }

    bool createProject(QString *error)
    {
        NodeTree &tree = m_session.tree;
        ProjectPaths paths;
        const ProjectResult r =
            createProjectNow(m_layout.folder, kProjectName, m_texts, tree, &paths);
        if (!r.ok) {
            *error = r.message;
            return false;
        }
        m_session.setProject(paths);
        return true;
    }

    bool addCodes(QString *error)
    {
        TreeEditor editor(m_session);
        NodeTree &tree = m_session.tree;
        for (const DemoCode &code : demoCodes()) {
            const qsizetype slash = code.path.lastIndexOf(u'/');
            const QString name = code.path.mid(slash + 1);
            // A node of level 1 is added beside one, as the user adds it.
            Node *at = slash < 0 ? tree.filesNode() : nodeAt(tree, code.path.left(slash));
            const auto place = slash < 0 ? TreeEditor::Place::Side : TreeEditor::Place::Sub;
            QString refusal = at ? editor.addNameRefusal(at, place, name) : u"no parent"_s;
            if (refusal.isEmpty() && !editor.addNode(at, place, name, code.color))
                refusal = u"not added"_s;
            if (!refusal.isEmpty()) {
                *error = u"The node %1 cannot be added: %2."_s.arg(code.path, refusal);
                return false;
            }
        }
        return true;
    }

    bool writeNodeMemos(QString *error)
    {
        for (const DemoNodeMemo &memo : demoNodeMemos()) {
            Node *n = nodeAt(m_session.tree, memo.path);
            if (!n) {
                *error = u"No node %1 for its memo."_s.arg(memo.path);
                return false;
            }
            const QString path = ProjectPaths::nodeMemoIn(m_session.projectFolder, n->data.id);
            const QStringList lines =
                nodeMemoHeader(n->name(), QDateTime::currentDateTime(), path) + memo.paragraphs;
            if (!writeFileAtomically(path, memoRichText(lines), error))
                return false;
            m_session.tree.setFlags(n, n->data.flags | nfMemo);
        }
        return true;
    }

    // Adds variables to a values node's table; names and sizes from the list.
    bool addTableVariables(Node *node, const QList<DemoVariable> &variables, QString *error)
    {
        VariableTable *table = variableTable(node);
        if (!table) {
            *error = u"The node %1 has no variable table."_s.arg(node->name());
            return false;
        }
        QStringList names, sizes;
        for (const DemoVariable &v : variables) {
            names.append(v.name);
            sizes.append(v.size);
        }
        return addVariables(*table, names, sizes, m_session.projectFolder, error);
    }

    bool setValue(Node *node, const QString &rowName, const QString &variable, const QString &value,
                  QString *error)
    {
        VariableTable *table = variableTable(node);
        const int row = table->findRowByName(rowName);
        const int field = table->dbf().fieldIndex(variable);
        if (row < 0 || field < 0) {
            *error = u"The table of %1 has no cell %2 / %3."_s.arg(node->name(), rowName, variable);
            return false;
        }
        return setVariableValue(*table, row, field, value, error);
    }

    bool fillFilesTable(QString *error)
    {
        Node *files = m_session.tree.filesNode();
        if (!addTableVariables(files, demoFileVariables(), error))
            return false;
        const QList<DemoInterview> &texts = demoInterviews();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const DemoInterview &t = texts.at(i);
            const QString values[] = {QString::number(t.age), t.role, t.district,
                                      QString::number(t.years)};
            for (qsizetype k = 0; k < demoFileVariables().size(); ++k) {
                if (!setValue(files, m_texts.at(i), demoFileVariables().at(k).name, values[k],
                              error))
                    return false;
            }
        }
        return true;
    }

    bool makeValuesTable(QString *error)
    {
        Node *node = nodeAt(m_session.tree, demoValuesNode());
        if (!node || !createValueTable(m_session.tree, node, m_session.projectFolder, error))
            return false;
        const DemoVariable variable = demoValuesVariable();
        if (!addTableVariables(node, {variable}, error))
            return false;
        for (const auto &[row, value] : demoValuesRows()) {
            if (!setValue(node, row, variable.name, value, error))
                return false;
        }
        return true;
    }

    bool codeTexts(QString *error)
    {
        const QList<Node *> fileNodes = textFileNodes(m_session.tree);
        for (qsizetype i = 0; i < fileNodes.size(); ++i) {
            if (!codeText(int(i), fileNodes.at(i), error))
                return false;
        }
        return true;
    }

    // Codes one text as the coding window does, and writes the memos of its segments.
    bool codeText(int index, Node *fileNode, QString *error)
    {
        QString text;
        if (!LoadedText::catalogTextOf(fileNode->name(), &text, error))
            return false;
        VariableTableCounter tables(m_session.projectFolder);
        PendingCounts counts(tables, m_session.tree, PendingCounts::Mode::Deferred);
        CatalogContext context;
        context.tree = &m_session.tree;
        context.projectFolder = m_session.projectFolder;
        context.counter = &counts;
        Catalog::OpenResult opened =
            Catalog::openCatalog(context, fileNode, qint32(text.size()), true);
        if (!opened.catalog) {
            *error = opened.message;
            return false;
        }
        Catalog &catalog = *opened.catalog;
        // A catalog made afresh does not count its main segment as one that is read does; the
        // count is set here as reading it back would set it.
        if (opened.created)
            counts.setCount(fileNode->parent(), fileNode->name(), catalog.segmentCount());
        struct Memo
        {
            qint32 number, begin, end;
            QString node, text;
        };
        QList<Memo> memos;
        for (const DemoCoding &coding : demoCodings()) {
            if (coding.text != index)
                continue;
            const qsizetype begin = text.indexOf(coding.from);
            const qsizetype last = begin < 0 ? -1 : text.indexOf(coding.to, begin);
            Node *node = nodeAt(m_session.tree, coding.path);
            if (last < 0 || !node) {
                *error = u"The coding %1 (\"%2\" to \"%3\") does not fit %4."_s.arg(
                    coding.path, coding.from, coding.to, fileNode->name());
                return false;
            }
            QString why;
            // As coding a selection stores it: the end is one past the span's last character.
            const Segment *s =
                catalog.addSegment(qint32(begin), qint32(last + coding.to.size()), node, &why);
            if (!s) {
                *error = why;
                return false;
            }
            if (!coding.memo.isEmpty())
                memos.append({s->number(), s->begin(), s->end(), node->name(), coding.memo});
        }
        if (catalog.writeCatalog(error) < 0) {
            *error = Catalog::writeFailedCaption() + u": "_s + *error;
            return false;
        }
        if (const QString countError = counts.commit(); !countError.isEmpty()) {
            *error = countError;
            return false;
        }
        const QString folder = segmentMemoFolder(m_session.projectFolder, fileNode->data.id);
        if (!memos.isEmpty() && !QDir().mkpath(folder)) {
            *error = u"The memo folder %1 cannot be made."_s.arg(QDir::toNativeSeparators(folder));
            return false;
        }
        for (const Memo &memo : std::as_const(memos)) {
            const QString path =
                segmentMemoPath(m_session.projectFolder, fileNode->data.id, memo.number);
            const QStringList lines =
                segmentMemoHeader(fileNode->name(), memo.node, memo.begin, memo.end,
                                  QDateTime::currentDateTime(), path) +
                QStringList{memo.text};
            if (!writeFileAtomically(path, memoRichText(lines), error))
                return false;
        }
        return true;
    }

    bool writeTree(QString *error)
    {
        const NodeFileResult r = writeNodeFile(m_session.tree, m_session.nodeFilePath());
        if (!r.ok)
            *error = r.message;
        return r.ok;
    }

    DemoLayout m_layout;
    ProjectSession m_session;
    QStringList m_texts;
};

} // namespace

DemoLayout DemoLayout::in(const QString &demoFolder)
{
    DemoLayout l;
    // The texts are named by full path in the project.
    l.folder = QDir::cleanPath(QDir(QDir::fromNativeSeparators(demoFolder)).absolutePath());
    l.textFolder = ProjectPaths::join(l.folder, u"Interviews"_s);
    l.project = ProjectPaths::forNewProject(l.folder, projectNameFromTyped(kProjectName));
    return l;
}

QString defaultDemoFolder()
{
    return ProjectPaths::join(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                              u"Morla/Demo project"_s);
}

DemoStatus demoProjectStatus(const QString &demoFolder, QString *why)
{
    const DemoLayout layout = DemoLayout::in(demoFolder);
    const QFileInfo fi(layout.folder);
    if (!fi.exists() && !fi.isSymLink())
        return DemoStatus::Missing;
    QString problem;
    if (!fi.isDir()) {
        problem = u"%1 is not a folder."_s.arg(QDir::toNativeSeparators(layout.folder));
    } else {
        // Opened as the program opens it, so that a project the program cannot open is never
        // reported usable; the tables are closed again with the tree.
        NodeTree tree;
        const ProjectOpenReport r = ProjectOpener::read(layout.project.folder, tree);
        if (!r.ok)
            problem = QDir::toNativeSeparators(layout.project.folder) + u": "_s + r.message;
    }
    if (problem.isEmpty())
        return DemoStatus::Usable;
    if (why)
        *why = problem;
    return DemoStatus::Damaged;
}

ProjectResult createDemoProject(const QString &demoFolder, ProjectPaths *paths)
{
    const DemoLayout layout = DemoLayout::in(demoFolder);
    const QFileInfo fi(layout.folder);
    if (fi.exists() || fi.isSymLink())
        return ProjectResult::failure(
            u"%1 exists already; the demo project is made only where nothing is."_s.arg(
                QDir::toNativeSeparators(layout.folder)),
            kError);
    const QString parent = fi.absolutePath();
    if (!QDir().mkpath(parent) || !QDir(parent).mkdir(fi.fileName()))
        return ProjectResult::failure(
            u"The folder %1 cannot be made."_s.arg(QDir::toNativeSeparators(layout.folder)),
            kError);
    QString error;
    DemoBuilder builder(layout);
    if (!builder.build(&error)) {
        // Nothing half-made stays behind: the folder was made just now, and only by us.
        QDir(layout.folder).removeRecursively();
        return ProjectResult::failure(u"The demo project could not be made: "_s + error, kError);
    }
    *paths = layout.project;
    return {};
}

bool setDemoFolderAside(const QString &demoFolder, QString *keptAs, QString *error)
{
    const DemoLayout layout = DemoLayout::in(demoFolder);
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    QString target = layout.folder + u" (damaged "_s + stamp + u')';
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = layout.folder + u" (damaged "_s + stamp + u'-' + QString::number(n) + u')';
    if (!QDir().rename(layout.folder, target)) {
        *error = u"%1 cannot be renamed to %2."_s.arg(QDir::toNativeSeparators(layout.folder),
                                                      QDir::toNativeSeparators(target));
        return false;
    }
    *keptAs = target;
    return true;
}
