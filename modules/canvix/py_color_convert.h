// `tovrin.canvix.Color`: four channel bytes and a state word held inside the
// Python object. Everything that needs colour knowledge is asked of the
// managed side through the Color host.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_named_colors.h"
#include "modules/canvix/py_value_struct.h"
#include "runtime/py_str_convert.h"

namespace tovrin {

class PyHost_cs_52DA2AC5_Color : public PyValueHostBase {
public:
    static const PyHost_cs_52DA2AC5_Color* get_instance();

    void (*call_000_FromArgb)(int32_t argb, ShlColorObject* out) = nullptr;
    void (*call_001_FromArgb)(int32_t alpha, int32_t red, int32_t green, int32_t blue, ShlColorObject* out) = nullptr;
    void (*call_002_FromArgb)(int32_t alpha, const ShlColorObject* base_color, ShlColorObject* out) = nullptr;
    void (*call_003_FromArgb)(int32_t red, int32_t green, int32_t blue, ShlColorObject* out) = nullptr;
    void (*call_000_FromKnownColor)(int32_t color, ShlColorObject* out) = nullptr;
    void (*call_000_FromName)(const PyStringArg* name, ShlColorObject* out) = nullptr;
    float (*call_000_GetBrightness)(const ShlColorObject* value) = nullptr;
    float (*call_000_GetHue)(const ShlColorObject* value) = nullptr;
    float (*call_000_GetSaturation)(const ShlColorObject* value) = nullptr;
    int32_t (*call_000_ToArgb)(const ShlColorObject* value) = nullptr;
    int32_t (*call_000_ToKnownColor)(const ShlColorObject* value) = nullptr;
    bool (*get_IsKnownColor)(const ShlColorObject* value) = nullptr;
    bool (*get_IsEmpty)(const ShlColorObject* value) = nullptr;
    bool (*get_IsNamedColor)(const ShlColorObject* value) = nullptr;
    bool (*get_IsSystemColor)(const ShlColorObject* value) = nullptr;
    PyObject* (*get_Name)(const ShlColorObject* value) = nullptr;
    // "getsa_Transparent" ... "getsa_YellowGreen", in the order of the named-colour list.
    void (*getsa[kNamedColourCount])(ShlColorObject* out) = {};
    PyValueCastDelegates<ShlColorObject> casts;

private:
    PyHost_cs_52DA2AC5_Color();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_Color;

int fn_conv_py_color_to_clr_color_v1(PyObject* object, ShlColorObject* record) noexcept;
int fn_conv_py_color_to_clr_color_v0(PyObject* object, ShlColorObject** record) noexcept;
PyObject* fn_conv_clr_color_to_py_color(const ShlColorObject& record) noexcept;

// The validity check of Color: true when usable, else TypeError raised.
bool wrpPy_tybm_color_valid() noexcept;

// Installs the 141 named colours as read-only static fields of Color, once the
// type is ready: 0, or -1 with ImportError (-1020) naming the colour.
int wrpPy_eypi_52DA2AC5_Color();

bool wrpPy_is_not_valid_52DA2AC5_Color(std::string& message);

}  // namespace tovrin
