/*
 * Supplies the native callbacks through which managed threads take and release the interpreter
 * lock, and binds the managed method that receives their table. The caller owns the 4-byte state:
 * ensure fills it, and release needs that same value back.
 */
#include "addons/py_gil_host.h"

#include <Python.h>

#include "host/delegate_host.h"

namespace tovrin {

static_assert(sizeof(PyGILState_STATE) == sizeof(int32_t), "the managed side keeps the lock state in 4 bytes");

int32_t fn_get_py_gil_state_state_size() noexcept { return static_cast<int32_t>(sizeof(int32_t)); }

int32_t fn_py_gil_state_ensure(int32_t* state) noexcept {
    *state = static_cast<int32_t>(PyGILState_Ensure());
    return *state;
}

// Must run on the thread that made the matching ensure call, with nested pairs released in reverse
// order.
void fn_py_gil_state_release(int32_t* state) noexcept { PyGILState_Release(static_cast<PyGILState_STATE>(*state)); }

void* m_py_gil_callbacks[3] = {
    reinterpret_cast<void*>(&fn_get_py_gil_state_state_size),
    reinterpret_cast<void*>(&fn_py_gil_state_ensure),
    reinterpret_cast<void*>(&fn_py_gil_state_release),
};

const PyGilHost* PyGilHost::get_instance() {
    static const PyGilHost instance;
    return &instance;
}

PyGilHost::PyGilHost() {
    DelegateBinder binder("Tovrin.Sweepa", "Tovrin.Sweepa.PyGilHost");
    binder.bind("SetPyGilCallbacks", m_set_py_gil_callbacks);
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
