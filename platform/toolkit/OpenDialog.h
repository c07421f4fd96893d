#pragma once

// The file-open dialog: Qt's own file dialog, set up as the player expects of it. It starts with
// the last confirmed name (and so in that file's folder), takes a typed name that does not exist
// unchanged, and keeps the program's windows from input while it is up; timers go on.

#include "Component.h"

#include <functional>
#include <string>

class QFileDialog;

// Shows the set-up dialog and says whether the user confirmed a name. Tests put their own in.
using TOpenDialogRun = std::function<bool(QFileDialog& Dialog)>;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner);

    // Description|pattern pairs, "MP3 Audio Files|*.mp3"; several patterns of one entry split by ";".
    const std::string& Filter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    // The file system's bytes of the name, with its full path once a name was confirmed.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }

    // True when the user confirmed a name, which then is FileName; false on cancel, FileName kept.
    bool Execute();

    // Replaces the run of every dialog; returns the previous one. The default runs it modally.
    static TOpenDialogRun SetRun(TOpenDialogRun Run);

private:
    void SetUp(QFileDialog& Dialog) const;

    std::string FFilter;
    std::string FFileName;
};
