// The cast members ("btp_...") over the managed type a kind stands for: the
// SiApi kinds' here, and the generated wrapper types' through WrapperCasts.
// Every kind takes an argument record in "btp_CastTo" and "btp_CastAs"; the
// interface-like kinds take one in "btp_IsAssignable" too, the class-like
// kinds a handle, and they alone have "btp_ReInterpretObj".
using System;
using System.Runtime.CompilerServices;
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

        public static int CastTo(Type target, VariantArg* source, IntPtr* output)
        {
            return Cast(target, Handle(source), output, asCast: false, copy: false);
        }

        public static int CastAs(Type target, VariantArg* source, IntPtr* output)
        {
            return Cast(target, Handle(source), output, asCast: true, copy: false);
        }

        public static int ReInterpret(Type target, IntPtr handle, IntPtr* output)
        {
            return ReInterpret(target, handle, output, copy: false);
        }

        // 1 cast (null casts to null), 0 a failed cast, -1 with the failure
        // reported (a handle that is not live). "as" gives null where a cast
        // fails. `copy` hands a structure out as a boxed copy, as a cast of a
        // value type copies it.
        public static int Cast(Type target, IntPtr source, IntPtr* output, bool asCast, bool copy)
        {
            try
            {
                Bridge.CheckOut(output);
                if (source == IntPtr.Zero) return 1;
                object that = Bridge.Target(source);
                if (target.IsInstanceOfType(that)) *output = HandOut(that, copy);
                else if (!asCast) return 0;
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return -1;
            }
        }

        // The same object under a new handle (null stays null); 0 with an
        // InvalidCastException for an object of another type.
        public static int ReInterpret(Type target, IntPtr handle, IntPtr* output, bool copy)
        {
            try
            {
                Bridge.CheckOut(output);
                if (handle == IntPtr.Zero) return 1;
                object that = Handles.Get(handle);
                if (!target.IsInstanceOfType(that)) throw new InvalidCastException("Specified cast is not valid.");
                *output = HandOut(that, copy);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // 1 when the object behind the record or handle is of the kind's type;
        // 0 when not, for None, or with the failure reported.
        public static int IsAssignable(Type target, VariantArg* arg)
        {
            return IsAssignable(target, Handle(arg));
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

        // What a source record carries; the null handle for no record.
        public static IntPtr Handle(VariantArg* arg)
        {
            return arg == null ? IntPtr.Zero : arg->Value;
        }

        static IntPtr HandOut(object value, bool copy)
        {
            return Handles.New(copy ? RuntimeHelpers.GetObjectValue(value) : value);
        }
    }
}
