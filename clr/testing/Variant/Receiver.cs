// "Tovrin.Testing.Variant.Receiver": members that take open-typed, nullable
// and by-reference arguments and read them into the runtime's own values: the
// argument record by its own declaration, Python values as a generated
// member reads an open-typed argument (PyValues) and, for the kinds it leaves
// out, through the read table; results built through the write table. What a
// member read is told back as text, so a test sees the value from this side
// of the border.
using System;
using System.Globalization;
using System.Text;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Variant
{
    // Objects of a class and of a structure, for the handle kinds.
    internal sealed class Sample
    {
    }

    internal struct Point
    {
        public int X;
        public int Y;
    }

    internal static unsafe class Receiver
    {
        // What one reading gave: its text and the value rebuilt as a new
        // Python object. A failed callback throws PythonErrorPending, its
        // Python error left for the caller.
        struct Reading
        {
            public string Text;
            public IntPtr Value;
        }

        static Reading Read(string text, object value)
        {
            return new Reading { Text = text, Value = PyValues.Write(value) };
        }

        static string Hex(byte[] bytes)
        {
            var text = new StringBuilder(bytes.Length * 2);
            foreach (byte b in bytes) text.Append(b.ToString("x2", CultureInfo.InvariantCulture));
            return text.ToString();
        }

        static Reading ReadArgument(VariantArg* arg)
        {
            if (arg == null) throw new ArgumentNullException();
            IntPtr obj = arg->Value;
            switch (arg->Kind)
            {
                case VariantKind.None: return Read("None", null);
                case VariantKind.Class:
                case VariantKind.Structure:
                {
                    object target = Bridge.Target(obj);
                    return Read((arg->Kind == VariantKind.Class ? "class " : "structure ") + target.GetType().FullName, null);
                }
                case VariantKind.String:
                {
                    var text = new StringArg { Length = -1 };
                    PythonErrorPending.Check(PyApi.ReadString(obj, &text));
                    string value = Strings.From(&text);
                    return new Reading { Text = "String(" + text.Width + "):" + value, Value = Callbacks.Str(value) };
                }
                case VariantKind.Bytes:
                {
                    var bytes = (byte[])PyValues.FromPython(arg);
                    return new Reading { Text = "Bytes(" + bytes.Length + "):" + Hex(bytes), Value = Callbacks.Bytes(bytes, bytes.Length) };
                }
                // As an open-typed argument of a generated member reads them.
                case VariantKind.Bool:
                case VariantKind.Integer:
                case VariantKind.Float:
                case VariantKind.Decimal:
                case VariantKind.DecimalTuple:
                case VariantKind.Guid:
                {
                    object value = PyValues.FromPython(arg);
                    return Read(Describe(value), value);
                }
                case VariantKind.DateTime:
                case VariantKind.Time:
                {
                    var record = new DateTimeRecord();
                    int slot = arg->Kind == VariantKind.DateTime ? PyApi.ReadSlot.VersDateTime : PyApi.ReadSlot.VersTime;
                    if (PythonErrorPending.Check(PyApi.ReadTwoWords(slot)(obj, &record)) == 2)
                    {
                        DateTimeOffset value = record.ToDateTimeOffset();
                        return Read("DateTimeOffset:" + value.Ticks + "," + value.Offset.Ticks, value);
                    }
                    return DateTimeReading(DateTimeRecord.ToDateTime(record.Word));
                }
                case VariantKind.Date:
                {
                    long word = 0;
                    PythonErrorPending.Check(PyApi.ReadWord(PyApi.ReadSlot.VersDate)(obj, &word));
                    return DateTimeReading(DateTimeRecord.ToDateTime(word));
                }
                case VariantKind.TimeDelta:
                {
                    long ticks = 0;
                    PythonErrorPending.Check(PyApi.ReadWord(PyApi.ReadSlot.TimeSpan)(obj, &ticks));
                    var value = new TimeSpan(ticks);
                    return Read("TimeSpan:" + value.Ticks, value);
                }
                // The Python object itself comes back: the list and sequence
                // callbacks are what managed code would read it further with.
                case VariantKind.List:
                case VariantKind.Tuple:
                    Callbacks.IncRef(obj);
                    return new Reading { Text = arg->Kind == VariantKind.List ? "List" : "Tuple", Value = obj };
                default:
                    throw new ArgumentException("unknown variant kind " + arg->Kind);
            }
        }

        // A value of the runtime's own by its type: an integer as Int32,
        // Int64 or UInt64, a decimal as its four words.
        static string Describe(object value)
        {
            if (value is bool) return (bool)value ? "Boolean:true" : "Boolean:false";
            if (value is double) return "Double:" + ((double)value).ToString("G17", CultureInfo.InvariantCulture);
            if (value is Guid) return "Guid:" + Hex(((Guid)value).ToByteArray());
            if (value is decimal)
            {
                int[] bits = decimal.GetBits((decimal)value);
                return string.Format(CultureInfo.InvariantCulture, "Decimal:{0},{1},{2},{3:x8}",
                                     (uint)bits[0], (uint)bits[1], (uint)bits[2], (uint)bits[3]);
            }
            return value.GetType().Name + ":" + Convert.ToString(value, CultureInfo.InvariantCulture);
        }

        static Reading DateTimeReading(DateTime value)
        {
            return Read("DateTime:" + DateTimeRecord.WordOf(value), value);
        }

        // Decode(value, out text, out value): 1 with both outs set (new
        // references), 0 on failure with the outs untouched.
        static int Decode(VariantArg* arg, IntPtr* textOut, IntPtr* valueOut)
        {
            return Guarded.Run(() =>
            {
                Reading reading = ReadArgument(arg);
                IntPtr text;
                try
                {
                    text = Callbacks.Str(reading.Text);
                }
                catch (Exception)
                {
                    Callbacks.DecRef(reading.Value);
                    throw;
                }
                *textOut = text;
                *valueOut = reading.Value;
                return 1;
            }, 0);
        }

        // A nullable Int32 property: the setter receives the has-value flag
        // beside the value; the getter reports the flag through its out argument.
        static int? s_nullable;

        static void SetNullableInt32(int hasValue, int value)
        {
            s_nullable = hasValue != 0 ? value : (int?)null;
        }

        static int GetNullableInt32(int* hasValue)
        {
            int? value = s_nullable;
            *hasValue = value.HasValue ? 1 : 0;
            return value.GetValueOrDefault();
        }

        // GetValue(fieldName, ref fieldValue): the output is the field name
        // and what came in; an empty field name finds nothing (false, output None).
        static byte GetValue(StringArg* fieldName, VariantArg* fieldValue, IntPtr* output)
        {
            return Guarded.Run(() =>
            {
                string seen = "default";
                if (fieldValue == null || fieldValue->Kind != VariantKind.None || fieldValue->Value != IntPtr.Zero)
                {
                    Reading reading = ReadArgument(fieldValue);
                    Callbacks.DecRef(reading.Value);
                    seen = reading.Text;
                }
                string name = Strings.From(fieldName) ?? string.Empty;
                if (name.Length == 0)
                {
                    *output = Callbacks.None();
                    return (byte)0;
                }
                *output = Callbacks.Str(name + "=" + seen);
                return (byte)1;
            }, (byte)0);
        }
    }
}
