// "Tovrin.WrpGen.Interop.SiApiStream": the stream members the modules bind,
// over the stand-in's in-memory stream.
//
// The members behave as the managed stream does: a closed stream refuses every
// operation but the capability queries (which then answer false) and flushing
// (which has nothing to do), reading and
// writing at or beyond the end is allowed, and a seek before the start fails.

#include "si_stream.h"
#include "tovrin_standin/records.h"

#include "members.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tovrin_standin::interop {
namespace {

constexpr const char* kType = "Tovrin.WrpGen.Interop.SiApiStream";

// The argument record of the cast members, as the modules fill it.
struct StreamTypes {
    // Members are initialised in the order they are declared, so the base type is registered
    // before the memory stream type that names it.
    const RuntimeType& stream = define_type(TypeInfo{"System.IO.Stream", 0, "", {"System.IDisposable"}, false});
    const RuntimeType& memory = define_type(TypeInfo{"System.IO.MemoryStream", 0, "System.IO.Stream", {}, false});
};

const StreamTypes& stream_types() {
    // Registered on first use, because the order in which static objects of different source files
    // are set up is not fixed.
    static const StreamTypes types;
    return types;
}

class MemoryStream : public Object {
public:
    // Copies the bytes, so the caller's buffer may go afterwards. The data pointer must not be
    // null, which make_memory_stream sees to.
    MemoryStream(const std::uint8_t* data, std::size_t count, const StreamOptions& options)
        : Object(stream_types().memory), bytes(data, data + count), options(options) {}

    // Disposing a stream closes it.
    void dispose() override {
        // Only the flag changes; the bytes stay, so memory_stream_contents can still read what was
        // written after the stream is closed.
        closed = true;
        Object::dispose();
    }

