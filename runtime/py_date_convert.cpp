/*
 * Converts Python datetime, date, time and timedelta objects to the tick-based words and records
 * of the managed side, and back. Inbound, an entry point loads the datetime C interface, checks
 * the object's type, copies its fields into an argument builder, asks for the UTC offset where the
 * type can have one, and lets the builder compute ticks. Outbound, a word is split into clock
 * fields and its kind decides the time zone. The shared state is the PyDateTimeAPI pointer, which
 * must be loaded before a type check or a C constructor uses it. Failures leave a Python error
 * pending and come back as 0 or null.
 */
#include "runtime/py_date_convert.h"

// The datetime C interface keeps its pointer in a variable of this translation
// unit; only this file uses it.
#include <datetime.h>

#include "runtime/py_intern_id.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {

constexpr const char* kDateTimeRangeError = "value too large or too small for .Net DateTime";
constexpr const char* kDateTimeOffsetRangeError = "value too large or too small for .Net DateTimeOffset";
// The versatile reader's own spelling.
constexpr const char* kVersDateTimeOffsetRangeError = "value too large or too small for .Net DateTimeOffSet";
constexpr const char* kTimeSpanRangeError = "value too large or too small for .Net TimeSpan";

// Imported on every entry: the capsule lookup is cheap once the module is
// loaded, and a module that failed to import is retried rather than cached.
bool import_datetime_api() {
    // The macro assigns PyDateTimeAPI from a capsule import. On failure the pointer is null and
    // the import's own Python error is pending, so callers just return their failure value without
    // setting another error.
    PyDateTime_IMPORT;
    return PyDateTimeAPI != nullptr;
}

// Returns 0, the failure value of the converters, so that a caller can set the error and leave in
// one return statement.
int range_error(const char* message) {
    PyErr_SetString(PyExc_OverflowError, message);
    return 0;
}

// Accepts subclasses as well as the exact type. A datetime therefore passes as a date, because
// Python derives datetime from date.
bool is_kind(PyObject* object, PyTypeObject* type) { return PyObject_TypeCheck(object, type) != 0; }

// The read callbacks are called with objects the variant converter sorted; a
// wrong one is refused rather than read as the wrong layout.
bool expect_kind(PyObject* object, PyTypeObject* type, const char* managed_name) {
    // The type argument comes out of PyDateTimeAPI, so callers load the interface first and rely
    // on the short circuit of || to keep a null pointer from being read.
    if (is_kind(object, type)) return true;
    PyErr_Format(PyExc_TypeError, "can't build %s from '%s'", managed_name, Py_TYPE(object)->tp_name);
    return false;
}

// ---- steps that expect the C interface to be loaded -------------------------

int datetime_to_datetime(PyObject* object, int64_t* word) {
    // Field copy, offset query, then ticks. For 12:00 at +02:00 the offset is 72000000000 ticks
    // (7200 seconds of 10000000 ticks) and the word holds 10:00 with the UTC kind.
    DateTimeArgBuilder builder;
    copy_py_datetime(object, &builder);
    const UtcOffsetResult offset = get_utc_offset(object);
    // The offset query may have run Python code that raised. Its error is already pending and must
    // not be replaced by a range error.
    if (offset.error) return 0;
    bool ok = false;
    if (offset.has_offset) {
        // An aware value crosses as UTC.
        builder.kind = DateTimeArgBuilder::kKindUtc;
        // Applying the offset can leave the range even though Python and .NET share the years 1 to
        // 9999: 0001-01-01 00:00 at +01:00 is an instant before tick 0.
        ok = builder.to_utc_ticks(offset.ticks, word);
    } else {
        ok = builder.to_ticks(word);
    }
    return ok ? 1 : range_error(kDateTimeRangeError);
}

// A date has no clock or zone, so there is no offset to ask for. The clock fields and the kind
// keep the builder's initial values, which give midnight with kind 0.
int date_to_datetime(PyObject* object, int64_t* word) {
    DateTimeArgBuilder builder;
    copy_py_date(object, &builder);
    return builder.to_ticks(word) ? 1 : range_error(kDateTimeRangeError);
}

