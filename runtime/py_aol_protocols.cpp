/*
 * Gives managed lists the behaviour of a Python list, on top of a table of delegates (PyAolOps)
 * that work on the object's handle. An operation typically converts its Python arguments, calls a
 * delegate and then looks for a pending Python error, since many delegates have no other way to
 * report failure. Subscripts and slices first read the length and turn the key into positions,
 * which the unchecked delegates rely on. Concatenation, repetition and slice reads return new
 * Python lists; the in-place forms change the managed one. Failure is -1 or a null pointer with a
 * Python error set.
 */
#include "runtime/py_aol_protocols.h"

#include <climits>

#include "runtime/py_arg_parsing.h"
#include "runtime/py_compat.h"
#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// The cast is unchecked: the object must be known to be a PyClrObject before this is called.
void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

bool fits_int32(Py_ssize_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// A slice step that does not fit 32 bits can only occur for a slice of at
// most one position, where the step names no further position.
int32_t step_int32(Py_ssize_t step) {
    if (fits_int32(step)) return static_cast<int32_t>(step);
    // On three items, a[::2**40] covers position 0 alone, so 1 can stand in for the step; the
    // direction is kept.
    return step > 0 ? 1 : -1;
}

// Returns -1 so that functions with an int result can raise and return in one expression; those
// returning an object return null themselves.
int raise_index_error(const char* message) {
    PyErr_SetString(PyExc_IndexError, message);
    return -1;
}

// An object with item access but no length fails this test. Concat and extend then try it as an
// iterable, where PySequence_Size would have raised an error.
bool has_sequence_length(PyObject* object) {
    PySequenceMethods* sequence = Py_TYPE(object)->tp_as_sequence;
    return sequence != nullptr && sequence->sq_length != nullptr;
}

// The ordinary checks of a sequence operand: the sequence protocol with a
// length of its own (so not a mapping that merely has a length).
bool is_sized_sequence(PyObject* object) { return PySequence_Check(object) && has_sequence_length(object); }

// One element converted for a delegate, with the temporary object its value
// may depend on held until the element goes out of scope after the call.
struct Element {
    VariantArg arg{};
    PyRef keep;
};

// Returns nonzero on success, unlike the 0 and -1 of the functions around it. On failure the
// callers return at once and count on the conversion having set the Python error.
int convert_value(const PyAolOps& ops, PyObject* value, Element* element) {
    if (ops.convert == nullptr) return fn_conv_py_variant_to_clr_variant(value, &element->arg);
    PyObject* keep = nullptr;
    int converted = ops.convert(value, &element->arg, &keep);
    // Taken over before the result is looked at, so the temporary is released after a failed
    // conversion too.
    element->keep.reset(keep);
    return converted;
}

// The outcome of a status-returning single-item delegate.
int check_status(int32_t status, const char* member, const char* out_of_range) {
    // A pending error outweighs status 0. Status 2 stands for a position out of range, and any
    // other status keeps the error already set or gets a general one.
    if (status == 0) return PyErr_Occurred() ? -1 : 0;
    if (status == 2 && !PyErr_Occurred()) return raise_index_error(out_of_range);
    return fn_aol_delegate_failed(member);
}

// After a delegate whose result says nothing about failure.
int check_pending() { return PyErr_Occurred() ? -1 : 0; }

int append_one(const PyAolOps& ops, void* handle, PyObject* item) {
    Element element;
    // The conversion comes first, so an item that cannot be converted never reaches the list.
    if (!convert_value(ops, item, &element)) return -1;
    ops.add(handle, &element.arg);
    return check_pending();
}

// A kind of fixed size keeps its length: nothing is ever removed from it.
int refuse_removal() {
    PyErr_SetString(PyExc_ValueError, "elements removing not supported");
    return -1;
}

// Counts from Python that do not fit the managed 32-bit count are refused
// before any managed call instead of being cut to their low bits.
int reserve(const PyAolOps& ops, void* handle, Py_ssize_t count) {
    // A kind without this delegate reserves nothing. The count is that of the items to be added,
    // not of the resulting list.
    if (ops.ensure_capacity == nullptr) return 0;
    if (!fits_int32(count)) {
        PyErr_SetString(PyExc_OverflowError, "count does not fit a 32-bit integer");
        return -1;
    }
    ops.ensure_capacity(handle, static_cast<int32_t>(count));
    return check_pending();
}

// Item reads of positions the operation has already bounded.
int fill_by_position(const void* context, PyObject* self, PyObject* list, Py_ssize_t n, Py_ssize_t copies) {
    // The context is the delegate table that concat and repeat pass along with this function.
    const auto& ops = *static_cast<const PyAolOps*>(context);
    void* handle = handle_of(self);
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = ops.sq_getitem_nocheck(handle, static_cast<int32_t>(i));
        // An item can come back together with a pending error; it is then released, not placed.
        // The caller drops the list, whose unfilled slots are null, which a Python list allows on
        // destruction.
        if (item == nullptr || PyErr_Occurred()) {
            Py_XDECREF(item);
            return fn_aol_delegate_failed("SqGetItemNoCheck");
        }
        // Hands over the reference to the item. With zero copies the items are still read, so a
        // failing read is reported even for an empty result.
        fn_aol_place_item(list, i, n, copies, item);
    }
    return 0;
}

