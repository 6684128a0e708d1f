"""The callback tables through which the managed side works on Python objects.

`tables_probe` starts its managed side with the full hand-over of a module
that carries the interop wrapper types; the assembly "Tovrin.Testing.Tables"
reads and writes the Python lists, sequences, iterators and file objects it is
given only through those tables. Most probe functions return the member's code
and the Python error it left pending (or None); members that work on a whole
collection or stream raise managed exceptions made from the Python error
through the catch-and-clear callback.
"""

import contextlib
import datetime
import decimal
import io
import os
import sys
import uuid

import pytest

import platform_objects


from tovrin.streva import BufferStream

PYTHON_ERROR = "Proxy error(Tovrin.Testing.PythonError): "
SAMPLE_TYPE = "Tovrin.Testing.Tables.Sample"
LIST, SEQUENCE, ITERABLE = 2, 3, 4


@pytest.fixture(scope="module")
def t():
    import tables_probe
    return tables_probe


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


@contextlib.contextmanager
def refs_unchanged(*objects):
    """Every object's reference count is the same after the block."""
    before = [sys.getrefcount(o) for o in objects]
    yield
    assert [sys.getrefcount(o) for o in objects] == before


def Token(name="token"):
    """A distinct object whose references the tests count; a list, since the
    managed side accepts only values it can classify."""
    return [name]


def outcome(result):
    """A probe result without the error object itself, whose traceback would
    keep the frames that saw the objects (and their references) alive."""
    code, error = result[:2]
    return (code, type(error) if error is not None else None) + tuple(result[2:])


class Seq:
    """A sequence by item access and length only; counts the fetches."""

    def __init__(self, items, length=None):
        self.items = list(items)
        self.length = length
        self.fetches = 0

    def __len__(self):
        return len(self.items) if self.length is None else self.length

    def __getitem__(self, index):
        self.fetches += 1
        if index >= len(self.items):
            raise IndexError("Seq index out of range")
        return self.items[index]


class RaisingEq:
    """Its comparison raises a new `error_class` every time."""

    def __init__(self, error_class):
        self.error_class = error_class

    def __eq__(self, other):
        raise self.error_class("comparison failed")

    __hash__ = object.__hash__


# ---- the hand-over ----------------------------------------------------------------

HAND_OVER = """
    import standin
    standin.log(True)
    import {module}
    prefix = "Tovrin.WrpGen.Interop.ExchangeHost::"
    for line in standin.log_lines():
        if prefix in line:
            print(line.split(prefix)[1])
"""


def test_full_modules_hand_over_all_nine_items_in_order(isolated):
    result = isolated(HAND_OVER.format(module="tables_probe"))
    assert result.returncode == 0, result.stderr
    calls = [line for line in result.stdout.splitlines() if line.startswith(("Set", "Init")) and "->" not in line]
    assert calls == [
        "SetExceptionCallback(fn)",
        "SetCatchAndClearErrorCallback(fn)",
        "SetU16StrBuilderCallback(fn)",
        "SetPyStrBuilderCallback(fn)",
        "SetPyUnraisableStrBuilderCallback(fn)",
        "SetPyObjApiCallbacks(fn)",
        "SetPyStaticCallbacks(fn)",
        "SetPyGenericCallbacks(null)",  # no generic instantiations in this module
        "SetPyBytesBuilderCallback(fn)",
        "InitServices()",
    ]


def test_add_on_modules_keep_the_basic_hand_over(isolated):
    result = isolated(HAND_OVER.format(module="tovrin.kernova"))
    assert result.returncode == 0, result.stderr
    calls = [line.split("(")[0] for line in result.stdout.splitlines()
             if line.startswith(("Set", "Init")) and "->" not in line]
    # sweepa (imported first by kernova) and kernova: six items each.
    basic = ["SetExceptionCallback", "SetCatchAndClearErrorCallback", "SetU16StrBuilderCallback",
             "SetPyStrBuilderCallback", "SetPyUnraisableStrBuilderCallback", "SetPyObjApiCallbacks", "InitServices"]
    assert calls == basic + basic


# ---- read, write and type-object slots in their positions -------------------------

