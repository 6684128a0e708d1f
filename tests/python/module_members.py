"""Helpers of the member tests of a generated module: the names the API model
gives a class (its host in the call log, its managed type), the calls the
stand-in logged and managed objects made for a class and wrapped as it.
`scrivel_members` and `canvix_members` bind them to their module.

A type is named the way the tests name it: by its class, or by its model name,
bare ("Paragraph") or with its sub-module path ("tables.Row"). A dotted name
that starts with a capital is a managed type's full name ("System.String") or
a host's own ("Tovrin.WrpGen.Interop.ObjectHost") and is taken as it is."""

import os
import sys

import interop_probe
import standin

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

from tovrin_codegen.model import load  # noqa: E402


def _full_name(which):
    return isinstance(which, str) and "." in which and which[:1].isupper()


def managed_calls(fragment=""):
    """The logged calls whose line holds the fragment; the binding lines of a
    host's first use are left out."""
    return [line for line in standin.log_lines() if fragment in line and not line.startswith("bind ")]


def fresh_log():
    """Drops the scripts and the log so far, and logs the calls from here on."""
    standin.reset()
    standin.log()


def handle(obj):
    """The wrapper's managed handle as the call log writes it."""
    return hex(interop_probe.handle_of(obj))


class ModuleNames:
    """The model's names of one module's classes, read once. Keep only what a
    test needs of the model: the leak check collects the whole heap around
    every test, and a live model makes each collection slow."""

    def __init__(self, word, package):
        self.package, self.word = package, word
        model = self.api_model()
        self.assembly = model.assembly
        self._types = {}
        for t in model.types:
            for name in {"%s.%s" % (t.submodule, t.name) if t.submodule else t.name, t.name}:
                found = model.find(name)
                if found is not None:
                    self._types[name] = (model.wrapper_type_name(found), found.managed_name)

    def api_model(self):
        """The module's API model, read anew."""
        return load(os.path.join(ROOT, "api", self.word))

    def model_name(self, cls):
        """The model's name of a class: its sub-module path and its name."""
        submodule = cls.__module__[len(self.package):].lstrip(".")
        return "%s.%s" % (submodule, cls.__name__) if submodule else cls.__name__

    def _names(self, which):
        if isinstance(which, type):
            # A nested class is named by its own name alone.
            return self._types.get(self.model_name(which)) or self._types[which.__name__]
        return self._types[which]

    def host(self, which):
        """The wrapper type whose delegates the call log shows for the type."""
        return which if _full_name(which) else self._names(which)[0]

    def managed_name(self, which):
        """The full name of the type's managed type."""
        return which if _full_name(which) else self._names(which)[1]

    def calls(self, which, delegate):
        """The argument lists the stand-in logged for one delegate of the type's host."""
        marker = "%s::%s(" % (self.host(which), delegate)
        return [line.split(marker, 1)[1][:-1] for line in standin.log_lines() if marker in line]

    def args_after_handle(self, which, delegate):
        """The logged arguments of each call, without the object's handle."""
        return [args.split(", ", 1)[1] if ", " in args else "" for args in self.calls(which, delegate)]

    def member_calls(self, which, member, instance=True):
        """(delegate, arguments) of every logged call of the type's delegates for
        the managed member (every overload number); without the object's handle
        for instances."""
        marker = self.host(which) + "::"
        found = []
        for line in managed_calls(marker):
            name, args = line.split(marker, 1)[1].split("(", 1)
            if name.split("_", 2)[-1] == member:
                args = args[:-1]
                if instance:
                    args = args.split(", ", 1)[1] if ", " in args else ""
                found.append((name, args))
        return found

    def delegates_called(self, which, prefix):
        """The delegates of the type's host the log shows, in call order, that
        start with the prefix."""
        marker = self.host(which) + "::"
        return [line.split(marker, 1)[1].split("(", 1)[0] for line in managed_calls(marker + prefix)]

    def wrap(self, cls, actual=None):
        """A new managed object of the class, or of the type `actual` derived from it,
        wrapped as the class. For an interface the stand-in makes an object of a
        class implementing it."""
        cls._type_of()
        return interop_probe.wrap(cls, standin.new_object(self.managed_name(cls if actual is None else actual)))

    def collection(self, cls, element, count):
        """A new managed object of the class holding `count` new elements of the
        type `element`."""
        cls._type_of()
        return interop_probe.wrap(cls, standin.new_sequence(self.managed_name(cls), self.managed_name(element),
                                                            count))

    def bind(self, namespace):
        """Puts the module's helpers into a helper module's namespace."""
        namespace.update(ASSEMBLY=self.assembly, PACKAGE=self.package, api_model=self.api_model,
                         model_name=self.model_name,
                         host=self.host, managed_name=self.managed_name, calls=self.calls,
                         args_after_handle=self.args_after_handle, member_calls=self.member_calls,
                         delegates_called=self.delegates_called, wrap=self.wrap, collection=self.collection)