    std::vector<std::uint8_t> bytes;
    // Never negative, but it may lie beyond the end of bytes: Seek does not grow the stream.
    std::int64_t position = 0;
    StreamOptions options;
    bool closed = false;
};

// The open stream behind a handle, or null with the managed exception raised.
MemoryStream* open_stream(const ObjectRef& object) {
    if (!object) {
        raise_null_reference();
        return nullptr;
    }
    auto* stream = dynamic_cast<MemoryStream*>(object.get());
    if (!stream) {
        raise_managed("System.InvalidCastException", "Specified cast is not valid.");
        return nullptr;
    }
    if (stream->closed) {
        raise_managed("System.ObjectDisposedException", "Cannot access a closed Stream.");
        return nullptr;
    }
    return stream;
}

// Hands the flag back so that checks can be chained in one condition, the first unmet one raising
// the exception.
bool require(bool supported, const char* what) {
    if (!supported) raise_managed("System.NotSupportedException", what);
    return supported;
}

constexpr const char* kNoRead = "Stream does not support reading.";
constexpr const char* kNoWrite = "Stream does not support writing.";
constexpr const char* kNoSeek = "Stream does not support seeking.";

// ---- capabilities ---------------------------------------------------------------

template <bool StreamOptions::*Flag>
std::uint8_t capability(const char* method, void* handle) {
    Call call = enter(kType, method, handle);
    if (call.raised) return 0;
    // A scripted answer is given before the handle is looked at, so it works even for a handle
    // that names no stream.
    if (call.has_result) return call.result_or<std::uint8_t>(0);
    ObjectRef object = object_of(handle);
    auto* stream = dynamic_cast<MemoryStream*>(object.get());
    if (!stream) {
        raise_null_reference();
        return 0;
    }
    // Closed is answered as "not capable" and not as an exception, which is why open_stream is not
    // used here.
    return !stream->closed && stream->options.*Flag ? 1 : 0;
}

std::uint8_t CanRead(void* h) noexcept { return capability<&StreamOptions::can_read>("CanRead", h); }
std::uint8_t CanSeek(void* h) noexcept { return capability<&StreamOptions::can_seek>("CanSeek", h); }
std::uint8_t CanWrite(void* h) noexcept { return capability<&StreamOptions::can_write>("CanWrite", h); }

std::int64_t Length(void* handle) noexcept {
    Call call = enter(kType, "Length", handle);
    if (call.raised) return 0;
    MemoryStream* stream = open_stream(object_of(handle));
    // The length needs a seekable stream, as does the position. A scripted length is used only
    // once these checks have passed.
    if (!stream || !require(stream->options.can_seek, kNoSeek)) return 0;
    return call.result_or(static_cast<std::int64_t>(stream->bytes.size()));
}

std::int64_t Position(void* handle) noexcept {
    Call call = enter(kType, "Position", handle);
    if (call.raised) return 0;
    MemoryStream* stream = open_stream(object_of(handle));
    if (!stream || !require(stream->options.can_seek, kNoSeek)) return 0;
    return call.result_or(stream->position);
}

// ---- reading and writing --------------------------------------------------------

// Lengths and offsets beyond the stream's capacity are refused as the managed
// stream does.
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();

std::int32_t Read(void* handle, std::uint8_t* destination, std::int32_t count) noexcept {
    Call call = enter(kType, "Read", handle, Opaque{destination}, count);
    if (call.raised) return 0;
    MemoryStream* stream = open_stream(object_of(handle));
    if (!stream || !require(stream->options.can_read, kNoRead)) return 0;
    // A null buffer is accepted when nothing is to be read; otherwise it is refused with the same
    // exception as a negative count.
    if (count < 0 || (count > 0 && !destination)) {
        raise_managed("System.ArgumentOutOfRangeException", "Non-negative number required.\nParameter name: count");
        return 0;
    }
    auto size = static_cast<std::int64_t>(stream->bytes.size());
    // A position beyond the end makes the difference negative, and the outer max turns that into
    // an empty read.
    std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, size - stream->position));
    // A positive max_read forces short reads. With 10 bytes, position 4, count 20 and max_read 3,
    // six bytes remain, three are read and the position becomes 7.
    if (stream->options.max_read > 0) n = std::min<std::int64_t>(n, stream->options.max_read);
    if (n > 0) std::memcpy(destination, stream->bytes.data() + stream->position, static_cast<std::size_t>(n));
    stream->position += n;
    // A scripted answer changes only the number reported; the bytes have been copied and the
    // position has moved by the real n.
    return call.result_or(static_cast<std::int32_t>(n));
}

void Write(void* handle, const std::uint8_t* source, std::int32_t count) noexcept {
    if (enter(kType, "Write", handle, Opaque{source}, count).raised) return;
    MemoryStream* stream = open_stream(object_of(handle));
    if (!stream || !require(stream->options.can_write, kNoWrite)) return;
    if (count < 0 || (count > 0 && !source)) {
        raise_managed("System.ArgumentOutOfRangeException", "Non-negative number required.\nParameter name: count");
        return;
    }
    // Summed in 64 bits and tested before anything changes, so a refused write leaves both bytes
    // and position as they were.
    if (stream->position + count > kMaxLength) {
        raise_managed("System.IO.IOException", "Stream was too long.");
        return;
    }
    // Writing beyond the end fills the gap with zeros.
    auto end = static_cast<std::size_t>(stream->position) + static_cast<std::size_t>(count);
    // With 4 bytes and position 10, writing 3 bytes makes the stream 13 long, with zeros at 4 to
    // 9. A write of no bytes at that position still extends it to 10.
    if (end > stream->bytes.size()) stream->bytes.resize(end, 0);
    if (count > 0) std::memcpy(stream->bytes.data() + stream->position, source, static_cast<std::size_t>(count));
    stream->position += count;
}

