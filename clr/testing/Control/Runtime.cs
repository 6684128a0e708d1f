// "Tovrin.Testing.Control": what the tests ask of the real runtime, reached
// through the wrapper library's delegate binding from ctypes.
using System;
using System.IO;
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

        // The runtime's own major version, as the framework names itself in
        // the dependency file beside its core library ("Microsoft.NETCore.App/
        // 2.0.0"): before 3.0, Environment.Version reports 4.0.30319.42000,
        // the version of the older framework it stays compatible with.
        static int RuntimeMajor()
        {
            const string Name = "\"Microsoft.NETCore.App/";
            string folder = Path.GetDirectoryName(typeof(object).Assembly.Location);
            string deps = Path.Combine(folder, "Microsoft.NETCore.App.deps.json");
            string text;
            try
            {
                using (var reader = new StreamReader(new FileStream(deps, FileMode.Open, FileAccess.Read)))
                    text = reader.ReadToEnd();
            }
            catch (IOException)
            {
                return Environment.Version.Major;
            }
            int at = text.IndexOf(Name, StringComparison.Ordinal);
            if (at < 0) return Environment.Version.Major;
            int major = 0;
            for (int i = at + Name.Length; i < text.Length && char.IsDigit(text[i]); ++i)
                major = major * 10 + (text[i] - '0');
            return major;
        }
    }
}
