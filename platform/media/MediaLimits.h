#pragma once

// Every time limit of the media service, for the code that waits and for the tests that check it
// (scripts read them through the media_limits program). The thread's and the open's count silence:
// how long a request has gone unanswered, never how long the work took. A command's bounds its whole
// answer, as a command only waits for answers (the playback thread's, the sound server's), never
// for work. MpegDevice.h tells who waits by which.

#include <chrono>

// The most any command but Open takes, in all: the wait for the playback thread to come out of the
// output and the output's own answer (a start, a flush, a close) share one deadline this long after
// the command began.
inline constexpr std::chrono::milliseconds CommandLimit{1000};

// The most the playback thread waits for the sound server's answer to a request of its own (room
// to write, what is queued, a send); past it the server is taken for stopped and the play fails.
inline constexpr std::chrono::milliseconds AnswerLimit{1000};

// An open gives up once a request of the song's storage has had no answer this long, however long
// the requests that did answer took.
inline constexpr std::chrono::milliseconds StorageSilenceLimit{5000};
