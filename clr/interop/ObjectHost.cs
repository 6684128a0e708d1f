// "Tovrin.WrpGen.Interop.ObjectHost": the members of System.Object for any
// handle, type queries and disposal.
using System;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class ObjectHost
    {
        static int ToStringOfObj(IntPtr handle, IntPtr* output) { return ToStringOf(handle, output); }
        static int ToStringOfStc(IntPtr handle, IntPtr* output) { return ToStringOf(handle, output); }
        static int GetHashOfObj(IntPtr handle) { return HashOf(handle); }
        static int GetHashOfStc(IntPtr handle) { return HashOf(handle); }
        static byte IsEqualsOfObj(IntPtr handle, VariantArg* other) { return EqualsOf(handle, other); }
        static byte IsEqualsOfStc(IntPtr handle, VariantArg* other) { return EqualsOf(handle, other); }
        static int GetObjType(IntPtr handle, IntPtr* output) { return TypeOf(handle, output); }
        static int GetStcType(IntPtr handle, IntPtr* output) { return TypeOf(handle, output); }

        // 1 with a new str in *output; 0 with the failure reported.
        static int ToStringOf(IntPtr handle, IntPtr* output)
        {
            try
            {
                object target = Bridge.Target(handle);
                Bridge.CheckOut(output);
                *output = Callbacks.Str(target.ToString() ?? string.Empty);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        static int HashOf(IntPtr handle)
        {
            try
            {
                return Bridge.Target(handle).GetHashCode();
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // Object.Equals(other): nothing equals None.
        static byte EqualsOf(IntPtr handle, VariantArg* other)
        {
            try
            {
                object target = Bridge.Target(handle);
                object that = Bridge.Operand(other);
                return (byte)(that != null && target.Equals(that) ? 1 : 0);
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        static int TypeOf(IntPtr handle, IntPtr* output)
        {
            try
            {
                object target = Bridge.Target(handle);
                Bridge.CheckOut(output);
                *output = Handles.New(target.GetType());
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // 1 when the object's exact run-time type is the type behind
        // `typeHandle` (as GetType() == type compares), 0 when not or for
        // None, -2 when `typeHandle` names no type.
        static int IsTypeOf(IntPtr typeHandle, VariantArg* variant)
        {
            try
            {
                Type type = Handles.Get(typeHandle) as Type;
                if (type == null) return -2;
                object that = Bridge.Operand(variant);
                return that != null && that.GetType() == type ? 1 : 0;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        static int GetTypeName(VariantArg* variant, IntPtr* output)
        {
            try
            {
                object that = Bridge.Operand(variant);
                if (that == null) throw new NullReferenceException();
                Bridge.CheckOut(output);
                *output = Callbacks.Str(that.GetType().FullName);
                return 1;
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return 0;
            }
        }

        // Disposes what is disposable; anything else has nothing to release.
        static void Dispose(IntPtr handle)
        {
            try
            {
                var disposable = Bridge.Target(handle) as IDisposable;
                if (disposable != null) disposable.Dispose();
            }
            catch (Exception e)
            {
                Bridge.Report(e);
            }
        }
    }
}