// Like datetime_to_datetime, but the date part stays at the builder's initial 0001-01-01.
int time_to_datetime(PyObject* object, int64_t* word) {
    DateTimeArgBuilder builder;
    copy_py_time(object, &builder);
    const UtcOffsetResult offset = get_utc_offset(object);
    if (offset.error) return 0;
    bool ok = false;
    if (offset.has_offset) {
        builder.kind = DateTimeArgBuilder::kKindUtc;
        // Not to_utc_ticks: on 0001-01-01, taking the offset from 01:00 at +02:00 would land one
        // hour below tick 0.
        ok = builder.to_time_ticks(offset.ticks, word);
    } else {
        ok = builder.to_ticks(word);
    }
    return ok ? 1 : range_error(kDateTimeRangeError);
}

// A naive value is local time to the managed side (offset 0, the managed side
// applies its zone); an aware one keeps its clock time and offset.
int clock_to_datetimeoffset(DateTimeArgBuilder& builder, const UtcOffsetResult& offset, DateTimeRecord* record,
                            const char* range_message) {
    // The kind tells the managed side which case it has, since offset 0 alone could mean either a
    // naive value or an aware one at UTC. The clock fields are not shifted: 12:00 at +02:00 gives
    // a word for 12:00 and an offset of 72000000000.
    builder.kind = offset.has_offset ? DateTimeArgBuilder::kKindUnspecified : DateTimeArgBuilder::kKindLocal;
    int64_t word = 0;
    // Ticks go to a local first, so the record is left untouched when the value does not fit.
    if (!builder.to_ticks(&word)) return range_error(range_message);
    record->word = word;
    record->offset = offset.ticks;
    return 1;
}

int datetime_to_datetimeoffset(PyObject* object, DateTimeRecord* record) {
    DateTimeArgBuilder builder;
    copy_py_datetime(object, &builder);
    const UtcOffsetResult offset = get_utc_offset(object);
    if (offset.error) return 0;
    return clock_to_datetimeoffset(builder, offset, record, kDateTimeRangeError);
}

int date_to_datetimeoffset(PyObject* object, DateTimeRecord* record) {
    DateTimeArgBuilder builder;
    copy_py_date(object, &builder);
    // The offset result is built by hand as naive: a datetime.date has no tzinfo attribute, so
    // get_utc_offset would fail on it.
    return clock_to_datetimeoffset(builder, UtcOffsetResult{false, false, 0}, record, kDateTimeOffsetRangeError);
}

int time_to_datetimeoffset(PyObject* object, DateTimeRecord* record) {
    DateTimeArgBuilder builder;
    copy_py_time(object, &builder);
    const UtcOffsetResult offset = get_utc_offset(object);
    if (offset.error) return 0;
    return clock_to_datetimeoffset(builder, offset, record, kDateTimeRangeError);
}

// The range check matters here, because a timedelta reaches 999999999 days while 64-bit ticks end
// a little above 10675199 days.
int timedelta_to_timespan(PyObject* object, int64_t* ticks) {
    TimeSpanArgBuilder builder;
    copy_py_datetimedelta(object, &builder);
    return builder.to_ticks(ticks) ? 1 : range_error(kTimeSpanRangeError);
}

PyObject* timespan_to_timedelta(int64_t ticks) {
    const TimeSpanArgBuilder builder(ticks);
    // The 1 asks for normalization, which carries seconds and microseconds into Python's canonical
    // form: minus one hour becomes days -1 and seconds 82800. The interface must already be loaded
    // by the caller.
    return PyDateTimeAPI->Delta_FromDelta(builder.days, builder.seconds, builder.microseconds, 1,
                                          PyDateTimeAPI->DeltaType);
}

PyObject* utc_zone() {
    // Looked up as an attribute of datetime.timezone because the C API's UTC singleton is newer
    // than the oldest supported version. Returns a new reference that the caller owns.
    PyRef timezone(PyShImport_ImportType("datetime", PyWrpIdTypeName_TimeZone));
    if (!timezone) return nullptr;
    return PyObject_GetAttr(timezone.get(), PyWrpIdDateTime_Utc);
}

