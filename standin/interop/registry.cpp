#include "members.h"
#include "tovrin_standin/assembly_abi.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace tovrin_standin::interop {
namespace {

class Registry {
public:
    void add(const Member& m) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_types[m.type][m.method] = m.function;
    }

    void* find(const char* type, const char* method, int* status) {
        std::lock_guard<std::mutex> lock(m_mutex);
        add_interop_locked();
        auto t = m_types.find(type);
        if (t == m_types.end()) {
            *status = TVS_RESOLVE_NO_TYPE;
            return nullptr;
        }
        auto m = t->second.find(method);
        if (m == t->second.end()) {
            *status = TVS_RESOLVE_NO_MEMBER;
            return nullptr;
        }
        *status = TVS_RESOLVE_FOUND;
        return m->second;
    }

private:
    void add_interop_locked() {
        if (m_interop_added) return;
        m_interop_added = true;
        for (const auto* table : {&exchange_host_members(), &object_host_members(), &si_disposable_members(),
                                  &si_enumerator_members(), &si_enumerable_members(),
                                  &si_stream_members(), &si_collection_members(), &si_list_members(), &si_array_members(), &si_array_list_members(),
                                  &si_collection_base_members(), &si_read_only_collection_base_members()})
            for (const Member& m : *table) m_types[m.type][m.method] = m.function;
    }

    std::mutex m_mutex;
    bool m_interop_added = false;
    std::unordered_map<std::string, std::unordered_map<std::string, void*>> m_types;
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
