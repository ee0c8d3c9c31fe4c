#include "cli/session.h"

#include "core/nodes/nodefile.h"
#include "core/project/projectlifecycle.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace cli {

bool Session::open(const QString &folder)
{
    ProjectPaths paths;
    QStringList warnings;
    const ProjectResult r = loadProjectNow(folder, state.tree, &paths, &warnings);
    if (!r.ok) {
        fail(oneLine(r.message, r.caption));
        return false;
    }
    for (const QString &w : std::as_const(warnings))
        warn(w);
    state.setProject(paths);
    return true;
}

Node *Session::node(const QString &arg)
{
    bool ok = false;
    const qint32 id = arg.toInt(&ok, 10);
    if (!ok) {
        fail(u"not a node identifier: "_s + arg);
        return nullptr;
    }
    Node *n = state.tree.findNodeById(id);
    if (!n)
        fail(u"no node has the identifier "_s + arg);
    return n;
}

Node *Session::openAt(const QString &folder, const QString &nodeArg)
{
    return open(folder) ? node(nodeArg) : nullptr;
}

Node *Session::textFile(const QString &arg)
{
    Node *n = nullptr;
    if (const Node *files = state.tree.filesNode()) {
        n = findChildByName(files, arg);
        if (!n)
            n = findChildByName(files, QDir::cleanPath(QFileInfo(arg).absoluteFilePath()));
    }
    if (!n)
        fail(u"Error: not a text file of the project: "_s + arg);
    return n;
}

int Session::writeNodeFileIfChanged()
{
    if (!state.tree.treeModified())
        return 0;
    const NodeFileResult r = writeNodeFile(state.tree, state.nodeFilePath());
    if (!r.ok)
        return fail(oneLine(r.message, r.caption));
    return 0;
}

void Session::warn(const QString &message)
{
    m_io.err << u"morla-cli: warning: "_s << oneLine(message) << Qt::endl;
}

int Session::fail(const QString &message)
{
    return cli::fail(m_io, message);
}

} // namespace cli
