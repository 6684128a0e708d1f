"""What the tests ask of the real runtime.

The wrapper library is loaded by the absolute path the runtime host itself
uses, so this handle reaches the runtime the modules of this process run on;
its delegate binding reaches static methods of the test assembly
"Tovrin.Testing.Control". A module must have started the runtime first.
"""

import ctypes
import os

_NETCORE_VAR = "NETCORE_WRAPPER_NETCORE_DIR_tovrin"
_ASSEMBLY = b"Tovrin.Testing.Control"
_TYPE = b"Tovrin.Testing.Control.Runtime"

_wrap = None
_members = {}


def wrap_path():
    value = os.environ.get(_NETCORE_VAR)
    if not value:
        raise RuntimeError("%s is not set: source clr/env.sh of the build tree first" % _NETCORE_VAR)
    return os.path.join(value, "netcore2.0", "libtovrin.embed.coreclrwrap.so")


def _library():
    """The wrapper library the runtime host loaded; None before a module
    started the runtime. It is never loaded from here: the host starts the
    runtime only when its own load of the library is the first one."""
    global _wrap
    if _wrap is None:
        try:
            lib = ctypes.CDLL(wrap_path(), mode=os.RTLD_NOLOAD)
        except OSError:
            return None
        lib.coreclr_wrap_create_delegate.restype = ctypes.c_int
        lib.coreclr_wrap_create_delegate.argtypes = [
            ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
        lib.coreclr_wrap_is_domain_initialized.restype = ctypes.c_int
        _wrap = lib
    return _wrap


def bind(assembly, type_name, method, restype, *argtypes, holds_lock=False):
    """A ctypes function for a managed static method; the call gives up the
    interpreter lock, as ctypes functions do. With `holds_lock` it keeps the
    lock (ctypes.PYFUNCTYPE), for members that call back into Python, and a
    Python error they leave pending is raised."""
    library = _library()
    if library is None:
        raise RuntimeError("no module has started the runtime yet")
    out = ctypes.c_void_p()
    status = library.coreclr_wrap_create_delegate(assembly, type_name, method, ctypes.byref(out))
    if status != 0 or not out.value:
        raise RuntimeError("cannot bind %s::%s (status %#x)" % (type_name.decode(), method.decode(), status & 0xffffffff))
    prototype = ctypes.PYFUNCTYPE if holds_lock else ctypes.CFUNCTYPE
    return prototype(restype, *argtypes)(out.value)


def _member(name, restype, *argtypes, type_name=_TYPE):
    key = (type_name, name)
    if key not in _members:
        _members[key] = bind(_ASSEMBLY, type_name, name.encode(), restype, *argtypes)
    return _members[key]


def domain_up():
    library = _library()
    return library is not None and library.coreclr_wrap_is_domain_initialized() == 1


def live_handles():
    """Handles native code holds on managed objects, over every assembly
    (none before the runtime started)."""
    if not domain_up():
        return 0
    return _member("LiveHandles", ctypes.c_longlong)()


def collect():
    """Full managed collections with their finalizers run."""
    _member("Collect", None)()


def released_py_objects():
    """Python objects the collector host has released so far."""
    return _member("ReleasedPyObjects", ctypes.c_longlong)()


def runtime_major():
    return _member("RuntimeMajor", ctypes.c_int)()


# ---- managed objects for tests that run on either platform (as standin.new_*) ----

_OBJECTS = b"Tovrin.Testing.Control.Objects"


def _made(handle, what):
    if not handle:
        buffer = ctypes.create_string_buffer(1000)
        length = _member("LastError", ctypes.c_int, ctypes.c_char_p, ctypes.c_int, type_name=_OBJECTS)(
            buffer, len(buffer))
        raise ValueError("cannot make %s: %s" % (what, buffer.raw[:min(length, len(buffer))].decode("utf-8")))
    return handle


def new_object(type_name):
    """A new handle (int) to a new object of the named type (an empty array for an array type)."""
    make = _member("NewObject", ctypes.c_void_p, ctypes.c_char_p, type_name=_OBJECTS)
    return _made(make(type_name.encode("utf-8")), "a %r" % type_name)


def new_sequence(type_name, element_type_name, count):
    """A new handle (int) to a new managed collection, made as standin.new_sequence describes."""
    make = _member("NewSequence", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_longlong,
                   type_name=_OBJECTS)
    handle = make(type_name.encode("utf-8"), element_type_name.encode("utf-8"), count)
    return _made(handle, "a %r of %r" % (type_name, element_type_name))


def free_handle(handle):
    _member("FreeHandle", None, ctypes.c_void_p, type_name=_OBJECTS)(handle)
