// "Tovrin.WrpGen.Interop.SiApiCollectionBase" and
// "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase": the cast protocol of
// classes derived from the two managed collection bases, and plain such
// classes made of the items of Python lists and sequences. Their items are
// read and changed through the collection and list kinds, as the interfaces
// they implement allow.
using System;
using System.Collections;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiCollectionBase
    {
        static readonly Type Kind = typeof(CollectionBase);

        static IntPtr CreateInstanceFromPyList(IntPtr list) { return Guarded.NewHandle(() => new ItemCollection(PyItems.OfList(list))); }
        static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return Guarded.NewHandle(() => new ItemCollection(PyItems.OfSequence(sequence))); }

        static int btp_IsAssignable(IntPtr handle) { return Casts.IsAssignable(Kind, handle); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_ReInterpretObj(IntPtr handle, IntPtr* output) { return Casts.ReInterpret(Kind, handle, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }

    internal static unsafe class SiApiReadOnlyCollectionBase
    {
        static readonly Type Kind = typeof(ReadOnlyCollectionBase);

        static IntPtr CreateInstanceFromPyList(IntPtr list) { return Guarded.NewHandle(() => new ReadOnlyItemCollection(PyItems.OfList(list))); }
        static IntPtr CreateInstanceFromPySequence(IntPtr sequence) { return Guarded.NewHandle(() => new ReadOnlyItemCollection(PyItems.OfSequence(sequence))); }

        static int btp_IsAssignable(IntPtr handle) { return Casts.IsAssignable(Kind, handle); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_ReInterpretObj(IntPtr handle, IntPtr* output) { return Casts.ReInterpret(Kind, handle, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }

    // What the collection-base kinds make: the plain classes derived from the
    // two managed collection bases.
    internal sealed class ItemCollection : CollectionBase
    {
        public ItemCollection(IEnumerable items)
        {
            foreach (object item in items) InnerList.Add(item);
        }
    }

    internal sealed class ReadOnlyItemCollection : ReadOnlyCollectionBase
    {
        public ReadOnlyItemCollection(IEnumerable items)
        {
            foreach (object item in items) InnerList.Add(item);
        }
    }
}
