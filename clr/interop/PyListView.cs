// Managed views of Python collections passed to a member as themselves: a
// list (which they read and change), another sized sequence (read only) and
// any iterable. Every access goes through the module's callback tables, so a
// view is used only on a thread that holds the interpreter lock: inside a
// member call.
//
// A failed callback leaves its Python error pending and the view throws
// PythonErrorPending, so the member gives up with that error; an index
// outside the collection is the managed ArgumentOutOfRangeException instead,
// as IList promises, with the Python IndexError taken off.
using System;
using System.Collections;
using System.Collections.Generic;

namespace Tovrin.WrpGen.Interop
{
    internal abstract unsafe class PyCollectionView : IList, IDisposable
    {
        protected readonly KeptPyObject m_kept;

        protected PyCollectionView(IntPtr pyObject)
        {
            m_kept = KeptPyObject.Borrowed(pyObject);
        }

        protected IntPtr Target { get { return m_kept.Object; } }

        public abstract int Count { get; }
        public abstract object this[int index] { get; set; }
        public abstract bool IsReadOnly { get; }
        public abstract int IndexOf(object value);

        public bool IsFixedSize { get { return IsReadOnly; } }
        public bool IsSynchronized { get { return false; } }
        public object SyncRoot { get { return this; } }

        public bool Contains(object value) { return IndexOf(value) >= 0; }

        public virtual int Add(object value) { throw ReadOnly(); }
        public virtual void Insert(int index, object value) { throw ReadOnly(); }
        public virtual void RemoveAt(int index) { throw ReadOnly(); }
        public virtual void Clear() { throw ReadOnly(); }

        public void Remove(object value)
        {
            int at = IndexOf(value);
            if (at >= 0) RemoveAt(at);
        }

        public void CopyTo(Array array, int index)
        {
            int count = Count;
            for (int i = 0; i < count; ++i) array.SetValue(this[i], index + i);
        }

        public IEnumerator GetEnumerator()
        {
            for (int i = 0; i < Count; ++i) yield return this[i];
        }

        // Gives the Python object back now; the view is unusable afterwards.
        public void Dispose()
        {
            m_kept.Dispose();
        }

        protected static Exception ReadOnly()
        {
            return new NotSupportedException("Collection is read-only.");
        }

        // The status of an item callback: 0 done, -2 an index outside the
        // collection (IndexError pending), anything else a failure.
        protected static void Check(int status)
        {
            if (status == 0) return;
            if (status == -2)
            {
                Callbacks.CatchAndClear();
                throw ListRules.OutOfRange();
            }
            throw new PythonErrorPending();
        }

        protected static int CheckCount(int count)
        {
            if (count < 0) throw new PythonErrorPending();
            return count;
        }

        // 1 found, 0 absent, anything else a failure; the search callbacks
        // take the item's reference over.
        protected static int Search(PyApi.ItemFn search, IntPtr target, object value, int absent, int failed)
        {
            int found = search(target, PyValues.ItemToPython(value));
            if (found == failed) throw new PythonErrorPending();
            return found == absent ? -1 : found;
        }
    }

    // A Python list (or subclass): read and changed in place.
    internal sealed unsafe class PyListView : PyCollectionView
    {
        public PyListView(IntPtr list) : base(list) { }

        public override int Count { get { return CheckCount(PyApi.ListLength(Target)); } }
        public override bool IsReadOnly { get { return false; } }

        // Items are borrowed from the list, read while it holds them.
        public override object this[int index]
        {
            get
            {
                var record = new VariantArg();
                Check(PyApi.ListGetItem(Target, index, &record));
                return PyValues.ItemFromPython(&record);
            }
            set { Check(PyApi.ListSetItem(Target, index, PyValues.ItemToPython(value))); }
        }

        public override int IndexOf(object value) { return Search(PyApi.ListIndexOf, Target, value, -1, -2); }

