// A Python file object (io.RawIOBase, io.BufferedIOBase, BufferStream, or
// anything with their methods) passed to a member as a stream, seen as a
// managed Stream through the module's file callbacks. As every view of a
// Python object, it is used only on a thread that holds the interpreter lock.
using System;
using System.IO;

namespace Tovrin.WrpGen.Interop
{
    internal sealed unsafe class PyFileStream : Stream
    {
        readonly KeptPyObject m_kept;

        public PyFileStream(IntPtr file)
        {
            m_kept = KeptPyObject.Borrowed(file);
        }

        IntPtr File { get { return m_kept.Object; } }

        // A closed file answers false, as a closed managed stream does.
        static bool Answer(int answer)
        {
            if (answer < 0) throw new PythonErrorPending();
            return answer == 1;
        }

        public override bool CanRead { get { return Answer(PyApi.RawReadable(File)); } }
        public override bool CanWrite { get { return Answer(PyApi.RawWritable(File)); } }
        public override bool CanSeek { get { return Answer(PyApi.RawSeekable(File)); } }

        public override long Length
        {
            get
            {
                long length = PyApi.RawLength(File);
                if (length == -2) throw new NotSupportedException("Stream does not support seeking.");
                if (length == -3) throw new ObjectDisposedException(null, "Cannot access a closed file.");
                if (length < 0) throw new PythonErrorPending();
                return length;
            }
        }

        public override long Position
        {
            get { return Checked(PyApi.RawTell(File)); }
            set { Seek(value, SeekOrigin.Begin); }
        }

        public override long Seek(long offset, SeekOrigin origin)
        {
            return Checked(PyApi.RawSeek(File, offset, (int)origin));
        }

        // What one "readinto" delivered: 0 at the end of the data.
        public override int Read(byte[] buffer, int offset, int count)
        {
            CheckRange(buffer, offset, count);
            if (count == 0) return 0;
            fixed (byte* data = buffer)
                return (int)Checked(PyApi.RawRead(File, data + offset, count));
        }

        public override int ReadByte()
        {
            int value = PyApi.RawReadByte(File);
            if (value < -1) throw new PythonErrorPending();
            return value;
        }

        // Writes continue where the file object accepted part of the bytes;
        // one that accepts none cannot take them now.
        public override void Write(byte[] buffer, int offset, int count)
        {
            CheckRange(buffer, offset, count);
            fixed (byte* data = buffer)
            {
                for (int done = 0; done < count;)
                {
                    int put = (int)Checked(PyApi.RawWrite(File, data + offset + done, count - done));
                    if (put == 0) throw new IOException("The file object accepted no bytes.");
                    done += put;
                }
            }
        }

        public override void WriteByte(byte value)
        {
            if (Checked(PyApi.RawWriteByte(File, value)) == 0) throw new IOException("The file object accepted no bytes.");
        }

        public override void Flush()
        {
            Checked(PyApi.RawFlush(File));
        }

        // The file callbacks cannot change a file's length.
        public override void SetLength(long value)
        {
            throw new NotSupportedException("Stream does not support setting the length.");
        }

        // Disposing the stream closes the file, as disposing a stream does.
        protected override void Dispose(bool disposing)
        {
            if (disposing && m_kept.IsKept)
            {
                try
                {
                    PyApi.RawClose(File);
                }
                finally
                {
                    m_kept.Dispose();
                }
            }
            base.Dispose(disposing);
        }

        // Gives the file object back without closing it: for a member that
        // only used the file it was lent.
        public void Release()
        {
            m_kept.Dispose();
        }

        static long Checked(long result)
        {
            if (result < 0) throw new PythonErrorPending();
            return result;
        }

        static void CheckRange(byte[] buffer, int offset, int count)
        {
            if (buffer == null) throw new ArgumentNullException("buffer");
            if (offset < 0 || count < 0) throw new ArgumentOutOfRangeException(offset < 0 ? "offset" : "count",
                                                                               "Non-negative number required.");
            if (buffer.Length - offset < count) throw new ArgumentException(
                "Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
        }
    }
}
