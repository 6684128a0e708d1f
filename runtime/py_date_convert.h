// Dates, times and time spans between Python and the managed side.
//
// Managed dates travel as the DateTime word (ticks since 0001-01-01 in bits 0
// to 61, the kind in bits 62 and 63), time spans as signed ticks.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/datetime_arg_builder.h"
#include "runtime/timespan_arg_builder.h"

namespace tovrin {

// A DateTime result or a DateTimeOffset: the DateTime word and an offset from
// UTC in ticks. In a DateTime result the offset belongs to local-kind values
// only; in a DateTimeOffset the word is the clock time at that offset.
struct DateTimeRecord {
    int64_t word;
    int64_t offset;
};
static_assert(sizeof(DateTimeRecord) == 16, "two 64-bit values");

struct UtcOffsetResult {
    bool error;       // a Python error is pending
    bool has_offset;  // false: a naive value
    int64_t ticks;    // 0 without an offset
};

// The UTC offset of a datetime or time: none for a naive value.
UtcOffsetResult get_utc_offset(PyObject* object) noexcept;

// ---- argument converters: 1, or 0 with a Python error set (usable with O&) --

int fn_conv_py_datetime_to_clr_datetime(PyObject* object, int64_t* word) noexcept;
int fn_conv_py_datetime_to_clr_datetimeoffset(PyObject* object, DateTimeRecord* record) noexcept;
int fn_conv_py_datetimedelta_to_clr_timespan(PyObject* object, int64_t* ticks) noexcept;

// The steps behind them: each expects an object of its kind.
int fn_conv_py_datetime_ex_to_clr_datetime(PyObject* datetime, int64_t* word) noexcept;
int fn_conv_py_date_to_clr_datetime(PyObject* date, int64_t* word) noexcept;
int fn_conv_py_time_to_clr_datetime(PyObject* time, int64_t* word) noexcept;
int fn_conv_py_datetime_ex_to_clr_datetimeoffset(PyObject* datetime, DateTimeRecord* record) noexcept;
int fn_conv_py_date_to_clr_datetimeoffset(PyObject* date, DateTimeRecord* record) noexcept;
int fn_conv_py_time_to_clr_datetimeoffset(PyObject* time, DateTimeRecord* record) noexcept;
int fn_conv_py_datetimedelta_to_clr_timespan_value(PyObject* timedelta, int64_t* ticks) noexcept;

// Field copies; the fold attribute is not read.
void copy_py_date(PyObject* date, DateTimeArgBuilder* builder) noexcept;
void copy_py_time(PyObject* time, DateTimeArgBuilder* builder) noexcept;
void copy_py_datetime(PyObject* datetime, DateTimeArgBuilder* builder) noexcept;
void copy_py_datetimedelta(PyObject* timedelta, TimeSpanArgBuilder* builder) noexcept;

// ---- builders: a new reference, or null with a Python error set ------------

PyObject* fn_conv_clr_datetime_to_py_datetime(const DateTimeRecord* record) noexcept;
PyObject* fn_conv_clr_datetimeoffset_to_py_datetime(const DateTimeRecord* record) noexcept;
PyObject* fn_conv_clr_timespan_to_py_datetimedelta(int64_t ticks) noexcept;

PyObject* create_py_datetime_from_zone(const DateTimeArgBuilder& builder, PyObject* tzinfo) noexcept;
PyObject* create_py_datetime_from_tz_ticks(const DateTimeArgBuilder& builder, int64_t offset_ticks) noexcept;

// ---- read-table callbacks ---------------------------------------------------

// 1: a naive datetime (clock ticks, kind 0, in the word); 2: an aware one
// (clock ticks, kind 0, and its UTC offset); 0 on error.
int32_t fn_read_py_vers_datetime(PyObject* datetime, DateTimeRecord* record) noexcept;
// 1: midnight of the date, kind 0; 0 on error.
int32_t fn_read_py_vers_date(PyObject* date, int64_t* word) noexcept;
// 1 naive, 2 aware, on 0001-01-01 with kind 0; 0 on error.
int32_t fn_read_py_vers_time(PyObject* time, DateTimeRecord* record) noexcept;
// 1, or 0 when the span does not fit a TimeSpan.
int32_t fn_read_py_datetimedelta(PyObject* timedelta, int64_t* ticks) noexcept;

// ---- write-table callbacks --------------------------------------------------

PyObject* fn_write_py_date_time(const DateTimeRecord* record) noexcept;
PyObject* fn_write_py_date_time_offset(const DateTimeRecord* record) noexcept;
PyObject* fn_write_py_datetimedelta(int64_t ticks) noexcept;

}  // namespace tovrin
