// The subcommand that erases a project from the disk.
#include "cli/cli.h"
#include "core/project/projectcleanup.h"
#include "core/project/projectlock.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

int runErase(const QStringList &args, cli::Io &io)
{
    bool withTexts = false;
    bool yes = false;
    QString folder;
    for (const QString &arg : args) {
        if (arg == u"--with-texts"_s)
            withTexts = true;
        else if (arg == u"--yes"_s)
            yes = true;
        else if (arg.startsWith(u"--"_s) || !folder.isEmpty())
            return cli::fail(io, u"usage: morla-cli erase PROJECT-FOLDER [--with-texts] [--yes]"_s);
        else
            folder = arg;
    }
    if (folder.isEmpty())
        return cli::fail(io, u"usage: morla-cli erase PROJECT-FOLDER [--with-texts] [--yes]"_s);
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString error;
    if (!checkProjectFolderToErase(folder, &error))
        return cli::fail(io, cli::oneLine(error, u"Error"_s));
    // A project another program has open is not erased under it, and while it is erased no
    // program may open it.
    ProjectLock lock;
    if (yes) {
        bool inUse = false;
        if (!lockProjectToErase(lock, folder, &error, &inUse)) {
            if (inUse)
                cli::setProjectInUse();
            return cli::fail(io, cli::oneLine(error) + u" Nothing was erased."_s);
        }
    } else if (const auto holder = ProjectLock::holderOf(folder)) {
        cli::setProjectInUse();
        return cli::fail(io, cli::oneLine(ProjectLock::heldMessage(folder, *holder)) +
                                 u" Nothing was erased."_s);
    }

    const ProjectErasePlan plan = planProjectErase(folder, withTexts);
    if (!plan.nodeFileMessage.isEmpty())
        io.err << u"morla-cli: "_s << cli::oneLine(plan.nodeFileMessage, plan.nodeFileCaption)
               << u'\n';
    io.out << u"Directories\n"_s;
    for (const QString &d : plan.directories)
        io.out << d << u'\n';
    io.out << u"Files\n"_s;
    for (const QString &f : plan.fileLines())
        io.out << f << u'\n';
    for (const QString &kept : plan.keptTextFiles)
        io.err << u"morla-cli: not erased: "_s << kept << u'\n';
    if (!yes)
        return 1; // nothing erased: as when the dialog is cancelled

    const ProjectEraseOutcome outcome = eraseProject(plan, lock);
    for (const QString &left : outcome.left) {
        io.err << u"morla-cli: not erased: "_s << left;
        // A folder stays when it still holds what was not listed (read-only and hidden files,
        // links): say what, so that the user can decide about it.
        const QFileInfo fi(left);
        if (fi.isDir() && !fi.isSymLink()) {
            const QStringList kept = QDir(left).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            if (!kept.isEmpty())
                io.err << u" (still holds "_s << kept.join(u", "_s) << u')';
        }
        io.err << u'\n';
    }
    for (const QString &deleted : outcome.deletedForGood)
        io.err << u"morla-cli: there is no trash for "_s << deleted
               << u"; it was deleted for good\n"_s;
    if (!outcome.erasedAll() || !plan.keptTextFiles.isEmpty())
        return 1;
    io.out << u"Directory and files erased\n"_s;
    return 0;
}

} // namespace

MORLA_CLI_COMMAND("erase", "PROJECT-FOLDER [--with-texts] [--yes]",
                  "list what erasing the project removes (with --with-texts also its text "
                  "files); move it to the trash only with --yes",
                  1, 3, runErase)
