// "Tovrin.Testing.Interop.Streams": managed streams for the stream tests, and
// a member that takes a stream argument and hands a stream result back.
//
//   NewStream(data, count, flags, max_read)  a new in-memory stream; flags: 1 read, 2 write, 4 seek
//   Contents(stream)                          the bytes it holds, as a bytes-like object
//   Echo(stream, out)                         the argument as a stream result: the same managed
//                                             stream, or the Python file object that was passed in
using System;
using System.IO;
using System.Runtime.InteropServices;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Interop
{
    // A MemoryStream that can read, write or seek only as it was told, and
    // delivers at most `maxRead` bytes per Read (0: as many as asked), so
    // that tests can play the streams a runtime has. Refusals are those of
    // the runtime's streams.
    public sealed class ShapedStream : Stream
    {
        readonly MemoryStream m_inner;
        readonly bool m_canRead, m_canWrite, m_canSeek;
        readonly int m_maxRead;
        bool m_closed;

        public ShapedStream(byte[] data, bool canRead, bool canWrite, bool canSeek, int maxRead)
        {
            m_inner = new MemoryStream();
            m_inner.Write(data, 0, data.Length);
            m_inner.Position = 0;
            m_canRead = canRead;
            m_canWrite = canWrite;
            m_canSeek = canSeek;
            m_maxRead = maxRead;
        }

        public override bool CanRead { get { return !m_closed && m_canRead; } }
        public override bool CanWrite { get { return !m_closed && m_canWrite; } }
        public override bool CanSeek { get { return !m_closed && m_canSeek; } }

        public override long Length { get { return Seekable().Length; } }

        public override long Position
        {
            get { return Seekable().Position; }
            set { Seekable().Position = value; }
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            MemoryStream inner = Open(m_canRead, "Stream does not support reading.");
            if (m_maxRead > 0 && count > m_maxRead) count = m_maxRead;
            return inner.Read(buffer, offset, count);
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            Open(m_canWrite, "Stream does not support writing.").Write(buffer, offset, count);
        }

        public override long Seek(long offset, SeekOrigin origin) { return Seekable().Seek(offset, origin); }

        public override void SetLength(long value)
        {
            Seekable();
            Open(m_canWrite, "Stream does not support writing.").SetLength(value);
        }

        // As a MemoryStream, open or closed: nothing to flush.
        public override void Flush() { }

        public byte[] ToArray() { return m_inner.ToArray(); }

        protected override void Dispose(bool disposing)
        {
            m_closed = true;
            base.Dispose(disposing);
        }

        MemoryStream Seekable() { return Open(m_canSeek, "Stream does not support seeking."); }

        MemoryStream Open(bool supported, string refusal)
        {
            if (m_closed) throw new ObjectDisposedException(null, "Cannot access a closed Stream.");
            if (!supported) throw new NotSupportedException(refusal);
            return m_inner;
        }
    }

    internal static unsafe class Streams
    {
        // A plain MemoryStream where the stream may do everything; else a
        // ShapedStream.
        static IntPtr NewStream(byte* data, int count, int flags, int maxRead)
        {
            return Guarded.NewHandle(() =>
            {
                var bytes = new byte[Math.Max(count, 0)];
                if (bytes.Length > 0) Marshal.Copy((IntPtr)data, bytes, 0, bytes.Length);
                if (flags == 7 && maxRead == 0)
                {
                    var stream = new MemoryStream();
                    stream.Write(bytes, 0, bytes.Length);
                    stream.Position = 0;
                    return stream;
                }
                return new ShapedStream(bytes, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, maxRead);
            });
        }

        // The bytes a stream holds, whatever its position, even once closed.
        static IntPtr Contents(IntPtr handle)
        {
            return Guarded.Object(() =>
            {
                object target = Bridge.Target(handle);
                var shaped = target as ShapedStream;
                byte[] bytes = shaped != null ? shaped.ToArray() : Bridge.Target<MemoryStream>(handle).ToArray();
                return Callbacks.Bytes(bytes, bytes.Length);
            });
        }

        // A Python object handed back is borrowed from the argument, which the
        // module keeps alive for the call.
        static void Echo(VariantArg* stream, CollectionArg* output)
        {
            Guarded.Run(() =>
            {
                Bridge.CheckOut(output);
                *output = new CollectionArg();
                if (stream == null || stream->Value == IntPtr.Zero) return;
                if (stream->Kind == VariantArg.PyObject)
                {
                    output->Kind = CollectionArg.PyObject;
                    output->Value = stream->Value;
                    return;
                }
                object target = Bridge.Target(stream->Value);
                output->Kind = CollectionArg.ClassHandle;
                output->TypeKey = Handles.TypeKey(target.GetType());
                output->Value = Handles.New(target);
            });
        }
    }
}
