#pragma once

#include "Component.h"
#include "Stream.h"
#include "StringList.h"
#include "TagBlock.h"

#include <cstdint>
#include <string>

// Reads the tag block at the end of an audio file and offers its values as properties. It only reads:
// files are opened read-only, and the write sides change the values in memory, with each field's length
// limit, recording the change in TagModified.
class Tmp3Tag : public TComponent {
public:
    explicit Tmp3Tag(TComponent* Owner);

    bool TagPresent() const { return FTagPresent; }
    void SetTagPresent(bool Value) { FTagPresent = Value; }
    bool TagModified() const { return FTagModified; }
    bool v1Tag() const { return Fv1Tag; }
    void Setv1Tag(bool Value);
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { WriteText(TitleIndex, Value); }
    const std::string& Artist() const { return FArtist; }
    void SetArtist(const std::string& Value) { WriteText(ArtistIndex, Value); }
    const std::string& Year() const { return FYear; }
    void SetYear(const std::string& Value) { WriteText(YearIndex, Value); }
    const std::string& Album() const { return FAlbum; }
    void SetAlbum(const std::string& Value) { WriteText(AlbumIndex, Value); }
    int Track() const { return FTrack; }
    void SetTrack(int Value);
    const std::string& Comment() const { return FComment; }
    void SetComment(const std::string& Value) { WriteText(CommentIndex, Value); }
    int GenreID() const { return FGenreID; }
    // Raises EStringListError for a number outside the table, after storing it.
    void SetGenreID(int Value);
    const std::string& Genre() const { return FGenre; }
    void SetGenre(const std::string& Value);
    TStringList& Genres() { return FGenres; }
    const TStringList& Genres() const { return FGenres; }
    void SetGenres(const TStringList&) {} // the table is the component's own; another list is not taken
    const std::string& About() const { return FAbout; }
    void SetAbout(const std::string&) {} // the credit never changes

    // Raises EFOpenError when the file cannot be opened (nothing changes then) and EReadError when its
    // last 128 bytes cannot be read.
    void ReadFromFile(const std::string& FileName);
    // Takes Length bytes from the stream's position as the file and decodes their last 128.
    void ReadFromStream(TStream& Stream, int64_t Length);
    // Decodes a block of which Length bytes are valid; fewer than 128 hold no tag.
    void ParseTagBlock(const TagBlock& Block, int64_t Length);
    // Empties the decoded values and sets the genre number to 94; leaves Track and the flags.
    void ClearFields();
    // Applies the values a window stores for its tag reader when it loads; they equal what construction
    // left, so nothing changes and TagModified stays false.
    void LoadStoredValues();

private:
    enum { TitleIndex = 1, ArtistIndex, YearIndex, AlbumIndex, CommentIndex };
    void WriteText(int Index, const std::string& Value);

    std::string FAbout;
    bool FTagModified = false;
    bool FTagPresent = false;
    bool Fv1Tag = false;
    int FTrack = 0;
    int FGenreID = 0;
    std::string FArtist;
    std::string FTitle;
    std::string FAlbum;
    std::string FYear;
    std::string FComment;
    std::string FGenre;
    TStringList FGenres;
};
