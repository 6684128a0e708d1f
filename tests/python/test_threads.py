"""The generated modules used by many Python threads at once.

Eight threads start together and, until the time is up, run every workload
below in a shuffled order: documents written and read through the builder,
typed arrays and lists of both modules indexed, sliced, iterated, sorted and
assigned, the drawing value structures computed and cast, pens, fonts,
matrices and paths called with Python sequences that the managed side reads
item by item, enumerations, property round trips, errors raised and caught,
and objects made in one thread and dropped in another. Part of the objects are
shared by all threads, part are each thread's own.

The interpreter lock serialises the Python code, and the native code keeps it
for the whole of a call, except where the managed side calls back into Python
(the item readers of a Python sequence, the writes of a Python stream): there
another thread runs in the middle of the call. The switch interval is made
tiny so that the threads interleave densely. What is checked: no crash, no
result of the wrong value or type, no shared object left half-written, no
unexpected exception in any thread, and no managed object left alive.

TOVRIN_THREADS_SECONDS sets how long the threads run (a long run: 60)."""

import gc
import io
import os
import queue
import random
import re
import sys
import threading
import time
import traceback
import uuid

import pytest

import interop_probe as p
import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import collection

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

THREADS = 8
SECONDS = float(os.environ.get("TOVRIN_THREADS_SECONDS") or 2.0)
# Paragraphs each thread adds to the shared document: its text is read whole
# many times, so it must not grow without end in a long run.
SHARED_WRITES = 150

SG, CG = scrivel._wrpgen._generic, canvix._wrpgen._generic
d2 = canvix.drawing2d
Color, Point, PointF, Size, SizeF, Rectangle, RectangleF = (
    canvix.Color, canvix.Point, canvix.PointF, canvix.Size, canvix.SizeF, canvix.Rectangle, canvix.RectangleF)
TAG = re.compile(r"^t(\d)\.(\d+)$")


# kind: (its Python type, the managed sequence type, its element type)
SEQUENCES = {
    "strings": (SG._ArrayWrapper_CBE911FC, "System.String[]", "System.String"),
    "nodes": (SG._ArrayWrapper_835DB32F, "Tovrin.Scrivel.Node[]", "Tovrin.Scrivel.Node"),
    "fields": (SG._IListWrapper_B603EEB6, "System.Collections.Generic.List`1[Tovrin.Scrivel.Fields.Field]",
               "Tovrin.Scrivel.Fields.Field"),
    "ints": (CG._ArrayWrapper_A4A29720, "System.Int32[]", "System.Int32"),
    "colours": (CG._ArrayWrapper_ADFCB9C9, "System.Drawing.Color[]", "System.Drawing.Color"),
    "points": (CG._ArrayWrapper_2A1D6ECF, "System.Drawing.PointF[]", "System.Drawing.PointF"),
    "rectangles": (CG._ArrayWrapper_37056592, "System.Drawing.RectangleF[]", "System.Drawing.RectangleF"),
    "guids": (CG._ArrayWrapper_59F49626, "System.Guid[]", "System.Guid"),
    "byte arrays": (CG._ArrayWrapper_8A028265, "System.Byte[][]", "System.Byte[]"),
}


def sequence(kind, count):
    """A new managed sequence of the kind holding `count` new items."""
    python_type, managed, element = SEQUENCES[kind]
    return p.wrap(python_type, standin.new_sequence(managed, element, count))


def paragraph():
    return p.wrap(scrivel.Paragraph, standin.new_object("Tovrin.Scrivel.Paragraph"))


def expect(error, call, text):
    """Runs the call, which must raise `error` with `text` in its message."""
    try:
        call()
    except error as raised:
        if text not in str(raised):
            raise AssertionError("%s raised with %r, expected %r in it" % (error.__name__, str(raised), text))
        return
    raise AssertionError("no %s (%s)" % (error.__name__, text))


