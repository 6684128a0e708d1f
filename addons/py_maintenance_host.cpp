#include "addons/py_maintenance_host.h"

#include <cstddef>

#include "addons/py_gc_host.h"
#include "addons/py_gil_host.h"
#include "runtime/py_compat.h"
#include "runtime/py_exception_chaining.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

struct PyShFinalizeTrigger {
    PyObject_HEAD
    PyObject* weakreflist;
};

void wrpPye_tybm_tp_dealloc(PyObject* self) {
    if (reinterpret_cast<PyShFinalizeTrigger*>(self)->weakreflist != nullptr) PyObject_ClearWeakRefs(self);
    Py_TYPE(self)->tp_free(self);
}

PyTypeObject make_finalize_trigger_type() {
    PyTypeObject type = new_static_type("tovrin.sweepa._PyFinalizeTriggerType", sizeof(PyShFinalizeTrigger));
    type.tp_flags = 0;
    type.tp_dealloc = wrpPye_tybm_tp_dealloc;
    type.tp_weaklistoffset = offsetof(PyShFinalizeTrigger, weakreflist);
    return type;
}

PyTypeObject* finalize_trigger_type() {
    static PyTypeObject type = make_finalize_trigger_type();
    return &type;
}

// The managed collector may need the interpreter lock to finish its work, so
// it is joined with the lock released.
void join_collector_host() {
    PyThreadState* state = PyEval_SaveThread();
    SweepaHost::get_instance()->Join();
    PyEval_RestoreThread(state);
}

PyObject* wrpPy_tybm_tp_call(PyObject*, PyObject*) {
    join_collector_host();
    Py_RETURN_NONE;
}

PyMethodDef shutdown_method = {"_shutdown_", wrpPy_tybm_tp_call, METH_VARARGS, nullptr};

// Steps after the collector host started; the caller joins it on failure.
int register_exit_hook(PyObject* module) {
    PyTypeObject* type = finalize_trigger_type();
    if (PyShModule_AddType(module, type, "_PyFinalizeTriggerType") < 0) return -1;
    PyRef weakref(PyImport_ImportModule("weakref"));
    if (!weakref) {
        PyShlErr_UnableToImportModule("weakref");
        return -1;
    }
    PyRef trigger(PyType_GenericNew(type, nullptr, nullptr));
    if (!trigger) {
        PyShlErr_ChainOrFormat(PyExc_TypeError, "can't create signal object for clr host shutdown");
        return -1;
    }
    // The function's module reference keeps the trigger alive with it.
    PyRef shutdown(PyCFunction_NewEx(&shutdown_method, nullptr, trigger.get()));
    if (!shutdown) {
        PyShlErr_ChainOrFormat(PyExc_TypeError, "can't create shutdown func for clr host shutdown");
        return -1;
    }
    PyRef finalizer(
        PyObject_CallMethodObjArgs(weakref.get(), PyWrpIdWeakref_Finalize, trigger.get(), shutdown.get(), nullptr));
    if (!finalizer) {
        PyShlErr_ChainOrFormat(PyExc_TypeError, "can't create weakref.finalizer for clr host shutdown");
        return -1;
    }
    // The trigger is never collected, so the finalizer runs only through
    // weakref's exit hook, at interpreter exit.
    trigger.release();
    return 0;
}

}  // namespace

int initialize_maintenance_host(PyObject* module) {
    const PyGilHost* gil_host = PyGilHost::get_instance();
    if (gil_host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, gil_host->error_msg());
        return -1;
    }
    // Managed threads take the lock through these callbacks: it must exist
    // before they can (below 3.7 nothing else may have created it yet).
    py_ensure_interpreter_lock();
    gil_host->set_py_gil_callbacks(m_py_gil_callbacks);

    const SweepaHost* gc_host = SweepaHost::get_instance();
    if (gc_host->is_not_valid()) {
        PyErr_SetString(PyExc_TypeError, gc_host->error_msg());
        return -1;
    }
    gc_host->Initialize();

    if (register_exit_hook(module) < 0) {
        PyErrorState pending = PyErrorState::fetch_normalized();
        join_collector_host();
        pending.restore();
        return -1;
    }
    return 0;
}

}  // namespace tovrin
