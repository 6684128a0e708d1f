// datedec_probe: a test-only module over the date, time-span and decimal
// converters. Its functions run the converters and builders directly and, after
// start(), through the assembly "Tovrin.Testing.DateDec", whose members receive
// the exchange forms as generated wrappers pass them and use the read and write
// tables as the managed side does.
#include <Python.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_common_host.h"
#include "runtime/py_date_convert.h"
#include "runtime/py_dec_convert.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_config.h"
#include "runtime/py_ref.h"

// A namespace-scope const has internal linkage in C++ by default, so extern is what makes this
// definition visible to other translation units that refer to tovrin_module_config.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "datedec_probe",
    "datedec",
    "Tovrin.Testing.DateDec",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

constexpr const char* kAssembly = "Tovrin.Testing.DateDec";
// The managed type whose members start() binds into g_values; it is looked up in kAssembly.
constexpr const char* kValues = "Tovrin.Testing.DateDec.Values";

// Erases the signature so that differently typed callbacks can share one table. The pointer
// carries no type afterwards, so whoever calls through a slot must cast back to the exact
// signature first, as read() does.
template <class Fn>
void* as_callback(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// The read and write tables in the managed side's order, holding only the
// date, time-span and decimal slots.
void* m_read_callbacks[11] = {
    nullptr, nullptr, nullptr, nullptr,
    as_callback(&fn_read_py_decimal),       as_callback(&fn_read_py_decimal_tuple),
    as_callback(&fn_read_py_vers_datetime), as_callback(&fn_read_py_vers_date),
    as_callback(&fn_read_py_vers_time),     as_callback(&fn_read_py_datetimedelta),
    nullptr,
};
// Position is the contract here: decimal sits at 7, date-time at 8, date-time with offset at 9 and
// time-span at 10. The nulls hold the other places, so removing one would shift the later
// callbacks to the wrong slot. Nothing in this module calls these entries directly; they are only
// handed over by start().
void* m_write_callbacks[13] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    as_callback(&fn_write_py_decimal),
    as_callback(&fn_write_py_date_time),
    as_callback(&fn_write_py_date_time_offset),
    as_callback(&fn_write_py_datetimedelta),
    nullptr, nullptr,
};
// Two of the nine entries are given, and aggregate initialisation makes the other seven null. The
// array has static storage, so the pointer passed on in start() stays valid after that call
// returns.
void** m_static_callbacks[9] = {m_read_callbacks, m_write_callbacks};

// Entry points on the managed side, filled by start(). The pointers may be used only while bound
// is true, which is why the callers fetch the struct through values().
struct Values {
    PyObject* (*describe_arg)(int32_t, const void*) = nullptr;
    PyObject* (*read)(PyObject*, int32_t) = nullptr;
    PyObject* (*echo)(PyObject*, int32_t) = nullptr;
    PyObject* (*make)(int32_t, int64_t, int64_t, int64_t, int64_t) = nullptr;
    bool bound = false;
};

Values g_values;

// Gate for the functions that need the managed side. A null return comes with RuntimeError set, so
// callers just return nullptr; without the gate they would call through null pointers before
// start().
const Values* values() {
    if (!g_values.bound) {
        PyErr_SetString(PyExc_RuntimeError, "datedec_probe.start() was not called");
        return nullptr;
    }
    return &g_values;
}

// A managed member that hands back no object must leave an error.
PyObject* checked(PyObject* result, const char* member) {
    // CPython rejects a function that returns an object while an exception is pending. The
    // reference is dropped so that it doesn't leak, and the pending error becomes the outcome.
    if (result != nullptr && PyErr_Occurred()) {
        Py_DECREF(result);
        return nullptr;
    }
    if (result == nullptr && !PyErr_Occurred()) {
        PyErr_Format(PyExc_SystemError, "%s returned no object without an error", member);
    }
    return result;
}

// The word is a bit pattern rather than a signed count, so it is shown unsigned: -1 becomes
// 18446744073709551615. This keeps high bits readable from Python.
PyObject* word_object(int64_t word) { return PyLong_FromUnsignedLongLong(static_cast<uint64_t>(word)); }

