// "Tovrin.Sweepa.PyGilHost": hands managed threads the means to take and give
// back the interpreter lock. Native code never calls these callbacks itself.
#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

int32_t fn_get_py_gil_state_state_size() noexcept;
int32_t fn_py_gil_state_ensure(int32_t* state) noexcept;
void fn_py_gil_state_release(int32_t* state) noexcept;

// The table handed over: state size, ensure, release.
extern void* m_py_gil_callbacks[3];

class PyGilHost {
public:
    static const PyGilHost* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const char* error_msg() const { return m_error_msg.c_str(); }

    void set_py_gil_callbacks(void** table) const { m_set_py_gil_callbacks(table); }

private:
    PyGilHost();

    void (*m_set_py_gil_callbacks)(void**) = nullptr;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
