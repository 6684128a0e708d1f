// Python's list rules over a managed collection of `count` items, for the
// list members that take a Python index unchanged: positions, search bounds,
// slices and a stable sort. The interop kinds' list members (ListMembers) and
// the generated array kinds' (ArrayMembers) both follow them.
using System;
using System.Collections.Generic;

namespace Tovrin.WrpGen.Interop
{
    internal static class ListRules
    {
        public static bool InRange(long index, int count)
        {
            return index >= 0 && index < count;
        }

        // What IList promises for a position outside the collection.
        public static Exception OutOfRange()
        {
            return new ArgumentOutOfRangeException(null,
                "Index was out of range. Must be non-negative and less than the size of the collection.");
        }

        // A position as list.insert takes it: negative counts from the end,
        // and the result is clamped into [0, count].
        public static int Clamp(long index, int count)
        {
            if (index < 0) index += count;
            return (int)Math.Max(0, Math.Min(index, count));
        }

        // The range list.index searches: [from, to), a bound given as a
        // position clamped as Clamp does, an absent one the end of the list.
        public static void SearchBounds(int startGiven, int start, int stopGiven, int stop, int count,
                                        out int from, out int to)
        {
            from = startGiven != 0 ? Clamp(start, count) : 0;
            to = stopGiven != 0 ? Clamp(stop, count) : count;
        }

        // The positions start, start + step, ... (count of them) of a slice,
        // each checked before any is used.
        public static long[] Slice(int start, int count, int step, int length)
        {
            if (count < 0) throw OutOfRange();
            var places = new long[count];
            for (int k = 0; k < count; ++k)
            {
                places[k] = start + (long)k * step;
                if (!InRange(places[k], length)) throw OutOfRange();
            }
            return places;
        }

        // The items in the order Python's sort puts them: stable in either
        // direction. Two items `order` refuses to compare fail the sort with
        // the runtime's InvalidOperationException, before anything moved.
        public static T[] Sorted<T>(T[] items, IComparer<T> order, bool reverse)
        {
            var positions = new int[items.Length];
            for (int k = 0; k < positions.Length; ++k) positions[k] = k;
            Array.Sort(positions, (i, j) =>
            {
                int c = reverse ? order.Compare(items[j], items[i]) : order.Compare(items[i], items[j]);
                return c != 0 ? c : i.CompareTo(j);
            });
            var sorted = new T[items.Length];
            for (int k = 0; k < sorted.Length; ++k) sorted[k] = items[positions[k]];
            return sorted;
        }
    }
}
