"""`_StreamWrapper` over a managed in-memory stream, the stream converter and
the buffer view `_ShlBufferView`.

The test module interop_probe builds `_wrpgen._interop` over the assembly
"Tovrin.Testing.Interop"; its stream factories create managed streams there
(flags: 1 read, 2 write, 4 seek; `max_read` caps what one managed "Read"
delivers) and wrap them as `_StreamWrapper`.
"""
import io
import re
import sys
import types

import pytest

import standin
import interop_probe as probe

ASM = "Tovrin.Testing.Interop"
STREAM_HOST = "Tovrin.WrpGen.Interop.SiApiStream"
interop = probe._wrpgen._interop
StreamWrapper = interop._StreamWrapper
ShlBufferView = interop._ShlBufferView

CLOSED = "I/O operation on closed stream"
NOT_SEEKABLE = "the operation supported only for seekable inner streams. the inner stream is not seekable"
CANSEEK_RAISED = ("the operation supported only for seekable inner streams. "
                  "an exception was thrown during 'CanSeek' check")


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def convert_stream(obj):
    return probe.convert("stream", obj)


def stream(data=b"", flags=7, max_read=0):
    return probe.new_stream(data, flags, max_read)


def fresh_log():
    standin.reset()
    standin.log()


def calls(member):
    """The decoded arguments after the handle of each logged stream call."""
    found = []
    for line in standin.log_lines():
        match = re.search(r"SiApiStream::%s\((.*)\)$" % member, line)
        if match:
            found.append(match.group(1).split(", ")[1:])
    return found


def read_counts():
    return [int(args[-1]) for args in calls("Read")]


# ---- reading ---------------------------------------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("args", [(), (None,), (-5,)])
def test_read_without_a_size_reads_to_the_end(args):
    s = stream(b"0123456789", max_read=3)
    s.seek(2)
    assert s.read(*args) == b"23456789"
    assert s.read() == b""


def test_read_zero_makes_one_read_of_nothing():
    s = stream(b"abc")
    fresh_log()
    assert s.read(0) == b""
    assert read_counts() == [0]


def test_read_with_a_size_makes_a_single_read():
    s = stream(b"abcdef", max_read=2)
    s.seek(2)
    fresh_log()
    assert s.read(10) == b"cd"  # what one managed call delivered
    assert read_counts() == [10]


def test_reading_to_the_end_grows_the_buffer_in_steps():
    data = bytes(range(256)) * 39 + b"0123456789ABCDEF"  # 10000 bytes
    s = stream(data)
    fresh_log()
    assert s.read() == data
    # Buffers of 1024, 5120, 9216 and 27648 bytes; the last read finds the end.
    assert read_counts() == [1024, 4096, 4096, 18432, 17648]


@pytest.mark.clr
def test_readall_and_read_of_an_empty_stream():
    assert stream(b"xyz").readall() == b"xyz"
    assert stream().read() == b""


@pytest.mark.parametrize("max_read", [0, 1])
def test_readline_gives_back_what_it_read_ahead(max_read):
    s = stream(b"ab\ncd", max_read=max_read)
    fresh_log()
    assert s.readline() == b"ab\n"
    assert s.tell() == 3
    if max_read == 0:
        assert calls("Seek") == [["-2", "1"]]
    assert s.readline() == b"cd"
    assert s.readline() == b""


@pytest.mark.clr
@pytest.mark.parametrize("limit, expected", [(2, b"ab"), (3, b"ab\n"), (0, b""), (None, b"ab\n")])
def test_readline_limit(limit, expected):
    s = stream(b"ab\ncd")
    assert s.readline(limit) == expected
    assert s.tell() == len(expected)


@pytest.mark.clr
def test_long_lines_grow_the_line_buffer():
    lines = [b"x" * 3000 + b"\n", b"y" * 20000 + b"\n", b"tail"]
    s = stream(b"".join(lines), max_read=700)
    assert [s.readline() for _ in range(4)] == lines + [b""]


@pytest.mark.clr
def test_readlines_and_iteration_give_lines():
    data = b"one\ntwo\n\nthree"
    expected = [b"one\n", b"two\n", b"\n", b"three"]
    assert stream(data).readlines() == expected
    assert stream(data).readlines(None) == expected
    assert list(stream(data)) == expected
    assert stream(data).readlines(1) == [b"one\n"]
    assert stream(data).readlines(5) == [b"one\n", b"two\n"]


