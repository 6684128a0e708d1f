// Test control of the stand-in runtime.

#include "tovrin_standin/control.h"

#include "call_log.h"
#include "domain.h"
#include "test_control.h"
#include "tovrin_standin/object_model.h"

#include <mutex>
#include <string>

using namespace tovrin_standin;

extern "C" {

// log_clear drops the kept lines only; the switch set by tvs_log_enable stays as it was, so a test
// that turned the log on goes on logging.
void tvs_reset(void) {
    control_clear();
    log_clear();
}

void tvs_hide(const char* assembly, const char* type, const char* method) { control_hide(assembly, type, method); }

void tvs_script_raise(const char* assembly, const char* type, const char* method, const char* exc_type,
                      const char* message) {
    control_script_raise(assembly, type, method, exc_type, message);
}

void tvs_script_result(const char* assembly, const char* type, const char* method, long long value) {
    control_script_result(assembly, type, method, value);
}

void tvs_log_enable(int on) { log_enable(on != 0); }

// The text is copied into one shared string that is never destroyed, so the returned pointer stays
// usable after the lock is gone, until the next call overwrites the string.
const char* tvs_log_text(void) {
    static std::mutex mutex;
    static std::string* text = new std::string;
    std::lock_guard<std::mutex> lock(mutex);
    *text = log_text();
    return text->c_str();
}

long long tvs_live_handles(void) { return live_handle_count(); }

const char* tvs_domain_name(void) { return domain_name_text(); }

const char* tvs_app_path(void) { return domain_exe_path_text(); }

const char* tvs_domain_property(const char* key) { return domain_property_text(key); }

int tvs_initialize_count(void) { return domain_initialize_count(); }

int tvs_shutdown_count(void) { return domain_shutdown_count(); }

// A type name not defined yet is defined on the spot as a plain class below System.Object. Null or
// empty names give null. The handle keeps the object alive until tvs_free_handle.
void* tvs_new_object(const char* type_full_name) {
    if (!type_full_name || !*type_full_name) return nullptr;
    const RuntimeType* type = find_type(type_full_name);
    if (!type) type = &define_type(TypeInfo{type_full_name, 0, {}, {}, false});
    return new_handle(make_object(*type));
}

// A count of 0 gives a live handle to an empty sequence. An empty name makes make_sequence return
// null, which new_handle passes on as a null handle.
void* tvs_new_sequence(const char* type_full_name, const char* element_full_name, long long count) {
    if (!type_full_name || !element_full_name || count < 0) return nullptr;
    return new_handle(make_sequence(type_full_name, element_full_name, static_cast<std::size_t>(count)));
}

void tvs_free_handle(void* handle) { free_handle(handle); }

} // extern "C"
