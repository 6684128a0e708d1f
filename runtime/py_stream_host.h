// The delegate host of the managed stream kind ("SiApiStream" of the module's
// wrapper assembly).
#pragma once

#include <cstdint>

#include "runtime/py_interop_host.h"

namespace tovrin {

// Bind order is also slot order.
struct PyStreamMembers {
    // Every pointer is null until bind() fills it. The first argument is the managed stream
    // handle.
    uint8_t (*m_CanRead)(void*) = nullptr;
    uint8_t (*m_CanSeek)(void*) = nullptr;
    uint8_t (*m_CanWrite)(void*) = nullptr;
    int64_t (*m_Length)(void*) = nullptr;
    int64_t (*m_Position)(void*) = nullptr;
    void (*m_Close)(void*) = nullptr;
    void (*m_Flush)(void*) = nullptr;
    // The count is an int32_t, so a larger Py_ssize_t request has to be split into pieces of at
    // most 2147483647 bytes.
    int32_t (*m_Read)(void*, void*, int32_t) = nullptr;
    int64_t (*m_Seek)(void*, int64_t, int32_t) = nullptr;
    // The flag comes before the size. Both are integers, so swapped arguments could compile
    // unnoticed.
    int64_t (*m_SetLength)(void*, int32_t, int64_t) = nullptr;
    // Returns nothing, so a caller cannot learn from the result how much was written.
    void (*m_Write)(void*, const void*, int32_t) = nullptr;
    // bind() does not name this and the four below; it passes the whole struct to
    // bind_class_cast_members last, after the eleven stream members.
    int32_t (*m_btp_IsAssignable)(void*) = nullptr;
    int32_t (*m_btp_TypeOf)(void**) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg*, void**) = nullptr;
    int32_t (*m_btp_ReInterpretObj)(void*, void**) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg*, void**) = nullptr;

    // Each string is paired with its field by hand. CanRead and CanSeek share a signature, so
    // crossing them would still compile and call the wrong member.
    void bind(DelegateBinder& b) {
        b.bind("CanRead", m_CanRead);
        b.bind("CanSeek", m_CanSeek);
        b.bind("CanWrite", m_CanWrite);
        b.bind("Length", m_Length);
        b.bind("Position", m_Position);
        b.bind("Close", m_Close);
        b.bind("Flush", m_Flush);
        b.bind("Read", m_Read);
        b.bind("Seek", m_Seek);
        b.bind("SetLength", m_SetLength);
        b.bind("Write", m_Write);
        bind_class_cast_members(b, *this);
    }

    // Thin calls without checks: every caller has checked the kind's validity.
    uint8_t can_read(void* handle) const { return m_CanRead(handle); }
    uint8_t can_seek(void* handle) const { return m_CanSeek(handle); }
    uint8_t can_write(void* handle) const { return m_CanWrite(handle); }
    int64_t length(void* handle) const { return m_Length(handle); }
    int64_t position(void* handle) const { return m_Position(handle); }
    void close(void* handle) const { m_Close(handle); }
    void flush(void* handle) const { m_Flush(handle); }
    int32_t read(void* handle, void* destination, int32_t count) const { return m_Read(handle, destination, count); }
    // The origin passes through as a plain number, with no range check here.
    int64_t seek(void* handle, int64_t offset, int32_t origin) const { return m_Seek(handle, offset, origin); }
    int64_t set_length(void* handle, int32_t flag, int64_t size) const { return m_SetLength(handle, flag, size); }
    void write(void* handle, const void* source, int32_t count) const { m_Write(handle, source, count); }
};

// Passes itself to its base as a template argument, so the base can use this class without virtual
// calls.
class PyHost_ph_Stream final : public PyInteropHost<PyHost_ph_Stream, PyStreamMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiStream";

private:
    // Opens the private constructor to the base, while other code cannot create a second host.
    friend class PyInteropHost<PyHost_ph_Stream, PyStreamMembers>;
    PyHost_ph_Stream() = default;
};

}  // namespace tovrin