@pytest.mark.clr
def test_line_reading_needs_a_seekable_stream():
    s = stream(b"a\nb", flags=3)
    for attempt in (s.readline, s.readlines, lambda: iter(s)):
        with pytest.raises(TypeError, match=re.escape(NOT_SEEKABLE)):
            attempt()
    assert s.read() == b"a\nb"  # nothing was consumed


def test_a_failing_seekable_check_is_chained():
    s = stream(b"a\nb")
    standin.script_raise(ASM, STREAM_HOST, "CanSeek", "System.IO.IOException", "disk gone")
    with pytest.raises(TypeError) as raised:
        s.readline()
    assert str(raised.value) == CANSEEK_RAISED
    assert isinstance(raised.value.__cause__, RuntimeError)
    assert "disk gone" in str(raised.value.__cause__)


@pytest.mark.clr
def test_readinto():
    s = stream(b"abcdef")
    target = bytearray(4)
    assert s.readinto(target) == 4 and target == bytearray(b"abcd")
    assert s.readinto(memoryview(target)[1:]) == 2 and target == bytearray(b"aef" + b"d")
    assert s.readinto(bytearray()) == 0


def test_readinto_stops_at_a_short_read():
    s = stream(b"abcdef", max_read=4)
    target = bytearray(6)
    fresh_log()
    assert s.readinto(target) == 4
    assert read_counts() == [6]


@pytest.mark.clr
@pytest.mark.parametrize("target, message", [
    (b"abc", "readinto argument must be read-write bytes-like object, not 'bytes'"),
    (None, "readinto argument must be read-write bytes-like object, not 'None'"),
    ("abc", "readinto argument must be read-write bytes-like object, not 'str'"),
    (memoryview(bytearray(8))[::2], "readinto argument must be read-write contiguous buffer, not 'memoryview'"),
])
def test_readinto_refuses(target, message):
    with pytest.raises(TypeError, match="^%s$" % re.escape(message)):
        stream(b"abc").readinto(target)


def test_a_managed_read_error_propagates():
    s = stream(b"abc")
    standin.script_raise(ASM, STREAM_HOST, "Read", "System.IO.IOException", "bad sector")
    for attempt in (s.read, lambda: s.read(2), s.readline, lambda: s.readinto(bytearray(2))):
        with pytest.raises(RuntimeError, match="bad sector"):
            attempt()


def test_a_read_count_beyond_the_request_is_refused():
    s = stream(b"abc")
    standin.script_result(ASM, STREAM_HOST, "Read", 99)
    with pytest.raises(OSError, match="invalid length 99"):
        s.read(2)


# ---- writing, seeking, truncating ------------------------------------------------------

@pytest.mark.clr
def test_write_and_contents():
    s = stream()
    assert s.write(b"hello ") == 6
    assert s.write(bytearray(b"big ")) == 4
    assert s.write(memoryview(b"xworld")[1:]) == 5
    assert probe.stream_contents(s) == b"hello big world"
    assert s.tell() == 15


def test_write_of_nothing_makes_one_call():
    s = stream(b"abc")
    fresh_log()
    assert s.write(b"") == 0
    assert [args[-1] for args in calls("Write")] == ["0"]


@pytest.mark.clr
@pytest.mark.parametrize("data, message", [
    ("text", "write argument must be bytes-like object, not 'str'"),
    (None, "write argument must be bytes-like object, not 'None'"),
    (memoryview(b"abcdef")[::2], "write argument must be contiguous buffer, not 'memoryview'"),
])
def test_write_refuses(data, message):
    with pytest.raises(TypeError, match="^%s$" % re.escape(message)):
        stream().write(data)


@pytest.mark.clr
def test_writelines_stops_at_the_first_failure():
    s = stream()
    assert s.writelines([b"a", b"b"]) is None
    with pytest.raises(TypeError):
        s.writelines(iter([b"c", "d", b"e"]))
    assert probe.stream_contents(s) == b"abc"


@pytest.mark.clr
def test_seek_and_tell():
    s = stream(b"0123456789")
    assert s.seek(4) == 4
    assert s.seek(2, 1) == 6
    assert s.seek(-1, 2) == 9  # passed on unchanged
    assert s.read() == b"9"
    assert s.tell() == 10


