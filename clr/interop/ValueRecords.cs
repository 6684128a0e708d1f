// The exchange forms of the value kinds that do not cross as plain numbers,
// laid out as the modules declare them, and their real managed values.
using System;
using System.Runtime.InteropServices;

namespace Tovrin.WrpGen.Interop
{
    // A decimal as decimal.GetBits gives it: the 96-bit mantissa low to high,
    // then the flags (scale in bits 16 to 23, sign in bit 31). Flags 1 mark a
    // record that holds a double instead, which managed code converts itself.
    [StructLayout(LayoutKind.Sequential)]
    internal struct DecimalRecord
    {
        public const uint DoubleMarker = 1;

        public uint Lo;
        public uint Mid;
        public uint Hi;
        public uint Flags;

        public bool HoldsDouble { get { return Flags == DoubleMarker; } }

        public unsafe double Double
        {
            get
            {
                ulong bits = (ulong)Mid << 32 | Lo;
                return *(double*)&bits;
            }
        }

        // The decimal itself; an ArgumentException for flags no decimal has,
        // an OverflowException for a double beyond the decimal's range.
        public decimal ToDecimal()
        {
            if (HoldsDouble) return new decimal(Double);
            return new decimal(new[] { (int)Lo, (int)Mid, (int)Hi, (int)Flags });
        }

        public static DecimalRecord From(decimal value)
        {
            int[] bits = decimal.GetBits(value);
            return new DecimalRecord { Lo = (uint)bits[0], Mid = (uint)bits[1], Hi = (uint)bits[2], Flags = (uint)bits[3] };
        }
    }

    // A DateTime result or a DateTimeOffset: the DateTime word (ticks in the
    // low 62 bits, the kind in the top two) and an offset in ticks.
    [StructLayout(LayoutKind.Sequential)]
    internal struct DateTimeRecord
    {
        const ulong TicksMask = (1UL << 62) - 1;

        public long Word;
        public long Offset;

        public static long Ticks(long word) { return (long)((ulong)word & TicksMask); }

        // Kind 3 is the runtime's own mark of a local time in the hour a
        // daylight-saving change repeats: local too.
        public static DateTimeKind Kind(long word)
        {
            switch ((ulong)word >> 62)
            {
                case 0: return DateTimeKind.Unspecified;
                case 1: return DateTimeKind.Utc;
                default: return DateTimeKind.Local;
            }
        }

        // The DateTime of a word; an ArgumentOutOfRangeException for ticks
        // beyond the calendar.
        public static DateTime ToDateTime(long word)
        {
            return new DateTime(Ticks(word), Kind(word));
        }

        public static long WordOf(DateTime value)
        {
            ulong kind = value.Kind == DateTimeKind.Utc ? 1UL : value.Kind == DateTimeKind.Local ? 2UL : 0UL;
            return (long)((ulong)value.Ticks | kind << 62);
        }

        // A DateTime result: a local time carries its offset from UTC.
        public static DateTimeRecord From(DateTime value)
        {
            long offset = value.Kind == DateTimeKind.Local ? TimeZoneInfo.Local.GetUtcOffset(value).Ticks : 0;
            return new DateTimeRecord { Word = WordOf(value), Offset = offset };
        }

        // The DateTimeOffset of a record: the clock time and its offset. The
        // runtime refuses what it cannot hold (an offset that is not whole
        // minutes or beyond 14 hours, a UTC time outside the calendar).
        public DateTimeOffset ToDateTimeOffset()
        {
            return new DateTimeOffset(Ticks(Word), TimeSpan.FromTicks(Offset));
        }

        public static DateTimeRecord From(DateTimeOffset value)
        {
            return new DateTimeRecord { Word = value.Ticks, Offset = value.Offset.Ticks };
        }
    }
}
