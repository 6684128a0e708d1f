"""Start the managed runtime inside Python and look around the reflection types."""

import tovrin.kernova as kernova
import tovrin.mirrox as mirrox
import tovrin.sweepa as sweepa

print("tovrin.sweepa", sweepa.VERSION, "- compatible back to", sweepa._BACKWARD_COMPATIBILITY_THRESHOLD)

day_of_week = mirrox.Type.get_type("System.DayOfWeek")
print(day_of_week.full_name, "derives from", day_of_week.base_type.full_name)
print("is an enum:", day_of_week.is_enum, "- names:", list(day_of_week.get_enum_names()))

enum_type = kernova.type_of(mirrox.Enum)
print("mirrox.Enum wraps", enum_type.full_name,
      "- assignable from DayOfWeek:", enum_type.is_assignable_from(day_of_week))
