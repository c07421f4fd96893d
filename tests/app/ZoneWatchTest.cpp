// The watch on the system's time zone, over a zone link and zone files in a folder of the test's own:
// the link is replaced as the desktop replaces it, a zone file rewritten as a package update rewrites
// it (a new file renamed over the old).
#include "ZoneWatch.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ZoneWatch : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        fs::create_directory(Zones); // apart from the link's folder, as the system's zone files are
        for (const char* Zone : {"Kolkata", "Tokyo"})
            Rewrite(Zone);
        Point("Kolkata");
    }

    // A new link takes the old one's place in one step.
    void Point(const std::string& Zone)
    {
        fs::create_symlink(Zones / Zone, Link.string() + ".new");
        fs::rename(Link.string() + ".new", Link);
    }
    void Rewrite(const std::string& Zone)
    {
        const fs::path File = Zones / Zone;
        std::ofstream(File.string() + ".new") << Zone << ++Rewrites;
        fs::rename(File.string() + ".new", File);
    }
    void Unlink() { fs::remove(Link); }

    // The change reaches the watch through the event loop, so that runs until the watch tells.
    static bool Tells(TZoneWatch& Watch) { return QTest::qWaitFor([&] { return Watch.Changed(); }, 5000); }

    QTemporaryDir Dir;
    const fs::path Link = fs::path(Dir.path().toStdString()) / "localtime";
    const fs::path Zones = fs::path(Dir.path().toStdString()) / "zoneinfo";
    int Rewrites = 0;
};

// Changes of zone in a row, each followed by a rewrite of the zone file the link then names: the watch
// of the file follows the link, so the new zone's rewrite is seen, and a zone comes back after a time
// with no link (UTC).
TEST_F(ZoneWatch, TellsEachChangeAndFollowsTheLinkToTheFileItNames)
{
    TZoneWatch Watch(QString::fromStdString(Link.string()));
    EXPECT_TRUE(Watch.Changed()) << "the first look";
    EXPECT_FALSE(Watch.Changed()) << "nothing changed since";

    const struct {
        const char* Name;
        std::function<void()> Change;
    } Steps[] = {
        {"to Tokyo", [&] { Point("Tokyo"); }},
        {"Tokyo's file rewritten", [&] { Rewrite("Tokyo"); }},
        {"back to Kolkata", [&] { Point("Kolkata"); }},
        {"Kolkata's file rewritten", [&] { Rewrite("Kolkata"); }},
        {"the link removed", [&] { Unlink(); }},
        {"a link to Tokyo again", [&] { Point("Tokyo"); }},
        {"Tokyo's file rewritten again", [&] { Rewrite("Tokyo"); }},
    };
    for (const auto& Step : Steps) {
        Step.Change();
        EXPECT_TRUE(Tells(Watch)) << Step.Name;
    }
}

} // namespace
