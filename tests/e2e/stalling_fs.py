"""A read-only passthrough of a folder, mounted with FUSE, whose reads stop answering while a flag file
exists, as a network share's do when its server goes away.

    stalling_fs.py SOURCE MOUNTPOINT FLAG HELD

While FLAG exists every read waits; HELD exists from the first read held on. A held read gives way to
a signal that ends its reader, as the killable waits of a network file system do (without that,
FUSE holds the reader, and the exit of its process, until the read is answered). Every read reaches
this process (direct I/O: no page cache answers for it). Runs in the foreground until unmounted.
"""
import errno
import os
import sys
import threading
import time

import fusepy
from fusepy import FUSE, FuseOSError, Operations


class Stalling(Operations):
    def __init__(self, source, flag, held):
        self.source = source
        self.flag = flag
        self.held = held
        self.guard = threading.Lock()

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
        if os.path.exists(self.flag):
            with self.guard:
                open(self.held, "w").close()
            while os.path.exists(self.flag):
                if fusepy._libfuse.fuse_interrupted():
                    raise FuseOSError(errno.EINTR)
                time.sleep(0.05)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


if __name__ == "__main__":
    source, mountpoint, flag, held = sys.argv[1:5]
    FUSE(Stalling(source, flag, held), mountpoint, foreground=True, ro=True, direct_io=True, intr=True)
