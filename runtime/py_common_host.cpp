/*
 * Starts the managed runtime for one module and hands it the native functions it may call back.
 * initialize_clr_host is the entry point and wraps start, which sets up the environment, binds the
 * exchange host to the assembly, registers the callbacks and then initialises the services. The
 * reference-count functions at the top reach the managed side through a table, not by name.
 */
#include "runtime/py_common_host.h"

#include <exception>

#include "host/exchange_host.h"
#include "host/host_environment.h"
#include "host/object_host.h"
#include "runtime/py_buffer_convert.h"
#include "runtime/py_exception_clr_host.h"
#include "runtime/py_import_once.h"
#include "runtime/py_module_config.h"
#include "runtime/py_str_convert.h"

namespace tovrin {

// Hands out a new reference, which the receiver has to give back through fn_xdec_ref.
PyObject* fn_get_py_none() noexcept {
    Py_INCREF(Py_None);
    return Py_None;
}

void fn_xinc_ref(PyObject* object) noexcept { Py_XINCREF(object); }

void fn_xdec_ref(PyObject* object) noexcept { Py_XDECREF(object); }

namespace {

// Position is the only key: 0 gives None, 1 adds a reference, 2 drops one. The table is passed
// without a length and has static storage, so the pointer stays valid after start returns.
void* m_py_obj_api_callbacks[] = {
    reinterpret_cast<void*>(&fn_get_py_none),
    reinterpret_cast<void*>(&fn_xinc_ref),
    reinterpret_cast<void*>(&fn_xdec_ref),
};

template <class Fn>
void* as_callback(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

TOVRIN_IMPORT_ONCE
int start(const char* version, const char* assembly, bool debug, const char* family, const char* product) {
    HostEnvironment::instance(version, debug, family, product, nullptr, nullptr);

    ExchangeHost* exchange = ExchangeHost::get_instance();
    if (!exchange->initialize(assembly)) {
        PyErr_SetString(PyExc_TypeError, exchange->error_msg().c_str());
        return -1;
    }
    // The managed side expects the callbacks in exactly this order.
    exchange->set_exception_callback(as_callback(&on_clr_exception));
    exchange->set_catch_and_clear_error_callback(as_callback(&fn_catch_and_clear_py_error));
    exchange->set_u16_bytes_builder_callback(as_callback(&fn_create_u16_buffer));
    exchange->set_py_str_builder_callback(as_callback(&fn_conv_clr_string_to_py_string));
    exchange->set_py_unraisable_str_builder(as_callback(&fn_conv_clr_string_to_py_unraisable));
    exchange->set_py_obj_api_callbacks(m_py_obj_api_callbacks);
    // Without callback tables, all three setters in this block are skipped, the bytes builder
    // included. With tables, a missing getter passes null for its own entry only.
    if (const ModuleCallbackTables* tables = tovrin_module_config.callback_tables) {
        exchange->set_py_static_callbacks(tables->wrapper_callbacks ? tables->wrapper_callbacks() : nullptr);
        // A module without generic instantiations hands over no table: the
        // managed side addresses generic tables only for element types the
        // module wraps.
        exchange->set_py_generic_callbacks(tables->generic_callbacks ? tables->generic_callbacks() : nullptr);
        exchange->set_py_bytes_builder_callback(as_callback(&fn_conv_clr_bytes_to_py_bytes));
    }
    // Comes after the last setter, so the services start with the callbacks already registered.
    exchange->init_services();

    if (tovrin_module_config.check_object_host) {
        const ObjectHost* objects = ObjectHost::get_instance();
        if (objects->is_not_valid()) {
            PyErr_SetString(PyExc_TypeError, objects->error_msg().c_str());
            return -1;
        }
    }
    return 0;
}

}  // namespace

TOVRIN_IMPORT_ONCE
int initialize_clr_host(const char* version, const char* assembly, bool debug, const char* family,
                        const char* product) {
    // The runtime host reports its failures as exceptions; none may leave the
    // module's initialisation function.
    try {
        return start(version, assembly, debug, family, product);
    } catch (const std::exception& e) {
        // The text is copied into a Python string here, while the exception object still exists;
        // both handlers then fall through to the -1 below.
        PyErr_SetString(PyExc_TypeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_TypeError, "unknown failure while starting the runtime host");
    }
    return -1;
}

}  // namespace tovrin