std::int64_t Seek(void* handle, std::int64_t offset, std::int32_t origin) noexcept {
    Call call = enter(kType, "Seek", handle, offset, origin);
    if (call.raised) return 0;
    MemoryStream* stream = open_stream(object_of(handle));
    if (!stream || !require(stream->options.can_seek, kNoSeek)) return 0;
    std::int64_t base = 0;
    // Origin 0 counts from the start, 1 from the current position and 2 from the end: with 10
    // bytes, origin 2 and offset -3 lead to position 7.
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = stream->position; break;
    case 2: base = static_cast<std::int64_t>(stream->bytes.size()); break;
    default: raise_managed("System.ArgumentException", "Invalid seek origin."); return 0;
    }
    // Written as a subtraction because base + offset could overflow for a huge offset; after this
    // test the sum below cannot.
    if (offset > kMaxLength - base) {
        raise_managed("System.ArgumentOutOfRangeException", "Stream length must be non-negative and less than 2^31 - 1 - origin.\nParameter name: offset");
        return 0;
    }
    std::int64_t target = base + offset;
    if (target < 0) {
        raise_managed("System.IO.IOException", "An attempt was made to move the position before the beginning of the stream.");
        return 0;
    }
    // The position may now lie past the end without any byte being added; only Write or SetLength
    // makes the stream longer.
    stream->position = target;
    return call.result_or(target);
}

// flag 1: cut the stream at its position; flag 0: make it `size` bytes long.
// A position beyond the new end moves back to it. Returns the new length.
std::int64_t SetLength(void* handle, std::int32_t flag, std::int64_t size) noexcept {
    Call call = enter(kType, "SetLength", handle, flag, size);
    if (call.raised) return 0;
    MemoryStream* stream = open_stream(object_of(handle));
    if (!stream || !require(stream->options.can_seek, kNoSeek) || !require(stream->options.can_write, kNoWrite))
        return 0;
    // With the flag set, size is ignored. The position can lie past the end, so cutting there may
    // also lengthen the stream.
    std::int64_t length = flag ? stream->position : size;
    if (length < 0 || length > kMaxLength) {
        raise_managed("System.ArgumentOutOfRangeException", "Stream length must be non-negative and less than 2^31 - 1 - origin.\nParameter name: value");
        return 0;
    }
    stream->bytes.resize(static_cast<std::size_t>(length), 0);
    // Cutting 10 bytes to 5 with the position at 8 moves it to 5; lengthening leaves it where it
    // was.
    stream->position = std::min(stream->position, length);
    return call.result_or(length);
}

// An in-memory stream has nothing to flush, open or closed.
void Flush(void* handle) noexcept {
    if (enter(kType, "Flush", handle).raised) return;
    // The object is looked up directly because open_stream would raise an exception for a closed
    // stream.
    ObjectRef object = object_of(handle);
    if (!object) raise_null_reference();
    else if (!dynamic_cast<MemoryStream*>(object.get())) raise_managed("System.InvalidCastException", "Specified cast is not valid.");
}

// Closing twice is allowed.
void Close(void* handle) noexcept {
    if (enter(kType, "Close", handle).raised) return;
    ObjectRef object = object_of(handle);
    if (!object) raise_null_reference();
    else object->dispose();
}

// ---- the cast members -------------------------------------------------------------

bool is_stream(const ObjectRef& object) { return object && object->type().is_assignable_to(stream_types().stream); }

// The native side ignores the out handle of a failed cast: none is left live.
std::int32_t scripted(const Call& call, std::int32_t status, void** out) {
    if (!call.has_result) return status;
    auto forced = static_cast<std::int32_t>(call.result);
    // A script that turns success into failure must not leak the handle just made. The out slot is
    // read even when the cast wrote nothing, so it has to come in as null or as a handle that may
    // be freed.
    if (forced == 0 && *out) {
        free_handle(*out);
        *out = nullptr;
    }
    return forced;
}

std::int32_t TypeOf(void** out) noexcept {
    Call call = enter(kType, "btp_TypeOf", Opaque{out});
    if (call.raised) return 0;
    *out = new_handle(make_type_object(stream_types().stream));
    return scripted(call, 1, out);
}

