// The object behind a handle as the type a member works on.
using System;

namespace Tovrin.WrpGen.Interop
{
    internal static class Targets
    {
        // A NullReferenceException for a handle that is not live, and the
        // runtime's own InvalidCastException for an object of another type.
        public static T Of<T>(IntPtr handle) where T : class
        {
            object target = Bridge.Target(handle);
            T typed = target as T;
            if (typed == null)
                throw new InvalidCastException("Unable to cast object of type '" + target.GetType().FullName +
                                               "' to type '" + typeof(T).FullName + "'.");
            return typed;
        }
    }
}
