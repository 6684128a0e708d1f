// Results a member hands back through an out record rather than its return
// value.
using System;
using System.Runtime.CompilerServices;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class Results
    {
        // A GUID as its 16 bytes, which are the Guid's own layout.
        public static void Guid(System.Guid value, byte* output)
        {
            Bridge.CheckOut(output);
            *(System.Guid*)output = value;
        }

        // The result of a built-in cast operation: a handle of a class object
        // or of a boxed copy of a structure, with its run-time type's key;
        // nothing for null.
        public static void Collection(object value, CollectionArg* output)
        {
            Bridge.CheckOut(output);
            if (value == null) return;
            Type type = value.GetType();
            output->Kind = type.IsValueType ? CollectionArg.StructHandle : CollectionArg.ClassHandle;
            output->TypeKey = Handles.TypeKey(type);
            output->Value = Handles.New(RuntimeHelpers.GetObjectValue(value));
        }
    }
}
