#!/usr/bin/env python3
"""Generates the element classes of one fiscal XML layout from its descriptor.

usage: xmlbind.py LAYOUT.tsv OUTDIR   ->   OUTDIR/fiscalxml/<unit>.h and <unit>.cpp
       xmlbind.py --check LAYOUT.tsv...   validates the descriptors only

Descriptor: one line per element class, tab-separated:

    class   elements   group   ops   members

  class     TXML name of the class.
  elements  the element names it binds, comma-separated (the first is used by generic tests).
  group     a tag that %group lines count.
  ops       "R+W", the read and write accessors the layout states, or "-".
  members   space-separated, in accessor order:
              @name              attribute
              name               text leaf
              name:TXMLClass     child node
              name*TXMLItem/TXMLItemList   repeated child, list object held by this class
              name*text/TXMLNameList       repeated text leaf
              name*TXMLItem  or  name*text the items of a list element (the class is a collection)
              +name:TXMLClass    a registration only, no accessor
            Accessors are named as the element (cUF(), set_cUF()); a C++ keyword gets "_" (compl_()).
            a trailing "!" on a leaf or attribute means it has no write accessor.

Directives: %unit NAME, %namespace URI, %root FUNCTION ELEMENT CLASS {IID}, %include FILE,
%classes N (element classes, list elements and list classes together), %group TAG N,
%operations R W (reads and writes added up over the element classes, list elements left out).

Each class gets memberOrder, its members' names in accessor order (for a list element: its
attributes, then its items), and the header the root's interface id as kRootInterfaceId.
The output depends only on the descriptor, so the same table gives byte-identical code.
"""

import hashlib
import os
import re
import sys

CPP_KEYWORDS = set(
    "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t "
    "char32_t class compl concept const consteval constexpr constinit const_cast continue co_await "
    "co_return co_yield decltype default delete do double dynamic_cast else enum explicit export "
    "extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq "
    "nullptr operator or or_eq private protected public register reinterpret_cast requires return "
    "short signed sizeof static static_assert static_cast struct switch template this thread_local "
    "throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while "
    "xor xor_eq".split())

# Names of the base classes' own operations; a member spelled like one would hide it.
BASE_NAMES = set(
    "classInfo ownerDocument dom nodeName localName namespaceURI nodeType text setText parentNode "
    "nextSibling previousSibling hasChildNodes childCount childAt findChild child attributeCount "
    "attributes attribute setAttribute leafText setLeafText attributeText setAttributeText childNode "
    "listAt classForChild rawNode count nodeAt clear deleteAt remove addItem insertItem itemAt "
    "addTextItem insertTextItem textItemAt itemName Add Insert item info memberOrder".split())

IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class Fail(Exception):
    pass


class Member:
    def __init__(self, kind, name, type_=None, list_class=None, writable=True):
        self.kind = kind  # attr, leaf, node, list, items, reg
        self.name = name
        self.type = type_  # class name, or "text"
        self.list_class = list_class
        self.writable = writable


class Klass:
    def __init__(self, name, elements, group, ops, members, where):
        self.name = name
        self.elements = elements
        self.group = group
        self.ops = ops
        self.members = members
        self.where = where
        own = [m for m in members if m.kind == "items"]
        if own:
            if len(own) > 1:
                raise Fail(f"{where}: {name} has more than one own item member")
            if any(m.kind not in ("attr", "items") for m in members):
                raise Fail(f"{where}: list element {name} may hold only attributes besides its items")
        self.kind = "ListElement" if own else "Element"

    @property
    def interface(self):
        return "IXML" + self.name[4:]


class ListClass:
    def __init__(self, name, item_name, item_class, where):
        self.name = name
        self.item_name = item_name
        self.item_class = item_class  # class name or None for text items
        self.where = where

    @property
    def interface(self):
        return "IXML" + self.name[4:]


def parse_member(token, where):
    writable = True
    if token.endswith("!"):
        writable = False
        token = token[:-1]
    if token.startswith("+"):
        name, _, cls = token[1:].partition(":")
        return Member("reg", name, cls)
    if token.startswith("@"):
        return Member("attr", token[1:], writable=writable)
    if "*" in token:
        name, _, rest = token.partition("*")
        item, _, lst = rest.partition("/")
        if lst:
            return Member("list", name, item, lst)
        return Member("items", name, item)
    if ":" in token:
        name, _, cls = token.partition(":")
        return Member("node", name, cls)
    return Member("leaf", token, writable=writable)


