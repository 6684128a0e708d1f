// "Tovrin.Testing.Interop.Views": Python objects seen by managed code. Each
// member takes a Python object as itself and hands out a new handle to the
// managed view of it, which keeps the Python object until the view is
// collected: its finalizer gives the object to the collector host.
//
//   ListView(list)          an IList over a Python list, read and changed in place
//   SequenceView(sequence)  a read-only IList over any sized Python sequence
//   IterableView(iterable)  an IEnumerable over any Python iterable
//   FileView(file)          a Stream over a Python file object
//   ReadFile(file)          a new MemoryStream of what Stream.CopyTo read from a
//                           Python file object (left open)
using System;
using System.IO;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Interop
{
    internal static class Views
    {
        static IntPtr ListView(IntPtr list) { return Guarded.NewHandle(() => new PyListView(list)); }
        static IntPtr SequenceView(IntPtr sequence) { return Guarded.NewHandle(() => new PySequenceView(sequence)); }
        static IntPtr IterableView(IntPtr iterable) { return Guarded.NewHandle(() => new PyIterableView(iterable)); }
        static IntPtr FileView(IntPtr file) { return Guarded.NewHandle(() => new PyFileStream(file)); }

        static IntPtr ReadFile(IntPtr file)
        {
            return Guarded.NewHandle(() =>
            {
                var view = new PyFileStream(file);
                try
                {
                    var copy = new MemoryStream();
                    view.CopyTo(copy, 7);  // a small buffer: many reads
                    copy.Position = 0;
                    return copy;
                }
                finally
                {
                    view.Release();
                }
            });
        }
    }
}
