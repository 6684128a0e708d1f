"""The document path on one interpreter, without pytest.

CTest runs it under every interpreter the modules are built for, against the
stand-in platform of the build tree (CTest sets the package path and the
stand-in's folders), as

    document_path.py --expected tests/smoke/document_path.expected

and every interpreter must print exactly that file. It imports the five
modules, writes a document with a DocumentBuilder, reads it back and saves
it, calls an overload group on its second overload, iterates typed
collections, fails calls with wrong arguments and checks their texts, and
has a managed thread take the interpreter lock through sweepa's callbacks.
A check that fails ends the script with its message; a difference from the
file is shown as a diff. Without arguments it only prints (to write the
file anew: run it so under the main interpreter).

Written for every supported interpreter, 3.5 included: no syntax newer than
3.5's, and nothing printed whose form differs between versions (no enum
str(), no addresses, no texts of the interpreter's own argument parser).
"""

import decimal
import difflib
import enum
import io
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "python"))

import standin  # noqa: E402  (the stand-in's test control: plain ctypes)
import tovrin.canvix as canvix  # noqa: E402
import tovrin.kernova as kernova  # noqa: E402
import tovrin.mirrox as mirrox  # noqa: E402
import tovrin.scrivel as scrivel  # noqa: E402
import tovrin.sweepa as sweepa  # noqa: E402


def check(condition, what):
    if not condition:
        sys.exit("Python %s: %s" % (sys.version.split()[0], what))


def failure(call, kind, text):
    """'<kind>: <text>' of the error the call must raise; any other outcome
    ends the script."""
    try:
        call()
    except kind as error:
        check(str(error) == text, "expected %s %r, got %r" % (kind.__name__, text, str(error)))
        return "%s: %s" % (type(error).__name__, error)
    check(False, "expected %s %r, the call succeeded" % (kind.__name__, text))


def logged_calls(fragment):
    """The managed members whose calls the stand-in logged, in call order."""
    return [line.split("::", 1)[1].split("(", 1)[0] for line in standin.log_lines()
            if "::" + fragment in line and not line.startswith("bind ")]


def fresh_log():
    standin.reset()
    standin.log()


def the_modules():
    print("tovrin.scrivel", scrivel.VERSION, "- compatible back to", scrivel._BACKWARD_COMPATIBILITY_THRESHOLD)
    print("tovrin.sweepa", sweepa.VERSION, "- compatible back to", sweepa._BACKWARD_COMPATIBILITY_THRESHOLD)
    check(type(scrivel.VERSION) is scrivel._ModuleVersionType, "VERSION has the module's version type")
    check(type(scrivel.saving) is type(sys), "saving is a sub-module")
    print("sub-module:", scrivel.saving.__name__)
    print("_wrpgen._generic types:", len([n for n in vars(scrivel._wrpgen._generic) if not n.startswith("__")]))
    check(issubclass(scrivel.SaveFormat, enum.IntEnum), "SaveFormat is an IntEnum")
    check(scrivel.SaveFormat(1) is scrivel.SaveFormat.DOC, "SaveFormat(1) is SaveFormat.DOC")
    print("SaveFormat.TEXT:", scrivel.SaveFormat.TEXT.name, int(scrivel.SaveFormat.TEXT))
    check(scrivel.Document.__dict__["_additional_interfaces"] == {scrivel._wrpgen._interop._IterableWrapper},
          "Document is marked as enumerable")
    print("a static field:", len(scrivel.ControlChar.CELL_CHAR), "character")
    print("Document derives from", scrivel.Document.__base__.__name__, "- its host:",
          scrivel.Document._type_of().full_name)
    day_of_week = mirrox.Type.get_type("System.DayOfWeek")
    print(day_of_week.full_name, "derives from", day_of_week.base_type.full_name)
    enum_type = kernova.type_of(mirrox.Enum)
    print("mirrox.Enum wraps", enum_type.full_name, "- assignable from DayOfWeek:",
          enum_type.is_assignable_from(day_of_week))


