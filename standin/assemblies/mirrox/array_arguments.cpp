// System.Type members that take arrays: Type.GetTypeArray(Object[]) and
// Type.MakeGenericType(Type[]). An array argument arrives as a managed array
// (kind 0), a Python list (kind 2) or another Python sequence (kind 3); the
// items of the last two are read through the module's generic item readers,
// one by one until the reader reports the end, as the managed side reads
// collections it does not know the length of.
#include "WrpInterop.Tovrin.Mirrox.h"

#include "../../interop/callbacks.h"

#include <string>
#include <variant>
#include <vector>

namespace tovrin_standin::generated::mirrox {
namespace {

// Positions in the module's generic callback table.
enum GenericTable { kListObject, kListType, kSeqObject, kSeqType };

// The interim record of an element converter: the element handle and the
// temporary Python object it was taken from (released after use).
struct InterimArg {
    void* value;
    PyObj temporary;
};

using Types = std::vector<const RuntimeType*>;

const RuntimeType& named(const char* full_name) {
    TypeInfo info;
    info.full_name = full_name;
    return define_type(info);
}

// The run-time type of an element of an Object[] as the variant converter
// classified it; null (with the managed exception raised) for a null element.
const RuntimeType* variant_type(const VariantArg& arg) {
    switch (arg.kind) {
        case 0:
            raise_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'args')");
            return nullptr;
        case 1:
        case 2: {
            ObjectRef object = live(arg.value);
            return object ? &object->type() : nullptr;
        }
        case 3: return &named("System.String");
        case 4: return &named("System.Byte[]");
        case 5: return &named("System.Boolean");
        case 6: return &named("System.Int64");
        case 7: return &named("System.Double");
        default: return &object_type();
    }
}

// The type a System.Type element describes; null (with the managed exception
// raised) for a null element or another object.
const RuntimeType* described_object(const ObjectRef& object) {
    if (!object) {
        raise_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'typeArguments')");
        return nullptr;
    }
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    if (!type) {
        raise_managed("System.ArgumentException", "The element is not a System.Type.");
        return nullptr;
    }
    return &type->represented();
}

const RuntimeType* described_element(const void* handle) {
    if (!handle) return described_object(nullptr);
    ObjectRef object = live(handle);
    return object ? described_object(object) : nullptr;
}

// Reads every element of an array argument into `out`; false when a managed
// exception was raised or a Python error is pending from a reader.
bool read_type_elements(const VariantArg* arg, bool of_types, Types& out) {
    if (arg->kind == 0) {
        if (!arg->value) {
            raise_managed("System.ArgumentNullException", "Value cannot be null.");
            return false;
        }
        auto array = std::dynamic_pointer_cast<ArrayObject>(live(arg->value));
        if (!array) return false;
        for (const Value& item : array->items()) {
            const ObjectRef* object = std::get_if<ObjectRef>(&item);
            if (!object || !*object) {
                raise_managed("System.ArgumentNullException", "Value cannot be null.");
                return false;
            }
            const RuntimeType* type = of_types ? described_object(*object) : &(*object)->type();
            if (!type) return false;
            out.push_back(type);
        }
        return true;
    }
    bool list = arg->kind == 2;
    if (!list && arg->kind != 3) {
        raise_managed("System.ArgumentException", "unknown array argument kind");
        return false;
    }
    for (std::int32_t index = 0;; ++index) {
        PyObj item = nullptr;
        std::int32_t status = -1;
        const RuntimeType* type = nullptr;
        if (of_types) {
            InterimArg record{nullptr, nullptr};
            if (list) {
                auto read = generic_reader<std::int32_t (*)(PyObj, std::int32_t, InterimArg*)>(kListType);
                if (read) status = read(arg->value, index, &record);
            } else {
                auto read = generic_reader<std::int32_t (*)(PyObj, std::int32_t, PyObj*, InterimArg*)>(kSeqType);
                if (read) status = read(arg->value, index, &item, &record);
            }
            if (status == 0) type = described_element(record.value);
            py_decref(record.temporary);
        } else {
            VariantArg record{0, nullptr};
            if (list) {
                auto read = generic_reader<std::int32_t (*)(PyObj, std::int32_t, VariantArg*)>(kListObject);
                if (read) status = read(arg->value, index, &record);
            } else {
                auto read = generic_reader<std::int32_t (*)(PyObj, std::int32_t, PyObj*, VariantArg*)>(kSeqObject);
                if (read) status = read(arg->value, index, &item, &record);
            }
            if (status == 0) type = variant_type(record);
        }
        py_decref(item);
        if (status == -2) {
            forget_python_error();
            return true;
        }
        if (status != 0 || !type) return false;  // the reader's Python error stays pending
        out.push_back(type);
    }
}

}  // namespace

void* Type_call_000_GetTypeArray(const VariantArg* args) {
    Types types;
    if (!read_type_elements(args, false, types)) return nullptr;
    std::vector<Value> items;
    for (const RuntimeType* type : types) items.emplace_back(make_type_object(*type));
    return new_array("System.Type", std::move(items));
}

// "<definition>[<argument>,...]" as a plain class: enough for the names the
// tests read back.
void* Type_call_000_MakeGenericType(void* handle, const VariantArg* type_arguments) {
    ObjectRef self = live(handle);
    auto* definition = self ? dynamic_cast<const TypeObject*>(self.get()) : nullptr;
    if (!definition) return nullptr;
    Types types;
    if (!read_type_elements(type_arguments, true, types)) return nullptr;
    std::string name = definition->represented().full_name() + "[";
    for (std::size_t i = 0; i < types.size(); ++i) name += (i ? "," : "") + types[i]->full_name();
    return new_handle(make_type_object(named((name + "]").c_str())));
}

}  // namespace tovrin_standin::generated::mirrox
