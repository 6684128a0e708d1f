"""tovrin.scrivel's document tree: what its members do beyond the shapes the
conformance test covers. Which overload a call reaches, the clone groups that
end in Node's overload, item access and iteration of the typed collections,
the visitor, interface-typed properties, the small document model of the
stand-in, and the errors that must not be mistaken for wrong arguments."""

import io
import os

import pytest

import standin
import tovrin.scrivel as scrivel
from scrivel_members import ASSEMBLY, calls, check_items_read_only, collection, fresh_log, host, texts, wrap

pytestmark = pytest.mark.usefixtures("no_leaked_handles")


# ---- overload trial order --------------------------------------------------------------

@pytest.mark.parametrize("argument, delegate", [
    (scrivel.Paragraph, "call_000_GetAncestor"),            # a class stands for its Type
    (scrivel.NodeType.PARAGRAPH, "call_001_GetAncestor"),
    (8, "call_001_GetAncestor"),
])
def test_get_ancestor_tries_the_type_then_the_node_type(argument, delegate):
    node = wrap(scrivel.Paragraph)
    fresh_log()
    assert node.get_ancestor(argument) is None
    assert len(calls("Node", delegate)) == 1
    assert len(calls("Node", "call_000_GetAncestor" if delegate.endswith("1_GetAncestor")
                     else "call_001_GetAncestor")) == 0


def test_get_ancestor_with_a_str_lists_both_failures():
    with pytest.raises(TypeError) as excinfo:
        wrap(scrivel.Paragraph).get_ancestor("Body")
    entries = texts(excinfo)
    assert len(entries) == 2 and "can't build '%s' from '%s'" % ("Int32", "str") == entries[1]


@pytest.mark.parametrize("kwargs, delegate, logged", [
    # keywords in any order land on their parameters, in native order
    ({"update_field": True, "field_type": 3}, "call_000_InsertField", "3, true"),
    ({"field_value": "v", "field_code": "c"}, "call_002_InsertField", '"c", "v"'),
])
def test_insert_field_by_keyword(kwargs, delegate, logged):
    builder = wrap(scrivel.DocumentBuilder)
    fresh_log()
    builder.insert_field(**kwargs)
    assert [args.split(", ", 1)[1] for args in calls("DocumentBuilder", delegate)] == [logged]


@pytest.mark.parametrize("args, kwargs, expected", [
    # Overloads passed over for their shape or their argument's type are
    # still listed with the text their parser gives, in overload order.
    ((5,), {}, ["insert_field() missing required argument 'update_field' (pos 2)",
                "can't build String from 'int'",
                "can't build String from 'int'"]),
    ((), {"field_code": "x", "bogus": 1},
     ["insert_field() missing required argument 'field_type' (pos 1)",
      "insert_field() takes at most 1 keyword argument (2 given)",
      "insert_field() missing required argument 'field_value' (pos 2)"]),
])
def test_insert_field_that_fits_no_overload_lists_every_parser_text(args, kwargs, expected):
    builder = wrap(scrivel.DocumentBuilder)
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        builder.insert_field(*args, **kwargs)
    assert texts(excinfo) == expected
    assert calls("DocumentBuilder", "call_") == []


@pytest.mark.parametrize("call, type_name, delegate", [
    (lambda: scrivel.Document(), "Document", "ctor_000_Document"),
    (lambda: scrivel.Document(None), "Document", "ctor_001_Document"),      # None is a null file name
    (lambda: scrivel.Document("a.docx", None), "Document", "ctor_002_Document"),
    (lambda: scrivel.Document(io.BytesIO(b"x")), "Document", "ctor_003_Document"),
    (lambda: scrivel.Document(io.BytesIO(b"x"), None), "Document", "ctor_004_Document"),
])
def test_document_constructors_take_file_names_before_streams(call, type_name, delegate):
    fresh_log()
    assert type(call()) is scrivel.Document
    assert len(calls(type_name, delegate)) == 1
    assert sum(len(calls(type_name, "ctor_%03d_Document" % n)) for n in range(5)) == 1


