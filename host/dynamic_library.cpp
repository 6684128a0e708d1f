/*
 * Holds one loader handle and records whether the library was loaded here or was already in the
 * process. try_load asks for an existing module first and loads only when there is none; load
 * wraps it and throws.
 */
#include "host/dynamic_library.h"

#include <stdexcept>

#include "host/host_trace.h"

namespace tovrin {

DynamicLibrary::~DynamicLibrary() {
    free();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(other.m_handle), m_first_load(other.m_first_load) {
    // The source has to give up the handle, or both destructors would free it.
    other.m_handle = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        free();
        m_handle = other.m_handle;
        m_first_load = other.m_first_load;
        other.m_handle = nullptr;
    }
    return *this;
}

bool DynamicLibrary::free() {
    if (m_handle == nullptr)
        return false;
    // With freeing switched off the handle stays set and the result is still true, so even the
    // destructor leaves the library loaded.
    if (m_can_free) {
        pal::free_library(m_handle);
        m_handle = nullptr;
    }
    return true;
}

bool DynamicLibrary::try_load(const std::string& path, const std::string& /*name*/, DynamicLibrary& lib) {
    lib.free();
    lib.m_first_load = false;
    trace::info("Try get module...");
    if (pal::get_module(path, lib.m_handle)) {
        trace::info("Using existed module...");
        return true;
    }
    trace::info("No existed module...");
    lib.m_handle = pal::load_library(path);
    if (lib.m_handle != nullptr) {
        lib.m_first_load = true;
        return true;
    }
    trace::info("No module...");
    trace::verbose("No: '%s'", path.c_str());
    return false;
}

DynamicLibrary DynamicLibrary::load(const std::string& path, const std::string& name) {
    DynamicLibrary lib;
    if (!try_load(path, name, lib))
        throw std::runtime_error("DynamicLibrary::load");
    return lib;
}

}  // namespace tovrin
