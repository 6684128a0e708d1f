/*
 * Stores and looks up wrapper types in three hash maps of one shared object: by managed name, by
 * type key and by weak key. The name map has no lock, so it must be filled before other threads
 * read it; each key map holds its own mutex for a whole store or lookup. A failed allocation
 * becomes a false result, and a missed lookup leaves the output pointer untouched.
 */
#include "runtime/py_types_map.h"

#include <new>

namespace tovrin {

PyWrpTypesMap& PyWrpTypesMap::get_instance() noexcept {
    static PyWrpTypesMap instance;
    return instance;
}

bool PyWrpTypesMap::add(const std::u16string& name, PyTypeObject* type) noexcept {
    try {
        m_names[name] = type;
        return true;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return false;
    }
}

bool PyWrpTypesMap::add(const char16_t* name, PyTypeObject* type) noexcept {
    try {
        // Building the string can itself run out of memory before the other overload's handler is
        // entered, and an exception leaving this noexcept function would end the process.
        return add(std::u16string(name), type);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return false;
    }
}

bool PyWrpTypesMap::find(const std::u16string& name, PyTypeObject** type) const noexcept {
    auto it = m_names.find(name);
    if (it == m_names.end()) return false;
    *type = it->second;
    return true;
}

bool PyWrpTypesMap::add(uint64_t key, PyTypeObject* type) noexcept {
    std::lock_guard<std::mutex> lock(m_keys_mutex);
    try {
        m_keys[key] = type;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PyWrpTypesMap::find(uint64_t key, PyTypeObject** type) noexcept {
    std::lock_guard<std::mutex> lock(m_keys_mutex);
    auto it = m_keys.find(key);
    if (it == m_keys.end()) return false;
    *type = it->second;
    return true;
}

bool PyWrpTypesMap::add_weak(uint64_t key, PyTypeObject* type) noexcept {
    std::lock_guard<std::mutex> lock(m_weak_keys_mutex);
    try {
        m_weak_keys[key] = type;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PyWrpTypesMap::find_weak(uint64_t key, PyTypeObject** type) noexcept {
    std::lock_guard<std::mutex> lock(m_weak_keys_mutex);
    auto it = m_weak_keys.find(key);
    // Only an absent key is a miss; a stored null still gives true, so callers must test the
    // pointer too.
    if (it == m_weak_keys.end()) return false;
    *type = it->second;
    return true;
}

void PyWrpTypesMap::reserve(std::size_t count) noexcept {
    try {
        // May rehash without a lock, so no name lookup may run meanwhile.
        m_names.reserve(count);
        std::lock_guard<std::mutex> lock(m_keys_mutex);
        m_keys.reserve(count);
    } catch (const std::bad_alloc&) {
        // Only a hint: the maps grow on demand.
    }
}

}  // namespace tovrin
