#pragma once

#include <string>

#include "host/pal.h"

namespace tovrin {

// Owns one dynamic-loader handle. Whether this holder loaded the library
// itself or found it already loaded in the process decides who may shut
// the runtime down later.
class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();

    // Takes the handle and the first-load mark; the permission to free is the
    // target's own and is not taken.
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Closes the library when a handle is held and freeing is allowed.
    // Returns whether a handle was held.
    bool free();
    void set_can_free(bool can_free) { m_can_free = can_free; }
    bool is_first_load() const { return m_first_load; }
    pal::dll_t handle() const { return m_handle; }

    // Uses the library when the process already has it, else loads it.
    // `name` is carried for diagnostics only.
    static bool try_load(const std::string& path, const std::string& name, DynamicLibrary& lib);
    // As try_load; throws std::runtime_error("DynamicLibrary::load") on failure.
    static DynamicLibrary load(const std::string& path, const std::string& name);

private:
    bool m_can_free = true;
    pal::dll_t m_handle = nullptr;
    bool m_first_load = false;
};

}  // namespace tovrin
