/*
 * Stores strings with a number beside each and fills the list from comma-separated text. The
 * parsing helpers share one cursor, Pos, which each moves past what it consumed; SetCommaText then
 * handles the comma between items. Lookups by a caller's index go through one bounds check that
 * raises EStringListError.
 */
#include "StringList.h"

#include "Exceptions.h"
#include "LocaleText.h"

namespace {

bool IsBlank(char C)
{
    const auto Byte = static_cast<unsigned char>(C);
    return Byte >= 0x01 && Byte <= 0x20;
}

// Reads a quoted item whose opening quote stands at Text[Pos]; leaves Pos behind the closing quote
// (or at the end of an unterminated item).
std::string ReadQuoted(const std::string& Text, size_t& Pos)
{
    std::string Item;
    ++Pos;
    while (Pos < Text.size()) {
        const char C = Text[Pos++];
        if (C != '"') {
            Item += C;
        } else if (Pos < Text.size() && Text[Pos] == '"') {
            // The text "a""b" gives the item a"b; the second quote of the pair is skipped.
            Item += '"';
            ++Pos;
        } else {
            break;
        }
    }
    return Item;
}

std::string ReadUnquoted(const std::string& Text, size_t& Pos)
{
    const size_t Start = Pos;
    while (Pos < Text.size() && Text[Pos] != ',')
        ++Pos;
    size_t End = Pos;
    // Blanks inside the item stay: "a b , c" gives "a b" first.
    while (End > Start && IsBlank(Text[End - 1]))
        --End;
    return Text.substr(Start, End - Start);
}

void SkipBlanks(const std::string& Text, size_t& Pos)
{
    while (Pos < Text.size() && IsBlank(Text[Pos]))
        ++Pos;
}

} // namespace

int TStringList::Add(const std::string& S)
{
    FItems.push_back({S, 0});
    return Count() - 1;
}

size_t TStringList::CheckedIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EStringListError(Format("List index out of bounds (%d)", Index));
    return static_cast<size_t>(Index);
}

const std::string& TStringList::Strings(int Index) const
{
    return FItems[CheckedIndex(Index)].String;
}

std::intptr_t TStringList::Objects(int Index) const
{
    return FItems[CheckedIndex(Index)].Object;
}

void TStringList::SetObjects(int Index, std::intptr_t Object)
{
    FItems[CheckedIndex(Index)].Object = Object;
}

void TStringList::SetCommaText(const std::string& Text)
{
    Clear();
    size_t Pos = 0;
    SkipBlanks(Text, Pos);
    while (Pos < Text.size()) {
        // An item may be empty, as between the commas of "a,,b"; a closing quote followed directly
        // by other text, as in "a"b, makes two items.
        Add(Text[Pos] == '"' ? ReadQuoted(Text, Pos) : ReadUnquoted(Text, Pos));
        SkipBlanks(Text, Pos);
        if (Pos < Text.size() && Text[Pos] == ',') {
            ++Pos;
            SkipBlanks(Text, Pos);
            // Nothing follows the final comma, so the loop would end without its empty item: "a,"
            // gives "a" and "".
            if (Pos == Text.size())
                Add("");
        }
    }
}

int TStringList::IndexOf(const std::string& S) const
{
    for (int I = 0; I < Count(); ++I)
        if (AnsiSameText(FItems[static_cast<size_t>(I)].String, S))
            return I;
    return -1;
}
