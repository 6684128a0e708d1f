"""Start the managed runtime inside Python and look at what tovrin.sweepa offers."""

import tovrin.sweepa as sweepa

print("tovrin.sweepa", sweepa.VERSION, "(compatible back to", sweepa._BACKWARD_COMPATIBILITY_THRESHOLD, ")")
print("cast results are", sweepa._CastOpResultType.__doc__)
print("the runtime is up; the managed collector is joined when Python exits")
