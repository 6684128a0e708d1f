// Python values through the write table (a managed value as a new Python
// object) and the buffer table (a Python buffer lent in place).
using System;
using System.Runtime.InteropServices;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class ValueTables
    {
        static IntPtr Built(IntPtr result)
        {
            if (result == IntPtr.Zero) throw new PythonErrorPending();
            return result;
        }

        // ---- the buffer table ----------------------------------------------------

        // A copy of the bytes of a Python buffer, read in place through a view
        // that is released on every path; null when the read failed (its
        // Python error is pending).
        public static byte[] ReadBuffer(IntPtr obj)
        {
            var create = PyApi.CreateBufferView;
            var read = PyApi.ReadBufferView;
            var release = PyApi.ReleaseBufferView;
            int size = Math.Max(PyApi.BufferViewSize(), 1);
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
                case TypeCode.Boolean: return Built(PyApi.WriteBool((bool)value ? 1 : 0));
                case TypeCode.Char: return Built(PyApi.WriteChar((char)value));
                case TypeCode.SByte: return WriteInt32((sbyte)value);
                case TypeCode.Byte: return WriteInt32((byte)value);
                case TypeCode.Int16: return WriteInt32((short)value);
                case TypeCode.UInt16: return WriteInt32((ushort)value);
                case TypeCode.Int32: return WriteInt32((int)value);
                case TypeCode.UInt32: return Built(PyApi.WriteUInt32((uint)value));
                case TypeCode.Int64: return Built(PyApi.WriteInt64((long)value));
                case TypeCode.UInt64: return Built(PyApi.WriteUInt64((ulong)value));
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

        static IntPtr WriteInt32(int value) { return Built(PyApi.WriteInt32(value)); }
        static IntPtr WriteDouble(double value) { return Built(PyApi.WriteDouble(value)); }

        // The exchange forms as they stand; the module may take the record apart.
        public static IntPtr WriteDecimal(DecimalRecord record)
        {
            return Built(PyApi.WriteDecimal(&record));
        }

        public static IntPtr WriteDateTime(DateTimeRecord record)
        {
            return Built(PyApi.WriteTwoWords(PyApi.WriteSlot.DateTime)(&record));
        }

        public static IntPtr WriteDateTimeOffset(DateTimeRecord record)
        {
            return Built(PyApi.WriteTwoWords(PyApi.WriteSlot.DateTimeOffset)(&record));
        }

        public static IntPtr WriteTimeSpan(long ticks)
        {
            return Built(PyApi.WriteTimeSpan(ticks));
        }

        // The 16 bytes of Guid.ToByteArray, which is also the Guid's own layout.
        public static IntPtr WriteGuid(Guid value)
        {
            fixed (byte* bytes = value.ToByteArray())
                return Built(PyApi.WriteGuid(bytes));
        }
    }
}
