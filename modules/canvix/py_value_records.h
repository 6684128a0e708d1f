// The exchange records of the drawing value structures. The managed side reads
// and writes exactly these bytes (little-endian, no padding), and the Python
// objects hold the same bytes right after their header, so the layouts below
// are part of the module's native interface.
#pragma once

#include <Python.h>

#include <cstddef>
#include <cstdint>

namespace tovrin {

struct ShlColorObject {
    uint8_t a;
    uint8_t r;
    uint8_t g;
    uint8_t b;
    int32_t state;
};

struct ShlPointObject {
    int32_t x;
    int32_t y;
};

struct ShlPointFObject {
    double x;
    double y;
};

struct ShlSizeObject {
    int32_t width;
    int32_t height;
};

struct ShlSizeFObject {
    double width;
    double height;
};

struct ShlRectangleObject {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

struct ShlRectangleFObject {
    double x;
    double y;
    double width;
    double height;
};

static_assert(sizeof(ShlColorObject) == 8 && offsetof(ShlColorObject, state) == 4, "colour record layout");
static_assert(sizeof(ShlPointObject) == 8 && sizeof(ShlSizeObject) == 8, "point and size record layout");
static_assert(sizeof(ShlPointFObject) == 16 && sizeof(ShlSizeFObject) == 16, "floating record layout");
static_assert(sizeof(ShlRectangleObject) == 16 && sizeof(ShlRectangleFObject) == 32, "rectangle record layout");

// A value object: the standard header, then the record's bytes with no gap.
// Another module may hold a pointer to `value` (the "_C_APIT_" capsules), so
// nothing else may ever be added to these objects.
template <class Record>
struct PyShValueObject {
    PyObject_HEAD
    Record value;
};

using PyShColorObject = PyShValueObject<ShlColorObject>;
using PyShPointObject = PyShValueObject<ShlPointObject>;
using PyShPointFObject = PyShValueObject<ShlPointFObject>;
using PyShSizeObject = PyShValueObject<ShlSizeObject>;
using PyShSizeFObject = PyShValueObject<ShlSizeFObject>;
using PyShRectangleObject = PyShValueObject<ShlRectangleObject>;
using PyShRectangleFObject = PyShValueObject<ShlRectangleFObject>;

static_assert(offsetof(PyShColorObject, value) == sizeof(PyObject), "colour bytes follow the header");
static_assert(offsetof(PyShRectangleFObject, value) == sizeof(PyObject), "rectangle bytes follow the header");
static_assert(sizeof(PyShRectangleFObject) == sizeof(PyObject) + sizeof(ShlRectangleFObject), "no tail padding");

}  // namespace tovrin
