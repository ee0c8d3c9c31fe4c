#include "core/nodes/nodefile.h"

#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kWriteProblem = u"Node File problem"_s;
const QString kWriteCaption = u"Error !"_s;
const QString kReadProblem = u"Node file error"_s;
const QString kReadCaption = u"!"_s;

void appendLine(const Node *n, int level, QString &out)
{
    out += QString::number(n->data.id) + u' ' + QString::number(level) + u' ' +
           QString::number(n->data.flags) + u' ' + QString::number(n->data.color) + u' ' +
           QString::number(n->state()) + u' ' + n->name() + u"\r\n"_s;
}

// Reads one decimal integer after spaces or tabs, from pos on; advances pos.
template <typename T> bool readNumber(QStringView line, qsizetype &pos, T *out)
{
    while (pos < line.size() && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
    const qsizetype start = pos;
    if (pos < line.size() && (line[pos] == u'-' || line[pos] == u'+'))
        ++pos;
    while (pos < line.size() && line[pos].isDigit() && line[pos].unicode() < 128)
        ++pos;
    bool ok = false;
    if constexpr (std::is_unsigned_v<T>)
        *out = line.mid(start, pos - start).toUInt(&ok, 10);
    else
        *out = line.mid(start, pos - start).toInt(&ok, 10);
    // A number must end at a space or the line's end ("12abc" is not a number).
    return ok && (pos == line.size() || line[pos] == u' ' || line[pos] == u'\t');
}

} // namespace

QString nodeFileText(const Node *top)
{
    QString out;
    if (!top)
        return out;
    // Pre-order with the level of each node, kept on a stack of its own (a tree of any depth).
    std::vector<std::pair<const Node *, int>> stack{{top, 0}};
    while (!stack.empty()) {
        const auto [n, level] = stack.back();
        stack.pop_back();
        appendLine(n, level, out);
        for (auto c = n->children().rbegin(); c != n->children().rend(); ++c)
            stack.emplace_back(c->get(), level + 1);
    }
    return out;
}

bool nodeFileBytes(NodeTree &tree, const QString &path, QByteArray *bytes, QString *reason)
{
    bytes->clear();
    if (Node *top = tree.topNode()) {
        // A line break inside a name would split its line and damage every line after it.
        const Node *bad = nullptr;
        top->forEach([&bad](const Node *n) {
            if (!bad && (n->name().contains(u'\n') || n->name().contains(u'\r')))
                bad = n;
        });
        if (bad) {
            *reason = u"The name of node "_s + QString::number(bad->data.id) +
                      u" holds a line break, which the node file cannot store."_s;
            return false;
        }
    }
    QString error;
    if (tree.readProblem() && QFileInfo::exists(path)) {
        if (keepDamagedCopy(path, &error).isEmpty()) {
            *reason = error + u" The node file was not written."_s;
            return false;
        }
        tree.setReadProblem(false);
    }
    *bytes = storedtext::encode(nodeFileText(tree.topNode()));
    return true;
}

NodeFileResult nodeFileWriteFailure(const QString &reason)
{
    NodeFileResult r;
    r.ok = false;
    r.caption = kWriteCaption;
    r.message = kWriteProblem + u"\n\n"_s + reason;
    return r;
}

NodeFileResult writeNodeFile(NodeTree &tree, const QString &path)
{
    if (path.isEmpty())
        return {}; // no project open: nothing to write
    QByteArray bytes;
    QString reason;
    if (!nodeFileBytes(tree, path, &bytes, &reason) || !writeFileAtomically(path, bytes, &reason))
        return nodeFileWriteFailure(reason);
    tree.setTreeModified(false);
    return {};
}

NodeFileResult readNodeFile(NodeTree &tree, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tree.clear();
        tree.setTreeModified(false);
        NodeFileResult r;
        r.ok = false;
        r.caption = kReadCaption;
        r.message = kReadProblem + u"\n\n"_s + QDir::toNativeSeparators(path) + u": "_s +
                    file.errorString();
        return r;
    }
    return parseNodeFile(tree, file.readAll(), path);
}

