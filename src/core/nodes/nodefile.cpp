#include "core/nodes/nodefile.h"

#include "core/nodes/nodetree.h"
#include "core/platform/atomicfile.h"
#include "core/platform/codepage.h"

#include <QDir>
#include <QFile>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kWriteProblem = u"Node File problem"_s;
const QString kWriteCaption = u"Error !"_s;
const QString kReadProblem = u"Node file error"_s;
const QString kReadCaption = u"!"_s;

void appendLines(const Node *n, int level, QString &out)
{
    out += QString::number(n->data.id) + u' ' + QString::number(level) + u' ' +
           QString::number(n->data.flags) + u' ' + QString::number(n->data.color) + u' ' +
           QString::number(n->state()) + u' ' + n->name() + u"\r\n"_s;
    for (const auto &c : n->children())
        appendLines(c.get(), level + 1, out);
}

// Reads one decimal integer after spaces or tabs, from pos on; advances pos.
template <typename T>
bool readNumber(QStringView line, qsizetype &pos, T *out)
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
    if (top)
        appendLines(top, 0, out);
    return out;
}

NodeFileResult writeNodeFile(NodeTree &tree, const QString &path)
{
    NodeFileResult r;
    if (path.isEmpty())
        return r; // no project open: nothing to write
    if (Node *top = tree.topNode()) {
        // A line break inside a name would split its line and damage every line after it.
        const Node *bad = nullptr;
        top->forEach([&bad](const Node *n) {
            if (!bad && (n->name().contains(u'\n') || n->name().contains(u'\r')))
                bad = n;
        });
        if (bad) {
            r.ok = false;
            r.caption = kWriteCaption;
            r.message = kWriteProblem + u"\n\nThe name of node "_s + QString::number(bad->data.id) +
                        u" holds a line break, which the node file cannot store."_s;
            return r;
        }
    }
    QString error;
    if (!writeFileAtomically(path, storedtext::encode(nodeFileText(tree.topNode())), &error)) {
        r.ok = false;
        r.caption = kWriteCaption;
        r.message = kWriteProblem + u"\n\n"_s + error;
        return r;
    }
    tree.setTreeModified(false);
    return r;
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
    const QString text = storedtext::decode(bytes);

    std::unique_ptr<Node> top;
    Node *trash = nullptr;
    qint32 nextId = 0;
    Node *previous = nullptr;
    int currentLevel = 0;

    auto fail = [&](int lineNo, const QString &why) {
        result.ok = false;
        result.caption = kReadCaption;
        result.line = lineNo;
        result.message = kReadProblem + u"\n\n"_s + QDir::toNativeSeparators(fileName) +
                         u", line "_s + QString::number(lineNo) + u": "_s + why;
    };

    const QStringView all(text);
    qsizetype lineStart = 0;
    int lineNo = 0;
    while (lineStart < all.size() && result.ok) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        QStringView line = all.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue; // blank lines (a trailing line end, say) hold no node

        qsizetype pos = 0;
        qint32 id = 0, level = 0, flags = 0, state = 0;
        quint32 color = 0;
        if (!readNumber(line, pos, &id) || !readNumber(line, pos, &level) ||
            !readNumber(line, pos, &flags) || !readNumber(line, pos, &color) ||
            !readNumber(line, pos, &state)) {
            fail(lineNo, u"the line does not begin with five numbers (identifier, level, flags, "
                         u"colour, state)"_s);
            break;
        }
        // The name is the rest of the line after the separator, its leading spaces dropped.
        while (pos < line.size() && line[pos] == u' ')
            ++pos;
        const QString name = line.mid(pos).toString();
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
                fail(lineNo, u"the first node has level "_s + QString::number(level) +
                                 u", not 0"_s);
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

    tree.reset(std::move(top), trash, nextId);
    tree.setTreeModified(false);
    return result;
}
