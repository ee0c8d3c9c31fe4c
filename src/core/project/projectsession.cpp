/*
 * Holds the open project's names, the node pointers and the read-only mark in one object. The
 * constructor ties the node pointers to the tree's destroy and reset signals so they never dangle.
 * setProject and clearProject swap the names. setReadOnly keeps at most one folder marked, and
 * both clearProject and the destructor remove that mark.
 */
#include "core/project/projectsession.h"

#include "core/platform/atomicfile.h"

ProjectSession::ProjectSession()
{
    // Node references held here must never outlive their nodes.
    auto forget = [this](Node *n) {
        if (currentFileNode == n)
            currentFileNode = nullptr;
        if (currentVarNode == n)
            currentVarNode = nullptr;
    };
    // The tree is the connection's context, so the lambda is disconnected together with the tree,
    // which is a member, and never runs after it is gone.
    QObject::connect(&tree, &NodeTree::nodeAboutToBeDestroyed, &tree, forget);
    QObject::connect(&tree, &NodeTree::aboutToReset, &tree, [this] {
        currentFileNode = nullptr;
        currentVarNode = nullptr;
    });
}

QString ProjectSession::nodeFilePath() const
{
    return hasProject() ? projectBase + QStringLiteral(".nod") : QString();
}

ProjectPaths ProjectSession::paths() const
{
    return ProjectPaths{projectName, projectFolder, projectBase};
}

void ProjectSession::setProject(const ProjectPaths &p)
{
    projectName = p.name;
    projectFolder = p.folder;
    projectBase = p.base;
}

ProjectSession::~ProjectSession()
{
    setReadOnly(false);
}

void ProjectSession::setReadOnly(bool readOnly)
{
    // The folder marked before is unmarked first, because projectFolder may have changed since;
    // the mark then follows the current folder or is dropped.
    if (!m_readOnlyFolder.isEmpty())
        setFolderReadOnly(m_readOnlyFolder, false);
    m_readOnlyFolder = readOnly ? projectFolder : QString();
    if (!m_readOnlyFolder.isEmpty())
        setFolderReadOnly(m_readOnlyFolder, true);
}

void ProjectSession::clearProject()
{
    setReadOnly(false);
    lock.release();
    projectName.clear();
    projectFolder.clear();
    projectBase.clear();
    currentTextFile.clear();
    currentFileNode = nullptr;
    currentVarNode = nullptr;
}