def the_document():
    """A document written with a builder, read back and saved. Returns the
    builder and the document's first paragraph."""
    fresh_log()
    document = scrivel.Document()
    builder = scrivel.DocumentBuilder(document)
    builder.write("Hello from ")
    builder.bold = True
    builder.writeln("tovrin")     # Writeln(text): the group's first overload
    builder.bold = False
    builder.writeln()             # Writeln(): its second
    builder.write("A third paragraph.")
    writelns = [name for name in logged_calls("call_") if name.endswith("_Writeln")]
    print("writeln reached:", writelns)
    check(writelns == ["call_000_Writeln", "call_001_Writeln"], "writeln() reaches the group's second overload")
    print("bold:", builder.bold)

    print("document text:", repr(document.get_text()))
    sections = document.sections
    print("sections:", sections.count, [type(node).__name__ for node in sections])
    paragraphs = document.first_section.body.paragraphs
    print("paragraphs:", paragraphs.count, "- the first:", type(paragraphs[0]).__name__,
          repr(paragraphs[0].get_text()))
    for node in paragraphs:
        # A node collection iterates as Node; indexing a typed collection
        # gives its element class.
        runs = node.as_paragraph().runs
        print("  %s with runs %r" % (type(node).__name__, [runs[i].text for i in range(runs.count)]))
    check(kernova.is_assignable(paragraphs[0], scrivel.Node), "a paragraph is a node")
    print("cast to Node:", type(kernova.cast(scrivel.Node, paragraphs[0])).__name__)

    fresh_log()
    stream = io.BytesIO()
    result = document.save(stream, scrivel.SaveFormat.TEXT)
    print("saved as text:", stream.getvalue(), "- result:", type(result).__name__, "- through", logged_calls("call_"))
    stream = io.BytesIO()
    document.save(save_format=scrivel.SaveFormat.TEXT, stream=stream)
    print("saved by keywords:", stream.getvalue())
    return builder, paragraphs[0]


def drawing_values(builder):
    builder.font.color = canvix.Color.red
    point = canvix.Point(1, 2)
    point.offset(3, 4)
    print("point:", point.x, point.y, "- in the rectangle:", canvix.Rectangle(0, 0, 10, 10).contains(point))


def wrong_arguments(builder, paragraph):
    font = builder.font
    print("write(5):", failure(lambda: builder.write(5), TypeError, "can't build String from 'int'"))
    print("get_ancestor('Body'):",
          failure(lambda: paragraph.get_ancestor("Body"), TypeError,
                  str(["can't build Type value from 'str'", "can't build 'Int32' from 'str'"])))
    print("scaling = Decimal('NaN'):",
          failure(lambda: setattr(font, "scaling", decimal.Decimal("NaN")), OverflowError, "value is not a number"))
    print("scaling = float('nan'):",
          failure(lambda: setattr(font, "scaling", float("nan")), ValueError, "cannot convert float NaN to 'Int32'"))


def main():
    the_modules()
    builder, paragraph = the_document()
    drawing_values(builder)
    wrong_arguments(builder, paragraph)
    print("lock state a managed thread took:", standin.sweepa_gil_probe())
    print("done")


def compared(expected_file):
    """Runs main() and prints what it printed; 0 when that equals the file,
    else 1 with the difference on standard error."""
    kept = io.StringIO()
    real = sys.stdout
    sys.stdout = kept
    try:
        main()
    finally:
        sys.stdout = real
        sys.stdout.write(kept.getvalue())
    with open(expected_file, encoding="utf-8") as f:
        expected = f.read()
    if kept.getvalue() == expected:
        return 0
    sys.stderr.writelines(difflib.unified_diff(expected.splitlines(True), kept.getvalue().splitlines(True),
                                               expected_file, "Python %s" % sys.version.split()[0]))
    return 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--expected":
        sys.exit(compared(sys.argv[2]))
    if len(sys.argv) != 1:
        sys.exit("usage: document_path.py [--expected FILE]")
    main()
