#!/usr/bin/env python3
"""Generates the memory tables and item grids of the XML-import mapping profiles.

usage: memtables.py OUTDIR PROFILE.tsv...   ->   OUTDIR/xmlimport/engine/CamposPerfis.cpp
       memtables.py --check PROFILE.tsv...  validates the tables only

The files are read in the order given; a profile may copy a table or a grid of a profile read before.
Lines are tab-separated; blank lines and lines starting with "#" are skipped.

    %perfil NAME                 the profile the following blocks belong to (V3N, V3, V2N, V2, V1)
    %tabela NAME COUNT           a memory table; COUNT is the number of fields it must end with
      field lines:  name  type  [size]  [format]  [events]
        type      texto, real, inteiro, data, datahora; "calc:" before it makes a calculated field
        size      texts only, "-" for the default of 20 characters
        format    display format, "-" for none
        events    OnChange=Handler,OnValidate=Handler
      %copia PROFILE.TABLE [-field ...] [field=size ...] [field! ...] [field!Event ...] [+eventos]
                  the fields of that table, in order, without the fields named with "-", with new
                  sizes, and without their events unless "+eventos" keeps them ("field!" then drops
                  a field's events, "field!Event" one of them)
      %eventos Event=Handler ...   events of the table itself (AfterOpen=RxMemoryDataAfterOpen)
    %grade NAME COUNT            an item grid of COUNT columns
      %bandas Band|Band|...      its bands, in order
      column lines: band  caption  field  [flags]   flags: ro, botao, marca, lista, memo
      %copia PROFILE.GRID         the bands and columns of that grid
      %rodape field format        a footer sum

Every profile has one grid. The output depends only on the tables, so the same input gives
byte-identical code.
"""

import os
import sys

TYPES = {
    "texto": "String",
    "real": "Float",
    "inteiro": "Integer",
    "data": "Date",
    "datahora": "DateTime",
}
PROFILES = ["V3N", "V3", "V2N", "V2", "V1"]
FLAGS = {"ro", "botao", "marca", "lista", "memo"}
FIELD_EVENTS = {"OnChange", "OnValidate"}
TABLE_EVENTS = {"AfterOpen", "AfterScroll", "OnNewRecord", "BeforeInsert", "BeforeEdit", "BeforeDelete",
                "AfterPost", "AfterDelete", "BeforePost", "OnCalcFields", "OnFilterRecord"}


class Fail(Exception):
    pass


def parse_events(text, allowed, where):
    events = []
    for part in [p for p in text.split(",") if p]:
        if "=" not in part:
            raise Fail(f"{where}: event '{part}' is not Event=Handler")
        ev, handler = part.split("=", 1)
        if ev not in allowed:
            raise Fail(f"{where}: unknown event '{ev}'")
        events.append((ev, handler))
    return events


