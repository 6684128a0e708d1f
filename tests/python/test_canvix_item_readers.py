"""The drawing module's generic item readers as the managed side uses them: a
Python list or other sized sequence passed where a member takes an array is
handed over as it is, and the stand-in reads it item by item through the
readers of the module's generic callback table (the list readers for a list,
the sequence readers for any other sequence), each converting one item with
the element's own converter. Array properties keep the array read, so their
items show what the readers delivered; members that only take an array show
that the read succeeded or failed with the converter's error."""

import sys

import pytest

import standin
import tovrin.canvix as canvix
from canvix_members import wrap
from tovrin.canvix import drawing2d, imaging, printing

PS = printing.PrinterSettings

pytestmark = pytest.mark.usefixtures("no_leaked_handles")


class Property:
    """An array property: assigning a list reads it, reading the property
    back gives the array the readers built."""

    def __init__(self, owner, name):
        self.owner, self.name = owner, name

    def __call__(self, items):
        setattr(self.owner(), self.name, items)

    def round_trip(self, items):
        target = self.owner()
        setattr(target, self.name, items)
        return getattr(target, self.name)[:]


def graphics_draw_rectangles(items):
    wrap(canvix.Graphics).draw_rectangles(wrap(canvix.Pen), items)


# name: (member taking the list, two good items (made per test when managed objects),
#        what None gives (None: accepted, else the converter's message),
#        an item of a wrong kind (never a managed object here), its message)
KINDS = {
    "string": (PS.StringCollection, ["a", "b"], None, 5, "can't build String from 'int'"),
    "paper size": (PS.PaperSizeCollection, lambda: [printing.PaperSize(), printing.PaperSize("A", 1, 2)], None,
                   "x", "can't build PaperSize value from 'str'"),
    "paper source": (PS.PaperSourceCollection, lambda: [printing.PaperSource()] * 2, None,
                     canvix.Size(1, 2), "can't build PaperSource value from 'tovrin.canvix.Size'"),
    "printer resolution": (PS.PrinterResolutionCollection, lambda: [printing.PrinterResolution()] * 2, None,
                           5, "can't build PrinterResolution value from 'int'"),
    "color map": (lambda items: imaging.ImageAttributes().set_remap_table(items),
                  lambda: [imaging.ColorMap(), imaging.ColorMap()], None, 5, "can't build ColorMap value from 'int'"),
    "encoder parameter": (Property(imaging.EncoderParameters, "param"),
                          lambda: [wrap(imaging.EncoderParameter), wrap(imaging.EncoderParameter)], None,
                          "x", "can't build EncoderParameter value from 'str'"),
    "character range": (lambda items: canvix.StringFormat().set_measurable_character_ranges(items),
                        lambda: [canvix.CharacterRange(1, 2), canvix.CharacterRange(3, 4)],
                        "can't build CharacterRange value from 'NoneType'",
                        5, "can't build CharacterRange value from 'int'"),
    "color": (Property(drawing2d.ColorBlend, "colors"),
              lambda: [canvix.Color.from_argb(1, 2, 3, 4), canvix.Color.from_argb(5, 6, 7, 8)],
              "argument should be Color, not 'NoneType'", "red", "argument should be Color, not 'str'"),
    "point": (lambda items: drawing2d.GraphicsPath().add_beziers(items),
              lambda: [canvix.Point(1, 2), canvix.Point(-3, 4)], "argument should be Point, not 'NoneType'",
              canvix.PointF(1, 2), "argument should be Point, not 'tovrin.canvix.PointF'"),
    "point f": (Property(drawing2d.PathData, "points"), lambda: [canvix.PointF(1.5, 2), canvix.PointF(-3, 4.25)],
                "argument should be PointF, not 'NoneType'",
                canvix.Point(1, 2), "argument should be PointF, not 'tovrin.canvix.Point'"),
    "rectangle": (lambda items: drawing2d.GraphicsPath().add_rectangles(items),
                  lambda: [canvix.Rectangle(1, 2, 3, 4)] * 2, "argument should be Rectangle, not 'NoneType'",
                  (1, 2, 3, 4), "argument should be Rectangle, not 'tuple'"),
    "rectangle f": (graphics_draw_rectangles, lambda: [canvix.RectangleF(1, 2, 3, 4)] * 2,
                    "argument should be RectangleF, not 'NoneType'",
                    canvix.Rectangle(), "argument should be RectangleF, not 'tovrin.canvix.Rectangle'"),
    "int16": (lambda items: imaging.EncoderParameter(None, items), [-32768, 32767],
              "can't build 'Int16' from 'NoneType'", "1", "can't build 'Int16' from 'str'"),
    "int32": (lambda items: imaging.EncoderParameter(None, [1], items), [-2 ** 31, 2 ** 31 - 1],
              "can't build 'Int32' from 'NoneType'", True, "can't build 'Int32' from 'bool'"),
    "single": (Property(lambda: wrap(canvix.Pen), "dash_pattern"), [0.5, 2.0],
               "can't build 'Single' from 'NoneType'", "1", "can't build 'Single' from 'str'"),
    "single array": (imaging.ColorMatrix, [[1.0, 2.0], [0.5]], None, 5, "can't build Array value from 'int'"),
}


