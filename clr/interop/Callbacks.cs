// The callbacks this assembly's module handed over one by one, kept per
// assembly: every module hands its own to its own wrapper assembly. Native
// functions are called through delegates made from their addresses; the
// callback tables are PyApi's.
using System;
using System.Runtime.InteropServices;
using System.Threading;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class Callbacks
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate void ExceptionFn(IntPtr typeName, IntPtr message);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate int CatchAndClearFn(IntPtr* holder, StringArg* view);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr UnitsBuilderFn(char* units, int count);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr BytesBuilderFn(byte* bytes, int count);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate IntPtr GetNoneFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        public delegate void RefFn(IntPtr pyObject);

        // Written once at module start, read from member calls and from other
        // threads: each slot is replaced whole.
        static ExceptionFn s_exception;
        static CatchAndClearFn s_catchAndClear;
        static UnitsBuilderFn s_u16Builder;
        static UnitsBuilderFn s_strBuilder;
        static UnitsBuilderFn s_unraisableStrBuilder;
        static BytesBuilderFn s_bytesBuilder;
        static GetNoneFn s_getNone;
        static RefFn s_incRef;
        static RefFn s_decRef;
        static IntPtr s_decRefAddress;
        static int s_servicesReady;

        static T Make<T>(IntPtr fn) where T : class
        {
            return fn == IntPtr.Zero ? null : Marshal.GetDelegateForFunctionPointer<T>(fn);
        }

        public static void SetException(IntPtr fn) { Volatile.Write(ref s_exception, Make<ExceptionFn>(fn)); }
        public static void SetCatchAndClear(IntPtr fn) { Volatile.Write(ref s_catchAndClear, Make<CatchAndClearFn>(fn)); }
        public static void SetU16Builder(IntPtr fn) { Volatile.Write(ref s_u16Builder, Make<UnitsBuilderFn>(fn)); }
        public static void SetStrBuilder(IntPtr fn) { Volatile.Write(ref s_strBuilder, Make<UnitsBuilderFn>(fn)); }
        public static void SetUnraisableStrBuilder(IntPtr fn) { Volatile.Write(ref s_unraisableStrBuilder, Make<UnitsBuilderFn>(fn)); }
        public static void SetBytesBuilder(IntPtr fn) { Volatile.Write(ref s_bytesBuilder, Make<BytesBuilderFn>(fn)); }

        // The object table: None, incref, decref.
        public static void SetObjectApi(IntPtr* table)
        {
            Volatile.Write(ref s_getNone, table == null ? null : Make<GetNoneFn>(table[0]));
            Volatile.Write(ref s_incRef, table == null ? null : Make<RefFn>(table[1]));
            Volatile.Write(ref s_decRef, table == null ? null : Make<RefFn>(table[2]));
            Volatile.Write(ref s_decRefAddress, table == null ? IntPtr.Zero : table[2]);
        }

        public static void SetServicesReady() { Volatile.Write(ref s_servicesReady, 1); }
        public static bool ServicesReady { get { return Volatile.Read(ref s_servicesReady) != 0; } }

        // ---- Python objects -------------------------------------------------------

        // Each builder returns a new reference; a failed builder leaves its
        // Python error pending and the member gives up (PythonErrorPending).
        public static IntPtr Str(string text)
        {
            return Units(Volatile.Read(ref s_strBuilder), text, "str builder");
        }

        public static IntPtr UnraisableStr(string text)
        {
            return Units(Volatile.Read(ref s_unraisableStrBuilder), text, "unraisable str builder");
        }

        // A UTF-16 holder of the module's own making, which the module frees.
        public static IntPtr U16Holder(string text)
        {
            return Units(Volatile.Read(ref s_u16Builder), text, "UTF-16 builder");
        }

        static IntPtr Units(UnitsBuilderFn builder, string text, string what)
        {
            if (builder == null) throw new InvalidOperationException("The module handed over no " + what + ".");
            IntPtr result;
            fixed (char* units = text)
                result = builder(units, text.Length);
            if (result == IntPtr.Zero) throw new PythonErrorPending();
            return result;
        }

        public static IntPtr Bytes(byte[] bytes, int count)
        {
            BytesBuilderFn builder = Volatile.Read(ref s_bytesBuilder);
            if (builder == null) throw new InvalidOperationException("The module handed over no bytes builder.");
            IntPtr result;
            fixed (byte* data = bytes)
                result = builder(data, count);
            if (result == IntPtr.Zero) throw new PythonErrorPending();
            return result;
        }

        // A new reference to None.
        public static IntPtr None()
        {
            GetNoneFn getNone = Volatile.Read(ref s_getNone);
            if (getNone == null) throw new InvalidOperationException("The module handed over no object callbacks.");
            return getNone();
        }

        public static void IncRef(IntPtr pyObject)
        {
            RefFn incRef = Volatile.Read(ref s_incRef);
            if (incRef == null) throw new InvalidOperationException("The module handed over no object callbacks.");
            incRef(pyObject);
        }

        // Only on a thread that holds the interpreter lock; elsewhere (a
        // finalizer) through ReleaseLater.
        public static void DecRef(IntPtr pyObject)
        {
            RefFn decRef = Volatile.Read(ref s_decRef);
            if (decRef != null) decRef(pyObject);
        }

        // Gives one reference to the collector host, which releases it on its
        // own thread under the interpreter lock.
        public static void ReleaseLater(IntPtr pyObject)
        {
            Tovrin.Sweepa.GcHost.Release(pyObject, Volatile.Read(ref s_decRefAddress));
        }

        // ---- errors ---------------------------------------------------------------

        // Reports a managed exception to the module: both texts become Python
        // str objects (null stays null), which the callback takes over. Does
        // nothing when no exception callback was handed over.
        public static void RaiseManaged(string typeName, string message)
        {
            ExceptionFn exception = Volatile.Read(ref s_exception);
            if (exception == null) return;
            IntPtr type = TryStr(typeName);
            IntPtr text = TryStr(message);
            exception(type, text);
        }

        // A str for an error report; null when it cannot be built (its Python
        // error is then what the module reports).
        static IntPtr TryStr(string text)
        {
            if (text == null) return IntPtr.Zero;
            try
            {
                return Str(text);
            }
            catch (Exception)
            {
                return IntPtr.Zero;
            }
        }

        // The catch-and-clear callback itself, for a caller that needs its
        // status; null when none was handed over.
        public static CatchAndClearFn CatchAndClearCallback
        {
            get { return Volatile.Read(ref s_catchAndClear); }
        }

        // Takes the pending Python error off the interpreter as text, for a
        // managed exception that carries it; null when the callback is missing
        // or could not describe the error.
        public static string CatchAndClear()
        {
            CatchAndClearFn catchAndClear = Volatile.Read(ref s_catchAndClear);
            if (catchAndClear == null) return null;
            IntPtr holder = IntPtr.Zero;
            var view = new StringArg { Length = -1 };
            if (catchAndClear(&holder, &view) != 0) return null;
            string text = Strings.From(&view);  // the view lives as long as the holder
            DecRef(holder);
            return text;
        }
    }
}
