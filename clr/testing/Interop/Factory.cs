// "Tovrin.Testing.Interop": managed collections, streams and plain objects for
// the tests of the built-in interop wrapper types, reached by the test module
// interop_probe as a module reaches its wrapper assembly.
//
// "Tovrin.Testing.Interop.Factory" holds what every kind uses; each kind's
// file next to this one defines its own test types and members.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing.Interop
{
    // A plain class that no interop kind stands for.
    public class Plain
    {
    }

    // A collection that takes items without IList (an enumerable, a
    // read-only collection base).
    internal interface IItemSink
    {
        void Put(object item);
    }

    internal static unsafe class Factory
    {
        // A new collection of the named type holding the items of `items`,
        // separated by '|': "i:<integer>" (Int32 where it fits, else Int64, as
        // Python integers arrive), "d:<double>", "b:0"/"b:1", "s:<text>", "n"
        // (null) or "o:<type name>" (a new object of that type). An array gets
        // a place per item; a typed collection takes its items converted to
        // its element type. The null handle with a managed exception for an
        // unknown type or a malformed item.
        static IntPtr NewSequence(StringArg* typeName, StringArg* items)
        {
            return Guarded.NewHandle(() =>
            {
                List<object> values = Items(Strings.From(items));
                Type type = ManagedTypes.Named(Strings.From(typeName));
                return Fill(type, values);
            });
        }

        // A new object of any type with a public constructor without
        // parameters; an empty array for an array type.
        static IntPtr NewObject(StringArg* typeName)
        {
            return Guarded.NewHandle(() => Make(ManagedTypes.Named(Strings.From(typeName))));
        }

        // The items of a collection in the notation NewSequence reads, as a
        // str: what the managed side holds, independent of any wrapper.
        static IntPtr Describe(IntPtr handle)
        {
            return Guarded.Object(() =>
            {
                var text = new StringBuilder();
                foreach (object item in Bridge.Target<IEnumerable>(handle))
                {
                    if (text.Length > 0) text.Append('|');
                    text.Append(DescribeItem(item));
                }
                return Callbacks.Str(text.ToString());
            });
        }

        public static object Make(Type type)
        {
            return type.IsArray ? Array.CreateInstance(type.GetElementType(), 0) : Activator.CreateInstance(type);
        }

        static object Fill(Type type, List<object> values)
        {
            Type element = type.IsArray ? type.GetElementType() : typeof(object);
            object collection = type.IsArray ? Array.CreateInstance(element, values.Count) : Make(type);
            var list = collection as IList;
            var sink = collection as IItemSink;
            if (list == null && sink == null) throw new NotSupportedException("'" + type.FullName + "' takes no items.");
            element = Elements.Of(collection);
            for (int i = 0; i < values.Count; ++i)
            {
                object value = Elements.Coerce(element, values[i]);
                if (type.IsArray) list[i] = value;
                else if (sink != null) sink.Put(value);
                else list.Add(value);
            }
            return collection;
        }

        public static List<object> Items(string text)
        {
            var values = new List<object>();
            if (string.IsNullOrEmpty(text)) return values;
            foreach (string item in text.Split('|')) values.Add(Item(item));
            return values;
        }

        static object Item(string text)
        {
            if (text == "n") return null;
            if (text.Length >= 2 && text[1] == ':')
            {
                string body = text.Substring(2);
                long integer;
                double number;
                switch (text[0])
                {
                    case 'i':
                        if (!long.TryParse(body, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out integer)) break;
                        if (integer >= int.MinValue && integer <= int.MaxValue) return (int)integer;
                        return integer;
                    case 'd':
                        if (double.TryParse(body, NumberStyles.Float, CultureInfo.InvariantCulture, out number)) return number;
                        break;
                    case 'b':
                        if (body == "0" || body == "1") return body == "1";
                        break;
                    case 's':
                        return body;
                    case 'o':
                        Type type = ManagedTypes.Find(body);
                        if (type != null) return Make(type);
                        break;
                }
            }
            throw new FormatException("Bad item '" + text + "'.");
        }

        static string DescribeItem(object item)
        {
            if (item == null) return "n";
            if (item is bool) return (bool)item ? "b:1" : "b:0";
            string text = item as string;
            if (text != null) return "s:" + text;
            if (Elements.IsIntegral(item.GetType()))
                return "i:" + Convert.ToString(item, CultureInfo.InvariantCulture);
            if (Elements.IsFloating(item.GetType()))
                return "d:" + Convert.ToDouble(item, CultureInfo.InvariantCulture).ToString("F6", CultureInfo.InvariantCulture);
            return "o:" + item.GetType().FullName;
        }
    }
}
