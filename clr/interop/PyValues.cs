// Items across the border: managed values read from the records of the
// module's variant converter, and Python values built from managed ones
// through its write callbacks.
using System;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class PyValues
    {
        // Kinds of the module's variant converter that a collection keeps.
        const int KindNone = 0, KindClass = 1, KindStructure = 2, KindString = 3, KindBool = 5, KindInteger = 6,
                  KindFloat = 7;

        // The managed value of a variant record: null for None, the object of
        // a wrapper, or a string, bool, integer (Int32 where it fits, else
        // Int64) or double read through the read callbacks.
        public static object FromVariant(VariantArg* record)
        {
            if (record == null) return null;
            switch (record->Kind)
            {
                case KindNone:
                    return null;
                case KindClass:
                case KindStructure:
                    return Bridge.Target(record->Value);
                case KindString:
                {
                    var text = new StringArg { Length = -1 };
                    if (PyApi.ReadString(record->Value, &text) != 1) throw new PythonErrorPending();
                    return Strings.From(&text);
                }
                case KindBool:
                    return PyApi.ReadBool(record->Value) != 0;
                case KindInteger:
                {
                    long bits = 0;
                    switch (PyApi.ReadVersLong(record->Value, &bits))
                    {
                        case 1: return (int)bits;
                        case 2: return bits;
                        case 3:
                            if (bits >= 0) return bits;
                            throw new OverflowException("Value was either too large or too small for an Int64.");
                        default: throw new PythonErrorPending();
                    }
                }
                case KindFloat:
                {
                    double value = 0;
                    if (PyApi.ReadDouble(record->Value, &value) != 1) throw new PythonErrorPending();
                    return value;
                }
                default:
                    throw new NotSupportedException("item kind " + record->Kind + " is not kept by this collection");
            }
        }

        // A new reference to the Python value of a managed one. Numbers (an
        // enumeration's value included), text, truth values, dates, times and
        // GUIDs become Python's own; any other object is wrapped by the
        // module's type-object callback, which takes its new handle over.
        public static IntPtr ToPython(object value)
        {
            if (value == null) return Callbacks.None();
            string text = value as string;
            if (text != null) return Callbacks.Str(text);
            IntPtr made;
            switch (Type.GetTypeCode(value.GetType()))
            {
                case TypeCode.Boolean: made = PyApi.WriteBool((bool)value ? 1 : 0); break;
                case TypeCode.Char: made = PyApi.WriteChar((char)value); break;
                case TypeCode.SByte:
                case TypeCode.Int16:
                case TypeCode.Int32: made = PyApi.WriteInt32(Convert.ToInt32(value)); break;
                case TypeCode.Byte:
                case TypeCode.UInt16:
                case TypeCode.UInt32: made = PyApi.WriteUInt32(Convert.ToUInt32(value)); break;
                case TypeCode.Int64: made = PyApi.WriteInt64((long)value); break;
                case TypeCode.UInt64: made = PyApi.WriteUInt64((ulong)value); break;
                case TypeCode.Single:
                case TypeCode.Double: made = PyApi.WriteDouble(Convert.ToDouble(value)); break;
                case TypeCode.Decimal:
                {
                    DecimalRecord record = DecimalRecord.From((decimal)value);
                    made = PyApi.WriteDecimal(&record);
                    break;
                }
                case TypeCode.DateTime:
                    return ValueTables.Write(value);
                default:
                    if (value is TimeSpan || value is DateTimeOffset || value is Guid) return ValueTables.Write(value);
                    made = PyApi.WriteTpo(Handles.New(value), Handles.TypeKey(value.GetType()));
                    break;
            }
            if (made == IntPtr.Zero) throw new PythonErrorPending();
            return made;
        }
    }
}
