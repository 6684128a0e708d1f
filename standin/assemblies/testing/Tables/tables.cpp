// "Tovrin.Testing.Tables": members that work on Python lists, sequences,
// iterators and file objects passed to them as themselves, as the managed
// collection and stream adapters do: only through the callback tables the
// module handed over at start-up, with the codes and ownership rules of each
// callback. A member never keeps a Python object past its call and gives back
// every new reference it was handed.
//
// Most members make one callback and tell the caller what it saw (its code
// and its outputs); a few do what managed code does with a whole collection
// or stream and turn a Python failure into a managed exception through the
// catch-and-clear callback.

#include "../../../interop/callbacks.h"
#include "tovrin_standin/interop.h"
#include "tovrin_standin/records.h"
#include "tovrin_standin/object_model.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tovrin_standin;
using namespace tovrin_standin::interop;

constexpr const char* kType = "Tovrin.Testing.Tables.Driver";
constexpr const char* kPythonError = "Tovrin.Testing.PythonError";

// The argument record of an open-typed value as the managed side declares it.
struct DateTimeRecord {
    std::int64_t word;
    std::int64_t offset;
};

struct DecimalRecord {
    std::uint32_t lo, mid, hi, flags;
};

// What a member saw of one item handed out through a VariantArg: its kind,
// the Python object (a new reference for the caller) or the managed handle,
// and for handles whether they were live while the item was held and after
// its reference was given back.
struct ItemReport {
    std::int32_t kind;
    PyObj object;
    void* handle;
    std::int32_t live_while_held;
    std::int32_t live_after_release;
};

// Tables and slots by position, as the module hands them over.
enum Table { kRead, kWrite, kBuffer, kTpoApi, kIter, kUcol, kOlist, kOseq, kRawIo };
enum ReadSlot {
    kReadString, kReadBool, kReadVersLong, kReadDouble, kReadDecimal, kReadDecimalTuple,
    kReadVersDateTime, kReadVersDate, kReadVersTime, kReadTimeDelta, kReadGuid
};
enum WriteSlot {
    kWriteTpo, kWriteBool, kWriteLong, kWriteULong, kWriteLongLong, kWriteULongLong, kWriteDouble,
    kWriteDecimal, kWriteDateTime, kWriteDateTimeOffset, kWriteTimeDelta, kWriteGuid, kWriteChar
};
enum UcolSlot {
    kListLength, kListLongLength, kRemoveAt, kClear, kSequenceLength, kSequenceLongLength, kGetEnumerator,
    kObjectLength, kCreateFastList, kCreateFastLongList, kGetUnicodeBytes
};
enum OlistSlot { kOlGetItem, kOlSetItem, kOlAdd, kOlInsert, kOlRemove, kOlContains, kOlIndexOf, kOlSetFastItem };
enum OseqSlot { kOsGetItem, kOsContains, kOsIndexOf };
enum RawIoSlot {
    kRawWrite, kRawWriteByte, kRawRead, kRawReadByte, kRawSeek, kRawFlush, kRawClose, kRawReadable,
    kRawWritable, kRawSeekable, kRawTell, kRawLength
};

// The callback in a slot; a missing table or slot is reported as a managed
// exception by the caller.
template <class F>
F slot(int table, int index) {
    void*** tables = static_callbacks();
    return tables && tables[table] ? reinterpret_cast<F>(tables[table][index]) : nullptr;
}

void raise_missing() { raise_managed("System.InvalidOperationException", "callback table not handed over"); }

// Takes the pending Python error as text and raises it as a managed exception.
void raise_python_error() {
    using CatchAndClear = std::int32_t (*)(PyObj*, StringArg*);
    auto catch_and_clear = reinterpret_cast<CatchAndClear>(handed_over().catch_and_clear.load());
    if (!catch_and_clear) return raise_missing();
    PyObj holder = nullptr;
    StringArg view{-1, 0, nullptr};
    if (catch_and_clear(&holder, &view) != 0) return raise_managed(kPythonError, nullptr);
    std::string text = to_utf8(&view);  // the view lives as long as the holder
    py_decref(holder);
    raise_managed(kPythonError, text.c_str());
}

bool is_handle_kind(std::int32_t kind) { return kind == 1 || kind == 2; }

