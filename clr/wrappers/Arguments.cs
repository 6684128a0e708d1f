// Arguments that arrive as records rather than as the value itself.
using System;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class Arguments
    {
        // A GUID from its 16 bytes, in the order Guid.ToByteArray gives them.
        public static Guid Guid(byte* bytes)
        {
            if (bytes == null) throw new ArgumentNullException("guid");
            var copy = new byte[16];
            for (int i = 0; i < 16; ++i) copy[i] = bytes[i];
            return new Guid(copy);
        }
    }
}
