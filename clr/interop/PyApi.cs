// The slots of the callback tables the module handed over, as delegates: the
// only way managed code reads and changes the Python objects it is given.
// Each slot has one signature; its delegate is made once per address.
using System;
using System.Runtime.InteropServices;
using System.Threading;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class PyApi
    {
        // Tables, in the order the module hands them over.
        public const int ReadTable = 0, WriteTable = 1, BufferTable = 2, TpoTable = 3, IterTable = 4, UcolTable = 5,
                         OlistTable = 6, OseqTable = 7, RawIoTable = 8;

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadStringFn(IntPtr o, StringArg* text);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate byte ReadBoolFn(IntPtr o);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadLongFn(IntPtr o, long* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadDoubleFn(IntPtr o, double* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadRecordFn(IntPtr o, void* record);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteTpoFn(IntPtr handle, ulong typeKey);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteInt32Fn(int value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteUInt32Fn(uint value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteInt64Fn(long value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteUInt64Fn(ulong value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteDoubleFn(double value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteDecimalFn(int* bits);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteCharFn(ushort unit);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteRecordFn(void* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int TryWriteTpoFn(IntPtr handle, ulong typeKey, IntPtr* made);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IterNextFn(IntPtr iterator, IntPtr* item, VariantArg* record);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int LengthFn(IntPtr o);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IndexFn(IntPtr o, int index);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr NewRefFn(IntPtr o);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate long LongLengthFn(IntPtr o);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr* CreateFastListFn(int count, IntPtr* list);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr* CreateFastLongListFn(long count, IntPtr* list);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int UnicodeBytesFn(IntPtr o, IntPtr* bytes, int* units, IntPtr* data);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void SetFastItemFn(IntPtr* items, int index, IntPtr item);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ListGetItemFn(IntPtr list, int index, VariantArg* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int IndexItemFn(IntPtr list, int index, IntPtr item);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ItemFn(IntPtr target, IntPtr item);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int SeqGetItemFn(IntPtr sequence, int index, IntPtr* item, VariantArg* record);

        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int RawTransferFn(IntPtr file, byte* data, int count);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int RawWriteByteFn(IntPtr file, int value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate long RawSeekFn(IntPtr file, long offset, int origin);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate long RawLongFn(IntPtr file);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void RawCloseFn(IntPtr file);

        // ---- read table ---------------------------------------------------------
        public static ReadStringFn ReadString { get { return Slot<ReadStringFn>(ReadTable, 0); } }
        public static ReadBoolFn ReadBool { get { return Slot<ReadBoolFn>(ReadTable, 1); } }
        public static ReadLongFn ReadVersLong { get { return Slot<ReadLongFn>(ReadTable, 2); } }
        public static ReadDoubleFn ReadDouble { get { return Slot<ReadDoubleFn>(ReadTable, 3); } }
        // The slots from 4 on read into a record of their kind: decimal and
        // decimal tuple (4 and 5), date-time (6), date (7), time (8), time
        // span (9), GUID (10).
        public static ReadRecordFn ReadRecord(int slot) { return Slot<ReadRecordFn>(ReadTable, slot); }

        // ---- write table: each returns a new reference, or null with the error set
        public static WriteTpoFn WriteTpo { get { return Slot<WriteTpoFn>(WriteTable, 0); } }
        public static WriteInt32Fn WriteBool { get { return Slot<WriteInt32Fn>(WriteTable, 1); } }
        public static WriteInt32Fn WriteInt32 { get { return Slot<WriteInt32Fn>(WriteTable, 2); } }
        public static WriteUInt32Fn WriteUInt32 { get { return Slot<WriteUInt32Fn>(WriteTable, 3); } }
        public static WriteInt64Fn WriteInt64 { get { return Slot<WriteInt64Fn>(WriteTable, 4); } }
        public static WriteUInt64Fn WriteUInt64 { get { return Slot<WriteUInt64Fn>(WriteTable, 5); } }
        public static WriteDoubleFn WriteDouble { get { return Slot<WriteDoubleFn>(WriteTable, 6); } }
        public static WriteDecimalFn WriteDecimal { get { return Slot<WriteDecimalFn>(WriteTable, 7); } }
        public static WriteCharFn WriteChar { get { return Slot<WriteCharFn>(WriteTable, 12); } }
        // Date-time (8), date-time with offset (9) and GUID (11) from their records.
        public static WriteRecordFn WriteRecord(int slot) { return Slot<WriteRecordFn>(WriteTable, slot); }
        public static WriteInt64Fn WriteTimeSpan { get { return Slot<WriteInt64Fn>(WriteTable, 10); } }
        public static TryWriteTpoFn TryWriteTpo { get { return Slot<TryWriteTpoFn>(TpoTable, 0); } }

        // ---- iterators, untyped collections, lists, sequences ---------------------
        public static IterNextFn IterNext { get { return Slot<IterNextFn>(IterTable, 0); } }
        public static LengthFn ListLength { get { return Slot<LengthFn>(UcolTable, 0); } }
        public static LongLengthFn ListLongLength { get { return Slot<LongLengthFn>(UcolTable, 1); } }
        public static IndexFn RemoveAt { get { return Slot<IndexFn>(UcolTable, 2); } }
        public static LengthFn Clear { get { return Slot<LengthFn>(UcolTable, 3); } }
        public static LengthFn SequenceLength { get { return Slot<LengthFn>(UcolTable, 4); } }
        public static LongLengthFn SequenceLongLength { get { return Slot<LongLengthFn>(UcolTable, 5); } }
        public static NewRefFn GetEnumerator { get { return Slot<NewRefFn>(UcolTable, 6); } }
        public static LengthFn ObjectLength { get { return Slot<LengthFn>(UcolTable, 7); } }
        public static CreateFastListFn CreateFastList { get { return Slot<CreateFastListFn>(UcolTable, 8); } }
        public static CreateFastLongListFn CreateFastLongList { get { return Slot<CreateFastLongListFn>(UcolTable, 9); } }
        public static UnicodeBytesFn GetUnicodeBytes { get { return Slot<UnicodeBytesFn>(UcolTable, 10); } }
        public static ListGetItemFn ListGetItem { get { return Slot<ListGetItemFn>(OlistTable, 0); } }
        public static IndexItemFn ListSetItem { get { return Slot<IndexItemFn>(OlistTable, 1); } }
        public static ItemFn ListAdd { get { return Slot<ItemFn>(OlistTable, 2); } }
        public static IndexItemFn ListInsert { get { return Slot<IndexItemFn>(OlistTable, 3); } }
        public static ItemFn ListRemove { get { return Slot<ItemFn>(OlistTable, 4); } }
        public static ItemFn ListContains { get { return Slot<ItemFn>(OlistTable, 5); } }
        public static ItemFn ListIndexOf { get { return Slot<ItemFn>(OlistTable, 6); } }
        public static SetFastItemFn SetFastItem { get { return Slot<SetFastItemFn>(OlistTable, 7); } }
        public static SeqGetItemFn SequenceGetItem { get { return Slot<SeqGetItemFn>(OseqTable, 0); } }
        public static ItemFn SequenceContains { get { return Slot<ItemFn>(OseqTable, 1); } }
        public static ItemFn SequenceIndexOf { get { return Slot<ItemFn>(OseqTable, 2); } }

        // ---- file objects ------------------------------------------------------------
        public static RawTransferFn RawWrite { get { return Slot<RawTransferFn>(RawIoTable, 0); } }
        public static RawWriteByteFn RawWriteByte { get { return Slot<RawWriteByteFn>(RawIoTable, 1); } }
        public static RawTransferFn RawRead { get { return Slot<RawTransferFn>(RawIoTable, 2); } }
        public static LengthFn RawReadByte { get { return Slot<LengthFn>(RawIoTable, 3); } }
        public static RawSeekFn RawSeek { get { return Slot<RawSeekFn>(RawIoTable, 4); } }
        public static LengthFn RawFlush { get { return Slot<LengthFn>(RawIoTable, 5); } }
        public static RawCloseFn RawClose { get { return Slot<RawCloseFn>(RawIoTable, 6); } }
        public static LengthFn RawReadable { get { return Slot<LengthFn>(RawIoTable, 7); } }
        public static LengthFn RawWritable { get { return Slot<LengthFn>(RawIoTable, 8); } }
        public static LengthFn RawSeekable { get { return Slot<LengthFn>(RawIoTable, 9); } }
        public static RawLongFn RawTell { get { return Slot<RawLongFn>(RawIoTable, 10); } }
        public static RawLongFn RawLength { get { return Slot<RawLongFn>(RawIoTable, 11); } }

        // ---- the delegates, made once per slot address -------------------------------

        sealed class Made
        {
            public IntPtr Address;
            public object Fn;
        }

        const int SlotsPerTable = 16;
        static readonly Made[] s_made = new Made[9 * SlotsPerTable];

        // A managed exception when the module handed over no such slot.
        static T Slot<T>(int table, int slot) where T : class
        {
            IntPtr address = Callbacks.StaticSlot(table, slot);
            int at = table * SlotsPerTable + slot;
            Made made = Volatile.Read(ref s_made[at]);
            if (made == null || made.Address != address)
            {
                made = new Made { Address = address, Fn = Marshal.GetDelegateForFunctionPointer<T>(address) };
                Volatile.Write(ref s_made[at], made);
            }
            return (T)made.Fn;
        }
    }
}
