// The callback tables the module handed over, slot by slot, as delegates: the
// only way managed code reads and changes the Python objects it is given.
// Each slot has the one signature the module declares for it, and its
// delegate is made once per address the slot holds: members call the same few
// callbacks over and over.
using System;
using System.Collections.Concurrent;
using System.Runtime.InteropServices;
using System.Threading;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class PyApi
    {
        // The static tables, in the order the module hands them over.
        public const int ReadTable = 0, WriteTable = 1, BufferTable = 2, TpoTable = 3, IterTable = 4, UcolTable = 5,
                         OlistTable = 6, OseqTable = 7, RawIoTable = 8;

        // The tables as the module handed them over: written at module start,
        // read from member calls and other threads.
        static IntPtr s_staticTables;
        static IntPtr s_genericTables;

        public static void SetStaticTables(IntPtr tables) { Volatile.Write(ref s_staticTables, tables); }
        public static void SetGenericTables(IntPtr tables) { Volatile.Write(ref s_genericTables, tables); }

        public static class ReadSlot
        {
            public const int String = 0, Bool = 1, VersLong = 2, Double = 3, Decimal = 4, DecimalTuple = 5,
                             VersDateTime = 6, VersDate = 7, VersTime = 8, TimeSpan = 9, Guid = 10;
        }

        public static class WriteSlot
        {
            public const int Tpo = 0, Bool = 1, Int32 = 2, UInt32 = 3, Int64 = 4, UInt64 = 5, Double = 6,
                             Decimal = 7, DateTime = 8, DateTimeOffset = 9, TimeSpan = 10, Guid = 11, Char = 12;
        }

        // Reads: 1 (or the form read) on success, 0 with the Python error pending.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadStringFn(IntPtr o, StringArg* text);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate byte ReadBoolFn(IntPtr o);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadWordFn(IntPtr o, long* word);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadDoubleFn(IntPtr o, double* value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadDecimalFn(IntPtr o, DecimalRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadTwoWordsFn(IntPtr o, DateTimeRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadGuidFn(IntPtr o, byte* guid);

        // Writes: a new reference, or null with the Python error pending.
        // Booleans cross as a 32-bit integer, characters as UTF-16 units.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteTpoFn(IntPtr handle, ulong typeKey);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteInt32Fn(int value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteUInt32Fn(uint value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteInt64Fn(long value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteUInt64Fn(ulong value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteDoubleFn(double value);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteDecimalFn(DecimalRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteTwoWordsFn(DateTimeRecord* record);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteGuidFn(byte* guid);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate IntPtr WriteCharFn(ushort unit);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int TryWriteTpoFn(IntPtr handle, ulong typeKey, IntPtr* made);

        // The view record of the buffer table is the module's: it says how large it is.
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ViewSizeFn();
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate void ViewFn(void* view);
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)] public delegate int ReadViewFn(IntPtr o, void* view, BytesArg* bytes);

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

        // ---- the read table -------------------------------------------------------------
        public static ReadStringFn ReadString { get { return Slot<ReadStringFn>(ReadTable, ReadSlot.String); } }
        public static ReadBoolFn ReadBool { get { return Slot<ReadBoolFn>(ReadTable, ReadSlot.Bool); } }
        // 1: an Int32, 2: an Int64, 3: a UInt64 (its bits in *word).
        public static ReadWordFn ReadVersLong { get { return Slot<ReadWordFn>(ReadTable, ReadSlot.VersLong); } }
        public static ReadDoubleFn ReadDouble { get { return Slot<ReadDoubleFn>(ReadTable, ReadSlot.Double); } }
        public static ReadGuidFn ReadGuid { get { return Slot<ReadGuidFn>(ReadTable, ReadSlot.Guid); } }
        // Slots Decimal and DecimalTuple.
        public static ReadDecimalFn ReadDecimal(int slot) { return Slot<ReadDecimalFn>(ReadTable, slot); }
        // Slots VersDateTime and VersTime: 1, a naive value (a DateTime word);
        // 2, an aware one (clock ticks and offset).
        public static ReadTwoWordsFn ReadTwoWords(int slot) { return Slot<ReadTwoWordsFn>(ReadTable, slot); }
        // Slots VersDate (a DateTime word) and TimeSpan (ticks).
        public static ReadWordFn ReadWord(int slot) { return Slot<ReadWordFn>(ReadTable, slot); }

        // ---- the write table and the type-object table -----------------------------------
        // The type-object slots take the new handle over, also when they make no wrapper.
        public static WriteTpoFn WriteTpo { get { return Slot<WriteTpoFn>(WriteTable, WriteSlot.Tpo); } }
        public static WriteInt32Fn WriteBool { get { return Slot<WriteInt32Fn>(WriteTable, WriteSlot.Bool); } }
        public static WriteInt32Fn WriteInt32 { get { return Slot<WriteInt32Fn>(WriteTable, WriteSlot.Int32); } }
        public static WriteUInt32Fn WriteUInt32 { get { return Slot<WriteUInt32Fn>(WriteTable, WriteSlot.UInt32); } }
        public static WriteInt64Fn WriteInt64 { get { return Slot<WriteInt64Fn>(WriteTable, WriteSlot.Int64); } }
        public static WriteUInt64Fn WriteUInt64 { get { return Slot<WriteUInt64Fn>(WriteTable, WriteSlot.UInt64); } }
        public static WriteDoubleFn WriteDouble { get { return Slot<WriteDoubleFn>(WriteTable, WriteSlot.Double); } }
        public static WriteDecimalFn WriteDecimal { get { return Slot<WriteDecimalFn>(WriteTable, WriteSlot.Decimal); } }
        // Slots DateTime (a DateTime result: word and offset) and DateTimeOffset.
        public static WriteTwoWordsFn WriteTwoWords(int slot) { return Slot<WriteTwoWordsFn>(WriteTable, slot); }
        public static WriteInt64Fn WriteTimeSpan { get { return Slot<WriteInt64Fn>(WriteTable, WriteSlot.TimeSpan); } }
        // The 16 bytes of Guid.ToByteArray, which is also the Guid's own layout.
        public static WriteGuidFn WriteGuid { get { return Slot<WriteGuidFn>(WriteTable, WriteSlot.Guid); } }
        public static WriteCharFn WriteChar { get { return Slot<WriteCharFn>(WriteTable, WriteSlot.Char); } }
        // 1 wrapped, 0 no wrapper type for the key, -1 with the Python error pending.
        public static TryWriteTpoFn TryWriteTpo { get { return Slot<TryWriteTpoFn>(TpoTable, 0); } }

        // ---- the buffer table --------------------------------------------------------------
        public static ViewSizeFn BufferViewSize { get { return Slot<ViewSizeFn>(BufferTable, 0); } }
        public static ViewFn CreateBufferView { get { return Slot<ViewFn>(BufferTable, 1); } }
        public static ReadViewFn ReadBufferView { get { return Slot<ReadViewFn>(BufferTable, 2); } }
        public static ViewFn ReleaseBufferView { get { return Slot<ViewFn>(BufferTable, 3); } }

        // ---- iterators, untyped collections, lists, sequences ---------------------------------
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

        // ---- file objects ------------------------------------------------------------------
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

        // ---- the generic tables ---------------------------------------------------------------

        // The one callback of generic table `table` (an element's item reader).
        public static T Generic<T>(int table) where T : class
        {
            Made made;
            s_generic.TryGetValue(table, out made);
            Made current = Current<T>(made, Address(Volatile.Read(ref s_genericTables), table, 0, "generic"));
            if (current != made) s_generic[table] = current;
            return (T)current.Fn;
        }

        // ---- a delegate per slot address ---------------------------------------------------------

        // The address in slot `slot` of table `table`; a managed exception
        // when the module handed over no such table or slot.
        static IntPtr Address(IntPtr tables, int table, int slot, string what)
        {
            IntPtr** rows = (IntPtr**)tables;
            IntPtr fn = rows == null || rows[table] == null ? IntPtr.Zero : rows[table][slot];
            if (fn == IntPtr.Zero)
                throw new InvalidOperationException("The module handed over no " + what + " callback " + table + "." + slot + ".");
            return fn;
        }

        sealed class Made
        {
            public IntPtr Address;
            public object Fn;
        }

        const int SlotsPerTable = 16;
        static readonly Made[] s_static = new Made[9 * SlotsPerTable];
        static readonly ConcurrentDictionary<int, Made> s_generic = new ConcurrentDictionary<int, Made>();

        static T Slot<T>(int table, int slot) where T : class
        {
            int at = table * SlotsPerTable + slot;
            Made made = Volatile.Read(ref s_static[at]);
            Made current = Current<T>(made, Address(Volatile.Read(ref s_staticTables), table, slot, "static"));
            if (current != made) Volatile.Write(ref s_static[at], current);
            return (T)current.Fn;
        }

        // `made` while it still holds the slot's address; a slot handed over
        // again gets a new delegate.
        static Made Current<T>(Made made, IntPtr address) where T : class
        {
            if (made != null && made.Address == address) return made;
            return new Made { Address = address, Fn = Marshal.GetDelegateForFunctionPointer<T>(address) };
        }
    }
}
