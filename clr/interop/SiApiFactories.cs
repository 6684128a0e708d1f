// Managed collections made from Python objects by the SiApi kinds'
// "CreateInstanceFrom..." members: the items are read now, through a view
// that gives the Python object back at once.
using System;
using System.Collections;
using Tovrin.Sweepa;

namespace Tovrin.WrpGen.Interop
{
    internal static class SiApiFactories
    {
        // A new handle to what `make` builds; the null handle with the failure reported.
        public static IntPtr Make(Func<object> make)
        {
            try
            {
                return Handles.New(make());
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                return IntPtr.Zero;
            }
        }
    }

    // What the collection-base kinds make: the plain classes derived from the
    // two managed collection bases.
    internal sealed class ItemCollection : CollectionBase
    {
        public ItemCollection(IEnumerable items)
        {
            foreach (object item in items) InnerList.Add(item);
        }
    }

    internal sealed class ReadOnlyItemCollection : ReadOnlyCollectionBase
    {
        public ReadOnlyItemCollection(IEnumerable items)
        {
            foreach (object item in items) InnerList.Add(item);
        }
    }
}