// Fills the report from a classified item. `owned` is the reference the
// callback handed out with it (null for items borrowed from a list); it is
// given back here, after the handle's liveness was looked at.
void report_item(const VariantArg& arg, PyObj owned, ItemReport* report) {
    report->kind = arg.kind;
    if (is_handle_kind(arg.kind)) {
        report->handle = arg.value;
        report->live_while_held = object_of(arg.value) != nullptr;
        py_decref(owned);
        report->live_after_release = object_of(arg.value) != nullptr;
        return;
    }
    report->object = arg.value;
    py_incref(arg.value);
    py_decref(owned);
}

// ---- untyped collections -----------------------------------------------------

template <class R, int Slot>
R length_member(const char* name, PyObj object) {
    if (enter(kType, name, Obj{object}).raised) return -1;
    auto fn = slot<R (*)(PyObj)>(kUcol, Slot);
    if (!fn) return raise_missing(), -1;
    return fn(object);
}

std::int32_t ListLength(PyObj o) noexcept { return length_member<std::int32_t, kListLength>("ListLength", o); }
std::int64_t ListLongLength(PyObj o) noexcept {
    return length_member<std::int64_t, kListLongLength>("ListLongLength", o);
}
std::int32_t SequenceLength(PyObj o) noexcept {
    return length_member<std::int32_t, kSequenceLength>("SequenceLength", o);
}
std::int64_t SequenceLongLength(PyObj o) noexcept {
    return length_member<std::int64_t, kSequenceLongLength>("SequenceLongLength", o);
}
std::int32_t ObjectLength(PyObj o) noexcept { return length_member<std::int32_t, kObjectLength>("ObjectLength", o); }
std::int32_t Clear(PyObj o) noexcept { return length_member<std::int32_t, kClear>("Clear", o); }

std::int32_t RemoveAt(PyObj object, std::int32_t index) noexcept {
    if (enter(kType, "RemoveAt", Obj{object}, index).raised) return -1;
    auto fn = slot<std::int32_t (*)(PyObj, std::int32_t)>(kUcol, kRemoveAt);
    if (!fn) return raise_missing(), -1;
    return fn(object, index);
}

// The code units of a str through its UTF-16 bytes, rebuilt as a str so the
// caller sees what the units were; the bytes object is given back.
std::int32_t UnicodeBytes(PyObj object, std::int32_t* units, PyObj* rebuilt) noexcept {
    if (enter(kType, "UnicodeBytes", Obj{object}).raised) return -1;
    auto fn = slot<std::int32_t (*)(PyObj, PyObj*, std::int32_t*, const void**)>(kUcol, kGetUnicodeBytes);
    if (!fn) return raise_missing(), -1;
    PyObj bytes = nullptr;
    const void* data = nullptr;
    std::int32_t ok = fn(object, &bytes, units, &data);
    if (ok == 1) {
        std::u16string text(static_cast<const char16_t*>(data), static_cast<std::size_t>(*units));
        *rebuilt = build_str(text);
        py_decref(bytes);
    }
    return ok;
}

using CreateFastList = PyObj* (*)(std::int32_t, PyObj*);
using CreateFastLongList = PyObj* (*)(std::int64_t, PyObj*);
using SetFastItem = void (*)(PyObj*, std::int32_t, PyObj);
using WriteInt32 = PyObj (*)(std::int32_t);

// A list of the ints 0 .. count-1 made in place; `wide` takes the 64-bit count.
std::int32_t FastList(std::int64_t count, std::int32_t wide, PyObj* list) noexcept {
    if (enter(kType, "FastList", count, wide).raised) return -1;
    auto create = slot<CreateFastList>(kUcol, kCreateFastList);
    auto create_long = slot<CreateFastLongList>(kUcol, kCreateFastLongList);
    auto set_item = slot<SetFastItem>(kOlist, kOlSetFastItem);
    auto write_long = slot<WriteInt32>(kWrite, kWriteLong);
    if (!create || !create_long || !set_item || !write_long) return raise_missing(), -1;
    *list = nullptr;
    PyObj made = nullptr;
    PyObj* places = wide ? create_long(count, &made) : create(static_cast<std::int32_t>(count), &made);
    if (!places) return -1;
    for (std::int64_t i = 0; i < count; ++i) {
        PyObj item = write_long(static_cast<std::int32_t>(i));
        if (!item) {
            py_decref(made);  // places not filled yet are empty: releasing is safe
            return -1;
        }
        set_item(places, static_cast<std::int32_t>(i), item);
    }
    *list = made;
    return 0;
}

