// The delegate host of the managed stream kind ("SiApiStream" of the module's
// wrapper assembly).
#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

struct VariantArg;

class PyHost_ph_Stream {
public:
    // Binds on first use; the module's runtime is running by then.
    static const PyHost_ph_Stream* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // Thin calls without checks: every caller has checked the kind's validity.
    uint8_t can_read(void* handle) const { return m_CanRead(handle); }
    uint8_t can_seek(void* handle) const { return m_CanSeek(handle); }
    uint8_t can_write(void* handle) const { return m_CanWrite(handle); }
    int64_t length(void* handle) const { return m_Length(handle); }
    int64_t position(void* handle) const { return m_Position(handle); }
    void close(void* handle) const { m_Close(handle); }
    void flush(void* handle) const { m_Flush(handle); }
    int32_t read(void* handle, void* destination, int32_t count) const { return m_Read(handle, destination, count); }
    int64_t seek(void* handle, int64_t offset, int32_t origin) const { return m_Seek(handle, offset, origin); }
    int64_t set_length(void* handle, int32_t flag, int64_t size) const { return m_SetLength(handle, flag, size); }
    void write(void* handle, const void* source, int32_t count) const { m_Write(handle, source, count); }
    int32_t btp_IsAssignable(void* handle) const { return m_btp_IsAssignable(handle); }
    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* arg, void** out) const { return m_btp_CastTo(arg, out); }
    int32_t btp_ReInterpretObj(void* handle, void** out) const { return m_btp_ReInterpretObj(handle, out); }
    int32_t btp_CastAs(const VariantArg* arg, void** out) const { return m_btp_CastAs(arg, out); }

    PyHost_ph_Stream(const PyHost_ph_Stream&) = delete;
    PyHost_ph_Stream& operator=(const PyHost_ph_Stream&) = delete;

private:
    PyHost_ph_Stream();

    uint8_t (*m_CanRead)(void*) = nullptr;
    uint8_t (*m_CanSeek)(void*) = nullptr;
    uint8_t (*m_CanWrite)(void*) = nullptr;
    int64_t (*m_Length)(void*) = nullptr;
    int64_t (*m_Position)(void*) = nullptr;
    void (*m_Close)(void*) = nullptr;
    void (*m_Flush)(void*) = nullptr;
    int32_t (*m_Read)(void*, void*, int32_t) = nullptr;
    int64_t (*m_Seek)(void*, int64_t, int32_t) = nullptr;
    int64_t (*m_SetLength)(void*, int32_t, int64_t) = nullptr;
    void (*m_Write)(void*, const void*, int32_t) = nullptr;
    int32_t (*m_btp_IsAssignable)(void*) = nullptr;
    int32_t (*m_btp_TypeOf)(void**) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg*, void**) = nullptr;
    int32_t (*m_btp_ReInterpretObj)(void*, void**) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg*, void**) = nullptr;

    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
