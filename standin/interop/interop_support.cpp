/*
 * Carries calls between managed members and the Python module. Going out, texts and bytes are
 * turned into UTF-16 units or a byte count and passed to the callbacks that the module stored in
 * one shared set of atomic slots; an empty slot yields null or does nothing. Coming in, string
 * arguments are decoded by their storage width. The log and script half serves enter(): arguments
 * are formatted while logging is on, then check_script may report a managed exception through
 * those same callbacks.
 */
#include "callbacks.h"
#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/services.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace tovrin_standin::interop {

HandedOver& handed_over() {
    static HandedOver* callbacks = new HandedOver;  // used by threads that may outlive statics
    return *callbacks;
}

namespace {

using StrBuilder = PyObj (*)(const char16_t* units, std::int32_t count);
using BytesBuilder = PyObj (*)(const std::uint8_t* bytes, std::int32_t count);
using U16Builder = void* (*)(const char16_t* units, std::int32_t count);
using ExceptionCallback = void (*)(PyObj type_name, PyObj message);
using GetNone = PyObj (*)();
using RefOp = void (*)(PyObj);

template <class F>
F callback(const std::atomic<void*>& slot) {
    // The acquire load pairs with the store in the setters, so whatever the module wrote before
    // handing the callback over is visible to the thread that now calls it.
    return reinterpret_cast<F>(slot.load(std::memory_order_acquire));
}

// Managed strings are at most int32 units long; the callbacks take that count.
std::int32_t count_of(std::size_t n) { return n > 0x7fffffff ? 0x7fffffff : static_cast<std::int32_t>(n); }

// The index counts code points, not bytes. The default branch stands for width 4, which holds
// because to_utf16 checks readable() first.
std::uint32_t code_point_at(const StringArg* arg, std::int32_t i) {
    switch (arg->width) {
    case 1: return static_cast<const std::uint8_t*>(arg->data)[i];
    case 2: return static_cast<const std::uint16_t*>(arg->data)[i];
    default: return static_cast<const std::uint32_t*>(arg->data)[i];
    }
}

bool readable(const StringArg* arg) {
    // Length 0 passes even with null data, since nothing is read then; None (length -1) and odd
    // widths such as 3 are refused.
    return arg && arg->length >= 0 && (arg->width == 1 || arg->width == 2 || arg->width == 4) &&
           (arg->data || arg->length == 0);
}

void append_hex(std::string& out, const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(p));
    out += buf;
}

} // namespace

// ---- builders --------------------------------------------------------------

PyObj build_str(const std::u16string& text) {
    // The slot is loaded once into a local, so the pointer tested is the pointer called even if a
    // setter runs in between.
    auto fn = callback<StrBuilder>(handed_over().str_builder);
    return fn ? fn(text.data(), count_of(text.size())) : nullptr;
}

PyObj build_str(const std::string& utf8) { return build_str(utf8_to_utf16(utf8)); }

PyObj build_unraisable_str(const std::u16string& text) {
    auto fn = callback<StrBuilder>(handed_over().unraisable_str_builder);
    return fn ? fn(text.data(), count_of(text.size())) : nullptr;
}

PyObj build_bytearray(const std::uint8_t* bytes, std::size_t count) {
    auto fn = callback<BytesBuilder>(handed_over().bytes_builder);
    return fn ? fn(bytes, count_of(count)) : nullptr;
}

void* build_u16_holder(const std::u16string& text) {
    auto fn = callback<U16Builder>(handed_over().u16_builder);
    return fn ? fn(text.data(), count_of(text.size())) : nullptr;
}

PyObj py_none() {
    auto fn = callback<GetNone>(handed_over().get_none);
    return fn ? fn() : nullptr;
}

void py_incref(PyObj object) {
    if (auto fn = callback<RefOp>(handed_over().xincref)) fn(object);
}

void py_decref(PyObj object) {
    if (auto fn = callback<RefOp>(handed_over().xdecref)) fn(object);
}

void*** static_callbacks() { return handed_over().static_tables.load(); }
void*** generic_callbacks() { return handed_over().generic_tables.load(); }
bool services_initialized() { return handed_over().services.load(); }

// ---- managed exceptions ----------------------------------------------------