// ---- slices ------------------------------------------------------------------------

struct SliceBounds {
    Py_ssize_t start = 0;
    Py_ssize_t step = 1;
    Py_ssize_t count = 0;
};

int adjust_slice(PyObject* slice, Py_ssize_t n, SliceBounds* bounds) {
    Py_ssize_t stop = 0;
    if (PySlice_Unpack(slice, &bounds->start, &stop, &bounds->step) < 0) return -1;
    // Clips the bounds to the length and returns the number of positions, which makes stop
    // superfluous afterwards. For a[::-2] on five items, start is 4, step -2 and count 3:
    // positions 4, 2 and 0.
    bounds->count = PySlice_AdjustIndices(n, &bounds->start, &stop, bounds->step);
    return 0;
}

PyObject* read_slice(const PyAolOps& ops, PyObject* self, PyObject* slice, Py_ssize_t n) {
    SliceBounds b;
    if (adjust_slice(slice, n, &b) < 0) return nullptr;
    if (b.count <= 0) return PyList_New(0);
    PyRef list(PyList_New(b.count));
    if (!list) return nullptr;
    void* handle = handle_of(self);
    for (Py_ssize_t k = 0; k < b.count; ++k) {
        // Each position lies between 0 and n - 1, and n came from a 32-bit length, so the cast
        // loses nothing.
        PyObject* item = ops.sq_getitem_nocheck(handle, static_cast<int32_t>(b.start + k * b.step));
        if (item == nullptr || PyErr_Occurred()) {
            Py_XDECREF(item);
            fn_aol_delegate_failed("SqGetItemNoCheck");
            return nullptr;
        }
        // PyList_SET_ITEM takes over the reference, so the item is not released here.
        PyList_SET_ITEM(list.get(), k, item);
    }
    return list.release();
}

// Used for slices with step 1 as well: a[0:2] = [1] is refused with size 1 against size 2.
int raise_size_mismatch(Py_ssize_t size, Py_ssize_t count) {
    PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", size,
                 count);
    return -1;
}

// The position must already be bounded, as the delegate called here is the unchecked one.
int write_at(const PyAolOps& ops, void* handle, Py_ssize_t position, PyObject* item) {
    Element element;
    if (!convert_value(ops, item, &element)) return -1;
    ops.sq_setitem_nocheck(handle, static_cast<int32_t>(position), &element.arg);
    return check_pending();
}

