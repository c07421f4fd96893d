#pragma once

// What the desktop's launchers and media controls ask of the program: its window to the front, and a
// file the user chose outside it (the file manager's Open With, a media panel's open, a drop).

#include <QDBusError>
#include <QObject>

#include <optional>
#include <string>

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

// The files the desktop hands the program, one at a time: each goes to the target once the bus call
// that brought it has been answered, so a box its open shows never holds the caller. Opens never
// nest: while one is on its way or the program waits on the user, another is refused, and the one on
// its way is dropped when a modal window came up before its turn.
class TOpenGate {
public:
    explicit TOpenGate(TLaunchTarget& Target) : FTarget(Target) {}

    // Whether an open from the desktop may start now.
    bool Free() const { return !FPending && FTarget.CanOpen(); }
    // Hands FileName to the target soon, raising its window first when asked. The error for the
    // caller when the file cannot be taken: none is named, or the gate is not free.
    std::optional<QDBusError> OpenSoon(const std::optional<std::string>& FileName, bool Raise);

private:
    TLaunchTarget& FTarget;
    QObject FQueue; // the open on its way goes with it
    bool FPending = false;
};