// ---- whole collections, as a managed adapter reads them ------------------------

// What `Materialize` was told the object is: how the module's converter
// classified it.
enum Shape { kShapeList = 2, kShapeSequence = 3, kShapeIterable = 4 };

using OlGetItem = std::int32_t (*)(PyObj, std::int32_t, VariantArg*);
using OsGetItem = std::int32_t (*)(PyObj, std::int32_t, PyObj*, VariantArg*);
using IterNextFn = std::int32_t (*)(PyObj, PyObj*, VariantArg*);
using GetEnumerator = PyObj (*)(PyObj);
using LengthFn = std::int32_t (*)(PyObj);

void release_all(std::vector<PyObj>& held) {
    for (PyObj object : held) py_decref(object);
    held.clear();
}

// Reads every item, keeping a reference to each, then hands them over into a
// new list made in place. Python failures become managed exceptions.
PyObj Materialize(PyObj object, std::int32_t shape) noexcept {
    if (enter(kType, "Materialize", Obj{object}, shape).raised) return nullptr;
    auto list_length = slot<LengthFn>(kUcol, kListLength);
    auto seq_length = slot<LengthFn>(kUcol, kSequenceLength);
    auto enumerator_of = slot<GetEnumerator>(kUcol, kGetEnumerator);
    auto ol_get = slot<OlGetItem>(kOlist, kOlGetItem);
    auto os_get = slot<OsGetItem>(kOseq, kOsGetItem);
    auto next = slot<IterNextFn>(kIter, 0);
    auto create = slot<CreateFastList>(kUcol, kCreateFastList);
    auto set_item = slot<SetFastItem>(kOlist, kOlSetFastItem);
    if (!list_length || !seq_length || !enumerator_of || !ol_get || !os_get || !next || !create || !set_item) {
        return raise_missing(), nullptr;
    }
    std::vector<PyObj> held;
    bool failed = false;
    if (shape == kShapeList || shape == kShapeSequence) {
        std::int32_t count = shape == kShapeList ? list_length(object) : seq_length(object);
        failed = count < 0;
        for (std::int32_t i = 0; !failed && i < count; ++i) {
            VariantArg arg{};
            PyObj item = nullptr;
            if (shape == kShapeList) {
                failed = ol_get(object, i, &arg) != 0;
                if (!failed) {
                    // Borrowed from the list: a reference of its own to keep it.
                    item = static_cast<PyObj>(arg.kind == 1 || arg.kind == 2 ? nullptr : arg.value);
                    if (!item) {
                        raise_managed("System.NotSupportedException", "wrapper items are not materialized");
                        release_all(held);
                        return nullptr;
                    }
                    py_incref(item);
                }
            } else {
                failed = os_get(object, i, &item, &arg) != 0;
            }
            if (!failed) held.push_back(item);
        }
    } else {
        PyObj enumerator = enumerator_of(object);
        failed = enumerator == nullptr;
        while (!failed) {
            VariantArg arg{};
            PyObj item = nullptr;
            std::int32_t code = next(enumerator, &item, &arg);
            if (code == 1) break;
            failed = code != 0;
            if (!failed) held.push_back(item);
        }
        py_decref(enumerator);
    }
    if (failed) {
        release_all(held);
        raise_python_error();
        return nullptr;
    }
    PyObj list = nullptr;
    PyObj* places = create(static_cast<std::int32_t>(held.size()), &list);
    if (!places) {
        release_all(held);
        raise_python_error();
        return nullptr;
    }
    for (std::size_t i = 0; i < held.size(); ++i) set_item(places, static_cast<std::int32_t>(i), held[i]);
    return list;
}

// ---- lists ---------------------------------------------------------------------

std::int32_t OListGetItem(PyObj list, std::int32_t index, ItemReport* report) noexcept {
    if (enter(kType, "OListGetItem", Obj{list}, index).raised) return -1;
    auto fn = slot<OlGetItem>(kOlist, kOlGetItem);
    if (!fn) return raise_missing(), -1;
    VariantArg arg{};
    std::int32_t code = fn(list, index, &arg);
    if (code == 0) report_item(arg, nullptr, report);
    return code;
}