void raise_managed(const char* exc_type, const char* message) {
    auto fn = callback<ExceptionCallback>(handed_over().exception);
    // Checked before the texts are built, because without the callback nobody would take over
    // their references.
    if (!fn) return;
    // A text that could not be built arrives as null too, just like one that was not given.
    PyObj type_name = exc_type ? build_str(std::string(exc_type)) : nullptr;
    PyObj text = message ? build_str(std::string(message)) : nullptr;
    fn(type_name, text);  // takes both references over
}

void raise_null_reference() {
    raise_managed("System.NullReferenceException", "Object reference not set to an instance of an object.");
}

// ---- string arguments ------------------------------------------------------

std::u16string to_utf16(const StringArg* arg) {
    std::u16string out;
    if (!readable(arg)) return out;
    // One unit per code point is a lower bound; code points above U+FFFF take two and may make the
    // string grow.
    out.reserve(static_cast<std::size_t>(arg->length));
    for (std::int32_t i = 0; i < arg->length; ++i) {
        std::uint32_t cp = code_point_at(arg, i);
        // Split into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
        // 0xD83D and whose low ten bits 0x200 give 0xDE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            // Lone surrogates, which a Python string may hold, pass through unchanged here; values
            // beyond Unicode become U+FFFD.
            out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
        }
    }
    return out;
}

std::string to_utf8(const StringArg* arg) { return utf16_to_utf8(to_utf16(arg)); }

// ---- call log --------------------------------------------------------------

void append_arg(std::string& out, const void* handle) {
    if (handle) append_hex(out, handle);
    else out += "null";
}

void append_arg(std::string& out, Fn v) { out += v.p ? "fn" : "null"; }
void append_arg(std::string& out, Obj v) { out += v.p ? "obj" : "null"; }
void append_arg(std::string& out, Opaque v) { out += v.p ? "ptr" : "null"; }
void append_arg(std::string& out, bool v) { out += v ? "true" : "false"; }
void append_arg(std::string& out, std::int32_t v) { out += std::to_string(v); }
void append_arg(std::string& out, std::int64_t v) { out += std::to_string(v); }
// to_string promotes the byte to int, so 65 is logged as "65" and not as the letter A.
void append_arg(std::string& out, std::uint8_t v) { out += std::to_string(v); }

void append_arg(std::string& out, double v) {
    char buf[32];
    // 17 significant digits identify a double exactly, so 0.1 is logged as 0.10000000000000001.
    // The longest output has 24 characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    out += buf;
}

void append_arg(std::string& out, const StringArg* v) {
    if (!v || v->length < 0) {
        out += "None";
        return;
    }
    out += '"';
    // A record with an unsupported width decodes to empty text and so shows as "", not as None.
    out += to_utf8(v);
    out += '"';
}

void append_arg(std::string& out, float v) { append_arg(out, static_cast<double>(v)); }

void append_arg(std::string& out, const VariantArg* v) {
    if (!v) {
        out += "null";
        return;
    }
    switch (v->kind) {
        case 0:
        case 1:
            // A null handle of either kind is logged as "null".
            append_arg(out, static_cast<const void*>(v->value));
            return;
        case 2:
            out += "obj";
            return;
        case 3:
            out += "seq";
            return;
        default:
            // The value of an unknown kind is left alone: kind 7 is logged as "kind7".
            out += "kind" + std::to_string(v->kind);
    }
}

void append_arg(std::string& out, const BytesArg* v) {
    if (!v || v->length < 0) {
        out += "None";
        return;
    }
    out += "bytes[" + std::to_string(v->length) + "]";
}

bool log_active() { return call_log_active(); }

void log_call(const char* type, const char* method, const std::string& args) {
    std::string line = assembly_name();
    line += ' ';
    line += type;
    line += "::";
    line += method;
    line += '(';
    line += args;
    line += ')';
    log_line(line);
}

Call check_script(const char* type, const char* method) {
    Call call;
    // The common case ends here, before any lock or look-up.
    if (!any_script()) return call;
    Script script;
    if (!find_script(assembly_name(), type, method, &script)) return call;
    if (script.raise) {
        raise_managed(script.has_exc_type ? script.exc_type.c_str() : nullptr,
                      script.has_message ? script.message.c_str() : nullptr);
        // Set even when no exception callback was there to receive the report, so the member still
        // returns its default.
        call.raised = true;
    }
    // A script may hold both a raise and a result; members have to test raised before they use
    // result_or.
    call.has_result = script.has_result;
    call.result = script.result;
    return call;
}

} // namespace tovrin_standin::interop
