// "Tovrin.Sweepa.GcHost": the collector host. Managed objects that hold
// Python objects are finalized on the runtime's finalizer thread, which must
// not wait for the interpreter lock there; they hand their Python objects to
// this host, whose own thread releases them under the lock.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Threading;

namespace Tovrin.Sweepa
{
    public static class GcHost
    {
        [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
        delegate void DecRefFn(IntPtr pyObject);

        struct Pending
        {
            public IntPtr PyObject;
            public IntPtr DecRef;
        }

        static readonly object s_lock = new object();
        static readonly List<Pending> s_pending = new List<Pending>();
        static readonly Dictionary<IntPtr, DecRefFn> s_decrefs = new Dictionary<IntPtr, DecRefFn>();
        static Thread s_thread;
        static bool s_stopping;
        static bool s_joined;
        static long s_released;

        static void Initialize()
        {
            lock (s_lock)
            {
                if (s_thread != null) return;
                s_stopping = false;
                s_joined = false;
                s_thread = new Thread(Run) { IsBackground = true, Name = "Tovrin.Sweepa.GcHost" };
                s_thread.Start();
            }
        }

        // Called at interpreter exit with the interpreter lock given up:
        // releases what is pending, then stops the thread. Python objects
        // handed over after that are left to the ending process: the
        // interpreter is gone by then.
        static void Join()
        {
            Thread thread;
            lock (s_lock)
            {
                thread = s_thread;
                s_thread = null;
                s_stopping = true;
                s_joined = true;
                Monitor.PulseAll(s_lock);
            }
            if (thread != null && thread != Thread.CurrentThread) thread.Join();
        }

        // Hands over one reference to `pyObject`, to be released through the
        // module's `decref` callback on the host's thread. Safe on any thread,
        // the finalizer thread included.
        public static void Release(IntPtr pyObject, IntPtr decref)
        {
            if (pyObject == IntPtr.Zero || decref == IntPtr.Zero) return;
            lock (s_lock)
            {
                if (s_joined) return;
                s_pending.Add(new Pending { PyObject = pyObject, DecRef = decref });
                Monitor.PulseAll(s_lock);
            }
        }

        // How many Python objects the host has released so far.
        public static long ReleasedCount
        {
            get { return Interlocked.Read(ref s_released); }
        }

        static void Run()
        {
            var batch = new List<Pending>();
            for (;;)
            {
                lock (s_lock)
                {
                    while (s_pending.Count == 0 && !s_stopping) Monitor.Wait(s_lock);
                    if (s_pending.Count == 0) return;  // stopping, nothing left
                    batch.AddRange(s_pending);
                    s_pending.Clear();
                }
                if (!PyGilHost.Run(() => ReleaseAll(batch)))
                {
                    // No lock callbacks: the objects cannot be released safely.
                    batch.Clear();
                }
            }
        }

        static void ReleaseAll(List<Pending> batch)
        {
            foreach (Pending pending in batch)
            {
                DecRefOf(pending.DecRef)(pending.PyObject);
                Interlocked.Increment(ref s_released);
            }
            batch.Clear();
        }

        static DecRefFn DecRefOf(IntPtr fn)
        {
            lock (s_lock)
            {
                DecRefFn decref;
                if (!s_decrefs.TryGetValue(fn, out decref))
                {
                    decref = Marshal.GetDelegateForFunctionPointer<DecRefFn>(fn);
                    s_decrefs[fn] = decref;
                }
                return decref;
            }
        }
    }
}
