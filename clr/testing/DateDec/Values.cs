// "Tovrin.Testing.DateDec.Values": dates, time spans and decimals as the
// runtime's own DateTime, TimeSpan and decimal see them. Its members receive
// the exchange forms as generated wrappers pass them and render them with the
// runtime's formatting, read Python values through the read table and build
// Python values through the write table the module handed over.
using System;
using System.Globalization;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.DateDec
{
    internal static unsafe class Values
    {
        // The forms an argument of DescribeArg arrives in.
        const int FormDateTime = 0, FormDateTimeOffset = 1, FormTimeSpan = 2, FormDecimal = 3;

        const int ReadDecimal = PyApi.ReadSlot.Decimal;
        const int ReadDecimalTuple = PyApi.ReadSlot.DecimalTuple;
        const int ReadVersDateTime = PyApi.ReadSlot.VersDateTime;
        const int ReadVersDate = PyApi.ReadSlot.VersDate;
        const int ReadVersTime = PyApi.ReadSlot.VersTime;
        const int ReadTimeSpan = PyApi.ReadSlot.TimeSpan;
        const int WriteDecimal = PyApi.WriteSlot.Decimal;
        const int WriteDateTime = PyApi.WriteSlot.DateTime;
        const int WriteDateTimeOffset = PyApi.WriteSlot.DateTimeOffset;
        const int WriteTimeSpan = PyApi.WriteSlot.TimeSpan;

        // ---- the runtime's readings --------------------------------------------------

        static string DateTimeText(long word)
        {
            DateTime value = DateTimeRecord.ToDateTime(word);
            return value.ToString("yyyy-MM-dd'T'HH:mm:ss.fffffff", CultureInfo.InvariantCulture) + " " + value.Kind;
        }

        // "+hh:mm", with ":ss" and ".fffffff" only where the offset has them.
        static string OffsetText(long ticks)
        {
            TimeSpan offset = TimeSpan.FromTicks(ticks).Duration();
            string text = (ticks < 0 ? "-" : "+") + ((long)offset.TotalHours).ToString("00", CultureInfo.InvariantCulture)
                          + offset.ToString(@"\:mm", CultureInfo.InvariantCulture);
            if (offset.Ticks % TimeSpan.TicksPerMinute != 0) text += offset.ToString(@"\:ss", CultureInfo.InvariantCulture);
            if (offset.Ticks % TimeSpan.TicksPerSecond != 0) text += offset.ToString(@"\.fffffff", CultureInfo.InvariantCulture);
            return text;
        }

        static string DateTimeOffsetText(DateTimeRecord record)
        {
            return DateTimeText(record.Word) + " " + OffsetText(record.Offset);
        }

        // The constant format: [-][d.]hh:mm:ss[.fffffff]
        static string TimeSpanText(long ticks)
        {
            return TimeSpan.FromTicks(ticks).ToString("c", CultureInfo.InvariantCulture);
        }

        // The decimal with its scale; a double the record carries is shown as
        // such (managed code turns it into a decimal when it uses it).
        static string DecimalText(DecimalRecord record)
        {
            if (record.HoldsDouble) return "double:" + record.Double.ToString("G17", CultureInfo.InvariantCulture);
            return record.ToDecimal().ToString(CultureInfo.InvariantCulture);
        }

        // ---- members -------------------------------------------------------------------

        // DescribeArg(form, record): an argument as a generated wrapper passes it.
        static IntPtr DescribeArg(int form, void* record)
        {
            return Guarded.Object(() => Callbacks.Str(Describe(form, record)));
        }

        static string Describe(int form, void* record)
        {
            switch (form)
            {
                case FormDateTime: return DateTimeText(*(long*)record);
                case FormDateTimeOffset: return DateTimeOffsetText(*(DateTimeRecord*)record);
                case FormTimeSpan: return TimeSpanText(*(long*)record);
                case FormDecimal: return DecimalText(*(DecimalRecord*)record);
                default: throw new ArgumentOutOfRangeException("form");
            }
        }

        // Read(value, slot) -> "<status>|<reading>": a Python value of a known
        // kind read through the read table; null when the callback failed.
        static IntPtr Read(IntPtr value, int slot)
        {
            return Guarded.Object(() =>
            {
                int status;
                string text;
                switch (slot)
                {
                    case ReadDecimal:
                    case ReadDecimalTuple:
                    {
                        var record = new DecimalRecord();
                        status = PythonErrorPending.Check(PyApi.ReadDecimal(slot)(value, &record));
                        text = DecimalText(record);
                        break;
                    }
                    case ReadVersDateTime:
                    case ReadVersTime:
                    {
                        var record = new DateTimeRecord();
                        status = PythonErrorPending.Check(PyApi.ReadTwoWords(slot)(value, &record));
                        text = status == 2 ? DateTimeOffsetText(record) : DateTimeText(record.Word);
                        break;
                    }
                    case ReadVersDate:
                    case ReadTimeSpan:
                    {
                        long word = 0;
                        status = PythonErrorPending.Check(PyApi.ReadWord(slot)(value, &word));
                        text = slot == ReadVersDate ? DateTimeText(word) : TimeSpanText(word);
                        break;
                    }
                    default:
                        throw new ArgumentOutOfRangeException("slot");
                }
                return Callbacks.Str(status + "|" + text);
            });
        }

        // Echo(value, slot): reads a Python value through the read table into
        // the runtime's own value and builds it again through the write table,
        // as a boxed managed value handed back would be.
        static IntPtr Echo(IntPtr value, int slot)
        {
            return Guarded.Object(() => PyValues.Write(ReadValue(value, slot)));
        }

        static object ReadValue(IntPtr value, int slot)
        {
            switch (slot)
            {
                case ReadDecimal:
                case ReadDecimalTuple:
                {
                    var record = new DecimalRecord();
                    PythonErrorPending.Check(PyApi.ReadDecimal(slot)(value, &record));
                    return record.ToDecimal();
                }
                case ReadVersDateTime:
                case ReadVersTime:
                {
                    var record = new DateTimeRecord();
                    if (PythonErrorPending.Check(PyApi.ReadTwoWords(slot)(value, &record)) == 2) return record.ToDateTimeOffset();
                    return DateTimeRecord.ToDateTime(record.Word);
                }
                case ReadVersDate:
                {
                    long word = 0;
                    PythonErrorPending.Check(PyApi.ReadWord(slot)(value, &word));
                    return DateTimeRecord.ToDateTime(word);
                }
                case ReadTimeSpan:
                {
                    long ticks = 0;
                    PythonErrorPending.Check(PyApi.ReadWord(slot)(value, &ticks));
                    return new TimeSpan(ticks);
                }
                default:
                    throw new ArgumentOutOfRangeException("slot");
            }
        }

        // Make(slot, a, b, c, d): a managed value handed back through the write
        // table. A decimal is made from its four integers a to d as
        // decimal.GetBits gives them (the runtime refuses flags no decimal
        // has); DateTime results and DateTimeOffsets go as their exchange
        // records (word a, offset b), a TimeSpan as its ticks a.
        static IntPtr Make(int slot, long a, long b, long c, long d)
        {
            return Guarded.Object(() =>
            {
                switch (slot)
                {
                    case WriteDecimal:
                    {
                        var record = new DecimalRecord { Lo = (uint)a, Mid = (uint)b, Hi = (uint)c, Flags = (uint)d };
                        return PyValues.Write(record.ToDecimal());
                    }
                    case WriteDateTime:
                    case WriteDateTimeOffset:
                    {
                        var record = new DateTimeRecord { Word = a, Offset = b };
                        return PythonErrorPending.Check(PyApi.WriteTwoWords(slot)(&record));
                    }
                    case WriteTimeSpan: return PyValues.Write(new TimeSpan(a));
                    default: throw new ArgumentOutOfRangeException("slot");
                }
            });
        }
    }
}
