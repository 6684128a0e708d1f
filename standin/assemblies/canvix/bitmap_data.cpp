// The managed side of Bitmap.LockBits. The stand-in keeps no pixels: a lock
// describes the rectangle and format asked for, and a lock into a buffer the
// caller provides (UserInputBuffer) is refused, as no pixel buffer can cross
// between Python and the stand-in.
#include "WrpInterop.Tovrin.Canvix.h"

#include <cstdint>

namespace tovrin_standin::generated::canvix {
namespace {

constexpr std::int32_t kUserInputBuffer = 4;

struct Rect {
    std::int32_t x, y, width, height;
};

void* lock(void* self, const void* rect, std::int32_t flags, std::int32_t format, ObjectRef data) {
    if (!live(self)) return nullptr;
    if (flags & kUserInputBuffer) {
        raise_managed("System.NotSupportedException",
                      "The stand-in keeps no pixels: a lock into a caller's buffer is not supported.");
        return nullptr;
    }
    Rect r{};
    record_from_text(record_text(rect, sizeof r), &r, sizeof r);
    if (!data) data = make_object(type_BitmapData());
    data->set("Width", Value{static_cast<std::int64_t>(r.width)});
    data->set("Height", Value{static_cast<std::int64_t>(r.height)});
    data->set("PixelFormat", Value{static_cast<std::int64_t>(format)});
    return new_handle(data);
}

}  // namespace

void* Bitmap_call_000_LockBits(void* self, const void* rect, std::int32_t flags, std::int32_t format) {
    return lock(self, rect, flags, format, nullptr);
}

void* Bitmap_call_001_LockBits(void* self, const void* rect, std::int32_t flags, std::int32_t format,
                               void* bitmap_data) {
    ObjectRef data = bitmap_data ? live(bitmap_data) : nullptr;
    if (bitmap_data && !data) return nullptr;
    return lock(self, rect, flags, format, data);
}

}  // namespace tovrin_standin::generated::canvix