AWARE = datetime.datetime(2020, 1, 2, 3, 4, 5, 6, tzinfo=datetime.timezone(datetime.timedelta(hours=1)))
ROUND_TRIPS = [
    ("str", "na\xefve \U0001F600", 0, "na\xefve \U0001F600"),
    ("char", "\u20acx", 100, "\u20ac"),
    ("bool", True, 1, True),
    ("int32", -5, 2, -5),
    ("int64", 2**40, 2, 2**40),
    ("uint64", 2**64 - 1, 2, 2**64 - 1),
    ("double", 2.5, 3, 2.5),
    ("decimal", decimal.Decimal("-1.50"), 4, decimal.Decimal("-1.50")),
    ("decimal tuple", decimal.Decimal("3.25").as_tuple(), 5, decimal.Decimal("3.25")),
    ("naive datetime", datetime.datetime(2020, 1, 2, 3, 4, 5, 6), 6, datetime.datetime(2020, 1, 2, 3, 4, 5, 6)),
    ("aware datetime", AWARE, 6, AWARE),
    ("date", datetime.date(2021, 5, 6), 7, datetime.datetime(2021, 5, 6)),
    ("timedelta", datetime.timedelta(days=-1, microseconds=3), 9, datetime.timedelta(days=-1, microseconds=3)),
    ("uuid", uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"), 10,
     uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")),
]


@pytest.mark.clr
@pytest.mark.parametrize("value, read_slot, expected", [c[1:] for c in ROUND_TRIPS], ids=[c[0] for c in ROUND_TRIPS])
def test_read_and_write_slots_sit_where_the_managed_side_looks(t, value, read_slot, expected):
    result = t.round_trip(value, read_slot)
    assert result == expected and type(result) is type(expected)


@pytest.mark.clr
@pytest.mark.parametrize("try_slot", [False, True], ids=["write table", "type-object table"])
def test_type_object_slots_release_the_handle_of_an_unregistered_type(t, try_slot):
    code, error, made = t.write_unknown_tpo(try_slot)
    assert made is None
    if try_slot:
        assert (code, error) == (0, None)
    else:
        assert isinstance(error, TypeError) and str(error) == "unknown wrapper type"


# ---- untyped collections ----------------------------------------------------------

class MyList(list):
    pass


HUGE = Seq([], length=2**31)
LENGTHS = [
    ("list", "list_length", [1, 2, 3], 3, None),
    ("list subclass", "list_length", MyList([1]), 1, None),
    ("tuple is no list", "list_length", (1,), -1, TypeError),
    ("long list", "list_longlength", [0] * 5, 5, None),
    ("tuple", "sequence_length", (1, 2), 2, None),
    ("str", "sequence_length", "abcd", 4, None),
    ("dict is no sequence", "sequence_length", {1: 2}, -1, TypeError),
    ("beyond Int32", "sequence_length", HUGE, -1, OverflowError),
    ("beyond Int32, long", "sequence_longlength", HUGE, 2**31, None),
    ("mapping", "object_length", {1: 2, 3: 4}, 2, None),
    ("object beyond Int32", "object_length", HUGE, -1, OverflowError),
    ("no length", "object_length", 5, -1, TypeError),
]


@pytest.mark.clr
@pytest.mark.parametrize("function, obj, code, error", [c[1:] for c in LENGTHS], ids=[c[0] for c in LENGTHS])
def test_lengths(t, function, obj, code, error):
    result, raised = getattr(t, function)(obj)
    assert result == code
    assert type(raised) is error if error else raised is None


@pytest.mark.clr
def test_remove_at_pops_and_releases_the_item(t):
    item = Token()
    values = [1, item, 3]
    with refs_unchanged(values):
        before = sys.getrefcount(item)
        assert t.remove_at(values, 1) == (0, None)
        after = sys.getrefcount(item)
        assert values == [1, 3] and after == before - 1


@pytest.mark.clr
@pytest.mark.parametrize("obj, index, code, error", [
    ([1], 5, -2, IndexError),
    ({"a": 1}, 1, -1, KeyError),
    ((1, 2), 0, -1, AttributeError),
])
def test_remove_at_failures(t, obj, index, code, error):
    result, raised = t.remove_at(obj, index)
    assert result == code and type(raised) is error


@pytest.mark.clr
@pytest.mark.parametrize("obj, code, error", [([1, 2], 0, None), ({1: 2}, 0, None), ((1,), -1, AttributeError)])
def test_clear(t, obj, code, error):
    result, raised = t.clear(obj)
    assert result == code
    assert type(raised) is error if error else (raised is None and len(obj) == 0)


def gen():
    yield 1
    yield "two"


class ItemsOnly:
    def __getitem__(self, index):
        if index > 1:
            raise IndexError
        return index * 10


@pytest.mark.clr
@pytest.mark.parametrize("obj, expected", [
    ([1, "a"], [1, "a"]),
    ((1, "a"), [1, "a"]),
    ("ab", ["a", "b"]),
    ({"k": 1}, ["k"]),
    (gen(), [1, "two"]),
    (ItemsOnly(), [0, 10]),
])
def test_enumeration_reads_every_item(t, obj, expected):
    assert t.materialize(obj, ITERABLE) == expected


class BadIter:
    def __init__(self, result):
        self.result = result

    def __iter__(self):
        if isinstance(self.result, Exception):
            raise self.result
        return self.result


@pytest.mark.clr
@pytest.mark.parametrize("obj, text", [
    (5, "TypeError: No iterator in 'int'"),
    (BadIter([1]), "TypeError: No iterator in 'BadIter'"),
    (BadIter(ValueError("own iterator failed")), "ValueError: own iterator failed"),
])
def test_enumeration_failures_reach_the_managed_side(t, obj, text):
    with pytest.raises(RuntimeError) as caught:
        t.materialize(obj, ITERABLE)
    assert str(caught.value).startswith(PYTHON_ERROR) and text in str(caught.value)


@pytest.mark.clr
@pytest.mark.parametrize("shape, make", [
    (LIST, list),
    (SEQUENCE, tuple),
    (SEQUENCE, Seq),
    (ITERABLE, iter),
])
def test_materialized_items_are_the_objects_themselves_and_nothing_leaks(t, shape, make):
    items = [Token("a"), Token("b"), "c"]
    source = make(items)
    with refs_unchanged(source, *items):
        result = t.materialize(source, shape)
        assert result == items and all(a is b for a, b in zip(result, items))
        del result


@pytest.mark.clr
def test_item_errors_while_materializing_release_what_was_read(t):
    kept = Token()

    class Failing(Seq):
        def __getitem__(self, index):
            if index == 1:
                raise KeyError("second item")
            return kept

    with refs_unchanged(kept):
        with pytest.raises(RuntimeError, match="KeyError: 'second item'"):
            t.materialize(Failing([kept, kept]), SEQUENCE)


@pytest.mark.clr
@pytest.mark.parametrize("count, wide", [(0, False), (3, False), (4, True), (0, True)])
def test_lists_made_in_place(t, count, wide):
    assert t.fast_list(count, wide) == (0, None, list(range(count)))


@pytest.mark.clr
@pytest.mark.parametrize("wide", [False, True])
def test_lists_made_in_place_refuse_negative_counts(t, wide):
    code, error, made = t.fast_list(-1, wide)
    assert (code, made) == (-1, None) and type(error) is ValueError


@pytest.mark.clr
@pytest.mark.parametrize("text, units", [("abc", 3), ("", 0), ("\xe9\u20ac\U0001F600", 4)])
def test_unicode_bytes_give_the_utf16_units(t, text, units):
    assert t.unicode_bytes(text) == (1, None, units, text)


@pytest.mark.clr
@pytest.mark.parametrize("obj, error, message", [
    (5, TypeError, "can't build Char from 'int'"),
    (b"abc", TypeError, "can't build Char from 'bytes'"),
    ("\ud800", UnicodeEncodeError, None),
])
def test_unicode_bytes_failures(t, obj, error, message):
    ok, raised, units, rebuilt = t.unicode_bytes(obj)
    assert (ok, units, rebuilt) == (0, 0, None) and type(raised) is error
    assert message is None or str(raised) == message


# ---- lists -------------------------------------------------------------------------

def wrapper(t):
    return t.wrap(platform_objects.new_object(SAMPLE_TYPE))


@pytest.mark.clr
def test_list_items_are_classified_and_borrowed(t):
    inner = [1]
    item_str = "text"
    values = [7, item_str, inner, None, 2.5]
    with refs_unchanged(values, item_str, inner):
        assert t.olist_get_item(values, 0) == (0, None, (6, 7, None, None))
        code, error, (kind, obj, _, _) = t.olist_get_item(values, 1)
        assert (code, error, kind) == (0, None, 3) and obj is item_str
        code, error, (kind, obj, _, _) = t.olist_get_item(values, 2)
        assert (code, error, kind) == (0, None, 15) and obj is inner
        assert t.olist_get_item(values, 3) == (0, None, (0, None, None, None))
        assert t.olist_get_item(values, 4)[2][0] == 7
        del obj


@pytest.mark.clr
def test_list_wrapper_items_reach_the_managed_side_as_their_handles(t):
    w = wrapper(t)
    code, error, (kind, handle, live_while_held, live_after) = t.olist_get_item([w], 0)
    assert (code, error, kind) == (0, None, 1)
    assert live_while_held and live_after  # the list keeps the wrapper alive


@pytest.mark.clr
@pytest.mark.parametrize("index", [2, 3, -1, -2])
def test_list_indexes_outside_the_list(t, index):
    code, error, report = t.olist_get_item([1, 2], index)
    assert (code, report) == (-2, None) and type(error) is IndexError


@pytest.mark.clr
def test_list_items_that_cannot_be_classified(t):
    code, error, report = t.olist_get_item([object()], 0)
    assert (code, report) == (-1, None)
    assert type(error) is TypeError and str(error) == "unknown variant type"


@pytest.mark.clr
def test_set_item_takes_the_handed_reference_and_releases_the_old_item(t):
    old, new = Token("old"), Token("new")
    values = [old]
    old_refs, new_refs = sys.getrefcount(old), sys.getrefcount(new)
    assert t.olist_set_item(values, 0, new) == (0, None)
    after = sys.getrefcount(old), sys.getrefcount(new)
    assert values[0] is new and after == (old_refs - 1, new_refs + 1)


@pytest.mark.clr
@pytest.mark.parametrize("index", [1, -1])
def test_set_item_outside_the_list_still_consumes_the_item(t, index):
    item = Token()
    values = [1]
    with refs_unchanged(item):
        assert outcome(t.olist_set_item(values, index, item)) == (-2, IndexError)
    assert values == [1]


@pytest.mark.clr
def test_add_returns_the_new_length(t):
    item = Token()
    values = [1, 2]
    refs = sys.getrefcount(item)
    assert t.olist_add(values, item) == (3, None)
    after = sys.getrefcount(item)
    assert values[-1] is item and after == refs + 1


@pytest.mark.clr
@pytest.mark.parametrize("index, expected", [(0, "x12"), (1, "1x2"), (-1, "1x2"), (99, "12x"), (-99, "x12")])
def test_insert_counts_and_clamps_as_the_interpreter_does(t, index, expected):
    values = ["1", "2"]
    assert t.olist_insert(values, index, "x") == (0, None)
    assert "".join(values) == expected


@pytest.mark.clr
def test_remove(t):
    item = Token()
    values = [1, item]
    refs = sys.getrefcount(item)
    assert t.olist_remove(values, item) == (0, None)
    after = sys.getrefcount(item)
    assert values == [1] and after == refs - 1
    with refs_unchanged(item):
        assert outcome(t.olist_remove(values, item)) == (-1, ValueError)


class IndexOverride(list):
    def index(self, value, *args):
        if value == "boom":
            raise LookupError("override failed")
        return 41 if value == "special" else super().index(value, *args)


SEARCHES = [
    # id, container, item, contains, index_of, error of both
    ("found", [1, "a", 3], "a", 1, 1, None),
    ("found by identity", [float("nan")], None, 1, 0, None),
    ("absent", [1, 2], 9, 0, -1, None),
    ("empty", [], 1, 0, -1, None),
    ("override answers", IndexOverride([1]), "special", 1, 41, None),
    ("override absent", IndexOverride([1]), 2, 0, -1, None),
    ("override raises", IndexOverride([1]), "boom", -1, -2, LookupError),
    ("comparison raises ValueError", [RaisingEq(ValueError)], 1, -1, -2, ValueError),
    ("comparison raises TypeError", [RaisingEq(TypeError)], 1, -1, -2, TypeError),
]


@pytest.mark.clr
@pytest.mark.parametrize("container, item, contains, index_of, error",
                         [c[1:] for c in SEARCHES], ids=[c[0] for c in SEARCHES])
def test_list_searches(t, container, item, contains, index_of, error):
    if item is None:
        item = container[0]
    with refs_unchanged(item):
        assert outcome(t.olist_contains(container, item)) == (contains, error)
        assert outcome(t.olist_index_of(container, item)) == (index_of, error)


# ---- sequences ---------------------------------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("sequence, index, kind, value", [
    ((1, "b"), 1, 3, "b"),
    ("xyz", 2, 3, "z"),
    (range(5, 9), 3, 6, 8),
    (Seq([None, 2.5]), 1, 7, 2.5),
])
def test_sequence_items_pass_their_reference_to_the_managed_side(t, sequence, index, kind, value):
    assert t.oseq_get_item(sequence, index) == (0, None, (kind, value, None, None))


