/*
 * Copies a tag reader's properties into a plain value that tests compare and print as a whole.
 * GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
 * TagState.
 */
#pragma once

#include "mp3Tag.h"

#include <ostream>
#include <string>

// Every value property of a tag reader at one moment, so a test can compare whole states.
struct TagState {
    bool TagPresent = false;
    bool TagModified = false;
    bool v1Tag = false;
    std::string Title, Artist, Year, Album, Comment, Genre;
    int Track = 0;
    int GenreID = 0;

    bool operator==(const TagState&) const = default;
};

inline TagState StateOf(const Tmp3Tag& Tag)
{
    // These values are matched by position, and swapping two strings still compiles.
    return {Tag.TagPresent(), Tag.TagModified(), Tag.v1Tag(), Tag.Title(), Tag.Artist(), Tag.Year(),
            Tag.Album(),      Tag.Comment(),     Tag.Genre(), Tag.Track(),  Tag.GenreID()};
}

inline void PrintTo(const TagState& S, std::ostream* Out)
{
    *Out << "{present " << S.TagPresent << ", modified " << S.TagModified << ", v1 " << S.v1Tag << ", title '"
         << S.Title << "', artist '" << S.Artist << "', year '" << S.Year << "', album '" << S.Album
         << "', comment '" << S.Comment << "', genre '" << S.Genre << "' " << S.GenreID << ", track " << S.Track
         << "}";
}
