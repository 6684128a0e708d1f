// The cast members ("btp_...") of the SiApi kinds, over the managed type each
// kind stands for. Every kind takes an argument record in "btp_CastTo" and
// "btp_CastAs"; the interface-like kinds take one in "btp_IsAssignable" too,
// the class-like kinds a handle, and they alone have "btp_ReInterpretObj".
using System;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class Casts
    {
        // 1 with a new handle to the type object; 0 with the failure reported.
        public static int TypeOf(Type target, IntPtr* output)
        {
            try
            {
                Bridge.CheckOut(output);
                *output = Handles.New(target);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // 1 cast (null casts to null), 0 a failed cast, -1 with the failure
        // reported. "as" gives null where a cast fails.
        public static int CastTo(Type target, VariantArg* source, IntPtr* output)
        {
            return Cast(target, source, output, false);
        }

        public static int CastAs(Type target, VariantArg* source, IntPtr* output)
        {
            return Cast(target, source, output, true);
        }

        static int Cast(Type target, VariantArg* source, IntPtr* output, bool asCast)
        {
            try
            {
                Bridge.CheckOut(output);
                if (source == null || source->Value == IntPtr.Zero) return 1;
                object that = Bridge.Target(source->Value);
                if (target.IsInstanceOfType(that))
                {
                    *output = Handles.New(that);
                    return 1;
                }
                return asCast ? 1 : 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // 1 when the object behind the record or handle is of the kind's type;
        // 0 when not, for None, or with the failure reported.
        public static int IsAssignable(Type target, VariantArg* arg)
        {
            return IsAssignable(target, arg == null ? IntPtr.Zero : arg->Value);
        }

        public static int IsAssignable(Type target, IntPtr handle)
        {
            try
            {
                return target.IsInstanceOfType(Handles.Get(handle)) ? 1 : 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // The same object under a new handle (null stays null); 0 with an
        // InvalidCastException for an object of another type.
        public static int ReInterpret(Type target, IntPtr handle, IntPtr* output)
        {
            try
            {
                Bridge.CheckOut(output);
                if (handle == IntPtr.Zero) return 1;
                object that = Handles.Get(handle);
                if (!target.IsInstanceOfType(that)) throw new InvalidCastException("Specified cast is not valid.");
                *output = Handles.New(that);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }
    }
}