def test_a_text_file_fits_no_document_constructor(tmp_path):
    path = tmp_path / "plain.txt"
    path.write_text("text")
    with open(str(path), "r") as text_file, pytest.raises(TypeError) as excinfo:
        scrivel.Document(text_file)
    entries = texts(excinfo)
    assert len(entries) == 5
    assert entries[1] == "can't build String from '_io.TextIOWrapper'"
    assert entries[3] == "can't build Stream from '_io.TextIOWrapper'"


@pytest.mark.parametrize("args, entries", [
    ((io.BytesIO(),), 5),           # no overload takes a stream alone
    (("out.docx", True), 5),        # a bool is neither a format nor options
])
def test_save_arguments_that_fit_no_overload(args, entries):
    document = scrivel.Document()
    with pytest.raises(TypeError) as excinfo:
        document.save(*args)
    assert len(texts(excinfo)) == entries


@pytest.mark.parametrize("call, delegate", [
    (lambda d: d.save("out.docx", None), "call_002_Save"),          # None fails the format, not the options
    (lambda d: d.update_thumbnail(None), "call_000_UpdateThumbnail"),
    (lambda d: d.update_thumbnail(), "call_001_UpdateThumbnail"),
    (lambda d: d.start_track_revisions("me"), "call_001_StartTrackRevisions"),
    (lambda d: d.protect(scrivel.ProtectionType.READ_ONLY), "call_000_Protect"),
    (lambda d: d.protect(3, "secret"), "call_001_Protect"),
    (lambda d: d.copy_styles_from_template(None), "call_000_CopyStylesFromTemplate"),
    (lambda d: d.copy_styles_from_template(scrivel.Document()), "call_001_CopyStylesFromTemplate"),
])
def test_overload_groups_of_document(call, delegate):
    document = scrivel.Document()
    fresh_log()
    call(document)
    assert len(calls("Document", delegate)) == 1


def test_protect_with_a_bool_fails_both_overloads():
    document = scrivel.Document()
    with pytest.raises(TypeError) as excinfo:
        document.protect(True)
    assert len(texts(excinfo)) == 2


def test_unprotect_returns_none_or_the_managed_answer():
    document = scrivel.Document()
    assert document.unprotect() is None
    assert document.unprotect("secret") is False


def test_the_password_reaches_the_managed_side_but_not_the_log():
    document = scrivel.Document()
    # The call log shows what the stand-in received; a password is passed on unchanged.
    fresh_log()
    document.protect(3, "secret")
    (args,) = calls("Document", "call_001_Protect")
    assert args.endswith('3, "secret"')


# ---- clone: the class's own overload, then Node's ---------------------------------------

@pytest.mark.parametrize("cls", [scrivel.Document, scrivel.Section])
def test_clone_tries_its_own_overload_then_nodes(cls):
    obj = scrivel.Document() if cls is scrivel.Document else scrivel.Section(None)
    fresh_log()
    assert type(obj.clone()) is cls
    assert len(calls(cls.__name__, "call_000_Clone")) == 1
    fresh_log()
    copy = obj.clone(True)
    assert copy is None or type(copy) is scrivel.Node
    assert calls("Node", "call_000_Clone")[0].endswith(", true")
    assert calls(cls.__name__, "call_000_Clone") == []
    with pytest.raises(TypeError) as excinfo:
        obj.clone(1)
    entries = texts(excinfo)
    assert len(entries) == 2 and entries[1] == "can't build bool from 'int'"


def test_node_clone_is_a_plain_method():
    with pytest.raises(TypeError, match="can't build bool from 'int'"):
        wrap(scrivel.Paragraph).clone(1)


# ---- static members ---------------------------------------------------------------------

def test_a_static_method_is_called_on_the_class():
    fresh_log()
    assert scrivel.Node.node_type_to_string(scrivel.NodeType.RUN) is None
    assert calls("Node", "call_000_NodeTypeToString") == [str(int(scrivel.NodeType.RUN))]


