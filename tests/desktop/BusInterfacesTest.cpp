// What a GIO client (the desktop's media panel, a file manager) sees of the services: every interface,
// method, signal and property, with its D-Bus types, as `gdbus introspect` prints them. Nothing more
// is exported, and nothing a client calls is missing.
#include "ApplicationService.h"
#include "MprisService.h"
#include "PrivateBus.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class StillPlayer final : public TMprisPlayer {
    void Raise() override {}
    bool CanOpen() override { return true; }
    void Open(const std::string&) override {}
    void Play() override {}
    void Stop() override {}
    void SeekTo(int64_t) override {}
    TPlaybackStatus Status() override { return TPlaybackStatus::Stopped; }
    int64_t PositionUs() override { return 0; }
    std::optional<TMprisTrack> Track() override { return std::nullopt; }
    double Volume() override { return 1.0; }
    void SetVolume(double) override {}
    void Quit() override {}
};

using TMembers = std::set<std::string>;

// Each interface's members as "method Seek(in x)", "signal Seeked(out x)", "property Rate d read".
std::map<std::string, TMembers> MembersOf(const QByteArray& Xml)
{
    std::map<std::string, TMembers> Interfaces;
    TMembers* Members = nullptr;
    std::string Member; // the method or signal being read, up to its last argument
    QXmlStreamReader Reader(Xml);
    while (!Reader.atEnd()) {
        Reader.readNext();
        if (Reader.isStartElement()) {
            const std::string Tag = Reader.name().toString().toStdString();
            auto Attribute = [&](const char* Name) { return Reader.attributes().value(QLatin1String(Name)).toString().toStdString(); };
            if (Tag == "interface")
                Members = &Interfaces[Attribute("name")];
            else if (Tag == "method" || Tag == "signal")
                Member = Tag + " " + Attribute("name") + "(";
            else if (Tag == "arg")
                Member += (Member.ends_with('(') ? "" : ",") + Attribute("direction") + " " + Attribute("type");
            else if (Tag == "property")
                Members->insert("property " + Attribute("name") + " " + Attribute("type") + " " + Attribute("access"));
        } else if (Reader.isEndElement() && (Reader.name() == u"method" || Reader.name() == u"signal")) {
            Members->insert(Member + ")");
        }
    }
    EXPECT_FALSE(Reader.hasError()) << Reader.errorString().toStdString();
    return Interfaces;
}

class BusInterfaces : public testing::Test {
protected:
    // The object at Path as gdbus finds it, its interfaces by name, the bus's standard ones left out.
    std::map<std::string, TMembers> Introspect(const QString& Name, const QString& Path)
    {
        QProcess Gdbus;
        Gdbus.start("gdbus", {"introspect", "--address", Bus.Address(), "--dest", Name, "--object-path", Path, "--xml"});
        // This thread answers the call meanwhile.
        EXPECT_TRUE(WaitFor([&] { return Gdbus.state() == QProcess::NotRunning; })) << "gdbus hangs";
        EXPECT_EQ(Gdbus.exitCode(), 0) << Gdbus.readAllStandardError().toStdString();
        std::map<std::string, TMembers> Interfaces = MembersOf(Gdbus.readAllStandardOutput());
        std::erase_if(Interfaces, [](const auto& Interface) { return Interface.first.starts_with("org.freedesktop.DBus."); });
        return Interfaces;
    }

    PrivateBus Bus;
    QDBusConnection Server = Bus.Connect("server");
    StillPlayer Player;
    TOpenGate Opens{Player};
};

// Every member the two interfaces list, with its types and access; of the optional ones, all but the
// loop status and shuffle, which a player of one song has no use for.
TEST_F(BusInterfaces, TheMediaControlsServeBothMprisInterfacesOnOnePath)
{
    TMprisService Service(Player, Opens, {.BusName = "test", .Identity = "Test", .DesktopEntry = "test"});
    ASSERT_TRUE(Service.Register(Server));
    const std::map<std::string, TMembers> Expected = {
        {"org.mpris.MediaPlayer2",
         {"method Raise()", "method Quit()", "property CanQuit b read", "property Fullscreen b readwrite",
          "property CanSetFullscreen b read", "property CanRaise b read", "property HasTrackList b read",
          "property Identity s read", "property DesktopEntry s read", "property SupportedUriSchemes as read",
          "property SupportedMimeTypes as read"}},
        {"org.mpris.MediaPlayer2.Player",
         {"method Next()", "method Previous()", "method Pause()", "method PlayPause()", "method Stop()",
          "method Play()", "method Seek(in x)", "method SetPosition(in o,in x)", "method OpenUri(in s)",
          "signal Seeked(out x)", "property PlaybackStatus s read", "property Rate d readwrite",
          "property Metadata a{sv} read", "property Volume d readwrite", "property Position x read",
          "property MinimumRate d read", "property MaximumRate d read", "property CanGoNext b read",
          "property CanGoPrevious b read", "property CanPlay b read", "property CanPause b read",
          "property CanSeek b read", "property CanControl b read"}},
    };
    EXPECT_EQ(Introspect("org.mpris.MediaPlayer2.test", "/org/mpris/MediaPlayer2"), Expected);
}

TEST_F(BusInterfaces, TheLaunchersServeTheApplicationInterfaceAtThePathOfTheId)
{
    TApplicationService Service(Player, Opens, "org.example.Test-App");
    ASSERT_TRUE(Service.Register(Server));
    const std::map<std::string, TMembers> Expected = {
        {"org.freedesktop.Application",
         {"method Activate(in a{sv})", "method Open(in as,in a{sv})", "method ActivateAction(in s,in av,in a{sv})"}},
    };
    EXPECT_EQ(Introspect("org.example.Test-App", "/org/example/Test_App"), Expected);
}

} // namespace
