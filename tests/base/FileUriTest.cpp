// file:// URIs to the file system's bytes and back.
#include "FileUri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct UriCase {
    const char* Uri;
    std::optional<std::string> File;
};

TEST(FileUri, APathIsDecodedToItsBytesExactly)
{
    const UriCase Cases[] = {
        {"file:///home/ann/song.mp3", "/home/ann/song.mp3"},
        {"file:///music/my%20song%2550.mp3", "/music/my song%50.mp3"},
        {"file:///music/caf%E9.mp3", "/music/caf\xe9.mp3"},               // Latin-1, not UTF-8
        {"file:///music/caf%C3%A9.mp3", "/music/caf\xc3\xa9.mp3"},         // UTF-8 stays its bytes
        {"file:///music/bad%C3%28.mp3", "/music/bad\xc3(.mp3"},            // an invalid UTF-8 sequence
        {"file:///music/raw \xe9.mp3", "/music/raw \xe9.mp3"},             // unescaped bytes as they stand
        {"file://localhost/music/song.mp3", "/music/song.mp3"},
        {"FILE://LocalHost/music/song.mp3", "/music/song.mp3"},
        {"file:/music/song.mp3", "/music/song.mp3"},
        {"file:///music/song.mp3#part", "/music/song.mp3"},
    };
    for (const UriCase& Case : Cases)
        EXPECT_EQ(LocalFileFromUri(Case.Uri), Case.File) << Case.Uri;
}

TEST(FileUri, AnythingButALocalFileIsRefused)
{
    const char* Refused[] = {
        "file://otherhost/music/song.mp3",
        "http://example.org/song.mp3",
        "sftp://host/song.mp3",
        "/music/song.mp3",
        "",
        "file:",
        "file://",
        "file://localhost",
        "file:relative/song.mp3",
        "file:///music/bad%zz.mp3",
        "file:///music/cut%4",
        "file:///music/nul%00.mp3",
    };
    for (const char* Uri : Refused)
        EXPECT_EQ(LocalFileFromUri(Uri), std::nullopt) << Uri;
}

TEST(FileUri, AFileNameMakesAValidUriThatNamesTheSameBytes)
{
    EXPECT_EQ(FileUri("/music/caf\xe9 #1?.mp3"), "file:///music/caf%E9%20%231%3F.mp3");
    EXPECT_EQ(FileUri("/a-b_c.d~/e"), "file:///a-b_c.d~/e");
    for (const std::string Name : {"/music/caf\xe9.mp3", "/x/%41 100%", "/\x01\x7f\x80\xff/\xc3\xa9"})
        EXPECT_EQ(LocalFileFromUri(FileUri(Name)), Name);
}

} // namespace