def kind(name):
    member, good, none, bad, message = KINDS[name]
    return member, (good() if callable(good) else list(good)), none, bad, message


def read_back(member, items):
    """What an array property kept; None for members that keep nothing."""
    if isinstance(member, Property):
        return member.round_trip(items)
    member(items)
    return None


@pytest.mark.parametrize("name", KINDS)
def test_a_list_of_each_element_kind_is_read_item_by_item(name):
    member, good, _, _, _ = kind(name)
    kept = read_back(member, good)
    if kept is not None:
        assert kept == good
    # An empty list is an empty array.
    assert read_back(member, []) in (None, [])


@pytest.mark.parametrize("name", KINDS)
def test_none_as_an_item_is_what_the_element_converter_makes_of_it(name):
    member, good, none, _, _ = kind(name)
    items = [good[0], None]
    if none is None:
        kept = read_back(member, items)
        if kept is not None:
            assert kept == items
        return
    with pytest.raises(TypeError) as raised:
        member(items)
    assert str(raised.value) == none


@pytest.mark.parametrize("name", KINDS)
def test_a_refused_item_fails_the_call_with_the_converter_error(name):
    member, good, _, bad, message = kind(name)
    for items in ([bad], good + [bad], (good[0], bad)):
        with pytest.raises((TypeError, OverflowError)) as raised:
            member(items)
        assert str(raised.value) == message


def test_a_refused_item_leaves_an_array_property_as_it_was():
    blend = drawing2d.ColorBlend()
    colours = [canvix.Color.from_argb(1, 2, 3, 4)]
    blend.colors = colours
    with pytest.raises(TypeError, match="argument should be Color, not 'int'"):
        blend.colors = colours + [7]
    assert blend.colors[:] == colours


class Items(list):
    """A list whose item access Python code could change: the list readers
    take the items from the list itself."""

    def __getitem__(self, index):
        raise AssertionError("the list reader went through __getitem__")


class Sized:
    """A sequence with a length whose items come from `items`, recording the
    indices asked; a read past the items raises `error`."""

    def __init__(self, items, length, error=IndexError):
        self.items, self.length, self.error, self.asked = items, length, error, []

    def __len__(self):
        return self.length

    def __getitem__(self, index):
        self.asked.append(index)
        if 0 <= index < len(self.items):
            return self.items[index]
        raise self.error("past the items")


def test_a_list_subclass_is_read_as_a_list():
    points = [canvix.PointF(1, 2), canvix.PointF(3, 4)]
    data = drawing2d.PathData()
    data.points = Items(points)
    assert data.points[:] == points
    PS.StringCollection(Items(["a", None]))


