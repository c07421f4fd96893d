// Feeds arbitrary bytes to Tmp3Tag::ReadFromStream, then turns the decoded text back into writes and into
// comma text, checking what a decode must always give.
#include "BytesStream.h"
#include "Exceptions.h"
#include "mp3Tag.h"

#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void Check(bool Holds)
{
    if (!Holds)
        __builtin_trap();
}

void CheckDecoded(const Tmp3Tag& Tag)
{
    if (!Tag.TagPresent()) {
        Check(Tag.Title().empty() && Tag.Comment().empty() && Tag.Genre().empty() && Tag.GenreID() == 94);
        return;
    }
    Check(!Tag.TagModified());
    Check(Tag.Title().size() <= 30 && Tag.Artist().size() <= 30 && Tag.Album().size() <= 30);
    Check(Tag.Year().size() <= 4 && Tag.Comment().size() <= 30);
    Check(Tag.GenreID() >= 0 && Tag.GenreID() <= 255);
    Check(Tag.Genre().empty() == (Tag.GenreID() >= 148));
    Check(Tag.v1Tag() == (Tag.Track() == 0) && Tag.Track() >= 0 && Tag.Track() <= 255);
    Check(Tag.v1Tag() || Tag.Comment().size() <= 28);
    Check(Tag.Title().find('\0') == std::string::npos);
}

void Rewrite(Tmp3Tag& Tag, uint8_t Genre)
{
    const bool NewName = Tag.Title() != Tag.Genre();
    Tag.SetGenre(Tag.Title());
    Check(!NewName || (Tag.GenreID() >= -1 && Tag.GenreID() < Tag.Genres().Count()));
    Tag.SetComment(Tag.Artist() + Tag.Album());
    Check(Tag.Comment().size() <= 30);
    try {
        Tag.SetGenreID(Genre);
    } catch (const EStringListError&) {
        Check(Genre >= Tag.Genres().Count());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8"); // the multibyte case fold is the one with more to go wrong
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
    TBytesStream Stream(Bytes);
    int64_t Length = static_cast<int64_t>(Size);
    // Inputs that start with 0xFF pick their own start and length (any, also beyond the stream or negative).
    if (Size >= 10 && Data[0] == 0xFF) {
        Stream.Seek(Data[1], TSeekOrigin::soBeginning);
        std::memcpy(&Length, Data + 2, sizeof Length);
    }
    Tmp3Tag Tag(nullptr);
    try {
        Tag.ReadFromStream(Stream, Length);
    } catch (const EReadError&) {
        Check(Tag.GenreID() == 94 && Tag.Title().empty());
        return 0;
    }
    CheckDecoded(Tag);
    Rewrite(Tag, Size > 0 ? Data[Size - 1] : 0);

    TStringList List;
    List.SetCommaText(Bytes);
    Check(List.IndexOf(Tag.Title()) >= -1);
    return 0;
}