@pytest.mark.clr
def test_sequence_items_are_given_back_after_use(t):
    item = Token()
    sequence = (item,)
    with refs_unchanged(sequence, item):
        code, error, (kind, obj, _, _) = t.oseq_get_item(sequence, 0)
        assert (code, error) == (0, None) and obj is item
        del obj


@pytest.mark.clr
@pytest.mark.parametrize("sequence, index, code, error", [
    ((1, 2), 2, -2, IndexError),
    ((1, 2), -1, -2, IndexError),  # never counted from the end
    (Seq([1], length=5), 3, -2, IndexError),
    (type("Failing", (Seq,), {"__getitem__": lambda self, i: {}[i]})([1]), 0, -1, KeyError),
    ((object(),), 0, -1, TypeError),
])
def test_sequence_item_failures(t, sequence, index, code, error):
    result, raised, report = t.oseq_get_item(sequence, index)
    assert (result, report) == (code, None) and type(raised) is error


@pytest.mark.clr
def test_a_wrapper_item_made_for_the_access_lives_until_the_managed_side_gives_it_back(t):
    class MakesWrappers(Seq):
        def __getitem__(self, index):
            return wrapper(t)  # a new wrapper at every access, held by nobody else

    code, error, (kind, handle, live_while_held, live_after) = t.oseq_get_item(MakesWrappers([None]), 0)
    assert (code, error, kind) == (0, None, 1)
    assert live_while_held and not live_after


