// Byte-array arguments passed to the managed side in place.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// A view of a Python buffer's memory (C-contiguous), borrowed while the view is
// held. length -1 stands for None.
struct PyBytesArg {
    int32_t buffer_held = 0;  // 1 once a view was acquired: it must be released
    int32_t length = -1;
    const void* data = nullptr;
};

// Lives for the whole managed call of a generated wrapper, so the exporter's
// memory stays valid and pinned without a copy; the view is released here,
// also when a check after its acquisition failed.
class PyBytesArgBuilder {
public:
    PyBytesArgBuilder() noexcept : m_view{} {}
    ~PyBytesArgBuilder() {
        if (m_info.buffer_held) PyBuffer_Release(&m_view);
    }
    PyBytesArgBuilder(const PyBytesArgBuilder&) = delete;
    PyBytesArgBuilder& operator=(const PyBytesArgBuilder&) = delete;

    Py_buffer* get_view() noexcept { return &m_view; }
    PyBytesArg* get_info() noexcept { return &m_info; }

private:
    Py_buffer m_view;
    PyBytesArg m_info;
};

}  // namespace tovrin
