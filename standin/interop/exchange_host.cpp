// "Tovrin.WrpGen.Interop.ExchangeHost": type names, the hand-over of the
// module's callbacks, releasing handles and boxing structures.

#include "callbacks.h"
#include "members.h"
#include "tovrin_standin/object_model.h"

namespace tovrin_standin::interop {
namespace {

constexpr const char* kType = "Tovrin.WrpGen.Interop.ExchangeHost";

void* GetTypeName(void* handle) noexcept {
    // A scripted raise has already been handled inside enter, so the member leaves at once with
    // its default, here null.
    if (enter(kType, "GetTypeName", handle).raised) return nullptr;
    ObjectRef object = object_of(handle);
    // The shared reference keeps the object alive while its name is read, even if another thread
    // frees the handle meanwhile. A handle that is not live gives a null reference here.
    if (!object) {
        raise_null_reference();
        return nullptr;
    }
    return build_u16_holder(utf8_to_utf16(object->type().full_name()));
}

// Every setter keeps what it was given for the life of the process.
#define TVS_CALLBACK_SETTER(member, slot)                  \
    void member(void* fn) noexcept {                       \
        if (enter(kType, #member, Fn{fn}).raised) return;  \
        handed_over().slot.store(fn);                      \
    }

// A scripted raise leaves the slot as it was. Until SetExceptionCallback has stored its callback,
// a member scripted to raise still returns early, but no exception reaches the module.
TVS_CALLBACK_SETTER(SetExceptionCallback, exception)
TVS_CALLBACK_SETTER(SetCatchAndClearErrorCallback, catch_and_clear)
TVS_CALLBACK_SETTER(SetU16StrBuilderCallback, u16_builder)
TVS_CALLBACK_SETTER(SetPyStrBuilderCallback, str_builder)
TVS_CALLBACK_SETTER(SetPyUnraisableStrBuilderCallback, unraisable_str_builder)
TVS_CALLBACK_SETTER(SetPyBytesBuilderCallback, bytes_builder)

#undef TVS_CALLBACK_SETTER

void SetPyObjApiCallbacks(void** table) noexcept {
    if (enter(kType, "SetPyObjApiCallbacks", Fn{table}).raised) return;
    HandedOver& h = handed_over();
    // The entries are copied in the order None getter, incref, decref, so a table needs at least
    // three of them and is not read again later. A null table empties the three slots.
    h.get_none.store(table ? table[0] : nullptr);
    h.xincref.store(table ? table[1] : nullptr);
    h.xdecref.store(table ? table[2] : nullptr);
}

void SetPyStaticCallbacks(void*** tables) noexcept {
    if (enter(kType, "SetPyStaticCallbacks", Fn{tables}).raised) return;
    // The address is kept here, not the entries, so the tables must stay valid for as long as
    // static_callbacks() is used.
    handed_over().static_tables.store(tables);
}

void SetPyGenericCallbacks(void*** tables) noexcept {
    if (enter(kType, "SetPyGenericCallbacks", Fn{tables}).raised) return;
    handed_over().generic_tables.store(tables);
}

// The argument records hold nothing on the managed side yet: nothing to free.
void FreePendingArgs(void* args, std::int32_t count) noexcept {
    enter(kType, "FreePendingArgs", Opaque{args}, count);
}

// Releasing a handle that is not live is ignored rather than trusted.
void FreeInstance(void* handle) noexcept {
    // After a scripted raise the handle stays live and still counts in live_handle_count().
    if (enter(kType, "FreeInstance", handle).raised) return;
    free_handle(handle);
}

void InitServices() noexcept {
    if (enter(kType, "InitServices").raised) return;
    handed_over().services.store(true);
}

void* BoxStcTarget(void* handle) noexcept {
    if (enter(kType, "BoxStcTarget", handle).raised) return nullptr;
    // The boxed copy gets a handle of its own and the one passed in stays live, so both have to be
    // released.
    void* boxed = box_handle(handle);
    if (!boxed) raise_null_reference();
    return boxed;
}

template <class F>
void* fn(F* f) {
    // The void* loses the signature: whoever calls the member must first cast it back to exactly
    // the declared type.
    return reinterpret_cast<void*>(f);
}

} // namespace

const std::vector<Member>& exchange_host_members() {
    // Built on the first call, so it is filled even for a caller that runs during static
    // initialization.
    static const std::vector<Member> members{
        {kType, "GetTypeName", fn(&GetTypeName)},
        {kType, "SetExceptionCallback", fn(&SetExceptionCallback)},
        {kType, "SetCatchAndClearErrorCallback", fn(&SetCatchAndClearErrorCallback)},
        {kType, "SetU16StrBuilderCallback", fn(&SetU16StrBuilderCallback)},
        {kType, "SetPyStrBuilderCallback", fn(&SetPyStrBuilderCallback)},
        {kType, "SetPyUnraisableStrBuilderCallback", fn(&SetPyUnraisableStrBuilderCallback)},
        {kType, "SetPyBytesBuilderCallback", fn(&SetPyBytesBuilderCallback)},
        {kType, "SetPyObjApiCallbacks", fn(&SetPyObjApiCallbacks)},
        {kType, "SetPyStaticCallbacks", fn(&SetPyStaticCallbacks)},
        {kType, "SetPyGenericCallbacks", fn(&SetPyGenericCallbacks)},
        {kType, "FreePendingArgs", fn(&FreePendingArgs)},
        {kType, "FreeInstance", fn(&FreeInstance)},
        {kType, "InitServices", fn(&InitServices)},
        {kType, "BoxStcTarget", fn(&BoxStcTarget)},
    };
    return members;
}

} // namespace tovrin_standin::interop
