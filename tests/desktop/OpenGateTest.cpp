// The desktop's opens, one at a time: a file goes to the program once the caller has had its answer;
// another is refused while one is on its way or a modal window is up, and the one on its way is
// dropped when a modal window came up before its turn.
#include "LaunchTarget.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FakeTarget final : public TLaunchTarget {
public:
    void Raise() override { ++Raised; }
    bool CanOpen() override { return !Modal; }
    void Open(const std::string& FileName) override
    {
        Opened.push_back(FileName);
        if (Fails)
            throw std::runtime_error("cannot open");
    }

    bool Modal = false; // a modal window is up
    bool Fails = false;
    int Raised = 0;
    std::vector<std::string> Opened;
};

void ExpectRefused(const std::optional<QDBusError>& Refused, QDBusError::ErrorType Type)
{
    ASSERT_TRUE(Refused.has_value());
    EXPECT_EQ(Refused->type(), Type) << Refused->message().toStdString();
}

class OpenGate : public testing::Test {
protected:
    FakeTarget Target;
    TOpenGate Gate{Target};
};

TEST_F(OpenGate, OneOpenIsOnItsWayAtATimeAndGoesOnceTheCallerHasItsAnswer)
{
    EXPECT_TRUE(Gate.Free());
    EXPECT_FALSE(Gate.OpenSoon("first.mp3", true));
    EXPECT_TRUE(Target.Opened.empty()) << "not inside the call";
    EXPECT_FALSE(Gate.Free());
    ExpectRefused(Gate.OpenSoon("second.mp3", true), QDBusError::Failed);

    QCoreApplication::processEvents();
    EXPECT_EQ(Target.Opened, std::vector<std::string>{"first.mp3"});
    EXPECT_EQ(Target.Raised, 1);
    EXPECT_TRUE(Gate.Free());

    // One that fails leaves the gate free for the next.
    Target.Fails = true;
    EXPECT_FALSE(Gate.OpenSoon("bad.mp3", false));
    EXPECT_THROW(QCoreApplication::processEvents(), std::runtime_error);
    EXPECT_TRUE(Gate.Free());
    Target.Fails = false;
    EXPECT_FALSE(Gate.OpenSoon("third.mp3", false));
    QCoreApplication::processEvents();
    EXPECT_EQ(Target.Opened, (std::vector<std::string>{"first.mp3", "bad.mp3", "third.mp3"}));
    EXPECT_EQ(Target.Raised, 1) << "only when asked";

    ExpectRefused(Gate.OpenSoon(std::nullopt, false), QDBusError::InvalidArgs);
    EXPECT_TRUE(Gate.Free());
}

TEST_F(OpenGate, NothingOpensWhileTheProgramWaitsOnTheUser)
{
    Target.Modal = true;
    EXPECT_FALSE(Gate.Free());
    ExpectRefused(Gate.OpenSoon("refused.mp3", true), QDBusError::Failed);

    // A modal window that comes up between the answer and the open's turn: the open is dropped.
    Target.Modal = false;
    EXPECT_FALSE(Gate.OpenSoon("dropped.mp3", true));
    Target.Modal = true;
    QCoreApplication::processEvents();
    EXPECT_TRUE(Target.Opened.empty());
    EXPECT_EQ(Target.Raised, 0);

    Target.Modal = false;
    EXPECT_TRUE(Gate.Free()) << "the dropped open is no longer on its way";
    EXPECT_FALSE(Gate.OpenSoon("answered.mp3", true));
    QCoreApplication::processEvents();
    EXPECT_EQ(Target.Opened, std::vector<std::string>{"answered.mp3"});
}

} // namespace
