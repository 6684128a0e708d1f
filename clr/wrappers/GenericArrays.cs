// The members of the generic kinds of a module ("Tovrin.WrpGen.Generic.
// SiApiArray_<H>", "...SiApiEnumerable_<H>", "...SiApiEnumerator_<H>") over
// real arrays T[] and their enumerators. A generated kind forwards each of its
// delegates here, with the way its element crosses (IElement).
using System;
using System.Collections.Generic;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    // How an element crosses: read from the argument the native side passes
    // (a handle, or a string record's address) and handed out as the new
    // handle or Python object the native side takes over.
    internal interface IElement<T>
    {
        T In(IntPtr arg);
        IntPtr Out(T item);
        // The order of Sort; null for the type's default comparer.
        IComparer<T> Order { get; }
    }

    // Class elements, passed as handles.
    internal struct HandleElement<T> : IElement<T> where T : class
    {
        public T In(IntPtr arg) { return (T)Handles.Get(arg); }
        public IntPtr Out(T item) { return Handles.New(item); }
        public IComparer<T> Order { get { return null; } }
    }

    // Strings, passed as string records and handed out as str (null as none);
    // ordered by their UTF-16 units, as Python orders str.
    internal unsafe struct StringElement : IElement<string>
    {
        public string In(IntPtr arg) { return Strings.From((StringArg*)arg); }
        public IntPtr Out(string item) { return item == null ? IntPtr.Zero : Callbacks.Str(item); }
        public IComparer<string> Order { get { return StringComparer.Ordinal; } }
    }

    // Statuses: 0 done, 2 a position outside the array, -1 (or as the member
    // says) a failure whose managed exception was reported.
    internal static unsafe class ArrayMembers<T, E> where E : struct, IElement<T>
    {
        static T[] Array(IntPtr handle)
        {
            return (T[])Bridge.Target(handle);
        }

        static bool Same(T a, T b)
        {
            return EqualityComparer<T>.Default.Equals(a, b);
        }

        public static int Length(IntPtr handle)
        {
            try
            {
                return Array(handle).Length;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static int Contains(IntPtr handle, IntPtr element)
        {
            try
            {
                return System.Array.IndexOf(Array(handle), default(E).In(element)) >= 0 ? 1 : 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static int GetItem(IntPtr handle, int index, IntPtr* output)
        {
            try
            {
                T[] array = Array(handle);
                Bridge.CheckOut(output);
                if (!ListRules.InRange(index, array.Length)) return 2;
                *output = default(E).Out(array[index]);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // The caller checked the position: one outside the array is the
        // array's own IndexOutOfRangeException.
        public static IntPtr GetItemNoCheck(IntPtr handle, int index)
        {
            try
            {
                return default(E).Out(Array(handle)[index]);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return IntPtr.Zero;
            }
        }

        public static int SetItem(IntPtr handle, int index, IntPtr element)
        {
            try
            {
                T[] array = Array(handle);
                T item = default(E).In(element);
                if (!ListRules.InRange(index, array.Length)) return 2;
                array[index] = item;
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static void SetItemNoCheck(IntPtr handle, int index, IntPtr element)
        {
            try
            {
                Array(handle)[index] = default(E).In(element);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // 1 when this side assigned the slice itself: the source is an array
        // of the same type with exactly `count` items (copied first, so that
        // an array assigned to itself reads its old items). 0 declines: the
        // native side then assigns item by item.
        public static int SetItems(IntPtr handle, VariantArg* source, int start, int count, int step)
        {
            try
            {
                T[] array = Array(handle);
                var items = Bridge.Operand(source) as T[];
                if (items == null || items.GetType() != array.GetType() || items.Length != count) return 0;
                items = (T[])items.Clone();
                long[] places = ListRules.Slice(start, count, step, array.Length);
                for (int k = 0; k < count; ++k) array[places[k]] = items[k];
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static void Reverse(IntPtr handle)
        {
            try
            {
                System.Array.Reverse(Array(handle));
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // Elements without an order (most classes) fail as soon as two are
        // compared: the managed InvalidOperationException.
        public static void Sort(IntPtr handle, int reverse)
        {
            try
            {
                T[] array = Array(handle);
                ListRules.Sorted(array, default(E).Order ?? Comparer<T>.Default, reverse != 0).CopyTo(array, 0);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // The first position of the element in [start, stop), or -1.
        public static int IndexBy(IntPtr handle, int startGiven, int start, int stopGiven, int stop, IntPtr element)
        {
            try
            {
                T[] array = Array(handle);
                T item = default(E).In(element);
                int from, to;
                ListRules.SearchBounds(startGiven, start, stopGiven, stop, array.Length, out from, out to);
                for (int i = from; i < to; ++i)
                {
                    if (Same(array[i], item)) return i;
                }
                return -1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static int CountOf(IntPtr handle, IntPtr element)
        {
            try
            {
                T item = default(E).In(element);
                int count = 0;
                foreach (T each in Array(handle))
                    if (Same(each, item)) ++count;
                return count;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // ---- the enumerable and the enumerator -----------------------------------------

        // 0 with a new enumerator of the enumerable and its type key.
        public static int GetEnumerator(IntPtr handle, ObjectOutArg* output)
        {
            try
            {
                var enumerable = (IEnumerable<T>)Bridge.Target(handle);
                Bridge.CheckOut(output);
                IEnumerator<T> enumerator = enumerable.GetEnumerator();
                output->TypeKey = Handles.TypeKey(enumerator.GetType());
                output->Handle = Handles.New(enumerator);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // 0 with the next element in *output, 1 at the end, 2 on failure.
        public static int MoveNext(IntPtr handle, IntPtr* output)
        {
            try
            {
                var enumerator = (IEnumerator<T>)Bridge.Target(handle);
                Bridge.CheckOut(output);
                if (!enumerator.MoveNext()) return 1;
                *output = default(E).Out(enumerator.Current);
                return 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 2;
            }
        }
    }
}
