// Failures on the way between managed code and the module.
using System;

namespace Tovrin.WrpGen.Interop
{
    // A callback of the module failed and left its Python error pending: the
    // member gives up and returns, and that error is what Python sees.
    internal sealed class PythonErrorPending : Exception
    {
        public PythonErrorPending() : base("A Python error is pending.") { }

        // The status of a callback that reads: 0 failed.
        public static int Check(int status)
        {
            if (status == 0) throw new PythonErrorPending();
            return status;
        }

        // A new reference a callback made: null failed.
        public static IntPtr Check(IntPtr made)
        {
            if (made == IntPtr.Zero) throw new PythonErrorPending();
            return made;
        }
    }

    // How every entry point ends a failed call: a managed exception goes to
    // the module's exception callback (nothing managed ever unwinds into
    // native code); a pending Python error is left as it is.
    internal static class Bridge
    {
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
