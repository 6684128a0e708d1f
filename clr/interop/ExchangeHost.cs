// "Tovrin.WrpGen.Interop.ExchangeHost": type names, the hand-over of the
// module's callbacks, releasing handles and boxing structures.
using System;
using System.Runtime.CompilerServices;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class ExchangeHost
    {
        // The full name of the object's run-time type, as a UTF-16 holder of
        // the module's making.
        static IntPtr GetTypeName(IntPtr handle)
        {
            try
            {
                return Callbacks.U16Holder(Bridge.Target(handle).GetType().FullName);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return IntPtr.Zero;
            }
        }

        // Every setter keeps what it was given for the life of the process.
        static void SetExceptionCallback(IntPtr fn) { Callbacks.SetException(fn); }
        static void SetCatchAndClearErrorCallback(IntPtr fn) { Callbacks.SetCatchAndClear(fn); }
        static void SetU16StrBuilderCallback(IntPtr fn) { Callbacks.SetU16Builder(fn); }
        static void SetPyStrBuilderCallback(IntPtr fn) { Callbacks.SetStrBuilder(fn); }
        static void SetPyUnraisableStrBuilderCallback(IntPtr fn) { Callbacks.SetUnraisableStrBuilder(fn); }
        static void SetPyBytesBuilderCallback(IntPtr fn) { Callbacks.SetBytesBuilder(fn); }
        static void SetPyObjApiCallbacks(IntPtr* table) { Callbacks.SetObjectApi(table); }
        static void SetPyStaticCallbacks(IntPtr tables) { PyApi.SetStaticTables(tables); }
        static void SetPyGenericCallbacks(IntPtr tables) { PyApi.SetGenericTables(tables); }

        // The argument records hold nothing managed: nothing to free.
        static void FreePendingArgs(IntPtr args, int count) { }

        // Releasing a handle that is not live is ignored rather than trusted.
        static void FreeInstance(IntPtr handle)
        {
            Handles.Free(handle);
        }

        static void InitServices()
        {
            Callbacks.SetServicesReady();
        }

        // A new handle to a boxed copy of the structure behind `handle` (the
        // object itself for a class).
        static IntPtr BoxStcTarget(IntPtr handle)
        {
            try
            {
                return Handles.New(RuntimeHelpers.GetObjectValue(Bridge.Target(handle)));
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return IntPtr.Zero;
            }
        }
    }
}
