// A Python error a callback of the module left pending.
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
}
