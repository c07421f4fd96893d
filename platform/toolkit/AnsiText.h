#pragma once

// The one place where 8-bit text meets Qt's Unicode: valid UTF-8 is read as UTF-8, anything else
// as Windows-1252, the code page Western desktops wrote such texts in.

#include <QString>

#include <string>

QString FromAnsi(const std::string& Text);
