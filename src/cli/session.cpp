#include "cli/session.h"

#include "core/analysis/analysisrun.h"
#include "core/catalog/catalogreindex.h"
#include "core/nodes/nodefile.h"
#include "core/project/projectopener.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace cli {

bool Session::open(const QString &folder, Access access)
{
    ProjectOpener::Options options;
    options.lockRefused = [this, access](const ProjectOpenReport &r) {
        if (r.lock == ProjectLock::Outcome::Held) {
            if (access == Access::Write) {
                setProjectInUse();
                fail(oneLine(ProjectLock::heldMessage(r.paths.folder, r.holder)) +
                     u" Nothing was changed."_s);
                return false;
            }
            warn(u"the project is in use by "_s + r.holder.user + u" on "_s + r.holder.host +
                 u" (process "_s + QString::number(r.holder.pid) + u"): it is read, not changed"_s);
            return true;
        }
        if (access == Access::Write) {
            fail(r.lockError + u" Nothing was changed."_s);
            return false;
        }
        warn(r.lockError + u" The project is read, not changed."_s);
        return true;
    };
    const ProjectOpenReport r = ProjectOpener::open(state, folder, options);
    if (!r.ok) {
        if (!r.lockRefused)
            fail(oneLine(r.message, r.caption));
        return false;
    }
    for (const QString &w : r.warnings())
        warn(w);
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

Node *Session::openAt(const QString &folder, const QString &nodeArg, Access access)
{
    return open(folder, access) ? node(nodeArg) : nullptr;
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

bool Session::openForAnalysis(const QString &folder)
{
    if (!open(folder, Access::Read))
        return false;
    if (!state.reindexPending || state.readOnly())
        return true;
    const ReindexResult r = reindexCatalogs(state, nullptr);
    for (const QString &m : r.messages)
        fail(r.caption + u": "_s + m);
    return r.ok();
}

AnalysisRun Session::analysisRun()
{
    AnalysisRun r(state);
    Io *io = &m_io;
    r.notice = [io](const QString &text, const QString &caption) {
        io->err << u"morla-cli: "_s << oneLine(text, caption) << Qt::endl;
    };
    return r;
}

int Session::finishAnalysis(int status)
{
    const int written = writeNodeFileIfChanged();
    return status != 0 ? status : written;
}

int Session::writeNodeFileIfChanged()
{
    if (!state.tree.treeModified())
        return 0;
    if (state.readOnly()) {
        warn(u"the project is open read-only: the change to its node tree is not saved"_s);
        return 0;
    }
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
