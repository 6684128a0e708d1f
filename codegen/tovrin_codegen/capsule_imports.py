"""What start-up takes from other modules' capsules: the reflection module's
conversions (Type, Object, Enum) and the drawing module's value-structure
converters. The shared declarations declare the pointers, the builder
defines them and fills them in its capsule importer."""

from __future__ import annotations

from .kinds import CANVIX_VALUE_CAPSULES
from .model import Module


def imported_conversions(module: Module) -> str:
    """The conversions a module takes from other modules' capsules at start-up:
    the drawing value structures and the reflection module's Type argument."""
    if module.value_structs:
        # The drawing module's own Type pointer lives in its reflection header.
        return """
inline int pyg_conv_type_arg(PyObject* object, PyInterimArgBuilder* target) noexcept {
    return wrpPyl_convcaps_py_to_clr_C08ECFAB_Type(object, target);
}
"""
    if not module.imports_canvix_values:
        return ""
    out = ["", "// Filled by start-up from the drawing and reflection modules' capsules."]
    for name, eid, slots in CANVIX_VALUE_CAPSULES:
        if 0 in slots:
            out.append("extern int (*wrpPyl_convcaps_py_to_clr_%s_%s)(PyObject*, Shl%sObject*);" % (eid, name, name))
            out.append("inline int pyg_value_arg_%s(PyObject* object, Shl%sObject* record) noexcept {\n"
                       "    return wrpPyl_convcaps_py_to_clr_%s_%s(object, record);\n}" % (name, name, eid, name))
        out.append("extern PyObject* (*wrpPyl_convcaps_clr_to_py_%s_%s)(const Shl%sObject&);" % (eid, name, name))
        out.append("inline PyObject* pyg_value_result_%s(const Shl%sObject& record) noexcept {\n"
                   "    return wrpPyl_convcaps_clr_to_py_%s_%s(record);\n}" % (name, name, eid, name))
    out.append("extern int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject*, PyInterimArgBuilder*);")
    out.append("inline int pyg_conv_type_arg(PyObject* object, PyInterimArgBuilder* target) noexcept {\n"
               "    return wrpPyl_convcaps_py_to_clr_C08ECFAB_Type(object, target);\n}")
    return "\n".join(out) + "\n"


def canvix_value_globals(module: Module) -> str:
    """The converter pointers of the drawing value structures and of the
    reflection conversions a module without value structures of its own keeps
    (filled at start-up, never cleared; generated members read them)."""
    if not module.imports_canvix_values:
        return ""
    out = ["// The drawing module's value-structure converters and the reflection",
           "// conversions: filled by start-up from their capsules, never cleared."]
    for name, eid, slots in CANVIX_VALUE_CAPSULES:
        if 0 in slots:
            out.append("int (*wrpPyl_convcaps_py_to_clr_%s_%s)(PyObject*, Shl%sObject*) = nullptr;" % (eid, name, name))
        out.append("PyObject* (*wrpPyl_convcaps_clr_to_py_%s_%s)(const Shl%sObject&) = nullptr;" % (eid, name, name))
    out += ["int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject*, PyInterimArgBuilder*) = nullptr;",
            "int (*wrpPyl_trancaps_py_to_clr_C08ECFAB_Type)(PyObject*, void**) = nullptr;",
            "PyObject* (*wrpPyl_convcaps_clr_to_py_359C4ED8_Object)(void*) = nullptr;",
            "PyObject* (*wrpPyl_convcaps_clr_to_py_738AFABA_Enum)(void*) = nullptr;"]
    return "\n".join(out) + "\n"


