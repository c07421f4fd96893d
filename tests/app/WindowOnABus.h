#pragma once

// The main window with its desktop services served on a private session bus, over the real media
// service (an output that paces like a sound card), with the dialog and the error display faked; a
// client connection calls as the desktop does. Songs are made at test time.

#include "AudioOutput.h"
#include "DesktopControl.h"
#include "ErrorDisplay.h"
#include "Fixtures.h"
#include "MainWindowFakes.h"
#include "PrivateBus.h"
#include "Unit1.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

class WindowOnABus : public testing::Test {
protected:
    static void SetUpTestSuite() { Bus = new PrivateBus; }
    static void TearDownTestSuite() { delete Bus; }

    void SetUp() override
    {
        ASSERT_TRUE(Server.isConnected() && Client.isConnected()) << "no private bus";
        ASSERT_TRUE(Control.Register(Server));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(Server.name());
        QDBusConnection::disconnectFromBus(Client.name());
        SetAudioOutputFactory(PreviousOutput);
        SetErrorDisplay(PreviousDisplay);
    }

    std::string Song(const std::string& Name, double Seconds, const std::optional<TagTexts>& Tag = std::nullopt)
    {
        const std::string Audio = Fixtures.Encode(Name + ".raw", {.Seconds = Seconds});
        return Fixtures.Write(Name, Fixtures.Read(Audio) + (Tag ? TagBlockOf(*Tag) : ""));
    }

    static inline PrivateBus* Bus = nullptr;
    static inline int Connections = 0;
    QDBusConnection Server = Bus->Connect(QStringLiteral("server%1").arg(++Connections));
    QDBusConnection Client = Bus->Connect(QStringLiteral("client%1").arg(Connections));
    AudioOutputFactory PreviousOutput = SetAudioOutputFactory([] { return MakeNullOutput(true); });
    std::vector<std::string> Boxes;
    TErrorDisplay PreviousDisplay =
        SetErrorDisplay([this](const std::string&, const std::string& Text) { Boxes.push_back(Text); });
    DialogFake Dialog;
    FixtureDir Fixtures;
    TComponent Owner{nullptr};
    TForm1* Form = new TForm1(&Owner);
    TDesktopControl Control{*Form};
};
