#!/usr/bin/env python3
"""Generates a module's native sources and its stand-in assembly from the model.

    generate.py --api api/mirrox --out <build>/generated/mirrox --standin-out <dir>
    generate.py --api api/mirrox --clr-out <dir> [--clr-lacking <list>]
                                                    (the wrapper assembly's C# for the real runtime)
    generate.py --api api/mirrox --list-outputs     (the files it would write, for CMake)
    generate.py --api api/mirrox --list-clr-outputs (the C# files it would write)
    generate.py --api api/mirrox --check            (load and validate only)
"""

import argparse
import os
import sys
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from tovrin_codegen import emit_clr, emit_enum, emit_generic, emit_module, emit_native, emit_standin  # noqa: E402
from tovrin_codegen.clr_common import load_lacking  # noqa: E402
from tovrin_codegen.model import ModelError, load  # noqa: E402
from tovrin_codegen.validate import validate  # noqa: E402


def render(module):
    """{relative path: text} of the native sources."""
    files = emit_native.render(module)
    files["PyM_%s_%s.cpp" % (module.word, module.builder)] = emit_module.module_source(module)
    files.update(emit_generic.render(module))
    files.update(emit_enum.render(module))
    return files


def render_standin(module):
    files = {"%s.h" % module.assembly: emit_standin.header(module)}
    files.update(emit_standin.sources(module))
    if module.enums:
        files.update(emit_enum.standin_sources(module))
    return files


def render_clr(module, lacking_list=None):
    """{file name: text} of the wrapper assembly's C#; `lacking_list` names the
    members the runtime version lacks (none without it)."""
    lacking = load_lacking(lacking_list, module) if lacking_list else frozenset()
    return emit_clr.sources(module, lacking)


def write(folder: Path, files: dict) -> None:
    for rel, text in files.items():
        path = folder / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        # Unchanged files keep their time stamps, so nothing rebuilds needlessly.
        if path.exists() and path.read_text(encoding="utf-8") == text:
            continue
        path.write_text(text, encoding="utf-8")


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--api", required=True, type=Path)
    parser.add_argument("--out", type=Path)
    parser.add_argument("--standin-out", type=Path)
    parser.add_argument("--clr-out", type=Path)
    parser.add_argument("--clr-lacking", type=Path)
    parser.add_argument("--list-outputs", action="store_true")
    parser.add_argument("--list-clr-outputs", action="store_true")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args(argv)
    try:
        module = load(args.api)
        validate(module)
    except (ModelError, KeyError, OSError) as error:
        print("%s: %s" % (args.api, error), file=sys.stderr)
        return 1
    if args.check:
        return 0
    if args.clr_out or args.list_clr_outputs:
        try:
            clr = render_clr(module, args.clr_lacking)
        except (ModelError, OSError) as error:
            print("%s: %s" % (args.api, error), file=sys.stderr)
            return 1
        if args.list_clr_outputs:
            print(";".join(sorted(clr)))
            return 0
        write(args.clr_out, clr)
        if not (args.out or args.standin_out or args.list_outputs):
            return 0
    native, standin = render(module), render_standin(module)
    if args.list_outputs:
        print(";".join(sorted(native)))
        print(";".join(sorted(standin)))
        return 0
    if args.out:
        write(args.out, native)
    if args.standin_out:
        write(args.standin_out, standin)
    return 0


if __name__ == "__main__":
    sys.exit(main())