// The clock fields of the word, with a zone chosen by its kind.
PyObject* datetime_from_word(const DateTimeRecord* record, bool always_offset) {
    if (!import_datetime_api()) return nullptr;
    const DateTimeArgBuilder b(record->word);
    // The test is >= because .NET has two local kinds, 2 and 3, the latter marking a local time in
    // the hour repeated when clocks go back. Both carry a meaningful offset in the record.
    if (always_offset || b.kind >= DateTimeArgBuilder::kKindLocal) {
        return create_py_datetime_from_tz_ticks(b, record->offset);
    }
    // The record's offset is ignored for the UTC kind; the result gets the timezone.utc object.
    if (b.kind == DateTimeArgBuilder::kKindUtc) {
        PyRef zone(utc_zone());
        if (!zone) return nullptr;
        return create_py_datetime_from_zone(b, zone.get());
    }
    // What remains is the unspecified kind, which becomes a naive datetime with no tzinfo.
    return PyDateTimeAPI->DateTime_FromDateAndTime(b.year, b.month, b.day, b.hour, b.minute, b.second,
                                                   b.microsecond, Py_None, PyDateTimeAPI->DateTimeType);
}

}  // namespace

// ---- fields ------------------------------------------------------------------

void copy_py_date(PyObject* date, DateTimeArgBuilder* b) noexcept {
    // These macros read the object's memory layout without a type check, so the caller must have
    // verified the type. They also fit a datetime, whose layout begins with the same date fields.
    b->year = PyDateTime_GET_YEAR(date);
    b->month = PyDateTime_GET_MONTH(date);
    b->day = PyDateTime_GET_DAY(date);
}

// Uses the TIME macros: a time object stores its clock fields at other positions than a datetime,
// so the two sets cannot be exchanged.
void copy_py_time(PyObject* time, DateTimeArgBuilder* b) noexcept {
    b->hour = PyDateTime_TIME_GET_HOUR(time);
    b->minute = PyDateTime_TIME_GET_MINUTE(time);
    b->second = PyDateTime_TIME_GET_SECOND(time);
    b->microsecond = PyDateTime_TIME_GET_MICROSECOND(time);
}

void copy_py_datetime(PyObject* datetime, DateTimeArgBuilder* b) noexcept {
    copy_py_date(datetime, b);
    b->hour = PyDateTime_DATE_GET_HOUR(datetime);
    b->minute = PyDateTime_DATE_GET_MINUTE(datetime);
    b->second = PyDateTime_DATE_GET_SECOND(datetime);
    b->microsecond = PyDateTime_DATE_GET_MICROSECOND(datetime);
}

// Python keeps seconds and microseconds non-negative and puts the sign in days. Minus one
// microsecond arrives as -1, 86399 and 999999, and the three must be summed to get -10 ticks.
void copy_py_datetimedelta(PyObject* timedelta, TimeSpanArgBuilder* b) noexcept {
    b->days = PyDateTime_DELTA_GET_DAYS(timedelta);
    b->seconds = PyDateTime_DELTA_GET_SECONDS(timedelta);
    b->microseconds = PyDateTime_DELTA_GET_MICROSECONDS(timedelta);
}

// Callers must test error before has_offset, since a failed query also has has_offset false and
// would otherwise pass for a naive value.
UtcOffsetResult get_utc_offset(PyObject* object) noexcept {
    UtcOffsetResult result{false, false, 0};
    PyRef tzinfo(PyObject_GetAttr(object, PyWrpIdDateTime_Tzinfo));
    if (!tzinfo) {
        result.error = true;
        return result;
    }
    if (tzinfo.get() == Py_None) return result;

    // Asked through the object, so that subclasses that override utcoffset()
    // are heard.
    PyRef offset(PyObject_CallMethodObjArgs(object, PyWrpIdDateTime_UtcOffset, nullptr));
    if (!offset) {
        result.error = true;
        return result;
    }
    // A zone may decline to give an offset, as a regional zone does for a time without a date.
    // Python counts such a value as naive, and so does this.
    if (offset.get() == Py_None) return result;
    // Loaded here as well because this function can be called on its own, and PyDelta_Check reads
    // the type through PyDateTimeAPI.
    if (!import_datetime_api()) {
        result.error = true;
        return result;
    }
    // An overridden utcoffset() can return any object, and the field macros below would read a
    // wrong one as a timedelta.
    if (!PyDelta_Check(offset.get())) {
        PyErr_SetString(PyExc_TypeError, "instance utcoffset() return wrong value");
        result.error = true;
        return result;
    }
    TimeSpanArgBuilder span;
    copy_py_datetimedelta(offset.get(), &span);
    if (!span.to_ticks(&result.ticks)) {
        PyErr_SetString(PyExc_OverflowError, "value too large or too small utc offset");
        // Restores the rule that ticks is 0 whenever there is no offset, whatever the failed
        // conversion left there.
        result.ticks = 0;
        result.error = true;
        return result;
    }
    // Set last, so that each earlier return reports no offset. An offset of +05:30 arrives here as
    // 198000000000 ticks.
    result.has_offset = true;
    return result;
}

