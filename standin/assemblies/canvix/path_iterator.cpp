// The managed side of GraphicsPathIterator's Enumerate and CopyData. The
// stand-in keeps no path geometry: it hands back the point array it was
// given (an empty one for none) and the type bytes it was given, and it pins
// the point array for the call, as the managed side pins the buffers it
// fills; the pinned handle belongs to the caller, which releases it.
#include "WrpInterop.Tovrin.Canvix.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrin_standin::generated::canvix {
namespace {

// The points given (a managed array), or a new empty PointF array.
ObjectRef points_of(const VariantArg* points) {
    if (points != nullptr && points->kind == 0 && points->value != nullptr) return live(points->value);
    return std::make_shared<ArrayObject>(array_type_of("System.Drawing.PointF"), std::vector<Value>{});
}

std::int32_t hand_back(const VariantArg* points, void** points_out, const BytesArg* types, PyObj* types_out,
                       void** pinned, std::int32_t first, std::int32_t last) {
    ObjectRef array = points_of(points);
    if (!array) return 0;  // a stale handle: the exception is raised
    PyObj bytes = types != nullptr && types->length >= 0
        ? build_bytearray(static_cast<const std::uint8_t*>(types->data), static_cast<std::size_t>(types->length))
        : build_bytearray(nullptr, 0);
    if (!bytes) return 0;
    *types_out = bytes;
    *points_out = new_handle(array);
    *pinned = new_handle(array);
    auto* items = dynamic_cast<ItemsObject*>(array.get());
    auto count = static_cast<std::int64_t>(items ? items->items().size() : 0);
    if (last >= 0) count = std::min<std::int64_t>(count, static_cast<std::int64_t>(last) - first + 1);
    return static_cast<std::int32_t>(std::max<std::int64_t>(count, 0));
}

}  // namespace

std::int32_t GraphicsPathIterator_call_000_Enumerate(void* self, const VariantArg* points, void** points_out,
                                                     const BytesArg* types, PyObj* types_out, void** pinned) {
    if (!live(self)) return 0;
    return hand_back(points, points_out, types, types_out, pinned, 0, -1);
}

std::int32_t GraphicsPathIterator_call_000_CopyData(void* self, const VariantArg* points, void** points_out,
                                                    const BytesArg* types, std::int32_t start_index,
                                                    std::int32_t end_index, PyObj* types_out, void** pinned) {
    if (!live(self)) return 0;
    if (start_index < 0 || end_index < start_index) {
        raise_managed("System.ArgumentException", "The start and end indexes name no points.");
        return 0;
    }
    return hand_back(points, points_out, types, types_out, pinned, start_index, end_index);
}

}  // namespace tovrin_standin::generated::canvix
