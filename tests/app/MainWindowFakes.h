#pragma once

// Fakes at the main window's seams: a media service that records every command and answers what the
// test sets, an open dialog that "confirms" a chosen name or cancels, and tag files written to a
// temporary folder.

#include "MediaPlayer.h"
#include "OpenDialog.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

struct Sent {
    MCIDEVICEID Device;
    uint32_t Command;
    uint32_t Flags;
    bool Callback = false;
    uint32_t Value = 0;  // the status item, or where a seek goes
    std::string Element; // what an open names

    bool operator==(const Sent&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const Sent& S)
{
    return Out << "{device " << S.Device << ", command 0x" << std::hex << S.Command << ", flags 0x" << S.Flags
               << std::dec << ", callback " << S.Callback << ", value " << S.Value << ", \"" << S.Element << "\"}";
}

class MciRecorder {
public:
    MciRecorder()
        : FPrevious(TMediaPlayer::SetCommandEntry(
              [this](MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params) {
                  return Answer(Device, Command, Flags, Params);
              }))
    {
    }
    ~MciRecorder() { TMediaPlayer::SetCommandEntry(FPrevious); }

    std::vector<Sent> Take() { return std::exchange(Commands, {}); }

    std::vector<Sent> Commands;
    MCIERROR OpenResult = 0;
    MCIDEVICEID NextDevice = 1;
    int32_t Position = 0;
    int32_t Length = 0;

private:
    MCIERROR Answer(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params)
    {
        Sent S{Device, Command, Flags, false, 0, ""};
        S.Callback = static_cast<MCI_GENERIC_PARMS*>(Params)->dwCallback != 0;
        switch (Command) {
        case MCI_OPEN: {
            auto* Open = static_cast<MCI_OPEN_PARMS*>(Params);
            S.Element = Open->lpstrElementName ? Open->lpstrElementName : "";
            if (OpenResult == 0)
                Open->wDeviceID = NextDevice++;
            Commands.push_back(S);
            return OpenResult;
        }
        case MCI_STATUS: {
            auto* Status = static_cast<MCI_STATUS_PARMS*>(Params);
            S.Value = Status->dwItem;
            Status->dwReturn = static_cast<uint32_t>(Status->dwItem == MCI_STATUS_POSITION ? Position : Length);
            break;
        }
        case MCI_SEEK:
            S.Value = static_cast<MCI_SEEK_PARMS*>(Params)->dwTo;
            break;
        case MCI_GETDEVCAPS:
            S.Value = static_cast<MCI_GETDEVCAPS_PARMS*>(Params)->dwItem;
            break;
        }
        Commands.push_back(S);
        return 0;
    }

    TMciCommandEntry FPrevious;
};

// The open dialog confirms Chosen, or cancels when it is empty; it records the name it started with.
class DialogFake {
public:
    DialogFake()
        : FPrevious(TOpenDialog::SetRun([this](QFileDialog& Dialog) {
              StartedWith.push_back(Dialog.selectedFiles().value(0).toStdString());
              if (Chosen.empty())
                  return false;
              Dialog.selectFile(QString::fromStdString(Chosen));
              return true;
          }))
    {
    }
    ~DialogFake() { TOpenDialog::SetRun(FPrevious); }

    std::string Chosen;
    std::vector<std::string> StartedWith;

private:
    TOpenDialogRun FPrevious;
};

struct TagTexts {
    std::string Title, Artist, Album, Year, Comment;
    unsigned char Genre;
};

// The 128-byte tag block holding Fields.
inline std::string TagBlockOf(const TagTexts& Fields)
{
    char Block[128] = {};
    std::memcpy(Block, "TAG", 3);
    auto Put = [&Block](const std::string& Text, size_t Offset, size_t Width) {
        std::memcpy(Block + Offset, Text.data(), std::min(Text.size(), Width));
    };
    Put(Fields.Title, 3, 30);
    Put(Fields.Artist, 33, 30);
    Put(Fields.Album, 63, 30);
    Put(Fields.Year, 93, 4);
    Put(Fields.Comment, 97, 30);
    Block[127] = static_cast<char>(Fields.Genre);
    return std::string(Block, sizeof Block);
}

// Files in a temporary folder: some audio-like bytes, with or without a tag block at the end.
class TagFiles {
public:
    std::string Tagged(const std::string& Name, const TagTexts& Fields) const
    {
        return Write(Name, std::string(1000, '\x55') + TagBlockOf(Fields));
    }
    std::string Untagged(const std::string& Name, size_t Size) const { return Write(Name, std::string(Size, '\x55')); }
    std::string Missing(const std::string& Name) const { return Path(Name); }

private:
    std::string Path(const std::string& Name) const { return FDir.filePath(QString::fromStdString(Name)).toStdString(); }
    std::string Write(const std::string& Name, const std::string& Bytes) const
    {
        std::ofstream(Path(Name), std::ios::binary) << Bytes;
        return Path(Name);
    }

    QTemporaryDir FDir;
};

// Whether Window takes a drag of Urls as it enters.
inline bool TakesDrag(QWidget* Window, const QList<QUrl>& Urls)
{
    QMimeData Data;
    Data.setUrls(Urls);
    QDragEnterEvent Enter(QPoint(100, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Enter);
    return Enter.isAccepted();
}

// Drags Urls in and drops them, as the platform does; whether Window took the drop. Qt gives a drop
// only to the widget that took the drag as it entered.
inline bool DropOn(QWidget* Window, const QList<QUrl>& Urls)
{
    TakesDrag(Window, Urls);
    QMimeData Data;
    Data.setUrls(Urls);
    QDropEvent Dropped(QPointF(100, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Window, &Dropped);
    return Dropped.isAccepted();
}

inline QUrl LocalUrl(const std::string& Path)
{
    return QUrl::fromLocalFile(QString::fromStdString(Path));
}
