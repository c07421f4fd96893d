#include "ZoneWatch.h"

#include <QFile>
#include <QString>

namespace {

const QString ZoneLink = QStringLiteral("/etc/localtime");
const QString ZoneFolder = QStringLiteral("/etc"); // where the link is replaced

} // namespace

TZoneWatch::TZoneWatch()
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
// named does not see. Without a link the system's zone is UTC, and the folder's watch sees one come.
void TZoneWatch::Watch()
{
    if (!FWatcher.directories().contains(ZoneFolder))
        FWatching = FWatcher.addPath(ZoneFolder);
    if (QFile::exists(ZoneLink) && !FWatcher.files().contains(ZoneLink))
        FWatcher.addPath(ZoneLink);
}

bool TZoneWatch::Changed()
{
    const bool Changed = FChanged || !FWatching;
    FChanged = false;
    return Changed;
}
