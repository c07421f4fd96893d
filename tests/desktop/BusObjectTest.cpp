// One object served under one name: both or neither are on the bus, and both leave with the helper.
#include "BusObject.h"
#include "PrivateBus.h"

#include <QDBusConnectionInterface>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Path = QStringLiteral("/org/example/Served");
const QString Name = QStringLiteral("org.example.Served");

class BusObject : public testing::Test {
protected:
    bool NameOwned() { return Watcher.interface()->isServiceRegistered(Name); }

    PrivateBus Bus;
    QDBusConnection First = Bus.Connect("first");
    QDBusConnection Second = Bus.Connect("second");
    QDBusConnection Watcher = Bus.Connect("watcher");
    QObject Object;
};

TEST_F(BusObject, ServesBothWhileItLivesAndLeavesTheBusWithItsEnd)
{
    std::optional<TBusObject> Served(std::in_place, Object, Path, Name, QDBusConnection::ExportAllSlots);
    EXPECT_FALSE(Served->Bus());
    ASSERT_TRUE(Served->Register(First));
    EXPECT_EQ(Served->Bus()->name(), First.name());
    EXPECT_EQ(First.objectRegisteredAt(Path), &Object);
    EXPECT_TRUE(NameOwned());

    Served.reset();
    EXPECT_EQ(First.objectRegisteredAt(Path), nullptr);
    EXPECT_FALSE(NameOwned());
    // Both are free again for the next program.
    TBusObject Next(Object, Path, Name, QDBusConnection::ExportAllSlots);
    EXPECT_TRUE(Next.Register(Second));
}

TEST_F(BusObject, ANameTakenOrNoBusServesNothing)
{
    TBusObject Owner(Object, Path, Name, QDBusConnection::ExportAllSlots);
    ASSERT_TRUE(Owner.Register(First));

    QObject Other;
    {
        TBusObject Late(Other, Path, Name, QDBusConnection::ExportAllSlots);
        EXPECT_FALSE(Late.Register(Second));
        EXPECT_FALSE(Late.Bus());
        EXPECT_EQ(Second.objectRegisteredAt(Path), nullptr) << "the object comes off again";
    }
    EXPECT_TRUE(NameOwned()) << "the owner keeps its name when the late one goes";
    EXPECT_EQ(First.objectRegisteredAt(Path), &Object);

    TBusObject Unconnected(Other, Path, Name, QDBusConnection::ExportAllSlots);
    EXPECT_FALSE(Unconnected.Register(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none")));
    EXPECT_FALSE(Unconnected.Bus());
}

} // namespace
