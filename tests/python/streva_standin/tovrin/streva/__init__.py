"""Test stand-in for the platform package `tovrin.streva`.

Only `BufferStream` is provided: an in-memory byte stream with the raw-I/O
method set, deliberately not derived from the `io` base classes, so that a
stream converter must recognise it by this type. It lives in a namespace
portion of `tovrin` and is put on the path by the tests only.
"""

__all__ = ["BufferStream"]


class BufferStream:
    """A growable in-memory stream of bytes.

    The capabilities can be switched off to model streams that cannot read,
    write or seek; a stream that cannot seek still answers `tell()`.
    """

    def __init__(self, data=b"", *, readable=True, writable=True, seekable=True):
        self._data = bytearray(data)
        self._pos = 0
        self._closed = False
        self._readable = readable
        self._writable = writable
        self._seekable = seekable

    # -- state -------------------------------------------------------------
    @property
    def closed(self):
        return self._closed

    def close(self):
        self._closed = True

    def _check_open(self):
        if self._closed:
            raise ValueError("I/O operation on closed stream")

    def readable(self):
        self._check_open()
        return self._readable

    def writable(self):
        self._check_open()
        return self._writable

    def seekable(self):
        self._check_open()
        return self._seekable

    def getvalue(self):
        return bytes(self._data)

    # -- reading -----------------------------------------------------------
    def readinto(self, buffer):
        self._check_open()
        if not self._readable:
            raise OSError("stream is not readable")
        with memoryview(buffer) as view, view.cast("B") as target:
            chunk = self._data[self._pos:self._pos + len(target)]
            target[:len(chunk)] = chunk
        self._pos += len(chunk)
        return len(chunk)

    def read(self, size=-1):
        self._check_open()
        if not self._readable:
            raise OSError("stream is not readable")
        end = len(self._data) if size is None or size < 0 else min(len(self._data), self._pos + size)
        chunk = bytes(self._data[self._pos:end])
        self._pos = max(self._pos, end)
        return chunk

    # -- writing -----------------------------------------------------------
    def write(self, data):
        self._check_open()
        if not self._writable:
            raise OSError("stream is not writable")
        with memoryview(data) as view:
            payload = view.tobytes()
        end = self._pos + len(payload)
        if self._pos > len(self._data):
            self._data.extend(bytes(self._pos - len(self._data)))
        self._data[self._pos:end] = payload
        self._pos = end
        return len(payload)

    def flush(self):
        self._check_open()

    def truncate(self, size=None):
        self._check_open()
        size = self._pos if size is None else size
        del self._data[size:]
        return size

    # -- positioning -------------------------------------------------------
    def seek(self, offset, whence=0):
        self._check_open()
        if not self._seekable:
            raise OSError("stream is not seekable")
        base = {0: 0, 1: self._pos, 2: len(self._data)}.get(whence)
        if base is None:
            raise ValueError("invalid whence (%r, should be 0, 1 or 2)" % (whence,))
        if base + offset < 0:
            raise ValueError("negative seek position %r" % (base + offset,))
        self._pos = base + offset
        return self._pos

    def tell(self):
        self._check_open()
        return self._pos

    def __enter__(self):
        self._check_open()
        return self

    def __exit__(self, *exc):
        self.close()
