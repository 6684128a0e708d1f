// bench_pybind: Tovrin.Bench.Counter bound with pybind11 over the same
// delegates, for comparison with a general-purpose binding library.
#include <pybind11/pybind11.h>

#include "bench/bench_common.h"

#include "runtime/py_common_wrappers.h"
#include "runtime/py_module_config.h"

// A Counter owns one managed handle from construction to destruction. Its members call through the
// shared table `d`, which module init fills before registering the class, and check() turns a
// pending Python error into a C++ exception. Argument conversion is left to pybind11.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "bench_pybind",
    "bench_pybind",
    bench::kAssembly,
    /*check_object_host=*/true,
};

namespace py = pybind11;

namespace {

bench::CounterDelegates d;

// error_already_set takes the pending error out of the interpreter, and pybind11 restores it at
// the boundary to Python.
void check() {
    if (PyErr_Occurred()) throw py::error_already_set();
}

class Counter {
public:
    Counter() : m_handle(d.ctor()) { check(); }
    ~Counter() {
        if (m_handle != nullptr) tovrin::fn_release_clr_handle(m_handle);
    }
    // A copy would hold the same handle, and the two destructors would release it twice.
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    int32_t value() const {
        int32_t v = d.get_value(m_handle);
        check();
        return v;
    }
    void set_value(int32_t v) {
        d.set_value(m_handle, v);
        check();
    }
    int32_t add(int32_t a, int32_t b) {
        int32_t r = d.add(m_handle, a, b);
        check();
        return r;
    }
    int32_t pick_text(const py::str& text) {
        tovrin::PyStringArg arg;
        // A false result comes with the Python error already set, so it is thrown without going
        // through check().
        if (!tovrin::fn_conv_py_string_to_clr_string(text.ptr(), &arg)) throw py::error_already_set();
        int32_t r = d.pick_text(m_handle, &arg);
        check();
        return r;
    }
    int32_t pick_number(int32_t number) {
        int32_t r = d.pick_number(m_handle, number);
        check();
        return r;
    }

private:
    void* m_handle;
};

}  // namespace

PYBIND11_MODULE(bench_pybind, m) {
    if (!bench::start("bench_pybind", &d)) throw py::error_already_set();
    // pybind11 tries the two `pick` overloads in turn: pick("a") matches the py::str one, while
    // pick(7) is refused there and reaches pick_number.
    py::class_<Counter>(m, "Counter")
        .def(py::init<>())
        .def_property("value", &Counter::value, &Counter::set_value)
        .def("add", &Counter::add, py::arg("a"), py::arg("b"))
        .def("pick", &Counter::pick_text, py::arg("text"))
        .def("pick", &Counter::pick_number, py::arg("number"));
}
