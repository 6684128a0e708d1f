#pragma once

#include <cstdint>

namespace tovrin_standin::status {

// HRESULT values as the hosting API reports them (negative as signed ints).
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kFail = static_cast<std::int32_t>(0x80004005u);              // E_FAIL
constexpr std::int32_t kPointer = static_cast<std::int32_t>(0x80004003u);           // E_POINTER
constexpr std::int32_t kInvalidArg = static_cast<std::int32_t>(0x80070057u);        // E_INVALIDARG
constexpr std::int32_t kInvalidOperation = static_cast<std::int32_t>(0x80131022u);  // HOST_E_INVALIDOPERATION
constexpr std::int32_t kFileNotFound = static_cast<std::int32_t>(0x80070002u);      // assembly not found
constexpr std::int32_t kBadImage = static_cast<std::int32_t>(0x8007000Bu);          // assembly cannot be loaded
constexpr std::int32_t kTypeLoad = static_cast<std::int32_t>(0x80131522u);          // type not found
constexpr std::int32_t kMissingMethod = static_cast<std::int32_t>(0x80131513u);     // member not found

} // namespace tovrin_standin::status
