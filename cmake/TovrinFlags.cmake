# Compile settings shared by every target of the project.
#
# Each extension module links its own copy of the host and runtime libraries.
# Hidden visibility keeps those copies from interposing on each other, and
# -fno-gnu-unique stops g++ from emitting function-local statics of inline
# functions (and static data members of templates) as STB_GNU_UNIQUE symbols,
# which the dynamic loader would otherwise unify across modules.

add_library(tovrin_warnings INTERFACE)
target_compile_options(tovrin_warnings INTERFACE -Wall -Wextra -Werror)

add_library(tovrin_module_flags INTERFACE)
target_compile_options(tovrin_module_flags INTERFACE
  -fvisibility=hidden
  $<$<COMPILE_LANGUAGE:CXX>:-fvisibility-inlines-hidden>
  $<$<CXX_COMPILER_ID:GNU>:-fno-gnu-unique>)
target_link_libraries(tovrin_module_flags INTERFACE tovrin_warnings)

# An extension module exports its init function and nothing else: standard
# library instantiations (default visibility by declaration) and their
# function-local statics would otherwise stay dynamic symbols.
add_library(tovrin_extension_exports INTERFACE)
target_link_options(tovrin_extension_exports INTERFACE
  "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/extension.map")

if(TOVRIN_SANITIZE)
  set(_tovrin_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_tovrin_san})
  # With the sanitizers' instrumentation g++ reports uninitialised uses inside
  # the standard library (std::variant, std::string) that cannot happen; the
  # plain build keeps the warning.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=address,undefined)
endif()