def read_descriptor(path, state, seen=None):
    seen = seen or set()
    real = os.path.realpath(path)
    if real in seen:
        raise Fail(f"{path}: included twice")
    seen.add(real)
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            where = f"{os.path.basename(path)}:{number}"
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            if line.startswith("%"):
                words = line[1:].split()
                key, args = words[0], words[1:]
                if key == "include":
                    read_descriptor(os.path.join(os.path.dirname(path), args[0]), state, seen)
                elif key == "unit":
                    state["unit"] = args[0]
                elif key == "namespace":
                    state["namespace"] = args[0]
                elif key == "root":
                    state["root"] = tuple(args)
                elif key == "classes":
                    state["classes_expected"] = int(args[0])
                elif key == "group":
                    state["groups_expected"][args[0]] = int(args[1])
                elif key == "operations":
                    state["operations_expected"] = (int(args[0]), int(args[1]))
                else:
                    raise Fail(f"{where}: unknown directive %{key}")
                continue
            cols = line.split("\t")
            if len(cols) != 5:
                raise Fail(f"{where}: expected 5 tab-separated columns, found {len(cols)}")
            name, elements, group, ops, members = cols
            members = [parse_member(t, where) for t in members.split()] if members.strip() not in ("", "-") else []
            state["classes"].append(Klass(name, elements.split(","), group, ops, members, where))


def build(state):
    classes = state["classes"]
    by_name = {}
    for k in classes:
        if not k.name.startswith("TXML") or not IDENT.match(k.name):
            raise Fail(f"{k.where}: bad class name {k.name}")
        if k.name in by_name:
            raise Fail(f"{k.where}: class {k.name} declared twice (first at {by_name[k.name].where})")
        by_name[k.name] = k
    lists = {}
    operations = [0, 0]
    for k in classes:
        names = set()
        for m in k.members:
            if m.kind != "reg":
                if not IDENT.match(m.name):
                    raise Fail(f"{k.where}: {k.name}.{m.name} is no identifier")
                if m.name in BASE_NAMES:
                    raise Fail(f"{k.where}: {k.name}.{m.name} collides with a base class operation")
                if m.name in names:
                    raise Fail(f"{k.where}: {k.name} has member {m.name} twice")
                if m.writable and ("set_" + m.name) in names:
                    raise Fail(f"{k.where}: {k.name} setter of {m.name} collides")
                names.add(m.name)
            if m.kind in ("node", "reg") or (m.kind in ("list", "items") and m.type != "text"):
                if m.type not in by_name:
                    raise Fail(f"{k.where}: {k.name}.{m.name} names unknown class {m.type}")
            if m.kind == "list":
                item = None if m.type == "text" else m.type
                known = lists.get(m.list_class)
                if known and (known.item_name != m.name or known.item_class != item):
                    raise Fail(f"{k.where}: list class {m.list_class} used with other items at {known.where}")
                if m.list_class in by_name:
                    raise Fail(f"{k.where}: {m.list_class} is both a list and an element class")
                lists.setdefault(m.list_class, ListClass(m.list_class, m.name, item, k.where))
        if k.ops != "-":
            reads = sum(1 for m in k.members if m.kind in ("attr", "leaf", "node", "list"))
            writes = sum(1 for m in k.members if m.kind in ("attr", "leaf") and m.writable)
            if k.kind == "ListElement":
                reads += 1  # the item at an index
            else:
                operations[0] += reads
                operations[1] += writes
            stated = tuple(int(x) for x in k.ops.split("+"))
            if stated != (reads, writes):
                raise Fail(f"{k.where}: {k.name} has {reads}+{writes} accessors, the layout states {k.ops}")
    stated_ops = state.get("operations_expected")
    if stated_ops is not None:
        uncounted = [k.name for k in classes if k.kind == "Element" and k.ops == "-"]
        if uncounted:
            raise Fail(f"{state['unit']}: %operations needs the accessors of every class, {uncounted[0]} has none")
        if tuple(operations) != stated_ops:
            raise Fail(f"{state['unit']}: the element classes have {operations[0]}+{operations[1]} accessors, "
                       f"the layout states {stated_ops[0]}+{stated_ops[1]}")
    total = len(classes) + len(lists)
    expected = state.get("classes_expected")
    if expected is not None and expected != total:
        raise Fail(f"{state['unit']}: {total} classes ({len(classes)} element, {len(lists)} list), "
                   f"the layout states {expected}")
    counts = {}
    for k in classes:
        counts[k.group] = counts.get(k.group, 0) + 1
    for tag, n in sorted(state["groups_expected"].items()):
        if counts.get(tag, 0) != n:
            raise Fail(f"{state['unit']}: group {tag} has {counts.get(tag, 0)} classes, the layout states {n}")
    root = state.get("root")
    if not root or len(root) != 4 or root[2] not in by_name:
        raise Fail(f"{state.get('unit')}: %root FUNCTION ELEMENT CLASS {{IID}} missing or wrong")
    for key in ("unit", "namespace"):
        if key not in state:
            raise Fail(f"descriptor lacks %{key}")
    return by_name, lists


