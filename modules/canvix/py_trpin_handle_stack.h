// A scope guard for managed handles that a delegate hands out through out
// parameters: whatever path a member leaves by, a handle that no wrapper took
// over is released exactly once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/exchange_host.h"

namespace tovrin {

template <size_t N>
class PyTrPinHandleStack {
public:
    PyTrPinHandleStack() = default;
    PyTrPinHandleStack(const PyTrPinHandleStack&) = delete;
    PyTrPinHandleStack& operator=(const PyTrPinHandleStack&) = delete;

    ~PyTrPinHandleStack() {
        if (m_handed_over != 0) return;
        for (void* handle : m_slots) {
            if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
        }
    }

    void** operator[](size_t i) { return &m_slots[i]; }
    // The out-handle array handed to a delegate.
    void** get_buffer() { return m_slots; }
    // Called once the handle belongs to a wrapper.
    PyTrPinHandleStack& operator++() {
        ++m_handed_over;
        return *this;
    }

private:
    void* m_slots[N] = {};
    uint64_t m_handed_over = 0;
};

}  // namespace tovrin
