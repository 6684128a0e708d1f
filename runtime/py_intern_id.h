// Interned identifiers the runtime looks attributes and methods up with.
// Created once at module start-up and kept for the life of the process.
#pragma once

#include <Python.h>

// One list drives three expansions, so an identifier is added in one place. X(PyWrpIdRawIo_Seek,
// "seek") becomes an extern declaration below, a null pointer definition in the source file, and
// there also a creation step for "seek". Names must be unique, or the definitions clash. Creation
// follows this order and stops at the first failure: if "seek", the fourth entry, fails on the
// first run, the three before it stay set and the later ones stay null. A `//` comment inside the
// list would swallow the entries after it, because the backslashes join the lines.
#define TOVRIN_INTERNED_IDENTIFIERS(X)                                         \
    X(PyWrpIdStr_Empty, "")                                                    \
    X(PyWrpIdRawIo_Write, "write")                                             \
    X(PyWrpIdRawIo_ReadInto, "readinto")                                       \
    X(PyWrpIdRawIo_Seek, "seek")                                               \
    X(PyWrpIdRawIo_Flush, "flush")                                             \
    X(PyWrpIdRawIo_Close, "close")                                             \
    X(PyWrpIdRawIo_Closed, "closed")                                           \
    X(PyWrpIdRawIo_Readable, "readable")                                       \
    X(PyWrpIdRawIo_Writable, "writable")                                       \
    X(PyWrpIdRawIo_Seekable, "seekable")                                       \
    X(PyWrpIdRawIo_Tell, "tell")                                               \
    X(PyWrpIdMarkattr_TovrinClrHost, "_tovrin_clr_host")                       \
    X(PyWrpIdMarkattr_TovrinClrCastableObj, "_tovrin_clr_castable_obj")        \
    X(PyWrpIdMarkattr_ExternalAncestor, "_external_ancestor")                  \
    X(PyWrpIdMarkattr_AdditionalInterfaces, "_additional_interfaces")          \
    X(PyWrpIdMarkattr_ImplicitInterfaces, "_implicit_interfaces")              \
    X(PyWrpIdTypeName_IntEnum, "IntEnum")                                      \
    X(PyWrpIdTypeName_Enum, "Enum")                                            \
    X(PyWrpIdTypeName_Uuid, "UUID")                                            \
    X(PyWrpIdTypeName_Decimal, "Decimal")                                      \
    X(PyWrpIdTypeName_DecimalTuple, "DecimalTuple")                            \
    X(PyWrpIdTypeName_RawIOBase, "RawIOBase")                                  \
    X(PyWrpIdTypeName_BufferedIOBase, "BufferedIOBase")                        \
    X(PyWrpIdTypeName_BufferStream, "BufferStream")                            \
    X(PyWrpIdTypeName_DateTime, "datetime")                                    \
    X(PyWrpIdTypeName_TimeZone, "timezone")                                    \
    X(PyWrpIdUuid_BytesLe, "bytes_le")                                         \
    X(PyWrpIdDecimal_Exponent, "exponent")                                     \
    X(PyWrpIdDecimal_Sign, "sign")                                             \
    X(PyWrpIdDecimal_Digits, "digits")                                         \
    X(PyWrpIdDecimal_AsTuple, "as_tuple")                                      \
    X(PyWrpIdDateTime_Tzinfo, "tzinfo")                                        \
    X(PyWrpIdDateTime_UtcOffset, "utcoffset")                                  \
    X(PyWrpIdDateTime_Utc, "utc")                                              \
    X(PyWrpIdList_Extend, "extend")                                            \
    X(PyWrpIdList_Pop, "pop")                                                  \
    X(PyWrpIdList_Clear, "clear")                                              \
    X(PyWrpIdList_Remove, "remove")                                            \
    X(PyWrpIdList_Index, "index")                                              \
    X(PyWrpIdTraceBack_FormatException, "format_exception")                    \
    X(PyWrpIdTraceBack_FormatExceptionOnly, "format_exception_only")           \
    X(PyWrpIdTraceBack_FormatExceptionWarning, "FormatCallbackException")      \
    X(PyWrpIdTraceBack_Unknown, "<unknown>")                                   \
    X(PyWrpIdType_Qualname, "__qualname__")                                    \
    X(PyWrpIdWeakref_Finalize, "finalize")                                     \
    X(PyWrpIdOwn_Version, "VERSION")                                           \
    X(PyWrpIdOwn_BackwardCompatibilityThreshold, "_BACKWARD_COMPATIBILITY_THRESHOLD") \
    X(PyWrpIdCastMeth_TypeOf, "_type_of")                                      \
    X(PyWrpIdCastMeth_AsUniEnum, "_as_uni_enum")

// Uses only the name; the text matters when the string is created. The pointers are null until
// `fn_intern_identifiers` has run, so a static initialiser must not read them. Each one then holds
// a reference kept for good: code that uses it borrows that reference, and needs one of its own
// before passing the object to a call that takes a reference over, such as `PyTuple_SetItem`.
#define TOVRIN_DECLARE_INTERNED(name, text) extern PyObject* name;
// Expanded outside `namespace tovrin`, as are the definitions in the source file. Both have to
// stay at the same scope: moved into the namespace here alone, the names would declare different
// variables that nothing defines, and code using them would fail to link.
TOVRIN_INTERNED_IDENTIFIERS(TOVRIN_DECLARE_INTERNED)
#undef TOVRIN_DECLARE_INTERNED

namespace tovrin {

// Creates every identifier not created yet. Returns 0, or -1 with the error
// set; an identifier that could not be created stays null and start-up fails,
// so no null identifier is ever used.
int fn_intern_identifiers();

}  // namespace tovrin
