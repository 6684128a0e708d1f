// The cast members of generated wrapper types ("btp_CastTo", "btp_CastAs",
// "btp_ReInterpretObj"): the interop kinds' own (Casts), but a structure
// comes out as a boxed copy, as a cast of a value type copies it, and a
// class-like wrapper type takes a handle in "btp_CastAs". "btp_TypeOf" and
// "btp_IsAssignable" are the interop kinds' members unchanged.
using System;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class WrapperCasts
    {
        public static int CastTo(Type target, VariantArg* source, IntPtr* output)
        {
            return Casts.Cast(target, Casts.Handle(source), output, asCast: false, copy: true);
        }

        public static int CastAs(Type target, IntPtr source, IntPtr* output)
        {
            return Casts.Cast(target, source, output, asCast: true, copy: true);
        }

        public static int CastAs(Type target, VariantArg* source, IntPtr* output)
        {
            return Casts.Cast(target, Casts.Handle(source), output, asCast: true, copy: true);
        }

        public static int ReInterpretObj(Type target, IntPtr source, IntPtr* output)
        {
            return Casts.ReInterpret(target, source, output, copy: true);
        }
    }
}
