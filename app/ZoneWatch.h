#pragma once

// Tells when the system's time zone may have changed: the link /etc/localtime replaced (the desktop's
// settings, timedatectl) or the zone file it names rewritten (a tzdata update). The kernel tells, so the
// clock need not ask the file system on every tick; where it cannot tell, every look says "changed".

#include <QFileSystemWatcher>

class TZoneWatch {
public:
    TZoneWatch();

    // True the first time and after each change since the last look: the zone is to be read anew.
    bool Changed();

private:
    void Watch();

    QFileSystemWatcher FWatcher;
    bool FWatching = false;
    bool FChanged = true;
};
