// tables_probe: a test-only module that starts its managed side (the assembly
// "Tovrin.Testing.Tables") with the full hand-over of a module that carries
// the interop wrapper types, so that tests can pass Python lists, sequences,
// iterators and file objects to managed members that work on them only
// through the callback tables.
//
// Most functions return the member's code together with the Python error it
// left pending (or None), taken off the interpreter: a test sees both, as the
// managed side does.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <string>

#include "host/delegate_host.h"
#include "runtime/py_common_host.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_config.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_wrapper_callbacks.h"
#include "runtime/py_wrapper_convert.h"

// Exposes the managed Driver members to Python, one function each: it parses the arguments, calls
// through a pointer in the shared m_driver and packs the result. Where a code is returned,
// take_error lifts the pending error off the interpreter and hands it back as a value next to that
// code; functions that end in finish leave the error pending, so it is raised. Members that report
// an item fill an ItemReport, which describe turns into a tuple. init_probe binds every pointer
// before the module exists, so no function checks one before calling it.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "tables_probe",
    "tables",
    "Tovrin.Testing.Tables",
    /*check_object_host=*/true,
    &tovrin::m_py_wrapper_callback_tables,
};

namespace tovrin {
namespace {

// Used both to start the host and to bind the driver, so the two cannot drift apart; the module
// configuration above spells the same name again and has to be kept equal.
constexpr const char* kAssembly = "Tovrin.Testing.Tables";
constexpr const char* kType = "Tovrin.Testing.Tables.Driver";

// What a member saw of one item it was handed through a VariantArg.
struct ItemReport {
    // The managed side fills this struct through a raw pointer, so field order and widths have to
    // match its own declaration. Kinds 1 and 2 put their result in `handle`, other kinds in
    // `object`.
    int32_t kind;
    // Owned by the report until describe takes it over; a caller that skips describe would leak
    // it.
    PyObject* object;  // new reference, for Python-object kinds
    void* handle;      // kinds 1 and 2
    int32_t live_while_held;
    int32_t live_after_release;
};

// Each field name doubles as the managed member's name, because bind() turns it into a string.
// Renaming a field changes what is looked up, and a signature has to agree with the managed one,
// since a raw pointer carries no type check.
struct Driver {
    int32_t (*ListLength)(PyObject*) = nullptr;
    int64_t (*ListLongLength)(PyObject*) = nullptr;
    int32_t (*RemoveAt)(PyObject*, int32_t) = nullptr;
    int32_t (*Clear)(PyObject*) = nullptr;
    int32_t (*SequenceLength)(PyObject*) = nullptr;
    int64_t (*SequenceLongLength)(PyObject*) = nullptr;
    int32_t (*ObjectLength)(PyObject*) = nullptr;
    int32_t (*UnicodeBytes)(PyObject*, int32_t*, PyObject**) = nullptr;
    int32_t (*FastList)(int64_t, int32_t, PyObject**) = nullptr;
    PyObject* (*Materialize)(PyObject*, int32_t) = nullptr;
    int32_t (*OListGetItem)(PyObject*, int32_t, ItemReport*) = nullptr;
    int32_t (*OListSetItem)(PyObject*, int32_t, PyObject*) = nullptr;
    int32_t (*OListAdd)(PyObject*, PyObject*) = nullptr;
    int32_t (*OListInsert)(PyObject*, int32_t, PyObject*) = nullptr;
    int32_t (*OListRemove)(PyObject*, PyObject*) = nullptr;
    int32_t (*OListContains)(PyObject*, PyObject*) = nullptr;
    int32_t (*OListIndexOf)(PyObject*, PyObject*) = nullptr;
    int32_t (*OSeqGetItem)(PyObject*, int32_t, ItemReport*) = nullptr;
    int32_t (*OSeqContains)(PyObject*, PyObject*) = nullptr;
    int32_t (*OSeqIndexOf)(PyObject*, PyObject*) = nullptr;
    int32_t (*IterNext)(PyObject*, ItemReport*) = nullptr;
    int32_t (*RawWrite)(PyObject*, const uint8_t*, int32_t) = nullptr;
    int32_t (*RawWriteByte)(PyObject*, int32_t) = nullptr;
    int32_t (*RawRead)(PyObject*, int32_t) = nullptr;
    PyObject* (*PeekManaged)() = nullptr;
    int32_t (*RawReadByte)(PyObject*) = nullptr;
    int64_t (*RawSeek)(PyObject*, int64_t, int32_t) = nullptr;
    int32_t (*RawFlush)(PyObject*) = nullptr;
    void (*RawClose)(PyObject*) = nullptr;
    int32_t (*RawReadable)(PyObject*) = nullptr;
    int32_t (*RawWritable)(PyObject*) = nullptr;
    int32_t (*RawSeekable)(PyObject*) = nullptr;
    int64_t (*RawTell)(PyObject*) = nullptr;
    int64_t (*RawLength)(PyObject*) = nullptr;
    PyObject* (*CopyStream)(PyObject*, PyObject*, int32_t) = nullptr;
    PyObject* (*RoundTrip)(PyObject*, int32_t) = nullptr;
    PyObject* (*WriteUnknownTpo)(int32_t, int32_t*) = nullptr;