class Slow:
    """A Python sequence the managed side reads item by item through the
    module's item readers. Reading its first item gives the other threads
    their turn in the middle of the managed call; reading item `fail` raises."""

    def __init__(self, items, fail=None):
        self.items, self.fail = items, fail

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        if index == 0:
            time.sleep(0)
        if index == self.fail:
            raise ValueError("unreadable item %d" % index)
        return self.items[index]


class SlowStream(io.RawIOBase):
    """A Python file that gives the other threads their turn on every write."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, data):
        time.sleep(0)
        self.data += data
        return len(data)


class Shared:
    """The objects every thread uses, with what each thread did to them."""

    def __init__(self):
        self.document = scrivel.Document()
        self.builder = scrivel.DocumentBuilder(self.document)
        self.tags = [[] for _ in range(THREADS)]      # what each thread wrote with the builder
        self.strings = sequence("strings", THREADS)   # slot i written by thread i only
        self.last_string = ["s%d" % i for i in range(THREADS)]
        self.ints = sequence("ints", THREADS)         # slot i always holds i modulo THREADS
        self.last_int = list(range(THREADS))
        self.fields = sequence("fields", 4)           # only read
        self.field_items = list(self.fields)
        self.variables = collection(scrivel.VariableCollection, "System.String", 3)   # only read
        self.colours = [Color(255, i, 2 * i, 3 * i) for i in range(THREADS)]
        self.pen = canvix.Pen(Color(1, 2, 3, 4))
        # Exact in single precision, so that a pattern reads back as it was given.
        self.patterns = [[i + 1.0, (i + 1) / 2.0, 0.25] for i in range(THREADS)]
        self.matrix = d2.Matrix()
        self.path = d2.GraphicsPath()
        self.family = canvix.FontFamily("Arial")
        self.font = canvix.Font(self.family, 12)
        self.handoff = queue.Queue()


class Worker:
    """One thread's own state."""

    def __init__(self, index):
        self.index = index
        self.rng = random.Random(index)
        self.step = 0


# ---- the document module --------------------------------------------------------------

def check_shared_text(text, me_tag=None):
    parts = text.split("\r")
    # Every paragraph but the last holds one tag; the last is the builder's empty one.
    assert parts[-2:] == ["", ""], parts[-3:]
    assert all(TAG.match(part) for part in parts[:-2]), [part for part in parts[:-2] if not TAG.match(part)][:3]
    if me_tag is not None:
        assert me_tag in parts


def shared_document(s, me):
    tags = s.tags[me.index]
    tag = None
    if len(tags) < SHARED_WRITES:
        tag = "t%d.%d" % (me.index, len(tags))
        s.builder.writeln(tag)                      # one call: one run and one new paragraph
        tags.append(tag)
    check_shared_text(s.document.get_text(), tag)
    body = s.document.first_section.body
    paragraphs = body.paragraphs
    assert paragraphs.count >= len(tags) + 1
    first = paragraphs[0]
    assert type(first) is scrivel.Paragraph
    runs = first.runs
    assert runs.count <= 1 and (runs.count == 0 or TAG.match(runs[0].text))
    for count, node in enumerate(paragraphs):        # a snapshot: others' writes do not show
        assert type(node) is scrivel.Node and type(node.as_paragraph()) is scrivel.Paragraph
        if count == 5:
            break
    assert [type(section) for section in s.document.sections] == [scrivel.Node]
    assert body.child_nodes.count >= len(tags) + 1
    assert type(s.builder.current_paragraph) is scrivel.Paragraph
    s.document.page_color = s.colours[me.index]
    assert s.document.page_color in s.colours
    if me.step % 7 == 0:
        stream = SlowStream()
        assert type(s.document.save(stream, scrivel.SaveFormat.TEXT)) is scrivel.saving.SaveOutputParameters
        check_shared_text(stream.data.decode("utf-8").replace("\r\n", "\r"))


