// Everything the generated types call is defined in runtime/; the names in
// pyg_support.h are inline. This unit only checks that the header stands on
// its own.
#include "codegen/support/pyg_support.h"
