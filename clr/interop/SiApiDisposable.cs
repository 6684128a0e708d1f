// "Tovrin.WrpGen.Interop.SiApiDisposable": the cast members of the disposable
// kind. Disposal itself is the object host's "Dispose".
using System;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class SiApiDisposable
    {
        static readonly Type Kind = typeof(IDisposable);

        static int btp_IsAssignable(VariantArg* arg) { return Casts.IsAssignable(Kind, arg); }
        static int btp_TypeOf(IntPtr* output) { return Casts.TypeOf(Kind, output); }
        static int btp_CastTo(VariantArg* source, IntPtr* output) { return Casts.CastTo(Kind, source, output); }
        static int btp_CastAs(VariantArg* source, IntPtr* output) { return Casts.CastAs(Kind, source, output); }
    }
}