// The item members hand the callback a reference of their own, as managed code
// hands an object it built or kept; the callback consumes it.
template <int TableIndex, int Slot>
std::int32_t with_item(const char* name, PyObj target, PyObj item) {
    if (enter(kType, name, Obj{target}, Obj{item}).raised) return -1;
    auto fn = slot<std::int32_t (*)(PyObj, PyObj)>(TableIndex, Slot);
    if (!fn) return raise_missing(), -1;
    py_incref(item);
    return fn(target, item);
}

template <int Slot>
std::int32_t with_index_item(const char* name, PyObj list, std::int32_t index, PyObj item) {
    if (enter(kType, name, Obj{list}, index, Obj{item}).raised) return -1;
    auto fn = slot<std::int32_t (*)(PyObj, std::int32_t, PyObj)>(kOlist, Slot);
    if (!fn) return raise_missing(), -1;
    py_incref(item);
    return fn(list, index, item);
}

std::int32_t OListSetItem(PyObj l, std::int32_t i, PyObj item) noexcept {
    return with_index_item<kOlSetItem>("OListSetItem", l, i, item);
}
std::int32_t OListInsert(PyObj l, std::int32_t i, PyObj item) noexcept {
    return with_index_item<kOlInsert>("OListInsert", l, i, item);
}
std::int32_t OListAdd(PyObj l, PyObj item) noexcept { return with_item<kOlist, kOlAdd>("OListAdd", l, item); }
std::int32_t OListRemove(PyObj l, PyObj item) noexcept { return with_item<kOlist, kOlRemove>("OListRemove", l, item); }
std::int32_t OListContains(PyObj l, PyObj item) noexcept { return with_item<kOlist, kOlContains>("OListContains", l, item); }
std::int32_t OListIndexOf(PyObj l, PyObj item) noexcept { return with_item<kOlist, kOlIndexOf>("OListIndexOf", l, item); }

// ---- sequences and iterators -----------------------------------------------------

std::int32_t OSeqGetItem(PyObj sequence, std::int32_t index, ItemReport* report) noexcept {
    if (enter(kType, "OSeqGetItem", Obj{sequence}, index).raised) return -1;
    auto fn = slot<OsGetItem>(kOseq, kOsGetItem);
    if (!fn) return raise_missing(), -1;
    VariantArg arg{};
    PyObj item = nullptr;
    std::int32_t code = fn(sequence, index, &item, &arg);
    if (code == 0) report_item(arg, item, report);
    else if (item) raise_managed("System.InvalidOperationException", "an item came with a failure");
    return code;
}

std::int32_t OSeqContains(PyObj s, PyObj item) noexcept { return with_item<kOseq, kOsContains>("OSeqContains", s, item); }
std::int32_t OSeqIndexOf(PyObj s, PyObj item) noexcept { return with_item<kOseq, kOsIndexOf>("OSeqIndexOf", s, item); }

std::int32_t IterNext(PyObj iterator, ItemReport* report) noexcept {
    if (enter(kType, "IterNext", Obj{iterator}).raised) return -1;
    auto fn = slot<IterNextFn>(kIter, 0);
    if (!fn) return raise_missing(), -1;
    VariantArg arg{};
    PyObj item = nullptr;
    std::int32_t code = fn(iterator, &item, &arg);
    if (code == 0) report_item(arg, item, report);
    else if (item) raise_managed("System.InvalidOperationException", "an item came with a failure");
    return code;
}

// ---- file objects ------------------------------------------------------------------

// The managed buffer the stream members lend: it outlives the calls, so a file
// object that kept what it was lent could be caught writing into it later.
std::vector<std::uint8_t>& managed_buffer() {
    static std::vector<std::uint8_t> buffer;
    return buffer;
}

using RawWriteFn = std::int32_t (*)(PyObj, const void*, std::int32_t);
using RawReadFn = std::int32_t (*)(PyObj, void*, std::int32_t);

// Writes from the managed buffer, then reuses it as managed code would.
std::int32_t RawWrite(PyObj file, const std::uint8_t* data, std::int32_t count) noexcept {
    if (enter(kType, "RawWrite", Obj{file}, count).raised) return -1;
    auto fn = slot<RawWriteFn>(kRawIo, kRawWrite);
    if (!fn) return raise_missing(), -1;
    std::vector<std::uint8_t>& buffer = managed_buffer();
    buffer.assign(data, data + count);
    std::int32_t code = fn(file, buffer.data(), count);
    std::memset(buffer.data(), 0xEE, buffer.size());
    return code;
}

