#pragma once

// The one entry point the stand-in runtime looks up in an assembly: the
// function registered under (type, method).
//
//   void* tvs_assembly_resolve(const char* type, const char* method, int* status);
//
// status receives one of the values below; the result is non-null only with
// TVS_RESOLVE_FOUND.

#define TVS_ASSEMBLY_RESOLVE_SYMBOL "tvs_assembly_resolve"

enum {
    TVS_RESOLVE_FOUND = 0,
    TVS_RESOLVE_NO_TYPE = 1,
    TVS_RESOLVE_NO_MEMBER = 2
};

typedef void* (*tvs_assembly_resolve_fn)(const char* type, const char* method, int* status);
