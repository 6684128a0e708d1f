#pragma once

// The managed stream of the stand-in: a seekable in-memory stream
// ("System.IO.MemoryStream", derived from "System.IO.Stream"), reached by the
// modules through "Tovrin.WrpGen.Interop.SiApiStream". Test assemblies create
// them through the factory below; whether a stream can read, write or seek,
// and how much one "Read" delivers at most, are chosen at creation so that
// tests can play the streams a real runtime has.

#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovrin_standin::interop {

struct StreamOptions {
    bool can_read = true;
    bool can_write = true;
    bool can_seek = true;
    // Most bytes one "Read" delivers; 0: as many as asked and available.
    std::int32_t max_read = 0;
};

ObjectRef make_memory_stream(const std::uint8_t* data, std::size_t count, const StreamOptions& options);

// The bytes a stream holds, whatever its position; false (nothing written)
// when the handle is not a live stream of this assembly.
bool memory_stream_contents(const void* handle, std::vector<std::uint8_t>* out);

} // namespace tovrin_standin::interop
