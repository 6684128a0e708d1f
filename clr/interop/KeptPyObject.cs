// A reference to a Python object that a managed object keeps beyond the call
// it was given in.
using System;
using System.Threading;

namespace Tovrin.WrpGen.Interop
{
    // Given back by Dispose, on a thread that holds the interpreter lock (any
    // member call does); a reference never given back is released by the
    // finalizer through the collector host, since the finalizer thread must
    // not wait for the interpreter lock.
    internal sealed class KeptPyObject : IDisposable
    {
        IntPtr m_object;

        KeptPyObject(IntPtr pyObject)
        {
            m_object = pyObject;
        }

        // A new reference of its own to a borrowed object.
        public static KeptPyObject Borrowed(IntPtr pyObject)
        {
            if (pyObject == IntPtr.Zero) throw new ArgumentNullException("pyObject");
            Callbacks.IncRef(pyObject);
            return new KeptPyObject(pyObject);
        }

        // Takes over a new reference a callback handed out.
        public static KeptPyObject TakeOver(IntPtr pyObject)
        {
            if (pyObject == IntPtr.Zero) throw new ArgumentNullException("pyObject");
            return new KeptPyObject(pyObject);
        }

        public IntPtr Object
        {
            get
            {
                IntPtr pyObject = Volatile.Read(ref m_object);
                if (pyObject == IntPtr.Zero) throw new ObjectDisposedException(null, "The Python object was given back.");
                return pyObject;
            }
        }

        public bool IsKept
        {
            get { return Volatile.Read(ref m_object) != IntPtr.Zero; }
        }

        public void Dispose()
        {
            IntPtr pyObject = Interlocked.Exchange(ref m_object, IntPtr.Zero);
            if (pyObject == IntPtr.Zero) return;
            GC.SuppressFinalize(this);
            Callbacks.DecRef(pyObject);
        }

        ~KeptPyObject()
        {
            IntPtr pyObject = Interlocked.Exchange(ref m_object, IntPtr.Zero);
            if (pyObject != IntPtr.Zero) Callbacks.ReleaseLater(pyObject);
        }
    }
}