        public override int Add(object value)
        {
            return CheckCount(PyApi.ListAdd(Target, PyValues.ItemToPython(value))) - 1;
        }

        // Positions count as list.insert counts them: clamped to the list.
        public override void Insert(int index, object value)
        {
            Check(PyApi.ListInsert(Target, index, PyValues.ItemToPython(value)));
        }

        public override void RemoveAt(int index)
        {
            if (index < 0) Check(-2);  // the callback's pop would count it from the end
            Check(PyApi.RemoveAt(Target, index));
        }

        public override void Clear()
        {
            if (PyApi.Clear(Target) != 0) throw new PythonErrorPending();
        }
    }

    // Any other Python sequence of a length: read only.
    internal sealed unsafe class PySequenceView : PyCollectionView
    {
        public PySequenceView(IntPtr sequence) : base(sequence) { }

        public override int Count { get { return CheckCount(PyApi.SequenceLength(Target)); } }
        public override bool IsReadOnly { get { return true; } }

        // Each item comes with a reference of its own, given back once read.
        public override object this[int index]
        {
            get
            {
                var record = new VariantArg();
                IntPtr item = IntPtr.Zero;
                Check(PyApi.SequenceGetItem(Target, index, &item, &record));
                try
                {
                    return PyValues.ItemFromPython(&record);
                }
                finally
                {
                    Callbacks.DecRef(item);
                }
            }
            set { throw ReadOnly(); }
        }

        public override int IndexOf(object value) { return Search(PyApi.SequenceIndexOf, Target, value, -1, -2); }
    }

    // Any Python iterable: each enumeration asks it for a new iterator.
    internal sealed class PyIterableView : IEnumerable, IDisposable
    {
        readonly KeptPyObject m_kept;

        public PyIterableView(IntPtr iterable)
        {
            m_kept = KeptPyObject.Borrowed(iterable);
        }

        public IEnumerator GetEnumerator()
        {
            IntPtr iterator = PyApi.GetEnumerator(m_kept.Object);
            if (iterator == IntPtr.Zero) throw new PythonErrorPending();
            return new PyIteratorView(iterator);
        }

        public void Dispose()
        {
            m_kept.Dispose();
        }
    }

    // A Python iterator, stepped through the iterator callback; it cannot
    // start over.
    internal sealed unsafe class PyIteratorView : IEnumerator, IDisposable
    {
        readonly KeptPyObject m_kept;
        object m_current;

        // Takes over a new reference to the iterator.
        public PyIteratorView(IntPtr iterator)
        {
            m_kept = KeptPyObject.TakeOver(iterator);
        }

        public object Current { get { return m_current; } }

        public bool MoveNext()
        {
            var record = new VariantArg();
            IntPtr item = IntPtr.Zero;
            int status = PyApi.IterNext(m_kept.Object, &item, &record);
            if (status == 1) return false;
            if (status != 0) throw new PythonErrorPending();
            try
            {
                m_current = PyValues.ItemFromPython(&record);
            }
            finally
            {
                Callbacks.DecRef(item);
            }
            return true;
        }

        public void Reset()
        {
            throw new NotSupportedException("A Python iterator cannot start over.");
        }

        public void Dispose()
        {
            m_kept.Dispose();
        }
    }

    internal static class PyItems
    {
        // Every item of a view, read now.
        public static List<object> Read(IEnumerable view)
        {
            var items = new List<object>();
            foreach (object item in view) items.Add(item);
            return items;
        }

        // The items of a Python list, sized sequence or iterable handed to a
        // member, read through a view that gives its reference back at once.
        public static List<object> OfList(IntPtr list)
        {
            using (var view = new PyListView(list)) return Read(view);
        }

        public static List<object> OfSequence(IntPtr sequence)
        {
            using (var view = new PySequenceView(sequence)) return Read(view);
        }

        public static List<object> OfIterable(IntPtr iterable)
        {
            using (var view = new PyIterableView(iterable)) return Read(view);
        }
    }
}
