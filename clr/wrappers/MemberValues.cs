// Python values from managed ones and back, for the members of a generated
// wrapper assembly: a result the module takes as it comes ("ready"), and an
// argument of open type.
using System;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class MemberValues
    {
        // ---- managed values as new Python objects ------------------------------------

        // A Python object for a managed value: None for null, a str, a value
        // of the write table (an enumeration value as its number), or the
        // wrapper registered for the object's run-time type, else its text.
        public static IntPtr From(object value)
        {
            if (value == null) return Callbacks.None();
            var text = value as string;
            if (text != null) return Callbacks.Str(text);
            if (Written(value)) return ValueTables.Write(value);
            return Wrapped(value);
        }

        // Whether the write table has a callback for the value: the scalars
        // (enumerations by their underlying type), decimal, DateTime,
        // DateTimeOffset, TimeSpan and Guid.
        static bool Written(object value)
        {
            TypeCode code = Type.GetTypeCode(value.GetType());
            return (code != TypeCode.Object && code != TypeCode.DBNull) || value is TimeSpan || value is DateTimeOffset
                || value is Guid;
        }

        static IntPtr Wrapped(object value)
        {
            IntPtr handle = Handles.New(value);
            IntPtr wrapped = IntPtr.Zero;
            // The module takes the handle over, also when it has no type for it.
            int status = PyApi.TryWriteTpo(handle, Handles.TypeKey(value.GetType()), &wrapped);
            if (status == 1) return wrapped;
            if (status != 0) throw new PythonErrorPending();
            return Callbacks.Str(value.ToString() ?? string.Empty);
        }

        // ---- Python values as managed ones ------------------------------------------

        // Kinds of the module's variant converter.
        const int KindNone = 0, KindClass = 1, KindStructure = 2, KindString = 3, KindBytes = 4, KindBool = 5,
                  KindInteger = 6, KindFloat = 7, KindDecimal = 8, KindDecimalTuple = 9, KindGuid = 14;

        static int Checked(int status)
        {
            if (status == 0) throw new PythonErrorPending();
            return status;
        }

        // The managed value of an argument of open type: null for None, the
        // object behind a handle, a string, a byte array, a Boolean, an Int32
        // (Int64, UInt64 when it does not fit), a Double, a decimal or a Guid.
        // Dates, times and Python lists and tuples are not read here.
        public static object Open(VariantArg* arg)
        {
            if (arg == null) return null;
            IntPtr obj = arg->Value;
            switch (arg->Kind)
            {
                case KindNone:
                    return null;
                case KindClass:
                case KindStructure:
                    return Bridge.Target(obj);
                case KindString:
                {
                    var record = new StringArg { Length = -1 };
                    Checked(PyApi.ReadString(obj, &record));
                    return Strings.From(&record);
                }
                case KindBytes:
                {
                    byte[] bytes = ValueTables.ReadBuffer(obj);
                    if (bytes == null) throw new PythonErrorPending();
                    return bytes;
                }
                case KindBool:
                    return PyApi.ReadBool(obj) != 0;
                case KindInteger:
                {
                    long bits = 0;
                    switch (Checked(PyApi.ReadVersLong(obj, &bits)))
                    {
                        case 1: return (int)bits;
                        case 2: return bits;
                        default: return unchecked((ulong)bits);
                    }
                }
                case KindFloat:
                {
                    double number = 0;
                    Checked(PyApi.ReadDouble(obj, &number));
                    return number;
                }
                case KindDecimal:
                case KindDecimalTuple:
                {
                    var record = new DecimalRecord();
                    int slot = arg->Kind == KindDecimal ? PyApi.ReadSlot.Decimal : PyApi.ReadSlot.DecimalTuple;
                    Checked(PyApi.ReadDecimal(slot)(obj, &record));
                    return record.ToDecimal();
                }
                case KindGuid:
                {
                    var bytes = new byte[16];
                    fixed (byte* guid = bytes)
                        Checked(PyApi.ReadGuid(obj, guid));
                    return new Guid(bytes);
                }
                default:
                    throw new NotSupportedException("A value of variant kind " + arg->Kind + " is not read by this assembly.");
            }
        }
    }
}