// The word is formatted unsigned, like word_object(), but the offset stays signed so that negative
// offsets come out as negative numbers.
PyObject* record_tuple(const DateTimeRecord& r) {
    return Py_BuildValue("(KL)", static_cast<unsigned long long>(r.word), static_cast<long long>(r.offset));
}

PyObject* decimal_tuple(const DecimalRecord& d) {
    return Py_BuildValue("(kkkk)", static_cast<unsigned long>(d.lo), static_cast<unsigned long>(d.mid),
                         static_cast<unsigned long>(d.hi), static_cast<unsigned long>(d.flags));
}

// ---- argument converters, as generated wrappers parse ------------------------

// Out values start from a pattern no conversion writes, so a converter that
// reports success without writing is seen.
constexpr int64_t kUnwritten = 0x5A5A5A5A5A5A5A5A;

PyObject* to_datetime(PyObject*, PyObject* args) {
    int64_t word = kUnwritten;
    // With "O&" the parser calls the converter with the argument and the address of word. A zero
    // return makes parsing fail with the exception the converter raised; any success lets the word
    // through, even if it is still kUnwritten.
    if (!PyArg_ParseTuple(args, "O&:to_datetime", fn_conv_py_datetime_to_clr_datetime, &word)) return nullptr;
    return word_object(word);
}

PyObject* to_datetimeoffset(PyObject*, PyObject* args) {
    DateTimeRecord record{kUnwritten, kUnwritten};
    if (!PyArg_ParseTuple(args, "O&:to_datetimeoffset", fn_conv_py_datetime_to_clr_datetimeoffset, &record)) {
        return nullptr;
    }
    return record_tuple(record);
}

PyObject* to_timespan(PyObject*, PyObject* args) {
    int64_t ticks = kUnwritten;
    if (!PyArg_ParseTuple(args, "O&:to_timespan", fn_conv_py_datetimedelta_to_clr_timespan, &ticks)) return nullptr;
    return PyLong_FromLongLong(ticks);
}

PyObject* to_decimal(PyObject*, PyObject* args) {
    // Four distinct values play the part of kUnwritten here: a converter that succeeds without
    // writing yields (1, 2, 3, 4), and a partly written record shows which words were left alone.
    DecimalRecord record{1u, 2u, 3u, 4u};
    if (!PyArg_ParseTuple(args, "O&:to_decimal", fn_conv_py_decimal_to_clr_decimal, &record)) return nullptr;
    return decimal_tuple(record);
}

// step(name, value): one of the steps behind the converters, run alone.
PyObject* step(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO:step", &name, &object)) return nullptr;
    const std::string_view n(name);
    using WordStep = int (*)(PyObject*, int64_t*);
    using RecordStep = int (*)(PyObject*, DateTimeRecord*);
    using DecimalStep = int (*)(PyObject*, DecimalRecord*);
    // Each row fills exactly one of the three function pointers, and that choice also selects the
    // type of the out value below. A new row must keep to this, since a row with none set would
    // reach the decimal call with a null pointer.
    struct {
        const char* name;
        WordStep word;
        RecordStep record;
        DecimalStep decimal;
    } const steps[] = {
        {"datetime_ex", fn_conv_py_datetime_ex_to_clr_datetime, nullptr, nullptr},
        {"date", fn_conv_py_date_to_clr_datetime, nullptr, nullptr},
        {"time", fn_conv_py_time_to_clr_datetime, nullptr, nullptr},
        {"timedelta", fn_conv_py_datetimedelta_to_clr_timespan_value, nullptr, nullptr},
        {"datetime_ex_offset", nullptr, fn_conv_py_datetime_ex_to_clr_datetimeoffset, nullptr},
        {"date_offset", nullptr, fn_conv_py_date_to_clr_datetimeoffset, nullptr},
        {"time_offset", nullptr, fn_conv_py_time_to_clr_datetimeoffset, nullptr},
        {"decimal_tuple", nullptr, nullptr, fn_conv_py_decimal_tuple_to_clr_decimal},
        {"decimal_obj", nullptr, nullptr, fn_conv_py_decimal_obj_to_clr_decimal},
        {"long", nullptr, nullptr, fn_conv_py_long_to_clr_decimal},
        {"float", nullptr, nullptr, fn_conv_py_float_to_clr_decimal},
    };
    for (const auto& s : steps) {
        if (n != s.name) continue;
        if (s.word != nullptr) {
            int64_t word = kUnwritten;
            if (!s.word(object, &word)) return nullptr;
            return word_object(word);
        }
        if (s.record != nullptr) {
            DateTimeRecord record{kUnwritten, kUnwritten};
            if (!s.record(object, &record)) return nullptr;
            return record_tuple(record);
        }
        // No test is needed for the third kind: a row with neither a word nor a record step has a
        // decimal step.
        DecimalRecord record{1u, 2u, 3u, 4u};
        if (!s.decimal(object, &record)) return nullptr;
        return decimal_tuple(record);
    }
    PyErr_Format(PyExc_ValueError, "no step '%s'", name);
    return nullptr;
}

