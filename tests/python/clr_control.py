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
    global _wrap
    if _wrap is None:
        lib = ctypes.CDLL(wrap_path())
        lib.coreclr_wrap_create_delegate.restype = ctypes.c_int
        lib.coreclr_wrap_create_delegate.argtypes = [
            ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]
        lib.coreclr_wrap_is_domain_initialized.restype = ctypes.c_int
        _wrap = lib
    return _wrap


def bind(assembly, type_name, method, restype, *argtypes):
    """A ctypes function for a managed static method; the call gives up the
    interpreter lock, as ctypes functions do."""
    out = ctypes.c_void_p()
    status = _library().coreclr_wrap_create_delegate(assembly, type_name, method, ctypes.byref(out))
    if status != 0 or not out.value:
        raise RuntimeError("cannot bind %s::%s (status %#x)" % (type_name.decode(), method.decode(), status & 0xffffffff))
    return ctypes.CFUNCTYPE(restype, *argtypes)(out.value)


def _member(name, restype, *argtypes):
    if name not in _members:
        _members[name] = bind(_ASSEMBLY, _TYPE, name.encode(), restype, *argtypes)
    return _members[name]


def domain_up():
    return _library().coreclr_wrap_is_domain_initialized() == 1


def live_handles():
    """Handles native code holds on managed objects, over every assembly."""
    return _member("LiveHandles", ctypes.c_longlong)()


def collect():
    """Full managed collections with their finalizers run."""
    _member("Collect", None)()


def released_py_objects():
    """Python objects the collector host has released so far."""
    return _member("ReleasedPyObjects", ctypes.c_longlong)()


def runtime_major():
    return _member("RuntimeMajor", ctypes.c_int)()


def new_object(type_name):
    """A handle to a new object of a type of a test assembly, by its full name;
    whoever takes the handle releases it."""
    handle = _member("NewObject", ctypes.c_void_p, ctypes.c_char_p)(type_name.encode())
    if not handle:
        raise RuntimeError("cannot make an object of type %s" % type_name)
    return handle
