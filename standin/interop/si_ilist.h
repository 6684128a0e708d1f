#pragma once

// The managed counted collections and lists of the stand-in, reached by the
// modules through "Tovrin.WrpGen.Interop.SiApiCntCollection" and
// "Tovrin.WrpGen.Interop.SiApiCntList": a growable list
// ("System.Collections.Generic.List`1[System.Object]") and a counted
// collection without positions ("System.Collections.Generic.Queue`1[System.Object]").
// Both are Sequences, so the one enumerator serves them; the collection and
// list members also work on the other item collections of the stand-in
// (arrays, array lists, collection bases) as the managed interfaces of those
// classes allow.
//
// The list members follow Python's list rules wherever the native side passes
// a Python index unchanged (negative indexes, clamped insertion, search
// bounds, pop), since this managed API exists to serve Python callers.

#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/sequences.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tovrin_standin::interop {

constexpr const char* kICollection = "System.Collections.ICollection";
constexpr const char* kIList = "System.Collections.IList";

const RuntimeType& managed_list_type();
const RuntimeType& managed_collection_type();

std::shared_ptr<Sequence> make_managed_list(std::vector<Value> items);
std::shared_ptr<Sequence> make_managed_collection(std::vector<Value> items);

// The items of any item collection behind a handle, with what may be done to
// them. `keep` holds the object alive while the view is used.
struct ListView {
    ObjectRef keep;
    std::vector<Value>* items = nullptr;
    std::uint64_t* version = nullptr;  // bumped by every change, for the enumerators
    bool fixed_size = false;
    bool read_only = false;

    std::int32_t count() const { return static_cast<std::int32_t>(items->size()); }
    void changed() const { ++*version; }
};

// False with a managed exception reported when the handle names no item
// collection, or a collection of the stand-in that does not implement `as`
// (kICollection or kIList).
bool list_view_of(const void* handle, ListView* out, const char* as);

// The items of a Python list or other object of a Python length and iterator,
// read through the module's callbacks; false with an error pending.
bool items_from_python_list(PyObj list, std::vector<Value>* out);
bool items_from_python_iterable(PyObj iterable, std::vector<Value>* out);

// Searches of the collection and list members, by Object.Equals: the answer
// of "SqContains" and "CountOf" under the SiApi type `type` (for the log and
// scripts). 0 with a managed exception on failure.
std::int32_t collection_contains(const char* type, void* handle, const SiVariantArg* value);
std::int32_t collection_count_of(const char* type, void* handle, const SiVariantArg* value);

// Sorts the items in the order of the list members' "Sort"; false with a
// managed exception, the items as they were, when two have no common order.
bool sort_items(std::vector<Value>* items, bool reverse);

const std::vector<Member>& si_collection_members();
const std::vector<Member>& si_list_members();

} // namespace tovrin_standin::interop
