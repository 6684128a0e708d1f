// Python values through the first three static tables the module handed
// over: the read table (a Python value as its exchange form), the write table
// (a managed value as a new Python object) and the buffer table (a Python
// buffer lent in place).
using System;
using System.Collections.Concurrent;
using System.Runtime.InteropServices;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class ValueTables
    {
        const int ReadTable = 0, WriteTable = 1, BufferTable = 2;

        public static class ReadSlot
        {
            public const int String = 0, Bool = 1, VersLong = 2, Double = 3, Decimal = 4, DecimalTuple = 5,
                             VersDateTime = 6, VersDate = 7, VersTime = 8, TimeSpan = 9, Guid = 10;
        }

        public static class WriteSlot
        {
            public const int Object = 0, Bool = 1, Int32 = 2, UInt32 = 3, Int64 = 4, UInt64 = 5, Double = 6,
                             Decimal = 7, DateTime = 8, DateTimeOffset = 9, TimeSpan = 10, Guid = 11, Char = 12;
        }

        // Status results: 1 (or the form read) on success, 0 with the Python
        // error left pending.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadStringFn(IntPtr obj, StringArg* text);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate byte ReadBoolFn(IntPtr obj);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadWordFn(IntPtr obj, long* word);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadDoubleFn(IntPtr obj, double* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadDecimalFn(IntPtr obj, DecimalRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadTwoWordsFn(IntPtr obj, DateTimeRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadGuidFn(IntPtr obj, byte* guid);

        // New reference, or null with the Python error pending. Booleans
        // cross as one byte in a 32-bit slot, characters as UTF-16 units.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteBoolFn(byte value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteInt32Fn(int value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteUInt32Fn(uint value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteInt64Fn(long value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteUInt64Fn(ulong value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteDoubleFn(double value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteDecimalFn(DecimalRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteTwoWordsFn(DateTimeRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteGuidFn(byte* guid);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteCharFn(ushort unit);

        // The record of the buffer table is the module's: it says how large it is.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ViewSizeFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate void ViewFn(void* view);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadViewFn(IntPtr obj, void* view, BytesArg* bytes);

        // A delegate per callback address, made on first use: members call
        // the same few callbacks over and over.
        static class Made<T> where T : class
        {
            static readonly ConcurrentDictionary<IntPtr, T> s_made = new ConcurrentDictionary<IntPtr, T>();
            static readonly Func<IntPtr, T> s_make = fn => Marshal.GetDelegateForFunctionPointer<T>(fn);

            public static T At(IntPtr fn) { return s_made.GetOrAdd(fn, s_make); }
        }

        static T Slot<T>(int table, int slot) where T : class
        {
            return Made<T>.At(Callbacks.StaticSlot(table, slot));
        }

        static IntPtr Built(IntPtr result)
        {
            if (result == IntPtr.Zero) throw new PythonErrorPending();
            return result;
        }

        // ---- the read table ------------------------------------------------------

        public static int ReadString(IntPtr obj, StringArg* text) { return Slot<ReadStringFn>(ReadTable, ReadSlot.String)(obj, text); }
        public static bool ReadBool(IntPtr obj) { return Slot<ReadBoolFn>(ReadTable, ReadSlot.Bool)(obj) != 0; }
        public static int ReadDouble(IntPtr obj, double* value) { return Slot<ReadDoubleFn>(ReadTable, ReadSlot.Double)(obj, value); }
        public static int ReadGuid(IntPtr obj, byte* guid) { return Slot<ReadGuidFn>(ReadTable, ReadSlot.Guid)(obj, guid); }

        // 1: an Int32, 2: an Int64, 3: a UInt64 (its bits in *value); 0: failed.
        public static int ReadVersLong(IntPtr obj, long* value) { return Slot<ReadWordFn>(ReadTable, ReadSlot.VersLong)(obj, value); }

        // Slots Decimal and DecimalTuple.
        public static int ReadDecimal(int slot, IntPtr obj, DecimalRecord* record)
        {
            return Slot<ReadDecimalFn>(ReadTable, slot)(obj, record);
        }

        // Slots VersDateTime and VersTime: 1, a naive value (a DateTime word);
        // 2, an aware one (clock ticks and offset); 0, failed.
        public static int ReadTwoWords(int slot, IntPtr obj, DateTimeRecord* record)
        {
            return Slot<ReadTwoWordsFn>(ReadTable, slot)(obj, record);
        }

        // Slots VersDate (a DateTime word) and TimeSpan (ticks).
        public static int ReadWord(int slot, IntPtr obj, long* word)
        {
            return Slot<ReadWordFn>(ReadTable, slot)(obj, word);
        }

        // ---- the buffer table ----------------------------------------------------

        public static int BufferViewSize() { return Slot<ViewSizeFn>(BufferTable, 0)(); }

        // A copy of the bytes of a Python buffer, read in place through a view
        // that is released on every path; null when the read failed (its
        // Python error is pending).
        public static byte[] ReadBuffer(IntPtr obj)
        {
            var create = Slot<ViewFn>(BufferTable, 1);
            var read = Slot<ReadViewFn>(BufferTable, 2);
            var release = Slot<ViewFn>(BufferTable, 3);
            int size = Math.Max(BufferViewSize(), 1);
            byte* view = stackalloc byte[size];
            for (int i = 0; i < size; ++i) view[i] = 0xCD;  // create must set up all of it
            create(view);
            var bytes = new BytesArg { BufferHeld = 0, Length = -1, Data = null };
            try
            {
                if (read(obj, view, &bytes) == 0) return null;
                var copy = new byte[bytes.Length];
                if (bytes.Length > 0) Marshal.Copy((IntPtr)bytes.Data, copy, 0, bytes.Length);
                return copy;
            }
            finally
            {
                if (bytes.BufferHeld != 0) release(view);
            }
        }

        // ---- the write table -----------------------------------------------------

        // A managed value as a new Python object, by its run-time type.
        public static IntPtr Write(object value)
        {
            if (value == null) return Callbacks.None();
            switch (Type.GetTypeCode(value.GetType()))
            {
                case TypeCode.Boolean: return Built(Slot<WriteBoolFn>(WriteTable, WriteSlot.Bool)((byte)((bool)value ? 1 : 0)));
                case TypeCode.Char: return Built(Slot<WriteCharFn>(WriteTable, WriteSlot.Char)((char)value));
                case TypeCode.SByte: return WriteInt32((sbyte)value);
                case TypeCode.Byte: return WriteInt32((byte)value);
                case TypeCode.Int16: return WriteInt32((short)value);
                case TypeCode.UInt16: return WriteInt32((ushort)value);
                case TypeCode.Int32: return WriteInt32((int)value);
                case TypeCode.UInt32: return Built(Slot<WriteUInt32Fn>(WriteTable, WriteSlot.UInt32)((uint)value));
                case TypeCode.Int64: return Built(Slot<WriteInt64Fn>(WriteTable, WriteSlot.Int64)((long)value));
                case TypeCode.UInt64: return Built(Slot<WriteUInt64Fn>(WriteTable, WriteSlot.UInt64)((ulong)value));
                case TypeCode.Single: return WriteDouble((float)value);
                case TypeCode.Double: return WriteDouble((double)value);
                case TypeCode.Decimal: return WriteDecimal(DecimalRecord.From((decimal)value));
                case TypeCode.DateTime: return WriteDateTime(DateTimeRecord.From((DateTime)value));
            }
            if (value is TimeSpan) return WriteTimeSpan(((TimeSpan)value).Ticks);
            if (value is DateTimeOffset) return WriteDateTimeOffset(DateTimeRecord.From((DateTimeOffset)value));
            if (value is Guid) return WriteGuid((Guid)value);
            throw new ArgumentException("No write callback for a " + value.GetType().FullName + ".");
        }

        static IntPtr WriteInt32(int value) { return Built(Slot<WriteInt32Fn>(WriteTable, WriteSlot.Int32)(value)); }
        static IntPtr WriteDouble(double value) { return Built(Slot<WriteDoubleFn>(WriteTable, WriteSlot.Double)(value)); }

        // The exchange forms as they stand; the module may take the record apart.
        public static IntPtr WriteDecimal(DecimalRecord record)
        {
            return Built(Slot<WriteDecimalFn>(WriteTable, WriteSlot.Decimal)(&record));
        }

        public static IntPtr WriteDateTime(DateTimeRecord record)
        {
            return Built(Slot<WriteTwoWordsFn>(WriteTable, WriteSlot.DateTime)(&record));
        }

        public static IntPtr WriteDateTimeOffset(DateTimeRecord record)
        {
            return Built(Slot<WriteTwoWordsFn>(WriteTable, WriteSlot.DateTimeOffset)(&record));
        }

        public static IntPtr WriteTimeSpan(long ticks)
        {
            return Built(Slot<WriteInt64Fn>(WriteTable, WriteSlot.TimeSpan)(ticks));
        }

        // The 16 bytes of Guid.ToByteArray, which is also the Guid's own layout.
        public static IntPtr WriteGuid(Guid value)
        {
            fixed (byte* bytes = value.ToByteArray())
                return Built(Slot<WriteGuidFn>(WriteTable, WriteSlot.Guid)(bytes));
        }
    }
}
