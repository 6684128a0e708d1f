// "Tovrin.WrpGen.Interop.SiApiArrayList": a managed ArrayList with the full
// list protocol.
using System;
using System.Collections;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiArrayList
    {
        static readonly Type Kind = typeof(ArrayList);

        static int SqLength(IntPtr h) { return CollectionMembers<ArrayList>.SqLength(h); }
        static void Add(IntPtr h, VariantArg* v) { ListMembers<ArrayList>.Add(h, v); }
        static int Remove(IntPtr h, VariantArg* v) { return ListMembers<ArrayList>.Remove(h, v); }
        static void Clear(IntPtr h) { ListMembers<ArrayList>.Clear(h); }
        static int SqContains(IntPtr h, VariantArg* v) { return CollectionMembers<ArrayList>.SqContains(h, v); }
        static int SqGetItem(IntPtr h, int i, IntPtr* item) { return ListMembers<ArrayList>.SqGetItem(h, i, item); }
        static IntPtr SqGetItemNoCheck(IntPtr h, int i) { return ListMembers<ArrayList>.SqGetItemNoCheck(h, i); }
        static int SqSetItem(IntPtr h, int i, VariantArg* v) { return ListMembers<ArrayList>.SqSetItem(h, i, v); }
        static void SqSetItemNoChek(IntPtr h, int i, VariantArg* v) { ListMembers<ArrayList>.SqSetItemNoCheck(h, i, v); }
        static void Insert(IntPtr h, int i, VariantArg* v) { ListMembers<ArrayList>.Insert(h, i, v); }
        static int RemoveAt(IntPtr h, int i) { return ListMembers<ArrayList>.RemoveAt(h, i); }
        static int Pop(IntPtr h, int given, int i, IntPtr* item) { return ListMembers<ArrayList>.Pop(h, given, i, item); }
        static int SqInplaceConcat(IntPtr h, VariantArg* s) { return ListMembers<ArrayList>.SqInplaceConcat(h, s); }
        static void SqInplaceRepeat(IntPtr h, int count) { ListMembers<ArrayList>.SqInplaceRepeat(h, count); }
        static int MpSetItems(IntPtr h, VariantArg* s, int start, int count, int step) { return ListMembers<ArrayList>.MpSetItems(h, s, start, count, step); }
        static void MpRemoveItems(IntPtr h, int start, int count, int step) { ListMembers<ArrayList>.MpRemoveRuns(h, start, count, step); }
        static void Reverse(IntPtr h) { ListMembers<ArrayList>.Reverse(h); }
        static void Sort(IntPtr h, int reverse) { ListMembers<ArrayList>.Sort(h, reverse); }
        static int IndexBy(IntPtr h, int startGiven, int start, int stopGiven, int stop, VariantArg* v) { return ListMembers<ArrayList>.IndexBy(h, startGiven, start, stopGiven, stop, v); }
        static int CountOf(IntPtr h, VariantArg* v) { return CollectionMembers<ArrayList>.CountOf(h, v); }

        // Room for `count` more items before they are added one by one.
        static void EnsureCapacity(IntPtr handle, int count)
        {
            try
            {
                ArrayList list = Bridge.Target<ArrayList>(handle);
                if (list.IsReadOnly || list.IsFixedSize) throw new NotSupportedException("Collection was of a fixed size.");
                if (count < 0) throw new ArgumentOutOfRangeException(null, "Non-negative number required.");
                int wanted = checked(list.Count + count);
                if (list.Capacity < wanted) list.Capacity = wanted;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        static IntPtr CreateInstanceFromPyList(IntPtr list) { return Guarded.NewHandle(() => new ArrayList(PyItems.OfList(list))); }
        static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return Guarded.NewHandle(() => new ArrayList(PyItems.OfSequence(sequence))); }

        static int btp_IsAssignable(IntPtr handle) { return Casts.IsAssignable(Kind, handle); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_ReInterpretObj(IntPtr handle, IntPtr* output) { return Casts.ReInterpret(Kind, handle, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