def read(paths):
    profiles = {}
    for path in paths:
        profile = None
        block = None
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for n, raw in enumerate(lines, 1):
            where = f"{os.path.basename(path)}:{n}"
            line = raw.rstrip("\r")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cols = line.split("\t")
            if line.startswith("%"):
                words = line.split()
                d = words[0]
                if d == "%perfil":
                    if len(words) != 2 or words[1] not in PROFILES:
                        raise Fail(f"{where}: %perfil takes one of {', '.join(PROFILES)}")
                    profile = profiles.setdefault(words[1], {"tables": [], "grid": None})
                    block = None
                    continue
                if profile is None:
                    raise Fail(f"{where}: {d} before %perfil")
                if d == "%tabela":
                    if len(words) != 3:
                        raise Fail(f"{where}: %tabela NAME COUNT")
                    block = {"kind": "table", "name": words[1], "count": int(words[2]), "fields": [],
                             "events": [], "where": where}
                    if any(t["name"] == words[1] for t in profile["tables"]):
                        raise Fail(f"{where}: table {words[1]} declared twice")
                    profile["tables"].append(block)
                elif d == "%grade":
                    if len(words) != 3 or profile["grid"] is not None:
                        raise Fail(f"{where}: one %grade NAME COUNT per profile")
                    block = {"kind": "grid", "name": words[1], "count": int(words[2]), "bands": [],
                             "columns": [], "footer": [], "where": where}
                    profile["grid"] = block
                elif d == "%copia":
                    if block is None:
                        raise Fail(f"{where}: %copia outside a block")
                    copy(profiles, block, words[1:], where)
                elif d == "%eventos":
                    if not block or block["kind"] != "table":
                        raise Fail(f"{where}: %eventos outside a table")
                    block["events"] += parse_events(",".join(words[1:]), TABLE_EVENTS, where)
                elif d == "%bandas":
                    if not block or block["kind"] != "grid":
                        raise Fail(f"{where}: %bandas outside a grid")
                    block["bands"] = line.split(None, 1)[1].split("|")
                elif d == "%rodape":
                    if not block or block["kind"] != "grid" or len(words) != 3:
                        raise Fail(f"{where}: %rodape field format, inside a grid")
                    block["footer"].append((words[1], words[2]))
                else:
                    raise Fail(f"{where}: unknown directive {d}")
                continue
            if block is None:
                raise Fail(f"{where}: a line outside a block")
            if block["kind"] == "table":
                block["fields"].append(field_line(cols, where))
            else:
                block["columns"].append(column_line(cols, block, where))
    for name, p in profiles.items():
        for t in p["tables"]:
            names = [f["name"] for f in t["fields"]]
            if len(names) != t["count"]:
                raise Fail(f"{t['where']}: {name}.{t['name']} has {len(names)} fields, the table states {t['count']}")
            if len(set(n.lower() for n in names)) != len(names):
                raise Fail(f"{t['where']}: {name}.{t['name']} names a field twice")
        g = p["grid"]
        if g is None:
            raise Fail(f"profile {name} has no %grade")
        if len(g["columns"]) != g["count"]:
            raise Fail(f"{g['where']}: {name}.{g['name']} has {len(g['columns'])} columns, the grid states {g['count']}")
        items = next((t for t in p["tables"] if t["name"] == "RxMemoryData"), None)
        if items is None:
            raise Fail(f"profile {name} has no RxMemoryData")
        known = {f["name"] for f in items["fields"]}
        for c in g["columns"]:
            if c["field"] not in known:
                raise Fail(f"{g['where']}: {name}: column field {c['field']} is not in RxMemoryData")
            if c["band"] not in g["bands"]:
                raise Fail(f"{g['where']}: {name}: band {c['band']} is not among the grid's bands")
        for fld, _ in g["footer"]:
            if fld not in known:
                raise Fail(f"{g['where']}: {name}: footer field {fld} is not in RxMemoryData")
    missing = [p for p in PROFILES if p not in profiles]
    if missing:
        raise Fail("profiles without tables: " + ", ".join(missing))
    return profiles


def field_line(cols, where):
    name = cols[0].strip()
    if len(cols) < 2:
        raise Fail(f"{where}: field {name} has no type")
    kind = cols[1].strip()
    calc = kind.startswith("calc:")
    if calc:
        kind = kind[5:]
    if kind not in TYPES:
        raise Fail(f"{where}: unknown type '{kind}'")
    size = cols[2].strip() if len(cols) > 2 else "-"
    fmt = cols[3].strip() if len(cols) > 3 else "-"
    events = parse_events(cols[4].strip(), FIELD_EVENTS, where) if len(cols) > 4 else []
    if kind != "texto" and size != "-":
        raise Fail(f"{where}: only texts have a size")
    return {"name": name, "type": TYPES[kind], "size": (20 if size == "-" else int(size)) if kind == "texto" else 0,
            "format": "" if fmt == "-" else fmt, "calc": calc, "events": events}


def column_line(cols, block, where):
    if len(cols) < 3:
        raise Fail(f"{where}: a column is band, caption, field [flags]")
    flags = [f for f in (cols[3].split(",") if len(cols) > 3 else []) if f]
    for f in flags:
        if f not in FLAGS:
            raise Fail(f"{where}: unknown flag '{f}'")
    return {"band": cols[0], "caption": cols[1], "field": cols[2], "flags": flags}