    // Tries the whole list and returns the binder's collected message; init_probe takes an empty
    // string as success. A new field needs its own TVP_BIND entry here, or its pointer stays null
    // and the first call through it crashes.
    std::string bind() {
        DelegateBinder b(kAssembly, kType);
#define TVP_BIND(member) b.bind(#member, member);
        TVP_BIND(ListLength) TVP_BIND(ListLongLength) TVP_BIND(RemoveAt) TVP_BIND(Clear)
        TVP_BIND(SequenceLength) TVP_BIND(SequenceLongLength) TVP_BIND(ObjectLength) TVP_BIND(UnicodeBytes)
        TVP_BIND(FastList) TVP_BIND(Materialize) TVP_BIND(OListGetItem) TVP_BIND(OListSetItem)
        TVP_BIND(OListAdd) TVP_BIND(OListInsert) TVP_BIND(OListRemove) TVP_BIND(OListContains)
        TVP_BIND(OListIndexOf) TVP_BIND(OSeqGetItem) TVP_BIND(OSeqContains) TVP_BIND(OSeqIndexOf)
        TVP_BIND(IterNext) TVP_BIND(RawWrite) TVP_BIND(RawWriteByte) TVP_BIND(RawRead) TVP_BIND(PeekManaged)
        TVP_BIND(RawReadByte) TVP_BIND(RawSeek) TVP_BIND(RawFlush) TVP_BIND(RawClose) TVP_BIND(RawReadable)
        TVP_BIND(RawWritable) TVP_BIND(RawSeekable) TVP_BIND(RawTell) TVP_BIND(RawLength)
        TVP_BIND(CopyStream) TVP_BIND(RoundTrip) TVP_BIND(WriteUnknownTpo)
#undef TVP_BIND
        return b.take_error_msg();
    }
};

// Filled once by init_probe and only read afterwards; the functions below share it without passing
// it around.
Driver m_driver;

// The pending error as an exception object (traceback attached), or None.
PyObject* take_error() {
    // Returns a new reference in both cases, so callers can hold the result in a PyRef without
    // testing for None.
    if (!PyErr_Occurred()) Py_RETURN_NONE;
    PyErrorState error = PyErrorState::fetch_normalized();
    // A fetched error keeps its traceback apart from the exception object; attaching it lets a
    // test inspect `__traceback__` on the returned value.
    if (error.value != nullptr && error.traceback != nullptr) PyException_SetTraceback(error.value, error.traceback);
    PyObject* value = error.value;
    // Takes a reference of its own first, so that the object survives the clear() on the next
    // line.
    Py_XINCREF(value);
    error.clear();
    if (value == nullptr) Py_RETURN_NONE;
    return value;
}

// (code, error) and any further values, given as new references (stolen).
PyObject* outcome(long long code, PyObject* extra = nullptr, PyObject* extra2 = nullptr) {
    // The member has already run when this body starts, as its call is an argument of outcome. The
    // error has to come off before Py_BuildValue, which should not run with an exception pending.
    PyRef error(take_error());
    PyRef first(extra);
    PyRef second(extra2);
    // The "O" format adds references of its own, so the PyRefs can drop the stolen ones on return,
    // even if building the tuple fails. `extra2` is only usable together with `extra`: a null
    // first value would make the build fail.
    if (extra2 != nullptr) return Py_BuildValue("(LOOO)", code, error.get(), first.get(), second.get());
    if (extra != nullptr) return Py_BuildValue("(LOO)", code, error.get(), first.get());
    return Py_BuildValue("(LO)", code, error.get());
}

// A managed result: a pending error wins; no object and no error is a fault.
PyObject* finish(PyObject* result, const char* member) {
    // A result that arrives together with an error is released, not returned: Python treats a
    // value returned with an exception set as a SystemError.
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    if (result == nullptr) PyErr_Format(PyExc_SystemError, "%s returned no object and set no error", member);
    return result;
}

// (kind, object or handle, live while held, live after release); None when
// the member filled nothing.
PyObject* describe(int32_t code, ItemReport& report) {
    // Takes ownership before the code is looked at, so an object left in the report by a failing
    // member is released as well.
    PyRef object(report.object);
    if (code != 0) Py_RETURN_NONE;
    if (report.kind == 1 || report.kind == 2) {
        // The "N" format hands over the new bool references. With kind 1, handle 0x10,
        // live_while_held 1 and live_after_release 0 the tuple is (1, 16, True, False).
        return Py_BuildValue("(iKNN)", report.kind, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(report.handle)),
                             PyBool_FromLong(report.live_while_held), PyBool_FromLong(report.live_after_release));
    }
    // Keeps the tuple at four entries, with None for both liveness flags. A null object also shows
    // as None, so here None can mean either the Python value or nothing filled in.
    return Py_BuildValue("(iOOO)", report.kind, object ? object.get() : Py_None, Py_None, Py_None);
}

// `code` is a long long so that members returning int32_t and int64_t fit the same body. The
// argument is passed on as it came, whatever its type, so rejecting a wrong one is up to the
// member.
#define TVP_ONE_OBJ(name, member)                                   \
    PyObject* name(PyObject*, PyObject* object) {                   \
        long long code = m_driver.member(object);                  \
        return outcome(code);                                       \
    }

TVP_ONE_OBJ(list_length, ListLength)
TVP_ONE_OBJ(list_longlength, ListLongLength)
TVP_ONE_OBJ(clear, Clear)
TVP_ONE_OBJ(sequence_length, SequenceLength)
TVP_ONE_OBJ(sequence_longlength, SequenceLongLength)
TVP_ONE_OBJ(object_length, ObjectLength)
TVP_ONE_OBJ(raw_read_byte, RawReadByte)
TVP_ONE_OBJ(raw_flush, RawFlush)
TVP_ONE_OBJ(raw_readable, RawReadable)
TVP_ONE_OBJ(raw_writable, RawWritable)
TVP_ONE_OBJ(raw_seekable, RawSeekable)
TVP_ONE_OBJ(raw_tell, RawTell)
TVP_ONE_OBJ(raw_length, RawLength)
#undef TVP_ONE_OBJ

#define TVP_OBJ_ITEM(name, member)                                      \
    PyObject* name(PyObject*, PyObject* args) {                         \
        PyObject *target = nullptr, *item = nullptr;                    \
        if (!PyArg_ParseTuple(args, "OO", &target, &item)) return nullptr; \
        return outcome(m_driver.member(target, item));                  \
    }

TVP_OBJ_ITEM(olist_add, OListAdd)
TVP_OBJ_ITEM(olist_remove, OListRemove)
TVP_OBJ_ITEM(olist_contains, OListContains)
TVP_OBJ_ITEM(olist_index_of, OListIndexOf)
TVP_OBJ_ITEM(oseq_contains, OSeqContains)
TVP_OBJ_ITEM(oseq_index_of, OSeqIndexOf)
#undef TVP_OBJ_ITEM

#define TVP_OBJ_INDEX_ITEM(name, member)                                        \
    PyObject* name(PyObject*, PyObject* args) {                                 \
        PyObject *target = nullptr, *item = nullptr;                            \
        int index = 0;                                                          \
        if (!PyArg_ParseTuple(args, "OiO", &target, &index, &item)) return nullptr; \
        return outcome(m_driver.member(target, index, item));                   \
    }

TVP_OBJ_INDEX_ITEM(olist_set_item, OListSetItem)
TVP_OBJ_INDEX_ITEM(olist_insert, OListInsert)
#undef TVP_OBJ_INDEX_ITEM

PyObject* remove_at(PyObject*, PyObject* args) {
    PyObject* target = nullptr;
    int index = 0;
    // "i" raises OverflowError for an index outside the C int range before the member is reached;
    // negative indexes that fit go through unchanged.
    if (!PyArg_ParseTuple(args, "Oi", &target, &index)) return nullptr;
    return outcome(m_driver.RemoveAt(target, index));
}

PyObject* unicode_bytes(PyObject*, PyObject* object) {
    // Starts at -1 so that a member which returns without writing the count is visible in the
    // result.
    int32_t units = -1;
    PyObject* rebuilt = nullptr;
    int32_t ok = m_driver.UnicodeBytes(object, &units, &rebuilt);
    // outcome steals its extras, so the None that replaces a null `rebuilt` needs a reference of
    // its own; the comma expression takes it.
    return outcome(ok, PyLong_FromLong(units), rebuilt ? rebuilt : (Py_INCREF(Py_None), Py_None));
}

PyObject* fast_list(PyObject*, PyObject* args) {
    long long count = 0;
    int wide = 0;
    if (!PyArg_ParseTuple(args, "L|p", &count, &wide)) return nullptr;
    PyObject* list = nullptr;
    int32_t code = m_driver.FastList(count, wide, &list);
    // `list` stays null when the member makes none, and the tuple then ends in None. The code and
    // the error are reported either way.
    return outcome(code, list ? list : (Py_INCREF(Py_None), Py_None));
}

PyObject* materialize(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    int shape = 0;
    if (!PyArg_ParseTuple(args, "Oi", &object, &shape)) return nullptr;
    return finish(m_driver.Materialize(object, shape), "Materialize");
}

// Taking the field as a template argument gives every instantiation a plain function address for
// the method table. The pointer inside m_driver is read at call time, so the table can be
// initialised before bind() has run.
template <int32_t (*Driver::*Member)(PyObject*, int32_t, ItemReport*)>
PyObject* get_item(PyObject*, PyObject* args) {
    PyObject* target = nullptr;
    int index = 0;
    if (!PyArg_ParseTuple(args, "Oi", &target, &index)) return nullptr;
    // Zeroed, so describe finds a null object, not stack garbage, if the member returns without
    // filling the report.
    ItemReport report{};
    int32_t code = (m_driver.*Member)(target, index, &report);
    // Taken before describe, which creates Python objects and signals its own failure by null with
    // an error set; a leftover error from the member would be mixed up with that.
    PyRef error(take_error());
    PyObject* described = describe(code, report);
    if (described == nullptr) return nullptr;
    // "N" passes on the only reference to `described`, while `error` keeps its own in the PyRef
    // and therefore needs "O".
    return Py_BuildValue("(iON)", code, error.get(), described);
}

PyObject* iter_next(PyObject*, PyObject* iterator) {
    ItemReport report{};
    // Follows the same order as get_item: call, take the error, then describe. A non-zero code
    // gives None as the item, so a test has to read the code to tell that from an item that is
    // None.
    int32_t code = m_driver.IterNext(iterator, &report);
    PyRef error(take_error());
    PyObject* described = describe(code, report);
    if (described == nullptr) return nullptr;
    return Py_BuildValue("(iON)", code, error.get(), described);
}

PyObject* raw_write(PyObject*, PyObject* args) {
    PyObject* file = nullptr;
    Py_buffer data;
    if (!PyArg_ParseTuple(args, "Oy*", &file, &data)) return nullptr;
    int32_t code = m_driver.RawWrite(file, static_cast<const uint8_t*>(data.buf), static_cast<int32_t>(data.len));
    // `data.buf` is valid only up to this release, so the member has to be done with the bytes
    // when it returns. Releasing before outcome covers the failing call too.
    PyBuffer_Release(&data);
    return outcome(code);
}

PyObject* raw_write_byte(PyObject*, PyObject* args) {
    PyObject* file = nullptr;
    int value = 0;
    if (!PyArg_ParseTuple(args, "Oi", &file, &value)) return nullptr;
    // The value is not narrowed to a byte here: 256 or -1 reaches the member as given.
    return outcome(m_driver.RawWriteByte(file, value));
}

// (code, error, the whole managed buffer afterwards)
PyObject* raw_read(PyObject*, PyObject* args) {
    PyObject* file = nullptr;
    int count = 0;
    if (!PyArg_ParseTuple(args, "Oi", &file, &count)) return nullptr;
    int32_t code = m_driver.RawRead(file, count);
    // The read's error has to be off the interpreter before PeekManaged is called; otherwise a
    // failure of the read would look like one of the peek.
    PyRef error(take_error());
    PyObject* buffer = m_driver.PeekManaged();
    // With a null result finish only makes sure that an exception is set. The code and error of
    // the read are dropped in that case.
    if (buffer == nullptr) return finish(nullptr, "PeekManaged");
    return Py_BuildValue("(iON)", code, error.get(), buffer);
}

// Looks at the managed buffer without reading from a file first, and raises on failure where
// raw_read would report the read's error as a value.
PyObject* peek_managed(PyObject*, PyObject*) { return finish(m_driver.PeekManaged(), "PeekManaged"); }

PyObject* raw_seek(PyObject*, PyObject* args) {
    PyObject* file = nullptr;
    long long offset = 0;
    int origin = 0;
    // `offset` keeps its full 64 bits, and `origin` is not checked against the usual 0 to 2, so a
    // test can send the member an invalid one.
    if (!PyArg_ParseTuple(args, "OLi", &file, &offset, &origin)) return nullptr;
    return outcome(m_driver.RawSeek(file, offset, origin));
}

// raw_close(file, pending=None) -> the error pending afterwards (or None).
// `pending`, if given, is raised first: closing must leave it in place.
PyObject* raw_close(PyObject*, PyObject* args) {
    PyObject* file = nullptr;
    PyObject* pending = nullptr;
    if (!PyArg_ParseTuple(args, "O|O", &file, &pending)) return nullptr;
    if (pending != nullptr && pending != Py_None) {
        // PyErr_SetObject takes its own references, so the caller's exception object stays valid.
        // The member is then entered with the error already set, as happens when a file is closed
        // during unwinding.
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
    }
    m_driver.RawClose(file);
    // RawClose returns nothing, so the error is the whole result, and it is returned, not raised.
    // After raw_close(f, e) a test can check that it gets the same `e` back.
    return take_error();
}

PyObject* copy_stream(PyObject*, PyObject* args) {
    PyObject *source = nullptr, *target = nullptr;
    int chunk = 0;
    if (!PyArg_ParseTuple(args, "OOi", &source, &target, &chunk)) return nullptr;
    // Unlike the raw_ functions, this raises an error from either file directly, as no code is
    // returned that it could accompany.
    return finish(m_driver.CopyStream(source, target, chunk), "CopyStream");
}

PyObject* round_trip(PyObject*, PyObject* args) {
    PyObject* value = nullptr;
    int read_slot = 0;
    if (!PyArg_ParseTuple(args, "Oi", &value, &read_slot)) return nullptr;
    return finish(m_driver.RoundTrip(value, read_slot), "RoundTrip");
}

PyObject* write_unknown_tpo(PyObject*, PyObject* args) {
    int try_slot = 0;
    if (!PyArg_ParseTuple(args, "p", &try_slot)) return nullptr;
    // A preset that shows up in the result if the member never writes its code, just as the -1
    // does in unicode_bytes.
    int32_t code = -7;
    PyObject* made = m_driver.WriteUnknownTpo(try_slot, &code);
    return outcome(code, made ? made : (Py_INCREF(Py_None), Py_None));
}

// ---- wrappers of this module ------------------------------------------------

PyTypeObject m_class_wrapper_type = new_static_type("tables_probe.ClassWrapper", sizeof(PyClrObject));

// The slots have to be set before PyType_Ready, which completes the type from them and from its
// base. wrap depends on this call having succeeded, since it allocates through the type's
// tp_alloc.
bool ready_wrapper_type() {
    m_class_wrapper_type.tp_dealloc = wrapClrObject_tp_dealloc;
    m_class_wrapper_type.tp_init = wrapClrObject_tp_init_fault;
    return PyType_Ready(&m_class_wrapper_type) == 0;
}

// wrap(handle): a wrapper of this module that owns the handle.
PyObject* wrap(PyObject*, PyObject* args) {
    unsigned long long handle = 0;
    // "K" does no overflow check, so a larger int is silently cut to 64 bits.
    if (!PyArg_ParseTuple(args, "K", &handle)) return nullptr;
    // Allocating directly bypasses tp_init, which is set to wrapClrObject_tp_init_fault. If
    // allocation fails, the handle has not been taken over and still belongs to the caller.
    PyObject* object = m_class_wrapper_type.tp_alloc(&m_class_wrapper_type, 0);
    if (object == nullptr) return nullptr;
    // From here the wrapper owns the handle, so the same number must not be wrapped twice or freed
    // by the caller as well.
    reinterpret_cast<PyClrObject*>(object)->handle = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
    return object;
}

// The flag decides what the second parameter is: the object itself for METH_O, an argument tuple
// for METH_VARARGS. It has to match how the function reads it, as PyArg_ParseTuple fails on
// anything but a tuple. The null entry ends the table.
PyMethodDef probe_methods[] = {
    {"list_length", list_length, METH_O, nullptr},
    {"list_longlength", list_longlength, METH_O, nullptr},
    {"remove_at", remove_at, METH_VARARGS, nullptr},
    {"clear", clear, METH_O, nullptr},
    {"sequence_length", sequence_length, METH_O, nullptr},
    {"sequence_longlength", sequence_longlength, METH_O, nullptr},
    {"object_length", object_length, METH_O, nullptr},
    {"unicode_bytes", unicode_bytes, METH_O, nullptr},
    {"fast_list", fast_list, METH_VARARGS, nullptr},
    {"materialize", materialize, METH_VARARGS, nullptr},
    {"olist_get_item", get_item<&Driver::OListGetItem>, METH_VARARGS, nullptr},
    {"olist_set_item", olist_set_item, METH_VARARGS, nullptr},
    {"olist_add", olist_add, METH_VARARGS, nullptr},
    {"olist_insert", olist_insert, METH_VARARGS, nullptr},
    {"olist_remove", olist_remove, METH_VARARGS, nullptr},
    {"olist_contains", olist_contains, METH_VARARGS, nullptr},
    {"olist_index_of", olist_index_of, METH_VARARGS, nullptr},
    {"oseq_get_item", get_item<&Driver::OSeqGetItem>, METH_VARARGS, nullptr},
    {"oseq_contains", oseq_contains, METH_VARARGS, nullptr},
    {"oseq_index_of", oseq_index_of, METH_VARARGS, nullptr},
    {"iter_next", iter_next, METH_O, nullptr},
    {"raw_write", raw_write, METH_VARARGS, nullptr},
    {"raw_write_byte", raw_write_byte, METH_VARARGS, nullptr},
    {"raw_read", raw_read, METH_VARARGS, nullptr},
    {"peek_managed", peek_managed, METH_NOARGS, nullptr},
    {"raw_read_byte", raw_read_byte, METH_O, nullptr},
    {"raw_seek", raw_seek, METH_VARARGS, nullptr},
    {"raw_flush", raw_flush, METH_O, nullptr},
    {"raw_close", raw_close, METH_VARARGS, nullptr},
    {"raw_readable", raw_readable, METH_O, nullptr},
    {"raw_writable", raw_writable, METH_O, nullptr},
    {"raw_seekable", raw_seekable, METH_O, nullptr},
    {"raw_tell", raw_tell, METH_O, nullptr},
    {"raw_length", raw_length, METH_O, nullptr},
    {"copy_stream", copy_stream, METH_VARARGS, nullptr},
    {"round_trip", round_trip, METH_VARARGS, nullptr},
    {"write_unknown_tpo", write_unknown_tpo, METH_VARARGS, nullptr},
    {"wrap", wrap, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Static because the module keeps a pointer to it. The size -1 tells Python that state lives in
// globals, here m_driver and the wrapper type, so the module does not support sub-interpreters.
PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "tables_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    // The host has to be running before bind() can ask it for delegates.
    if (initialize_clr_host("3.1", kAssembly, false, "tovrin", "tables") < 0) return nullptr;
    // One missing member fails the whole import with the binder's message, which is what allows
    // the functions to call through m_driver unchecked.
    std::string error = m_driver.bind();
    if (!error.empty()) {
        PyErr_SetString(PyExc_ImportError, error.c_str());
        return nullptr;
    }
    if (!ready_wrapper_type()) return nullptr;
    // Created last, so the earlier failure paths have no module to release. 1013 is the C API
    // version that PyModule_Create2 compares with the running interpreter.
    return PyModule_Create2(&probe_definition, 1013);
}

}  // namespace
}  // namespace tovrin

// The import system looks this symbol up as PyInit_ plus the module name, so it has to change
// together with "tables_probe".
TOVRIN_MODINIT PyInit_tables_probe() { return tovrin::init_probe(); }