@pytest.mark.clr
def test_a_wrapper_item_kept_by_the_sequence_stays_alive(t):
    w = wrapper(t)
    code, error, (kind, handle, live_while_held, live_after) = t.oseq_get_item((w,), 0)
    assert (code, kind, live_while_held, live_after) == (0, 1, True, True)


SEQ_SEARCHES = [
    ("found", (1, "a"), "a", 1, 1, None),
    ("absent", (1, 2), 3, 0, -1, None),
    ("str", "abc", "c", 1, 2, None),
    ("comparison raises", (RaisingEq(ValueError),), 1, -1, -2, ValueError),
    ("fetch fails", Seq([1], length=3), 9, -1, -2, IndexError),
]


@pytest.mark.clr
@pytest.mark.parametrize("sequence, item, contains, index_of, error",
                         [c[1:] for c in SEQ_SEARCHES], ids=[c[0] for c in SEQ_SEARCHES])
def test_sequence_searches(t, sequence, item, contains, index_of, error):
    with refs_unchanged(item):
        assert outcome(t.oseq_contains(sequence, item)) == (contains, error)
        assert outcome(t.oseq_index_of(sequence, item)) == (index_of, error)


@pytest.mark.clr
def test_index_of_in_an_empty_sequence_fetches_nothing(t):
    empty = Seq([])
    assert t.oseq_index_of(empty, 1) == (-1, None)
    assert empty.fetches == 0