// Slice assignment never changes the list's length: the value must have as
// many items as the slice has positions.
int assign_slice(const PyAolOps& ops, PyObject* self, PyObject* slice, Py_ssize_t n, PyObject* value) {
    SliceBounds b;
    if (adjust_slice(slice, n, &b) < 0) return -1;
    void* handle = handle_of(self);
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        // A tuple cannot change while the managed side works; a list is
        // copied so that the positions read stay those that were checked.
        PyRef items(PyList_CheckExact(value) ? PyList_AsTuple(value) : (Py_INCREF(value), value));
        if (!items) return -1;
        Py_ssize_t size = PyTuple_GET_SIZE(items.get());
        // Compared before the first write, so a wrong size leaves the list as it was.
        if (size != b.count) return raise_size_mismatch(size, b.count);
        for (Py_ssize_t k = 0; k < size; ++k) {
            // A failure part way stops the loop; items written before it stay written.
            if (write_at(ops, handle, b.start + k * b.step, PyTuple_GET_ITEM(items.get(), k)) < 0) return -1;
        }
        return 0;
    }
    // A generator, for instance, is refused: the number of items has to be known before anything
    // is written.
    if (!is_sized_sequence(value)) {
        PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
        return -1;
    }
    Py_ssize_t size = PySequence_Size(value);
    if (size < 0) return -1;
    if (size != b.count) return raise_size_mismatch(size, b.count);
    // Both sizes are zero here, so there is nothing to hand to the managed side.
    if (size == 0) return 0;
    VariantArg source{};
    if (fn_aol_wrapper_source(value, &source)) {
        // The managed side is offered the whole copy first. A result of 1 means it is done;
        // anything else without an error leads to the item-by-item way below.
        int32_t done = ops.mp_set_items(handle, &source, static_cast<int32_t>(b.start), static_cast<int32_t>(size),
                                        step_int32(b.step));
        if (PyErr_Occurred()) return -1;
        if (done == 1) return 0;
        // Item by item from a managed sequence, which may be this very one
        // (a[::-1] = a): its items are all read before the first is written.
        PyRef items(PySequence_Tuple(value));
        if (!items) return -1;
        // The tuple is a second reading of the value, so its size is compared again before its
        // items are paired with positions.
        if (PyTuple_GET_SIZE(items.get()) != size) return raise_size_mismatch(PyTuple_GET_SIZE(items.get()), b.count);
        for (Py_ssize_t k = 0; k < size; ++k) {
            if (write_at(ops, handle, b.start + k * b.step, PyTuple_GET_ITEM(items.get(), k)) < 0) return -1;
        }
        return 0;
    }
    // For other sequences reading and writing alternate, and each item is released once it has
    // been written.
    for (Py_ssize_t k = 0; k < size; ++k) {
        PyRef item(PySequence_GetItem(value, k));
        if (!item) return -1;
        if (write_at(ops, handle, b.start + k * b.step, item.get()) < 0) return -1;
    }
    return 0;
}

// Positions are removed from the highest down, so that each removal leaves
// the positions still to be removed where they were.
int delete_slice(const PyAolOps& ops, PyObject* self, PyObject* slice, Py_ssize_t n) {
    SliceBounds b;
    if (adjust_slice(slice, n, &b) < 0) return -1;
    // An empty slice is refused as well when the kind cannot remove items.
    if (ops.mp_remove_items == nullptr) return refuse_removal();
    Py_ssize_t start = b.start;
    Py_ssize_t step = b.step;
    // One position or none: the step says nothing, and may not fit 32 bits.
    if (ops.remove_runs_by_lowest && b.count <= 1) step = step > 0 ? 1 : -1;
    if (step > 0) {
        // Turns an ascending slice round. a[1:8:3] covers 1, 4 and 7, so start becomes 1 + 2 * 3 =
        // 7 and step -3.
        start = start + (b.count - 1) * step;
        step = -step;
    }
    // Such kinds want a contiguous run by its lowest position. For a[2:5] the start is 4 after the
    // turn, and 4 - 3 + 1 = 2 is passed with count 3.
    if (ops.remove_runs_by_lowest && step == -1) start = start - b.count + 1;
    if (start < 0) start = 0;  // only an empty slice gets here
    ops.mp_remove_items(handle_of(self), static_cast<int32_t>(start), static_cast<int32_t>(b.count),
                        step_int32(step));
    return check_pending();
}

