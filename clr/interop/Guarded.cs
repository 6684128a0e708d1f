// A member's body run so that nothing managed unwinds into native code: an
// exception goes to the error bridge and the member returns the failure value
// native code expects. For members where a closure per call costs nothing
// that matters: the factories, the stream members other than its transfers,
// and the test assemblies. Members native code calls per item or per call of
// a generated member (lengths, items, iteration, transfers, casts, the
// wrapper types' members) write their catch inline.
using System;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static class Guarded
    {
        public static T Run<T>(Func<T> body, T failed)
        {
            try
            {
                return body();
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return failed;
            }
        }

        // A new Python object, or null with the error reported.
        public static IntPtr Object(Func<IntPtr> body)
        {
            return Run(body, IntPtr.Zero);
        }

        // A new handle to what `make` builds; the null handle with the error
        // reported.
        public static IntPtr NewHandle(Func<object> make)
        {
            return Run(() => Handles.New(make()), IntPtr.Zero);
        }

        public static void Run(Action body)
        {
            try
            {
                body();
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }
    }
}
