#pragma once

#include "tovrin_standin/interop.h"

#include <vector>

namespace tovrin_standin::interop {

// The members every assembly carries, defined by the interop sources; the
// registry asks for them, which is also what links them into each assembly.
const std::vector<Member>& exchange_host_members();
const std::vector<Member>& object_host_members();

// The SiApi kinds: one list per kind (si_<kind>.cpp).
const std::vector<Member>& si_disposable_members();
const std::vector<Member>& si_enumerator_members();
const std::vector<Member>& si_enumerable_members();
const std::vector<Member>& si_stream_members();
const std::vector<Member>& si_collection_members();
const std::vector<Member>& si_list_members();
const std::vector<Member>& si_array_members();
const std::vector<Member>& si_array_list_members();
const std::vector<Member>& si_collection_base_members();
const std::vector<Member>& si_read_only_collection_base_members();

} // namespace tovrin_standin::interop
