#!/usr/bin/env python3
"""Compiles the family table and the cell tables of the dot-matrix invoice layouts.

usage: prints_layouts.py LAYOUTS_DIR EXPORTS_H OUTDIR   ->   OUTDIR/prints/LayoutsGerados.cpp

LAYOUTS_DIR/familia.tsv holds one line per layout routine:
    exporta rotina unidade colunas linhas lpp fonte gerenciador paginacao limite orcamento
    primeira_linha desvio grupo
("-" where a layout leaves the caller's value or a column does not apply). Every other
LAYOUTS_DIR/<rotina>.tsv holds the cells of that layout's blocks:
    bloco linha coluna origem formato corte largura fonte positivo
where origem is a query alias or a literal text in single quotes, and a largura of "sN" pads the text
with blanks to N characters without trimming it (AlinhaDireitaSimples) instead of right-aligning it.

The build fails when the family does not hold 19 routines and 18 exports, when an export is not its
routine with "ex_" before it, when the exports are not exactly the print exports of EXPORTS_H, when a
grid or a cell is out of range, or when a cell table names a routine the family lacks. Tables are
tab-separated; the output depends only on them.
"""

import os
import re
import sys

LPP = {"Seis": "print::LinhasPorPolegada::Seis", "Oito": "print::LinhasPorPolegada::Oito"}
PITCH = {p: "print::TamanhoFonte::" + p for p in ("S05cpp", "S10cpp", "S12cpp", "S17cpp", "S20cpp", "S15cpp")}
FORMATS = {
    "texto": "Texto",
    "literal": "Literal",
    "nota": "Nota",
    "dinheiro": "Dinheiro",
    "quantidade": "Quantidade",
    "aliquota": "Aliquota",
    "cnpj_cpf": "CnpjCpf",
    "quantidade_milhar": "QuantidadeMilhar",
    "inteiro": "Inteiro",
    "aliquota_centesimos": "AliquotaCentesimos",
    "sem_acentos": "SemAcentos",
}
# Forms whose texts run past the grid's last column: the component keeps and reports what lies beyond,
# the table may place texts up to this column.
WIDER = {"imprime_nota_entrada_nortavalCP": 160}
FONTS = ("negrito", "italico", "sublinhado", "expandido", "normal", "comp12", "comp17", "comp20", "comp15")
FAMILY_COLUMNS = ["exporta", "rotina", "unidade", "colunas", "linhas", "lpp", "fonte", "gerenciador",
                  "paginacao", "limite", "orcamento", "primeira_linha", "desvio", "grupo"]
CELL_COLUMNS = ["bloco", "linha", "coluna", "origem", "formato", "corte", "largura", "fonte", "positivo"]
ROUTINES = 19
EXPORTS = 18


def fail(where, message):
    sys.exit("%s: %s" % (where, message))


def rows(path, columns):
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\n") for l in f]
    if not lines or lines[0].split("\t") != columns:
        fail(path, "the first line must name the columns " + " ".join(columns))
    out = []
    for n, line in enumerate(lines[1:], start=2):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) != len(columns):
            fail("%s:%d" % (path, n), "%d columns, %d expected" % (len(fields), len(columns)))
        out.append(("%s:%d" % (path, n), dict(zip(columns, fields))))
    return out


def number(where, text, low, high, allow_none=True):
    if text == "-" and allow_none:
        return 0
    if not re.fullmatch(r"\d+", text):
        fail(where, "not a number: " + text)
    value = int(text)
    if value < low or value > high:
        fail(where, "%d out of %d..%d" % (value, low, high))
    return value