// Null casts to null; an object that is no stream fails ("as" gives null).
std::int32_t cast(const char* method, const VariantArg* arg, void** out, bool as) {
    // Status 1 is success, 0 an object that is no stream, and -1 a raised exception. In the null
    // case, and for a failed "as", the out slot is left untouched.
    Call call = enter(kType, method, Opaque{arg}, Opaque{out});
    if (call.raised) return -1;
    std::int32_t status = 1;
    if (arg && arg->value) {
        ObjectRef object = object_of(arg->value);
        if (!object) {
            raise_null_reference();
            return -1;
        }
        // The new handle names the same object, not a copy, and is the caller's to free.
        if (is_stream(object)) *out = new_handle(object);
        else if (!as) status = 0;
    }
    return scripted(call, status, out);
}

std::int32_t CastTo(const VariantArg* arg, void** out) noexcept { return cast("btp_CastTo", arg, out, false); }
std::int32_t CastAs(const VariantArg* arg, void** out) noexcept { return cast("btp_CastAs", arg, out, true); }

std::int32_t IsAssignable(void* handle) noexcept {
    Call call = enter(kType, "btp_IsAssignable", handle);
    if (call.raised) return 0;
    return call.result_or<std::int32_t>(is_stream(object_of(handle)) ? 1 : 0);
}

std::int32_t ReInterpretObj(void* handle, void** out) noexcept {
    Call call = enter(kType, "btp_ReInterpretObj", handle, Opaque{out});
    if (call.raised) return 0;
    // A null handle succeeds and writes nothing to the out slot. A wrong type raises an exception
    // here, where CastTo only answers 0.
    if (handle) {
        ObjectRef object = object_of(handle);
        if (!is_stream(object)) {
            raise_managed("System.InvalidCastException", "Specified cast is not valid.");
            return 0;
        }
        *out = new_handle(object);
    }
    return scripted(call, 1, out);
}

template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

ObjectRef make_memory_stream(const std::uint8_t* data, std::size_t count, const StreamOptions& options) {
    // Stands in for null data, so that the constructor forms its empty range from a real pointer;
    // the count is then taken as 0 whatever was passed.
    static const std::uint8_t nothing = 0;
    return std::make_shared<MemoryStream>(data ? data : &nothing, data ? count : 0, options);
}

// Reads all the bytes whatever the position, the capability options or the closed flag. On false,
// the out vector is left as it was.
bool memory_stream_contents(const void* handle, std::vector<std::uint8_t>* out) {
    ObjectRef object = object_of(handle);
    auto* stream = dynamic_cast<MemoryStream*>(object.get());
    if (!stream) return false;
    *out = stream->bytes;
    return true;
}

const std::vector<Member>& si_stream_members() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each function must be called with the signature it has here, since fn drops it.
    static const std::vector<Member> members{
        {kType, "CanRead", fn(&CanRead)},
        {kType, "CanSeek", fn(&CanSeek)},
        {kType, "CanWrite", fn(&CanWrite)},
        {kType, "Length", fn(&Length)},
        {kType, "Position", fn(&Position)},
        {kType, "Close", fn(&Close)},
        {kType, "Flush", fn(&Flush)},
        {kType, "Read", fn(&Read)},
        {kType, "Seek", fn(&Seek)},
        {kType, "SetLength", fn(&SetLength)},
        {kType, "Write", fn(&Write)},
        {kType, "btp_IsAssignable", fn(&IsAssignable)},
        {kType, "btp_TypeOf", fn(&TypeOf)},
        {kType, "btp_CastTo", fn(&CastTo)},
        {kType, "btp_ReInterpretObj", fn(&ReInterpretObj)},
        {kType, "btp_CastAs", fn(&CastAs)},
    };
    return members;
}

} // namespace tovrin_standin::interop
