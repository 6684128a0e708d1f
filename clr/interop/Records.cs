// The records native code passes to and receives from the members, laid out
// as the modules declare them.
using System;
using System.Runtime.InteropServices;

namespace Tovrin.WrpGen.Interop
{
    // A Python string as the modules describe it: `Length` code points of the
    // string's own storage, `Width` bytes each; length -1 stands for None.
    [StructLayout(LayoutKind.Sequential)]
    internal unsafe struct StringArg
    {
        public int Length;
        public int Width;
        public void* Data;
    }

    // An argument of an open kind: what `Kind` says `Value` is.
    [StructLayout(LayoutKind.Sequential)]
    internal struct VariantArg
    {
        public const int ClassHandle = 0;   // a handle of a class object; null stands for None
        public const int StructHandle = 1;  // a handle of a boxed structure
        public const int PyObject = 2;      // a Python object, borrowed for the call
        public const int PySequence = 3;    // a Python sequence, borrowed for the call

        public int Kind;
        public IntPtr Value;
    }

    // What the module's variant converter made of a Python value it hands to
    // managed code in a VariantArg (an open-typed argument; an item of a
    // Python list, sequence or iterator): the class and structure kinds carry
    // a handle, the others the Python object itself.
    internal static class VariantKind
    {
        public const int None = 0, Class = 1, Structure = 2, String = 3, Bytes = 4, Bool = 5, Integer = 6, Float = 7,
                         Decimal = 8, DecimalTuple = 9, DateTime = 10, Date = 11, Time = 12, TimeDelta = 13, Guid = 14,
                         List = 15, Tuple = 16;
    }

    // A bytes-like argument lent for the call: length -1 stands for None.
    [StructLayout(LayoutKind.Sequential)]
    internal unsafe struct BytesArg
    {
        public int BufferHeld;
        public int Length;
        public void* Data;
    }

    // An interface or abstract result: the handle and the key of its run-time type.
    [StructLayout(LayoutKind.Sequential)]
    internal struct ObjectOutArg
    {
        public IntPtr Handle;
        public ulong TypeKey;
    }

    // A collection element handed out: a class handle, a structure, or a
    // Python object, with the key of the element's run-time type.
    [StructLayout(LayoutKind.Sequential)]
    internal struct CollectionArg
    {
        public const int ClassHandle = 0;
        public const int StructHandle = 1;
        public const int PyObject = 2;

        public int Kind;
        public IntPtr Value;
        public ulong TypeKey;
    }
}