def ident(name):
    """The accessor's C++ name: the element's own, with "_" after a C++ keyword (compl_)."""
    return name + "_" if name in CPP_KEYWORDS else name


def guid(unit, interface):
    h = hashlib.md5(f"{unit}:{interface}".encode()).hexdigest().upper()
    return "{%s-%s-%s-%s-%s}" % (h[0:8], h[8:12], h[12:16], h[16:20], h[20:32])


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def generate(state, by_name, lists):
    unit = state["unit"]
    func, root_element, root_class, root_iid = state["root"]
    classes = state["classes"]
    list_names = sorted(lists)
    guard = f"ZV_FISCALXML_{unit.upper()}_H"
    h = []
    h.append(f"// Generated by scripts/gen/xmlbind.py from fiscalxml/layouts/{unit}.tsv. Do not edit.")
    h.append("#pragma once")
    h.append("")
    h.append('#include "platform/xml/bind/BoundDocument.h"')
    h.append('#include "platform/xml/bind/NodeCollection.h"')
    h.append("")
    h.append("#include <cstddef>")
    h.append("#include <string>")
    h.append("#include <string_view>")
    h.append("")
    h.append(f"namespace {unit} {{")
    h.append("")
    h.append(f"inline constexpr const char* kNamespace = {cstr(state['namespace'])};")
    h.append(f"inline constexpr const char* kRootElement = {cstr(root_element)};")
    h.append(f"inline constexpr const char* kRootInterfaceId = {cstr(root_iid)};")
    h.append("")
    for k in classes:
        h.append(f"class {k.name};")
    for n in list_names:
        h.append(f"class {n};")
    h.append("")
    cpp = []
    cpp.append(f"// Generated by scripts/gen/xmlbind.py from fiscalxml/layouts/{unit}.tsv. Do not edit.")
    cpp.append(f'#include "fiscalxml/{unit}.h"')
    cpp.append("")
    cpp.append("#include <new>")
    cpp.append("")
    cpp.append("namespace xb = ::xml::bind;")
    cpp.append("")
    cpp.append(f"namespace {unit} {{")
    cpp.append("")
    bodies = []

    def item_ref(cls_name):
        return "xb::BoundNode" if cls_name is None else cls_name

    for k in classes:
        base = "::xml::bind::NodeCollection" if k.kind == "ListElement" else "::xml::bind::BoundNode"
        h.append(f"// {k.interface}: element{'s' if len(k.elements) > 1 else ''} {', '.join(k.elements)}")
        h.append(f"class {k.name} final : public {base} {{")
        h.append("public:")
        h.append("  static const ::xml::bind::ClassInfo info;")
        members = [m for m in k.members if m.kind not in ("reg", "items")]
        own_items = [m.name for m in k.members if m.kind == "items"]
        order = ", ".join([m.name for m in members] + own_items)
        h.append(f"  static constexpr std::string_view memberOrder = {cstr(order)};")
        own = next((m for m in k.members if m.kind == "items"), None)
        decl_get, decl_set = [], []
        for i, m in enumerate(members):
            if m.kind in ("attr", "leaf"):
                fn = "attributeText" if m.kind == "attr" else "leafText"
                decl_get.append(f"  std::string {ident(m.name)}();")
                bodies.append(f"std::string {k.name}::{ident(m.name)}() {{ return {fn}({i}); }}")
                if m.writable:
                    decl_set.append(f"  void set_{m.name}(std::string_view value);")
                    bodies.append(f"void {k.name}::set_{m.name}(std::string_view value) {{ set{fn[0].upper()}{fn[1:]}({i}, value); }}")
            elif m.kind == "node":
                decl_get.append(f"  {m.type}& {ident(m.name)}();")
                bodies.append(f"{m.type}& {k.name}::{ident(m.name)}() {{ return static_cast<{m.type}&>(childNode({i})); }}")
            elif m.kind == "list":
                decl_get.append(f"  {m.list_class}& {ident(m.name)}();")
                bodies.append(f"{m.list_class}& {k.name}::{ident(m.name)}() {{ return static_cast<{m.list_class}&>(listAt({i})); }}")
        if own is None:
            h.extend(decl_get)
            h.extend(decl_set)
        else:
            # A list element: attribute reads, the item at an index, attribute writes, Add, Insert.
            h.extend(decl_get)
            h.extend(item_ops(k.name, own.type if own.type != "text" else None, bodies, h_only=True, part="item"))
            h.extend(decl_set)
            h.extend(item_ops(k.name, own.type if own.type != "text" else None, bodies, h_only=True, part="add"))
            item_ops(k.name, own.type if own.type != "text" else None, bodies, h_only=False, part="all")
        h.append("};")
        h.append("")
    for n in list_names:
        lc = lists[n]
        h.append(f"// {lc.interface}: the {lc.item_name} items")
        h.append(f"class {n} final : public ::xml::bind::NodeCollection {{")
        h.append("public:")
        h.append("  static const ::xml::bind::ClassInfo info;")
        h.extend(item_ops(n, lc.item_class, bodies, h_only=True, part="add"))
        h.extend(item_ops(n, lc.item_class, bodies, h_only=True, part="item"))
        item_ops(n, lc.item_class, bodies, h_only=False, part="all")
        h.append("};")
        h.append("")
    h.append(f"// Binds the document element {root_element} of doc and returns it; a document element of")
    h.append("// another name or namespace fails with \"Interface not supported\".")
    h.append(f"{root_class}& {func}(::xml::bind::BoundDocument& doc);")
    h.append("")
    h.append("// Every class of the layout, element classes in descriptor order, then list classes.")
    h.append("extern const ::xml::bind::ClassInfo* const kClasses[];")
    h.append("extern const std::size_t kClassCount;")
    h.append("")
    # The accessors are inline: a unit compiles only the few its readers call, not the whole layout.
    h.append("// Accessors: each one is the member's index into the class's member table.")
    h.extend("inline " + b.replace("xb::", "::xml::bind::") for b in bodies)
    h.append("")
    h.append(f"}}  // namespace {unit}")
    h.append("")

    cpp.append(f"{root_class}& {func}(xb::BoundDocument& doc) {{")
    cpp.append(f"  return xb::as<{root_class}>(doc.getDocBinding(kRootElement, {root_class}::info, kNamespace));")
    cpp.append("}")
    cpp.append("")
    cpp.append("namespace {")
    cpp.append("")
    kinds = {"attr": "Attribute", "leaf": "Leaf", "node": "Node", "list": "List"}
    for k in classes:
        members = [m for m in k.members if m.kind not in ("reg", "items")]
        regs = []
        for m in k.members:
            if m.kind in ("node", "reg"):
                regs.append((m.name, m.type))
            elif m.kind in ("list", "items") and m.type != "text":
                regs.append((m.name, m.type))
        slot = 0
        if members:
            cpp.append(f"const xb::MemberInfo k{k.name}Members[] = {{")
            for m in members:
                t = "nullptr"
                s = -1
                bound = ""
                if m.kind == "node":
                    t = f"&{m.type}::info"
                    # An unprefixed child of the member's name binds to the first registration of
                    # that name, which is known here: the member's reads skip the look-up.
                    first = next(rt for rn, rt in regs if rn == m.name)
                    bound = f", &{first}::info"
                elif m.kind == "list":
                    t = f"&{m.list_class}::info"
                    s = slot
                    slot += 1
                w = "true" if m.kind in ("attr", "leaf") and m.writable else "false"
                cpp.append(f"    {{xb::MemberKind::{kinds[m.kind]}, {cstr(m.name)}, {t}, {w}, {s}{bound}}},")
            cpp.append("};")
        if regs:
            cpp.append(f"const xb::Registration k{k.name}Registrations[] = {{")
            for name, t in regs:
                cpp.append(f"    {{{cstr(name)}, &{t}::info}},")
            cpp.append("};")
    cpp.append("")
    cpp.append("}  // namespace")
    cpp.append("")
    for k in classes:
        members = [m for m in k.members if m.kind not in ("reg", "items")]
        nregs = sum(1 for m in k.members if m.kind in ("node", "reg") or (m.kind in ("list", "items") and m.type != "text"))
        nlists = sum(1 for m in members if m.kind == "list")
        own = next((m for m in k.members if m.kind == "items"), None)
        iid = root_iid if k.name == root_class else guid(unit, k.interface)
        cpp.append(f"const xb::ClassInfo {k.name}::info = {{")
        cpp.append(f"    {cstr(k.name)}, {cstr(k.interface)}, {cstr(iid)}, xb::ClassKind::{k.kind},")
        cpp.append(f"    {('k' + k.name + 'Members') if members else 'nullptr'}, {len(members)},"
                   f" {('k' + k.name + 'Registrations') if nregs else 'nullptr'}, {nregs}, {nlists},")
        if own:
            item = "nullptr" if own.type == "text" else f"&{own.type}::info"
            cpp.append(f"    {cstr(own.name)}, {item},")
        else:
            cpp.append("    nullptr, nullptr,")
        cpp.append(f"    [](void* storage) -> xb::BoundNode* {{ return new (storage) {k.name}(); }}}};")
    for n in list_names:
        lc = lists[n]
        item = "nullptr" if lc.item_class is None else f"&{lc.item_class}::info"
        cpp.append(f"const xb::ClassInfo {n}::info = {{")
        cpp.append(f"    {cstr(n)}, {cstr(lc.interface)}, {cstr(guid(unit, lc.interface))}, xb::ClassKind::List,")
        cpp.append(f"    nullptr, 0, nullptr, 0, 0, {cstr(lc.item_name)}, {item},")
        cpp.append(f"    [](void* storage) -> xb::BoundNode* {{ return new (storage) {n}(); }}}};")
    cpp.append("")
    # A document constructs each object in a slot of its kind's size: no class may add data of its own.
    for k in classes:
        room = "kCollectionStorage" if k.kind == "ListElement" else "kElementStorage"
        cpp.append(f"static_assert(sizeof({k.name}) <= xb::{room});")
    for n in list_names:
        cpp.append(f"static_assert(sizeof({n}) <= xb::kCollectionStorage);")
    cpp.append("")
    cpp.append("const xb::ClassInfo* const kClasses[] = {")
    for k in classes:
        cpp.append(f"    &{k.name}::info,")
    for n in list_names:
        cpp.append(f"    &{n}::info,")
    cpp.append("};")
    cpp.append(f"const std::size_t kClassCount = {len(classes) + len(list_names)};")
    cpp.append("")
    cpp.append(f"}}  // namespace {unit}")
    cpp.append("")
    return "\n".join(h), "\n".join(cpp)


