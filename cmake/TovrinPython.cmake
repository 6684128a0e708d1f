# Python interpreters the extension modules are built for.
#
# Every interpreter gets a tag (py311, py37, ...); the Python-side runtime is
# compiled once per tag, and the modules of a tag land in one package folder,
# where their extension suffixes keep the builds of different versions apart.

function(tovrin_python_info interpreter out_tag)
  execute_process(
    COMMAND "${interpreter}" -c
      "import sysconfig as s, sys; print('py%d%d' % sys.version_info[:2]); print(s.get_paths()['include']); print(s.get_config_var('EXT_SUFFIX'))"
    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Cannot query the Python interpreter ${interpreter}")
  endif()
  string(REPLACE "\n" ";" _lines "${_out}")
  list(GET _lines 0 _tag)
  list(GET _lines 1 _include)
  list(GET _lines 2 _suffix)
  set(TOVRIN_${_tag}_INCLUDE "${_include}" PARENT_SCOPE)
  set(TOVRIN_${_tag}_SUFFIX "${_suffix}" PARENT_SCOPE)
  set(TOVRIN_${_tag}_INTERPRETER "${interpreter}" PARENT_SCOPE)
  set(${out_tag} "${_tag}" PARENT_SCOPE)
endfunction()

tovrin_python_info("${TOVRIN_PYTHON}" TOVRIN_MAIN_TAG)

# The older interpreters the document module is also built for. By default the
# pyenv ones of this machine; a machine without them builds for the main one only.
#
# The supported versions are 3.5 and 3.7 to 3.11, 3.11
# the main one; pyenv offers 3.7 to 3.10 of them here. 3.6 is not a supported
# version: a test build adds it (every module, warnings as errors as everywhere)
# and runs the document path on it, as the check of the oldest C API the
# sources keep to, 3.5's (runtime/py_compat.h). No 3.5 headers or interpreter
# are on these machines; 3.6's are the nearest to them.
set(_default_versions 3.7 3.8 3.9 3.10)
if(TOVRIN_BUILD_TESTS)
  list(PREPEND _default_versions 3.6)
endif()
set(_default_extras "")
find_program(TOVRIN_PYENV pyenv)
mark_as_advanced(TOVRIN_PYENV)
if(TOVRIN_PYENV)
  foreach(_version IN LISTS _default_versions)
    execute_process(COMMAND "${TOVRIN_PYENV}" prefix ${_version}
                    OUTPUT_VARIABLE _prefix RESULT_VARIABLE _rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_rc EQUAL 0 AND EXISTS "${_prefix}/bin/python${_version}")
      list(APPEND _default_extras "${_prefix}/bin/python${_version}")
    endif()
  endforeach()
endif()
set(TOVRIN_EXTRA_PYTHONS "${_default_extras}" CACHE STRING
    "Further Python interpreters (a list of paths) the document module is built for (a test build: every module)")

# TOVRIN_PYTHON_TAGS: every tag, the document module's. TOVRIN_MODULE_TAGS: the
# tags the other modules are built for, the main one, and in a test build the
# extra ones too, because the document module imports them at start-up.
# TOVRIN_EXTRA_TAGS: the extra ones alone.
set(TOVRIN_PYTHON_TAGS ${TOVRIN_MAIN_TAG})
set(TOVRIN_EXTRA_TAGS "")
foreach(_interpreter IN LISTS TOVRIN_EXTRA_PYTHONS)
  tovrin_python_info("${_interpreter}" _tag)
  if(_tag IN_LIST TOVRIN_PYTHON_TAGS)
    message(FATAL_ERROR "Python ${_interpreter} (${_tag}): an interpreter of that version is already built for")
  endif()
  if(NOT EXISTS "${TOVRIN_${_tag}_INCLUDE}/Python.h")
    message(FATAL_ERROR "Python ${_interpreter} has no headers in ${TOVRIN_${_tag}_INCLUDE}")
  endif()
  list(APPEND TOVRIN_PYTHON_TAGS ${_tag})
  list(APPEND TOVRIN_EXTRA_TAGS ${_tag})
endforeach()
set(TOVRIN_MODULE_TAGS ${TOVRIN_MAIN_TAG})
if(TOVRIN_BUILD_TESTS)
  list(APPEND TOVRIN_MODULE_TAGS ${TOVRIN_EXTRA_TAGS})
endif()
message(STATUS "Python tags: ${TOVRIN_PYTHON_TAGS} (the other modules: ${TOVRIN_MODULE_TAGS})")

# A Python extension module of the package `tovrin`, for one interpreter tag.
#   tovrin_add_extension(<name> TAG <tag> SOURCES ... [LIBS ...])
function(tovrin_add_extension name)
  cmake_parse_arguments(ARG "" "TAG" "SOURCES;LIBS" ${ARGN})
  set(_target "tovrin_${name}_${ARG_TAG}")
  add_library(${_target} MODULE ${ARG_SOURCES})
  target_include_directories(${_target} SYSTEM PRIVATE "${TOVRIN_${ARG_TAG}_INCLUDE}")
  target_link_libraries(${_target} PRIVATE ${ARG_LIBS} tovrin_module_flags tovrin_extension_exports)
  set_target_properties(${_target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${name}"
    SUFFIX "${TOVRIN_${ARG_TAG}_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY "${TOVRIN_PYTHON_ROOT}/tovrin")
  set_property(GLOBAL APPEND PROPERTY TOVRIN_EXTENSION_TARGETS ${_target})
endfunction()
