// "Tovrin.Sweepa.PyGilHost": the interpreter-lock callbacks of the sweepa
// module, through which managed code on a thread of its own (the collector
// host's) enters Python.
using System;
using System.Runtime.InteropServices;

namespace Tovrin.Sweepa
{
    public static unsafe class PyGilHost
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int StateSizeFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int EnsureFn(int* state);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void ReleaseFn(int* state);

        sealed class Table
        {
            public StateSizeFn StateSize;
            public EnsureFn Ensure;
            public ReleaseFn Release;
        }

        static volatile Table s_table;

        // The table: state size, ensure, release. A null table (or slot)
        // withdraws the callbacks.
        static void SetPyGilCallbacks(IntPtr* table)
        {
            if (table == null || table[0] == IntPtr.Zero || table[1] == IntPtr.Zero || table[2] == IntPtr.Zero)
            {
                s_table = null;
                return;
            }
            s_table = new Table
            {
                StateSize = Marshal.GetDelegateForFunctionPointer<StateSizeFn>(table[0]),
                Ensure = Marshal.GetDelegateForFunctionPointer<EnsureFn>(table[1]),
                Release = Marshal.GetDelegateForFunctionPointer<ReleaseFn>(table[2]),
            };
        }

        public static bool Available
        {
            get { return s_table != null; }
        }

        // Runs `action` holding the interpreter lock; false (and nothing run)
        // when the module handed over no callbacks.
        public static bool Run(Action action)
        {
            Table table = s_table;
            if (table == null) return false;
            // Sized by the module, but never smaller than the 32-bit record it writes.
            int words = Math.Max(1, (table.StateSize() + 3) / 4);
            int* state = stackalloc int[words];
            table.Ensure(state);
            try
            {
                action();
            }
            finally
            {
                table.Release(state);
            }
            return true;
        }
    }
}
