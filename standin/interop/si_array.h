#pragma once

// The array-like collections of the stand-in: fixed-size arrays
// ("System.Object[]"), array lists ("System.Collections.ArrayList") and
// classes derived from the two collection bases. They are Sequences like
// every collection of the stand-in, so the enumerable, collection and list
// kinds reach them too; what a collection allows follows from its run-time
// type, as it does for managed code: arrays never change their length, and
// read-only collection bases do not change at all.
//
// Items are managed values: what the module's variant converter classifies
// as None, bool, integer, float, string or a wrapped object. They are read
// from the argument records through the read callbacks the module handed
// over and handed back through its write callbacks (build_py_value).

#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/sequences.h"

#include <string>
#include <vector>

namespace tovrin_standin::interop {

// Managed type names.
extern const char* const kArrayTypeName;           // "System.Object[]", derived from "System.Array"
extern const char* const kSystemArrayTypeName;     // "System.Array"
extern const char* const kArrayListTypeName;       // "System.Collections.ArrayList"
extern const char* const kCollectionBaseTypeName;  // "System.Collections.CollectionBase"
extern const char* const kReadOnlyCollectionBaseTypeName;
// The classes derived from the collection bases that the tests use.
extern const char* const kSampleCollectionTypeName;          // "Tovrin.Testing.Interop.SampleCollection"
extern const char* const kSampleReadOnlyCollectionTypeName;  // "Tovrin.Testing.Interop.SampleReadOnlyCollection"

// Defines the types above (once); every member that needs them calls it.
void define_array_like_types();

bool is_fixed_size(const Object& sequence);
bool is_read_only(const Object& sequence);

// The value of an argument record of the variant converter; false with a
// managed exception reported (or the callback's Python error pending).
bool value_from_variant(const void* variant, Value* out);
// Object.Equals of two boxed values.
bool values_equal(const Value& a, const Value& b);
// The items of a Python list (record kind 2) or other sized sequence (kind 3)
// read through the list and sequence callbacks; false with an error reported.
bool items_from_python(const void* variant, std::vector<Value>* out);

// The members of the four SiApi kinds, in their hosts' bind order.
const std::vector<Member>& si_array_members();
const std::vector<Member>& si_array_list_members();
const std::vector<Member>& si_collection_base_members();
const std::vector<Member>& si_read_only_collection_base_members();

} // namespace tovrin_standin::interop