@pytest.mark.clr
def test_index_of_reports_a_failing_length_as_an_error(t):
    class NoLength(Seq):
        def __len__(self):
            raise ZeroDivisionError("no length")

    code, error = t.oseq_index_of(NoLength([]), 1)
    assert code == -2 and type(error) is ZeroDivisionError


# ---- iterators -----------------------------------------------------------------------

@pytest.mark.clr
def test_iterator_steps(t):
    token = Token()
    items = [5, token]
    iterator = iter(items)
    with refs_unchanged(token):
        assert t.iter_next(iterator) == (0, None, (6, 5, None, None))
        code, error, (kind, obj, _, _) = t.iter_next(iterator)
        assert (code, error, obj) == (0, None, token)
        del obj
        assert t.iter_next(iterator) == (1, None, None)


def failing_generator():
    yield 1
    raise KeyError("inside the generator")


@pytest.mark.clr
@pytest.mark.parametrize("iterator, steps, error", [
    (failing_generator(), 2, KeyError),
    ([1, 2], 1, TypeError),  # a list is no iterator
    (iter([object()]), 1, TypeError),
])
def test_iterator_failures(t, iterator, steps, error):
    for _ in range(steps - 1):
        t.iter_next(iterator)
    code, raised, report = t.iter_next(iterator)
    assert (code, report) == (2, None) and type(raised) is error


# ---- file objects ----------------------------------------------------------------