std::int32_t RawWriteByte(PyObj file, std::int32_t value) noexcept {
    if (enter(kType, "RawWriteByte", Obj{file}, value).raised) return -1;
    auto fn = slot<std::int32_t (*)(PyObj, std::int32_t)>(kRawIo, kRawWriteByte);
    if (!fn) return raise_missing(), -1;
    return fn(file, value);
}

// Reads into the managed buffer, first filled with 0xCC so that bytes the
// callback did not report are seen untouched.
std::int32_t RawRead(PyObj file, std::int32_t count) noexcept {
    if (enter(kType, "RawRead", Obj{file}, count).raised) return -1;
    auto fn = slot<RawReadFn>(kRawIo, kRawRead);
    if (!fn) return raise_missing(), -1;
    std::vector<std::uint8_t>& buffer = managed_buffer();
    buffer.assign(static_cast<std::size_t>(count > 0 ? count : 0), 0xCC);
    return fn(file, buffer.data(), count);
}

// The managed buffer as it is now, as a bytearray.
PyObj PeekManaged() noexcept {
    if (enter(kType, "PeekManaged").raised) return nullptr;
    const std::vector<std::uint8_t>& buffer = managed_buffer();
    return build_bytearray(buffer.data(), buffer.size());
}

template <class R, int Slot>
R file_member(const char* name, PyObj file) {
    if (enter(kType, name, Obj{file}).raised) return -1;
    auto fn = slot<R (*)(PyObj)>(kRawIo, Slot);
    if (!fn) return raise_missing(), -1;
    return fn(file);
}

std::int32_t RawReadByte(PyObj f) noexcept { return file_member<std::int32_t, kRawReadByte>("RawReadByte", f); }
std::int32_t RawFlush(PyObj f) noexcept { return file_member<std::int32_t, kRawFlush>("RawFlush", f); }
std::int32_t RawReadable(PyObj f) noexcept { return file_member<std::int32_t, kRawReadable>("RawReadable", f); }
std::int32_t RawWritable(PyObj f) noexcept { return file_member<std::int32_t, kRawWritable>("RawWritable", f); }
std::int32_t RawSeekable(PyObj f) noexcept { return file_member<std::int32_t, kRawSeekable>("RawSeekable", f); }
std::int64_t RawTell(PyObj f) noexcept { return file_member<std::int64_t, kRawTell>("RawTell", f); }
std::int64_t RawLength(PyObj f) noexcept { return file_member<std::int64_t, kRawLength>("RawLength", f); }

std::int64_t RawSeek(PyObj file, std::int64_t offset, std::int32_t origin) noexcept {
    if (enter(kType, "RawSeek", Obj{file}, offset, origin).raised) return -1;
    auto fn = slot<std::int64_t (*)(PyObj, std::int64_t, std::int32_t)>(kRawIo, kRawSeek);
    if (!fn) return raise_missing(), -1;
    return fn(file, offset, origin);
}

void RawClose(PyObj file) noexcept {
    if (enter(kType, "RawClose", Obj{file}).raised) return;
    auto fn = slot<void (*)(PyObj)>(kRawIo, kRawClose);
    if (!fn) return raise_missing();
    fn(file);
}

// Stream.CopyTo: chunks read from one file object and written to the other
// until a read gives 0; partial writes are continued. The count copied, or a
// managed exception.
PyObj CopyStream(PyObj source, PyObj target, std::int32_t chunk) noexcept {
    if (enter(kType, "CopyStream", Obj{source}, Obj{target}, chunk).raised) return nullptr;
    auto read = slot<RawReadFn>(kRawIo, kRawRead);
    auto write = slot<RawWriteFn>(kRawIo, kRawWrite);
    auto write_longlong = slot<PyObj (*)(std::int64_t)>(kWrite, kWriteLongLong);
    if (!read || !write || !write_longlong) return raise_missing(), nullptr;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(chunk > 0 ? chunk : 1));
    std::int64_t total = 0;
    for (;;) {
        std::int32_t got = read(source, buffer.data(), static_cast<std::int32_t>(buffer.size()));
        if (got < 0) return raise_python_error(), nullptr;
        if (got == 0) break;
        for (std::int32_t done = 0; done < got;) {
            std::int32_t put = write(target, buffer.data() + done, got - done);
            if (put < 0) return raise_python_error(), nullptr;
            if (put == 0) return raise_managed("System.IO.IOException", "the target accepted no bytes"), nullptr;
            done += put;
        }
        total += got;
    }
    return write_longlong(total);
}

