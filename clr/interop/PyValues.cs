// Values across the border, one converter each way: a Python value as the
// module's variant converter classified it, read into a managed one through
// the read and buffer tables; a managed value built as a new Python object
// through the write table. Member arguments and results take every kind the
// tables have; an item put into a collection is one of the plain kinds (no
// bytes, decimals, dates or GUIDs; an integer within Int64).
using System;
using System.Runtime.InteropServices;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class PyValues
    {
        // ---- Python values as managed ones ------------------------------------------------

        // The managed value of an argument of open type: null for None, the
        // object behind a handle, a string, a byte array, a Boolean, an Int32
        // (Int64, UInt64 when it does not fit), a Double, a decimal or a Guid.
        // Dates, times and Python lists and tuples are not read here.
        public static object FromPython(VariantArg* arg)
        {
            if (arg == null) return null;
            IntPtr obj = arg->Value;
            switch (arg->Kind)
            {
                case VariantKind.None:
                    return null;
                case VariantKind.Class:
                case VariantKind.Structure:
                    return Bridge.Target(obj);
                case VariantKind.String:
                {
                    var record = new StringArg { Length = -1 };
                    PythonErrorPending.Check(PyApi.ReadString(obj, &record));
                    return Strings.From(&record);
                }
                case VariantKind.Bytes:
                {
                    byte[] bytes = Bytes(obj);
                    if (bytes == null) throw new PythonErrorPending();
                    return bytes;
                }
                case VariantKind.Bool:
                    return PyApi.ReadBool(obj) != 0;
                case VariantKind.Integer:
                {
                    long bits = 0;
                    switch (PythonErrorPending.Check(PyApi.ReadVersLong(obj, &bits)))
                    {
                        case 1: return (int)bits;
                        case 2: return bits;
                        default: return unchecked((ulong)bits);
                    }
                }
                case VariantKind.Float:
                {
                    double number = 0;
                    PythonErrorPending.Check(PyApi.ReadDouble(obj, &number));
                    return number;
                }
                case VariantKind.Decimal:
                case VariantKind.DecimalTuple:
                {
                    var record = new DecimalRecord();
                    int slot = arg->Kind == VariantKind.Decimal ? PyApi.ReadSlot.Decimal : PyApi.ReadSlot.DecimalTuple;
                    PythonErrorPending.Check(PyApi.ReadDecimal(slot)(obj, &record));
                    return record.ToDecimal();
                }
                case VariantKind.Guid:
                {
                    Guid value;
                    PythonErrorPending.Check(PyApi.ReadGuid(obj, (byte*)&value));
                    return value;
                }
                default:
                    throw new NotSupportedException("A value of variant kind " + arg->Kind + " is not read by this assembly.");
            }
        }

        // An item for a managed collection: None, an object, a string, a
        // Boolean, an integer within Int64 (as FromPython reads it) or a double.
        public static object ItemFromPython(VariantArg* record)
        {
            if (record == null) return null;
            switch (record->Kind)
            {
                case VariantKind.None:
                case VariantKind.Class:
                case VariantKind.Structure:
                case VariantKind.String:
                case VariantKind.Bool:
                case VariantKind.Float:
                    return FromPython(record);
                case VariantKind.Integer:
                {
                    object value = FromPython(record);
                    if (!(value is ulong)) return value;
                    if ((ulong)value <= long.MaxValue) return (long)(ulong)value;
                    throw new OverflowException("Value was either too large or too small for an Int64.");
                }
                default:
                    throw new NotSupportedException("item kind " + record->Kind + " is not kept by this collection");
            }
        }

        // A copy of the bytes of a Python buffer, read in place through a view
        // that is released on every path; null when the read failed (its
        // Python error is pending).
        public static byte[] Bytes(IntPtr obj)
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

        // ---- managed values as new Python objects ----------------------------------------

        // A member's result: what Write builds, else the wrapper registered for
        // the object's run-time type, else the object's text.
        public static IntPtr ToPython(object value)
        {
            IntPtr own = OwnValue(value);
            if (own != IntPtr.Zero) return own;
            IntPtr wrapped = IntPtr.Zero;
            // The module takes the handle over, also when it has no type for it.
            int status = PyApi.TryWriteTpo(Handles.New(value), Handles.TypeKey(value.GetType()), &wrapped);
            if (status == 1) return wrapped;
            if (status != 0) throw new PythonErrorPending();
            return Callbacks.Str(value.ToString() ?? string.Empty);
        }

        // An item a collection hands out: what Write builds, else the wrapper
        // of the module's type-object slot, which takes the new handle over
        // (a TypeError from the module for a type it has no wrapper for).
        public static IntPtr ItemToPython(object value)
        {
            IntPtr own = OwnValue(value);
            if (own != IntPtr.Zero) return own;
            return PythonErrorPending.Check(PyApi.WriteTpo(Handles.New(value), Handles.TypeKey(value.GetType())));
        }

        // The Python value of a managed one that has one of its own; an
        // ArgumentException for any other.
        public static IntPtr Write(object value)
        {
            IntPtr own = OwnValue(value);
            if (own == IntPtr.Zero) throw new ArgumentException("No write callback for a " + value.GetType().FullName + ".");
            return own;
        }

        // A new reference to the Python value of a managed one that has one of
        // its own, by its run-time type: None, a str, and the write table's
        // values (the scalars, enumerations by their underlying type, decimal,
        // DateTime, DateTimeOffset, TimeSpan and Guid). The null pointer for
        // any other object; a failed callback throws.
        static IntPtr OwnValue(object value)
        {
            if (value == null) return Callbacks.None();
            switch (Type.GetTypeCode(value.GetType()))
            {
                case TypeCode.String: return Callbacks.Str((string)value);
                case TypeCode.Boolean: return Made(PyApi.WriteBool((bool)value ? 1 : 0));
                case TypeCode.Char: return Made(PyApi.WriteChar((char)value));
                case TypeCode.SByte: return WriteInt32((sbyte)value);
                case TypeCode.Byte: return WriteInt32((byte)value);
                case TypeCode.Int16: return WriteInt32((short)value);
                case TypeCode.UInt16: return WriteInt32((ushort)value);
                case TypeCode.Int32: return WriteInt32((int)value);
                case TypeCode.UInt32: return Made(PyApi.WriteUInt32((uint)value));
                case TypeCode.Int64: return Made(PyApi.WriteInt64((long)value));
                case TypeCode.UInt64: return Made(PyApi.WriteUInt64((ulong)value));
                case TypeCode.Single: return WriteDouble((float)value);
                case TypeCode.Double: return WriteDouble((double)value);
                case TypeCode.Decimal:
                {
                    DecimalRecord record = DecimalRecord.From((decimal)value);
                    return Made(PyApi.WriteDecimal(&record));
                }
                case TypeCode.DateTime:
                {
                    DateTimeRecord record = DateTimeRecord.From((DateTime)value);
                    return Made(PyApi.WriteTwoWords(PyApi.WriteSlot.DateTime)(&record));
                }
            }
            if (value is TimeSpan) return Made(PyApi.WriteTimeSpan(((TimeSpan)value).Ticks));
            if (value is DateTimeOffset)
            {
                DateTimeRecord record = DateTimeRecord.From((DateTimeOffset)value);
                return Made(PyApi.WriteTwoWords(PyApi.WriteSlot.DateTimeOffset)(&record));
            }
            if (value is Guid)
            {
                Guid guid = (Guid)value;  // the native 16 bytes are the Guid's own layout
                return Made(PyApi.WriteGuid((byte*)&guid));
            }
            return IntPtr.Zero;
        }

        static IntPtr WriteInt32(int value) { return Made(PyApi.WriteInt32(value)); }
        static IntPtr WriteDouble(double value) { return Made(PyApi.WriteDouble(value)); }
        static IntPtr Made(IntPtr made) { return PythonErrorPending.Check(made); }
    }
}
