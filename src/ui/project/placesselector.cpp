/*
 * Fills a combo box with places, each item's data holding its path. "/" comes first, then the home
 * folder unless it is "/". Mounted volumes follow only when they are ready directories, lie under
 * no system mount and are not already listed. holds() decides containment both for that filtering
 * and for showFolder.
 */
#include "ui/project/placesselector.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace {

bool holds(const QString &place, const QString &folder)
{
    // "/" holds every folder; otherwise a folder must equal the place or continue after a slash.
    // So "/home" holds "/home/x" but not "/homework".
    return place == u"/"_s || folder == place || folder.startsWith(place + u'/');
}

} // namespace

PlacesSelector::PlacesSelector(QWidget *parent) : QComboBox(parent)
{
    addItem(u"/"_s, u"/"_s);
    const QString home = QDir::homePath();
    if (home != u"/"_s)
        addItem(u"Home ("_s + home + u')', home);
    // The system's own mounts (processes, devices, run time) are no places for texts.
    const QStringList system = {u"/proc"_s, u"/sys"_s, u"/dev"_s, u"/run"_s, u"/snap"_s};
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        if (!v.isValid() || !v.isReady() || root == u"/"_s || root == home ||
            !QFileInfo(root).isDir())
            continue;
        bool skip = false;
        for (const QString &s : system)
            skip = skip || holds(s, root);
        // A volume whose root is already an item, such as a second mount at the same root, is left
        // out.
        if (skip || findData(root) >= 0)
            continue;
        const QString name = v.displayName();
        addItem(name == root || name.isEmpty() ? root : name + u" ("_s + root + u')', root);
    }
    connect(this, &QComboBox::activated, this,
            [this](int index) { Q_EMIT placeChosen(placePath(index)); });
}

PlacesSelector::~PlacesSelector() = default;

QString PlacesSelector::placePath(int index) const
{
    return itemData(index).toString();
}

void PlacesSelector::showFolder(const QString &folder)
{
    // Index 0 is "/", which holds everything, so it is the fallback; a later place of equal length
    // does not replace an earlier one.
    int best = 0;
    for (int i = 1; i < count(); ++i) {
        if (holds(placePath(i), folder) && placePath(i).size() > placePath(best).size())
            best = i;
    }
    const QSignalBlocker block(this);
    setCurrentIndex(best);
}