def private_document(s, me):
    document = scrivel.Document()
    builder = scrivel.DocumentBuilder(document)
    own = "a%d·%d" % (me.index, me.step)
    builder.write(own)
    builder.bold = me.index % 2 == 0
    builder.writeln("βeta")
    assert builder.bold is (me.index % 2 == 0)
    builder.bold = False
    builder.write("c")
    assert document.get_text() == own + "βeta\rc\r"
    paragraphs = document.first_section.body.paragraphs
    assert paragraphs.count == 2
    runs = paragraphs[0].runs
    assert [runs[i].text for i in range(runs.count)] == [own, "βeta"]
    nodes = list(paragraphs)
    assert [node.get_text() for node in nodes] == [own + "βeta\r", "c\r"]
    node = nodes[1]
    assert type(scrivel.Paragraph._cast_to(node).item) is scrivel.Paragraph
    assert scrivel.Run._cast_to(node).success is False
    cast = scrivel.Run._cast_as(node)
    assert cast.success is True and cast.item is None
    assert node.as_run() is None and type(node.as_paragraph()) is scrivel.Paragraph
    assert type(document.clone()) is scrivel.Document
    builder.font.size = 10 + me.index
    assert builder.font.size == 10.0 + me.index
    colour = s.colours[me.index]
    document.page_color = colour
    assert document.page_color == colour
    run = scrivel.Run(document)
    run.text = own * 3
    assert run.text == own * 3 and run.get_text() == own * 3
    stream = io.BytesIO()
    document.save(stream, scrivel.SaveFormat.TEXT)
    assert stream.getvalue() == (own + "βeta\r\nc\r\n").encode("utf-8")
    expect(IndexError, lambda: paragraphs[2], "list index out of range")
    expect(RuntimeError, lambda: scrivel.DocumentBuilder(None), "ArgumentNullException")
    expect(TypeError, lambda: document.protect(True), "can't build")
    expect(TypeError, lambda: setattr(run, "text", 5), "can't build String from 'int'")


def scrivel_sequences(s, me):
    i = me.index
    value = "t%d.%d" % (i, me.step)
    s.strings[i] = value
    s.last_string[i] = value
    for slot, item in enumerate(s.strings[:]):
        assert type(item) is str and (item == "s%d" % slot or item.startswith("t%d." % slot)), (slot, item)
    assert s.strings[::-1][THREADS - 1 - i] == value and value in s.strings and s.strings.index(value) == i
    assert len(list(s.strings)) == THREADS

    assert len(s.fields) == 4 and s.fields[:] == s.field_items
    assert all(type(item) is scrivel.fields.Field for item in s.fields)
    assert s.fields.index(s.field_items[2]) == 2 and s.field_items[3] in s.fields
    assert [s.variables[k] for k in range(3)] == ["s0", "s1", "s2"]
    expect(IndexError, lambda: s.fields[4], "list index out of range")

    words = ["w%d" % me.rng.randrange(1000) for _ in range(6)]
    own = sequence("strings", 6)
    own[:] = words
    own.sort()
    assert own[:] == sorted(words)
    own.sort(reverse=True)
    assert list(own) == sorted(words, reverse=True)
    own[1:3] = ["ü", "x"]
    assert own[1] == "ü" and own[-1] == sorted(words)[0]
    expect(TypeError, lambda: own.__setitem__(0, 5), "can't build String from 'int'")
    expect(ValueError, lambda: own.__delitem__(0), "elements removing not supported")

    nodes = sequence("nodes", 3)
    made = [paragraph() for _ in range(3)]
    nodes[:] = made
    assert nodes[:] == made and all(type(node) is scrivel.Node for node in nodes)
    expect(RuntimeError, nodes.sort, "InvalidOperationException")

    fields = sequence("fields", 3)
    mirror = list(fields)
    fields.append(s.field_items[0])
    mirror.append(s.field_items[0])
    fields.extend(item for item in Slow(list(s.field_items[1:3])))
    mirror.extend(s.field_items[1:3])
    fields.insert(1, s.field_items[3])
    mirror.insert(1, s.field_items[3])
    assert fields.pop(0) == mirror.pop(0)
    fields.remove(s.field_items[1])
    mirror.remove(s.field_items[1])
    del fields[-1]
    del mirror[-1]
    assert fields[:] == mirror and len(fields) == len(mirror)

    variables = collection(scrivel.VariableCollection, "System.String", 2)
    variables[1] = value
    assert variables[1] == value and variables[0] == "s0"