// ---- read, write and type-object tables ------------------------------------------

constexpr std::int32_t kCharRoundTrip = 100;

// Reads a value through the read slot of its kind and builds it again through
// the matching write slot (strings through the str builder; the first code
// unit of a string also through the char slot).
PyObj RoundTrip(PyObj value, std::int32_t read_slot) noexcept {
    if (enter(kType, "RoundTrip", Obj{value}, read_slot).raised) return nullptr;
    void*** tables = static_callbacks();
    if (!tables || !tables[kRead] || !tables[kWrite]) return raise_missing(), nullptr;
    void** r = tables[kRead];
    void** w = tables[kWrite];
    switch (read_slot) {
    case kReadString: {
        StringArg arg{-1, 0, nullptr};
        if (!reinterpret_cast<int (*)(PyObj, StringArg*)>(r[kReadString])(value, &arg)) return nullptr;
        return build_str(to_utf16(&arg));
    }
    case kCharRoundTrip: {
        StringArg arg{-1, 0, nullptr};
        if (!reinterpret_cast<int (*)(PyObj, StringArg*)>(r[kReadString])(value, &arg)) return nullptr;
        std::u16string units = to_utf16(&arg);
        return reinterpret_cast<PyObj (*)(std::uint16_t)>(w[kWriteChar])(units.empty() ? 0 : units[0]);
    }
    case kReadBool: {
        std::uint8_t truth = reinterpret_cast<std::uint8_t (*)(PyObj)>(r[kReadBool])(value);
        return reinterpret_cast<PyObj (*)(std::int32_t)>(w[kWriteBool])(truth);
    }
    case kReadVersLong: {
        std::int64_t bits = 0;
        switch (reinterpret_cast<std::int32_t (*)(PyObj, std::int64_t*)>(r[kReadVersLong])(value, &bits)) {
        case 1: return reinterpret_cast<PyObj (*)(std::int32_t)>(w[kWriteLong])(static_cast<std::int32_t>(bits));
        case 2: return reinterpret_cast<PyObj (*)(std::int64_t)>(w[kWriteLongLong])(bits);
        case 3: return reinterpret_cast<PyObj (*)(std::uint64_t)>(w[kWriteULongLong])(static_cast<std::uint64_t>(bits));
        default: return nullptr;
        }
    }
    case kReadDouble: {
        double number = 0;
        if (!reinterpret_cast<int (*)(PyObj, double*)>(r[kReadDouble])(value, &number)) return nullptr;
        return reinterpret_cast<PyObj (*)(double)>(w[kWriteDouble])(number);
    }
    case kReadDecimal:
    case kReadDecimalTuple: {
        DecimalRecord record{};
        if (!reinterpret_cast<std::int32_t (*)(PyObj, DecimalRecord*)>(r[read_slot])(value, &record)) return nullptr;
        return reinterpret_cast<PyObj (*)(DecimalRecord*)>(w[kWriteDecimal])(&record);
    }
    case kReadVersDateTime:
    case kReadVersTime: {
        DateTimeRecord record{};
        std::int32_t kind = reinterpret_cast<std::int32_t (*)(PyObj, DateTimeRecord*)>(r[read_slot])(value, &record);
        if (kind == 0) return nullptr;
        int write = kind == 2 ? kWriteDateTimeOffset : kWriteDateTime;
        return reinterpret_cast<PyObj (*)(const DateTimeRecord*)>(w[write])(&record);
    }
    case kReadVersDate: {
        DateTimeRecord record{};
        if (!reinterpret_cast<std::int32_t (*)(PyObj, std::int64_t*)>(r[kReadVersDate])(value, &record.word)) {
            return nullptr;
        }
        return reinterpret_cast<PyObj (*)(const DateTimeRecord*)>(w[kWriteDateTime])(&record);
    }
    case kReadTimeDelta: {
        std::int64_t ticks = 0;
        if (!reinterpret_cast<std::int32_t (*)(PyObj, std::int64_t*)>(r[kReadTimeDelta])(value, &ticks)) return nullptr;
        return reinterpret_cast<PyObj (*)(std::int64_t)>(w[kWriteTimeDelta])(ticks);
    }
    case kReadGuid: {
        std::uint8_t guid[16] = {};
        if (!reinterpret_cast<int (*)(PyObj, std::uint8_t*)>(r[kReadGuid])(value, guid)) return nullptr;
        return reinterpret_cast<PyObj (*)(const std::uint8_t*)>(w[kWriteGuid])(guid);
    }
    default:
        raise_managed("System.ArgumentOutOfRangeException", "no such read slot");
        return nullptr;
    }
}