// utc_offset(value) -> offset ticks, or None for a naive value.
PyObject* utc_offset(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "O:utc_offset", &object)) return nullptr;
    const UtcOffsetResult result = get_utc_offset(object);
    // The error flag is tested first, because None must mean a naive value and not a failure. An
    // aware value at zero offset returns 0, which stays distinct from None.
    if (result.error) return nullptr;
    if (!result.has_offset) Py_RETURN_NONE;
    return PyLong_FromLongLong(result.ticks);
}

// read(slot, value) -> (status, words...): a read-table callback called directly.
PyObject* read(PyObject*, PyObject* args) {
    int slot = 0;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "iO:read", &slot, &object)) return nullptr;
    // The limit must match the size of m_read_callbacks. Together with the null test it leaves
    // slots 4 to 9 callable.
    if (slot < 0 || slot >= 11 || m_read_callbacks[slot] == nullptr) {
        PyErr_Format(PyExc_ValueError, "no read slot %d", slot);
        return nullptr;
    }
    int32_t status = 0;
    PyRef words;
    // The case decides which type the erased pointer is cast back to and how large the out buffer
    // is. Slots 4 and 5 write a decimal, 7 and 9 a single word, and only 6 and 8 reach the
    // default. A newly filled slot with another out type needs its own case.
    switch (slot) {
    case 4:
    case 5: {
        DecimalRecord d{1u, 2u, 3u, 4u};
        status = reinterpret_cast<int32_t (*)(PyObject*, DecimalRecord*)>(m_read_callbacks[slot])(object, &d);
        words.reset(decimal_tuple(d));
        break;
    }
    case 7:
    case 9: {
        int64_t word = kUnwritten;
        status = reinterpret_cast<int32_t (*)(PyObject*, int64_t*)>(m_read_callbacks[slot])(object, &word);
        // The parentheses in the format force a one-element tuple; a bare "K" would build an int,
        // which the concatenation at the end could not take.
        words.reset(Py_BuildValue("(K)", static_cast<unsigned long long>(word)));
        break;
    }
    default: {
        DateTimeRecord r{kUnwritten, kUnwritten};
        status = reinterpret_cast<int32_t (*)(PyObject*, DateTimeRecord*)>(m_read_callbacks[slot])(object, &r);
        words.reset(record_tuple(r));
        break;
    }
    }
    if (!words) return nullptr;
    // Zero is the failure status. Other values are passed on as the first item of the result, so a
    // caller can tell one success code from another.
    if (status == 0) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "read callback failed without an error");
        return nullptr;
    }
    // The status is wrapped in a tuple so it can be joined to the words: status 1 and word 5 from
    // slot 7 give (1, 5), while slot 6 gives three items.
    PyRef head(Py_BuildValue("(i)", status));
    if (!head) return nullptr;
    return PySequence_Concat(head.get(), words.get());
}

// ---- builders, called directly --------------------------------------------------