def cstr(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def exports_of(header):
    with open(header, encoding="utf-8") as f:
        return re.findall(r"^ZV_PRINT_EXPORT\((\w+)\);", f.read(), re.M)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    folder, header, outdir = sys.argv[1:]
    family_path = os.path.join(folder, "familia.tsv")
    family = []
    for where, r in rows(family_path, FAMILY_COLUMNS):
        grid = (number(where, r["colunas"], 1, 400, False), number(where, r["linhas"], 1, 400, False))
        if r["lpp"] not in LPP and r["lpp"] != "-":
            fail(where, "lines per inch: " + r["lpp"])
        if r["fonte"] not in PITCH and r["fonte"] != "-":
            fail(where, "pitch: " + r["fonte"])
        if r["gerenciador"] not in ("True", "False", "-"):
            fail(where, "print manager: " + r["gerenciador"])
        if r["paginacao"] not in ("unica", "continua"):
            fail(where, "paging: " + r["paginacao"])
        if r["exporta"] != "-" and r["exporta"] != "ex_" + r["rotina"]:
            fail(where, "the export of %s must be ex_%s" % (r["rotina"], r["rotina"]))
        if r["paginacao"] == "unica" and r["limite"] == "-":
            fail(where, "a single-page layout states its line limit")
        for target in ([] if r["desvio"] == "-" else r["desvio"].split(",")):
            if not re.fullmatch(r"\d+:\w+", target):
                fail(where, "hand-over: " + target)
        family.append((where, r, grid))
    routines = [r["rotina"] for _, r, _ in family]
    if len(set(routines)) != len(routines):
        fail(family_path, "a routine is listed twice")
    if len(routines) != ROUTINES:
        fail(family_path, "%d routines, %d expected" % (len(routines), ROUTINES))
    exports = [r["exporta"] for _, r, _ in family if r["exporta"] != "-"]
    if len(exports) != EXPORTS:
        fail(family_path, "%d exports, %d expected" % (len(exports), EXPORTS))
    declared = exports_of(header)
    if sorted(declared) != sorted(exports):
        missing = sorted(set(declared) - set(exports))
        extra = sorted(set(exports) - set(declared))
        fail(family_path, "the exports differ from %s: not in the family %s, not exported %s" % (header, missing, extra))
    for where, r, _ in family:
        for target in ([] if r["desvio"] == "-" else r["desvio"].split(",")):
            if target.split(":")[1] not in routines:
                fail(where, "hands over to an unknown routine " + target)

    blocks = []  # (routine, block, [cells])
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".tsv") or name == "familia.tsv":
            continue
        routine = name[:-4]
        entry = next((x for x in family if x[1]["rotina"] == routine), None)
        if entry is None:
            fail(os.path.join(folder, name), "no routine %s in the family" % routine)
        columns, lines = entry[2]
        by_block = {}
        for where, c in rows(os.path.join(folder, name), CELL_COLUMNS):
            line = number(where, c["linha"], 0, lines, False)
            column = number(where, c["coluna"], 1, WIDER.get(routine, columns), False)
            if c["formato"] not in FORMATS:
                fail(where, "format: " + c["formato"])
            literal = c["formato"] == "literal"
            source = c["origem"]
            if literal:
                if len(source) < 2 or source[0] != "'" or source[-1] != "'":
                    fail(where, "a literal goes in single quotes")
                source = source[1:-1]
            elif not re.fullmatch(r"[A-Z_][A-Z0-9_]*", source):
                fail(where, "not a column alias: " + source)
            fonts = [] if c["fonte"] == "-" else c["fonte"].split("|")
            for f in fonts:
                if f not in FONTS:
                    fail(where, "font: " + f)
            if c["positivo"] not in ("0", "1"):
                fail(where, "the print-above-0 flag is 0 or 1")
            cut = number(where, c["corte"], 1, 400)
            simple = c["largura"].startswith("s")
            width = number(where, c["largura"][1:] if simple else c["largura"], 1, 400)
            font = " | ".join("print::Fonte::" + f for f in fonts) or "print::Fonte::normal"
            cell = "{%d, %d, %s, Formato::%s, %d, %d, %s, %s, %s}" % (
                line, column, cstr(source), FORMATS[c["formato"]], cut, width, font,
                "true" if c["positivo"] == "1" else "false", "true" if simple else "false")
            by_block.setdefault(c["bloco"], []).append(cell)
        for block in by_block:
            blocks.append((routine, block, by_block[block]))

    out = []
    out.append("// Generated by scripts/gen/prints_layouts.py from prints/layouts/*.tsv. Do not edit.")
    out.append('#include "prints/Familia.h"')
    out.append("")
    out.append("#include <algorithm>")
    out.append("#include <iterator>")
    out.append("")
    out.append("namespace prints {")
    out.append("namespace {")
    out.append("")
    out.append("const LayoutFamilia kFamilia[] = {")
    for _, r, grid in family:
        lpp = LPP.get(r["lpp"])
        pitch = PITCH.get(r["fonte"])
        manager = {"True": "true", "False": "false"}.get(r["gerenciador"])
        out.append("    {%s, %s, %s, Grade{%d, %d, %s, %s, %s}, Paginacao::%s, %d, %d, %d, %s, %s}," % (
            cstr("" if r["exporta"] == "-" else r["exporta"]), cstr(r["rotina"]), cstr(r["unidade"]),
            grid[0], grid[1], lpp or "std::nullopt", pitch or "std::nullopt", manager or "std::nullopt",
            "UmaPagina" if r["paginacao"] == "unica" else "Continua",
            number(r["rotina"], r["limite"], 1, 400), number(r["rotina"], r["orcamento"], 1, 400),
            number(r["rotina"], r["primeira_linha"], 1, 400),
            cstr("" if r["desvio"] == "-" else r["desvio"]), cstr(r["grupo"])))
    out.append("};")
    out.append("")
    for i, (_, _, cells) in enumerate(blocks):
        out.append("const Celula kCelulas%d[] = {" % i)
        for cell in cells:
            out.append("    " + cell + ",")
        out.append("};")
    out.append("")
    out.append("struct TabelaBloco {")
    out.append("    const char* rotina;")
    out.append("    const char* bloco;")
    out.append("    std::span<const Celula> celulas;")
    out.append("};")
    out.append("")
    out.append("const TabelaBloco kBlocos[] = {")
    for i, (routine, block, _) in enumerate(blocks):
        out.append("    {%s, %s, kCelulas%d}," % (cstr(routine), cstr(block), i))
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const LayoutFamilia> Familia() { return kFamilia; }")
    out.append("")
    out.append("const LayoutFamilia* LayoutDaFamilia(std::string_view rotina) {")
    out.append("    auto it = std::find_if(std::begin(kFamilia), std::end(kFamilia),")
    out.append("                           [&](const LayoutFamilia& l) { return rotina == l.rotina; });")
    out.append("    return it == std::end(kFamilia) ? nullptr : &*it;")
    out.append("}")
    out.append("")
    out.append("std::span<const Celula> Bloco(std::string_view rotina, std::string_view bloco) {")
    out.append("    for (const TabelaBloco& b : kBlocos)")
    out.append("        if (rotina == b.rotina && bloco == b.bloco) return b.celulas;")
    out.append("    return {};")
    out.append("}")
    out.append("")
    out.append("}  // namespace prints")
    target = os.path.join(outdir, "prints", "LayoutsGerados.cpp")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    text = "\n".join(out) + "\n"
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
