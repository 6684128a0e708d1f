// "Tovrin.WrpGen.Interop.SiApiArray": a managed array of any element type, as
// a fixed-size list; items of other types are made its element type where
// they fit (an integer for an Int32[], a float for a Double[]).
using System;
using System.Collections;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiArray
    {
        static readonly Type Kind = typeof(Array);

        static int SqLength(IntPtr h) { return CollectionMembers<Array>.SqLength(h); }
        static int SqContains(IntPtr h, VariantArg* v) { return CollectionMembers<Array>.SqContains(h, v); }
        static int SqGetItem(IntPtr h, int i, IntPtr* item) { return ListMembers<Array>.SqGetItem(h, i, item); }
        static IntPtr SqGetItemNoCheck(IntPtr h, int i) { return ListMembers<Array>.SqGetItemNoCheck(h, i); }
        static int SqSetItem(IntPtr h, int i, VariantArg* v) { return ListMembers<Array>.SqSetItem(h, i, v); }
        static void SqSetItemNoChek(IntPtr h, int i, VariantArg* v) { ListMembers<Array>.SqSetItemNoCheck(h, i, v); }
        static int MpSetItems(IntPtr h, VariantArg* s, int start, int count, int step) { return ListMembers<Array>.MpSetItems(h, s, start, count, step); }
        static void Reverse(IntPtr h) { ListMembers<Array>.Reverse(h); }
        static void Sort(IntPtr h, int reverse) { ListMembers<Array>.Sort(h, reverse); }
        static int IndexBy(IntPtr h, int startGiven, int start, int stopGiven, int stop, VariantArg* v) { return ListMembers<Array>.IndexBy(h, startGiven, start, stopGiven, stop, v); }
        static int CountOf(IntPtr h, VariantArg* v) { return CollectionMembers<Array>.CountOf(h, v); }

        // An Object[] of the items of a Python list or other sized sequence.
        static IntPtr CreateInstanceFromPyList(IntPtr list) { return Guarded.NewHandle(() => PyItems.OfList(list).ToArray()); }
        static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return Guarded.NewHandle(() => PyItems.OfSequence(sequence).ToArray()); }

        static int btp_IsAssignable(IntPtr handle) { return Casts.IsAssignable(Kind, handle); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_ReInterpretObj(IntPtr handle, IntPtr* output) { return Casts.ReInterpret(Kind, handle, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
