"""The error bridge, end to end through the test assembly "Tovrin.Testing.Conv".

Managed exceptions become RuntimeError "Proxy error(<type>): <message>"; a
Python error raised inside a callback that the managed side called reaches the
managed side as text through catch-and-clear (the test assembly then raises a
managed exception carrying that text, so it shows here); what cannot be
raised anywhere goes to sys.unraisablehook with "FormatCallbackException".
"""
import contextlib
import sys
import traceback

import pytest

import conv_probe

ASSEMBLY = "Tovrin.Testing.Conv"
TYPE = "Tovrin.Testing.Conv.Scalars"
PYTHON_ERROR = "Proxy error(Tovrin.Testing.PythonError): "


@contextlib.contextmanager
def unraisable_reports():
    """The reports sent to sys.unraisablehook: (exception type, text, object).
    Installed inside the test body, where pytest's own hook would otherwise be."""
    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda args: reports.append((args.exc_type, str(args.exc_value), args.object))
    try:
        yield reports
    finally:
        sys.unraisablehook = previous


class Outer:
    class Failure(Exception):
        pass


class BadStr(Exception):
    def __str__(self):
        raise KeyError("no text")


def raising_float(error):
    class Value:
        def __float__(self):
            raise error
    return Value()


# ---- managed exceptions -------------------------------------------------------------

@pytest.mark.parametrize("exc_type, message, text", [
    ("System.InvalidOperationException", "no way", "Proxy error(System.InvalidOperationException): no way"),
    ("System.ArgumentException", "na\xefve \u20ac \U0001F600", "Proxy error(System.ArgumentException): na\xefve \u20ac \U0001F600"),
    ("System.Exception", "", "Proxy error(System.Exception): "),
    (None, "only a message", "Proxy error(<unknown>): only a message"),
    ("System.Exception", None, "Proxy error(System.Exception): <unknown>"),
    (None, None, "Proxy error(<unknown>): <unknown>"),
])
def test_scripted_managed_exception_becomes_runtime_error(standin_control, exc_type, message, text):
    standin_control.script_raise(ASSEMBLY, TYPE, "EchoInt32", exc_type, message)
    with pytest.raises(RuntimeError) as caught:
        conv_probe.echo_int32(1)
    assert str(caught.value) == text
    assert type(caught.value) is RuntimeError


@pytest.mark.clr
def test_managed_exception_replaces_a_pending_error():
    with pytest.raises(RuntimeError) as caught:
        conv_probe.raise_managed("System.Exception", "managed", ValueError("pending"))
    assert str(caught.value) == "Proxy error(System.Exception): managed"
    assert caught.value.__context__ is None and caught.value.__cause__ is None


# ---- Python errors reaching the managed side ------------------------------------------

@pytest.mark.clr
def test_python_error_with_frames_arrives_as_the_full_traceback():
    with pytest.raises(RuntimeError) as caught:
        conv_probe.read_double(raising_float(ValueError("bad float")))
    text = str(caught.value)
    assert text.startswith(PYTHON_ERROR + "Traceback (most recent call last):\n")
    assert "in __float__\n" in text
    assert text.endswith("\nValueError: bad float\n")


@pytest.mark.clr
def test_chained_python_error_keeps_the_standard_formatters_text():
    try:
        raise KeyError("inner")
    except KeyError as inner:
        chained = ValueError("outer")
        chained.__cause__ = inner
    with pytest.raises(RuntimeError) as caught:
        conv_probe.read_double(raising_float(chained))
    text = str(caught.value)[len(PYTHON_ERROR):]
    assert text.startswith("Traceback (most recent call last):\n")
    assert "\nKeyError: 'inner'\n\nThe above exception was the direct cause of the following exception:\n\n" in text
    assert text.endswith("in __float__\n    raise error\nValueError: outer\n")


