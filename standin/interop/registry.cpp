#include "members.h"
#include "tovrin_standin/assembly_abi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace tovrin_standin::interop {
namespace {

// Every member of the assembly, sorted by type and method name at the first
// look-up. The names are the assembly's own constants, so an entry points at
// them rather than copying them: a wrapper assembly of thousands of delegates
// would otherwise keep two strings and a hash node for each.
class Registry {
public:
    void add(const Member& m) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_members.push_back(m);
        m_sorted = false;
    }

    void* find(const char* type, const char* method, int* status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        add_interop_locked();
        sort_locked();
        auto first = std::lower_bound(m_members.begin(), m_members.end(), type,
                                      [](const Member& m, const char* t) { return std::strcmp(m.type, t) < 0; });
        if (first == m_members.end() || std::strcmp(first->type, type) != 0) {
            *status = TVS_RESOLVE_NO_TYPE;
            return nullptr;
        }
        // A member registered twice answers with its last registration.
        Member key{type, method, nullptr};
        auto last = std::upper_bound(first, m_members.end(), key, before);
        if (last == first || before(*(last - 1), key)) {
            *status = TVS_RESOLVE_NO_MEMBER;
            return nullptr;
        }
        *status = TVS_RESOLVE_FOUND;
        return (last - 1)->function;
    }

private:
    static bool before(const Member& a, const Member& b) {
        int by_type = std::strcmp(a.type, b.type);
        return by_type != 0 ? by_type < 0 : std::strcmp(a.method, b.method) < 0;
    }

    void add_interop_locked() {
        if (m_interop_added) return;
        m_interop_added = true;
        for (const auto* table : {&exchange_host_members(), &object_host_members(), &si_disposable_members(),
                                  &si_enumerator_members(), &si_enumerable_members(),
                                  &si_stream_members(), &si_collection_members(), &si_list_members(), &si_array_members(), &si_array_list_members(),
                                  &si_collection_base_members(), &si_read_only_collection_base_members()})
            m_members.insert(m_members.end(), table->begin(), table->end());
        m_sorted = false;
    }

    // Stable, so that registrations of one member keep their order.
    void sort_locked() {
        if (m_sorted) return;
        std::stable_sort(m_members.begin(), m_members.end(), before);
        m_members.shrink_to_fit();
        m_sorted = true;
    }

    std::mutex m_mutex;
    bool m_interop_added = false;
    bool m_sorted = true;
    std::vector<Member> m_members;
};

Registry& registry() {
    static Registry* r = new Registry;  // filled by static initialisers of the assembly
    return *r;
}

} // namespace

MemberTable::MemberTable(std::initializer_list<Member> members) {
    for (const Member& m : members) registry().add(m);
}

void* resolve(const char* type, const char* method, int* status) {
    int ignored = 0;
    if (!status) status = &ignored;
    if (!type || !method) {
        *status = type ? TVS_RESOLVE_NO_MEMBER : TVS_RESOLVE_NO_TYPE;
        return nullptr;
    }
    return registry().find(type, method, status);
}

} // namespace tovrin_standin::interop
