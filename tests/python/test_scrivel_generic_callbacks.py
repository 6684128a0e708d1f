"""The generic item readers of the document module as the managed side uses
them: an element of an array of cluster arrays takes a Python list or
sequence, which the stand-in reads item by item through the cluster readers
of the module's generic callback table (codes 0, -1, -2) and whose handed-over
sequence items it gives back."""

import sys

import pytest

import interop_probe as p
import standin
import tovrin.scrivel as scrivel

G = scrivel._wrpgen._generic
CLUSTER = "Tovrin.Scrivel.Shaping.Cluster"


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def new_arrays():
    return p.wrap(G._ArrayWrapper_9B47B7C5, standin.new_sequence(CLUSTER + "[][]", CLUSTER + "[]", 2))


def new_cluster():
    return p.wrap(scrivel.shaping.Cluster, standin.new_object(CLUSTER))


class Sized:
    """A sequence with a length whose items come from `items` and whose
    reads past them raise `error`."""

    def __init__(self, items, length, error=IndexError):
        self.items, self.length, self.error = items, length, error

    def __len__(self):
        return self.length

    def __getitem__(self, index):
        if index < len(self.items):
            return self.items[index]
        raise self.error("past the items")


@pytest.mark.parametrize("make", [list, tuple, lambda items: Sized(items, 5)], ids=["list", "tuple", "short sequence"])
def test_items_are_read_until_the_reader_reports_the_end(make):
    arrays, cluster = new_arrays(), new_cluster()
    arrays[0] = make([cluster, None, cluster])
    inner = arrays[0]
    assert len(inner) == 3 and inner[1] is None
    assert inner[0] == cluster and inner[2] == cluster


def test_sequence_items_handed_over_are_given_back():
    arrays, cluster = new_arrays(), new_cluster()
    before = sys.getrefcount(cluster)
    arrays[0] = (cluster, cluster, cluster)
    assert sys.getrefcount(cluster) == before


@pytest.mark.parametrize("value, error, text", [
    ([1], TypeError, "can't build Cluster value from 'int'"),
    ((None, "x"), TypeError, "can't build Cluster value from 'str'"),
    ("ab", TypeError, "can't build Cluster value from 'str'"),
    (Sized([None], 3, KeyError), KeyError, "past the items"),
], ids=["list item", "sequence item", "str", "failing sequence"])
def test_a_failed_read_leaves_its_error_and_the_element(value, error, text):
    arrays = new_arrays()
    kept = arrays[0]
    with pytest.raises(error, match=text):
        arrays[0] = value
    assert arrays[0] == kept


def test_an_item_refused_by_the_reader_is_released():
    arrays = new_arrays()
    item = object()
    before = sys.getrefcount(item)
    with pytest.raises(TypeError):
        arrays[0] = (item,)
    assert sys.getrefcount(item) == before
