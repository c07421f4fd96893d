#pragma once

// The song's file, open for positioned reads. Every read of a song goes through one, shared by all
// that read it (the decoder, the background scan): it closes once the last of them lets go, so a
// reader left behind in a read that does not return never finds its descriptor closed or reused.
// Every request of its storage is told to the song's watch.

#include "Mci.h"
#include "SongBytes.h"
#include "StorageWatch.h"

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

class SongFile final : public SongBytes {
public:
    // Opens Name without waiting for a writer (a FIFO, a device), refusing what is not a regular
    // file; 0, or the code saying why it cannot be read.
    static MCIERROR Open(const std::string& Name, std::shared_ptr<StorageWatch> Watch, std::shared_ptr<const SongFile>& File);

    SongFile(int Descriptor, off_t Size, std::shared_ptr<StorageWatch> Watch);
    SongFile(const SongFile&) = delete;
    SongFile& operator=(const SongFile&) = delete;
    ~SongFile();

    off_t Size() const override { return FSize; }
    // As pread(2); -1 (ECANCELED) once the watch was given up on.
    ssize_t ReadAt(void* Buffer, size_t Bytes, off_t Offset) const override;
    // As ReadAt, for work that can wait (the background scan): it starts only once no ReadAt is
    // underway, so on storage that serves one read at a time the play's reads never queue behind
    // more than one of these.
    ssize_t ReadAtLeisure(void* Buffer, size_t Bytes, off_t Offset) const;

private:
    ssize_t Read(void* Buffer, size_t Bytes, off_t Offset) const;

    const int FFile;
    const off_t FSize;
    const std::shared_ptr<StorageWatch> FWatch;
    mutable std::mutex FTurns;
    mutable std::condition_variable FFree; // no ReadAt underway
    mutable int FUnderway = 0;             // ReadAt calls
};

// For tests and benchmarks: a function that every read of a song calls once the storage has given
// its bytes, on the thread that reads, with the count (-1 for a failed read); the read gives what it
// returns, -1 failing it as storage does (EIO). One that waits holds the read, as storage that stops
// answering does. None by default.
using SongReadHold = ssize_t (*)(ssize_t Bytes);
void SetSongReadHold(SongReadHold Hold);
