// Managed enumerations of the stand-in: run-time types derived from
// System.Enum with named values. A boxed value keeps its number in "value__".
#pragma once

#include "tovrin_standin/object_model.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovrin_standin::generated::mirrox {

struct Enumeration {
    const RuntimeType* type;
    std::vector<std::pair<std::string, std::int64_t>> members;
};

// Null for a type that is not one of the stand-in's enumerations.
const Enumeration* find_enumeration(const std::string& full_name);

}  // namespace tovrin_standin::generated::mirrox