@pytest.mark.clr
@pytest.mark.parametrize("args, message", [
    ((-1,), "negative seek value -1"),
    ((0, 3), "invalid whence (3, should be 0, 1 or 2)"),
])
def test_seek_arguments_are_checked_first(args, message):
    s = stream(b"abc")
    s.close()
    with pytest.raises(ValueError, match="^%s$" % re.escape(message)):
        s.seek(*args)


def test_seek_with_a_negative_whence_reaches_the_managed_side():
    fresh_log()
    with pytest.raises(RuntimeError, match="Invalid seek origin"):
        stream(b"abc").seek(0, -1)
    assert calls("Seek") == [["0", "-1"]]


@pytest.mark.parametrize("args, passed", [((), ["1", "0"]), ((None,), ["1", "0"]), ((5,), ["0", "5"])])
def test_truncate_passes_flag_and_size(args, passed):
    s = stream(b"0123456789")
    s.seek(3)
    fresh_log()
    expected = 5 if args == (5,) else 3
    assert s.truncate(*args) == expected
    assert calls("SetLength") == [passed]
    assert probe.stream_contents(s) == b"0123456789"[:expected]


@pytest.mark.clr
@pytest.mark.parametrize("args, error, message", [
    (("5",), TypeError, "argument should be integer or None, not 'str'"),
    ((1, 2), TypeError, "truncate() takes at most 1 argument (2 given)"),
    ((2 ** 70,), OverflowError, None),
])
def test_truncate_refuses(args, error, message):
    with pytest.raises(error) as raised:
        stream(b"abc").truncate(*args)
    if message:
        assert str(raised.value) == message


@pytest.mark.clr
def test_read_argument_errors():
    s = stream(b"abc")
    with pytest.raises(TypeError, match=re.escape("read() takes at most 1 argument (2 given)")):
        s.read(1, 2)
    with pytest.raises(TypeError, match="argument should be integer or None, not 'float'"):
        s.read(1.5)
    with pytest.raises(TypeError, match="argument should be integer or None, not 'str'"):
        s.readline("1")


# ---- capabilities, closing, context manager -------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("flags", [1, 2, 4, 7, 0])
def test_capabilities_follow_the_managed_stream(flags):
    s = stream(flags=flags)
    assert (s.readable(), s.writable(), s.seekable()) == (bool(flags & 1), bool(flags & 2), bool(flags & 4))
    assert s.isatty() is False


def test_close_is_once_and_final():
    s = stream(b"abc")
    fresh_log()
    assert s.closed is False
    assert s.close() is None
    assert s.close() is None
    assert len(calls("Close")) == 1
    assert s.closed is True
    standin.reset()
    for method, args in [("read", ()), ("readall", ()), ("readline", ()), ("readlines", ()), ("tell", ()),
                         ("seek", (0,)), ("truncate", ()), ("write", (b"x",)), ("writelines", ([],)),
                         ("readinto", (bytearray(1),)), ("flush", ()), ("readable", ()), ("writable", ()),
                         ("seekable", ()), ("isatty", ())]:
        with pytest.raises(ValueError, match="^%s$" % CLOSED):
            getattr(s, method)(*args)
    with pytest.raises(ValueError, match=CLOSED):
        iter(s)
    assert standin.log_lines() == []  # nothing reached the managed side


@pytest.mark.clr
def test_fileno_is_never_supported():
    s = stream()
    for _ in range(2):
        with pytest.raises(ValueError, match="^fileno method is not supported$"):
            s.fileno()
        s.close()


def test_a_failing_close_still_closes():
    s = stream(b"abc")
    standin.script_raise(ASM, STREAM_HOST, "Close", "System.IO.IOException", "flush failed")
    with pytest.raises(RuntimeError, match="flush failed"):
        s.close()
    assert s.closed is True
    assert s.close() is None


def test_context_manager_disposes_once_and_never_suppresses():
    s = stream(b"abc")
    fresh_log()
    with pytest.raises(KeyError):
        with s as entered:
            assert entered is s
            raise KeyError("inside")
    assert s.closed is True
    assert len([line for line in standin.log_lines() if "ObjectHost::Dispose(" in line]) == 1
    with pytest.raises(ValueError, match=CLOSED):
        s.read()


