// An assembly under a wrapper assembly's name that holds none of the interop
// types: binding its exchange host finds no type.
namespace Tovrin.Testing.Startup
{
    internal static class NoInterop
    {
    }
}
