"""The interop wrapper types over real .NET objects, and Python objects read
by real managed code.

Real `List<object>`, `List<string>`, `ArrayList`, `int[]`, `string[]` and
`MemoryStream` objects go through the same operations as Python lists and
`io.BytesIO`, and results and contents are compared. Managed views of Python
lists, sequences, iterables and file objects (the assembly
"Tovrin.Testing.Interop", members of "Tovrin.Testing.Interop.Views") are
driven from Python through the wrapper types, so every access crosses to the
managed side and back through the module's callback tables. A view keeps its
Python object until the runtime's collector finalizes it, which gives the
object back through the collector host's thread.
"""
import ctypes
import gc
import io
import sys
import time
import uuid
import weakref
from datetime import datetime, timedelta, timezone

import pytest

import clr_control
import interop_probe as p
import platform_objects
from sequence_operations import OPERATIONS, check_operation, outcome
from tovrin.streva import BufferStream

pytestmark = [pytest.mark.clr_only, pytest.mark.usefixtures("no_leaked_handles")]

I = p._wrpgen._interop


def view_member(name):
    """A member of the Views type, called holding the interpreter lock (it calls
    back into Python); the new handle it returns, or the Python error it left."""
    return clr_control.bind(b"Tovrin.Testing.Interop", b"Tovrin.Testing.Interop.Views", name.encode(),
                            ctypes.c_void_p, ctypes.py_object, holds_lock=True)


def view(wrapper_type, member, obj):
    return p.wrap(wrapper_type, view_member(member)(obj))


# ---- real collections against Python lists ---------------------------------------

def managed(type_name, element, wrapper_type):
    def make(count):
        return p.wrap(wrapper_type, platform_objects.new_sequence(type_name, element, count))
    return make


def python_list_view(count):
    return view(I._IListWrapper, "ListView", list(range(count)))


# name: (make(count), family of sequence_operations, whether the items have an order)
SEQUENCES = {
    "List<object>": (managed("System.Collections.Generic.List`1[System.Object]", "System.Int32", I._IListWrapper),
                     "list", True),
    "List<string>": (managed("System.Collections.Generic.List`1[System.String]", "System.String", I._IListWrapper),
                     "list", True),
    "ArrayList": (managed("System.Collections.ArrayList", "System.Double", I._ArrListWrapper), "list", True),
    "int[]": (managed("System.Int32[]", "System.Int32", I._ArrayWrapper), "array", True),
    "string[]": (managed("System.String[]", "System.String", I._ArrayWrapper), "array", True),
    # A Python list behind a managed IList, behind the list wrapper.
    "view of a Python list": (python_list_view, "list", True),
}


@pytest.mark.parametrize("kind", sorted(SEQUENCES))
@pytest.mark.parametrize("name", sorted(OPERATIONS))
@pytest.mark.no_cycles
def test_operation_agrees_with_a_python_list(kind, name):
    make, family, ordered = SEQUENCES[kind]
    check_operation(name, make(6), make(3), family, ordered)


def test_typed_collections_keep_their_element_type():
    numbers = managed("System.Int32[]", "System.Int32", I._ArrayWrapper)(3)
    numbers[0] = 7
    numbers[1:3] = (8, 9)
    assert numbers[:] == [7, 8, 9] and [type(v) for v in numbers] == [int] * 3
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.OverflowException\): "):
        numbers[0] = 2 ** 40
    # The array's own refusals: a float is never rounded.
    for refused, error in (("seven", "InvalidCastException): Object cannot be stored in an array of this type."),
                           (2.5, "ArgumentException): Cannot widen from source type to target type")):
        with pytest.raises(RuntimeError) as raised:
            numbers[0] = refused
        assert str(raised.value).startswith("Proxy error(System." + error)
    assert numbers[:] == [7, 8, 9]
    # A value no item can equal is simply not found.
    assert (2 ** 40 in numbers, "7" in numbers, numbers.count(2.5)) == (False, False, 0)
    names = managed("System.Collections.Generic.List`1[System.String]", "System.String", I._IListWrapper)(2)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): "):
        names.append(5)
    assert names[:] == ["s0", "s1"]


# Each element type makes default values here (DateTime: a tick, lost in a
# datetime's microseconds).
@pytest.mark.parametrize("element, value", [
    ("System.DateTime", datetime(1, 1, 1)),
    ("System.DateTimeOffset", datetime(1, 1, 1, tzinfo=timezone.utc)),
    ("System.TimeSpan", timedelta(0)),
    ("System.Guid", uuid.UUID(int=0)),
], ids=lambda v: v if isinstance(v, str) else "")
@pytest.mark.parametrize("collection, wrapper_type", [
    ("System.Collections.Generic.List`1[System.Object]", I._IListWrapper),
    ("{}[]", I._ArrayWrapper),
], ids=["List<object>", "array"])
def test_items_of_the_other_value_kinds_are_python_values(element, value, collection, wrapper_type):
    x = p.wrap(wrapper_type, platform_objects.new_sequence(collection.format(element), element, 2))
    assert (x[1], x[:], list(x)) == (value, [value] * 2, [value] * 2)
    assert type(x[0]) is type(value)