NodeFileResult parseNodeFile(NodeTree &tree, const QByteArray &bytes, const QString &fileName)
{
    NodeFileResult result;
    const QString shownName = QDir::toNativeSeparators(fileName);
    const bool utf8 = storedtext::hasUtf8Bom(bytes);

    std::unique_ptr<Node> top;
    Node *trash = nullptr;
    qint32 nextId = 0;
    Node *previous = nullptr;
    int currentLevel = 0;

    // lineNo 0: the file's fault as a whole, not a line's.
    auto fail = [&](int lineNo, const QString &why) {
        result.ok = false;
        result.caption = kReadCaption;
        result.line = lineNo;
        result.message = kReadProblem + u"\n\n"_s + shownName +
                         (lineNo > 0 ? u", line "_s + QString::number(lineNo) : QString()) +
                         u": "_s + why;
    };
    auto warn = [&](int lineNo, const QString &why) {
        result.warnings << u"Node file "_s + shownName + u", line "_s + QString::number(lineNo) +
                               u": "_s + why;
    };

    // Lines end in CR LF as written, but a line end of LF or CR alone (a file that passed
    // through another system) ends a line as well: nothing of the file runs into a name.
    const QByteArrayView all = utf8 ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    bool loneCr = false;
    qsizetype lineStart = 0;
    int lineNo = 0;
    while (lineStart < all.size() && result.ok) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < all.size() && all[lineEnd] != '\n' && all[lineEnd] != '\r')
            ++lineEnd;
        const bool ended = lineEnd < all.size();
        const QByteArrayView rawLine = all.sliced(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (ended && all[lineEnd] == '\r') {
            if (lineStart < all.size() && all[lineStart] == '\n')
                ++lineStart;
            else
                loneCr = true;
        }
        ++lineNo;
        QString decoded;
        if (utf8) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            decoded = decoder(rawLine);
            if (decoder.hasError()) {
                // Bytes of the old code page behind the mark: read as such, not as U+FFFD.
                decoded = cp1252::decode(rawLine);
                warn(lineNo, u"the line is not valid UTF-8; it was read as Windows-1252"_s);
            }
        } else {
            decoded = cp1252::decode(rawLine);
        }
        const QStringView line(decoded);
        if (line.trimmed().isEmpty())
            continue; // blank lines (a trailing line end, say) hold no node
        // The writer ends every line: a last line without its end was cut short.
        const bool cut = !ended;

        qsizetype pos = 0;
        qint32 id = 0, level = 0, flags = 0, state = 0;
        quint32 color = 0;
        if (!readNumber(line, pos, &id) || !readNumber(line, pos, &level) ||
            !readNumber(line, pos, &flags) || !readNumber(line, pos, &color) ||
            !readNumber(line, pos, &state)) {
            if (cut && top) {
                warn(lineNo, u"the file ends inside this line, which does not begin with five "
                             u"numbers; the line was left out"_s);
                break;
            }
            fail(lineNo, u"the line does not begin with five numbers (identifier, level, flags, "
                         u"colour, state)"_s);
            break;
        }
        // The name is the rest of the line after the separator, its leading spaces dropped.
        while (pos < line.size() && line[pos] == u' ')
            ++pos;
        const QString name = line.mid(pos).toString();
        if (cut)
            warn(lineNo, u"the file ends inside this line, without its line end; the name \""_s +
                             name + u"\" may be cut short"_s);
        if (level < 0) {
            fail(lineNo, u"negative level "_s + QString::number(level));
            break;
        }
        if (id == std::numeric_limits<qint32>::max()) {
            fail(lineNo, u"identifier "_s + QString::number(id) + u" leaves no identifier free"_s);
            break;
        }
        if (state < 0) {
            fail(lineNo, u"negative state "_s + QString::number(state));
            break;
        }

        auto node = std::make_unique<Node>(name, state, id, flags, color);
        Node *raw = node.get();
        if (!top) {
            if (level != 0) {
                fail(lineNo,
                     u"the first node has level "_s + QString::number(level) + u", not 0"_s);
                break;
            }
            top = std::move(node);
        } else if (level == 0) {
            fail(lineNo, u"a second node at level 0"_s);
            break;
        } else if (level > currentLevel + 1) {
            fail(lineNo, u"level "_s + QString::number(level) + u" follows level "_s +
                             QString::number(currentLevel));
            break;
        } else {
            Node *parent = previous;
            for (int l = currentLevel; l >= level; --l)
                parent = parent->parent();
            NodeTree::adopt(parent, std::move(node));
        }
        currentLevel = level;
        previous = raw;
        if (state & nsTrash)
            trash = raw;
        if (id >= nextId)
            nextId = id + 1;
    }

    // Every project has its top node: a file without one (cut to nothing, say) is no node
    // file to open, and nothing may be written over it as if the project had no nodes.
    if (result.ok && !top)
        fail(0, u"the file holds no node (it is empty), not even the project's top node"_s);
    if (loneCr && result.ok)
        result.warnings.prepend(u"Node file "_s + shownName +
                                u": lines end in CR alone; they were read as lines"_s);
    tree.reset(std::move(top), trash, nextId);
    tree.setTreeModified(false);
    // The next write keeps the file as it is now beside it first, so what was read wrong or
    // left out is not lost by the write.
    tree.setReadProblem(result.ok && !result.warnings.isEmpty());
    if (tree.readProblem())
        result.warnings << u"Node file "_s + shownName +
                               u": the file as it is now will be kept beside it as \""_s +
                               QFileInfo(fileName).fileName() +
                               u".damaged-<date>\" before it is next written"_s;
    return result;
}
