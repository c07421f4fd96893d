#pragma once

#include <string>

// True when A and B are equal with letter case ignored by the process's LC_CTYPE locale.
// In a multibyte locale (UTF-8) each character is decoded and folded with towlower; a byte that starts no
// valid character matches only the same byte. In a single-byte locale (C, ISO-8859-x) every byte is
// folded with tolower, so the locale's own letters above 0x7F fold as well.
bool AnsiSameText(const std::string& A, const std::string& B);
