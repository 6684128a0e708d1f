// What every entry point shares: the objects behind the handles it is given,
// and its failures reported without anything managed unwinding into native
// code.
using System;

namespace Tovrin.WrpGen.Interop
{
    internal static class Bridge
    {
        // How every entry point ends a failed call: a managed exception goes
        // to the module's exception callback; a pending Python error is left
        // as it is.
        public static void Report(Exception error)
        {
            if (error is PythonErrorPending) return;
            Callbacks.RaiseManaged(error.GetType().FullName, error.Message);
        }

        // The object behind a handle a member was given; a NullReferenceException
        // for the null handle or one that is not live.
        public static object Target(IntPtr handle)
        {
            object target = Tovrin.Sweepa.Handles.Get(handle);
            if (target == null) throw new NullReferenceException();
            return target;
        }

        // The object as the type a member works on: the runtime's own
        // InvalidCastException for an object of another type.
        public static T Target<T>(IntPtr handle) where T : class
        {
            object target = Target(handle);
            T typed = target as T;
            if (typed == null)
                throw new InvalidCastException("Unable to cast object of type '" + target.GetType().FullName +
                                               "' to type '" + typeof(T).FullName + "'.");
            return typed;
        }

        // The object a handle record names: null for None and for a record
        // that carries no handle (a Python object, a sequence).
        public static unsafe object Operand(VariantArg* arg)
        {
            if (arg == null || (arg->Kind != VariantArg.ClassHandle && arg->Kind != VariantArg.StructHandle))
                return null;
            return Tovrin.Sweepa.Handles.Get(arg->Value);
        }

        // The result pointer a member writes to must be there.
        public static unsafe void CheckOut(void* output)
        {
            if (output == null) throw new ArgumentNullException("result");
        }
    }
}