def test_a_managed_flush_error_propagates():
    s = stream()
    standin.script_raise(ASM, STREAM_HOST, "Flush", "System.IO.IOException", "device full")
    with pytest.raises(RuntimeError, match="device full"):
        s.flush()
    standin.reset()
    assert s.flush() is None


@pytest.mark.clr
def test_a_stream_closed_through_another_wrapper():
    s = stream(b"abc")
    other = probe.stream_round_trip(s)
    s.close()
    assert other.closed is False  # a wrapper knows of its own close only
    assert (other.readable(), other.writable(), other.seekable()) == (False, False, False)
    assert other.flush() is None  # nothing to flush, open or closed
    for attempt in (lambda: other.read(1), other.tell, lambda: other.write(b"x"), lambda: other.seek(0)):
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ObjectDisposedException\): "
                                               r"Cannot access a closed Stream.$"):
            attempt()


@pytest.mark.clr
@pytest.mark.parametrize("action, error", [
    (lambda s: s.seek(0, -1), "System.ArgumentException): Invalid seek origin."),
    (lambda s: s.seek(-5, 1), "System.IO.IOException): "
                              "An attempt was made to move the position before the beginning of the stream."),
    (lambda s: s.seek(2 ** 31), "System.ArgumentOutOfRangeException): "
                                "Stream length must be non-negative and less than 2^31 - 1 - origin.\n"
                                "Parameter name: offset"),
    (lambda s: s.truncate(-1), "System.ArgumentOutOfRangeException): "
                               "Stream length must be non-negative and less than 2^31 - 1 - origin.\n"
                               "Parameter name: value"),
    (lambda s: (s.seek(2 ** 31 - 2), s.write(b"xyz")), "System.IO.IOException): Stream was too long."),
    (lambda s: probe.new_stream(b"", 5, 0).write(b"x"), "System.NotSupportedException): "
                                                         "Stream does not support writing."),
])
def test_managed_stream_errors(action, error):
    s = stream(b"abc")
    with pytest.raises(RuntimeError) as raised:
        action(s)
    assert str(raised.value) == "Proxy error(" + error


# ---- the io module over the wrapper ---------------------------------------------------

@pytest.mark.clr
def test_buffered_and_text_readers_over_the_wrapper():
    s = stream("grüße\nzwei\n".encode("utf-8"), max_read=5)
    with io.TextIOWrapper(io.BufferedReader(s, buffer_size=8), encoding="utf-8") as text:
        assert text.readline() == "grüße\n"
        assert text.read() == "zwei\n"
    assert s.closed is True


@pytest.mark.clr
def test_buffered_random_and_text_writer_over_the_wrapper():
    s = stream()
    text = io.TextIOWrapper(io.BufferedRandom(s), encoding="utf-8", newline="")
    text.write("first\r\nsecond")
    text.flush()
    assert probe.stream_contents(s) == b"first\r\nsecond"
    text.seek(0)
    assert text.read() == "first\r\nsecond"
    text.close()
    assert s.closed is True


# ---- the cast protocol of the stream kind ---------------------------------------------

@pytest.mark.clr
def test_stream_casts():
    s = stream()
    assert StreamWrapper._is_assignable(s) is True
    assert StreamWrapper._is_assignable(None) is False
    result = StreamWrapper._cast_as(s)
    assert result.success is True and type(result.item) is StreamWrapper and result.item == s
    assert str(StreamWrapper._type_of()) == "System.IO.Stream"
    full_name = "%s.%s" % (StreamWrapper.__module__, StreamWrapper.__name__)
    message = "_reinterpret_obj() expects a .Net Object argument, got a %s object" % full_name
    with pytest.raises(TypeError, match="^%s$" % re.escape(message)):
        StreamWrapper._reinterpret_obj(s)


def test_a_stream_cast_the_managed_side_refuses():
    standin.script_result(ASM, STREAM_HOST, "btp_CastTo", 0)
    result = StreamWrapper._cast_to(None)
    assert (result.success, result.item) == (False, None)


@pytest.mark.clr
def test_the_type_cannot_be_constructed():
    with pytest.raises(TypeError, match="type has no available constructor"):
        StreamWrapper()
    with pytest.raises(TypeError):
        ShlBufferView()


# ---- the stream converter ---------------------------------------------------------------

