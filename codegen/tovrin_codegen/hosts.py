"""Delegate hosts: the class that binds a managed type's delegates, and a
type's own host header (`PyH_<H>_<C>.h`)."""

from __future__ import annotations

from .model import Module, TypeDef
from .names import HEADER, decl_header
from .signatures import all_signatures


def host_class(cls: str, managed: str, sigs, forwarder_names=None) -> str:
    """A delegate host: one slot and one forwarder per delegate, bound once,
    in order, on first use; the first member that cannot be bound leaves the
    host not valid. `sigs` holds (delegate, result, parameters)."""
    names = forwarder_names or {}
    slots, forwarders, binds = [], [], []
    for name, ret, params in sigs:
        slots.append("    %s (*m_%s)(%s) = nullptr;" % (ret, name, ", ".join(params)))
        decl = ", ".join("%s a%d" % (p, i) for i, p in enumerate(params))
        call = ", ".join("a%d" % i for i in range(len(params)))
        forwarders.append("    %s %s(%s) const { return m_%s(%s); }" % (ret, names.get(name, name), decl, name, call))
        binds.append('        binder.bind("%s", m_%s);' % (name, name))
    return """class %(cls)s {
public:
    static const %(cls)s* get_instance() {
        static const %(cls)s instance;
        return &instance;
    }
    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

%(forwarders)s

private:
    %(cls)s() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
        DelegateBinder binder(m_assembly_name, "%(managed)s");
%(binds)s
        m_not_valid = !binder.ok();
        m_error_msg = binder.take_error_msg();
    }

    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
%(slots)s
};
""" % dict(cls=cls, managed=managed, forwarders="\n".join(forwarders), binds="\n".join(binds),
           slots="\n".join(slots))


def host_header(module: Module, t: TypeDef) -> str:
    cls = "PyHost_cs_%s_%s" % (t.host, t.name)
    wrapper = module.wrapper_type_name(t)
    body = host_class(cls, wrapper, all_signatures(module, t),
                      {"btp_SqGetItem": "sq_item", "btp_SqGetItemNoCheck": "sq_item_nocheck", "btp_SqSetItem": "sq_ssitem"})
    return (HEADER % t.source + """#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "%(decl)s"

namespace tovrin {
namespace gen {

// Binds the static members of "%(wrapper)s" once, on first use, in binding
// order; the first member that cannot be bound leaves the host not valid.
%(body)s
}  // namespace gen
}  // namespace tovrin
""" % dict(decl=decl_header(module), wrapper=wrapper, body=body))
