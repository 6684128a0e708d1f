// "Tovrin.Testing.Interop.Streams": managed streams for the stream tests, and
// a member that takes a stream argument and hands a stream result back.
//
//   NewStream(data, count, flags, max_read)  a new in-memory stream; flags: 1 read, 2 write, 4 seek
//   Contents(stream)                          the bytes it holds, as a bytearray
//   Echo(stream, out)                         the argument as a stream result: the same managed
//                                             stream, or the Python file object that was passed in

#include "../../../interop/si_stream.h"
#include "tovrin_standin/records.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tovrin_standin;
using namespace tovrin_standin::interop;

constexpr const char* kType = "Tovrin.Testing.Interop.Streams";

// Records as the managed side declares them.
void* NewStream(const std::uint8_t* data, std::int32_t count, std::int32_t flags, std::int32_t max_read) noexcept {
    if (enter(kType, "NewStream", Opaque{data}, count, flags, max_read).raised) return nullptr;
    StreamOptions options;
    options.can_read = (flags & 1) != 0;
    options.can_write = (flags & 2) != 0;
    options.can_seek = (flags & 4) != 0;
    options.max_read = max_read;
    return new_handle(make_memory_stream(data, count > 0 ? static_cast<std::size_t>(count) : 0, options));
}

PyObj Contents(void* handle) noexcept {
    if (enter(kType, "Contents", handle).raised) return nullptr;
    std::vector<std::uint8_t> bytes;
    if (!memory_stream_contents(handle, &bytes)) {
        raise_managed("System.InvalidCastException", "Specified cast is not valid.");
        return nullptr;
    }
    return build_bytearray(bytes.data(), bytes.size());
}

// A Python object handed back is borrowed from the argument, as the module
// keeps it alive for the call.
void Echo(const VariantArg* stream, PyCollectionArg* out) noexcept {
    if (enter(kType, "Echo", Opaque{stream}, Opaque{out}).raised) return;
    if (!stream->value) return;
    if (stream->kind == 2) {
        out->kind = 2;
        out->value = stream->value;
        return;
    }
    ObjectRef object = object_of(stream->value);
    if (!object) {
        raise_null_reference();
        return;
    }
    out->kind = 0;
    out->type_key = object->type().key();
    out->value = new_handle(object);
}

template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

const MemberTable members{
    {kType, "NewStream", fn(&NewStream)},
    {kType, "Contents", fn(&Contents)},
    {kType, "Echo", fn(&Echo)},
};

} // namespace
