#pragma once

// Test control of the stand-in runtime (libcoreclr.so), C linkage so that
// Python reaches it through ctypes.
//
// Scripts are keyed by (assembly, type, method). The hosting API itself is
// scripted with a null assembly and type: a non-zero result scripted for
// "coreclr_initialize" makes the domain start fail with that status.

#include "tovrin_standin/export.h"

extern "C" {
TVS_API void tvs_reset(void);
TVS_API void tvs_hide(const char* assembly, const char* type, const char* method);
TVS_API void tvs_script_raise(const char* assembly, const char* type, const char* method,
                              const char* exc_type, const char* message);
TVS_API void tvs_script_result(const char* assembly, const char* type, const char* method, long long value);
TVS_API void tvs_log_enable(int on);
TVS_API const char* tvs_log_text(void);
TVS_API long long tvs_live_handles(void);
TVS_API const char* tvs_domain_name(void);
TVS_API const char* tvs_app_path(void);
TVS_API const char* tvs_domain_property(const char* key);
TVS_API int tvs_initialize_count(void);
TVS_API int tvs_shutdown_count(void);
TVS_API void* tvs_new_object(const char* type_full_name);
// A new collection object of the named type holding `count` elements of the
// named element type (see make_sequence); null when it cannot be made.
TVS_API void* tvs_new_sequence(const char* type_full_name, const char* element_full_name, long long count);
TVS_API void tvs_free_handle(void* handle);
}