int raise_bad_key(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
    return -1;
}

// A key that is an index, with the length added once to a negative one.
int key_index(PyObject* key, Py_ssize_t n, Py_ssize_t* index) {
    // An integer too large for Py_ssize_t raises IndexError here instead of being clipped.
    Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
    // -1 is also a valid index, so only a pending error tells a failure apart. With five items -1
    // becomes 4, while -7 becomes -2 and is passed on, as no range is checked here.
    if (i == -1 && PyErr_Occurred()) return -1;
    *index = i < 0 ? i + n : i;
    return 0;
}

}  // namespace

// ---- building blocks ---------------------------------------------------------------

void fn_aol_place_item(PyObject* list, Py_ssize_t i, Py_ssize_t n, Py_ssize_t copies, PyObject* item) noexcept {
    // Takes over the caller's one reference to the item in every case. With no copies the list has
    // no slot for it, so it is released.
    if (copies == 0) {
        Py_DECREF(item);
        return;
    }
    for (Py_ssize_t j = 1; j < copies; ++j) {
        // Each further copy needs a reference of its own; the original one goes into slot i. With
        // n = 2 and three copies, item 1 lands in slots 1, 3 and 5.
        Py_INCREF(item);
        PyList_SET_ITEM(list, i + j * n, item);
    }
    PyList_SET_ITEM(list, i, item);
}

// Guarantees that a failure result comes with a Python error: a pending one is kept, otherwise
// SystemError names the delegate.
int fn_aol_delegate_failed(const char* member) noexcept {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s reported a failure without an error", member);
    return -1;
}

int fn_aol_length(int32_t (*sq_length)(void*), PyObject* self, Py_ssize_t* n) noexcept {
    int32_t length = sq_length(handle_of(self));
    // The error is checked before the value, because the number returned by a failed delegate
    // means nothing. On success the length is between 0 and the 32-bit maximum, which is what lets
    // later casts of bounded positions go unchecked.
    if (PyErr_Occurred()) return -1;
    if (length < 0) return fn_aol_delegate_failed("SqLength");
    *n = length;
    return 0;
}

// Tells whether the object can be handed to the managed side as a whole. An instance of this
// module passes its own handle and kind; anything else, including an instance whose handle is
// null, goes through the general conversion, where only a result of 1 counts.
bool fn_aol_wrapper_source(PyObject* object, VariantArg* source) noexcept {
    int kind = 0;
    if (fn_is_this_module_clr_instance(object, &kind) && handle_of(object) != nullptr) {
        source->kind = kind;
        source->value = handle_of(object);
        return true;
    }
    return fn_conv_py_obj_to_clr_gen_not_null_handle(object, source) == 1;
}

