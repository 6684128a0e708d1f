// "Tovrin.Testing.Conv.Scalars": members that take every scalar, string,
// bytes and Guid exchange form as real managed values and hand them back
// through the module's builders and write callbacks, and members that read
// Python objects through its read and buffer callbacks. A Python failure
// inside a callback comes back as a PythonError carrying its text.
using System;
using System.Runtime.InteropServices;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Conv
{
    internal static unsafe class Scalars
    {
        // Only the test assembly takes the tables this way; a module hands
        // them over through its exchange host. Their layout is the same.
        static void SetCallbackTables(IntPtr tables)
        {
            PyApi.SetStaticTables(tables);
        }

        // ---- values handed back through the builders and write callbacks ----

        static IntPtr EchoString(StringArg* text)
        {
            return Guarded.Object(() =>
            {
                string value = Strings.From(text);  // width 4 code points become surrogate pairs here
                return value == null ? Callbacks.None() : Callbacks.Str(value);
            });
        }

        static int Utf16Length(StringArg* text)
        {
            return Guarded.Run(() =>
            {
                string value = Strings.From(text);
                return value == null ? -1 : value.Length;
            }, 0);
        }

        static IntPtr EchoUnraisable(StringArg* text)
        {
            return Guarded.Object(() => Callbacks.UnraisableStr(Strings.From(text) ?? string.Empty));
        }

        static IntPtr EchoU16Holder(StringArg* text)
        {
            return Guarded.Object(() => Callbacks.U16Holder(Strings.From(text) ?? string.Empty));
        }

        static IntPtr EchoBytes(BytesArg* bytes)
        {
            return Guarded.Object(() =>
            {
                if (bytes->Length < 0) return Callbacks.None();
                var copy = new byte[bytes->Length];
                if (copy.Length > 0) Marshal.Copy((IntPtr)bytes->Data, copy, 0, copy.Length);
                return Callbacks.Bytes(copy, copy.Length);
            });
        }

        static IntPtr EchoBool(byte value) { return Guarded.Object(() => PyValues.Write(value != 0)); }
        static IntPtr EchoChar(ushort unit) { return Guarded.Object(() => PyValues.Write((char)unit)); }
        static IntPtr EchoInt32(int value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoUInt32(uint value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoInt64(long value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoUInt64(ulong value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoDouble(double value) { return Guarded.Object(() => PyValues.Write(value)); }
        static IntPtr EchoSingle(float value) { return Guarded.Object(() => PyValues.Write(value)); }

        // The native 16 bytes are the Guid's own layout.
        static IntPtr EchoGuid(Guid* guid) { return Guarded.Object(() => PyValues.Write(*guid)); }

        // ---- Python objects read through the read and buffer callbacks ----------

        static IntPtr ReadString(IntPtr obj)
        {
            return Guarded.Object(() =>
            {
                var text = new StringArg { Length = -1 };
                if (PyApi.ReadString(obj, &text) == 0) throw PythonError.Take();
                return Callbacks.Str(Strings.From(&text) ?? string.Empty);
            });
        }

        static IntPtr ReadBool(IntPtr obj)
        {
            return Guarded.Object(() => PyValues.Write(PyApi.ReadBool(obj) != 0));
        }

        // The value comes back as the managed type the read callback chose,
        // which is also reported.
        static IntPtr ReadVersLong(IntPtr obj, int* kind)
        {
            return Guarded.Object(() =>
            {
                long bits = 0;
                *kind = PyApi.ReadVersLong(obj, &bits);
                switch (*kind)
                {
                    case 1: return PyValues.Write((int)bits);
                    case 2: return PyValues.Write(bits);
                    case 3: return PyValues.Write((ulong)bits);
                    default: throw PythonError.Take();
                }
            });
        }

        static IntPtr ReadDouble(IntPtr obj)
        {
            return Guarded.Object(() =>
            {
                double value = 0;
                if (PyApi.ReadDouble(obj, &value) == 0) throw PythonError.Take();
                return PyValues.Write(value);
            });
        }

        static IntPtr ReadGuid(IntPtr obj)
        {
            return Guarded.Object(() =>
            {
                Guid value;
                if (PyApi.ReadGuid(obj, (byte*)&value) == 0) throw PythonError.Take();
                return PyValues.Write(value);
            });
        }

        static IntPtr ReadBuffer(IntPtr obj)
        {
            return Guarded.Object(() =>
            {
                byte[] bytes = PyValues.Bytes(obj);
                if (bytes == null) throw PythonError.Take();
                return Callbacks.Bytes(bytes, bytes.Length);
            });
        }

        static int BufferViewSize()
        {
            return Guarded.Run(() => PyApi.BufferViewSize(), 0);
        }

        // ---- the error bridge -----------------------------------------------------

        // Reports a managed exception by its two texts; None for either passes
        // a null object.
        static void Raise(StringArg* typeName, StringArg* message)
        {
            Guarded.Run(() => Callbacks.RaiseManaged(Strings.From(typeName), Strings.From(message)));
        }

        // Calls catch-and-clear once: the text it delivered (or None), its
        // result, and whether the outputs were left alone.
        static IntPtr CatchAndClear(int* result, byte* outputsUntouched)
        {
            return Guarded.Object(() =>
            {
                var catchAndClear = Callbacks.CatchAndClearCallback;
                if (catchAndClear == null) throw new InvalidOperationException("callback table not handed over");
                var sentinel = new IntPtr(0x5EB7);
                IntPtr holder = sentinel;
                var view = new StringArg { Length = -7, Width = -7, Data = (void*)sentinel };
                *result = catchAndClear(&holder, &view);
                *outputsUntouched = (byte)(holder == sentinel && view.Length == -7 && view.Width == -7
                                           && view.Data == (void*)sentinel ? 1 : 0);
                if (*result != 0) return Callbacks.None();
                try
                {
                    return Callbacks.Str(Strings.From(&view));  // the view lives as long as the holder
                }
                finally
                {
                    Callbacks.DecRef(holder);
                }
            });
        }
    }
}
