#pragma once

// What the desktop's launchers and media controls ask of the program: its window to the front, and a
// file the user chose outside it (the file manager's Open With, a media panel's open).

#include <QDBusError>

#include <optional>
#include <string>

class QObject;

class TLaunchTarget {
public:
    virtual void Raise() = 0;   // the main window shown, raised and activated
    virtual bool CanOpen() = 0; // false while the program waits on the user (a modal window is up)
    // Opens FileName, the file system's bytes, as the user's choice; its failures are the program's own
    // to show.
    virtual void Open(const std::string& FileName) = 0;

protected:
    ~TLaunchTarget() = default;
};

// Hands FileName to Target once the current bus call has been answered, so a box the open shows
// never holds the caller; Raise first when asked. The error for the caller when the file cannot be
// taken: none is named, or the program waits on the user.
std::optional<QDBusError> OpenSoon(QObject& Context, TLaunchTarget& Target, const std::optional<std::string>& FileName,
                                bool Raise);
