#pragma once

// The callbacks this assembly's module handed over, kept per assembly.

#include <atomic>

namespace tovrin_standin::interop {

struct HandedOver {
    // Written once at module start, read from delegate calls and from the
    // collector thread: atomics keep that hand-over well defined.
    std::atomic<void*> exception{nullptr};
    std::atomic<void*> catch_and_clear{nullptr};
    std::atomic<void*> u16_builder{nullptr};
    std::atomic<void*> str_builder{nullptr};
    std::atomic<void*> unraisable_str_builder{nullptr};
    std::atomic<void*> bytes_builder{nullptr};
    std::atomic<void*> get_none{nullptr};
    std::atomic<void*> xincref{nullptr};
    std::atomic<void*> xdecref{nullptr};
    std::atomic<void***> static_tables{nullptr};
    std::atomic<void***> generic_tables{nullptr};
    std::atomic<bool> services{false};
};

HandedOver& handed_over();

} // namespace tovrin_standin::interop
