#pragma once

// MPEG audio files made at test time: sox makes a sine tone, lame encodes it.

#include <string>

struct Tone {
    double Seconds = 3;
    long Rate = 44100;
    int Channels = 2;
    double Pitch = 440;
    std::string LameOptions = "-b 128"; // e.g. "-V 4" for VBR, "-t" for no Info header
};

class FixtureDir {
public:
    FixtureDir();
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Encodes the tone to Name in this folder; the full path.
    std::string Encode(const std::string& Name, const Tone& T);
    // Makes Name with sox from nothing through Effects (e.g. "synth 3 whitenoise"); the full path.
    std::string Sox(const std::string& Name, const std::string& Effects);
    // Writes Bytes to Name; the full path.
    std::string Write(const std::string& Name, const std::string& Bytes);
    // The file From Times over, as Name: a long song made cheaply.
    std::string Repeat(const std::string& From, const std::string& Name, int Times);
    // The first Fraction of the file From, as Name.
    std::string Truncate(const std::string& From, const std::string& Name, double Fraction);
    std::string Read(const std::string& File) const;

private:
    std::string FPath;
};