def copy(profiles, block, words, where):
    if not words or "." not in words[0]:
        raise Fail(f"{where}: %copia PROFILE.NAME")
    prof, name = words[0].split(".", 1)
    if prof not in profiles:
        raise Fail(f"{where}: profile {prof} is not read yet")
    if block["kind"] == "grid":
        g = profiles[prof]["grid"]
        if not g or g["name"] != name:
            raise Fail(f"{where}: {words[0]} is no grid")
        if len(words) > 1:
            raise Fail(f"{where}: a grid is copied whole")
        block["bands"] = list(g["bands"])
        block["columns"] += [dict(c) for c in g["columns"]]
        block["footer"] += list(g["footer"])
        return
    src = next((t for t in profiles[prof]["tables"] if t["name"] == name), None)
    if src is None:
        raise Fail(f"{where}: no table {words[0]}")
    drop, sizes, noevents, keep = set(), {}, {}, False
    for w in words[1:]:
        if w == "+eventos":
            keep = True
        elif w.startswith("-"):
            drop.add(w[1:])
        elif "=" in w:
            k, v = w.split("=", 1)
            sizes[k] = int(v)
        elif "!" in w:
            k, ev = w.split("!", 1)
            noevents.setdefault(k, set()).add(ev or "*")
        else:
            raise Fail(f"{where}: what is '{w}'?")
    names = {f["name"] for f in src["fields"]}
    for k in list(drop) + list(sizes) + list(noevents):
        if k not in names:
            raise Fail(f"{where}: {words[0]} has no field {k}")
    for f in src["fields"]:
        if f["name"] in drop:
            continue
        g = dict(f)
        if f["name"] in sizes:
            g["size"] = sizes[f["name"]]
        ev = list(f["events"]) if keep else []
        off = noevents.get(f["name"], set())
        g["events"] = [] if "*" in off else [e for e in ev if e[0] not in off]
        block["fields"].append(g)


def c_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit(profiles):
    out = ["// Generated by scripts/gen/memtables.py from xmlimport/engine/campos/*.tsv; do not edit.",
           '#include "xmlimport/engine/CamposPerfil.h"', "", "namespace xmlimport::engine {", "",
           "namespace {", ""]
    for p in PROFILES:
        prof = profiles[p]
        out.append(f"const CamposPerfil& campos{p}() {{")
        out.append("    static const CamposPerfil campos{")
        out.append("        {")
        for t in prof["tables"]:
            out.append(f"            {{{c_str(t['name'])},")
            out.append("             {")
            for f in t["fields"]:
                evs = ", ".join(f"{{{c_str(e)}, {c_str(h)}}}" for e, h in f["events"])
                out.append(f"                 {{{c_str(f['name'])}, data::FieldType::{f['type']}, {f['size']}, "
                           f"{c_str(f['format'])}, {'true' if f['calc'] else 'false'}, {{{evs}}}}},")
            out.append("             },")
            evs = ", ".join(f"{{{c_str(e)}, {c_str(h)}}}" for e, h in t["events"])
            out.append(f"             {{{evs}}}}},")
        out.append("        },")
        g = prof["grid"]
        bands = ", ".join(c_str(b) for b in g["bands"])
        out.append(f"        {{{c_str(g['name'])},")
        out.append(f"         {{{bands}}},")
        out.append("         {")
        for c in g["columns"]:
            fl = c["flags"]
            b = lambda k: "true" if k in fl else "false"
            out.append(f"             {{{c_str(c['band'])}, {c_str(c['caption'])}, {c_str(c['field'])}, "
                       f"{b('ro')}, {b('botao')}, {b('marca')}, {b('lista')}, {b('memo')}}},")
        out.append("         },")
        foot = ", ".join(f"{{{c_str(f)}, {c_str(fmt)}}}" for f, fmt in g["footer"])
        out.append(f"         {{{foot}}}}}}};")
        out.append("    return campos;")
        out.append("}")
        out.append("")
    out += ["}  // namespace", "", "const CamposPerfil& CamposDoPerfil(Perfil perfil) {", "    switch (perfil) {"]
    for p in PROFILES:
        out.append(f"        case Perfil::{p}: return campos{p}();")
    out += ["    }", "    return camposV3N();", "}", "", "}  // namespace xmlimport::engine", ""]
    return "\n".join(out)


def main(argv):
    try:
        if len(argv) >= 2 and argv[0] == "--check":
            read(argv[1:])
            return 0
        if len(argv) < 2:
            print(__doc__, file=sys.stderr)
            return 2
        text = emit(read(argv[1:]))
        outdir = os.path.join(argv[0], "xmlimport", "engine")
        os.makedirs(outdir, exist_ok=True)
        target = os.path.join(outdir, "CamposPerfis.cpp")
        old = open(target, encoding="utf-8").read() if os.path.exists(target) else None
        if old != text:
            with open(target, "w", encoding="utf-8") as f:
                f.write(text)
        return 0
    except Fail as e:
        print("memtables.py: " + str(e), file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
