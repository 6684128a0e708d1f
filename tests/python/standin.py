"""Control of the stand-in platform from tests.

The stand-in runtime (libcoreclr.so) and the Tovrin.Sweepa assembly are loaded
by the absolute paths the runtime host itself uses, so these handles reach the
very instances that the modules of this process talk to.
"""

import ctypes
import os

_NETCORE_VAR = "NETCORE_WRAPPER_NETCORE_DIR_tovrin"
_ASSEMBLY_VAR = "NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin"


def _folder(variable):
    value = os.environ.get(variable)
    if not value:
        raise RuntimeError(
            "%s is not set: source env.sh of the build tree first" % variable)
    return value


def runtime_path():
    return os.path.join(_folder(_NETCORE_VAR), "netcore8.0", "libcoreclr.so")


def sweepa_path():
    return os.path.join(_folder(_ASSEMBLY_VAR), "wrappers", "Tovrin.Sweepa.so")


_runtime = None
_sweepa = None

_c_str = ctypes.c_char_p


def _declare(lib, name, restype, *argtypes):
    fn = getattr(lib, name)
    fn.restype = restype
    fn.argtypes = list(argtypes)


def _lib():
    global _runtime
    if _runtime is None:
        lib = ctypes.CDLL(runtime_path())
        _declare(lib, "tvs_reset", None)
        _declare(lib, "tvs_hide", None, _c_str, _c_str, _c_str)
        _declare(lib, "tvs_script_raise", None, _c_str, _c_str, _c_str, _c_str, _c_str)
        _declare(lib, "tvs_script_result", None, _c_str, _c_str, _c_str, ctypes.c_longlong)
        _declare(lib, "tvs_log_enable", None, ctypes.c_int)
        _declare(lib, "tvs_log_text", _c_str)
        _declare(lib, "tvs_live_handles", ctypes.c_longlong)
        _declare(lib, "tvs_domain_name", _c_str)
        _declare(lib, "tvs_app_path", _c_str)
        _declare(lib, "tvs_domain_property", _c_str, _c_str)
        _declare(lib, "tvs_initialize_count", ctypes.c_int)
        _declare(lib, "tvs_shutdown_count", ctypes.c_int)
        _declare(lib, "tvs_new_object", ctypes.c_void_p, _c_str)
        _declare(lib, "tvs_new_sequence", ctypes.c_void_p, _c_str, _c_str, ctypes.c_longlong)
        _declare(lib, "tvs_free_handle", None, ctypes.c_void_p)
        _runtime = lib
    return _runtime


def _sweepa_lib():
    global _sweepa
    if _sweepa is None:
        _lib()  # the assembly resolves its runtime symbols against this instance
        lib = ctypes.CDLL(sweepa_path())
        _declare(lib, "tvs_sweepa_gil_probe", ctypes.c_int)
        _sweepa = lib
    return _sweepa


def _enc(text):
    return None if text is None else text.encode("utf-8")


def _dec(raw):
    return None if raw is None else raw.decode("utf-8")


def reset():
    """Clears hides, scripts and the in-memory log; live objects stay."""
    _lib().tvs_reset()


def hide(assembly, type=None, method=None):
    """Makes binding fail: the whole assembly, one type, or one member."""
    _lib().tvs_hide(_enc(assembly), _enc(type), _enc(method))


def script_raise(assembly, type, method, exc_type, message):
    """Every later call of the member raises this managed exception (None
    passes a null object)."""
    _lib().tvs_script_raise(_enc(assembly), _enc(type), _enc(method), _enc(exc_type), _enc(message))


def script_result(assembly, type, method, value):
    """Members with an integer result return this value. With assembly and
    type None and method "coreclr_initialize", a non-zero value is the status
    with which the runtime refuses to start."""
    _lib().tvs_script_result(_enc(assembly), _enc(type), _enc(method), value)


def log(enable=True):
    _lib().tvs_log_enable(1 if enable else 0)


def log_lines():
    text = _dec(_lib().tvs_log_text())
    return text.split("\n") if text else []


def live_handles():
    return _lib().tvs_live_handles()


def domain_property(key):
    return _dec(_lib().tvs_domain_property(_enc(key)))


def domain_name():
    return _dec(_lib().tvs_domain_name())


def app_path():
    """The executable path the domain was started with."""
    return _dec(_lib().tvs_app_path())


def initialize_count():
    return _lib().tvs_initialize_count()


def shutdown_count():
    return _lib().tvs_shutdown_count()


def new_object(type_name):
    """A new handle (int) to a new object of the named type."""
    return _lib().tvs_new_object(_enc(type_name))


def new_sequence(type_name, element_type_name, count):
    """A new handle (int) to a new managed collection of type `type_name`
    (an array "X[]", a generic list, a read-only list of streams, or any
    class whose objects hold items) holding `count` elements of the managed
    type `element_type_name`: new distinct objects for classes (a class
    implementing it for an interface), 0..count-1 for 32-bit integers and
    enumerations, i + 0.5 for doubles, "s0", "s1", ... for strings, i ticks
    for date-times, new memory streams for streams, type objects of distinct
    types for System.Type, new arrays of 2 elements for arrays. The module
    whose types these are must be imported first."""
    handle = _lib().tvs_new_sequence(_enc(type_name), _enc(element_type_name), count)
    if not handle:
        raise ValueError("cannot make a %r of %r" % (type_name, element_type_name))
    return handle


def free_handle(handle):
    _lib().tvs_free_handle(handle)


def sweepa_gil_probe():
    """Runs a job on the managed collector thread that takes the interpreter
    lock through the module's callbacks; returns the lock state it got, or -1
    when the collector or the callbacks are not set up. ctypes.CDLL releases
    the lock for the call, which the job needs."""
    return _sweepa_lib().tvs_sweepa_gil_probe()
