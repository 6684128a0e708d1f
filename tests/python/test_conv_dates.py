"""Dates, times and time spans between Python and the managed side.

`datedec_probe` runs the converters as generated wrappers do (the `to_*`
functions) and the builders the managed side reaches through the write table
(the `from_*` functions). After `start()` the assembly "Tovrin.Testing.DateDec"
reads the exchange forms with its own calendar and reaches the read and write
tables as managed code does.
"""

import random
from datetime import date, datetime, time, timedelta, timezone, tzinfo

import pytest

pytestmark = pytest.mark.clr

EPOCH = datetime(1, 1, 1)
UTC_KIND = 1 << 62
LOCAL_KIND = 2 << 62
TICKS_MASK = (1 << 62) - 1
MAX_TICKS = 3155378975999999999
HOUR = 36000000000

READ_DATETIME, READ_DATE, READ_TIME, READ_TIMESPAN = 6, 7, 8, 9
WRITE_DATETIME, WRITE_DATETIMEOFFSET, WRITE_TIMESPAN = 8, 9, 10


@pytest.fixture(scope="module")
def probe():
    import datedec_probe
    return datedec_probe


@pytest.fixture(scope="module")
def managed(probe):
    probe.start()
    return probe


def ticks(value):
    """Ticks of a naive datetime or a timedelta, computed by Python itself."""
    span = value - EPOCH if isinstance(value, datetime) else value
    return span // timedelta(microseconds=1) * 10


def zone(**offset):
    return timezone(timedelta(**offset))


def clock_text(value):
    """The managed side's rendering of a clock time."""
    return "%04d-%02d-%02dT%02d:%02d:%02d.%06d0" % (
        value.year, value.month, value.day, value.hour, value.minute, value.second, value.microsecond)


def type_name(value):
    """The type name as the C level gives it (the datetime types carry their module)."""
    cls = type(value)
    return "datetime." + cls.__name__ if cls in (date, datetime, time, timedelta) else cls.__name__


class Naming(tzinfo):
    """A zone whose offset Python's own checks accept but that is read from utcoffset()."""

    def __init__(self, offset):
        self._offset = offset

    def utcoffset(self, dt):
        return self._offset

    def dst(self, dt):
        return None


class Failing(tzinfo):
    def utcoffset(self, dt):
        raise LookupError("no such zone")


def odd_offset_datetime(result):
    """A datetime subclass whose utcoffset() returns anything."""
    cls = type("OddDateTime", (datetime,), {"utcoffset": lambda self: result})
    return cls(2020, 1, 1, tzinfo=timezone.utc)


# ---- DateTime parameter -------------------------------------------------------

CALENDAR = [
    datetime(1, 1, 1),
    datetime(1, 12, 31, 23, 59, 59, 999999),
    datetime(4, 2, 29),
    datetime(100, 3, 1),
    datetime(400, 12, 31),
    datetime(1600, 2, 29, 12),
    datetime(1700, 2, 28, 23, 59),
    datetime(1700, 3, 1),
    datetime(1900, 12, 31),
    datetime(2000, 2, 29, 1, 2, 3, 4),
    datetime(2000, 12, 31, 6),
    datetime(2023, 1, 31, 8, 15, 30, 250000),
    datetime(2024, 12, 31, 23, 59, 59, 1),
    datetime(2100, 3, 1),
    datetime(9999, 12, 31, 23, 59, 59, 999999),
]


@pytest.mark.parametrize("value", CALENDAR, ids=str)
def test_naive_datetime_is_its_clock_ticks_with_kind_unspecified(probe, value):
    word = probe.to_datetime(value)
    assert word == ticks(value)
    assert word % 10 == 0  # nothing finer than a microsecond crosses
    assert probe.from_datetime(word) == value


@pytest.mark.parametrize("value", CALENDAR, ids=str)
def test_managed_calendar_agrees(managed, value):
    assert managed.describe("DateTime", value) == clock_text(value) + " Unspecified"


def test_calendar_round_trip_over_random_days(probe):
    rng = random.Random(1107)
    for _ in range(2000):
        value = EPOCH + timedelta(days=rng.randrange(3652059), microseconds=rng.randrange(86400 * 10**6))
        assert probe.from_datetime(probe.to_datetime(value)) == value


