#pragma once

// The shell's open action: hands a target (a web address, or "mailto:" and a mail address) to the
// desktop's opener and returns at once. Failures are not reported; the caller has nothing to do about them.

#include <functional>
#include <string>

using TShellOpenEntry = std::function<void(const std::string& Target)>;

// Opens Target through the current entry.
void ShellOpen(const std::string& Target);

// Replaces the entry (tests record targets with it); returns the previous one.
TShellOpenEntry SetShellOpenEntry(TShellOpenEntry Entry);

// The default entry: runs xdg-email for a "mailto:" target (xdg-open when that is missing) and xdg-open
// for anything else, with an argument vector, never through a shell. The child is reaped in the
// background, so no zombie is left and the caller never waits.
void RunDesktopOpener(const std::string& Target);
