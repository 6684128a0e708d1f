#pragma once

// What the stand-in runtime offers the assemblies besides the object model:
// the call log and the scripts set by test control.

#include "tovrin_standin/export.h"

#include <string>

namespace tovrin_standin {

// True while a call line would be kept (in-memory log on, or a log file set);
// callers format their arguments only then.
TVS_API bool call_log_active();
TVS_API void log_line(const std::string& line);

struct Script {
    bool raise = false;
    bool has_exc_type = false;
    std::string exc_type;
    bool has_message = false;
    std::string message;
    bool has_result = false;
    long long result = 0;
};

// Cheap when nothing is scripted, which is the common case.
TVS_API bool find_script(const char* assembly, const char* type, const char* method, Script* out);
// Whether any member is scripted at all: one relaxed load, so that an
// unscripted call pays no lock and no look-up.
TVS_API bool any_script();

} // namespace tovrin_standin
