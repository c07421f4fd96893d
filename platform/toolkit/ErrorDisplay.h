#pragma once

// The application's default error display: a modal box with the stop icon and an OK button,
// captioned with the application title. The display itself is replaceable, so tests can watch it.

#include <functional>
#include <string>

using TErrorDisplay = std::function<void(const std::string& Caption, const std::string& Text)>;

// The message as the box shows it: a full stop appended when the last character sorts above ".".
std::string ErrorBoxText(const std::string& Message);
// The title made from the program file's path: no folder, nothing from the first "." on, the first
// character as it stands and the others in lower case.
std::string ApplicationTitle(const std::string& ProgramPath);

void ShowErrorMessage(const std::string& Message);
// Replaces the display; returns the previous one. The default is the modal message box.
TErrorDisplay SetErrorDisplay(TErrorDisplay Display);
