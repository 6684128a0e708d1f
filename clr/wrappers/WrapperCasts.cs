// The cast members of generated wrapper types ("btp_CastTo", "btp_CastAs",
// "btp_ReInterpretObj") over the managed type the wrapper type stands for: a
// class-like wrapper type takes a handle in "btp_CastAs", and a structure
// comes out as a boxed copy, as a cast of a value type copies it. "btp_TypeOf"
// and "btp_IsAssignable" are the interop kinds' own (Casts).
using System;
using System.Runtime.CompilerServices;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.WrpGen.Wrappers
{
    internal static unsafe class WrapperCasts
    {
        // Casting null succeeds with null; an object of another type fails
        // the cast (0), or gives null for "as" (1). -1 with the managed
        // exception reported (a handle that is not live).
        static int Cast(Type target, IntPtr source, IntPtr* output, bool asCast)
        {
            try
            {
                Bridge.CheckOut(output);
                if (source == IntPtr.Zero) return 1;
                object value = Bridge.Target(source);
                if (target.IsInstanceOfType(value)) *output = HandOut(value);
                else if (!asCast) return 0;
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        public static int CastTo(Type target, VariantArg* source, IntPtr* output)
        {
            return Cast(target, source == null ? IntPtr.Zero : source->Value, output, false);
        }

        public static int CastAs(Type target, IntPtr source, IntPtr* output)
        {
            return Cast(target, source, output, true);
        }

        public static int CastAs(Type target, VariantArg* source, IntPtr* output)
        {
            return Cast(target, source == null ? IntPtr.Zero : source->Value, output, true);
        }

        // The same object seen as the type: null stays null; one of another
        // type is the managed InvalidCastException.
        public static int ReInterpretObj(Type target, IntPtr source, IntPtr* output)
        {
            try
            {
                Bridge.CheckOut(output);
                if (source == IntPtr.Zero) return 1;
                object value = Handles.Get(source);
                if (value == null || !target.IsInstanceOfType(value)) throw new InvalidCastException();
                *output = HandOut(value);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // A handle for the cast's result: a structure as a boxed copy, as a
        // cast of a value type copies it.
        static IntPtr HandOut(object value)
        {
            return Handles.New(RuntimeHelpers.GetObjectValue(value));
        }
    }
}
