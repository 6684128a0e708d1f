// The file-object members of "Tovrin.Testing.Tables.Driver", and the round
// trips through the read, write and type-object tables.
using System;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Tables
{
    internal static unsafe partial class Driver
    {
        // The managed buffer the stream members lend: it outlives the calls,
        // so a file object that kept what it was lent could be caught writing
        // into it later.
        static byte[] s_buffer = new byte[0];

        // Writes from the managed buffer, then reuses it as managed code would.
        static int RawWrite(IntPtr file, byte* data, int count)
        {
            return Guarded.Run(() =>
            {
                s_buffer = new byte[Math.Max(count, 0)];
                for (int i = 0; i < s_buffer.Length; ++i) s_buffer[i] = data[i];
                int code;
                fixed (byte* lent = s_buffer) code = PyApi.RawWrite(file, lent, count);
                for (int i = 0; i < s_buffer.Length; ++i) s_buffer[i] = 0xEE;
                return code;
            }, -1);
        }

        // Reads into the managed buffer, first filled with 0xCC so that bytes
        // the callback did not report are seen untouched.
        static int RawRead(IntPtr file, int count)
        {
            return Guarded.Run(() =>
            {
                s_buffer = new byte[Math.Max(count, 0)];
                for (int i = 0; i < s_buffer.Length; ++i) s_buffer[i] = 0xCC;
                fixed (byte* lent = s_buffer) return PyApi.RawRead(file, lent, count);
            }, -1);
        }

        // The managed buffer as it is now.
        static IntPtr PeekManaged()
        {
            return Guarded.Object(() => Callbacks.Bytes(s_buffer, s_buffer.Length));
        }

        static int RawWriteByte(IntPtr f, int value) { return Guarded.Run(() => PyApi.RawWriteByte(f, value), -1); }
        static int RawReadByte(IntPtr f) { return Guarded.Run(() => PyApi.RawReadByte(f), -1); }
        static int RawFlush(IntPtr f) { return Guarded.Run(() => PyApi.RawFlush(f), -1); }
        static int RawReadable(IntPtr f) { return Guarded.Run(() => PyApi.RawReadable(f), -1); }
        static int RawWritable(IntPtr f) { return Guarded.Run(() => PyApi.RawWritable(f), -1); }
        static int RawSeekable(IntPtr f) { return Guarded.Run(() => PyApi.RawSeekable(f), -1); }
        static long RawTell(IntPtr f) { return Guarded.Run(() => PyApi.RawTell(f), -1L); }
        static long RawLength(IntPtr f) { return Guarded.Run(() => PyApi.RawLength(f), -1L); }
        static long RawSeek(IntPtr f, long offset, int origin) { return Guarded.Run(() => PyApi.RawSeek(f, offset, origin), -1L); }

        static void RawClose(IntPtr file)
        {
            Guarded.Run(() => PyApi.RawClose(file));
        }

        // Stream.CopyTo: chunks read from one file object and written to the
        // other until a read gives 0; partial writes are continued. The count
        // copied, or a managed exception.
        static IntPtr CopyStream(IntPtr source, IntPtr target, int chunk)
        {
            return Guarded.Object(() =>
            {
                var buffer = new byte[Math.Max(chunk, 1)];
                long total = 0;
                fixed (byte* data = buffer)
                {
                    for (;;)
                    {
                        int got = PyApi.RawRead(source, data, buffer.Length);
                        if (got < 0) return RaisePythonError(IntPtr.Zero);
                        if (got == 0) break;
                        for (int done = 0; done < got;)
                        {
                            int put = PyApi.RawWrite(target, data + done, got - done);
                            if (put < 0) return RaisePythonError(IntPtr.Zero);
                            if (put == 0) throw new System.IO.IOException("the target accepted no bytes");
                            done += put;
                        }
                        total += got;
                    }
                }
                return PythonErrorPending.Check(PyApi.WriteInt64(total));
            });
        }

        // ---- read, write and type-object tables ----------------------------------------

        const int CharRoundTrip = 100;

        // Reads a value through the read slot of its kind and builds it again
        // through the matching write slot (strings through the str builder;
        // the first code unit of a string also through the char slot). Zero
        // with the failure of either callback pending.
        static IntPtr RoundTrip(IntPtr value, int readSlot)
        {
            return Guarded.Object(() =>
            {
                switch (readSlot)
                {
                    case 0:
                    case CharRoundTrip:
                    {
                        var text = new StringArg { Length = -1 };
                        if (PyApi.ReadString(value, &text) == 0) return IntPtr.Zero;
                        string units = Strings.From(&text);
                        if (readSlot == 0) return Callbacks.Str(units);
                        return PyApi.WriteChar(units.Length == 0 ? (char)0 : units[0]);
                    }
                    case 1:
                        return PyApi.WriteBool(PyApi.ReadBool(value));
                    case 2:
                    {
                        long bits = 0;
                        switch (PyApi.ReadVersLong(value, &bits))
                        {
                            case 1: return PyApi.WriteInt32((int)bits);
                            case 2: return PyApi.WriteInt64(bits);
                            case 3: return PyApi.WriteUInt64((ulong)bits);
                            default: return IntPtr.Zero;
                        }
                    }
                    case 3:
                    {
                        double number = 0;
                        if (PyApi.ReadDouble(value, &number) == 0) return IntPtr.Zero;
                        return PyApi.WriteDouble(number);
                    }
                    case 4:
                    case 5:
                    {
                        var record = new DecimalRecord();
                        if (PyApi.ReadDecimal(readSlot)(value, &record) == 0) return IntPtr.Zero;
                        return PyApi.WriteDecimal(&record);
                    }
                    case 6:
                    case 8:
                    {
                        var record = new DateTimeRecord();
                        int kind = PyApi.ReadTwoWords(readSlot)(value, &record);
                        if (kind == 0) return IntPtr.Zero;
                        return PyApi.WriteTwoWords(kind == 2 ? PyApi.WriteSlot.DateTimeOffset : PyApi.WriteSlot.DateTime)(&record);
                    }
                    case 7:
                    {
                        var record = new DateTimeRecord();
                        if (PyApi.ReadWord(7)(value, &record.Word) == 0) return IntPtr.Zero;
                        return PyApi.WriteTwoWords(PyApi.WriteSlot.DateTime)(&record);
                    }
                    case 9:
                    {
                        long ticks = 0;
                        if (PyApi.ReadWord(9)(value, &ticks) == 0) return IntPtr.Zero;
                        return PyApi.WriteTimeSpan(ticks);
                    }
                    case 10:
                    {
                        byte* guid = stackalloc byte[16];
                        if (PyApi.ReadGuid(value, guid) == 0) return IntPtr.Zero;
                        return PyApi.WriteGuid(guid);
                    }
                    default:
                        throw new ArgumentOutOfRangeException(null, "no such read slot");
                }
            });
        }

        // Wraps a new object of a type no module registered, through the write
        // table's type-object slot (`trySlot` 0) or the type-object table (1).
        // Either way the handle passes to the callback, which releases it when
        // it makes no wrapper.
        static IntPtr WriteUnknownTpo(int trySlot, int* code)
        {
            return Guarded.Object(() =>
            {
                var made = new Unregistered();
                ulong key = Handles.TypeKey(made.GetType());
                if (trySlot == 0)
                {
                    PyApi.WriteTpoFn write = PyApi.WriteTpo;
                    *code = 0;
                    return write(Handles.New(made), key);
                }
                PyApi.TryWriteTpoFn tryWrite = PyApi.TryWriteTpo;
                IntPtr output = IntPtr.Zero;
                *code = tryWrite(Handles.New(made), key, &output);
                return output;
            });
        }
    }
}
