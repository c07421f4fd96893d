#pragma once

#include "StringList.h"

#include <string>

// The genre table in the string list's comma-text form: 149 quoted names, numbered from 0, the last empty.
extern const char* const GenreCommaText;

// Gives every item its position as its tag, so a genre number finds its name even in a changed list.
void NumberGenres(TStringList& Genres);

// The string of the first item whose tag is Number; empty when no item carries it.
std::string GenreNameByNumber(const TStringList& Genres, int Number);
