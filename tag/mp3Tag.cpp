/*
 * Fills the tag values from the last 128 bytes of a file or stream and lets callers change them in
 * memory. ReadFromFile hands its stream to ReadFromStream, which fetches the block and hands it to
 * ParseTagBlock. Decoded values go straight into the fields and not through the setters, so a
 * parse leaves the modified flag down. The setters defined here raise that flag, and only when a
 * value really changes.
 */
#include "mp3Tag.h"

#include "Exceptions.h"
#include "FileStream.h"
#include "Genres.h"

namespace {

const char* const AboutText = "Version 1.0, 2001\xAE The Orrelin authors";
const char* const FirstGenre = "Blues";
constexpr int ClearedGenreID = 94; // what a file without a tag shows; its name is left empty

} // namespace

Tmp3Tag::Tmp3Tag(TComponent* Owner) : TComponent(Owner), FAbout(AboutText)
{
    FGenres.SetCommaText(GenreCommaText);
    FGenre = FirstGenre;
}

void Tmp3Tag::Setv1Tag(bool Value)
{
    if (Value == Fv1Tag)
        return;
    Fv1Tag = Value;
    FTagModified = true;
}

void Tmp3Tag::SetTrack(int Value)
{
    if (Value == FTrack)
        return;
    FTrack = Value;
    // The flag follows the track: 5 clears it, so the next comment set is cut to 28 bytes, and 0
    // raises it, which allows 30.
    Fv1Tag = Value == 0;
    FTagModified = true;
}

void Tmp3Tag::SetGenreID(int Value)
{
    if (Value == FGenreID)
        return;
    FGenreID = Value;
    FGenre = FGenres.Strings(Value); // by position; raises for a number outside the list
    FTagModified = true;
}

void Tmp3Tag::SetGenre(const std::string& Value)
{
    if (Value == FGenre)
        return;
    FGenre = Value;
    FGenreID = FGenres.IndexOf(Value);
    FTagModified = true;
}

void Tmp3Tag::WriteText(int Index, const std::string& Value)
{
    struct TTextField {
        std::string Tmp3Tag::*Field;
        size_t Limit;
    };
    // The rows must keep the order of the index enum in the class: YearIndex is 3, so it picks row
    // 2, the year with its limit of 4.
    const TTextField Fields[] = {
        {&Tmp3Tag::FTitle, 30},
        {&Tmp3Tag::FArtist, 30},
        {&Tmp3Tag::FYear, 4},
        {&Tmp3Tag::FAlbum, 30},
        {&Tmp3Tag::FComment, Fv1Tag ? 30u : 28u}, // a block with a track number keeps two bytes of it
    };
    if (Index < TitleIndex || Index > CommentIndex)
        return;
    const TTextField& Target = Fields[Index - TitleIndex];
    // Cutting comes before comparing, so text that differs only past the limit is no change: with
    // the year at "2001", setting "20015" leaves the modified flag alone. The limits count bytes,
    // not characters.
    const std::string Cut = Value.substr(0, Target.Limit);
    if (Cut == this->*Target.Field)
        return;
    this->*Target.Field = Cut;
    FTagModified = true;
}

void Tmp3Tag::ClearFields()
{
    FGenreID = ClearedGenreID;
    FArtist.clear();
    FTitle.clear();
    FAlbum.clear();
    FYear.clear();
    FComment.clear();
    FGenre.clear();
}

void Tmp3Tag::ReadFromFile(const std::string& FileName)
{
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
    ReadFromStream(Stream, Stream.Size());
}

void Tmp3Tag::ReadFromStream(TStream& Stream, int64_t Length)
{
    ClearFields();
    if (Length < TagBlockSize) {
        FTagPresent = false;
        return;
    }
    TagBlock Block;
    // The seek is relative, so the stream must stand at the first of the Length bytes: a Length of
    // 1000 skips 872 bytes and leaves the last 128 to read.
    if (Stream.Seek(Length - TagBlockSize, TSeekOrigin::soCurrent) < 0)
        throw EReadError("Stream read error"); // a place past any stream's reach holds no block
    Stream.ReadBuffer(Block.data(), TagBlockSize);
    ParseTagBlock(Block, TagBlockSize);
}

void Tmp3Tag::ParseTagBlock(const TagBlock& Block, int64_t Length)
{
    ClearFields();
    // Callers can alter the list through Genres(), so the numbers are attached afresh before the
    // lookup at the end.
    NumberGenres(FGenres);
    FTagPresent = false;
    FTagModified = false;
    if (Length < TagBlockSize)
        return;
    std::optional<TagFields> Fields = DecodeTagBlock(Block);
    if (!Fields)
        return;
    FTagPresent = true;
    FTitle = std::move(Fields->Title);
    FArtist = std::move(Fields->Artist);
    FAlbum = std::move(Fields->Album);
    FYear = std::move(Fields->Year);
    FComment = std::move(Fields->Comment);
    Fv1Tag = Fields->v1Tag;
    FTrack = Fields->Track;
    FGenreID = Fields->GenreID;
    FGenre = GenreNameByNumber(FGenres, FGenreID);
}

void Tmp3Tag::LoadStoredValues()
{
    SetTagPresent(false);
    Setv1Tag(false);
    SetTrack(0);
    SetGenreID(0);
    SetGenre(FirstGenre);
    TStringList Stored;
    Stored.SetCommaText(GenreCommaText);
    FGenres.Clear();
    // Only names are added here; ParseTagBlock attaches the numbers before it looks one up.
    for (int I = 0; I < Stored.Count(); ++I)
        FGenres.Add(Stored[I]);
    SetAbout(AboutText);
}