// Wraps a new object of a type no module registered, through the write table's
// type-object slot (`try_slot` 0) or the type-object table (1). Either way the
// handle passes to the callback, which releases it when it makes no wrapper.
PyObj WriteUnknownTpo(std::int32_t try_slot, std::int32_t* code) noexcept {
    if (enter(kType, "WriteUnknownTpo", try_slot).raised) return nullptr;
    TypeInfo info;
    info.full_name = "Tovrin.Testing.Tables.Unregistered";
    const RuntimeType& type = define_type(info);
    void* handle = new_handle(make_object(type));
    if (!try_slot) {
        auto write = slot<PyObj (*)(void*, std::uint64_t)>(kWrite, kWriteTpo);
        if (!write) return raise_missing(), nullptr;
        *code = 0;
        return write(handle, type.key());
    }
    auto try_write = slot<std::int32_t (*)(void*, std::uint64_t, PyObj*)>(kTpoApi, 0);
    if (!try_write) return raise_missing(), nullptr;
    PyObj out = nullptr;
    *code = try_write(handle, type.key(), &out);
    return out;
}

template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

const MemberTable members{
    {kType, "ListLength", fn(&ListLength)},
    {kType, "ListLongLength", fn(&ListLongLength)},
    {kType, "RemoveAt", fn(&RemoveAt)},
    {kType, "Clear", fn(&Clear)},
    {kType, "SequenceLength", fn(&SequenceLength)},
    {kType, "SequenceLongLength", fn(&SequenceLongLength)},
    {kType, "ObjectLength", fn(&ObjectLength)},
    {kType, "UnicodeBytes", fn(&UnicodeBytes)},
    {kType, "FastList", fn(&FastList)},
    {kType, "Materialize", fn(&Materialize)},
    {kType, "OListGetItem", fn(&OListGetItem)},
    {kType, "OListSetItem", fn(&OListSetItem)},
    {kType, "OListAdd", fn(&OListAdd)},
    {kType, "OListInsert", fn(&OListInsert)},
    {kType, "OListRemove", fn(&OListRemove)},
    {kType, "OListContains", fn(&OListContains)},
    {kType, "OListIndexOf", fn(&OListIndexOf)},
    {kType, "OSeqGetItem", fn(&OSeqGetItem)},
    {kType, "OSeqContains", fn(&OSeqContains)},
    {kType, "OSeqIndexOf", fn(&OSeqIndexOf)},
    {kType, "IterNext", fn(&IterNext)},
    {kType, "RawWrite", fn(&RawWrite)},
    {kType, "RawWriteByte", fn(&RawWriteByte)},
    {kType, "RawRead", fn(&RawRead)},
    {kType, "PeekManaged", fn(&PeekManaged)},
    {kType, "RawReadByte", fn(&RawReadByte)},
    {kType, "RawSeek", fn(&RawSeek)},
    {kType, "RawFlush", fn(&RawFlush)},
    {kType, "RawClose", fn(&RawClose)},
    {kType, "RawReadable", fn(&RawReadable)},
    {kType, "RawWritable", fn(&RawWritable)},
    {kType, "RawSeekable", fn(&RawSeekable)},
    {kType, "RawTell", fn(&RawTell)},
    {kType, "RawLength", fn(&RawLength)},
    {kType, "CopyStream", fn(&CopyStream)},
    {kType, "RoundTrip", fn(&RoundTrip)},
    {kType, "WriteUnknownTpo", fn(&WriteUnknownTpo)},
};

} // namespace
