// "Tovrin.Testing.Canvix": the managed side of the drawing value structures
// on its own, under the wrapper type names of "WrpInterop.Tovrin.Canvix", so
// that the value-structure tests do not depend on the rest of the drawing
// module's assembly.
#include "../../canvix/color_members.cpp"
#include "../../canvix/geometry_members.cpp"
