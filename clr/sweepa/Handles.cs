// The handles native code holds on managed objects: GCHandles, one per
// hand-out, released once. Every assembly of the process hands out and reads
// the same handles (an object made by one module's members is passed to
// another's), so the table of live handles is kept here, once.
using System;
using System.Collections.Concurrent;
using System.Runtime.InteropServices;

namespace Tovrin.Sweepa
{
    public static class Handles
    {
        // The live handles: a handle that is not in it (never handed out, or
        // released already) is answered with null rather than dereferenced,
        // and releasing it twice is ignored rather than corrupting the
        // runtime's handle table.
        static readonly ConcurrentDictionary<IntPtr, bool> s_live = new ConcurrentDictionary<IntPtr, bool>();

        // A new handle to the object; the null handle for null.
        public static IntPtr New(object target)
        {
            if (target == null) return IntPtr.Zero;
            IntPtr handle = GCHandle.ToIntPtr(GCHandle.Alloc(target));
            s_live[handle] = true;
            return handle;
        }

        // The object behind a live handle; null for the null handle and for
        // one that is not live.
        public static object Get(IntPtr handle)
        {
            if (handle == IntPtr.Zero || !s_live.ContainsKey(handle)) return null;
            return GCHandle.FromIntPtr(handle).Target;
        }

        public static bool Free(IntPtr handle)
        {
            bool ignored;
            if (handle == IntPtr.Zero || !s_live.TryRemove(handle, out ignored)) return false;
            GCHandle.FromIntPtr(handle).Free();
            return true;
        }

        public static long LiveCount
        {
            get { return s_live.Count; }
        }

        // The key native code tells run-time types apart by: stable for the
        // life of the process and distinct per type.
        public static ulong TypeKey(Type type)
        {
            return type == null ? 0UL : unchecked((ulong)type.TypeHandle.Value.ToInt64());
        }
    }
}