PyObject* from_datetime(PyObject*, PyObject* args) {
    unsigned long long word = 0;
    long long offset = 0;
    // "K" takes the full unsigned 64-bit range without an overflow check, so words with the top
    // bit set can be passed as returned by to_datetime(). The offset is optional here and defaults
    // to 0, whereas from_datetimeoffset() requires it.
    if (!PyArg_ParseTuple(args, "K|L:from_datetime", &word, &offset)) return nullptr;
    const DateTimeRecord record{static_cast<int64_t>(word), offset};
    return fn_conv_clr_datetime_to_py_datetime(&record);
}

PyObject* from_datetimeoffset(PyObject*, PyObject* args) {
    unsigned long long word = 0;
    long long offset = 0;
    if (!PyArg_ParseTuple(args, "KL:from_datetimeoffset", &word, &offset)) return nullptr;
    const DateTimeRecord record{static_cast<int64_t>(word), offset};
    return fn_conv_clr_datetimeoffset_to_py_datetime(&record);
}

PyObject* from_timespan(PyObject*, PyObject* args) {
    long long ticks = 0;
    // Unlike "K", "L" is range-checked: a count outside signed 64 bits raises OverflowError before
    // the builder runs.
    if (!PyArg_ParseTuple(args, "L:from_timespan", &ticks)) return nullptr;
    return fn_conv_clr_timespan_to_py_datetimedelta(ticks);
}

PyObject* from_decimal(PyObject*, PyObject* args) {
    unsigned int lo = 0, mid = 0, hi = 0, flags = 0;
    // "I" does no overflow check, so larger numbers are cut to their low 32 bits: 4294967301
    // arrives as 5.
    if (!PyArg_ParseTuple(args, "IIII:from_decimal", &lo, &mid, &hi, &flags)) return nullptr;
    DecimalRecord record{lo, mid, hi, flags};
    return fn_conv_clr_decimal_to_py_decimal(&record);
}

// ---- through the managed side ---------------------------------------------------

PyObject* start(PyObject*, PyObject*) {
    // The host must be up before the tables are handed over and the members are bound. This call
    // and the hand-over are repeated on every start(), while binding happens only until it has
    // succeeded once.
    if (initialize_clr_host("3.1", kAssembly, false, "tovrin", "datedec") < 0) return nullptr;
    // Only the tables: the full hand-over at start-up belongs to the module
    // start of the generated modules.
    ExchangeHost::get_instance()->set_py_static_callbacks(m_static_callbacks);
    if (!g_values.bound) {
        DelegateBinder binder(kAssembly, kValues);
        // The && chain stops at the first member that fails to bind. Its value is discarded
        // because binder.ok() reports the outcome below.
        binder.bind("DescribeArg", g_values.describe_arg) && binder.bind("Read", g_values.read) &&
            binder.bind("Echo", g_values.echo) && binder.bind("Make", g_values.make);
        if (!binder.ok()) {
            PyErr_SetString(PyExc_TypeError, binder.take_error_msg().c_str());
            return nullptr;
        }
        // Set only after all four members are bound. A failed start() leaves it false, so values()
        // keeps refusing and a later start() binds again from the first member.
        g_values.bound = true;
    }
    Py_RETURN_NONE;
}

