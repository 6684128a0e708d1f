// Nullable parameters and the None result of nullable getters.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// The shape every argument converter has once its target type is erased, so
// that one record can carry the converter of any element type.
using PyArgConverter = int (*)(PyObject* object, void* target);

namespace detail {
template <class F>
struct ConverterTarget;
template <class R, class T>
struct ConverterTarget<R (*)(PyObject*, T*)> {
    using type = T;
};
template <class R, class T>
struct ConverterTarget<R (*)(PyObject*, T*) noexcept> {
    using type = T;
};
}  // namespace detail

// A typed converter seen through PyArgConverter. Calling a function through a
// pointer of another type is undefined, so the erasure is a thunk per
// converter instead of a cast: fn_conv_element<&fn_conv_py_long_to_clr_int32>.
template <auto Convert>
int fn_conv_element(PyObject* object, void* target) noexcept {
    using Target = typename detail::ConverterTarget<decltype(Convert)>::type;
    return static_cast<int>(Convert(object, static_cast<Target*>(target)));
}

// A nullable parameter: the managed call receives `has_value` beside the
// element value in `target`.
struct PyNullableArg {
    PyNullableArg(PyArgConverter element_converter, void* element_target)
        : converter(element_converter), target(element_target) {}

    int32_t has_value = 0;
    PyArgConverter converter;
    void* target;
};

// None leaves has_value at 0; anything else goes through the element
// converter, and only its success sets has_value. 1, or 0 with an error set.
int fn_conv_py_nullable_to_clr_nullable(PyObject* object, PyNullableArg* arg) noexcept;

// What a nullable getter returns when the managed getter reports no value.
PyObject* fn_py_return_none() noexcept;

}  // namespace tovrin
