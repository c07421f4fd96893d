#include "ZoneWatch.h"

#include <QFile>
#include <QFileInfo>

TZoneWatch::TZoneWatch(const QString& Link) : FLink(Link), FFolder(QFileInfo(Link).path())
{
    const auto Seen = [this] {
        FChanged = true;
        Watch(); // a replaced link is watched afresh
    };
    QObject::connect(&FWatcher, &QFileSystemWatcher::directoryChanged, Seen);
    QObject::connect(&FWatcher, &QFileSystemWatcher::fileChanged, Seen);
    Watch();
}

// The folder's watch is what matters: a zone set anew replaces the link, which the watch of the file it
// named does not see. That watch follows the link to the file it names when it is made, so it is made
// again on every change: a replaced link names another file. Without a link the system's zone is UTC,
// and the folder's watch sees one come.
void TZoneWatch::Watch()
{
    if (!FWatcher.directories().contains(FFolder))
        FWatching = FWatcher.addPath(FFolder);
    if (FWatcher.files().contains(FLink))
        FWatcher.removePath(FLink);
    if (QFile::exists(FLink))
        FWatcher.addPath(FLink);
}

bool TZoneWatch::Changed()
{
    const bool Changed = FChanged || !FWatching;
    FChanged = false;
    return Changed;
}
