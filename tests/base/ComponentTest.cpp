#include "Component.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the order in which components die.
class Probe : public TComponent {
public:
    Probe(TComponent* Owner, int Id, std::vector<int>& Deaths) : TComponent(Owner), FId(Id), FDeaths(Deaths) {}
    ~Probe() override { FDeaths.push_back(FId); }

private:
    int FId;
    std::vector<int>& FDeaths;
};

TEST(Component, OwnerDestroysWhatItOwnsNewestFirst)
{
    std::vector<int> Deaths;
    {
        Probe Root(nullptr, 0, Deaths);
        new Probe(&Root, 1, Deaths);
        auto* Middle = new Probe(&Root, 2, Deaths);
        new Probe(Middle, 21, Deaths);
        new Probe(&Root, 3, Deaths);
        EXPECT_EQ(Root.ComponentCount(), 3);
    }
    // A component's own destructor body runs before its owned components go, newest first.
    EXPECT_EQ(Deaths, (std::vector<int>{0, 3, 2, 21, 1}));
}

TEST(Component, DestroyingEarlyLeavesTheOwnersList)
{
    std::vector<int> Deaths;
    Probe Root(nullptr, 0, Deaths);
    auto* Child = new Probe(&Root, 1, Deaths);
    delete Child;
    EXPECT_EQ(Root.ComponentCount(), 0);
    EXPECT_EQ(Deaths, (std::vector<int>{1}));
}

TEST(Component, NameTagAndIndexErrors)
{
    TComponent Root(nullptr);
    Root.SetName("mp3Tag1");
    Root.SetTag(-7);
    EXPECT_EQ(Root.Name(), "mp3Tag1");
    EXPECT_EQ(Root.Tag(), -7);
    try {
        Root.Components(0);
        FAIL() << "no exception";
    } catch (const EListError& E) {
        EXPECT_EQ(E.Message(), "List index out of bounds (0)");
    }
}

TEST(Exceptions, FormatAndHierarchy)
{
    EFOpenError Open(Format("Cannot open file %s", "/tmp/a b.mp3"));
    const EStreamError& AsStream = Open;
    EXPECT_EQ(AsStream.Message(), "Cannot open file /tmp/a b.mp3");
    EXPECT_STREQ(AsStream.what(), "Cannot open file /tmp/a b.mp3");
    EXPECT_EQ(Format("%s", ""), "");
}

} // namespace
