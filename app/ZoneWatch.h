#pragma once

// Tells when the system's time zone may have changed: the link /etc/localtime replaced (the desktop's
// settings, timedatectl) or the zone file it names rewritten (a tzdata update). The kernel tells, so the
// clock need not ask the file system on every tick; where it cannot tell, every look says "changed".

#include <QFileSystemWatcher>
#include <QString>

class TZoneWatch {
public:
    // Link is the system's zone link, or one a test keeps in a folder of its own.
    explicit TZoneWatch(const QString& Link = QStringLiteral("/etc/localtime"));

    // True the first time and after each change since the last look: the zone is to be read anew.
    bool Changed();

private:
    void Watch();

    const QString FLink;
    const QString FFolder; // where the link is replaced
    QFileSystemWatcher FWatcher;
    bool FWatching = false;
    bool FChanged = true;
};