# ---- the drawing module ------------------------------------------------------------------

def canvix_sequences(s, me):
    i = me.index
    value = i + THREADS * me.rng.randrange(1, 10 ** 6)
    s.ints[i] = value
    s.last_int[i] = value
    read = s.ints[:]
    assert all(type(v) is int and v % THREADS == slot for slot, v in enumerate(read)), read
    assert s.ints[i] == value and sum(1 for _ in s.ints) == THREADS

    numbers = [me.rng.randrange(-2 ** 31, 2 ** 31) for _ in range(8)]
    own = sequence("ints", 8)
    own[:] = numbers
    own.sort()
    assert own[:] == sorted(numbers)
    own[::2] = [1, 2, 3, 4]
    assert own[0:7:2] == [1, 2, 3, 4] and own.count(3) >= 1
    expect(OverflowError, lambda: own.__setitem__(0, 2 ** 31), "value too big to convert to 'Int32'")
    expect(TypeError, lambda: own.__setitem__(0, "1"), "can't build 'Int32' from 'str'")

    colours = sequence("colours", 4)
    colours[:] = s.colours[:4]
    assert colours[:] == s.colours[:4] and all(type(c) is Color for c in colours)
    assert colours.index(s.colours[2]) == 2 and s.colours[3] in colours
    colours[0] = s.colours[i]
    assert list(colours)[0] == s.colours[i]
    expect(RuntimeError, colours.sort, "InvalidOperationException")
    expect(TypeError, lambda: colours.__setitem__(0, "red"), "argument should be Color, not 'str'")

    points = sequence("points", 3)
    points[1] = PointF(i, 0.5)
    assert points[1] == PointF(i, 0.5) and type(points[0]) is PointF
    rectangles = sequence("rectangles", 2)
    rectangles[:] = [RectangleF(i, 1, 2, 3), RectangleF(0.5, 0, 1, 1)]
    assert rectangles[::-1] == [RectangleF(0.5, 0, 1, 1), RectangleF(i, 1, 2, 3)]
    expect(TypeError, lambda: rectangles.__setitem__(0, (1, 2, 3, 4)), "argument should be RectangleF")

    guids = sequence("guids", 2)
    own_guid = uuid.UUID(int=me.rng.getrandbits(128))
    guids[0] = own_guid
    assert guids[0] == own_guid and type(guids[1]) is uuid.UUID
    blobs = sequence("byte arrays", 2)
    blobs[1] = bytes([i]) * 5
    assert blobs[1] == bytearray([i]) * 5 and blobs[0] == bytearray(b"\x00\x01\x02")


