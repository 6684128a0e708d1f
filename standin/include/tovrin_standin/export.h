#pragma once

// Everything of the stand-in is built with hidden visibility; what other
// binaries of the platform (the assemblies, the wrap library, ctypes) reach is
// marked explicitly.
#define TVS_API __attribute__((visibility("default")))