def item_ops(owner, item_class, bodies, h_only, part):
    """Declarations (h_only) or definitions of the item operations of a list or list element."""
    out = []
    if item_class is None:
        add = ("::xml::bind::BoundNode& Add(std::string_view text);",
               "::xml::bind::BoundNode& Insert(int index, std::string_view text);")
        item = ("std::string item(int index);",)
        defs = [f"xb::BoundNode& {owner}::Add(std::string_view text) {{ return addTextItem(text); }}",
                f"xb::BoundNode& {owner}::Insert(int index, std::string_view text) {{ return insertTextItem(index, text); }}",
                f"std::string {owner}::item(int index) {{ return textItemAt(index); }}"]
    else:
        add = (f"{item_class}& Add();", f"{item_class}& Insert(int index);")
        item = (f"{item_class}& item(int index);",)
        defs = [f"{item_class}& {owner}::Add() {{ return static_cast<{item_class}&>(addItem()); }}",
                f"{item_class}& {owner}::Insert(int index) {{ return static_cast<{item_class}&>(insertItem(index)); }}",
                f"{item_class}& {owner}::item(int index) {{ return static_cast<{item_class}&>(itemAt(index)); }}"]
    if h_only:
        chosen = add if part == "add" else item
        out.extend("  " + d for d in chosen)
    else:
        bodies.extend(defs)
    return out


def write_output(path, text):
    # Always written: the build runs this only when the descriptor or the generator changed.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def check(paths):
    """Validates descriptors without writing code: one line per file, "ok" or the failure."""
    failed = False
    for path in paths:
        state = {"classes": [], "groups_expected": {}}
        try:
            read_descriptor(path, state)
            by_name, lists = build(state)
            generate(state, by_name, lists)
            print(f"{path}: ok")
        except Fail as e:
            print(f"{path}: {e}")
            failed = True
    return 1 if failed else 0


def main(argv):
    if len(argv) >= 2 and argv[1] == "--check":
        return check(argv[2:])
    if len(argv) != 3:
        print(__doc__.splitlines()[2], file=sys.stderr)
        return 2
    state = {"classes": [], "groups_expected": {}}
    try:
        read_descriptor(argv[1], state)
        by_name, lists = build(state)
        header, source = generate(state, by_name, lists)
    except Fail as e:
        print(f"xmlbind: {e}", file=sys.stderr)
        return 1
    outdir = os.path.join(argv[2], "fiscalxml")
    os.makedirs(outdir, exist_ok=True)
    write_output(os.path.join(outdir, state["unit"] + ".h"), header)
    write_output(os.path.join(outdir, state["unit"] + ".cpp"), source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
