// Test types of the disposable, enumerator and enumerable kinds:
//
//   Tovrin.Testing.Interop.Bag        a collection implementing IEnumerable only
//   Tovrin.Testing.Interop.NullBag    a counted collection whose GetEnumerator gives null
//   Tovrin.Testing.Interop.Resource   an IDisposable that counts its disposals
using System;
using System.Collections;
using System.Collections.Generic;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Interop
{
    public sealed class Bag : IEnumerable, IItemSink
    {
        // A List's enumerators fail once the list changed under them.
        readonly List<object> m_items = new List<object>();

        public IEnumerator GetEnumerator() { return m_items.GetEnumerator(); }
        void IItemSink.Put(object item) { m_items.Add(item); }
    }

    public sealed class NullBag : ICollection, IItemSink
    {
        readonly List<object> m_items = new List<object>();

        public int Count { get { return m_items.Count; } }
        public bool IsSynchronized { get { return false; } }
        public object SyncRoot { get { return m_items; } }
        public void CopyTo(Array array, int index) { ((ICollection)m_items).CopyTo(array, index); }
        public IEnumerator GetEnumerator() { return null; }
        void IItemSink.Put(object item) { m_items.Add(item); }
    }

    public sealed class Resource : IDisposable
    {
        public int Disposals { get; private set; }
        public void Dispose() { ++Disposals; }
    }

    internal static unsafe class Enumerables
    {
        static IntPtr NewResource() { return Guarded.NewHandle(() => new Resource()); }
        static IntPtr NewNullBag() { return Guarded.NewHandle(() => new NullBag()); }

        static int Disposals(IntPtr handle)
        {
            return Guarded.Run(() => Bridge.Target<Resource>(handle).Disposals, -1);
        }

        // An enumerator of a collection, without a wrapper of the collection.
        static IntPtr NewEnumerator(IntPtr handle)
        {
            return Guarded.NewHandle(() => Bridge.Target<IEnumerable>(handle).GetEnumerator());
        }

        // Appends items (in NewSequence's notation), as any change of a
        // collection does to its enumerators.
        static void Append(IntPtr handle, StringArg* items)
        {
            Guarded.Run(() =>
            {
                IItemSink sink = Bridge.Target<IItemSink>(handle);
                foreach (object item in Factory.Items(Strings.From(items))) sink.Put(item);
            });
        }
    }
}
