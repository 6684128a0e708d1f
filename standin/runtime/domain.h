#pragma once

// The one app domain of the stand-in runtime: what it was started with and
// the assemblies loaded into it.

#include <cstdint>
#include <string>

namespace tovrin_standin {

std::int32_t domain_initialize(const char* exe_path, const char* name, int count,
                               const char** keys, const char** values,
                               void** host_handle, unsigned int* domain_id);
std::int32_t domain_shutdown(void* host_handle, unsigned int domain_id);
std::int32_t domain_create_delegate(void* host_handle, unsigned int domain_id, const char* assembly,
                                    const char* type, const char* method, void** out);

// For test control; pointers stay valid until the next start of the domain.
const char* domain_name_text();
const char* domain_exe_path_text();
const char* domain_property_text(const char* key);
int domain_initialize_count();
int domain_shutdown_count();

} // namespace tovrin_standin
