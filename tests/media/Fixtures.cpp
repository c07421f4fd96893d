#include "Fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

FixtureDir::FixtureDir()
{
    char Template[] = "/tmp/orrelin-media.XXXXXX";
    if (!mkdtemp(Template))
        throw std::runtime_error("no temporary folder");
    FPath = Template;
}

FixtureDir::~FixtureDir()
{
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
}

std::string FixtureDir::Encode(const std::string& Name, const Tone& T)
{
    const std::string Wave = FPath + "/" + Name + ".wav", Out = FPath + "/" + Name;
    std::ostringstream Command;
    Command << "sox -q -n -r " << T.Rate << " -c " << T.Channels << " -b 16 '" << Wave << "' synth " << T.Seconds
            << " sine " << T.Pitch << " vol 0.5 && lame --quiet " << T.LameOptions << " '" << Wave << "' '" << Out
            << "'";
    if (std::system(Command.str().c_str()) != 0)
        throw std::runtime_error("cannot make " + Name + ": " + Command.str());
    std::filesystem::remove(Wave);
    return Out;
}

std::string FixtureDir::Sox(const std::string& Name, const std::string& Effects)
{
    const std::string Out = FPath + "/" + Name, Command = "sox -q -n -r 44100 -c 2 -b 16 '" + Out + "' " + Effects;
    if (std::system(Command.c_str()) != 0)
        throw std::runtime_error("cannot make " + Name + ": " + Command);
    return Out;
}

std::string FixtureDir::Write(const std::string& Name, const std::string& Bytes)
{
    const std::string Out = FPath + "/" + Name;
    std::ofstream(Out, std::ios::binary) << Bytes;
    return Out;
}

std::string FixtureDir::Read(const std::string& File) const
{
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), {}};
}

std::string FixtureDir::Truncate(const std::string& From, const std::string& Name, double Fraction)
{
    const std::string Bytes = Read(From);
    return Write(Name, Bytes.substr(0, static_cast<size_t>(Bytes.size() * Fraction)));
}

std::string FixtureDir::Repeat(const std::string& From, const std::string& Name, int Times)
{
    const std::string Bytes = Read(From);
    std::string Out;
    for (int I = 0; I < Times; ++I)
        Out += Bytes;
    return Write(Name, Out);
}
