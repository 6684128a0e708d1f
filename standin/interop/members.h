#pragma once

#include "tovrin_standin/interop.h"

#include <vector>

namespace tovrin_standin::interop {

// The members every assembly carries, defined by the interop sources; the
// registry asks for them, which is also what links them into each assembly.
const std::vector<Member>& exchange_host_members();
const std::vector<Member>& object_host_members();

} // namespace tovrin_standin::interop
