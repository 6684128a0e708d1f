// "Tovrin.Testing.Tables": members that work on Python lists, sequences,
// iterators and file objects passed to them as themselves, as the managed
// collection and stream adapters do: only through the callback tables the
// module handed over at start-up, with the codes and ownership rules of each
// callback. A member never keeps a Python object past its call and gives back
// every new reference it was handed.
//
// Most members make one callback and tell the caller what it saw (its code
// and its outputs); a few do what managed code does with a whole collection
// or stream and turn a Python failure into a managed exception through the
// catch-and-clear callback.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Tables
{
    // A class the tests wrap with the probe's own wrapper type.
    public class Sample
    {
    }

    // A class no module registers.
    public class Unregistered
    {
    }

    // What a member saw of one item handed out through a VariantArg: its
    // kind, the Python object (a new reference for the caller) or the managed
    // handle, and for handles whether they were live while the item was held
    // and after its reference was given back.
    [StructLayout(LayoutKind.Sequential)]
    internal struct ItemReport
    {
        public int Kind;
        public IntPtr Object;
        public IntPtr Handle;
        public int LiveWhileHeld;
        public int LiveAfterRelease;
    }

    internal static unsafe partial class Driver
    {
        const string PythonError = "Tovrin.Testing.PythonError";

        // Takes the pending Python error as text and reports it as a managed
        // exception; `failed` is what the member returns.
        static T RaisePythonError<T>(T failed)
        {
            Callbacks.RaiseManaged(PythonError, Callbacks.CatchAndClear());
            return failed;
        }

        // Variant kinds of a wrapper item: a class or structure handle.
        static bool IsHandleKind(int kind) { return kind == VariantKind.Class || kind == VariantKind.Structure; }

        // Fills the report from a classified item. `owned` is the reference
        // the callback handed out with it (zero for items borrowed from a
        // list); it is given back here, after the handle's liveness was seen.
        static void Report(VariantArg* arg, IntPtr owned, ItemReport* report)
        {
            report->Kind = arg->Kind;
            if (IsHandleKind(arg->Kind))
            {
                report->Handle = arg->Value;
                report->LiveWhileHeld = Handles.Get(arg->Value) != null ? 1 : 0;
                Callbacks.DecRef(owned);
                report->LiveAfterRelease = Handles.Get(arg->Value) != null ? 1 : 0;
                return;
            }
            report->Object = arg->Value;
            Callbacks.IncRef(arg->Value);
            Callbacks.DecRef(owned);
        }

        // ---- untyped collections ---------------------------------------------------

        static int ListLength(IntPtr o) { return Guarded.Run(() => PyApi.ListLength(o), -1); }
        static long ListLongLength(IntPtr o) { return Guarded.Run(() => PyApi.ListLongLength(o), -1L); }
        static int SequenceLength(IntPtr o) { return Guarded.Run(() => PyApi.SequenceLength(o), -1); }
        static long SequenceLongLength(IntPtr o) { return Guarded.Run(() => PyApi.SequenceLongLength(o), -1L); }
        static int ObjectLength(IntPtr o) { return Guarded.Run(() => PyApi.ObjectLength(o), -1); }
        static int Clear(IntPtr o) { return Guarded.Run(() => PyApi.Clear(o), -1); }
        static int RemoveAt(IntPtr o, int index) { return Guarded.Run(() => PyApi.RemoveAt(o, index), -1); }

        // The code units of a str through its UTF-16 bytes, rebuilt as a str
        // so the caller sees what the units were; the bytes object is given back.
        static int UnicodeBytes(IntPtr o, int* units, IntPtr* rebuilt)
        {
            return Guarded.Run(() =>
            {
                IntPtr bytes = IntPtr.Zero, data = IntPtr.Zero;
                int ok = PyApi.GetUnicodeBytes(o, &bytes, units, &data);
                if (ok == 1)
                {
                    *rebuilt = Callbacks.Str(new string((char*)data, 0, *units));
                    Callbacks.DecRef(bytes);
                }
                return ok;
            }, -1);
        }

        // A list of the ints 0 .. count-1 made in place; `wide` takes the 64-bit count.
        static int FastList(long count, int wide, IntPtr* list)
        {
            return Guarded.Run(() =>
            {
                *list = IntPtr.Zero;
                IntPtr made = IntPtr.Zero;
                IntPtr* places = wide != 0 ? PyApi.CreateFastLongList(count, &made) : PyApi.CreateFastList((int)count, &made);
                if (places == null) return -1;
                for (long i = 0; i < count; ++i)
                {
                    IntPtr item = PyApi.WriteInt32((int)i);
                    if (item == IntPtr.Zero)
                    {
                        Callbacks.DecRef(made);  // places not filled yet are empty: releasing is safe
                        return -1;
                    }
                    PyApi.SetFastItem(places, (int)i, item);
                }
                *list = made;
                return 0;
            }, -1);
        }

        // ---- whole collections, as a managed adapter reads them -----------------------

        // What Materialize was told the object is: how the module's converter
        // classified it.
        const int ShapeList = 2, ShapeSequence = 3;

        static void ReleaseAll(List<IntPtr> held)
        {
            foreach (IntPtr o in held) Callbacks.DecRef(o);
            held.Clear();
        }

        // Reads every item, keeping a reference to each, then hands them over
        // into a new list made in place. Python failures become managed exceptions.
        static IntPtr Materialize(IntPtr o, int shape)
        {
            var held = new List<IntPtr>();
            try
            {
                bool failed;
                if (shape == ShapeList || shape == ShapeSequence)
                {
                    int count = shape == ShapeList ? PyApi.ListLength(o) : PyApi.SequenceLength(o);
                    failed = count < 0;
                    for (int i = 0; !failed && i < count; ++i)
                    {
                        var arg = new VariantArg();
                        IntPtr item = IntPtr.Zero;
                        if (shape == ShapeList)
                        {
                            failed = PyApi.ListGetItem(o, i, &arg) != 0;
                            if (failed) break;
                            // Borrowed from the list: a reference of its own to keep it.
                            if (IsHandleKind(arg.Kind)) throw new NotSupportedException("wrapper items are not materialized");
                            item = arg.Value;
                            Callbacks.IncRef(item);
                        }
                        else
                        {
                            failed = PyApi.SequenceGetItem(o, i, &item, &arg) != 0;
                        }
                        if (!failed) held.Add(item);
                    }
                }
                else
                {
                    IntPtr enumerator = PyApi.GetEnumerator(o);
                    failed = enumerator == IntPtr.Zero;
                    while (!failed)
                    {
                        var arg = new VariantArg();
                        IntPtr item = IntPtr.Zero;
                        int code = PyApi.IterNext(enumerator, &item, &arg);
                        if (code == 1) break;
                        failed = code != 0;
                        if (!failed) held.Add(item);
                    }
                    Callbacks.DecRef(enumerator);
                }
                if (failed)
                {
                    ReleaseAll(held);
                    return RaisePythonError(IntPtr.Zero);
                }
                IntPtr list = IntPtr.Zero;
                IntPtr* places = PyApi.CreateFastList(held.Count, &list);
                if (places == null)
                {
                    ReleaseAll(held);
                    return RaisePythonError(IntPtr.Zero);
                }
                for (int i = 0; i < held.Count; ++i) PyApi.SetFastItem(places, i, held[i]);
                held.Clear();
                return list;
            }
            catch (Exception e)
            {
                ReleaseAll(held);
                Bridge.Report(e);
                return IntPtr.Zero;
            }
        }

        // ---- lists -----------------------------------------------------------------------

        static int OListGetItem(IntPtr list, int index, ItemReport* report)
        {
            return Guarded.Run(() =>
            {
                var arg = new VariantArg();
                int code = PyApi.ListGetItem(list, index, &arg);
                if (code == 0) Report(&arg, IntPtr.Zero, report);
                return code;
            }, -1);
        }

        // The item members hand the callback a reference of their own, as
        // managed code hands an object it built or kept; the callback consumes it.
        static int WithItem(Func<PyApi.ItemFn> callback, IntPtr target, IntPtr item)
        {
            return Guarded.Run(() =>
            {
                PyApi.ItemFn fn = callback();
                Callbacks.IncRef(item);
                return fn(target, item);
            }, -1);
        }

        static int WithIndexItem(Func<PyApi.IndexItemFn> callback, IntPtr list, int index, IntPtr item)
        {
            return Guarded.Run(() =>
            {
                PyApi.IndexItemFn fn = callback();
                Callbacks.IncRef(item);
                return fn(list, index, item);
            }, -1);
        }

        static int OListSetItem(IntPtr l, int i, IntPtr item) { return WithIndexItem(() => PyApi.ListSetItem, l, i, item); }
        static int OListInsert(IntPtr l, int i, IntPtr item) { return WithIndexItem(() => PyApi.ListInsert, l, i, item); }
        static int OListAdd(IntPtr l, IntPtr item) { return WithItem(() => PyApi.ListAdd, l, item); }
        static int OListRemove(IntPtr l, IntPtr item) { return WithItem(() => PyApi.ListRemove, l, item); }
        static int OListContains(IntPtr l, IntPtr item) { return WithItem(() => PyApi.ListContains, l, item); }
        static int OListIndexOf(IntPtr l, IntPtr item) { return WithItem(() => PyApi.ListIndexOf, l, item); }

        // ---- sequences and iterators -------------------------------------------------------

        static int OSeqGetItem(IntPtr sequence, int index, ItemReport* report)
        {
            return Guarded.Run(() =>
            {
                var arg = new VariantArg();
                IntPtr item = IntPtr.Zero;
                int code = PyApi.SequenceGetItem(sequence, index, &item, &arg);
                return Reported(code, &arg, item, report);
            }, -1);
        }

        static int OSeqContains(IntPtr s, IntPtr item) { return WithItem(() => PyApi.SequenceContains, s, item); }
        static int OSeqIndexOf(IntPtr s, IntPtr item) { return WithItem(() => PyApi.SequenceIndexOf, s, item); }

        static int IterNext(IntPtr iterator, ItemReport* report)
        {
            return Guarded.Run(() =>
            {
                var arg = new VariantArg();
                IntPtr item = IntPtr.Zero;
                int code = PyApi.IterNext(iterator, &item, &arg);
                return Reported(code, &arg, item, report);
            }, -1);
        }

        // The outcome of a callback that hands its item over with success only.
        static int Reported(int code, VariantArg* arg, IntPtr item, ItemReport* report)
        {
            if (code == 0) Report(arg, item, report);
            else if (item != IntPtr.Zero) Callbacks.RaiseManaged("System.InvalidOperationException", "an item came with a failure");
            return code;
        }
    }
}
