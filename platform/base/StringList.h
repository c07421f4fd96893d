#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An ordered list of 8-bit strings that accepts duplicates and never sorts itself, so a position, once
// given, stays with its string. Beside each string sits a pointer-sized slot that the owner of the list may
// use for an address or a number (the tag reader keeps genre numbers there).
class TStringList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    int Add(const std::string& S);
    void Clear() { FItems.clear(); }

    const std::string& Strings(int Index) const;
    const std::string& operator[](int Index) const { return Strings(Index); }
    std::intptr_t Objects(int Index) const;
    void SetObjects(int Index, std::intptr_t Object);

    // Replaces the contents with the items of a comma-separated text: blanks (0x01-0x20) before an item and
    // after a comma are skipped; a quoted item runs to its closing quote, a doubled quote standing for one;
    // an unquoted item runs to the next comma, less its trailing blanks. Every item is appended in order,
    // empty ones included, also the one after a final comma.
    void SetCommaText(const std::string& Text);

    // Position of the first string equal to S when letter case is ignored by the process's locale; -1 if none.
    int IndexOf(const std::string& S) const;

private:
    struct TItem {
        std::string String;
        std::intptr_t Object = 0;
    };

    size_t CheckedIndex(int Index) const;

    std::vector<TItem> FItems;
};
