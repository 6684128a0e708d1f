"""The generator behind codegen/generate.py: reads a module's API model and
writes its native sources, the stand-in's managed side of its wrapper
assembly and, for the real runtime, that assembly's C#.

The modules stand in layers; a module imports only from layers below its own,
and only at the top of the file.

  0  model              the API model of api/<word>/
     kinds              value kinds: how an argument is held and passed, how a result comes back
  1  validate           checks of a loaded model
     names              names the native families share: file header, symbols, type records
     signatures         the delegate signatures of a type's members
     capsule_imports    what start-up takes from the reflection and drawing modules' capsules
     generic_elements   how one element of a generic instantiation crosses
     generic_callbacks  the generic item readers and the slots of their table
     standin_common     the stand-in's namespace, name stems and cast member rows
     clr_common         the C# side's names, native types in C#, entry points, cast members, lacking members
  2  hosts              delegate hosts (PyH_<H>_<C>.h)
     members            entry points of constructors, methods, properties and items
     generics           the generic pieces of a module: host delegates, `_generic`'s types, declarations
     generic_common     what the files of every generic piece share
     standin_elements   how the stand-in reads and hands out a generic element
     emit_enum          the enumerations, native and stand-in
     clr_members        the C# wrapper type of a model type over the real managed type
  3  types              the wrapper type of a model type (PyT_<H>_<C>.cpp)
     generic_iterables  the enumerable, the enumerator and the iterator type
     generic_lists      the list, read-only list and string iterable types
     standin_lists      the stand-in's generic list classes
     builder_tables     the builders' tables and the sub-module builders
     clr_generic        the C# generic kinds (arrays, enumerables, enumerators)
  4  decl               what the generated files share (PyM_<word>_decl.h)
     generic_arrays     the array type and its argument converter
     standin_generic    the stand-in's side of the generic instantiations
     emit_module        the module builder and start-up (PyM_<word>_<id>.cpp)
  5  emit_native        the declarations, hosts and wrapper types of a module
     emit_generic       the instantiation files (generic/pygn_<id>.cpp)
     emit_standin       the stand-in assembly's header and sources
     emit_clr           the C# sources of the wrapper assembly for the real runtime

generate.py renders through the emit_* modules.
"""
