// "Tovrin.Testing.PythonError": a Python error that a callback left pending,
// taken off the interpreter through catch-and-clear and raised on this side
// with its text, as managed code does with such failures.
using System;
using Tovrin.WrpGen.Interop;

namespace Tovrin.Testing
{
    internal sealed class PythonError : Exception
    {
        readonly string m_text;

        PythonError(string text)
        {
            m_text = text;
        }

        // The text catch-and-clear delivered; null when it delivered none,
        // which the error bridge shows as an unknown message.
        public override string Message
        {
            get { return m_text; }
        }

        public static PythonError Take()
        {
            return new PythonError(Callbacks.CatchAndClear());
        }
    }
}