def values(s, me):
    i = me.index
    colour = Color(i, 10, 20, 30)
    assert (colour.a, colour.r, colour.g, colour.b) == (i, 10, 20, 30)
    assert Color.from_argb(colour.to_argb()) == Color.from_argb(i, 10, 20, 30)
    assert Color.from_argb(9, colour) == Color(9, 10, 20, 30)
    assert Color.red == Color.from_name("Red") and Color.red is not Color.red
    assert Point.add(Point(i, 2), Size(3, 4)) == Point(i + 3, 6)
    assert PointF.subtract(PointF(i, 2), SizeF(0.5, 1)) == PointF(i - 0.5, 1)
    point = Point(i, i)
    point.offset(1, 2)
    assert (point.x, point.y) == (i + 1, i + 2)
    rectangle = RectangleF(i, 2, 3, 4)
    rectangle.inflate(1, 1)
    assert (rectangle.x, rectangle.y, rectangle.width, rectangle.height) == (i - 1, 1, 5, 6)
    assert Rectangle.intersect(Rectangle(0, 0, 4 + i, 4), Rectangle(2, 2, 4, 4)) == Rectangle(2, 2, min(4, 2 + i), 2)
    assert RectangleF.union(RectangleF(0, 0, 1, 1), RectangleF(i, i, 1, 1)) == RectangleF(0, 0, i + 1, i + 1)
    assert Rectangle.round(RectangleF(0.4, 0.6, 1.5, 2.5)) == Rectangle(0, 1, 2, 2)
    assert SizeF(1.5, i).to_point_f() == PointF(1.5, i)
    boxed = colour._as_uni_obj()
    assert Color._reinterpret_obj(boxed) == colour
    assert Color._cast_to(boxed).item == colour and Point._cast_to(boxed).success is False
    expect(TypeError, lambda: Point(1.5), "integer or \"Size\" is required")
    expect(TypeError, lambda: Point.round(Point(1, 2)), "argument should be PointF")
    expect(RuntimeError, lambda: Color.from_argb(1, 256, 0, 0), "Value of '256' is not valid for 'red'")

    # Enumerations: IntEnum members in, plain ints out.
    assert scrivel.NodeType(int(scrivel.NodeType.PARAGRAPH)) is scrivel.NodeType.PARAGRAPH
    assert scrivel.Node.node_type_to_string(scrivel.NodeType.RUN) is None
    path = d2.GraphicsPath(d2.FillMode.WINDING)
    path.fill_mode = d2.FillMode(i % 2)
    assert path.fill_mode == i % 2 and type(path.fill_mode) is int
    style = canvix.FontStyle.BOLD | canvix.FontStyle.ITALIC
    assert type(canvix.Font(s.family, 12 + i, style=style)) is canvix.Font
    expect(TypeError, lambda: setattr(path, "fill_mode", "x"), "can't build 'Int32' from 'str'")


def drawing(s, me):
    i = me.index
    pattern = s.patterns[i]
    s.pen.dash_pattern = Slow(pattern)
    assert list(s.pen.dash_pattern) in s.patterns
    # A sequence that fails part-way leaves the pen with a whole pattern.
    expect(ValueError, lambda: setattr(s.pen, "dash_pattern", Slow(pattern, fail=1)), "unreadable item 1")
    assert list(s.pen.dash_pattern) in s.patterns
    s.pen.width = i + 0.5
    assert s.pen.width in [k + 0.5 for k in range(THREADS)]

    pen = canvix.Pen(s.colours[i], i)
    pen.width = 2.5
    assert pen.width == 2.5
    pen.dash_pattern = pattern
    assert list(pen.dash_pattern) == pattern and type(pen.dash_pattern) is CG._ArrayWrapper_FCB07591
    pen.compound_array = (0.0, 0.5)
    assert list(pen.compound_array) == [0.0, 0.5]
    pen.brush = canvix.SolidBrush(s.colours[i])
    brush = pen.brush
    assert type(brush) is canvix.Brush
    assert type(canvix.SolidBrush._cast_to(brush).item) is canvix.SolidBrush
    pen.custom_end_cap = d2.AdjustableArrowCap(1, 2)
    cast = d2.AdjustableArrowCap._cast_as(pen.custom_end_cap)
    assert cast.success and type(cast.item) is d2.AdjustableArrowCap
    expect(TypeError, lambda: canvix.Pen("x"), "can't build Brush value from 'str'")
    expect(TypeError, lambda: setattr(pen, "dash_pattern", ["x"]), "can't build 'Single' from 'str'")

    points = [PointF(i, 1), PointF(2, i)]
    kept = list(points)
    assert s.matrix.transform_points(Slow(points)) is None
    assert points == kept
    s.matrix.rotate(45, 1)
    matrix = d2.Matrix(1, 2, 3, 4, 5, 6.5)
    matrix.transform_vectors(tuple(points))
    expect(TypeError, lambda: matrix.transform_points([Point(1, 2)]), "argument should be PointF")

    s.path.add_lines(Slow([Point(0, 0), Point(i, i)]))
    s.path.fill_mode = i % 2
    assert s.path.fill_mode in (0, 1)
    path = d2.GraphicsPath()
    path.add_line(Point(1, 2), Point(3, i))
    path.add_line(0.5, 0.5, i + 0.5, 1.5)
    path.add_ellipse(RectangleF(0, 0, i, 1))
    path.warp([PointF(0, 0), PointF(10, 0)], RectangleF(0, 0, 5, 5))
    assert type(path.get_bounds()) is RectangleF and type(path.get_last_point()) is PointF
    expect(TypeError, lambda: path.add_lines([PointF(1, 2)]), "argument should be Point, not 'tovrin.canvix.PointF'")
    expect(TypeError, lambda: path.add_line("x", 0, 0, 0), "can't build")

    assert type(canvix.Font(s.font, i + 1)) is canvix.Font
    assert type(canvix.Font("Arial", 12, 1, 3)) is canvix.Font
    expect(TypeError, lambda: canvix.Font("Arial", "big"), "can't build")
    blend = d2.ColorBlend()
    blend.colors = Slow(s.colours[:3])
    assert blend.colors[:] == s.colours[:3]
    blend.positions = [0.0, 0.5, 1.0]
    assert list(blend.positions) == [0.0, 0.5, 1.0]


