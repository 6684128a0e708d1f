// Generic types of the stand-in: definitions named "<name>`<arity>" and the
// types constructed from them, named as the managed side names them
// ("<definition>[[<argument>, <assembly>],...]").
#pragma once

#include "tovrin_standin/object_model.h"

#include <vector>

namespace tovrin_standin::generated::mirrox {

using Types = std::vector<const RuntimeType*>;

// The number of type parameters of a generic type definition; 0 for any
// other type.
int generic_arity(const RuntimeType& type);

// The constructed type of a definition and its arguments (as many as its
// arity, none null): defined once, then the same type every time.
const RuntimeType& construct_generic(const RuntimeType& definition, const Types& arguments);

}  // namespace tovrin_standin::generated::mirrox