@pytest.fixture
def disk_file(tmp_path):
    path = tmp_path / "data.bin"
    path.write_bytes(b"0123456789")
    with io.FileIO(str(path), "r+") as f:
        yield f


FILES = {
    "BytesIO": lambda request: io.BytesIO(b"0123456789"),
    "BufferStream": lambda request: BufferStream(b"0123456789"),
    "FileIO": lambda request: request.getfixturevalue("disk_file"),
    "BufferedRandom": lambda request: io.BufferedRandom(request.getfixturevalue("disk_file")),
}


@pytest.fixture(params=sorted(FILES))
def stream(request):
    return FILES[request.param](request)


@pytest.mark.clr
def test_reads_and_writes_over_every_kind_of_file(t, stream):
    assert t.raw_seek(stream, 2, 0) == (2, None)
    code, error, managed = t.raw_read(stream, 3)
    assert (code, error, bytes(managed)) == (3, None, b"234")
    assert t.raw_write(stream, b"ab") == (2, None)
    assert t.raw_write_byte(stream, 0x143) == (1, None)  # only the low byte
    assert t.raw_tell(stream) == (8, None)
    assert t.raw_read_byte(stream) == (ord("8"), None)
    assert t.raw_flush(stream) == (0, None)
    assert t.raw_length(stream) == (10, None)
    assert t.raw_tell(stream) == (9, None)
    assert t.raw_seek(stream, -1, 2) == (9, None)
    assert t.raw_read_byte(stream) == (ord("9"), None)
    assert t.raw_read_byte(stream) == (-1, None)  # end of data
    code, error, managed = t.raw_read(stream, 4)
    assert (code, error, bytes(managed)) == (0, None, b"\xcc" * 4)
    assert t.raw_seek(stream, 0, 0) == (0, None)
    assert t.raw_read(stream, 10)[2] == b"01234abC89"
    assert (t.raw_readable(stream), t.raw_writable(stream), t.raw_seekable(stream)) == ((1, None),) * 3
    assert t.raw_close(stream) is None and stream.closed
    assert (t.raw_readable(stream), t.raw_writable(stream), t.raw_seekable(stream)) == ((0, None),) * 3
    assert t.raw_length(stream) == (-3, None)


@pytest.mark.clr
def test_length_keeps_the_position(t):
    stream = io.BytesIO(bytes(10))
    stream.seek(4)
    assert t.raw_length(stream) == (10, None)
    assert stream.tell() == 4


class Recording(io.BytesIO):
    """Records the calls the callbacks make; capabilities can be changed."""

    def __init__(self, data=b"", **answers):
        super().__init__(data)
        self.calls = []
        self.answers = answers

    def _answer(self, name, default):
        self.calls.append(name)
        answer = self.answers.get(name, default)
        if isinstance(answer, Exception):
            raise answer
        return answer(self) if callable(answer) else answer

    def seekable(self):
        return self._answer("seekable", True)

    def readable(self):
        return self._answer("readable", True)

    def seek(self, *args):
        self.calls.append("seek")
        if "seek" in self.answers:
            raise self.answers["seek"]
        return super().seek(*args)

    def readinto(self, b):
        return self._answer("readinto", lambda s: io.BytesIO.readinto(s, b))

    def write(self, b):
        return self._answer("write", lambda s: io.BytesIO.write(s, b))


@pytest.mark.clr
def test_length_of_a_closed_file_asks_nothing_else(t):
    stream = Recording(b"abc")
    stream.close()
    assert t.raw_length(stream) == (-3, None)
    assert stream.calls == []


@pytest.mark.clr
def test_length_of_an_unseekable_file(t):
    stream = Recording(b"abc", seekable=False)
    assert t.raw_length(stream) == (-2, None)
    assert stream.calls == ["seekable"]
    assert t.raw_length(BufferStream(b"abc", seekable=False)) == (-2, None)


@pytest.mark.clr
@pytest.mark.parametrize("answers, cause", [
    ({"seek": OSError("seek failed")}, OSError),
    ({"seekable": 1}, TypeError),
    ({"seekable": KeyError("seekable failed")}, KeyError),
])
def test_length_failures_are_chained(t, answers, cause):
    code, error = t.raw_length(Recording(b"abc", **answers))
    assert code == -1 and type(error) is TypeError
    assert str(error) == "While calculating the length of the stream, an error occurred."
    assert type(error.__cause__) is cause


class OddClosed(io.BytesIO):
    closed = 0


