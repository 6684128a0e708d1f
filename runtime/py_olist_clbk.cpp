#include "runtime/py_olist_clbk.h"

#include "runtime/py_intern_id.h"
#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"

namespace tovrin {
namespace {

constexpr Py_ssize_t kNotFound = -1;
constexpr Py_ssize_t kFailed = -2;

// Whether `method` is the interpreter's own list.index bound to `list`.
bool is_builtin_list_index(PyObject* list, PyObject* method) {
    if (!PyCFunction_Check(method) || PyCFunction_GET_SELF(method) != list) return false;
    PyRef descriptor(PyObject_GetAttr(reinterpret_cast<PyObject*>(&PyList_Type), PyWrpIdList_Index));
    if (!descriptor || Py_TYPE(descriptor.get()) != &PyMethodDescr_Type) {
        PyErr_Clear();  // then the method is taken as an override
        return false;
    }
    return PyCFunction_GET_FUNCTION(method) ==
           reinterpret_cast<PyMethodDescrObject*>(descriptor.get())->d_method->ml_meth;
}

// The search list.index makes, except that a comparison that raises is an
// error whatever its class: list.index reports a raising comparison as the
// ValueError of an absent item when the comparison raised ValueError (as an
// array's ambiguous truth value does), which would read as "not found".
Py_ssize_t search(PyObject* list, PyObject* item) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list); ++i) {
        PyRef candidate = PyRef::borrow(PyList_GET_ITEM(list, i));  // __eq__ may change the list
        int equal = PyObject_RichCompareBool(candidate.get(), item, Py_EQ);
        if (equal > 0) return i;
        if (equal < 0) return kFailed;
    }
    return kNotFound;
}

// The index of the item through the list's "index", looked up on the object so
// that subclasses and their overrides take part. An override's ValueError is
// its way of saying "absent" and is cleared.
Py_ssize_t index_of(PyObject* list, PyObject* item) {
    PyRef method(PyObject_GetAttr(list, PyWrpIdList_Index));
    if (!method) return kFailed;
    if (is_builtin_list_index(list, method.get())) return search(list, item);
    PyRef found(PyObject_CallFunctionObjArgs(method.get(), item, nullptr));
    if (!found) {
        if (!PyErr_ExceptionMatches(PyExc_ValueError)) return kFailed;
        PyErr_Clear();
        return kNotFound;
    }
    Py_ssize_t index = PyNumber_AsSsize_t(found.get(), PyExc_IndexError);
    if (index == -1 && PyErr_Occurred()) return kFailed;
    if (index < 0) {
        PyErr_Format(PyExc_ValueError, "index() returned a negative position (%zd)", index);
        return kFailed;
    }
    return index;
}

}  // namespace

int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* arg) noexcept {
    *arg = VariantArg{};
    PyObject* item = PyList_GetItem(list, index);  // borrowed; refuses negative indexes
    if (item == nullptr) return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    if (!fn_conv_py_variant_to_clr_variant(item, arg)) {
        *arg = VariantArg{};
        return -1;
    }
    return 0;
}

int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* item) noexcept {
    if (PyList_SetItem(list, index, item) == 0) return 0;  // takes the item in every case
    return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
}

int32_t fn_clbk_olist_add(PyObject* list, PyObject* item) noexcept {
    PyRef handed(item);
    if (PyList_Append(list, item) < 0) return -1;
    Py_ssize_t length = PyList_GET_SIZE(list);
    if (length > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", "length", "Int32");
        return -1;
    }
    return static_cast<int32_t>(length);
}

int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* item) noexcept {
    PyRef handed(item);
    if (PyList_Insert(list, index, item) == 0) return 0;
    return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
}

int32_t fn_clbk_olist_remove(PyObject* list, PyObject* item) noexcept {
    PyRef handed(item);
    PyRef result(PyObject_CallMethodObjArgs(list, PyWrpIdList_Remove, item, nullptr));
    return result ? 0 : -1;
}

int32_t fn_clbk_olist_contains(PyObject* list, PyObject* item) noexcept {
    PyRef handed(item);
    Py_ssize_t index = index_of(list, item);
    if (index == kFailed) return -1;
    return index == kNotFound ? 0 : 1;
}

int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* item) noexcept {
    PyRef handed(item);
    Py_ssize_t index = index_of(list, item);
    if (index == kFailed) return -2;
    if (index == kNotFound) return -1;
    if (index > INT32_MAX) {
        PyErr_Format(PyExc_IndexError, "%s too big to convert to '%s'", "index", "Int32");
        return -2;
    }
    return static_cast<int32_t>(index);
}

void fn_clbk_olist_set_fast_item(PyObject** items, int32_t index, PyObject* item) noexcept {
    items[index] = item;
}

}  // namespace tovrin
