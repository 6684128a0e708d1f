// Managed types by the full names the tests give them, as Type.FullName and
// ToString() spell them: "System.Int32[]",
// "System.Collections.Generic.List`1[System.String]", a nested "A+B". The
// framework's own assemblies are searched first, then every assembly the
// process has loaded (the testing and wrapper assemblies included).
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;

namespace Tovrin.Testing
{
    internal static class ManagedTypes
    {
        static readonly Assembly[] s_framework =
        {
            typeof(object).Assembly, typeof(Queue<>).Assembly, typeof(CollectionBase).Assembly,
            typeof(MemoryStream).Assembly,
        };

        // Null for a name no assembly defines.
        public static Type Find(string name)
        {
            name = name.Trim();
            if (name.EndsWith("[]", StringComparison.Ordinal))
            {
                Type element = Find(name.Substring(0, name.Length - 2));
                return element == null ? null : element.MakeArrayType();
            }
            int open = name.IndexOf('[');
            if (open > 0 && name.EndsWith("]", StringComparison.Ordinal))
            {
                Type definition = Plain(name.Substring(0, open));
                var arguments = new List<Type>();
                foreach (string argument in SplitArguments(name.Substring(open + 1, name.Length - open - 2)))
                {
                    Type found = Find(argument);
                    if (found == null) return null;
                    arguments.Add(found);
                }
                return definition == null ? null : definition.MakeGenericType(arguments.ToArray());
            }
            return Plain(name);
        }

        // As Find, but the runtime's TypeLoadException for a name no assembly
        // defines.
        public static Type Named(string name)
        {
            Type type = Find(name);
            if (type == null) throw new TypeLoadException("Could not load type '" + name + "'.");
            return type;
        }

        static Type Plain(string name)
        {
            Type type = Type.GetType(name, false);
            if (type != null) return type;
            foreach (Assembly assembly in s_framework)
            {
                type = assembly.GetType(name, false);
                if (type != null) return type;
            }
            foreach (Assembly assembly in AppDomain.CurrentDomain.GetAssemblies())
            {
                type = assembly.GetType(name, false);
                if (type != null) return type;
            }
            return null;
        }

        // "A,B[C,D]" into "A" and "B[C,D]".
        static IEnumerable<string> SplitArguments(string text)
        {
            int depth = 0, start = 0;
            for (int i = 0; i < text.Length; ++i)
            {
                if (text[i] == '[') ++depth;
                else if (text[i] == ']') --depth;
                else if (text[i] == ',' && depth == 0)
                {
                    yield return text.Substring(start, i - start);
                    start = i + 1;
                }
            }
            yield return text.Substring(start);
        }
    }
}
