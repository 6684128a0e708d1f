#pragma once

// The helper API of every stand-in assembly: member registration, the
// callbacks its module handed over, managed exceptions and call handling.
//
// This is linked as a static library into each assembly with hidden
// visibility, so every assembly keeps its own copy of the callbacks, just as
// every module hands its own callbacks to its own assembly.

#include <cstddef>
#include <cstdint>

#include "tovrin_standin/records.h"
#include <initializer_list>
#include <string>

namespace tovrin_standin::interop {

using PyObj = void*;  // a Python object, opaque here

// A Python string as the modules describe it: code points of the string's own
// storage, `width` bytes each; length -1 stands for None.
struct StringArg {
    std::int32_t length;
    std::int32_t width;
    const void* data;
};

struct Member {
    const char* type;
    const char* method;
    void* function;
};

// Registers members when the assembly is loaded:
//   static const MemberTable members{{kType, "Join", reinterpret_cast<void*>(&join)}, ...};
class MemberTable {
public:
    MemberTable(std::initializer_list<Member> members);
};

// Defined once per assembly (assembly_entry.cpp, with the name given by the build).
const char* assembly_name();

void* resolve(const char* type, const char* method, int* status);

// ---- callbacks handed over by the module -----------------------------------

// Each builder returns null when the callback is missing or failed (then with
// a Python error pending, as the callback left it).
PyObj build_str(const std::u16string& text);
PyObj build_str(const std::string& utf8);
PyObj build_unraisable_str(const std::u16string& text);
PyObj build_bytearray(const std::uint8_t* bytes, std::size_t count);
void* build_u16_holder(const std::u16string& text);

PyObj py_none();
void py_incref(PyObj object);
void py_decref(PyObj object);

// The tables handed over as a whole; null until then.
void*** static_callbacks();
void*** generic_callbacks();
bool services_initialized();

// Reports a managed exception to the module: both texts become Python str
// objects (null stays null) and go to the exception callback, which takes
// them over. Does nothing when no exception callback was handed over.
void raise_managed(const char* exc_type, const char* message);
void raise_null_reference();

// The text of a string argument as UTF-8; an empty string for None.
std::string to_utf8(const StringArg* arg);
std::u16string to_utf16(const StringArg* arg);

// ---- call handling ---------------------------------------------------------

// Argument decorations for the call log.
struct Fn { const void* p; };     // a callback or table: "fn" / "null"
struct Obj { const void* p; };    // a Python object: "obj" / "null"
struct Opaque { const void* p; }; // a record not decoded here: "ptr" / "null"

void append_arg(std::string& out, const void* handle);  // handle: hex / "null"
void append_arg(std::string& out, Fn v);
void append_arg(std::string& out, Obj v);
void append_arg(std::string& out, Opaque v);
void append_arg(std::string& out, bool v);
void append_arg(std::string& out, std::int32_t v);
void append_arg(std::string& out, std::int64_t v);
void append_arg(std::string& out, std::uint8_t v);
void append_arg(std::string& out, double v);
void append_arg(std::string& out, const StringArg* v);  // quoted, or None
void append_arg(std::string& out, float v);
// An open-kind record: a handle (hex / "null"), "obj" for a Python object
// (kind 2), "seq" for a Python sequence (kind 3).
void append_arg(std::string& out, const VariantArg* v);
void append_arg(std::string& out, const BytesArg* v);  // "bytes[<length>]", or None

// What the scripts say about a call that is about to run.
struct Call {
    bool raised = false;   // a managed exception was reported: return a default
    bool has_result = false;
    long long result = 0;

    template <class T>
    T result_or(T fallback) const { return has_result ? static_cast<T>(result) : fallback; }
};

bool log_active();
void log_call(const char* type, const char* method, const std::string& args);
Call check_script(const char* type, const char* method);

// The first statement of every member: logs the call with its decoded
// arguments, then applies a scripted raise or result.
template <class... A>
Call enter(const char* type, const char* method, const A&... args) {
    if (log_active()) {
        std::string text;
        bool first = true;
        ((text += first ? "" : ", ", first = false, append_arg(text, args)), ...);
        (void)first;
        log_call(type, method, text);
    }
    return check_script(type, method);
}

} // namespace tovrin_standin::interop