def test_fold_is_not_read(probe):
    value = datetime(2021, 11, 7, 1, 30)
    assert probe.to_datetime(value.replace(fold=1)) == probe.to_datetime(value)


@pytest.mark.parametrize("value, utc", [
    (datetime(2020, 6, 1, 12, tzinfo=timezone.utc), datetime(2020, 6, 1, 12)),
    (datetime(2020, 6, 1, 12, tzinfo=zone(hours=1)), datetime(2020, 6, 1, 11)),
    (datetime(2020, 6, 1, 1, tzinfo=zone(hours=-5, minutes=-30)), datetime(2020, 6, 1, 6, 30)),
    (datetime(2020, 1, 1, 0, 0, tzinfo=zone(hours=2)), datetime(2019, 12, 31, 22)),
    (datetime(2020, 6, 1, 12, tzinfo=zone(hours=1, seconds=30, microseconds=7)),
     datetime(2020, 6, 1, 10, 59, 29, 999993)),
    (datetime(1, 1, 1, 1, 30, tzinfo=zone(hours=1)), datetime(1, 1, 1, 0, 30)),
    (datetime(9999, 12, 31, 23, 59, tzinfo=zone(hours=1)), datetime(9999, 12, 31, 22, 59)),
], ids=str)
def test_aware_datetime_crosses_as_utc(probe, value, utc):
    word = probe.to_datetime(value)
    assert word == UTC_KIND | ticks(utc)
    assert probe.from_datetime(word) == value
    assert probe.from_datetime(word).tzinfo is timezone.utc


@pytest.mark.parametrize("value", [
    datetime(1, 1, 1, 0, 30, tzinfo=zone(hours=1)),       # UTC time before year 1
    datetime(9999, 12, 31, 23, 30, tzinfo=zone(hours=-1)),  # UTC time after year 9999
], ids=str)
def test_aware_datetime_outside_the_range_in_utc(probe, value):
    with pytest.raises(OverflowError, match=r"^value too large or too small for \.Net DateTime$"):
        probe.to_datetime(value)
    # The clock time itself still fits a DateTimeOffset.
    word, offset = probe.to_datetimeoffset(value)
    assert word == ticks(value.replace(tzinfo=None))
    assert offset == ticks(value.utcoffset())


@pytest.mark.parametrize("value, expected", [
    (date(2020, 2, 29), datetime(2020, 2, 29)),
    (date(1, 1, 1), datetime(1, 1, 1)),
    (date(9999, 12, 31), datetime(9999, 12, 31)),
    (type("MyDate", (date,), {})(2001, 9, 9), datetime(2001, 9, 9)),
])
def test_date_is_its_midnight(probe, value, expected):
    assert probe.to_datetime(value) == ticks(expected)


@pytest.mark.parametrize("value, expected", [
    (time(0, 0), 0),
    (time(23, 59, 59, 999999), ticks(datetime(1, 1, 1, 23, 59, 59, 999999))),
    (time(0, 30, tzinfo=zone(hours=1)), UTC_KIND | ticks(datetime(1, 1, 1, 23, 30))),
    (time(22, 0, tzinfo=zone(hours=-5)), UTC_KIND | ticks(datetime(1, 1, 1, 3, 0))),
    (time(12, 0, tzinfo=timezone.utc), UTC_KIND | 12 * HOUR),
    (time(5, 0, tzinfo=zone(hours=23, minutes=59)), UTC_KIND | ticks(datetime(1, 1, 1, 5, 1))),
    (time(5, 0, tzinfo=Naming(None)), 5 * HOUR),  # an offset of None is naive
], ids=str)
def test_time_is_the_time_of_day_on_the_first_day(probe, value, expected):
    assert probe.to_datetime(value) == expected


@pytest.mark.parametrize("convert", ["to_datetime", "to_datetimeoffset"])
@pytest.mark.parametrize("value", [None, 0, "2020-01-01", timedelta(1), 1.5])
def test_datetime_parameter_refuses_other_types(probe, convert, value):
    with pytest.raises(TypeError, match=r"^can't build DateTime from '%s'$" % type_name(value)):
        getattr(probe, convert)(value)


