// The members the collection, list, array and array-list kinds share, over
// the managed collection behind a handle: `T` is the type the kind stands for
// (ICollection, IList, Array, ArrayList), and a handle to anything else fails
// with the runtime's InvalidCastException.
//
// Where the native side passes a Python index unchanged the members follow
// Python's list rules (ListRules; pop counts a negative position from the end
// too), since this API exists to serve Python callers. Statuses: 0 done, 2 an
// index out of range, -1 (or the member's failure value) with the managed
// exception reported. What a collection allows follows from the collection:
// a fixed-size one (an array) keeps its length, a read-only one does not
// change at all.
using System;
using System.Collections;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class CollectionMembers<T> where T : class, ICollection
    {
        static T Of(IntPtr handle) { return Bridge.Target<T>(handle); }

        public static int SqLength(IntPtr handle)
        {
            try
            {
                return Of(handle).Count;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // Searches compare as Object.Equals does, after the value is made what
        // the collection keeps: 1 and 1.0 are two different items.
        public static int SqContains(IntPtr handle, VariantArg* value)
        {
            try
            {
                return Count(Of(handle), value, 1) > 0 ? 1 : 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        public static int CountOf(IntPtr handle, VariantArg* value)
        {
            try
            {
                return Count(Of(handle), value, int.MaxValue);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        static int Count(ICollection collection, VariantArg* value, int enough)
        {
            object wanted;
            if (!Elements.TryCoerce(Elements.Of(collection), PyValues.ItemFromPython(value), out wanted)) return 0;
            int found = 0;
            foreach (object item in collection)
            {
                if (object.Equals(item, wanted) && ++found == enough) break;
            }
            return found;
        }
    }

    internal static unsafe class ListMembers<T> where T : class, IList
    {
        static T Of(IntPtr handle) { return Bridge.Target<T>(handle); }

        static bool InRange(IList list, long index) { return ListRules.InRange(index, list.Count); }

        // A list that can take a changed item.
        static T Writable(IntPtr handle)
        {
            T list = Of(handle);
            if (list.IsReadOnly) throw new NotSupportedException("Collection is read-only.");
            return list;
        }

        // A list that can change its length.
        static T Growable(IntPtr handle)
        {
            T list = Writable(handle);
            if (list.IsFixedSize) throw new NotSupportedException("Collection was of a fixed size.");
            return list;
        }

        // The value of a record as the list keeps it.
        static object Item(IList list, VariantArg* value)
        {
            return Elements.Coerce(Elements.Of(list), PyValues.ItemFromPython(value));
        }

        static object[] Snapshot(ICollection collection)
        {
            var items = new object[collection.Count];
            collection.CopyTo(items, 0);
            return items;
        }

        // ---- reading ---------------------------------------------------------------

        public static int SqGetItem(IntPtr handle, int index, IntPtr* item)
        {
            try
            {
                Bridge.CheckOut(item);
                T list = Of(handle);
                if (!InRange(list, index)) return 2;
                *item = PyValues.ItemToPython(list[index]);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static IntPtr SqGetItemNoCheck(IntPtr handle, int index)
        {
            try
            {
                T list = Of(handle);
                if (!InRange(list, index)) throw ListRules.OutOfRange();
                return PyValues.ItemToPython(list[index]);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return IntPtr.Zero;
            }
        }

        // Search bounds follow Python's slice rules; absent bounds are the
        // whole list. The position, or -1 when absent or failed.
        public static int IndexBy(IntPtr handle, int startGiven, int start, int stopGiven, int stop, VariantArg* value)
        {
            try
            {
                T list = Of(handle);
                object wanted;
                if (!Elements.TryCoerce(Elements.Of(list), PyValues.ItemFromPython(value), out wanted)) return -1;
                int from, to;
                ListRules.SearchBounds(startGiven, start, stopGiven, stop, list.Count, out from, out to);
                for (int i = from; i < to; ++i)
                {
                    if (object.Equals(list[i], wanted)) return i;
                }
                return -1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // ---- writing in place ---------------------------------------------------------

        public static int SqSetItem(IntPtr handle, int index, VariantArg* value)
        {
            return Store(handle, index, value, true);
        }

        // For positions the caller has bounded: one outside fails.
        public static void SqSetItemNoCheck(IntPtr handle, int index, VariantArg* value)
        {
            Store(handle, index, value, false);
        }

        // 0 stored, 2 out of range (when `checkedIndex`), -1 failed.
        static int Store(IntPtr handle, int index, VariantArg* value, bool checkedIndex)
        {
            try
            {
                T list = Writable(handle);
                if (!InRange(list, index))
                {
                    if (checkedIndex) return 2;
                    throw ListRules.OutOfRange();
                }
                list[index] = Item(list, value);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // The items of a source collection, read first so that a list may be
        // its own source, and made what the list keeps; null (declined,
        // nothing reported) when the source is no managed collection.
        static object[] SourceItems(IList list, VariantArg* source)
        {
            var from = Bridge.Operand(source) as ICollection;
            if (from == null) return null;
            object[] items = Snapshot(from);
            Type element = Elements.Of(list);
            for (int k = 0; k < items.Length; ++k) items[k] = Elements.Coerce(element, items[k]);
            return items;
        }

        // The whole source copied into the positions start, start + step, ...;
        // 1 done, 0 declined (a source of another size or no collection) or
        // failed.
        public static int MpSetItems(IntPtr handle, VariantArg* source, int start, int count, int step)
        {
            try
            {
                T list = Writable(handle);
                object[] items = SourceItems(list, source);
                if (items == null || items.Length != count) return 0;
                long[] places = ListRules.Slice(start, count, step, list.Count);
                for (int k = 0; k < places.Length; ++k) list[(int)places[k]] = items[k];
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        public static void Reverse(IntPtr handle)
        {
            try
            {
                T list = Writable(handle);
                object[] items = Snapshot(list);
                for (int k = 0; k < items.Length; ++k) list[k] = items[items.Length - 1 - k];
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // In ItemOrder; the list stays as it was when two items have no order.
        public static void Sort(IntPtr handle, int reverse)
        {
            try
            {
                T list = Writable(handle);
                object[] sorted = ListRules.Sorted(Snapshot(list), ItemOrder.Instance, reverse != 0);
                for (int k = 0; k < sorted.Length; ++k) list[k] = sorted[k];
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // ---- growing and shrinking -----------------------------------------------------

        public static void Add(IntPtr handle, VariantArg* value)
        {
            try
            {
                T list = Growable(handle);
                list.Add(Item(list, value));
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // As list.insert: negative positions count from the end, both ends clamp.
        public static void Insert(IntPtr handle, int index, VariantArg* value)
        {
            try
            {
                T list = Growable(handle);
                object item = Item(list, value);
                list.Insert(ListRules.Clamp(index, list.Count), item);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // 1 removed, 0 absent or failed.
        public static int Remove(IntPtr handle, VariantArg* value)
        {
            try
            {
                T list = Growable(handle);
                object wanted;
                if (!Elements.TryCoerce(Elements.Of(list), PyValues.ItemFromPython(value), out wanted)) return 0;
                for (int i = 0; i < list.Count; ++i)
                {
                    if (!object.Equals(list[i], wanted)) continue;
                    list.RemoveAt(i);
                    return 1;
                }
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        public static int RemoveAt(IntPtr handle, int index)
        {
            try
            {
                T list = Growable(handle);
                if (!InRange(list, index)) return 2;
                list.RemoveAt(index);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // 0 with the item, 1 empty, 2 out of range, -1 failed (nothing
        // removed). Without an index the last item; a negative index counts
        // from the end, as Python's pop does.
        public static int Pop(IntPtr handle, int indexGiven, int index, IntPtr* item)
        {
            try
            {
                Bridge.CheckOut(item);
                T list = Growable(handle);
                int count = list.Count;
                if (count == 0) return 1;
                long position = indexGiven != 0 ? index : count - 1;
                if (position < 0) position += count;
                if (!InRange(list, position)) return 2;
                IntPtr built = PyValues.ItemToPython(list[(int)position]);
                try
                {
                    list.RemoveAt((int)position);
                }
                catch
                {
                    Callbacks.DecRef(built);
                    throw;
                }
                *item = built;
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static void Clear(IntPtr handle)
        {
            try
            {
                Growable(handle).Clear();
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // Appends a whole managed collection (the list itself included: x += x
        // doubles x); 1 done, 0 declined (no managed collection) or failed.
        public static int SqInplaceConcat(IntPtr handle, VariantArg* source)
        {
            try
            {
                T list = Growable(handle);
                object[] items = SourceItems(list, source);
                if (items == null) return 0;
                foreach (object item in items) list.Add(item);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // Python's rule: a count of zero or less empties the list.
        public static void SqInplaceRepeat(IntPtr handle, int count)
        {
            try
            {
                T list = Growable(handle);
                if (count <= 0)
                {
                    list.Clear();
                    return;
                }
                object[] once = Snapshot(list);
                if ((long)once.Length * count > int.MaxValue)
                    throw new OutOfMemoryException("Array dimensions exceeded supported range.");
                for (int k = 1; k < count; ++k)
                    foreach (object item in once) list.Add(item);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // Removes the positions start, start + step, ... (count of them,
        // named highest first with a negative step), each checked first.
        public static void MpRemoveItems(IntPtr handle, int start, int count, int step)
        {
            try
            {
                T list = Growable(handle);
                long[] places = ListRules.Slice(start, count, step, list.Count);
                Array.Sort(places);
                for (int k = places.Length - 1; k >= 0; --k) list.RemoveAt((int)places[k]);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // The array list's form: a contiguous run arrives as (lowest position,
        // count, -1) and is removed as one range; any other slice as (highest
        // position, count, negative step).
        public static void MpRemoveRuns(IntPtr handle, int start, int count, int step)
        {
            try
            {
                T list = Growable(handle);
                if (count <= 0) return;
                if (step >= 0) throw new ArgumentException("positions must be named highest first");
                if (step == -1)
                {
                    if (start < 0 || (long)start + count > list.Count) throw ListRules.OutOfRange();
                    var range = list as ArrayList;
                    if (range != null)
                    {
                        range.RemoveRange(start, count);
                        return;
                    }
                    for (int k = start + count - 1; k >= start; --k) list.RemoveAt(k);
                    return;
                }
                long[] places = ListRules.Slice(start, count, step, list.Count);
                foreach (long place in places) list.RemoveAt((int)place);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }
    }
}
