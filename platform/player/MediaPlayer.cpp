#include "MediaPlayer.h"

#include "MotionClaim.h"
#include "PlaysUnderWay.h"
#include "Scheduler.h"

#include <QMetaObject>
#include <QObject>

#include <utility>

namespace {

TMciCommandEntry& CommandEntry()
{
    static TMciCommandEntry Entry = mciSendCommand;
    return Entry;
}

constexpr uint32_t ErrorTextSize = 4096;

std::string ErrorText(MCIERROR Code)
{
    char Buffer[ErrorTextSize] = {};
    if (!mciGetErrorString(Code, Buffer, ErrorTextSize))
        return "Unknown error code";
    return Buffer;
}

TMPNotifyValues NotifyValueOf(uint32_t NotifyCode)
{
    switch (NotifyCode) {
    case MCI_NOTIFY_SUCCESSFUL: return nvSuccessful;
    case MCI_NOTIFY_SUPERSEDED: return nvSuperseded;
    case MCI_NOTIFY_ABORTED: return nvAborted;
    default: return nvFailure;
    }
}

} // namespace

// The notice sink handed to the service as callback (the open's too, for the length and the volume). Notices arrive on the playback thread and are
// carried to the UI thread as queued calls on Context, which dies with the player, so a notice
// still queued then is never delivered.
struct TMediaPlayer::TState final : MciNotifySink {
    explicit TState(TMediaPlayer& Player) : Player(Player) {}

    void Notify(MCIDEVICEID Device, uint32_t NotifyCode) override
    {
        QMetaObject::invokeMethod(
            &Context, [this, Device, NotifyCode] { Player.Deliver(Device, NotifyCode); }, Qt::QueuedConnection);
    }
    void LengthChanged(MCIDEVICEID Device) override
    {
        QMetaObject::invokeMethod(&Context, [this, Device] { Player.DeliverLength(Device); }, Qt::QueuedConnection);
    }
    void VolumeChanged(MCIDEVICEID Device) override
    {
        QMetaObject::invokeMethod(&Context, [this, Device] { Player.DeliverVolume(Device); }, Qt::QueuedConnection);
    }
    DWORD_PTR Callback() { return reinterpret_cast<DWORD_PTR>(static_cast<MciNotifySink*>(this)); }

    TMediaPlayer& Player;
    QObject Context;
    std::string FileName;
    bool AutoRewind = true;
    MCIDEVICEID DeviceID = 0;
    MCIERROR Error = 0;
    TMPNotifyValues NotifyValue = nvSuccessful;
    TMPChanges Change = pcClose;
    TPlaysUnderWay Plays;
    TMotionClaim Motion;
};

TMediaPlayer::TMediaPlayer(TComponent* Owner) : TComponent(Owner), FState(std::make_unique<TState>(*this)) {}

TMediaPlayer::~TMediaPlayer()
{
    CloseDevice();
}

const std::string& TMediaPlayer::FileName() const
{
    return FState->FileName;
}

void TMediaPlayer::SetFileName(const std::string& Value)
{
    FState->FileName = Value;
}

bool TMediaPlayer::AutoRewind() const
{
    return FState->AutoRewind;
}

void TMediaPlayer::SetAutoRewind(bool Value)
{
    FState->AutoRewind = Value;
}

MCIDEVICEID TMediaPlayer::DeviceID() const
{
    return FState->DeviceID;
}

MCIERROR TMediaPlayer::Error() const
{
    return FState->Error;
}

TMPNotifyValues TMediaPlayer::NotifyValue() const
{
    return FState->NotifyValue;
}

TMPChanges TMediaPlayer::PlaybackChange() const
{
    return FState->Change;
}

TMciCommandEntry TMediaPlayer::SetCommandEntry(TMciCommandEntry Entry)
{
    return std::exchange(CommandEntry(), std::move(Entry));
}

MCIERROR TMediaPlayer::Send(uint32_t Command, uint32_t Flags, void* Params)
{
    FState->Error = CommandEntry()(FState->DeviceID, Command, Flags, Params);
    return FState->Error;
}

void TMediaPlayer::CheckOpen() const
{
    if (FState->DeviceID == 0)
        throw EMCIDeviceError("No MCI device open");
}

// The song may move on screen for a moment, and what plays may show otherwise: the scheduler hears of
// it first, then the hook.
void TMediaPlayer::Changed(TMPChanges Change)
{
    if (TScheduler* Scheduler = TScheduler::OfApplication())
        Scheduler->Stir();
    FState->Change = Change;
    if (OnPlaybackChange)
        OnPlaybackChange(this);
}

// The failure is the open's, whatever the hook asks of the device meanwhile.
void TMediaPlayer::Open()
{
    CloseDevice();
    MCI_OPEN_PARMS Open{};
    Open.dwCallback = FState->Callback();
    Open.lpstrElementName = FState->FileName.c_str();
    const MCIERROR Failure = Send(MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open);
    if (Failure == 0) {
        FState->DeviceID = Open.wDeviceID;
        ReadDeviceFacts();
        if (FVolume != MCI_VOLUME_NORMAL)
            SendVolume();
    }
    Changed(pcOpen);
    if (Failure != 0)
        throw EMCIDeviceError(ErrorText(Failure));
}

