// Python strings as managed text.
using System;
using System.Text;

namespace Tovrin.WrpGen.Interop
{
    internal static unsafe class Strings
    {
        // The text of a string record: null for None. Code points of width 1
        // are Latin-1, of width 2 UTF-16 units as they stand (lone surrogates
        // included), of width 4 become surrogate pairs above the BMP.
        public static string From(StringArg* arg)
        {
            if (arg == null || arg->Length < 0) return null;
            int length = arg->Length;
            if (length == 0) return string.Empty;
            switch (arg->Width)
            {
                case 1:
                {
                    byte* data = (byte*)arg->Data;
                    var text = new string('\0', length);
                    fixed (char* units = text)
                        for (int i = 0; i < length; ++i) units[i] = (char)data[i];
                    return text;
                }
                case 2:
                    return new string((char*)arg->Data, 0, length);
                case 4:
                {
                    uint* data = (uint*)arg->Data;
                    var text = new StringBuilder(length);
                    for (int i = 0; i < length; ++i)
                    {
                        uint cp = data[i];
                        if (cp >= 0x10000 && cp <= 0x10FFFF)
                        {
                            cp -= 0x10000;
                            text.Append((char)(0xD800 + (cp >> 10)));
                            text.Append((char)(0xDC00 + (cp & 0x3FF)));
                        }
                        else
                        {
                            text.Append(cp > 0x10FFFF ? '\uFFFD' : (char)cp);
                        }
                    }
                    return text.ToString();
                }
                default:
                    throw new ArgumentException("A string record of width " + arg->Width + ".");
            }
        }
    }
}
