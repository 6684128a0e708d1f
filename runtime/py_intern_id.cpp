/*
 * Gives storage to the identifiers and fills them; both passes expand the header's one list, so a
 * name cannot be defined without also getting a creation step.
 */
#include "runtime/py_intern_id.h"

#include "runtime/py_import_once.h"

#define TOVRIN_DEFINE_INTERNED(name, text) PyObject* name = nullptr;
TOVRIN_INTERNED_IDENTIFIERS(TOVRIN_DEFINE_INTERNED)
#undef TOVRIN_DEFINE_INTERNED

namespace tovrin {

TOVRIN_IMPORT_ONCE
int fn_intern_identifiers() {
#define TOVRIN_CREATE_INTERNED(name, text)                         \
    if (name == nullptr && (name = PyUnicode_InternFromString(text)) == nullptr) return -1;
    TOVRIN_INTERNED_IDENTIFIERS(TOVRIN_CREATE_INTERNED)
#undef TOVRIN_CREATE_INTERNED
    return 0;
}

}  // namespace tovrin
