// The public hosting API of the runtime, answered without a managed runtime.

#include "domain.h"
#include "tovrin_standin/export.h"

extern "C" {

// The result is the domain's status as a plain int, 0 for success. The C linkage keeps the
// exported name unmangled, so a host can look it up by that name.
TVS_API int coreclr_initialize(const char* exePath, const char* appDomainFriendlyName, int propertyCount,
                               const char** propertyKeys, const char** propertyValues, void** hostHandle,
                               unsigned int* domainId) {
    return tovrin_standin::domain_initialize(exePath, appDomainFriendlyName, propertyCount, propertyKeys,
                                             propertyValues, hostHandle, domainId);
}

// Takes the handle and id that coreclr_initialize wrote; other values give a failure status and
// leave the domain running.
TVS_API int coreclr_shutdown(void* hostHandle, unsigned int domainId) {
    return tovrin_standin::domain_shutdown(hostHandle, domainId);
}

// On failure *delegate is left as it was, so callers must go by the status.
TVS_API int coreclr_create_delegate(void* hostHandle, unsigned int domainId, const char* entryPointAssemblyName,
                                    const char* entryPointTypeName, const char* entryPointMethodName,
                                    void** delegate) {
    return tovrin_standin::domain_create_delegate(hostHandle, domainId, entryPointAssemblyName,
                                                  entryPointTypeName, entryPointMethodName, delegate);
}

} // extern "C"