PyObject* fn_aol_concat_with(PyObject* self, Py_ssize_t n, PyObject* other, PyAolFill fill,
                             const void* context) noexcept {
    // Exact lists and tuples are copied straight from their item arrays; subclasses may override
    // item access and so take one of the ways below.
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
        Py_ssize_t size = PySequence_Fast_GET_SIZE(other);
        // Compared by subtraction, since n + size itself could overflow.
        if (size > PY_SSIZE_T_MAX - n) return PyErr_NoMemory();
        PyRef list(PyList_New(n + size));
        if (!list) return nullptr;
        if (fill(context, self, list.get(), n, 1) < 0) return nullptr;
        // Only the managed side ran meanwhile, but a list is not ours to trust.
        if (PySequence_Fast_GET_SIZE(other) != size) {
            PyErr_SetString(PyExc_RuntimeError, "list changed size during iteration");
            return nullptr;
        }
        PyObject** items = PySequence_Fast_ITEMS(other);
        for (Py_ssize_t k = 0; k < size; ++k) {
            // The items are borrowed from the other operand, and the new list needs its own
            // references.
            Py_INCREF(items[k]);
            PyList_SET_ITEM(list.get(), n + k, items[k]);
        }
        return list.release();
    }
    if (is_sized_sequence(other)) {
        Py_ssize_t size = PySequence_Size(other);
        if (size < 0) return nullptr;
        if (size > PY_SSIZE_T_MAX - n) return PyErr_NoMemory();
        PyRef list(PyList_New(n + size));
        if (!list) return nullptr;
        if (fill(context, self, list.get(), n, 1) < 0) return nullptr;
        for (Py_ssize_t k = 0; k < size; ++k) {
            // Returns a new reference, which the list takes over. A sequence that turns out
            // shorter than its length ends the concatenation with the error raised here.
            PyObject* item = PySequence_GetItem(other, k);
            if (item == nullptr) return nullptr;
            PyList_SET_ITEM(list.get(), n + k, item);
        }
        return list.release();
    }
    if (PyShlObject_HasIter(other)) {
        PyRef list(PyList_New(n));
        if (!list) return nullptr;
        // The first n slots must be filled before iteration, as PyList_Append puts each further
        // item behind them.
        if (fill(context, self, list.get(), n, 1) < 0) return nullptr;
        PyRef iterator(PyObject_GetIter(other));
        if (!iterator) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return nullptr;
        }
        while (PyObject* item = PyIter_Next(iterator.get())) {
            int appended = PyList_Append(list.get(), item);
            // PyList_Append takes its own reference, so the iterator's is released whether or not
            // the append worked.
            Py_DECREF(item);
            if (appended < 0) return nullptr;
        }
        // PyIter_Next returns null both at the end and on failure; the pending error tells them
        // apart.
        if (PyErr_Occurred()) return nullptr;
        return list.release();
    }
    PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
    return nullptr;
}

PyObject* fn_aol_repeat_with(PyObject* self, Py_ssize_t n, Py_ssize_t k, PyAolFill fill,
                             const void* context) noexcept {
    // A zero or negative count gives an empty list.
    Py_ssize_t copies = k > 0 ? k : 0;
    // The size of the result is checked before anything is allocated.
    if (copies > 0 && n > PY_SSIZE_T_MAX / copies) return PyErr_NoMemory();
    PyRef list(PyList_New(n * copies));
    if (!list) return nullptr;
    if (fill(context, self, list.get(), n, copies) < 0) return nullptr;
    return list.release();
}

// ---- slots -------------------------------------------------------------------------

Py_ssize_t fn_aol_sq_length(const PyAolOps& ops, PyObject* self) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(ops.sq_length, self, &n) < 0) return -1;
    return n;
}

PyObject* fn_aol_sq_item(const PyAolOps& ops, PyObject* self, Py_ssize_t index) noexcept {
    // A position beyond 32 bits lies beyond every managed list.
    if (!fits_int32(index)) {
        raise_index_error("list index out of range");
        return nullptr;
    }
    PyObject* item = nullptr;
    int32_t status = ops.sq_getitem(handle_of(self), static_cast<int32_t>(index), &item);
    // The reference received from the delegate passes to the caller.
    if (status == 0 && item != nullptr && !PyErr_Occurred()) return item;
    Py_XDECREF(item);
    // Status 0 without an item has to be caught here: check_status would take it for success, and
    // null would be returned with no error set.
    if (status == 0 && !PyErr_Occurred()) {
        fn_aol_delegate_failed("SqGetItem");
        return nullptr;
    }
    check_status(status, "SqGetItem", "list index out of range");
    return nullptr;
}

