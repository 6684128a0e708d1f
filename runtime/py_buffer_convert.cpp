#include "runtime/py_buffer_convert.h"

namespace tovrin {

PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count) noexcept {
    if (count <= 0) return PyByteArray_FromStringAndSize(nullptr, 0);
    return PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(bytes), count);
}

}  // namespace tovrin
