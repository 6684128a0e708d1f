// The records the native side passes to and receives from managed members,
// laid out as the managed side declares them. One definition for every
// assembly of the stand-in.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovrin_standin {

// An argument of an open kind: 0 a class handle, 1 a structure handle, 2 a
// Python object, further kinds as the member documents.
struct VariantArg {
    std::int32_t kind;
    void* value;
};
static_assert(offsetof(VariantArg, value) == 8 && sizeof(VariantArg) == 16, "VariantArg layout");

// A bytes-like argument lent for the call: length -1 stands for None.
struct BytesArg {
    std::int32_t buffer_held;
    std::int32_t length;
    const void* data;
};
static_assert(offsetof(BytesArg, data) == 8 && sizeof(BytesArg) == 16, "BytesArg layout");

// An interface or abstract result: the handle and the key of its run-time type.
struct PyObjectOutArg {
    void* handle;
    std::uint64_t type_key;
};

// A collection element: 0 a class handle, 1 a structure, 2 a Python object
// handed back; with the key of the element's run-time type.
struct PyCollectionArg {
    std::int32_t kind;
    void* value;
    std::uint64_t type_key;
};

}  // namespace tovrin_standin
