// The module's registry of its wrapper types, through which a handle returned
// by the managed side becomes a Python object of the right wrapper type.
//
// Every module has its own table and sees only its own types. The table holds
// borrowed type pointers: the types are static and live for the process.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tovrin {

class PyWrpTypesMap {
public:
    static PyWrpTypesMap& get_instance() noexcept;

    // Name map: the managed full type name to its wrapper type. Filled by the
    // module builders at import (a later entry replaces an earlier one) and
    // read without a lock afterwards. False with MemoryError set on failure.
    bool add(const std::u16string& name, PyTypeObject* type) noexcept;
    bool add(const char16_t* name, PyTypeObject* type) noexcept;
    bool find(const std::u16string& name, PyTypeObject** type) const noexcept;

    // Key map: successful name lookups of the type-object callbacks, by the
    // managed type key. A cache: an entry that cannot be stored is asked for
    // again next time, so add reports failure without raising.
    bool add(uint64_t key, PyTypeObject* type) noexcept;
    bool find(uint64_t key, PyTypeObject** type) noexcept;

    // Weak key map: name lookups of interface, abstract and cast results,
    // failed ones included (recorded as null); find_weak is true for those too.
    bool add_weak(uint64_t key, PyTypeObject* type) noexcept;
    bool find_weak(uint64_t key, PyTypeObject** type) noexcept;

    void reserve(std::size_t count) noexcept;

private:
    PyWrpTypesMap() = default;

    std::unordered_map<std::u16string, PyTypeObject*> m_names;
    std::mutex m_keys_mutex;
    std::unordered_map<uint64_t, PyTypeObject*> m_keys;
    std::mutex m_weak_keys_mutex;
    std::unordered_map<uint64_t, PyTypeObject*> m_weak_keys;
};

}  // namespace tovrin
