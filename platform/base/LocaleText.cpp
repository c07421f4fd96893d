/*
 * Compares two strings without regard to case under the current C locale. Identical bytes settle
 * it at once; otherwise the locale's longest character decides between a byte-by-byte comparison
 * and one that decodes both strings in step.
 */
#include "LocaleText.h"

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {

bool SameTextSingleByte(const std::string& A, const std::string& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        // tolower is undefined for negative values other than EOF, so the bytes go in unsigned.
        const auto CharA = static_cast<unsigned char>(A[I]);
        const auto CharB = static_cast<unsigned char>(B[I]);
        if (CharA != CharB && std::tolower(CharA) != std::tolower(CharB))
            return false;
    }
    return true;
}

// Walks a string one character at a time; undecodable bytes come out as values above the
// Unicode range, so they never equal a real character.
class TCharReader {
public:
    explicit TCharReader(const std::string& S) : FText(S) {}

    bool AtEnd() const { return FPos >= FText.size(); }

    wint_t NextFolded()
    {
        wchar_t Char = 0;
        const size_t Used = std::mbrtowc(&Char, FText.data() + FPos, FText.size() - FPos, &FState);
        if (Used == static_cast<size_t>(-1) || Used == static_cast<size_t>(-2)) {
            // After a failed or cut-off sequence the state is reset and one byte is consumed, so
            // decoding resumes at the next. Byte 0xFF comes out as 0x1100FF.
            FState = std::mbstate_t{};
            return InvalidByte(static_cast<unsigned char>(FText[FPos++]));
        }
        FPos += Used == 0 ? 1 : Used; // an embedded NUL is one character
        return std::towlower(static_cast<wint_t>(Char));
    }

private:
    static wint_t InvalidByte(unsigned char Byte) { return 0x110000u + Byte; }

    const std::string& FText;
    size_t FPos = 0;
    std::mbstate_t FState{};
};

bool SameTextMultibyte(const std::string& A, const std::string& B)
{
    TCharReader ReaderA(A);
    TCharReader ReaderB(B);
    while (!ReaderA.AtEnd() && !ReaderB.AtEnd())
        if (ReaderA.NextFolded() != ReaderB.NextFolded())
            return false;
    // Lengths are not compared up front, since a letter's two cases may take different numbers of
    // bytes.
    return ReaderA.AtEnd() && ReaderB.AtEnd();
}

} // namespace

bool AnsiSameText(const std::string& A, const std::string& B)
{
    if (A == B)
        return true;
    return MB_CUR_MAX == 1 ? SameTextSingleByte(A, B) : SameTextMultibyte(A, B);
}
