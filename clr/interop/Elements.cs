// The items a managed collection keeps: the element type of a typed one (an
// array, a generic list), values of the module's own kinds converted to it,
// and the order and equality the list members use.
using System;
using System.Collections;
using System.Collections.Concurrent;
using System.Collections.Generic;
using System.Globalization;

namespace Tovrin.WrpGen.Interop
{
    internal static class Elements
    {
        static readonly ConcurrentDictionary<Type, Type> s_elementTypes = new ConcurrentDictionary<Type, Type>();

        // System.Object for a collection of no one element type.
        public static Type Of(object collection)
        {
            return s_elementTypes.GetOrAdd(collection.GetType(), Find);
        }

        static Type Find(Type type)
        {
            if (type.IsArray) return type.GetElementType();
            foreach (Type face in type.GetInterfaces())
            {
                if (face.IsGenericType && face.GetGenericTypeDefinition() == typeof(IList<>))
                    return face.GetGenericArguments()[0];
            }
            return typeof(object);
        }

        // The value as a collection of `element` keeps it. Python gives
        // integers as Int32 or Int64, floats as Double and text as String:
        // an integer becomes any integral or floating type it fits (an
        // OverflowException where it does not), a float any floating type, a
        // one-character string a Char. Anything else stays as it is, for the
        // collection to accept or refuse with its own exception.
        public static object Coerce(Type element, object value)
        {
            if (value == null || element == typeof(object) || element.IsInstanceOfType(value)) return value;
            Type target = Nullable.GetUnderlyingType(element) ?? element;
            if (target.IsInstanceOfType(value)) return value;
            bool integral = IsIntegral(value.GetType());
            if (target.IsEnum && integral) return Enum.ToObject(target, value);
            if ((integral && (IsIntegral(target) || IsFloating(target))) || (IsFloating(value.GetType()) && IsFloating(target)))
                return Convert.ChangeType(value, target, CultureInfo.InvariantCulture);
            string text = value as string;
            if (text != null && text.Length == 1 && target == typeof(char)) return text[0];
            return value;
        }

        // For a search: the value as the collection would keep it, or false
        // when no item of it can equal the value.
        public static bool TryCoerce(Type element, object value, out object kept)
        {
            kept = value;
            if (value == null || element == typeof(object)) return true;
            try
            {
                kept = Coerce(element, value);
            }
            catch (OverflowException)
            {
                return false;
            }
            return !element.IsValueType || element.IsInstanceOfType(kept) || Nullable.GetUnderlyingType(element) != null;
        }

        public static bool IsIntegral(Type type)
        {
            switch (Type.GetTypeCode(type))
            {
                case TypeCode.SByte: case TypeCode.Byte: case TypeCode.Int16: case TypeCode.UInt16:
                case TypeCode.Int32: case TypeCode.UInt32: case TypeCode.Int64: case TypeCode.UInt64:
                    return !type.IsEnum;
                default:
                    return false;
            }
        }

        public static bool IsFloating(Type type)
        {
            TypeCode code = Type.GetTypeCode(type);
            return code == TypeCode.Single || code == TypeCode.Double || code == TypeCode.Decimal;
        }
    }

    // The order "Sort" puts items in: null first, numbers of any type by their
    // value, strings by their UTF-16 units (as Python orders str), and other
    // objects of one type by their own comparison. Items of no common order
    // fail the sort, whose caller reports "Failed to compare two elements".
    internal sealed class ItemOrder : IComparer, IComparer<object>
    {
        public static readonly ItemOrder Instance = new ItemOrder();

        public int Compare(object a, object b)
        {
            if (a == null || b == null) return a == null ? (b == null ? 0 : -1) : 1;
            string x = a as string, y = b as string;
            if (x != null && y != null) return string.CompareOrdinal(x, y);
            Type ta = a.GetType(), tb = b.GetType();
            bool na = Elements.IsIntegral(ta) || Elements.IsFloating(ta);
            bool nb = Elements.IsIntegral(tb) || Elements.IsFloating(tb);
            if (na && nb) return CompareNumbers(a, b);
            var comparable = a as IComparable;
            if (ta != tb || comparable == null)
                throw new ArgumentException("Items of types " + ta.FullName + " and " + tb.FullName + " have no order.");
            return comparable.CompareTo(b);
        }

        static int CompareNumbers(object a, object b)
        {
            if (Elements.IsIntegral(a.GetType()) && Elements.IsIntegral(b.GetType()))
                return Convert.ToDecimal(a, CultureInfo.InvariantCulture).CompareTo(Convert.ToDecimal(b, CultureInfo.InvariantCulture));
            return Convert.ToDouble(a, CultureInfo.InvariantCulture).CompareTo(Convert.ToDouble(b, CultureInfo.InvariantCulture));
        }
    }
}
