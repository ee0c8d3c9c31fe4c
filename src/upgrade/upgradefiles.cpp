#include "upgrade/upgradefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace upgrade {

namespace {

QString inFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? QString(folder + name) : QString(folder + u'/' + name);
}

bool existsHere(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// Copies source to a fresh file beside target and then renames it over target, so that target
// is either the whole new copy or what it was before, never half a file.
bool copyOver(const QString &source, const QString &target, bool executable)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile out(QFileInfo(target).path() + u"/.upgrade-XXXXXX"_s);
    if (!out.open())
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size())
            return false;
    }
    if (in.error() != QFileDevice::NoError)
        return false;
    QFileDevice::Permissions p =
        in.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable) {
        // A program file that arrives without its execute bits (from a stick or a download)
        // must still run: whoever may read it may run it.
        p |= QFileDevice::ExeOwner;
        if (p & QFileDevice::ReadGroup)
            p |= QFileDevice::ExeGroup;
        if (p & QFileDevice::ReadOther)
            p |= QFileDevice::ExeOther;
    }
    if (!out.setPermissions(p))
        return false;
    out.close();
    if (out.error() != QFileDevice::NoError)
        return false;
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    return true;
}

} // namespace

InstalledFile programFile()
{
    return {u"morla"_s, u"morlax"_s, true};
}

InstalledFile helpFile()
{
    return {u"morla.hlp"_s, u"morlax.hlp"_s, false};
}

FolderOffer offerIn(const QString &folder)
{
    FolderOffer offer;
    // Plain files only: hidden files (and folders of any kind) do not count.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        if (!name.startsWith(u"morla"_s, Qt::CaseInsensitive))
            continue;
        offer.anyMorlaFile = true;
        // The names the tool copies, exactly: file names have a letter case here.
        offer.program = offer.program || name == programFile().name;
        offer.help = offer.help || name == helpFile().name;
    }
    return offer;
}

bool sameFolder(const QString &a, const QString &b)
{
    auto folderText = [](QString path) {
        path = QDir::fromNativeSeparators(path).toLower();
        return path.endsWith(u'/') ? path : path + u'/';
    };
    if (folderText(a) == folderText(b))
        return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool replaceFile(const InstalledFile &file, const QString &sourceFolder,
                 const QString &installFolder)
{
    const QString installed = inFolder(installFolder, file.name);
    const QString backup = inFolder(installFolder, file.backupName);
    QFile::remove(backup);
    QFile::rename(installed, backup);
    if (copyOver(inFolder(sourceFolder, file.name), installed, file.executable))
        return true;
    // The copy failed after the installed file took the backup name: give it its name back.
    if (!existsHere(installed) && existsHere(backup))
        QFile::rename(backup, installed);
    return false;
}

} // namespace upgrade