int fn_aol_sq_ass_item(const PyAolOps& ops, PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    if (!fits_int32(index)) return raise_index_error("list index out of range");
    // A null value is Python's request to delete the position. Kinds without a removal delegate
    // refuse it before any managed call.
    if (value == nullptr && ops.remove_at == nullptr) return refuse_removal();
    void* handle = handle_of(self);
    if (value == nullptr) {
        return check_status(ops.remove_at(handle, static_cast<int32_t>(index)), "RemoveAt", "list index out of range");
    }
    Element element;
    if (!convert_value(ops, value, &element)) return -1;
    return check_status(ops.sq_setitem(handle, static_cast<int32_t>(index), &element.arg), "SqSetItem",
                        "list index out of range");
}

int fn_aol_sq_contains(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept {
    Element element;
    // A value that cannot be converted ends in the conversion's error, not in an answer of false.
    if (!convert_value(ops, value, &element)) return -1;
    int32_t found = ops.sq_contains(handle_of(self), &element.arg);
    if (PyErr_Occurred()) return -1;
    return found != 0 ? 1 : 0;
}

PyObject* fn_aol_sq_concat(const PyAolOps& ops, PyObject* self, PyObject* other) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(ops.sq_length, self, &n) < 0) return nullptr;
    // Only the fill function and its context depend on the kind; the handling of the other operand
    // is shared code.
    return fn_aol_concat_with(self, n, other, &fill_by_position, &ops);
}

PyObject* fn_aol_sq_repeat(const PyAolOps& ops, PyObject* self, Py_ssize_t k) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(ops.sq_length, self, &n) < 0) return nullptr;
    return fn_aol_repeat_with(self, n, k, &fill_by_position, &ops);
}

PyObject* fn_aol_sq_inplace_concat(const PyAolOps& ops, PyObject* self, PyObject* other) noexcept {
    PyRef done(fn_aol_extend(ops, self, other));
    if (!done) return nullptr;
    // An in-place operator must return the object that the name is bound to afterwards. The None
    // from extend is released, and self is returned with a new reference.
    Py_INCREF(self);
    return self;
}

PyObject* fn_aol_sq_inplace_repeat(const PyAolOps& ops, PyObject* self, Py_ssize_t k) noexcept {
    if (!fits_int32(k)) {
        PyErr_SetString(PyExc_OverflowError, k > 0 ? "repeat count too large to convert to a 32-bit integer"
                                                   : "repeat count too small to convert to a 32-bit integer");
        return nullptr;
    }
    // Zero and negative counts reach the delegate as they are.
    ops.sq_inplace_repeat(handle_of(self), static_cast<int32_t>(k));
    if (check_pending() < 0) return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* fn_aol_mp_subscript(const PyAolOps& ops, PyObject* self, PyObject* key) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(ops.sq_length, self, &n) < 0) return nullptr;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = 0;
        // A negative index is resolved here because Python calls the mapping slot with the raw
        // key; for the sequence slot, PySequence_GetItem adds the length itself.
        if (key_index(key, n, &index) < 0) return nullptr;
        return fn_aol_sq_item(ops, self, index);
    }
    if (PySlice_Check(key)) return read_slice(ops, self, key, n);
    raise_bad_key(key);
    return nullptr;
}

int fn_aol_mp_ass_subscript(const PyAolOps& ops, PyObject* self, PyObject* key, PyObject* value) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(ops.sq_length, self, &n) < 0) return -1;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = 0;
        if (key_index(key, n, &index) < 0) return -1;
        // Passes a null value on as well, so deletion by index is decided in fn_aol_sq_ass_item.
        return fn_aol_sq_ass_item(ops, self, index, value);
    }
    if (PySlice_Check(key)) {
        return value != nullptr ? assign_slice(ops, self, key, n, value) : delete_slice(ops, self, key, n);
    }
    return raise_bad_key(key);
}

