// "Tovrin.Testing.Conv.Managed": what the runtime itself does with the values
// that cross: parameters of every integer width, checked arithmetic and its
// exceptions, the bits of floating-point values, a Guid's own text, and text
// encoded by the runtime. The stand-in has no such type: only a real runtime
// answers these.
using System;
using System.Text;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Conv
{
    internal static unsafe class Managed
    {
        // Parameters of the narrow widths, handed back by their value.
        static IntPtr EchoSByte(sbyte value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoByte(byte value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoInt16(short value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoUInt16(ushort value) { return Guarded.Object(() => PyValues.Write(value)); }

        // A checked conversion of `value` to the integer type of `typeCode`
        // (a System.TypeCode, SByte to UInt64): the value back, or the
        // runtime's OverflowException.
        static IntPtr Narrow(int typeCode, long value)
        {
            return Guarded.Object(() =>
            {
                switch ((TypeCode)typeCode)
                {
                    case TypeCode.SByte: return PyValues.Write(checked((sbyte)value));
                    case TypeCode.Byte: return PyValues.Write(checked((byte)value));
                    case TypeCode.Int16: return PyValues.Write(checked((short)value));
                    case TypeCode.UInt16: return PyValues.Write(checked((ushort)value));
                    case TypeCode.Int32: return PyValues.Write(checked((int)value));
                    case TypeCode.UInt32: return PyValues.Write(checked((uint)value));
                    case TypeCode.Int64: return PyValues.Write(value);
                    case TypeCode.UInt64: return PyValues.Write(checked((ulong)value));
                    default: throw new ArgumentOutOfRangeException("typeCode");
                }
            });
        }

        // Integer division: DivideByZeroException for 0, OverflowException
        // for the one quotient that does not fit.
        static IntPtr Divide(long dividend, long divisor)
        {
            return Guarded.Object(() => PyValues.Write(dividend / divisor));
        }

        // The first UTF-16 unit: NullReferenceException for None,
        // IndexOutOfRangeException for the empty string.
        static IntPtr FirstUnit(StringArg* text)
        {
            return Guarded.Object(() => PyValues.Write(Strings.From(text)[0]));
        }

        static IntPtr DoubleBits(double value)
        {
            return Guarded.Object(() => PyValues.Write((ulong)BitConverter.DoubleToInt64Bits(value)));
        }

        static IntPtr SingleBits(float value)
        {
            return Guarded.Object(() =>
            {
                float local = value;  // a captured parameter has no fixed address
                return PyValues.Write(*(uint*)&local);
            });
        }

        static IntPtr GuidText(Guid* guid)
        {
            return Guarded.Object(() => Callbacks.Str(guid->ToString()));
        }

        // FormatException for text that is no Guid.
        static IntPtr ParseGuid(StringArg* text)
        {
            return Guarded.Object(() => PyValues.Write(Guid.Parse(Strings.From(text))));
        }

        // The runtime's UTF-8: a lone surrogate becomes U+FFFD.
        static IntPtr Utf8(StringArg* text)
        {
            return Guarded.Object(() =>
            {
                byte[] bytes = Encoding.UTF8.GetBytes(Strings.From(text));
                return Callbacks.Bytes(bytes, bytes.Length);
            });
        }
    }
}
