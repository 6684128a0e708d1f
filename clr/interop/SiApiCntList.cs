// "Tovrin.WrpGen.Interop.SiApiCntList": positions, growth and shrinking of any
// managed list (IList), as far as the list allows; the list wrappers take
// their length from the collection kind, and searches without positions
// serve any counted collection, as the collection kind's do.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiCntList
    {
        static readonly Type Kind = typeof(IList);

        static int SqGetItem(IntPtr h, int i, IntPtr* item) { return ListMembers<IList>.SqGetItem(h, i, item); }
        static IntPtr SqGetItemNoCheck(IntPtr h, int i) { return ListMembers<IList>.SqGetItemNoCheck(h, i); }
        static int SqSetItem(IntPtr h, int i, VariantArg* v) { return ListMembers<IList>.SqSetItem(h, i, v); }
        static void SqSetItemNoCheck(IntPtr h, int i, VariantArg* v) { ListMembers<IList>.SqSetItemNoCheck(h, i, v); }
        static void Add(IntPtr h, VariantArg* v) { ListMembers<IList>.Add(h, v); }
        static void Insert(IntPtr h, int i, VariantArg* v) { ListMembers<IList>.Insert(h, i, v); }
        static int Remove(IntPtr h, VariantArg* v) { return ListMembers<IList>.Remove(h, v); }
        static int RemoveAt(IntPtr h, int i) { return ListMembers<IList>.RemoveAt(h, i); }
        static int Pop(IntPtr h, int given, int i, IntPtr* item) { return ListMembers<IList>.Pop(h, given, i, item); }
        static void Clear(IntPtr h) { ListMembers<IList>.Clear(h); }
        static int SqInplaceConcat(IntPtr h, VariantArg* s) { return ListMembers<IList>.SqInplaceConcat(h, s); }
        static void SqInplaceRepeat(IntPtr h, int count) { ListMembers<IList>.SqInplaceRepeat(h, count); }
        static int MpSetItems(IntPtr h, VariantArg* s, int start, int count, int step) { return ListMembers<IList>.MpSetItems(h, s, start, count, step); }
        static void MpRemoveItems(IntPtr h, int start, int count, int step) { ListMembers<IList>.MpRemoveItems(h, start, count, step); }
        static void Reverse(IntPtr h) { ListMembers<IList>.Reverse(h); }
        static void Sort(IntPtr h, int reverse) { ListMembers<IList>.Sort(h, reverse); }
        static int IndexBy(IntPtr h, int startGiven, int start, int stopGiven, int stop, VariantArg* v) { return ListMembers<IList>.IndexBy(h, startGiven, start, stopGiven, stop, v); }
        static int SqContains(IntPtr h, VariantArg* v) { return CollectionMembers<ICollection>.SqContains(h, v); }
        static int CountOf(IntPtr h, VariantArg* v) { return CollectionMembers<ICollection>.CountOf(h, v); }

        // A growable list of the items of a Python list or other sized sequence.
        static IntPtr CreateInstanceFromPyList(IntPtr list) { return Guarded.NewHandle(() => PyItems.OfList(list)); }
        static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return Guarded.NewHandle(() => PyItems.OfSequence(sequence)); }

        static int btp_IsAssignable(VariantArg* arg) { return Casts.IsAssignable(Kind, arg); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