# ---- objects made here and dropped elsewhere ---------------------------------------------------

def churn(s, me):
    made = [scrivel.Document(), canvix.Pen(s.colours[me.index]), d2.Matrix(), paragraph(),
            sequence("ints", 2), sequence("fields", 1), canvix.Font(s.family, 9)]
    # A cycle: only the collector frees these wrappers, in whichever thread it runs.
    cycle = [d2.GraphicsPath(), canvix.SolidBrush(s.colours[0])]
    cycle.append(cycle)
    for obj in made[:3]:
        s.handoff.put(obj)
    del made, cycle
    for _ in range(3):
        try:
            s.handoff.get_nowait()
        except queue.Empty:
            break
    if me.step % 5 == 0:
        gc.collect(0)


WORKLOADS = [shared_document, private_document, scrivel_sequences, canvix_sequences, values, drawing, churn]


def run(shared, me, barrier, deadline, errors):
    name = "start"
    try:
        barrier.wait(timeout=60)
        while time.monotonic() < deadline[0]:
            order = list(WORKLOADS)
            me.rng.shuffle(order)
            for workload in order:
                name = workload.__name__
                workload(shared, me)
                me.step += 1
    except Exception:
        errors.append("thread %d, %s, step %d:\n%s" % (me.index, name, me.step, traceback.format_exc()))


@pytest.fixture
def dense_switching():
    before = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(before)


def test_threads_share_and_interleave_module_objects(dense_switching):
    standin.log(False)
    shared = Shared()
    workers = [Worker(index) for index in range(THREADS)]
    errors, deadline = [], []
    barrier = threading.Barrier(THREADS, action=lambda: deadline.append(time.monotonic() + SECONDS))
    threads = [threading.Thread(target=run, args=(shared, worker, barrier, deadline, errors), daemon=True)
               for worker in workers]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(SECONDS + 120)
    assert not [thread for thread in threads if thread.is_alive()], "threads still running"
    assert not errors, "\n".join(errors)
    assert all(worker.step >= len(WORKLOADS) for worker in workers), [worker.step for worker in workers]

    # The shared objects hold exactly what the threads wrote, nothing torn or lost.
    paragraphs = [node.get_text() for node in shared.document.first_section.body.paragraphs]
    assert paragraphs[-1] == "\r"
    written = sorted(tag for tags in shared.tags for tag in tags)
    assert sorted(text[:-1] for text in paragraphs[:-1]) == written
    for tags in shared.tags:
        # Each thread's own paragraphs stay in the order it wrote them.
        assert [text[:-1] for text in paragraphs if text[:-1] in tags] == tags
    # The threads took turns, rather than running one after another.
    writers = [TAG.match(text[:-1]).group(1) for text in paragraphs[:-1]]
    turns = sum(1 for a, b in zip(writers, writers[1:]) if a != b)
    assert turns > 2 * THREADS, writers
    assert shared.strings[:] == shared.last_string
    assert shared.ints[:] == shared.last_int
    assert shared.fields[:] == shared.field_items
    assert list(shared.pen.dash_pattern) in shared.patterns
    while not shared.handoff.empty():
        shared.handoff.get_nowait()