// ---- argument converters ------------------------------------------------------

int fn_conv_py_datetime_to_clr_datetime(PyObject* object, int64_t* word) noexcept {
    // Must come before the checks below, which read their types through PyDateTimeAPI.
    if (!import_datetime_api()) return 0;
    // A datetime is a date too, so it is tested first.
    if (PyDateTime_Check(object)) return datetime_to_datetime(object, word);
    if (PyDate_Check(object)) return date_to_datetime(object, word);
    if (PyTime_Check(object)) return time_to_datetime(object, word);
    PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* object, DateTimeRecord* record) noexcept {
    if (!import_datetime_api()) return 0;
    if (PyDateTime_Check(object)) return datetime_to_datetimeoffset(object, record);
    if (PyDate_Check(object)) return date_to_datetimeoffset(object, record);
    if (PyTime_Check(object)) return time_to_datetimeoffset(object, record);
    PyErr_Format(PyExc_TypeError, "can't build DateTime from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

// Takes any object and raises TypeError for one that is not a timedelta, as an O& converter has
// to.
int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* object, int64_t* ticks) noexcept {
    if (!import_datetime_api()) return 0;
    if (PyDelta_Check(object)) return timedelta_to_timespan(object, ticks);
    PyErr_Format(PyExc_TypeError, "can't build TimeSpan from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

int fn_conv_py_datetime_ex_to_clr_datetime(PyObject* datetime, int64_t* word) noexcept {
    if (!import_datetime_api() || !expect_kind(datetime, PyDateTimeAPI->DateTimeType, "DateTime")) return 0;
    return datetime_to_datetime(datetime, word);
}

// A datetime passes the check too, as a subclass of date; its year, month and day are read and the
// result is midnight of that day.
int fn_conv_py_date_to_clr_datetime(PyObject* date, int64_t* word) noexcept {
    if (!import_datetime_api() || !expect_kind(date, PyDateTimeAPI->DateType, "DateTime")) return 0;
    return date_to_datetime(date, word);
}

int fn_conv_py_time_to_clr_datetime(PyObject* time, int64_t* word) noexcept {
    if (!import_datetime_api() || !expect_kind(time, PyDateTimeAPI->TimeType, "DateTime")) return 0;
    return time_to_datetime(time, word);
}

int fn_conv_py_datetime_ex_to_clr_datetimeoffset(PyObject* datetime, DateTimeRecord* record) noexcept {
    if (!import_datetime_api() || !expect_kind(datetime, PyDateTimeAPI->DateTimeType, "DateTime")) return 0;
    return datetime_to_datetimeoffset(datetime, record);
}

int fn_conv_py_date_to_clr_datetimeoffset(PyObject* date, DateTimeRecord* record) noexcept {
    if (!import_datetime_api() || !expect_kind(date, PyDateTimeAPI->DateType, "DateTime")) return 0;
    return date_to_datetimeoffset(date, record);
}

int fn_conv_py_time_to_clr_datetimeoffset(PyObject* time, DateTimeRecord* record) noexcept {
    if (!import_datetime_api() || !expect_kind(time, PyDateTimeAPI->TimeType, "DateTime")) return 0;
    return time_to_datetimeoffset(time, record);
}

int fn_conv_py_datetimedelta_to_clr_timespan_value(PyObject* timedelta, int64_t* ticks) noexcept {
    if (!import_datetime_api() || !expect_kind(timedelta, PyDateTimeAPI->DeltaType, "TimeSpan")) return 0;
    return timedelta_to_timespan(timedelta, ticks);
}

// ---- builders ------------------------------------------------------------------

PyObject* create_py_datetime_from_zone(const DateTimeArgBuilder& b, PyObject* tzinfo) noexcept {
    // Calls the Python type with seven integers and the zone, so the constructor validates the
    // fields and the tzinfo and raises its own errors. The zone is borrowed from the caller.
    PyRef type(PyShImport_ImportType("datetime", PyWrpIdTypeName_DateTime));
    if (!type) return nullptr;
    return PyObject_CallFunction(type.get(), "iiiiiiiO", b.year, b.month, b.day, b.hour, b.minute, b.second,
                                 b.microsecond, tzinfo);
}

PyObject* create_py_datetime_from_tz_ticks(const DateTimeArgBuilder& b, int64_t offset_ticks) noexcept {
    if (!import_datetime_api()) return nullptr;
    // Ticks become a timedelta, then a fixed-offset timezone, then the tzinfo of the result:
    // 72000000000 gives timezone(timedelta(hours=2)). The clock fields are passed on unshifted.
    PyRef delta(timespan_to_timedelta(offset_ticks));
    if (!delta) return nullptr;
    PyRef timezone(PyShImport_ImportType("datetime", PyWrpIdTypeName_TimeZone));
    if (!timezone) return nullptr;
    // datetime.timezone refuses offsets of a day or more: that error stands.
    PyRef zone(PyObject_CallFunctionObjArgs(timezone.get(), delta.get(), nullptr));
    if (!zone) return nullptr;
    return create_py_datetime_from_zone(b, zone.get());
}

PyObject* fn_conv_clr_datetime_to_py_datetime(const DateTimeRecord* record) noexcept {
    return datetime_from_word(record, false);
}

PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const DateTimeRecord* record) noexcept {
    // The word of a DateTimeOffset is the clock time at the offset, whatever
    // its kind bits say.
    return datetime_from_word(record, true);
}

PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks) noexcept {
    if (!import_datetime_api()) return nullptr;
    return timespan_to_timedelta(ticks);
}

// ---- read-table callbacks ------------------------------------------------------

int32_t fn_read_py_vers_datetime(PyObject* datetime, DateTimeRecord* record) noexcept {
    // Unlike datetime_to_datetime, this keeps the clock time and never converts to UTC. For 12:00
    // at +02:00 the word is 12:00 with kind 0, the offset is 72000000000 and the result is 2.
    if (!import_datetime_api() || !expect_kind(datetime, PyDateTimeAPI->DateTimeType, "DateTime")) return 0;
    DateTimeArgBuilder builder;
    copy_py_datetime(datetime, &builder);
    const UtcOffsetResult offset = get_utc_offset(datetime);
    if (offset.error) return 0;
    int64_t word = 0;
    if (!builder.to_ticks(&word)) {
        // The message follows the target type: an aware value is read as a DateTimeOffset, a naive
        // one as a DateTime.
        return range_error(offset.has_offset ? kVersDateTimeOffsetRangeError : kDateTimeRangeError);
    }
    record->word = word;
    record->offset = offset.ticks;
    // The return value carries the naive or aware distinction, because an offset of 0 in the
    // record would fit both.
    return offset.has_offset ? 2 : 1;
}

int32_t fn_read_py_vers_date(PyObject* date, int64_t* word) noexcept {
    if (!import_datetime_api() || !expect_kind(date, PyDateTimeAPI->DateType, "DateTime")) return 0;
    return date_to_datetime(date, word);
}

int32_t fn_read_py_vers_time(PyObject* time, DateTimeRecord* record) noexcept {
    if (!import_datetime_api() || !expect_kind(time, PyDateTimeAPI->TimeType, "DateTime")) return 0;
    DateTimeArgBuilder builder;
    copy_py_time(time, &builder);
    const UtcOffsetResult offset = get_utc_offset(time);
    if (offset.error) return 0;
    int64_t word = 0;
    if (!builder.to_ticks(&word)) return range_error(kDateTimeRangeError);  // a time of day always fits
    record->word = word;
    // Stored in both cases; a naive time has 0 here, and the return value tells it from an aware
    // time at UTC.
    record->offset = offset.ticks;
    return offset.has_offset ? 2 : 1;
}

int32_t fn_read_py_datetimedelta(PyObject* timedelta, int64_t* ticks) noexcept {
    return fn_conv_py_datetimedelta_to_clr_timespan_value(timedelta, ticks);
}

// ---- write-table callbacks -----------------------------------------------------

PyObject* fn_write_py_date_time(const DateTimeRecord* record) noexcept {
    return fn_conv_clr_datetime_to_py_datetime(record);
}

// Kept apart from the DateTime writer because the same record is read differently: here the offset
// applies for each kind, there just for local ones.
PyObject* fn_write_py_date_time_offset(const DateTimeRecord* record) noexcept {
    return fn_conv_clr_datetimeoffset_to_py_datetime(record);
}

PyObject* fn_write_py_datetimedelta(int64_t ticks) noexcept { return fn_conv_clr_timespan_to_py_datetimedelta(ticks); }

}  // namespace tovrin