def test_enumerating_a_list_that_changes_fails():
    x = managed("System.Collections.Generic.List`1[System.Object]", "System.Int32", I._IListWrapper)(3)
    it = iter(x)
    assert next(it) == 0
    x.append(3)
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): "
                                           "Collection was modified; enumeration operation may not execute.$"):
        next(it)


# ---- a MemoryStream against io.BytesIO -----------------------------------------------

DATA = b"0123456789\nab\ncd"


def read_into(s):
    target = bytearray(5)
    return s.readinto(target), bytes(target)


# name: (operation(stream), what the MemoryStream does where it differs from
# BytesIO, what a managed view of a BytesIO does where it differs)
STREAM_OPERATIONS = {
    "read all": (lambda s: s.read(), None, None),
    "read in parts": (lambda s: (s.read(3), s.read(4), s.tell()), None, None),
    "read beyond the end": (lambda s: (s.seek(100), s.read(5), s.tell()), None, None),
    "readline": (lambda s: (s.readline(), s.readline(), s.tell()), None, None),
    "readline limit": (lambda s: (s.readline(4), s.tell()), None, None),
    "readlines": (lambda s: s.readlines(), None, None),
    "iterate": (list, None, None),
    "readinto": (read_into, None, None),
    "seek": (lambda s: (s.seek(5), s.seek(-2, 1), s.seek(-3, 2), s.read()), None, None),
    "write": (lambda s: (s.write(b"XY"), s.tell()), None, None),
    "write at the end": (lambda s: (s.seek(0, 2), s.write(b"tail"), s.tell()), None, None),
    "write beyond the end": (lambda s: (s.seek(20), s.write(b"!"), s.tell()), None, None),
    "writelines": (lambda s: (s.writelines([b"a", b"bc"]), s.tell()), None, None),
    "truncate at the position": (lambda s: (s.seek(4), s.truncate(), s.tell()), None, "no length"),
    "truncate to a size": (lambda s: (s.truncate(6), s.tell()), None, "no length"),
    "capabilities": (lambda s: (s.readable(), s.writable(), s.seekable(), s.isatty()), None, None),
    "close": (lambda s: (s.close(), s.closed), None, None),
    "negative seek": (lambda s: s.seek(-1), None, None),
    "bad whence": (lambda s: s.seek(0, 3), None, None),
    # The managed stream's own rules.
    "truncate before the position": (lambda s: (s.seek(8), s.truncate(3), s.tell()),
                                     ("ok", (8, 3, 3)), "no length"),
    "truncate beyond the end": (lambda s: (s.truncate(20), s.seek(0, 2)), ("ok", (20, 20)), "no length"),
    "seek before the start": (lambda s: s.seek(-5, 1),
                              (RuntimeError, "Proxy error(System.IO.IOException): "
                                             "An attempt was made to move the position before the beginning "
                                             "of the stream."), None),
    "read when closed": (lambda s: (s.close(), s.read()), (ValueError, "I/O operation on closed stream"),
                         (ValueError, "I/O operation on closed stream")),
}

NO_LENGTH = (RuntimeError, "Proxy error(System.NotSupportedException): Stream does not support setting the length.")


def memory_stream():
    s = p.wrap(I._StreamWrapper, platform_objects.new_object("System.IO.MemoryStream"))
    s.write(DATA)
    s.seek(0)
    return s, lambda: p.stream_contents(s)


def bytes_io_view():
    inner = io.BytesIO(DATA)
    return view(I._StreamWrapper, "FileView", inner), lambda: inner.getvalue()


@pytest.mark.parametrize("kind", ["MemoryStream", "view of a BytesIO"])
@pytest.mark.parametrize("name", sorted(STREAM_OPERATIONS))
def test_stream_operation_agrees_with_bytes_io(kind, name):
    operation, on_memory_stream, on_view = STREAM_OPERATIONS[name]
    s, contents = memory_stream() if kind == "MemoryStream" else bytes_io_view()
    expected_stream = io.BytesIO(DATA)
    expected = outcome(operation, expected_stream)
    differs = on_memory_stream if kind == "MemoryStream" else on_view
    result = outcome(operation, s)
    if differs == "no length":
        assert result == NO_LENGTH
        return
    assert result == (differs or expected)
    if differs is None and not expected_stream.closed:
        assert contents() == expected_stream.getvalue()
        assert s.tell() == expected_stream.tell()


