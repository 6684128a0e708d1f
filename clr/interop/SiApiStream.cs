// "Tovrin.WrpGen.Interop.SiApiStream": the stream members the modules bind,
// over any managed System.IO.Stream. The stream's own rules hold: a closed
// stream answers false to the capability queries and refuses everything
// else with ObjectDisposedException, an unsupported operation fails with
// NotSupportedException, a seek before the start with IOException.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Threading;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiStream
    {
        static readonly Type Kind = typeof(Stream);

        static Stream Of(IntPtr handle) { return Bridge.Target<Stream>(handle); }

        // ---- capabilities ---------------------------------------------------------

        static byte CanRead(IntPtr handle) { return Guarded.Run(() => Flag(Of(handle).CanRead), (byte)0); }
        static byte CanSeek(IntPtr handle) { return Guarded.Run(() => Flag(Of(handle).CanSeek), (byte)0); }
        static byte CanWrite(IntPtr handle) { return Guarded.Run(() => Flag(Of(handle).CanWrite), (byte)0); }

        static byte Flag(bool value) { return (byte)(value ? 1 : 0); }

        // 0 with the failure reported.
        static long Length(IntPtr handle) { return Guarded.Run(() => Of(handle).Length, 0L); }
        static long Position(IntPtr handle) { return Guarded.Run(() => Of(handle).Position, 0L); }

        // ---- reading and writing -----------------------------------------------------

        // A buffer per thread between the native memory and the stream; a
        // large transfer gets one of its own rather than keep its size.
        [ThreadStatic] static byte[] t_buffer;
        const int KeptBufferSize = 81920;

        static byte[] Buffer(void* native, int count)
        {
            if (count < 0) throw new ArgumentOutOfRangeException("count", "Non-negative number required.");
            if (native == null && count > 0) throw new ArgumentNullException("buffer");
            if (count > KeptBufferSize) return new byte[count];
            return t_buffer ?? (t_buffer = new byte[KeptBufferSize]);
        }

        // The count one Read of the stream delivered (it may be short); 0 with
        // the failure reported.
        static int Read(IntPtr handle, byte* destination, int count)
        {
            try
            {
                Stream stream = Of(handle);
                byte[] buffer = Buffer(destination, count);
                int read = stream.Read(buffer, 0, count);
                if (read > 0) Marshal.Copy(buffer, 0, (IntPtr)destination, read);
                return read;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        static void Write(IntPtr handle, byte* source, int count)
        {
            try
            {
                Stream stream = Of(handle);
                byte[] buffer = Buffer(source, count);
                if (count > 0) Marshal.Copy((IntPtr)source, buffer, 0, count);
                stream.Write(buffer, 0, count);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }

        // The new position; 0 with the failure reported. Origins are passed
        // on unchecked: the stream refuses one it does not know.
        static long Seek(IntPtr handle, long offset, int origin)
        {
            return Guarded.Run(() => Of(handle).Seek(offset, (SeekOrigin)origin), 0L);
        }

        // flag 1: cut the stream at its position; flag 0: make it `size` bytes
        // long. Returns the new length.
        static long SetLength(IntPtr handle, int flag, long size)
        {
            return Guarded.Run(() =>
            {
                Stream stream = Of(handle);
                long length = flag != 0 ? stream.Position : size;
                stream.SetLength(length);
                return length;
            }, 0L);
        }

        static void Flush(IntPtr handle) { Guarded.Run(() => Of(handle).Flush()); }

        // Closing twice is allowed, as for any stream.
        static void Close(IntPtr handle) { Guarded.Run(() => Of(handle).Close()); }

        // ---- the cast members --------------------------------------------------------

        static int btp_IsAssignable(IntPtr handle) { return Casts.IsAssignable(Kind, handle); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_ReInterpretObj(IntPtr handle, IntPtr* output) { return Casts.ReInterpret(Kind, handle, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