class NoClosed:
    def readable(self):
        return True


@pytest.mark.clr
@pytest.mark.parametrize("stream, cause", [(OddClosed(), TypeError), (NoClosed(), AttributeError)])
@pytest.mark.parametrize("function", ["raw_readable", "raw_writable", "raw_seekable", "raw_length"])
def test_the_open_test_needs_a_bool(t, stream, cause, function):
    code, error = getattr(t, function)(stream)
    assert code == -1 and type(error) is TypeError
    assert str(error) == "An error occurred while checking if the stream is closed"
    assert type(error.__cause__) is cause


@pytest.mark.clr
@pytest.mark.parametrize("answer, code, error", [(True, 1, None), (False, 0, None), (1, -1, TypeError),
                                                 (OSError("no"), -1, OSError)])
def test_capability_answers_must_be_bools(t, answer, code, error):
    result, raised = t.raw_readable(Recording(readable=answer))
    assert result == code
    assert type(raised) is error if error else raised is None


@pytest.mark.clr
@pytest.mark.parametrize("answer, code, error, message", [
    (None, 0, None, None),  # nothing could be written now
    ("2", -1, TypeError, None),
    (3, -1, OSError, "write() returned invalid length 3 (should have been between 0 and 2)"),
    (-1, -1, OSError, "write() returned invalid length -1 (should have been between 0 and 2)"),
    (KeyError("write failed"), -1, KeyError, None),
])
def test_write_results(t, answer, code, error, message):
    result, raised = t.raw_write(Recording(write=answer), b"ab")
    assert result == code
    assert type(raised) is error if error else raised is None
    assert message is None or str(raised) == message


@pytest.mark.clr
@pytest.mark.parametrize("answer, code, error", [
    (None, 0, None),
    (2.0, 2, None),  # converted as an Int32
    (5, -1, OSError),
    ("1", -1, TypeError),
])
def test_read_results(t, answer, code, error):
    def readinto(s):
        return answer

    result, raised, managed = t.raw_read(Recording(b"abcd", readinto=readinto), 4)
    assert result == code
    assert type(raised) is error if error else raised is None
    if code < 0:
        assert managed == b"\xcc" * 4  # nothing reached the managed buffer


@pytest.mark.clr
@pytest.mark.parametrize("answer, code, error, message", [
    (None, -2, OSError, "no bytes are available for reading"),
    (0, -1, None, None),
    (2, -2, OSError, None),
    (ValueError("readinto failed"), -2, ValueError, None),
])
def test_read_byte_results(t, answer, code, error, message):
    result, raised = t.raw_read_byte(Recording(b"abc", readinto=answer))
    assert result == code
    assert type(raised) is error if error else raised is None
    assert message is None or str(raised) == message


@pytest.mark.clr
def test_write_lends_a_read_only_view(t):
    class Scribbler(io.RawIOBase):
        def writable(self):
            return True

        def write(self, b):
            b[0] = 0
            return len(b)

    code, error = t.raw_write(Scribbler(), b"ab")
    assert code == -1 and type(error) is TypeError


@pytest.mark.clr
@pytest.mark.parametrize("method", ["write", "readinto"])
def test_a_view_kept_by_the_file_object_is_released_after_the_call(t, method):
    kept = []

    class Keeper(io.BytesIO):
        def write(self, b):
            kept.append(b)
            return io.BytesIO.write(self, b)

        def readinto(self, b):
            kept.append(b)
            return io.BytesIO.readinto(self, b)

    stream = Keeper(b"abc")
    if method == "write":
        assert t.raw_write(stream, b"xy") == (2, None)
    else:
        assert t.raw_read(stream, 3)[:2] == (3, None)
    view = kept[0]
    for use in (lambda: view[0], lambda: bytes(view), lambda: memoryview(view), lambda: view.obj):
        with pytest.raises(ValueError):
            use()


@pytest.mark.clr
@pytest.mark.parametrize("keep", [
    lambda b: b[1:],               # a slice shares the lent bytes
    lambda b: memoryview(b),       # so does a second view
    lambda b: memoryview(b.obj),   # a new view of the bytes behind it
])
def test_a_file_object_that_holds_on_to_the_bytes_fails_the_read_and_reaches_no_managed_memory(t, keep):
    kept = []

    class Holder(io.BytesIO):
        def readinto(self, b):
            kept.append(keep(b))
            return io.BytesIO.readinto(self, b)

    code, error, managed = t.raw_read(Holder(b"abcd"), 4)
    assert code == -1 and type(error) is BufferError
    assert managed == b"\xcc" * 4  # what was read is not trusted
    kept[0][0] = 0x21  # still usable, but it reaches only bytes of its own
    assert t.peek_managed() == b"\xcc" * 4