// ---- methods -----------------------------------------------------------------------

PyObject* fn_aol_append(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept {
    if (append_one(ops, handle_of(self), value) < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* fn_aol_insert(const PyAolOps& ops, PyObject* self, PyObject* args) noexcept {
    Py_ssize_t index = 0;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "nO:insert", &index, &value)) return nullptr;
    Element element;
    // Converted before the index is looked at: if both are unusable, the error concerns the value.
    if (!convert_value(ops, value, &element)) return nullptr;
    if (!fits_int32(index)) {
        raise_index_error("list index out of range");
        return nullptr;
    }
    // The delegate has no status result, and a negative index is passed on unchanged.
    ops.insert(handle_of(self), static_cast<int32_t>(index), &element.arg);
    if (check_pending() < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* fn_aol_extend(const PyAolOps& ops, PyObject* self, PyObject* iterable) noexcept {
    void* handle = handle_of(self);
    VariantArg source{};
    // Four ways are tried in turn: the managed side takes the whole source, a snapshot of an exact
    // list or tuple, a sized sequence read by position, and an iterator. In the item-by-item ways,
    // items added before a failure stay in the list.
    if (fn_aol_wrapper_source(iterable, &source)) {
        int32_t done = ops.sq_inplace_concat(handle, &source);
        if (PyErr_Occurred()) return nullptr;
        // Any other result without an error means that the items are to be added one by one below.
        if (done == 1) Py_RETURN_NONE;
    }
    if (PyList_CheckExact(iterable) || PyTuple_CheckExact(iterable)) {
        // A snapshot: converting an item must not see the list change under
        // it, and the room reserved is for exactly these items.
        PyRef items(PySequence_Tuple(iterable));
        if (!items) return nullptr;
        Py_ssize_t size = PyTuple_GET_SIZE(items.get());
        if (reserve(ops, handle, size) < 0) return nullptr;
        for (Py_ssize_t k = 0; k < size; ++k) {
            if (append_one(ops, handle, PyTuple_GET_ITEM(items.get(), k)) < 0) return nullptr;
        }
        Py_RETURN_NONE;
    }
    if (is_sized_sequence(iterable)) {
        // Read once before the loop, so a list extended with itself does not go on for ever while
        // it grows.
        Py_ssize_t size = PySequence_Size(iterable);
        if (size < 0) return nullptr;
        if (reserve(ops, handle, size) < 0) return nullptr;
        for (Py_ssize_t k = 0; k < size; ++k) {
            PyRef item(PySequence_GetItem(iterable, k));
            if (!item || append_one(ops, handle, item.get()) < 0) return nullptr;
        }
        Py_RETURN_NONE;
    }
    if (PyShlObject_HasIter(iterable)) {
        PyRef iterator(PyObject_GetIter(iterable));
        if (!iterator) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return nullptr;
        }
        // The number of items is unknown here, so no room is reserved.
        while (PyObject* next = PyIter_Next(iterator.get())) {
            PyRef item(next);
            if (append_one(ops, handle, item.get()) < 0) return nullptr;
        }
        if (PyErr_Occurred()) return nullptr;
        Py_RETURN_NONE;
    }
    PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
    return nullptr;
}

PyObject* fn_aol_remove(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept {
    Element element;
    if (!convert_value(ops, value, &element)) return nullptr;
    int32_t removed = ops.remove(handle_of(self), &element.arg);
    // Checked before the result, since a delegate that failed could otherwise be reported as a
    // value not found.
    if (PyErr_Occurred()) return nullptr;
    if (removed == 0) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* fn_aol_pop(const PyAolOps& ops, PyObject* self, PyObject* args) noexcept {
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "pop", 0, 1)) return nullptr;
    // pop(None) is pop(): None names no position, unless the kind sends it
    // as a given argument at index 0.
    int32_t index_given = given == 1 && ops.pop_none_is_given ? 1 : 0;
    Py_ssize_t index = 0;
    // The flag given to the delegate separates pop() from pop(0), as the index is 0 in both cases.
    if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        if (!fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), &index)) return nullptr;
        if (!fits_int32(index)) {
            raise_index_error("pop index out of range");
            return nullptr;
        }
        index_given = 1;
    }
    PyObject* item = nullptr;
    int32_t status = ops.pop(handle_of(self), index_given, static_cast<int32_t>(index), &item);
    if (status == 0 && item != nullptr && !PyErr_Occurred()) return item;
    Py_XDECREF(item);
    // A pending error wins over the status. Without one, 1 stands for an empty list and 2 for a
    // bad position; whatever remains, such as status 0 without an item, becomes SystemError.
    if (!PyErr_Occurred()) {
        if (status == 1) return raise_index_error("pop from empty list"), nullptr;
        if (status == 2) return raise_index_error("pop index out of range"), nullptr;
    }
    fn_aol_delegate_failed("Pop");
    return nullptr;
}

