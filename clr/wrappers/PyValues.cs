// Python values from managed ones and back, through the read and write tables
// of the callback tables a module hands over (table 0 reads, table 1 writes,
// table 3 wraps a managed object as its registered wrapper type).
using System;
using System.Runtime.InteropServices;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class PyValues
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadStringFn(IntPtr obj, StringArg* arg);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate byte ReadBoolFn(IntPtr obj);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadLongFn(IntPtr obj, long* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadDoubleFn(IntPtr obj, double* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int ReadGuidFn(IntPtr obj, byte* guid);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteBoolFn(int value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteLongFn(long value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteULongFn(ulong value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteDoubleFn(double value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteGuidFn(byte* guid);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate IntPtr WriteCharFn(ushort unit);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] delegate int TryWrapFn(IntPtr handle, ulong typeKey, IntPtr* output);

        const int ReadTable = 0, WriteTable = 1, WrapTable = 3;

        // The tables never change once handed over: each delegate is made once.
        static class Fn<T> where T : class
        {
            public static T Cached;
        }

        static T Get<T>(int table, int slot) where T : class
        {
            T fn = Fn<T>.Cached;
            if (fn == null)
            {
                fn = Marshal.GetDelegateForFunctionPointer<T>(Callbacks.StaticSlot(table, slot));
                Fn<T>.Cached = fn;
            }
            return fn;
        }

        static IntPtr Made(IntPtr result)
        {
            if (result == IntPtr.Zero) throw new PythonErrorPending();
            return result;
        }

        // ---- managed values as new Python objects ------------------------------------

        // A Python object for a managed value the module takes as it comes:
        // None for null, str, bool, int (an enumeration value too: its number),
        // float, uuid.UUID, a one-character str; any other object as the
        // wrapper registered for its run-time type, else as its text.
        public static IntPtr From(object value)
        {
            if (value == null) return Callbacks.None();
            var text = value as string;
            if (text != null) return Callbacks.Str(text);
            if (value is bool) return Made(Get<WriteBoolFn>(WriteTable, 1)((bool)value ? 1 : 0));
            if (value is Enum) value = Convert.ChangeType(value, Enum.GetUnderlyingType(value.GetType()));
            switch (Type.GetTypeCode(value.GetType()))
            {
                case TypeCode.SByte:
                case TypeCode.Int16:
                case TypeCode.Int32:
                case TypeCode.Int64:
                    return Made(Get<WriteLongFn>(WriteTable, 4)(Convert.ToInt64(value)));
                case TypeCode.Byte:
                case TypeCode.UInt16:
                case TypeCode.UInt32:
                case TypeCode.UInt64:
                    return Made(Get<WriteULongFn>(WriteTable, 5)(Convert.ToUInt64(value)));
                case TypeCode.Single:
                case TypeCode.Double:
                    return Made(Get<WriteDoubleFn>(WriteTable, 6)(Convert.ToDouble(value)));
                case TypeCode.Char:
                    return Made(Get<WriteCharFn>(WriteTable, 12)((char)value));
            }
            if (value is Guid)
            {
                byte[] bytes = ((Guid)value).ToByteArray();
                fixed (byte* guid = bytes)
                    return Made(Get<WriteGuidFn>(WriteTable, 11)(guid));
            }
            return Wrapped(value);
        }

        static IntPtr Wrapped(object value)
        {
            IntPtr handle = Handles.New(value);
            IntPtr wrapped = IntPtr.Zero;
            // The module takes the handle over, also when it has no type for it.
            int status = Get<TryWrapFn>(WrapTable, 0)(handle, Handles.TypeKey(value.GetType()), &wrapped);
            if (status == 1) return wrapped;
            if (status != 0) throw new PythonErrorPending();
            return Callbacks.Str(value.ToString() ?? string.Empty);
        }

        // ---- Python values as managed ones ------------------------------------------

        // Kinds of the module's variant converter.
        const int KindNone = 0, KindClass = 1, KindStructure = 2, KindString = 3, KindBool = 5, KindInteger = 6,
                  KindFloat = 7, KindUuid = 14;

        // The managed value of an argument of open type: null for None, the
        // object behind a handle, a string, a Boolean, an Int32 (Int64, UInt64
        // when it does not fit), a Double or a Guid. Other kinds are not read
        // by this assembly.
        public static object Open(VariantArg* arg)
        {
            if (arg == null) return null;
            switch (arg->Kind)
            {
                case KindNone:
                    return null;
                case KindClass:
                case KindStructure:
                    return Bridge.Target(arg->Value);
                case KindString:
                {
                    var record = new StringArg { Length = -1 };
                    if (Get<ReadStringFn>(ReadTable, 0)(arg->Value, &record) == 0) throw new PythonErrorPending();
                    return Strings.From(&record);
                }
                case KindBool:
                    return Get<ReadBoolFn>(ReadTable, 1)(arg->Value) != 0;
                case KindInteger:
                {
                    long bits = 0;
                    switch (Get<ReadLongFn>(ReadTable, 2)(arg->Value, &bits))
                    {
                        case 1: return (int)bits;
                        case 2: return bits;
                        case 3: return unchecked((ulong)bits);
                        default: throw new PythonErrorPending();
                    }
                }
                case KindFloat:
                {
                    double number = 0;
                    if (Get<ReadDoubleFn>(ReadTable, 3)(arg->Value, &number) == 0) throw new PythonErrorPending();
                    return number;
                }
                case KindUuid:
                {
                    byte[] bytes = new byte[16];
                    fixed (byte* guid = bytes)
                        if (Get<ReadGuidFn>(ReadTable, 10)(arg->Value, guid) == 0) throw new PythonErrorPending();
                    return new Guid(bytes);
                }
                default:
                    throw new NotSupportedException("A value of variant kind " + arg->Kind + " is not read by this assembly.");
            }
        }
    }
}
