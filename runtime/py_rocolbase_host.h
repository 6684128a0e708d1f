// The delegate host of the read-only collection-base kind: the managed
// "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase" of the module's wrapper
// assembly, with the members (and slot and bind orders) of the
// collection-base host. It answers only the cast protocol; the sequence
// operations of the kind run through the list and collection hosts.
#pragma once

#include "runtime/py_colbase_host.h"

namespace tovrin {

class PyHost_ph_RoColBase final : public PyInteropHost<PyHost_ph_RoColBase, PyCollectionBaseMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase";

private:
    friend class PyInteropHost<PyHost_ph_RoColBase, PyCollectionBaseMembers>;
    PyHost_ph_RoColBase() = default;
};

}  // namespace tovrin