// After an open the component learns the length and what the device can do, as the desktop's
// component does; the answers change nothing here, as the device has no video and no button bar shows.
void TMediaPlayer::ReadDeviceFacts()
{
    MCI_STATUS_PARMS Status{};
    Status.dwItem = MCI_STATUS_LENGTH;
    Send(MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Status);
    for (uint32_t Item : {MCI_GETDEVCAPS_CAN_PLAY, MCI_GETDEVCAPS_CAN_RECORD, MCI_GETDEVCAPS_CAN_EJECT,
                          MCI_GETDEVCAPS_HAS_VIDEO, MCI_GETDEVCAPS_DEVICE_TYPE}) {
        MCI_GETDEVCAPS_PARMS Caps{};
        Caps.dwItem = Item;
        Send(MCI_GETDEVCAPS, MCI_WAIT | MCI_GETDEVCAPS_ITEM, &Caps);
    }
}

void TMediaPlayer::Close()
{
    if (FState->DeviceID == 0)
        return;
    CloseDevice();
    Changed(pcClose);
}

void TMediaPlayer::CloseDevice()
{
    if (FState->DeviceID == 0)
        return;
    MCI_GENERIC_PARMS Close{};
    Close.dwCallback = FState->Callback();
    Send(MCI_CLOSE, MCI_WAIT, &Close);
    // A failed close still ends this player's hold on the device.
    FState->DeviceID = 0;
    FState->Plays.Gone();
    FState->Motion.Hold(false);
}

// The rewind moves the song as a seek does, and is told as one before the play.
void TMediaPlayer::Play()
{
    CheckOpen();
    if (FState->AutoRewind && AtEnd()) {
        MCI_SEEK_PARMS Rewind{};
        Send(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, &Rewind);
        Changed(pcSeek);
    }
    MCI_PLAY_PARMS Play{};
    Play.dwCallback = FState->Callback();
    if (Send(MCI_PLAY, MCI_NOTIFY, &Play) == 0) {
        FState->Plays.Started();
        FState->Motion.Hold(true);
    }
    Changed(pcPlay);
}

void TMediaPlayer::Stop()
{
    CheckOpen();
    MCI_GENERIC_PARMS Stop{};
    Stop.dwCallback = FState->Callback();
    Send(MCI_STOP, MCI_WAIT, &Stop);
    Changed(pcStop);
}

int32_t TMediaPlayer::Position()
{
    return static_cast<int32_t>(Status(MCI_STATUS_POSITION));
}

void TMediaPlayer::SetPosition(int32_t Value)
{
    CheckOpen();
    MCI_SEEK_PARMS Seek{};
    Seek.dwCallback = FState->Callback();
    Seek.dwTo = static_cast<uint32_t>(Value);
    Send(MCI_SEEK, MCI_WAIT | MCI_TO, &Seek);
    Changed(pcSeek);
}

int32_t TMediaPlayer::Length()
{
    CheckOpen();
    return static_cast<int32_t>(Status(MCI_STATUS_LENGTH));
}

TMPModes TMediaPlayer::Mode()
{
    CheckOpen();
    switch (Status(MCI_STATUS_MODE)) {
    case MCI_MODE_PLAY: return mpPlaying;
    case MCI_MODE_STOP: return mpStopped;
    default: return mpNotReady;
    }
}

uint32_t TMediaPlayer::TimeFormat()
{
    CheckOpen();
    return static_cast<uint32_t>(Status(MCI_STATUS_TIME_FORMAT));
}

void TMediaPlayer::SetTimeFormat(uint32_t Value)
{
    CheckOpen();
    MCI_SET_PARMS Set{};
    Set.dwTimeFormat = Value;
    Send(MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT, &Set);
}

// Position first, then length: the order the commands go out in.
bool TMediaPlayer::AtEnd()
{
    const int32_t Now = Position();
    return Now == Length();
}

// A failed query answers 0, the record's value before the call.
DWORD_PTR TMediaPlayer::Status(uint32_t Item)
{
    MCI_STATUS_PARMS Status{};
    Status.dwItem = Item;
    Send(MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Status);
    return Status.dwReturn;
}

// Runs on the UI thread. Notices of a device this player no longer holds are stale.
void TMediaPlayer::Deliver(MCIDEVICEID Device, uint32_t NotifyCode)
{
    if (Device == 0 || Device != FState->DeviceID)
        return;
    FState->Plays.Ended();
    FState->Motion.Hold(FState->Plays.Any());
    FState->NotifyValue = NotifyValueOf(NotifyCode);
    Changed(pcNotify);
    if (OnNotify)
        OnNotify(this);
}

// Runs on the UI thread; the thumb shows the new span at once.
void TMediaPlayer::DeliverLength(MCIDEVICEID Device)
{
    if (Device == 0 || Device != FState->DeviceID)
        return;
    Changed(pcLength);
    if (OnLengthChange)
        OnLengthChange(this);
}
