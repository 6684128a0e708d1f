// Classes derived from the two managed collection bases, for the
// collection-base kinds.
using System.Collections;

namespace Tovrin.Testing.Interop
{
    public sealed class SampleCollection : CollectionBase
    {
    }

    public sealed class SampleReadOnlyCollection : ReadOnlyCollectionBase, IItemSink
    {
        void IItemSink.Put(object item) { InnerList.Add(item); }
    }
}
