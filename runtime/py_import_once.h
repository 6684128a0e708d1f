// Code that runs once, while a module is imported.
#pragma once

// The type fills, the installers of static members and enumerations, the
// module builders and the runtime's start-up each run once, at import. Spread
// over the whole code segment, they would have the kernel page in nearly all
// of it (it maps files in blocks around each touched page) for code that never
// runs again. Marked with this, they are optimised for size and the linker
// lays them out side by side in a section of their own, so an import touches
// a few blocks of it and leaves the rest of the code on disk until it is used.
//
// Put it on the definition, not on a declaration.
#if defined(__GNUC__) || defined(__clang__)
#define TOVRIN_IMPORT_ONCE __attribute__((cold, section("tovrin_import")))
#else
#define TOVRIN_IMPORT_ONCE
#endif
