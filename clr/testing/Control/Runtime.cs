// "Tovrin.Testing.Control": what the tests ask of the real runtime, reached
// through the wrapper library's delegate binding from ctypes.
using System;
using Tovrin.Sweepa;

namespace Tovrin.Testing.Control
{
    internal static class Runtime
    {
        // Handles native code holds, over every assembly of the process.
        static long LiveHandles()
        {
            return Handles.LiveCount;
        }

        // A full collection with the finalizers it makes due, twice, so that
        // what those finalizers released is collected too. The caller must
        // not hold the interpreter lock: finalizers hand Python objects to the
        // collector host, which needs it.
        static void Collect()
        {
            for (int i = 0; i < 2; ++i)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }

        // Python objects the collector host has released so far.
        static long ReleasedPyObjects()
        {
            return GcHost.ReleasedCount;
        }

        // The runtime's own version, as the framework reports it.
        static int RuntimeMajor()
        {
            return Environment.Version.Major;
        }
    }
}
