// A member's body run so that nothing managed unwinds into native code: an
// exception goes to the error bridge and the member returns the failure value
// native code expects. For members where a closure per call costs nothing
// that matters (the test assemblies); hot members write their catch inline.
using System;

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