class RawFile(io.RawIOBase):
    pass


@pytest.mark.clr
def test_converter_kinds():
    s = stream()
    raw = RawFile()
    buffered = io.BytesIO(b"x")
    assert convert_stream(None) == (0, 0)
    assert convert_stream(s) == (0, probe.handle_of(s))
    assert convert_stream(raw) == (2, raw)
    assert convert_stream(buffered) == (2, buffered)


@pytest.mark.clr
def test_results_give_back_the_same_stream_or_file():
    s = stream(b"abc")
    buffered = io.BytesIO()
    assert probe.stream_round_trip(None) is None
    assert probe.stream_round_trip(buffered) is buffered
    back = probe.stream_round_trip(s)
    assert type(back) is StreamWrapper and back == s and back is not s
    assert back.read() == b"abc"


@pytest.fixture
def streva(monkeypatch):
    """A stand-in `tovrin.streva` whose BufferStream is a plain class."""
    module = types.ModuleType("tovrin.streva")

    class BufferStream:
        pass

    module.BufferStream = BufferStream
    monkeypatch.setitem(sys.modules, "tovrin.streva", module)
    return module


@pytest.mark.clr
def test_converter_with_buffer_streams(streva):
    buffer_stream = streva.BufferStream()
    assert convert_stream(buffer_stream) == (2, buffer_stream)
    for refused, name in [("text", "str"), (io.StringIO(), "_io.StringIO"), (5, "int")]:
        with pytest.raises(TypeError, match="^can't build Stream from '%s'$" % name):
            convert_stream(refused)


@pytest.mark.clr
def test_converter_without_buffer_streams_fails_with_the_import_error(monkeypatch):
    monkeypatch.setitem(sys.modules, "tovrin.streva", None)
    with pytest.raises(ImportError):
        convert_stream("text")
    assert convert_stream(io.BytesIO())[0] == 2  # found before the package is needed


# ---- the buffer view --------------------------------------------------------------------

@pytest.mark.clr
def test_buffer_view_requests():
    probe.lent_fill(b"0123456789abcdef")
    read_only = probe.lend_view(1)
    with pytest.raises(BufferError):
        probe.request_buffer(read_only, True)
    assert probe.request_buffer(read_only, False) == 16
    with memoryview(read_only) as view:
        assert view.readonly and view.format == "B" and view.tobytes() == b"0123456789abcdef"

    writable = probe.lend_view(0)
    assert probe.request_buffer(writable, True) == probe.request_buffer(writable, False) == 16
    with memoryview(writable) as view:
        assert not view.readonly
        view[0:2] = b"XY"
    assert io.BytesIO(b"zz").readinto(writable) == 2
    assert probe.lent_bytes() == b"zz23456789abcdef"
    assert probe.lent_bytes() == bytes(read_only)
    assert not hasattr(ShlBufferView, "_tovrin_clr_host")
    assert not hasattr(ShlBufferView, "_tovrin_clr_castable_obj")


@pytest.mark.clr
def test_a_revoked_view_no_longer_reaches_the_memory():
    view = probe.lend_view(0)
    assert probe.revoke_view(view) is None
    with pytest.raises(ValueError):
        memoryview(view)


@pytest.mark.clr
def test_revoking_a_view_that_is_still_exported_fails():
    view = probe.lend_view(0)
    kept = memoryview(view)
    with pytest.raises(BufferError):
        probe.revoke_view(view)
    kept.release()
    with pytest.raises(ValueError):
        memoryview(view)


# ---- a stream kind that cannot bind ----------------------------------------------------

def test_an_unbound_stream_member_makes_the_kind_unusable(isolated):
    result = isolated("""
        import io, standin
        standin.hide("Tovrin.Testing.Interop", "Tovrin.WrpGen.Interop.SiApiStream", "Read")
        import interop_probe as probe
        w = probe._wrpgen._interop._StreamWrapper
        for attempt in (w, lambda: w._is_assignable(None), lambda: probe.new_stream(b"", 7, 0)):
            try:
                attempt()
            except TypeError as e:
                print("TypeError:", e)
        print(probe.convert("stream", io.BytesIO())[0])
    """)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert len(lines) == 4
    for line in lines[:3]:
        assert "Method 'Read' not found" in line and "SiApiStream" in line
    assert lines[3] == "2"