// describe(form, value) -> the managed side's reading of the argument; forms:
// "DateTime", "DateTimeOffset", "TimeSpan", "Decimal".
PyObject* describe(PyObject*, PyObject* args) {
    const Values* v = values();
    if (v == nullptr) return nullptr;
    const char* form = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO:describe", &form, &object)) return nullptr;
    const std::string_view f(form);
    // Out records start zeroed, as for every delegate call.
    int64_t word = 0;
    DateTimeRecord record{0, 0};
    DecimalRecord decimal{0, 0, 0, 0};
    int32_t code = 0;
    const void* arg = nullptr;
    int ok = 0;
    // The code tells the managed side which type lies behind the untyped pointer, so each branch
    // sets both together. Assignment binds tighter than the comma, so ok holds just the
    // converter's result. The pointer refers to a local of this function and is valid only until
    // the call below returns.
    if (f == "DateTime") {
        ok = fn_conv_py_datetime_to_clr_datetime(object, &word), code = 0, arg = &word;
    } else if (f == "DateTimeOffset") {
        ok = fn_conv_py_datetime_to_clr_datetimeoffset(object, &record), code = 1, arg = &record;
    } else if (f == "TimeSpan") {
        ok = fn_conv_py_datetimedelta_to_clr_timespan(object, &word), code = 2, arg = &word;
    } else if (f == "Decimal") {
        ok = fn_conv_py_decimal_to_clr_decimal(object, &decimal), code = 3, arg = &decimal;
    } else {
        PyErr_Format(PyExc_ValueError, "no form '%s'", form);
        return nullptr;
    }
    if (!ok) return nullptr;
    return checked(v->describe_arg(code, arg), "DescribeArg");
}

PyObject* managed_read(PyObject*, PyObject* args) {
    const Values* v = values();
    if (v == nullptr) return nullptr;
    int slot = 0;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "iO:managed_read", &slot, &object)) return nullptr;
    // Python passes the slot first, but the delegate takes the object first. Unlike read(), the
    // slot goes across unchecked, and the managed side does the reading.
    return checked(v->read(object, slot), "Read");
}

PyObject* echo(PyObject*, PyObject* args) {
    const Values* v = values();
    if (v == nullptr) return nullptr;
    int slot = 0;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "iO:echo", &slot, &object)) return nullptr;
    return checked(v->echo(object, slot), "Echo");
}

PyObject* make(PyObject*, PyObject* args) {
    const Values* v = values();
    if (v == nullptr) return nullptr;
    int slot = 0;
    long long a = 0, b = 0, c = 0, d = 0;
    // Arguments that are left out go across as 0. "L" is signed, so a word with its top bit set
    // must be given as a negative number here, unlike in from_datetime(): 2^63 is passed as -2^63.
    if (!PyArg_ParseTuple(args, "iL|LLL:make", &slot, &a, &b, &c, &d)) return nullptr;
    return checked(v->make(slot, a, b, c, d), "Make");
}

// CPython finds the end of the table by the all-null entry and keeps pointers into it, so the
// table must have static storage.
PyMethodDef probe_methods[] = {
    {"to_datetime", to_datetime, METH_VARARGS, nullptr},
    {"to_datetimeoffset", to_datetimeoffset, METH_VARARGS, nullptr},
    {"to_timespan", to_timespan, METH_VARARGS, nullptr},
    {"to_decimal", to_decimal, METH_VARARGS, nullptr},
    {"step", step, METH_VARARGS, nullptr},
    {"utc_offset", utc_offset, METH_VARARGS, nullptr},
    {"read", read, METH_VARARGS, nullptr},
    {"from_datetime", from_datetime, METH_VARARGS, nullptr},
    {"from_datetimeoffset", from_datetimeoffset, METH_VARARGS, nullptr},
    {"from_timespan", from_timespan, METH_VARARGS, nullptr},
    {"from_decimal", from_decimal, METH_VARARGS, nullptr},
    {"start", start, METH_NOARGS, nullptr},
    {"describe", describe, METH_VARARGS, nullptr},
    {"managed_read", managed_read, METH_VARARGS, nullptr},
    {"echo", echo, METH_VARARGS, nullptr},
    {"make", make, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps its state in globals, here g_values, and so does not
// support several interpreters.
PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "datedec_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* init_probe() {
    // Runs before the module object exists, so a failure here fails the import and no probe
    // function can be called without the interned identifiers.
    if (fn_intern_identifiers() < 0) return nullptr;
    return PyModule_Create2(&probe_definition, 1013);
}

}  // namespace
}  // namespace tovrin

// The import system looks this symbol up by name: PyInit_ followed by the module name. It
// therefore stands outside the unnamed namespace, whose contents have internal linkage.
TOVRIN_MODINIT PyInit_datedec_probe() { return tovrin::init_probe(); }
