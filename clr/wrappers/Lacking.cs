// Members of the model that this runtime version does not have.
using System;

namespace Tovrin.WrpGen.Wrappers
{
    // What a member this runtime version lacks does instead of its work: the
    // managed MissingMethodException, as calling it would raise.
    internal static class Lacking
    {
        public static Exception Member(string type, string member)
        {
            return new MissingMethodException(type, member);
        }
    }
}