@pytest.mark.clr
def test_a_file_object_that_holds_on_to_the_written_bytes_sees_a_copy(t):
    kept = []

    class Holder(io.BytesIO):
        def write(self, b):
            kept.append(b[:])
            return io.BytesIO.write(self, b)

    code, error = t.raw_write(Holder(), b"xy")
    assert code == -1 and type(error) is BufferError
    assert t.peek_managed() == b"\xee\xee"  # the managed side reused its buffer
    assert bytes(kept[0]) == b"xy"


@pytest.mark.clr
def test_an_export_of_the_view_itself_fails_the_call(t):
    import ctypes

    class Exporter(io.BytesIO):
        def readinto(self, b):
            self.held = (ctypes.c_char * len(b)).from_buffer(b)
            return io.BytesIO.readinto(self, b)

    stream = Exporter(b"ab")
    code, error, _ = t.raw_read(stream, 2)
    assert code == -1 and type(error) is BufferError
    del stream.held


@pytest.mark.clr
def test_close_keeps_a_pending_error_and_reports_its_own_failure_as_unraisable(t, monkeypatch):
    reported = []
    monkeypatch.setattr(sys, "unraisablehook", reported.append)

    class FailingClose(io.BytesIO):
        def close(self):
            raise OSError("close failed")

    pending = KeyError("pending before close")
    stream = FailingClose()
    assert t.raw_close(stream, pending) is pending
    assert len(reported) == 1
    assert type(reported[0].exc_value) is OSError and reported[0].object is stream
    assert t.raw_close(io.BytesIO(), pending) is pending


@pytest.mark.clr
@pytest.mark.parametrize("function, args", [
    ("raw_seek", (5, 0)),
    ("raw_tell", ()),
    ("raw_flush", ()),
    ("raw_write", (b"a",)),
    ("raw_read_byte", ()),
])
def test_file_objects_without_the_method(t, function, args):
    result = getattr(t, function)(object(), *args)
    assert result[0] < 0 and type(result[1]) is AttributeError


@pytest.mark.clr
def test_operations_on_a_closed_file_report_its_error(t):
    stream = io.BytesIO(b"abc")
    stream.close()
    for result in (t.raw_write(stream, b"x"), t.raw_read(stream, 1)[:2], t.raw_seek(stream, 0, 0),
                   t.raw_tell(stream), t.raw_flush(stream)):
        assert result[0] == -1 and type(result[1]) is ValueError


@pytest.mark.clr
@pytest.mark.parametrize("source, target", [
    (lambda: io.BytesIO(bytes(range(256)) * 40), BufferStream),
    (lambda: BufferStream(bytes(range(256)) * 40), io.BytesIO),
])
@pytest.mark.parametrize("chunk", [1, 1000, 65536])
def test_copying_between_file_objects(t, source, target, chunk):
    src, dst = source(), target()
    assert t.copy_stream(src, dst, chunk) == 10240
    assert dst.getvalue() == bytes(range(256)) * 40


@pytest.mark.clr
def test_copying_continues_partial_writes(t):
    class Trickle(io.BytesIO):
        def write(self, b):
            return io.BytesIO.write(self, bytes(b[:1]))

    dst = Trickle()
    assert t.copy_stream(io.BytesIO(b"abcdef"), dst, 4) == 6
    assert dst.getvalue() == b"abcdef"


@pytest.mark.clr
def test_python_errors_inside_file_objects_reach_the_managed_side(t):
    class Broken(io.BytesIO):
        def readinto(self, b):
            raise ZeroDivisionError("broken source")

    with pytest.raises(RuntimeError) as caught:
        t.copy_stream(Broken(b"abc"), io.BytesIO(), 4)
    text = str(caught.value)
    assert text.startswith(PYTHON_ERROR) and "ZeroDivisionError: broken source" in text
    assert "Traceback" in text


@pytest.mark.clr
def test_file_objects_keep_their_reference_counts(t, stream):
    with refs_unchanged(stream):
        t.raw_read(stream, 3)
        t.raw_write(stream, b"xy")
        t.raw_length(stream)
        t.raw_readable(stream)
        t.raw_close(stream)
