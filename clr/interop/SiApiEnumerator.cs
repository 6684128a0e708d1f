// "Tovrin.WrpGen.Interop.SiApiEnumerator": moving a managed enumerator on and
// handing its items to Python.
using System;
using System.Collections;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiEnumerator
    {
        static readonly Type Kind = typeof(IEnumerator);

        // 0 with a new reference to the next item, 1 at the end (and at every
        // later call), 2 with the failure reported: a collection changed under
        // its enumerator fails with the runtime's InvalidOperationException.
        static int MoveNext(IntPtr handle, IntPtr* item)
        {
            try
            {
                Bridge.CheckOut(item);
                var enumerator = (IEnumerator)Bridge.Target(handle);
                if (!enumerator.MoveNext()) return 1;
                *item = PyValues.ItemToPython(enumerator.Current);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 2;
            }
        }

        static int btp_IsAssignable(VariantArg* arg) { return Casts.IsAssignable(Kind, arg); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
