"""The reflection module on the real .NET runtime: real types, a managed
exception arriving as a Python one, and a managed array used as a sequence."""

import tovrin.kernova as kernova
import tovrin.mirrox as mirrox
import tovrin.sweepa as sweepa

print("tovrin.sweepa", sweepa.VERSION, "on .NET Core")

string_type = mirrox.Type.get_type("System.String")
print(string_type.full_name, "from", string_type.assembly_qualified_name.split(", ")[1])
print("derives from", string_type.base_type.full_name, "- sealed:", string_type.is_sealed)

# A managed array a real member returns, used as a Python sequence.
interfaces = string_type.get_interfaces()
names = sorted(interface.full_name.split("[")[0] for interface in interfaces)
print(len(interfaces), "interfaces:", ", ".join(names))

day_of_week = mirrox.Type.get_type("System.DayOfWeek")
print(day_of_week.full_name, "names:", list(day_of_week.get_enum_names()))

list_type = mirrox.Type.get_type("System.Collections.Generic.List`1")
list_of_int = list_type.make_generic_type([mirrox.Type.get_type("System.Int32")])
print("constructed:", list_of_int.full_name.split("[")[0], "of", list_of_int.generic_type_arguments[0].full_name)
print("IEnumerable assignable from it:",
      mirrox.Type.get_type("System.Collections.IEnumerable").is_assignable_from(list_of_int))
print("kernova sees mirrox.Type as", kernova.type_of(mirrox.Type).full_name)

# A managed exception, thrown by the runtime itself, arrives as a Python error.
try:
    mirrox.Type.get_type("No.Such.Type", True)
except Exception as error:  # the error bridge's exception for a managed one
    print("managed error:", type(error).__name__, "-", error)