PyObject* fn_aol_clear(const PyAolOps& ops, PyObject* self) noexcept {
    ops.clear(handle_of(self));
    if (check_pending() < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* fn_aol_index(const PyAolOps& ops, PyObject* self, PyObject* args) noexcept {
    PyObject* value = nullptr;
    Py_ssize_t start = 0;
    Py_ssize_t stop = 0;
    if (!PyArg_ParseTuple(args, "O|nn:index", &value, &start, &stop)) return nullptr;
    Element element;
    if (!convert_value(ops, value, &element)) return nullptr;
    // The number of arguments tells an omitted bound from an explicit 0, which the defaults cannot
    // do. The delegate gets a flag beside each bound.
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    // Bounds beyond 32 bits lie beyond every managed list: clamped, they
    // bound the search exactly as the Python value does.
    auto bound = [](Py_ssize_t value) {
        return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
    };
    int32_t position = ops.index_by(handle_of(self), given >= 2 ? 1 : 0, bound(start), given >= 3 ? 1 : 0,
                                    bound(stop), &element.arg);
    if (PyErr_Occurred()) return nullptr;
    // A negative position means that the value was not found.
    if (position < 0) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    return PyLong_FromLong(position);
}

PyObject* fn_aol_count(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept {
    Element element;
    if (!convert_value(ops, value, &element)) return nullptr;
    int32_t count = ops.count_of(handle_of(self), &element.arg);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(count);
}

PyObject* fn_aol_contains(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept {
    // Shares the search with the `in` operator and turns its 1 or 0 into a Python bool.
    int found = fn_aol_sq_contains(ops, self, value);
    if (found < 0) return nullptr;
    return PyBool_FromLong(found);
}

PyObject* fn_aol_sort(const PyAolOps& ops, PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = Py_None;
    int reverse = 0;
    // The format also accepts both arguments by position, and reverse takes any object by its
    // truth value.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Op:sort", const_cast<char**>(keywords), &key, &reverse)) {
        return nullptr;
    }
    // Refused before the managed call, so the list keeps its order.
    if (key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    ops.sort(handle_of(self), reverse ? 1 : 0);
    if (check_pending() < 0) return nullptr;
    Py_RETURN_NONE;
}

PyObject* fn_aol_reverse(const PyAolOps& ops, PyObject* self) noexcept {
    ops.reverse(handle_of(self));
    if (check_pending() < 0) return nullptr;
    Py_RETURN_NONE;
}

// The copy is a Python list filled with the items read one by one, not a second managed list.
PyObject* fn_aol_copy(const PyAolOps& ops, PyObject* self) noexcept { return fn_aol_sq_repeat(ops, self, 1); }

PyObject* fn_aol_get_length(const PyAolOps& ops, PyObject* self) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(ops.sq_length, self, &n) < 0) return nullptr;
    return PyLong_FromSsize_t(n);
}

}  // namespace tovrin
