#!/usr/bin/env python3
"""Turns the description of one SOAP client (src/services/<client>/<client>.soap) into C++.

Usage: soapgen.py DESCRIPTION --header OUT.h --source OUT.cpp --include INCLUDE_NAME
                  [--class-sources PART.cpp ...]

With --class-sources, the definitions of the contract classes go into those sources, cut in runs
of about the same size, so that a large client compiles in parallel; otherwise into OUT.cpp.

It checks the description before writing anything, and fails (exit status 1, one
"file:line: error: ..." line per fault) when:
  - a field, array item, parameter or result names a type that is not declared;
  - a class, enumeration or array type is registered twice, or not at all;
  - an element class is registered before its contract class;
  - an item name is registered before its class, after its element class, anywhere but right
    after its contract class or another item name of that class (in field order), for a field
    that is not an array, or not at all for an array field that declares one;
  - an item name (of an array field, a parameter entry or a result entry) is not the wire name of
    the array's element type (unless 'itemnames declared'), or is given for a parameter that is
    not an array;
  - a contract declares neither an element class nor 'noelement';
  - an operation without 'return' (registered without method information) gives result flags or a
    parameter entry, an operation without a result gives a return element, or a result entry has
    an item name though the result is no array;
  - an XML document field is not [required, ref], or a field that is no XML document is [ref];
  - a field holds a named text type, or a type shares the wire name of one that is not registered
    under it;
  - names repeat, a wire name repeats within one namespace (unless a type declares that it shares
    it), a count given with a declaration does not match, fields are out of order, or a name
    cannot be a C++ identifier.

The work is split in the soapdesc package beside this script: model (the description and the
shared rules), parser, checker and emitter.
"""

import argparse
import os
import sys

# The generator runs from the source tree at every build: it leaves no compiled files there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from soapdesc.checker import check  # noqa: E402
from soapdesc.emitter import Generator  # noqa: E402
from soapdesc.model import Description  # noqa: E402
from soapdesc.parser import parse  # noqa: E402


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("description")
    ap.add_argument("--header", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--include", required=True, help="include name of the header, as the source includes it")
    ap.add_argument("--class-sources", nargs="*", default=[], help="sources for the contract class definitions")
    args = ap.parse_args(argv)
    try:
        with open(args.description, encoding="utf-8") as fh:
            text = fh.read()
    except OSError as e:
        print(f"{args.description}: error: {e.strerror}", file=sys.stderr)
        return 1
    d = Description(args.description)
    parse(d, text)
    if not d.errors:
        check(d)
    if d.errors:
        for e in d.errors:
            print(e, file=sys.stderr)
        return 1
    g = Generator(d, args.include)
    write_if_changed(args.header, g.header())
    source, parts = g.source(len(args.class_sources))
    write_if_changed(args.source, source)
    for path, text in zip(args.class_sources, parts):
        write_if_changed(path, text)
    return 0


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))