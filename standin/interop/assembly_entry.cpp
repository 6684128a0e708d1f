// Compiled into every assembly with its own name: the one symbol the stand-in
// runtime looks up when it loads the assembly.

#include "tovrin_standin/assembly_abi.h"
#include "tovrin_standin/interop.h"

#ifndef TOVRIN_STANDIN_ASSEMBLY_NAME
#error "TOVRIN_STANDIN_ASSEMBLY_NAME must name the assembly"
#endif

namespace tovrin_standin::interop {
const char* assembly_name() { return TOVRIN_STANDIN_ASSEMBLY_NAME; }
} // namespace tovrin_standin::interop

extern "C" __attribute__((visibility("default"))) void* tvs_assembly_resolve(const char* type, const char* method,
                                                                              int* status) {
    return tovrin_standin::interop::resolve(type, method, status);
}
