// "Tovrin.Testing.Control.Objects": managed objects and collections for tests
// that run on either platform, as the stand-in's test control makes them
// (tvs_new_sequence, tvs_new_object). Names arrive as UTF-8 from ctypes.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;
using Tovrin.Sweepa;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Control
{
    internal static unsafe class Objects
    {
        // Why the last call made nothing, for the test's error message.
        [ThreadStatic] static string t_lastError;

        // A new collection of type `typeName` (an array "X[]", a generic
        // list, a read-only collection, any class of a constructor without
        // parameters that implements IList) holding `count` elements of the
        // type `elementName`: new distinct objects for classes (a class
        // implementing it for an interface or abstract class), 0..count-1
        // for integers and enumerations, i + 0.5 for floating types, "s0",
        // "s1", ... for strings, i ticks for date-times, new memory streams
        // for streams, distinct type objects for System.Type, new arrays of 2
        // elements for arrays. The null handle when the names make nothing.
        static IntPtr NewSequence(byte* typeName, byte* elementName, long count)
        {
            return Make(() =>
            {
                Type type = Find(typeName);
                Type element = Find(elementName);
                var items = new List<object>();
                for (int i = 0; i < count; ++i) items.Add(Element(element, i));
                return Collection(type, items);
            });
        }

        static IntPtr NewObject(byte* typeName)
        {
            return Make(() =>
            {
                Type type = Find(typeName);
                return type.IsArray ? Array.CreateInstance(type.GetElementType(), 0) : Activator.CreateInstance(Concrete(type), true);
            });
        }

        static void FreeHandle(IntPtr handle)
        {
            Handles.Free(handle);
        }

        // The reason of the last failure as UTF-8 into `buffer`; its full length.
        static int LastError(byte* buffer, int size)
        {
            byte[] text = Encoding.UTF8.GetBytes(t_lastError ?? "");
            for (int i = 0; i < text.Length && i < size; ++i) buffer[i] = text[i];
            return text.Length;
        }

        static IntPtr Make(Func<object> make)
        {
            try
            {
                t_lastError = null;
                return Handles.New(make());
            }
            catch (Exception e)
            {
                t_lastError = e.GetType().FullName + ": " + e.Message;
                return IntPtr.Zero;
            }
        }

        static Type Find(byte* utf8)
        {
            int length = 0;
            while (utf8[length] != 0) ++length;
            return ManagedTypes.Named(Encoding.UTF8.GetString(utf8, length));
        }

        static object Collection(Type type, List<object> items)
        {
            if (type.IsArray)
            {
                Array array = Array.CreateInstance(type.GetElementType(), items.Count);
                for (int i = 0; i < items.Count; ++i) array.SetValue(items[i], i);
                return array;
            }
            if (type.GetConstructor(Type.EmptyTypes) != null && typeof(IList).IsAssignableFrom(type))
            {
                var list = (IList)Activator.CreateInstance(type);
                foreach (object item in items) list.Add(item);
                return list;
            }
            // A collection made over a list of its items (ReadOnlyCollection<T>).
            Type element = type.IsGenericType ? type.GetGenericArguments()[0] : typeof(object);
            var typed = (IList)Activator.CreateInstance(typeof(List<>).MakeGenericType(element));
            foreach (object item in items) typed.Add(item);
            return Activator.CreateInstance(type, typed);
        }

        // Distinct types for the elements of a Type collection.
        static readonly Type[] s_types = typeof(object).Assembly.GetExportedTypes();

        static object Element(Type element, int i)
        {
            if (element == typeof(string)) return "s" + i;
            if (element == typeof(bool)) return i % 2 == 1;
            if (element.IsEnum) return Enum.ToObject(element, i);
            if (Elements.IsIntegral(element)) return Convert.ChangeType(i, element);
            if (Elements.IsFloating(element)) return Convert.ChangeType(i + 0.5, element);
            if (element == typeof(DateTime)) return new DateTime(i);
            if (element == typeof(Type)) return s_types[i];
            if (element.IsArray)
            {
                Type inner = element.GetElementType();
                Array array = Array.CreateInstance(inner, 2);
                for (int k = 0; k < 2; ++k) array.SetValue(Element(inner, k), k);
                return array;
            }
            if (element.IsAssignableFrom(typeof(MemoryStream))) return new MemoryStream();
            return Activator.CreateInstance(Concrete(element));
        }

        // The type itself, or for an interface or abstract class the first
        // public class that can stand for it: of its own assembly, else of
        // any the process loaded.
        static Type Concrete(Type type)
        {
            if (!type.IsAbstract) return type;
            var assemblies = new List<Assembly> { type.Assembly };
            assemblies.AddRange(AppDomain.CurrentDomain.GetAssemblies());
            foreach (Assembly assembly in assemblies)
            {
                foreach (Type candidate in assembly.GetExportedTypes())
                {
                    if (!candidate.IsAbstract && !candidate.ContainsGenericParameters && type.IsAssignableFrom(candidate) &&
                        candidate.GetConstructor(Type.EmptyTypes) != null)
                        return candidate;
                }
            }
            throw new MissingMethodException("No class stands for " + type.FullName + ".");
        }
    }
}