@pytest.mark.parametrize("value, error, text", [
    (odd_offset_datetime(5), TypeError, "instance utcoffset() return wrong value"),
    (odd_offset_datetime("+01:00"), TypeError, "instance utcoffset() return wrong value"),
    (odd_offset_datetime(timedelta(days=20000000)), OverflowError, "value too large or too small utc offset"),
    (datetime(2020, 1, 1, tzinfo=Failing()), LookupError, "no such zone"),
    (time(1, 0, tzinfo=Failing()), LookupError, "no such zone"),
], ids=["int", "str", "beyond-timespan", "raising-datetime", "raising-time"])
def test_utc_offset_failures(probe, value, error, text):
    for convert in (probe.to_datetime, probe.to_datetimeoffset, probe.utc_offset):
        with pytest.raises(error) as info:
            convert(value)
        assert str(info.value).strip("'") == text


def test_odd_but_valid_utc_offset_of_a_subclass_is_used(probe):
    # No zone of Python gives a day or more, but a subclass may: the UTC time is
    # still computed, and the range check is what refuses it when it must.
    value = odd_offset_datetime(timedelta(days=3))
    assert probe.utc_offset(value) == 3 * 24 * HOUR
    assert probe.to_datetime(value) == UTC_KIND | ticks(datetime(2019, 12, 29))
    with pytest.raises(OverflowError, match="for .Net DateTime$"):
        probe.to_datetime(type(value)(1, 1, 2, tzinfo=timezone.utc))


# ---- DateTimeOffset parameter -------------------------------------------------