# ---- Python objects read by managed code -------------------------------------------------


@pytest.mark.parametrize("source", [(0, 1, 2, 3), range(4), "abcd"], ids=["tuple", "range", "str"])
def test_a_python_sequence_behind_a_read_only_list(source):
    x = view(I._IListWrapper, "SequenceView", source)
    expected = list(source)
    assert (len(x), x[0], x[-1], x[1:3], x[::-1], list(x)) == (
        len(expected), expected[0], expected[-1], expected[1:3], expected[::-1], expected)
    assert (expected[2] in x, x.index(expected[3]), x.count(expected[1])) == (True, 3, 1)
    for change in (lambda: x.append(expected[0]), lambda: x.__setitem__(0, expected[0]), x.clear, x.sort):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.NotSupportedException\): "
                                               r"Collection is read-only.$"):
            change()
    assert list(x) == expected


def test_a_python_iterable_behind_a_managed_enumerable():
    letters = view(I._IterableWrapper, "IterableView", "abc")
    assert list(letters) == list(letters) == ["a", "b", "c"]
    once = view(I._IterableWrapper, "IterableView", (n * n for n in range(4)))
    assert list(once) == [0, 1, 4, 9]
    assert list(once) == []  # a generator runs once, whoever iterates it

    def failing():
        yield 1
        raise KeyError("inside the generator")

    with pytest.raises(KeyError, match="inside the generator"):
        list(view(I._IterableWrapper, "IterableView", failing()))


def test_python_errors_inside_the_views_reach_python_as_themselves():
    class Failing:
        def __len__(self):
            return 2

        def __getitem__(self, index):
            raise KeyError("no item %d" % index)

    x = view(I._IListWrapper, "SequenceView", Failing())
    assert len(x) == 2
    with pytest.raises(KeyError, match="no item 1"):
        x[1]
    unknown = view(I._IListWrapper, "ListView", [object()])
    with pytest.raises(TypeError, match="^unknown variant type$"):
        unknown[0]


def read_file(source):
    copy = p.wrap(I._StreamWrapper, view_member("ReadFile")(source))
    return p.stream_contents(copy)


@pytest.mark.parametrize("make", [
    lambda tmp_path: open_on_disk(tmp_path, "rb", buffering=0),
    lambda tmp_path: open_on_disk(tmp_path, "rb"),
    lambda tmp_path: BufferStream(bytes(range(256)) * 3),
    lambda tmp_path: io.BytesIO(bytes(range(256)) * 3),
], ids=["FileIO", "BufferedReader", "BufferStream", "BytesIO"])
def test_managed_code_copies_a_python_file(tmp_path, make):
    source = make(tmp_path)
    refs = sys.getrefcount(source)
    assert read_file(source) == bytes(range(256)) * 3
    # Read to its end with a small buffer, left open, its reference given back.
    assert (source.closed, source.read(), sys.getrefcount(source)) == (False, b"", refs)
    source.close()


def open_on_disk(tmp_path, mode, **options):
    path = tmp_path / "data.bin"
    path.write_bytes(bytes(range(256)) * 3)
    return open(str(path), mode, **options)


def test_a_failing_python_file_fails_the_managed_copy():
    class Broken(io.BytesIO):
        def readinto(self, b):
            raise ZeroDivisionError("broken source")

    with pytest.raises(ZeroDivisionError, match="broken source"):
        read_file(Broken(b"abc"))


def test_reading_a_python_list_keeps_its_reference_count():
    items = [1, "two", 3.5]
    refs = sys.getrefcount(items)
    x = p.new_ilist(items)
    assert x[:] == items and sys.getrefcount(items) == refs


# ---- lifetime: a view gives its Python object back from the finalizer ------------------


class Tracked(list):
    """A list that can be watched with a weak reference."""


def test_a_collected_view_gives_its_python_object_back_through_the_collector_host():
    items = Tracked([1, 2, 3])
    watch = weakref.ref(items)
    x = view(I._IListWrapper, "ListView", items)
    x.append(4)
    assert items == [1, 2, 3, 4]
    released = clr_control.released_py_objects()
    del items, x
    gc.collect()
    assert watch() is not None  # the managed view still holds the list
    # The collection runs with the interpreter lock given up (a ctypes call):
    # the finalizer hands the list to the collector host, whose thread takes
    # the lock to release it.
    clr_control.collect()
    deadline = time.monotonic() + 60
    while watch() is not None and time.monotonic() < deadline:
        time.sleep(0.01)
    assert watch() is None
    assert clr_control.released_py_objects() > released
