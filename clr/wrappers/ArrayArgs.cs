// Array arguments: null, a managed array (kind 0), or a Python list (kind 2)
// or other sized sequence (kind 3) whose items are read one by one through
// the module's generic item readers, each item converted by the element
// type's own converter into a record this side provides, until the reader
// reports the end.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    // The record of an element converter that may make a temporary Python
    // object for the call (a class passed for its type object): the element
    // handle, and that object, released once the element is read.
    [StructLayout(LayoutKind.Sequential)]
    internal struct InterimArg
    {
        public IntPtr Value;
        public IntPtr Temporary;
    }

    internal static unsafe class ArrayArgs
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int ListHandleReader(IntPtr list, int index, InterimArg* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int SequenceHandleReader(IntPtr sequence, int index, IntPtr* item, InterimArg* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int ListVariantReader(IntPtr list, int index, VariantArg* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate int SequenceVariantReader(IntPtr sequence, int index, IntPtr* item, VariantArg* record);

        const int KindHandle = 0, KindList = 2, KindSequence = 3;
        // A reader status: the index is past the end, with Python's IndexError
        // pending for this side to clear.
        const int End = -2;
        // No more items are read from Python than this: a sequence whose
        // items never end fails as an array too large would.
        const int MaxItems = 1 << 24;

        // An array of elements passed as handles (class elements).
        public static T[] OfHandles<T>(VariantArg* arg, int listSlot, int sequenceSlot) where T : class
        {
            T[] managed;
            if (Managed(arg, out managed)) return managed;
            var items = new List<T>();
            bool list = arg->Kind == KindList;
            for (int index = 0; ; ++index)
            {
                var record = new InterimArg();
                IntPtr item = IntPtr.Zero;
                int status = list
                    ? PyApi.Generic<ListHandleReader>(listSlot)(arg->Value, index, &record)
                    : PyApi.Generic<SequenceHandleReader>(sequenceSlot)(arg->Value, index, &item, &record);
                if (Ended(status)) return items.ToArray();
                try
                {
                    Keep(items, (T)Handles.Get(record.Value));
                }
                finally
                {
                    if (record.Temporary != IntPtr.Zero) Callbacks.DecRef(record.Temporary);
                    if (item != IntPtr.Zero) Callbacks.DecRef(item);
                }
            }
        }

        // An array of elements of open type.
        public static object[] OfVariants(VariantArg* arg, int listSlot, int sequenceSlot)
        {
            object[] managed;
            if (Managed(arg, out managed)) return managed;
            var items = new List<object>();
            bool list = arg->Kind == KindList;
            for (int index = 0; ; ++index)
            {
                var record = new VariantArg();
                IntPtr item = IntPtr.Zero;
                int status = list
                    ? PyApi.Generic<ListVariantReader>(listSlot)(arg->Value, index, &record)
                    : PyApi.Generic<SequenceVariantReader>(sequenceSlot)(arg->Value, index, &item, &record);
                if (Ended(status)) return items.ToArray();
                try
                {
                    Keep(items, PyValues.FromPython(&record));
                }
                finally
                {
                    if (item != IntPtr.Zero) Callbacks.DecRef(item);
                }
            }
        }

        // True for null and for a managed array (in `array`); false for a
        // Python list or sequence, which the caller reads.
        static bool Managed<T>(VariantArg* arg, out T[] array)
        {
            array = null;
            if (arg == null) return true;
            if (arg->Kind == KindHandle)
            {
                if (arg->Value != IntPtr.Zero) array = (T[])Bridge.Target(arg->Value);
                return true;
            }
            if (arg->Kind != KindList && arg->Kind != KindSequence)
                throw new ArgumentException("A managed array, a Python list or a sequence was expected.");
            return false;
        }

        // True at the end of the items (the reader's IndexError cleared); a
        // failed reader leaves its Python error pending.
        static bool Ended(int status)
        {
            if (status == End)
            {
                Callbacks.CatchAndClear();
                return true;
            }
            if (status != 0) throw new PythonErrorPending();
            return false;
        }

        static void Keep<T>(List<T> items, T item)
        {
            if (items.Count >= MaxItems) throw new OutOfMemoryException("Array dimensions exceeded supported range.");
            items.Add(item);
        }
    }
}