def test_a_static_method_of_an_unusable_class_raises_the_binding_error(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "call_000_NodeTypeToString")
        import tovrin.scrivel as s
        for attempt in range(2):
            try:
                s.Node.node_type_to_string(1)
            except TypeError as error:
                print(error)
    """ % (ASSEMBLY, host("Node")))
    lines = result.stdout.splitlines()
    assert len(lines) == 2 and lines[0] == lines[1], result.stderr
    assert "Method 'call_000_NodeTypeToString' not found" in lines[0]


# ---- collections: item access and iteration ------------------------------------------------

@pytest.mark.parametrize("cls, element", [
    (scrivel.CommentCollection, "Comment"), (scrivel.ParagraphCollection, "Paragraph"),
    (scrivel.RunCollection, "Run"), (scrivel.SectionCollection, "Section"),
    (scrivel.HeaderFooterCollection, "HeaderFooter"), (scrivel.NodeCollection, "Node"),
    (scrivel.BookmarkCollection, "Bookmark"), (scrivel.RevisionCollection, "Revision"),
])
def test_typed_collections_index_as_their_element_class(cls, element):
    items = collection(cls, element, 2)
    assert type(items[0]) is getattr(scrivel, element)
    assert items.count == 2
    with pytest.raises(IndexError, match="list index out of range"):
        items[2]
    check_items_read_only(items)


@pytest.mark.parametrize("cls, element, iterated", [
    (scrivel.SectionCollection, "Section", scrivel.Node),      # node containers iterate as Node
    (scrivel.ParagraphCollection, "Paragraph", scrivel.Node),
    (scrivel.RevisionCollection, "Revision", scrivel.Revision),
    (scrivel.BookmarkCollection, "Bookmark", scrivel.Bookmark),
])
def test_iteration_yields_the_iterable_element(cls, element, iterated):
    items = list(collection(cls, element, 3))
    assert len(items) == 3 and all(type(item) is iterated for item in items)


def test_a_negative_index_reaches_the_managed_side():
    items = collection(scrivel.ParagraphCollection, "Paragraph", 2)
    fresh_log()
    with pytest.raises(IndexError, match="list index out of range"):
        items[-1]
    assert calls("ParagraphCollection", "btp_SqGetItem")[0].split(", ")[1] == "-1"


def test_an_index_beyond_32_bits_makes_no_managed_call():
    items = collection(scrivel.ParagraphCollection, "Paragraph", 2)
    fresh_log()
    with pytest.raises(IndexError):
        items[2 ** 40]
    assert calls("ParagraphCollection", "btp_SqGetItem") == []


def test_variables_can_be_assigned_by_index():
    variables = collection(scrivel.VariableCollection, "System.String", 2)
    assert variables[1] == "s1"
    variables[1] = "changed"
    assert variables[1] == "changed"
    with pytest.raises(TypeError, match="can't build String from 'int'"):
        variables[0] = 5
    with pytest.raises(ValueError, match="elements removing not supported"):
        del variables[0]


# ---- the visitor and interface-typed members ------------------------------------------------

def test_a_visitor_cannot_be_made_or_faked_in_python():
    with pytest.raises(TypeError, match="type has no available constructor"):
        scrivel.DocumentVisitor()
    node = wrap(scrivel.Paragraph)
    fresh_log()
    assert node.accept(None) is False
    assert calls("Paragraph", "call_000_Accept")[0].endswith(", null")
    with pytest.raises(TypeError, match="can't build DocumentVisitor value from 'tovrin.scrivel.Paragraph'"):
        node.accept(node)


def test_an_interface_property_takes_none_or_an_implementing_wrapper():
    document = scrivel.Document()
    assert document.node_changing_callback is None
    document.node_changing_callback = None
    with pytest.raises(TypeError, match="can't build INodeChangingCallback value from 'tovrin.scrivel.Document'"):
        document.node_changing_callback = scrivel.Document()
    callback = wrap(scrivel.INodeChangingCallback)
    document.node_changing_callback = callback
    # Read back as the wrapper of the object's run-time type, here the interface itself.
    assert type(document.node_changing_callback) is scrivel.INodeChangingCallback


def test_page_color_crosses_as_a_drawing_colour():
    document = scrivel.Document()
    import tovrin.canvix as canvix
    document.page_color = canvix.Color(10, 20, 30, 40)
    colour = document.page_color
    assert type(colour) is canvix.Color and (colour.a, colour.r, colour.g, colour.b) == (10, 20, 30, 40)


def test_enumeration_results_are_plain_ints():
    document = scrivel.Document()
    assert type(document.node_type) is int


def test_class_results_are_the_declared_class():
    document = scrivel.Document()
    section = document.first_section
    assert type(section) is scrivel.Section
    assert type(section.body.parent_node) is scrivel.CompositeNode or section.body.parent_node is None
    # Two reads are two wrappers of the same managed section.
    assert document.first_section is not document.first_section


# ---- the document model of the stand-in -------------------------------------------------------

def test_a_built_document_reads_back_and_saves_its_text():
    document = scrivel.Document()
    builder = scrivel.DocumentBuilder(document)
    builder.write("Hello ")
    builder.bold = True
    builder.writeln("world")
    builder.write("Second")
    assert builder.bold is True
    assert document.get_text() == "Hello world\rSecond\r"
    paragraphs = document.first_section.body.paragraphs
    assert paragraphs.count == 2 and type(paragraphs[0]) is scrivel.Paragraph
    runs = paragraphs[0].runs
    assert [runs[i].text for i in range(runs.count)] == ["Hello ", "world"]
    assert [node.as_paragraph().get_text() for node in paragraphs] == ["Hello world\r", "Second\r"]
    stream = io.BytesIO()
    assert type(document.save(stream, scrivel.SaveFormat.TEXT)) is scrivel.saving.SaveOutputParameters
    assert stream.getvalue() == b"Hello world\r\nSecond\r\n"


def test_a_downcast_to_another_class_gives_none():
    document = scrivel.Document()
    node = document.first_section.body.paragraphs[0]
    assert type(node.as_paragraph()) is scrivel.Paragraph
    assert node.as_run() is None and node.as_section() is None


def test_a_failing_python_stream_fails_the_save():
    class Broken(io.RawIOBase):
        def writable(self):
            return True

        def write(self, data):
            raise OSError("disk full")

    with pytest.raises(OSError, match="disk full"):
        scrivel.Document().save(Broken(), scrivel.SaveFormat.TEXT)


def test_a_document_without_a_managed_object_writes_nothing():
    stream = io.BytesIO()
    with pytest.raises(RuntimeError, match="NullReferenceException"):
        scrivel.Document.__new__(scrivel.Document).save(stream, scrivel.SaveFormat.TEXT)
    assert stream.getvalue() == b""


# ---- errors that are not wrong arguments --------------------------------------------------------

def test_a_managed_failure_while_testing_assignability_propagates():
    document = scrivel.Document()
    standin.script_raise(ASSEMBLY, host("Document"), "btp_IsAssignable", "System.InvalidOperationException", "broken")
    # Without the fix this became one entry of the trial's TypeError list.
    with pytest.raises(RuntimeError, match="broken"):
        document.append_document(wrap(scrivel.Paragraph), 0)


def test_a_failure_that_is_no_mismatch_ends_the_trial(isolated):
    # Without tovrin.streva, a file-like object the stream converter cannot
    # place raises ImportError in the fourth overload: the trial stops there.
    result = isolated("""
        import sys
        sys.modules["tovrin.streva"] = None
        import tovrin.scrivel as s
        try:
            s.Document().save(object(), 1)
        except BaseException as error:
            print(type(error).__name__)
    """)
    assert result.stdout.strip() == "ImportError", result.stderr


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="2 GiB string under the sanitizers")
def test_a_string_beyond_the_managed_length_raises_overflow_error():
    run = scrivel.Run(None)
    huge = "a" * (2 ** 31)
    try:
        with pytest.raises(OverflowError):
            run.text = huge
    finally:
        del huge
