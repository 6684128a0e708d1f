// "Tovrin.WrpGen.Interop.SiApiCntCollection": length and membership of any
// managed counted collection (every list-like wrapper takes its length from
// here), and counted collections made from Python objects.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiCntCollection
    {
        static readonly Type Kind = typeof(ICollection);

        static int SqLength(IntPtr handle) { return CollectionMembers<ICollection>.SqLength(handle); }
        static int SqContains(IntPtr handle, VariantArg* value) { return CollectionMembers<ICollection>.SqContains(handle, value); }
        static int CountOf(IntPtr handle, VariantArg* value) { return CollectionMembers<ICollection>.CountOf(handle, value); }

        // A counted collection without positions, of the items of a Python
        // list or of anything a Python iterator runs through.
        static IntPtr CreateInstanceFromPyList(IntPtr list)
        {
            return Guarded.NewHandle(() => new Queue<object>(PyItems.OfList(list)));
        }

        static IntPtr CreateInstanceFromPyIterable(IntPtr iterable)
        {
            return Guarded.NewHandle(() => new Queue<object>(PyItems.OfIterable(iterable)));
        }

        static int btp_IsAssignable(VariantArg* arg) { return Casts.IsAssignable(Kind, arg); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