@pytest.mark.parametrize("value, word, offset", [
    # Naive values are local time to the managed side: kind 2, offset 0.
    (datetime(2020, 5, 17, 10, 11, 12, 13), LOCAL_KIND | ticks(datetime(2020, 5, 17, 10, 11, 12, 13)), 0),
    (date(2020, 5, 17), LOCAL_KIND | ticks(datetime(2020, 5, 17)), 0),
    (time(10, 11), LOCAL_KIND | ticks(datetime(1, 1, 1, 10, 11)), 0),
    # Aware values keep their clock time, kind 0, and carry the offset.
    (datetime(2020, 5, 17, 10, tzinfo=zone(hours=-7)), ticks(datetime(2020, 5, 17, 10)), -7 * HOUR),
    (datetime(2020, 5, 17, 10, tzinfo=timezone.utc), ticks(datetime(2020, 5, 17, 10)), 0),
    (datetime(1, 1, 1, 0, 30, tzinfo=zone(hours=1)), ticks(datetime(1, 1, 1, 0, 30)), HOUR),
    (time(10, 11, tzinfo=zone(minutes=90)), ticks(datetime(1, 1, 1, 10, 11)), 15 * HOUR // 10),
], ids=str)
def test_datetimeoffset_words(probe, value, word, offset):
    assert probe.to_datetimeoffset(value) == (word, offset)


def test_naive_datetimeoffset_sets_bit_63_only(probe):
    word, _ = probe.to_datetimeoffset(datetime(2000, 1, 1))
    assert word >> 63 == 1 and (word >> 62) & 1 == 0


def test_managed_side_reads_datetimeoffset(managed):
    value = datetime(2020, 1, 2, 3, 4, 5, 123456, tzinfo=zone(hours=-5, minutes=-30))
    assert managed.describe("DateTimeOffset", value) == "2020-01-02T03:04:05.1234560 Unspecified -05:30"
    assert managed.describe("DateTimeOffset", date(2020, 1, 2)) == "2020-01-02T00:00:00.0000000 Local +00:00"


# ---- steps used alone -----------------------------------------------------------

@pytest.mark.parametrize("step, value, expected", [
    ("datetime_ex", datetime(2020, 1, 1, tzinfo=zone(hours=1)), UTC_KIND | ticks(datetime(2019, 12, 31, 23))),
    ("date", datetime(2020, 1, 1, 5), ticks(datetime(2020, 1, 1))),  # a datetime is a date
    ("time", time(1, tzinfo=zone(hours=2)), UTC_KIND | 23 * HOUR),
    ("timedelta", timedelta(seconds=1), 10000000),
    ("date_offset", date(2020, 1, 1), (LOCAL_KIND | ticks(datetime(2020, 1, 1)), 0)),
    ("time_offset", time(1), (LOCAL_KIND | HOUR, 0)),
    ("datetime_ex_offset", datetime(2020, 1, 1, tzinfo=zone(hours=1)), (ticks(datetime(2020, 1, 1)), HOUR)),
])
def test_steps_alone(probe, step, value, expected):
    assert probe.step(step, value) == expected


@pytest.mark.parametrize("step, value, name", [
    ("datetime_ex", date(2020, 1, 1), "DateTime"),
    ("time", datetime(2020, 1, 1), "DateTime"),
    ("date_offset", time(1), "DateTime"),
    ("timedelta", 5, "TimeSpan"),
])
def test_steps_refuse_objects_of_another_layout(probe, step, value, name):
    with pytest.raises(TypeError, match="^can't build %s from '%s'$" % (name, type_name(value))):
        probe.step(step, value)


# ---- TimeSpan -------------------------------------------------------------------

MAX_SPAN = timedelta(seconds=922337203685, microseconds=477580)


@pytest.mark.parametrize("value, expected", [
    (timedelta(0), 0),
    (timedelta(microseconds=1), 10),
    (timedelta(microseconds=-1), -10),
    (timedelta(days=1), 864000000000),
    (timedelta(days=-1, seconds=1), -863990000000),
    (timedelta(days=-3, seconds=5, microseconds=7), ticks(timedelta(days=-3, seconds=5, microseconds=7))),
    (timedelta(days=10675199, seconds=10085, microseconds=477580), 9223372036854775800),
    (MAX_SPAN, 9223372036854775800),
    (-MAX_SPAN, -9223372036854775800),
    (type("Span", (timedelta,), {})(hours=1), HOUR),
], ids=str)
def test_timespan_ticks(probe, value, expected):
    assert probe.to_timespan(value) == expected
    assert probe.from_timespan(expected) == value


@pytest.mark.parametrize("value", [
    MAX_SPAN + timedelta(microseconds=1),
    -MAX_SPAN - timedelta(microseconds=1),
    timedelta(seconds=922337203686),
    timedelta.max,
    timedelta.min,
], ids=str)
def test_timespan_overflow(probe, value):
    with pytest.raises(OverflowError, match=r"^value too large or too small for \.Net TimeSpan$"):
        probe.to_timespan(value)


@pytest.mark.parametrize("value", [None, 5, 1.0, datetime(2020, 1, 1)])
def test_timespan_refuses_other_types(probe, value):
    with pytest.raises(TypeError, match="^can't build TimeSpan from '%s'$" % type_name(value)):
        probe.to_timespan(value)


@pytest.mark.parametrize("ticks_in, expected", [
    (-15, timedelta(microseconds=-1)),   # the rest below a microsecond drops toward zero
    (15, timedelta(microseconds=1)),
    (-9, timedelta(0)),
    (2**63 - 1, timedelta(microseconds=(2**63 - 1) // 10)),
    (-2**63, -timedelta(microseconds=2**63 // 10)),
])
def test_timedelta_from_ticks(probe, ticks_in, expected):
    assert probe.from_timespan(ticks_in) == expected


# ---- DateTime and DateTimeOffset results ------------------------------------------

@pytest.mark.parametrize("word, offset, expected", [
    (ticks(datetime(2020, 1, 2, 3)), 0, datetime(2020, 1, 2, 3)),
    (ticks(datetime(2020, 1, 2, 3)), HOUR, datetime(2020, 1, 2, 3)),  # the offset of kind 0 is not read
    (UTC_KIND | ticks(datetime(2020, 1, 2, 3)), HOUR, datetime(2020, 1, 2, 3, tzinfo=timezone.utc)),
    (LOCAL_KIND | ticks(datetime(2020, 1, 2, 3)), 2 * HOUR, datetime(2020, 1, 2, 3, tzinfo=zone(hours=2))),
    (3 << 62 | ticks(datetime(2020, 1, 2, 3)), -HOUR, datetime(2020, 1, 2, 3, tzinfo=zone(hours=-1))),
    (MAX_TICKS, 0, datetime(9999, 12, 31, 23, 59, 59, 999999)),
    (ticks(datetime(2020, 1, 2)) + 9, 0, datetime(2020, 1, 2)),  # the last tick digit is dropped
], ids=str)
def test_datetime_results(probe, word, offset, expected):
    result = probe.from_datetime(word, offset)
    assert result == expected and result.tzinfo == expected.tzinfo
    assert result.utcoffset() == expected.utcoffset()


def test_datetime_result_naive_is_a_plain_datetime(probe):
    assert type(probe.from_datetime(ticks(datetime(2020, 1, 1)))) is datetime


@pytest.mark.parametrize("word, offset, error", [
    (MAX_TICKS + 10, 0, ValueError),                 # year 10000
    (TICKS_MASK, 0, ValueError),
    (LOCAL_KIND | 0, 24 * HOUR, ValueError),       # Python's zones stay below a day
    (LOCAL_KIND | 0, -24 * HOUR, ValueError),
], ids=str)
def test_datetime_results_python_refuses(probe, word, offset, error):
    with pytest.raises(error):
        probe.from_datetime(word, offset)


@pytest.mark.parametrize("word", [ticks(datetime(2020, 1, 2, 3)), UTC_KIND | ticks(datetime(2020, 1, 2, 3))])
def test_datetimeoffset_result_ignores_the_kind(probe, word):
    result = probe.from_datetimeoffset(word, -3 * HOUR)
    assert result == datetime(2020, 1, 2, 3, tzinfo=zone(hours=-3))
    assert result.utcoffset() == timedelta(hours=-3)


# ---- read table -------------------------------------------------------------------

@pytest.mark.parametrize("slot, value, expected", [
    (READ_DATETIME, datetime(2020, 1, 2, 3), (1, ticks(datetime(2020, 1, 2, 3)), 0)),
    (READ_DATETIME, datetime(2020, 1, 2, 3, tzinfo=zone(hours=1)), (2, ticks(datetime(2020, 1, 2, 3)), HOUR)),
    (READ_DATETIME, datetime(1, 1, 1, tzinfo=zone(hours=1)), (2, 0, HOUR)),
    (READ_DATE, date(2020, 1, 2), (1, ticks(datetime(2020, 1, 2)))),
    (READ_TIME, time(3, 4), (1, ticks(datetime(1, 1, 1, 3, 4)), 0)),
    (READ_TIME, time(3, 4, tzinfo=zone(hours=-2)), (2, ticks(datetime(1, 1, 1, 3, 4)), -2 * HOUR)),
    (READ_TIMESPAN, timedelta(microseconds=-1), (1, 2**64 - 10)),
], ids=str)
def test_read_callbacks(probe, slot, value, expected):
    assert probe.read(slot, value) == expected


@pytest.mark.parametrize("slot, value, error", [
    (READ_DATETIME, datetime(2020, 1, 1, tzinfo=Failing()), LookupError),
    (READ_TIME, time(1, tzinfo=Failing()), LookupError),
    (READ_TIMESPAN, timedelta.max, OverflowError),
    (READ_DATETIME, date(2020, 1, 1), TypeError),
    (READ_DATE, time(1), TypeError),
    (READ_TIMESPAN, 5, TypeError),
])
def test_read_callbacks_fail_with_status_0(probe, slot, value, error):
    with pytest.raises(error):
        probe.read(slot, value)


@pytest.mark.parametrize("slot, value, text", [
    (READ_DATETIME, datetime(2020, 1, 2, 3, 4, 5, 6), "1|2020-01-02T03:04:05.0000060 Unspecified"),
    (READ_DATETIME, datetime(2020, 1, 2, tzinfo=zone(hours=5, minutes=45)),
     "2|2020-01-02T00:00:00.0000000 Unspecified +05:45"),
    (READ_DATE, date(1999, 12, 31), "1|1999-12-31T00:00:00.0000000 Unspecified"),
    (READ_TIME, time(23, 59, 59, 999999, tzinfo=timezone.utc),
     "2|0001-01-01T23:59:59.9999990 Unspecified +00:00"),
    (READ_TIMESPAN, timedelta(days=-1, seconds=86399, microseconds=999999), "1|-00:00:00.0000010"),
    (READ_TIMESPAN, timedelta(days=1, hours=2, minutes=3, seconds=4, microseconds=500000), "1|1.02:03:04.5000000"),
], ids=str)
def test_managed_side_reads_python_values(managed, slot, value, text):
    assert managed.managed_read(slot, value) == text


@pytest.mark.parametrize("slot, value", [
    (READ_DATETIME, datetime(2020, 1, 2, 3, 4, 5, 6)),
    (READ_DATETIME, datetime(2020, 1, 2, 3, 4, 5, 6, tzinfo=zone(hours=-11))),
    (READ_DATETIME, datetime(1, 1, 1, 3, tzinfo=zone(hours=3))),
    (READ_TIME, time(23, 59, 59, 999999)),
    (READ_TIMESPAN, MAX_SPAN),
    (READ_TIMESPAN, -MAX_SPAN),
], ids=str)
def test_values_come_back_unchanged_through_the_managed_side(managed, slot, value):
    result = managed.echo(slot, value)
    if isinstance(value, time):
        assert result == datetime.combine(date(1, 1, 1), value)
    else:
        assert result == value
        if isinstance(value, datetime):
            assert result.utcoffset() == value.utcoffset()


# A zone-aware value becomes a DateTimeOffset on the managed side, which holds
# only offsets of whole minutes within 14 hours, and UTC times within the calendar.
UTC_OUT_OF_RANGE = "The UTC time represented when the offset is applied must be between year 0 and 10,000."


@pytest.mark.parametrize("slot, value, exc_type, message", [
    (READ_DATETIME, datetime(1, 1, 1, tzinfo=zone(hours=3)), "System.ArgumentOutOfRangeException", UTC_OUT_OF_RANGE),
    (READ_DATETIME, datetime(9999, 12, 31, 23, tzinfo=zone(hours=-2)), "System.ArgumentOutOfRangeException",
     UTC_OUT_OF_RANGE),
    (READ_TIME, time(0, 30, tzinfo=zone(hours=1)), "System.ArgumentOutOfRangeException", UTC_OUT_OF_RANGE),
    (READ_DATETIME, datetime(2020, 1, 1, tzinfo=zone(hours=1, seconds=30)), "System.ArgumentException",
     "Offset must be specified in whole minutes."),
    (READ_DATETIME, datetime(2020, 1, 1, tzinfo=zone(hours=-15)), "System.ArgumentOutOfRangeException",
     "Offset must be within plus or minus 14 hours."),
], ids=["utc-before-year-1", "utc-after-year-9999", "time-utc-before-year-1", "seconds", "15-hours"])
def test_managed_datetimeoffset_refuses_what_it_cannot_hold(managed, slot, value, exc_type, message):
    with pytest.raises(RuntimeError) as info:
        managed.echo(slot, value)
    assert str(info.value) == "Proxy error(%s): %s\nParameter name: offset" % (exc_type, message)


def test_date_comes_back_as_its_midnight(managed):
    assert managed.echo(READ_DATE, date(2024, 2, 29)) == datetime(2024, 2, 29)


def test_managed_read_failure_keeps_the_python_error(managed):
    with pytest.raises(LookupError, match="no such zone"):
        managed.managed_read(READ_DATETIME, datetime(2020, 1, 1, tzinfo=Failing()))
    with pytest.raises(OverflowError, match="TimeSpan"):
        managed.echo(READ_TIMESPAN, timedelta.max)


# ---- write table -------------------------------------------------------------------

@pytest.mark.parametrize("slot, a, b, expected", [
    (WRITE_DATETIME, ticks(datetime(2020, 1, 2)), 0, datetime(2020, 1, 2)),
    (WRITE_DATETIME, UTC_KIND | ticks(datetime(2020, 1, 2)), 0, datetime(2020, 1, 2, tzinfo=timezone.utc)),
    (WRITE_DATETIME, LOCAL_KIND - 2**64 | ticks(datetime(2020, 1, 2)), 3 * HOUR,
     datetime(2020, 1, 2, tzinfo=zone(hours=3))),
    (WRITE_DATETIMEOFFSET, ticks(datetime(2020, 1, 2)), -HOUR, datetime(2020, 1, 2, tzinfo=zone(hours=-1))),
    (WRITE_TIMESPAN, -15, 0, timedelta(microseconds=-1)),
], ids=str)
def test_managed_values_built_through_the_write_table(managed, slot, a, b, expected):
    result = managed.make(slot, a, b)
    assert result == expected and result.__class__ is expected.__class__
    if isinstance(expected, datetime):
        assert result.utcoffset() == expected.utcoffset()


def test_write_table_failure_is_a_python_error(managed):
    with pytest.raises(ValueError):
        managed.make(WRITE_DATETIMEOFFSET, 0, 25 * HOUR)
