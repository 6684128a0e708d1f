// Arguments that arrive as records rather than as the value itself.
using System;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class Arguments
    {
        // A GUID from its 16 bytes, which are the Guid's own layout (the
        // order Guid.ToByteArray gives them).
        public static Guid Guid(byte* bytes)
        {
            if (bytes == null) throw new ArgumentNullException("guid");
            return *(Guid*)bytes;
        }
    }
}