def canvix_value_imports(module: Module) -> str:
    """Start-up's first imports: the drawing module (referenced version
    22.12.0.0) and its value-structure capsules, in order; a slot once filled
    stays filled."""
    if not module.imports_canvix_values:
        return ""
    out = ["    {",
           '        PyRef canvix(PyShImport_ImportRefModule(kModuleName, "tovrin.canvix", &kCanvixReferenced));',
           "        if (!canvix) return -1;"]
    for name, eid, slots in CANVIX_VALUE_CAPSULES:
        v = name.lower()
        out.append('        void** %s = import_capsule("tovrin.canvix._C_APITV1_%s");' % (v, name))
        out.append("        if (%s == nullptr) return -1;" % v)
        if 0 in slots:
            out.append("        wrpPyl_convcaps_py_to_clr_%s_%s = reinterpret_cast<int (*)(PyObject*, Shl%sObject*)>(%s[0]);"
                       % (eid, name, name, v))
        out.append("        wrpPyl_convcaps_clr_to_py_%s_%s = reinterpret_cast<PyObject* (*)(const Shl%sObject&)>(%s[1]);"
                   % (eid, name, name, v))
    out.append("    }")
    return "\n".join(out) + "\n"


# The reflection converters the hand-written value structures call.
VALUE_STRUCT_CONVERTERS = """\
    // The module's own pointers to the same conversions.
    wrpPyl_convcaps_py_to_clr_C08ECFAB_Type = reinterpret_cast<int (*)(PyObject*, PyInterimArgBuilder*)>(type[0]);
    wrpPyl_trancaps_py_to_clr_C08ECFAB_Type = reinterpret_cast<int (*)(PyObject*, void**)>(type[2]);
    wrpPyl_convcaps_clr_to_py_359C4ED8_Object = reinterpret_cast<PyObject* (*)(void*)>(object[1]);
    wrpPyl_convcaps_clr_to_py_738AFABA_Enum = reinterpret_cast<PyObject* (*)(void*)>(enumeration[1]);
"""


def capsule_importer(module: Module) -> str:
    """The builder's importer of the reflection module's capsules (and of the
    drawing module's, first, where the module takes them)."""
    return """constexpr RefVersion kMirroxReferenced{22, 12, 0, 0};
%(canvix_ref)s
TOVRIN_IMPORT_ONCE void** import_capsule(const char* name) {
    void** table = static_cast<void**>(PyCapsule_Import(name, 0));
    if (table == nullptr) PyShlErr_CapsuleImportError(name);
    return table;
}

// The reflection module's conversions: Type, Object and Enum objects cross
// through them. 0, or -1 with an ImportError.
TOVRIN_IMPORT_ONCE int wrpPyl_ciap_%(builder)s_%(word)s() {
%(canvix)s    PyRef mirrox(PyShImport_ImportRefModule(kModuleName, "tovrin.mirrox", &kMirroxReferenced));
    if (!mirrox) return -1;
    void** type = import_capsule("tovrin.mirrox._C_APIT_Type");
    if (type == nullptr) return -1;
    void** object = import_capsule("tovrin.mirrox._C_APIT_Object");
    if (object == nullptr) return -1;
    void** enumeration = import_capsule("tovrin.mirrox._C_APIT_Enum");
    if (enumeration == nullptr) return -1;
    // `pyg_object_strict_converter` is another name of the Object transfer converter.
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = reinterpret_cast<PyObject* (*)(void*)>(type[1]);
    wrpPyl_trancaps_py_to_clr_359C4ED8_Object = reinterpret_cast<int (*)(PyObject*, void**)>(object[2]);
%(enum_conv)s%(value_convs)s    return 0;
}
""" % dict(builder=module.builder, word=module.word, canvix=canvix_value_imports(module),
           canvix_ref=("constexpr RefVersion kCanvixReferenced{22, 12, 0, 0};\n"
                       if module.imports_canvix_values else ""),
           enum_conv=("    pyg_enum_result_converter = reinterpret_cast<PyObject* (*)(void*)>(enumeration[1]);\n"
                      if module.enums else "" if module.value_structs else "    (void)enumeration;\n"),
           value_convs=(VALUE_STRUCT_CONVERTERS if module.value_structs or module.imports_canvix_values else ""))
