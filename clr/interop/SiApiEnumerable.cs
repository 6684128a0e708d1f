// "Tovrin.WrpGen.Interop.SiApiEnumerable": enumerators of managed collections.
using System;
using System.Collections;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiEnumerable
    {
        static readonly Type Kind = typeof(IEnumerable);

        // 0 with the enumerator's handle (null for a null enumerator) and the
        // key of its run-time type; -1 with the failure reported.
        static int GetEnumerator(IntPtr handle, ObjectOutArg* output)
        {
            try
            {
                Bridge.CheckOut(output);
                IEnumerator enumerator = ((IEnumerable)Bridge.Target(handle)).GetEnumerator();
                output->Handle = Handles.New(enumerator);
                output->TypeKey = enumerator == null ? 0UL : Handles.TypeKey(enumerator.GetType());
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // Bound with the kind; nothing native calls it.
        static IntPtr CreateInstanceFromPyIterable(IntPtr iterable)
        {
            Bridge.Report(new NotSupportedException());
            return IntPtr.Zero;
        }

        static int btp_IsAssignable(VariantArg* arg) { return Casts.IsAssignable(Kind, arg); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