@pytest.mark.parametrize("name", ["string", "point f", "paper size", "single"])
def test_other_sequences_are_read_until_the_reader_reports_the_end(name):
    member, good, _, _, _ = kind(name)
    sized = Sized(good, 5)
    kept = read_back(member, sized)
    # Read from the first item on until the sequence raises IndexError.
    assert sized.asked == [0, 1, 2]
    if kept is not None:
        assert kept == good
        assert read_back(member, tuple(good)) == good


def test_an_error_of_a_sequence_other_than_the_end_propagates():
    sized = Sized([canvix.PointF(1, 2)], 3, KeyError)
    with pytest.raises(KeyError, match="past the items"):
        drawing2d.PathData().points = sized
    assert sized.asked == [0, 1]


@pytest.mark.parametrize("name", ["paper size", "point f", "string", "color map", "int32"])
def test_sequence_items_handed_over_are_given_back(name):
    member, good, _, _, _ = kind(name)
    item = good[0]
    before = sys.getrefcount(item)
    read_back(member, (item, item, item))
    assert sys.getrefcount(item) == before


@pytest.mark.parametrize("name", ["paper size", "point f", "string"])
def test_an_item_refused_by_the_reader_is_released(name):
    member, good, _, _, _ = kind(name)
    refused = object()
    before = sys.getrefcount(refused), sys.getrefcount(good[0])
    with pytest.raises(TypeError):
        member((good[0], refused))
    assert (sys.getrefcount(refused), sys.getrefcount(good[0])) == before


@pytest.mark.parametrize("value, error, message", [
    (40000, OverflowError, "value too big to convert to 'Int16'"),
    (32768, OverflowError, "value too big to convert to 'Int16'"),
    (-32769, OverflowError, "value too small to convert to 'Int16'"),
    (None, TypeError, "can't build 'Int16' from 'NoneType'"),
])
def test_int16_items_beyond_their_range_are_refused(value, error, message):
    imaging.EncoderParameter(None, [-32768, 32767, 7.9])
    for items in ([1, value], (value,)):
        with pytest.raises(error) as raised:
            imaging.EncoderParameter(None, items)
        assert str(raised.value) == message


def test_int32_items_of_both_arrays_are_read():
    imaging.EncoderParameter(None, [1, 2], (3, 4))
    with pytest.raises(OverflowError, match="value too big to convert to 'Int32'"):
        imaging.EncoderParameter(None, [2 ** 31], [1])
    with pytest.raises(OverflowError, match="value too small to convert to 'Int32'"):
        imaging.EncoderParameter(None, [1], (-2 ** 31 - 1,))


def test_an_array_of_single_arrays_reads_each_inner_list_or_sequence():
    imaging.ColorMatrix([[1.0, 2.0, 3], (0.5,), None, [], Sized([1.5], 2)])
    imaging.ColorMatrix(([1.0], [2.0]))
    with pytest.raises(TypeError, match="can't build 'Single' from 'str'"):
        imaging.ColorMatrix([[1.0, 2.0], [3.0, "x"]])
    with pytest.raises(TypeError, match="can't build 'Single' from 'NoneType'"):
        imaging.ColorMatrix([[None]])
    with pytest.raises(TypeError, match="can't build Array value from 'float'"):
        imaging.ColorMatrix([[1.0], 2.0])


def test_the_items_of_a_list_are_not_looked_at_before_the_call():
    # Both overloads take the list; the first reads it as PointF items and refuses a Point.
    graphics, pen = wrap(canvix.Graphics), wrap(canvix.Pen)
    graphics.draw_lines(pen, [canvix.PointF(1, 2), canvix.PointF(3, 4)])
    with pytest.raises(TypeError) as raised:
        graphics.draw_lines(pen, [canvix.Point(1, 2)])
    assert str(raised.value) == "argument should be PointF, not 'tovrin.canvix.Point'"
    standin.log()
    with pytest.raises(TypeError):
        graphics.draw_lines(pen, [canvix.Point(1, 2)])
    reached = [line.split("::")[1].split("(")[0] for line in standin.log_lines() if "DrawLines" in line]
    assert reached == ["call_000_DrawLines"]
