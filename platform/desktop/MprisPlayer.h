#pragma once

// What the player offers the desktop's media controls beyond what launchers ask: its commands, which
// raise an Exception when they fail, and what it plays, read from it whenever asked.

#include "LaunchTarget.h"

#include <cstdint>
#include <optional>
#include <string>

enum class TPlaybackStatus { Stopped, Paused, Playing };

// The open song. Texts are UTF-8; FileName is the file system's bytes, with its full path.
struct TMprisTrack {
    uint32_t Id = 0; // distinct for every song opened during the run
    int64_t LengthUs = 0;
    std::string FileName;
    std::string Title, Artist, Album, Genre, Comment;

    bool operator==(const TMprisTrack&) const = default;
};

class TMprisPlayer : public TLaunchTarget {
public:
    virtual void Play() = 0;
    virtual void Stop() = 0; // keeps the position
    virtual void SeekTo(int64_t PositionUs) = 0; // clamped to the song
    virtual TPlaybackStatus Status() = 0;
    virtual int64_t PositionUs() = 0; // what is heard; 0 when nothing is open
    virtual std::optional<TMprisTrack> Track() = 0; // none when nothing is open
    // The song's volume on the sound server, 1.0 its 100 %; with nothing playing, the one the next
    // play starts at.
    virtual double Volume() = 0;
    virtual void SetVolume(double Level) = 0; // 0 or more
    virtual void Quit() = 0; // the program's ordinary end, as closing its window

protected:
    ~TMprisPlayer() = default;
};
