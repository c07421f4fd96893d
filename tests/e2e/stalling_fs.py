"""A read-only passthrough of a folder, mounted with FUSE, whose reads stop answering while a flag file
exists, as a network share's do when its server goes away.

    stalling_fs.py SOURCE MOUNTPOINT FLAG HELD [PACE]

While FLAG exists every read waits; HELD exists from the first read held on. With PACE (bytes a
second; FLAG.pace, while it holds a number, in its place) reads are answered no faster than that,
all together, as a slow share serves them. While FLAG.delay holds a number of seconds, reads are
answered one at a time, each that much after the one before it (or after its own arrival), whatever
its size, as a share with a long round trip answers. While
FLAG.after holds a number N (and a file's path in the mount, for that file's reads alone), the server
answers N more reads, then makes FLAG itself: it falls silent in the middle of whatever reads;
HELD.counted gets one line, the time of its answer, for each of those N reads. HELD.answered holds the time (seconds since the epoch) of the last answered read. A held read gives way to
a signal that ends its reader, as the killable waits of a network file system do (without that,
FUSE holds the reader, and the exit of its process, until the read is answered). Every read reaches
this process (direct I/O: no page cache answers for it). Runs in the foreground until unmounted.
"""
import contextlib
import errno
import os
import sys
import threading
import time

import fusepy
from fusepy import FUSE, FuseOSError, Operations


class Stalling(Operations):
    def __init__(self, source, flag, held, pace):
        self.source = source
        self.flag = flag
        self.held = held
        self.pace = pace
        self.guard = threading.Lock()
        self.turn = threading.Lock()  # held from a delayed read's turn to its answer
        self.free_at = 0.0  # when the paced share has sent what it was asked for so far

    def _number(self, name, default):
        try:
            with open(name) as number:
                return float(number.read())
        except (OSError, ValueError):
            return default

    def _paced(self, size):
        pace = self._number(self.flag + ".pace", self.pace)
        if not pace:
            return
        with self.guard:
            self.free_at = max(self.free_at, time.monotonic()) + size / pace
            due = self.free_at
        time.sleep(max(0.0, due - time.monotonic()))

    # The next read's turn: while a delay is set, it waits for the read before it to be answered and
    # then the delay, so two answers are never closer than the delay.
    @contextlib.contextmanager
    def _turn(self):
        delay = self._number(self.flag + ".delay", 0.0)
        if not delay:
            yield
            return
        with self.turn:
            time.sleep(delay)
            yield

    # Whether this read is one of the N that FLAG.after lets through. FLAG.after may name a file after
    # N ("2 /song.mp3"): then only that file's reads count, so a read of an earlier song's threads
    # left behind takes none of them.
    def _count_down(self, path):
        after = self.flag + ".after"
        with self.guard:
            try:
                with open(after) as counted:
                    words = counted.read().split()
                left = int(words[0])
            except (OSError, ValueError, IndexError):
                return False
            if len(words) > 1 and words[1] != path:
                return False
            if left <= 0:
                open(self.flag, "w").close()
                os.remove(after)
                return False
            with open(after, "w") as counted:
                counted.write(" ".join([str(left - 1)] + words[1:]))
            return True

    def _path(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self._path(path))
        except OSError as error:
            raise FuseOSError(error.errno)
        keys = ("st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size", "st_uid")
        return {key: getattr(st, key) for key in keys}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        try:
            return os.open(self._path(path), os.O_RDONLY)
        except OSError as error:
            raise FuseOSError(error.errno)

    def read(self, path, size, offset, fh):
        counted = self._count_down(path)
        if os.path.exists(self.flag):
            with self.guard:
                open(self.held, "w").close()
            while os.path.exists(self.flag):
                if fusepy._libfuse.fuse_interrupted():
                    raise FuseOSError(errno.EINTR)
                time.sleep(0.05)
        with self._turn():
            self._paced(size)
            data = os.pread(fh, size, offset)
            now = "%.6f" % time.time()
            with open(self.held + ".answered", "w") as answered:
                answered.write(now)
            if counted:
                with open(self.held + ".counted", "a") as log:
                    log.write(now + "\n")
        return data

    def release(self, path, fh):
        os.close(fh)


if __name__ == "__main__":
    source, mountpoint, flag, held = sys.argv[1:5]
    pace = float(sys.argv[5]) if len(sys.argv) > 5 else 0.0
    FUSE(Stalling(source, flag, held, pace), mountpoint, foreground=True, ro=True, direct_io=True, intr=True)
