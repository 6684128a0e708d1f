// System.Type members that take arrays: Type.GetTypeArray(Object[]) and
// Type.MakeGenericType(Type[]). An array argument arrives as a managed array
// (kind 0), a Python list (kind 2) or another Python sequence (kind 3); the
// items of the last two are read through the module's generic item readers,
// one by one until the reader reports the end, as the managed side reads
// collections it does not know the length of.
#include "WrpInterop.Tovrin.Mirrox.h"
#include "generic_types.h"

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

const RuntimeType& named(const char* full_name) {
    TypeInfo info;
    info.full_name = full_name;
    return define_type(info);
}

// An int boxes as the narrowest of Int32, Int64 and UInt64 that holds it, as
// the module's read callback chooses; null with its Python error pending.
const RuntimeType* integer_type(PyObj value) {
    void*** tables = static_callbacks();
    auto read = tables ? reinterpret_cast<std::int32_t (*)(PyObj, std::int64_t*)>(tables[0][2]) : nullptr;
    std::int64_t bits = 0;
    switch (read ? read(value, &bits) : 0) {
        case 1: return &named("System.Int32");
        case 2: return &named("System.Int64");
        case 3: return &named("System.UInt64");
        default: return nullptr;
    }
}

// The run-time type of an element of an Object[] as the variant converter
// classified it; null (with the managed exception raised) for a null element.
const RuntimeType* variant_type(const VariantArg& arg) {
    switch (arg.kind) {
        case 0:
            raise_managed("System.ArgumentNullException", "Value cannot be null.");
            return nullptr;
        case 1:
        case 2: {
            ObjectRef object = live(arg.value);
            return object ? &object->type() : nullptr;
        }
        case 3: return &named("System.String");
        case 4: return &named("System.Byte[]");
        case 5: return &named("System.Boolean");
        case 6: return integer_type(arg.value);
        case 7: return &named("System.Double");
        default: return &object_type();
    }
}

// The type a System.Type element describes in *out, null for a null element;
// false (with the managed exception raised) for another object or a handle
// that is not live.
bool described_object(const ObjectRef& object, const RuntimeType** out) {
    *out = nullptr;
    if (!object) return true;
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    if (!type) {
        raise_managed("System.InvalidCastException", "Unable to cast object to type 'System.Type'.");
        return false;
    }
    *out = &type->represented();
    return true;
}

bool described_element(const void* handle, const RuntimeType** out) {
    *out = nullptr;
    if (!handle) return true;
    ObjectRef object = live(handle);
    return object && described_object(object, out);
}

// Reads every element of an array argument into `out`: the types a Type[]
// holds (null for a null element), or the run-time types of the objects of an
// Object[] (a null element is the managed ArgumentNullException). False when
// a managed exception was raised or a Python error is pending from a reader.
bool read_type_elements(const VariantArg* arg, bool of_types, Types& out) {
    if (arg->kind == 0) {
        auto array = std::dynamic_pointer_cast<ArrayObject>(live(arg->value));
        if (!array) return false;
        for (const Value& item : array->items()) {
            const ObjectRef* object = std::get_if<ObjectRef>(&item);
            const RuntimeType* type = nullptr;
            if (of_types) {
                if (!described_object(object ? *object : nullptr, &type)) return false;
            } else if (!object || !*object) {
                raise_managed("System.ArgumentNullException", "Value cannot be null.");
                return false;
            } else {
                type = &(*object)->type();
            }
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
        bool taken = false;
        if (of_types) {
            InterimArg record{nullptr, nullptr};
            if (list) {
                auto read = generic_reader<std::int32_t (*)(PyObj, std::int32_t, InterimArg*)>(kListType);
                if (read) status = read(arg->value, index, &record);
            } else {
                auto read = generic_reader<std::int32_t (*)(PyObj, std::int32_t, PyObj*, InterimArg*)>(kSeqType);
                if (read) status = read(arg->value, index, &item, &record);
            }
            if (status == 0) taken = described_element(record.value, &type);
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
            if (status == 0) {
                type = variant_type(record);
                taken = type != nullptr;
            }
        }
        py_decref(item);
        if (status == -2) {
            forget_python_error();
            return true;
        }
        if (status != 0 || !taken) return false;  // the reader's Python error stays pending
        out.push_back(type);
    }
}

// A null array argument is the managed ArgumentNullException naming the parameter.
bool refuse_null(const VariantArg* arg, const char* parameter) {
    if (arg->kind != 0 || arg->value) return false;
    raise_managed("System.ArgumentNullException", (std::string("Value cannot be null.\nParameter name: ") + parameter).c_str());
    return true;
}

}  // namespace

void* Type_call_000_GetTypeArray(const VariantArg* args) {
    Types types;
    if (refuse_null(args, "args") || !read_type_elements(args, false, types)) return nullptr;
    std::vector<Value> items;
    for (const RuntimeType* type : types) items.emplace_back(make_type_object(*type));
    return new_array("System.Type", std::move(items));
}

// Checked in the managed side's order: the definition, the number of
// arguments, then each argument.
void* Type_call_000_MakeGenericType(void* handle, const VariantArg* type_arguments) {
    ObjectRef self = live(handle);
    auto* definition = self ? dynamic_cast<const TypeObject*>(self.get()) : nullptr;
    if (!definition) return nullptr;
    Types types;
    if (refuse_null(type_arguments, "instantiation") || !read_type_elements(type_arguments, true, types)) {
        return nullptr;
    }
    const RuntimeType& generic = definition->represented();
    int arity = generic_arity(generic);
    if (arity == 0) {
        raise_managed("System.InvalidOperationException",
                      (generic.full_name() + " is not a GenericTypeDefinition. MakeGenericType may only be called on "
                                             "a type for which Type.IsGenericTypeDefinition is true.").c_str());
        return nullptr;
    }
    if (types.size() != static_cast<std::size_t>(arity)) {
        raise_managed("System.ArgumentException", "The number of generic arguments provided doesn't equal the arity "
                                                  "of the generic type definition.\nParameter name: instantiation");
        return nullptr;
    }
    for (const RuntimeType* type : types) {
        if (!type) {
            raise_managed("System.ArgumentNullException", "Value cannot be null.");
            return nullptr;
        }
    }
    return new_handle(make_type_object(construct_generic(generic, types)));
}

}  // namespace tovrin_standin::generated::mirrox