@pytest.mark.clr
@pytest.mark.parametrize("error, text", [
    (ValueError("boom"), "ValueError: boom\n"),
    (Outer.Failure("nested"), "test_error_bridge.Outer.Failure: nested\n"),
    (ValueError("\u20ac \U0001F600"), "ValueError: \u20ac \U0001F600\n"),
])
def test_error_without_traceback_arrives_in_the_exception_only_form(error, text):
    with unraisable_reports() as reports:
        assert conv_probe.catch_and_clear(error) == (0, text, False)
    assert reports == []


@pytest.mark.clr
def test_nothing_pending_gives_minus_one_and_leaves_the_outputs():
    with unraisable_reports() as reports:
        assert conv_probe.catch_and_clear() == (-1, None, True)
    assert reports == []


# ---- the fallback when the traceback module fails ------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("error, text", [
    (ValueError("boom"), "ValueError: boom"),
    (ValueError(), "ValueError: "),
    (Outer.Failure("nested"), "Outer.Failure: nested"),  # the qualified name, no module
])
def test_traceback_module_unavailable_gives_the_short_form(monkeypatch, error, text):
    monkeypatch.setitem(sys.modules, "traceback", None)
    with unraisable_reports() as reports:
        assert conv_probe.catch_and_clear(error) == (0, text, False)
    assert len(reports) == 1
    exc_type, _, obj = reports[0]
    assert issubclass(exc_type, ImportError) and obj == "FormatCallbackException"


@pytest.mark.clr
def test_failing_formatter_gives_the_short_form_and_is_reported(monkeypatch):
    def format_exception(*args):
        raise KeyError("formatter broke")
    monkeypatch.setattr(traceback, "format_exception", format_exception)
    with unraisable_reports() as reports, pytest.raises(RuntimeError) as caught:
        conv_probe.read_double(raising_float(ValueError("bad float")))
    assert str(caught.value) == PYTHON_ERROR + "ValueError: bad float"
    assert reports == [(KeyError, "'formatter broke'", "FormatCallbackException")]


@pytest.mark.clr
def test_formatter_result_that_cannot_be_joined_is_reported(monkeypatch):
    monkeypatch.setattr(traceback, "format_exception_only", lambda *args: [1, 2])
    with unraisable_reports() as reports:
        assert conv_probe.catch_and_clear(ValueError("boom")) == (0, "ValueError: boom", False)
    assert [(t, o) for t, _, o in reports] == [(TypeError, "FormatCallbackException")]


@pytest.mark.clr
def test_formatter_that_is_not_callable_falls_back_silently(monkeypatch):
    monkeypatch.setattr(traceback, "format_exception_only", "not callable")
    with unraisable_reports() as reports:
        assert conv_probe.catch_and_clear(ValueError("boom")) == (0, "ValueError: boom", False)
    assert reports == []


@pytest.mark.clr
def test_failing_fallback_delivers_nothing_and_reports_its_own_failure(monkeypatch):
    monkeypatch.setitem(sys.modules, "traceback", None)
    # Catch-and-clear gives -1, so the managed exception carries no message.
    with unraisable_reports() as reports, pytest.raises(RuntimeError) as caught:
        conv_probe.read_double(raising_float(BadStr()))
    assert str(caught.value) == PYTHON_ERROR + "<unknown>"
    # The str() failure of the fallback wins over the set-aside import failure.
    assert reports == [(KeyError, "'no text'", "FormatCallbackException")]
    assert conv_probe.catch_and_clear() == (-1, None, True)  # the caught error was consumed


# ---- unraisable builder ----------------------------------------------------------------

@pytest.mark.clr
def test_unraisable_str_builder_reports_its_failure():
    with unraisable_reports() as reports:
        assert conv_probe.echo_unraisable("a\ud800") is None  # and no error is pending
    assert len(reports) == 1
    exc_type, text, obj = reports[0]
    assert exc_type is LookupError and "unknown error handler name ''" in text
    assert obj == "FormatCallbackException"
