// Tovrin.Sweepa as an installation may carry it: the interpreter-lock host
// without the member that takes the module's callbacks, so that importing the
// sweepa module finds the member missing.
using System;

namespace Tovrin.Sweepa
{
    public static class PyGilHost
    {
        public static bool Run(Action action)
        {
            return false;
        }
    }
}
