"""What the generated files of a module share (`PyM_<word>_decl.h`): the
runtime headers, the conversions taken from other modules' capsules and the
declarations of every type and generic instantiation."""

from __future__ import annotations

from . import kinds
from .capsule_imports import imported_conversions
from .generics import declarations
from .members import entry_params, exported_groups, exported_overload_name, lending_interfaces, lent_fn_name
from .model import Module
from .names import HEADER, sym
from .types import converter_target


def decl_source(module: Module) -> str:
    lines = [HEADER % "api/%s" % module.word, """#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "codegen/support/pyg_support.h"
#include "runtime/py_array_conv.h"
#include "runtime/py_bool_convert.h"
#include "runtime/py_char_convert.h"
#include "runtime/py_float_convert.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_get_type_meth.h"
#include "runtime/py_icol_conv.h"
#include "runtime/py_icol_host.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_ilist_conv.h"
#include "runtime/py_ilist_host.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_import_once.h"
#include "runtime/py_rocolbase_conv.h"
#include "runtime/py_interim_arg_builder.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_mixed_method_descr.h"
#include "runtime/py_nullable_conv.h"
#include "runtime/py_output_params.h"
#include "runtime/py_static_field_descr.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_uuid_convert.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"
#include "runtime/py_buffer_convert.h"
#include "runtime/py_bytes_arg_builder.h"
#include "runtime/py_date_convert.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_item_access.h"
#include "runtime/py_stream_conv.h"
%s
namespace tovrin {
namespace gen {

inline PyObject* Py_NewRef_None() {
    Py_INCREF(Py_None);
    return Py_None;
}

%s""" % ("".join('#include "%s"\n' % h for h in kinds.value_struct_headers(module)), imported_conversions(module))]
    for t in module.types:
        lines.append("// %s (%s)" % (t.managed_name, t.kind))
        lines.append("extern PyTypeObject %s;" % sym(t, "wrpPy_tyds"))
        lines.append("bool %s(std::string& message);" % sym(t, "wrpPy_is_not_valid"))
        lines.append("int %s(PyObject* object, %s* target) noexcept;" % (sym(t, "wrpPy_conv_py_to_clr"),
                                                                          converter_target(t)))
        lines.append("PyObject* %s(%s) noexcept;" % (sym(t, "wrpPy_conv_clr_to_py"),
                                                    "PyObjectOutArg* arg" if t.kind == "interface" else "void* handle"))
        if t.capsule and module.capsule_slots == 3:
            lines.append("int %s(PyObject* object, void** handle) noexcept;" % sym(t, "wrpPy_tran_py_to_clr"))
        for m in exported_groups(module, t):
            for n, _ in enumerate(m.own_overloads):
                lines.append("PyObject* %s(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept;"
                             % exported_overload_name(t, m, n))
        if lending_interfaces(module, t):
            for m in t.table_methods():
                lines.append("PyObject* %s(%s) noexcept;" % (lent_fn_name(t, m), entry_params(m) if m.has_params
                                                              else "PyObject* self, PyObject* unused"))
        lines.append("int %s();" % sym(t, "wrpPy_eypi"))
        lines.append("void %s();" % sym(t, "wrpPy_tyfl"))
        lines.append("")
    for g in module.generic_elements():
        lines.append("// generic instantiations of %s" % g.element)
        lines += declarations(module, g)
        lines.append("")
    lines.append("}  // namespace gen\n}  // namespace tovrin\n")
    return "\n".join(lines)
