#!/usr/bin/env python3
"""Seed corpus and dictionary of one fuzz target, made from the tree at fuzz time.

    fuzz/seeds.py TARGET SEED_FOLDER DICT_FILE

The seeds are the project's own inputs: the XML fixtures, the statements of the DDL files and the
SQL texts written in the sources, the formats and masks the code uses, the digit strings of the
tests, the JSON bodies of the tests. The dictionary is fuzz/dict/TARGET.dict with the names the
tree defines added (the layouts' element names, the schema's table names).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SEP = b"\x1f"
SOURCES = ["platform", "database", "shell", "invoices", "fiscalxml", "integrations", "host", "tests"]
FIXTURES = ROOT / "tests" / "fixtures"
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
RAW = re.compile(r'R"([A-Za-z_]{0,8})\((.*?)\)\1"', re.S)
SQL_START = re.compile(r"\s*(SELECT|INSERT|UPDATE|DELETE|BEGIN|DECLARE|CREATE|WITH|LOCK|COMMIT|ROLLBACK|DROP|ALTER)\b",
                       re.I)


def source_files():
    for top in SOURCES:
        for p in sorted((ROOT / top).rglob("*")):
            if p.suffix in (".cpp", ".h") and p.is_file():
                yield p


def unescape(s):
    out = []
    i = 0
    simple = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "'": "'", "0": "\0"}
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            n = s[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]+", s[i + 2:])
                if m:
                    out.append(chr(int(m.group(0), 16) & 0xFF))
                    i += 2 + len(m.group(0))
                    continue
            out.append(simple.get(n, n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def literals(text):
    """String literals of a C++ text, adjacent ones joined as the compiler joins them."""
    for m in RAW.finditer(text):
        yield m.group(2)
    text = RAW.sub('""', text)
    joined, last_end = None, -1
    for m in LITERAL.finditer(text):
        piece = unescape(m.group(1))
        if joined is not None and text[last_end:m.start()].strip() == "":
            joined += piece
        else:
            if joined is not None:
                yield joined
            joined = piece
        last_end = m.end()
    if joined is not None:
        yield joined


def all_literals():
    seen = set()
    for p in source_files():
        for lit in literals(p.read_text(encoding="utf-8", errors="replace")):
            if lit not in seen:
                seen.add(lit)
                yield lit


def ddl_statements():
    for p in sorted((ROOT / "database" / "ddl").glob("*.sql")):
        text = p.read_text(encoding="utf-8")
        for stmt in text.split(";"):
            stmt = "\n".join(l for l in stmt.splitlines() if not l.strip().startswith("--")).strip()
            if stmt:
                yield stmt


def seeds(target):
    if target == "xml_reader":
        for p in sorted((ROOT / "tests" / "fixtures" / "xml").glob("*.xml")):
            yield p.read_bytes()
    elif target == "db_session":
        for stmt in ddl_statements():
            yield stmt.encode()
        for lit in all_literals():
            if SQL_START.match(lit) and len(lit) < 4096:
                yield lit.encode()
        yield b"BEGIN KORVA_FUZZ.PKG_FORMAS.DOBRA(:P_VALOR, :P_DOBRO); END;"
        yield b"BEGIN :R := KORVA_FUZZ.PKG_FORMAS.JUNTA('A'); EXCEPTION WHEN OTHERS THEN NULL; END;"
        yield b"SELECT N FROM TABLE(KORVA_FUZZ.PKG_FORMAS.LINHAS(3))"
        yield b"BEGIN KORVA_FUZZ.PKG_FORMAS.FALHA('x'); EXCEPTION WHEN OTHERS THEN :E := SQLERRM; END;"
    elif target == "routines":
        lits = list(all_literals())
        dates = [l for l in lits if re.search(r"dd|mm|yy|hh|nn", l) and len(l) < 40] + ["dd/mm/yyyy hh:nn:ss"]
        floats = [l for l in lits if re.fullmatch(r"[#0.,;E+\-()' a-z]*[#0][#0.,;E+\-()' a-z]*", l) and len(l) < 40]
        masks = [l for l in lits if re.search(r";[01];", l) and len(l) < 60]
        texts = ["Açougue São João  ", "12.345.678/0001-90", "a;b;;c", "linha\r\nquebra\tfim"]
        for f in dates[:60]:
            yield bytes([0]) + f.encode() + SEP + b"46006.5868"          # FormatDateTime
        for v in (b"46006.5868", b"-693593", b"2958465.99999"):
            for case in (1, 4):
                yield bytes([0 + 16 * case]) + v
        yield bytes([0 + 16 * 2]) + SEP.join([b"2026", b"12", b"15", b"14", b"5", b"0", b"0"])
        yield bytes([0 + 16 * 5]) + SEP.join([b"2026", b"12", b"15", b"14", b"5", b"0", b"0"])
        yield bytes([0 + 16 * 3]) + b"15/12/2026 14:05"
        for f in floats[:60]:
            yield bytes([1]) + f.encode() + SEP + b"-1234.565"          # FormatFloat
        for case, fields in ((1, [b"1234.5"]), (2, [b"1234,56"]), (3, [b"2", b"2.675"]), (4, [b"0.125", b"2"]),
                             (5, ["1.234,56".encode(), b"2"]), (6, [b"-42"])):
            yield bytes([1 + 16 * case]) + SEP.join(fields)
        for m in masks[:40]:
            yield bytes([2]) + m.encode() + SEP + b"12345678000190"
        for case in range(5):
            for t in texts:
                yield bytes([3 + 16 * case]) + SEP.join([t.encode(), b".", b"3"])
    elif target == "check_digits":
        digits = set()
        for p in source_files():
            if p.parts[len(ROOT.parts)] == "tests":
                digits.update(re.findall(r"\d{44,48}", p.read_text(encoding="utf-8", errors="replace")))
        for p in sorted((ROOT / "tests" / "fixtures" / "xml").glob("*.xml")):
            digits.update(re.findall(r'Id="(?:NFe|CTe)(\d{44})"', p.read_text(encoding="utf-8")))
        for d in sorted(digits):
            for sel in range(4):
                yield bytes([sel]) + d.encode() + (SEP + SEP.join([b"35", b"12345678000199", b"46006", b"55", b"1",
                                                                   b"1234", b""]) if sel == 3 else b"")
        yield bytes([2]) + b"1234567" + SEP + b"9" + SEP + b"0"
        yield bytes([4]) + b"nnwwn wnnnw"
        yield bytes([5]) + b"35241112345678000199550010000012341000012340"
    elif target == "json_reader":
        for lit in all_literals():
            s = lit.strip()
            if s[:1] in ("{", "[") and len(s) < 8192:
                yield s.encode()
    elif target == "integration_replies":
        # Each client and call (selector 0..5) with the replies its tests give: status, then body.
        bodies = [b'{"status":"OK","message":""}', b'{"status":"ERRO","mensagem":"x"}',
                  b'{"status":"ERRO","message":"N\xe3o autorizado"}', b'tudo certo', b'',
                  b'{"success":true,"data":"7"}', b'{"_dados":{"protocolo":"p1","_sucesso":[]}}',
                  b'{"_dados":[{"idintegracao":"ab1","situacao":"EMITIDO"}]}']
        for lit in all_literals():
            t = lit.strip()
            if t[:1] == "{" and ("status" in t or "success" in t or "_dados" in t) and len(t) < 2048:
                bodies.append(t.encode())
        for sel in range(6):
            for status in (b"200", b"400", b"403", b"404", b"500"):
                for body in bodies[:40]:
                    yield bytes([sel]) + status + SEP + body
    elif target == "return_files":
        for p in sorted((FIXTURES / "bankslips").glob("*.ret")):
            data = p.read_bytes()
            yield data
            yield data.replace(b"\r\n", b"\n")                   # another line end
            yield b"\r\n".join(data.split(b"\r\n")[:3])          # the shortest file read
    elif target == "docserver_replies":
        # Selector: tab (mod 5) and delimiter (/5 mod 4); the reply lines the tests' server gives.
        replies = []
        for top in ("edoc", "tests/edoc"):
            for p in sorted((ROOT / top).rglob("*.cpp")):
                for lit in literals(p.read_text(encoding="utf-8", errors="replace")):
                    if ("|" in lit or "EXCEPTION" in lit or "MODOATUAL" in lit) and len(lit) < 4096:
                        replies.append(lit.encode())
        for r in replies:
            for sel in (0, 1, 3, 0x80):
                yield bytes([sel]) + r
    elif target == "page_request":
        host = b"Host: 127.0.0.1:@P@\r\n"
        def post(path, body, extra=b""):
            return (b"POST " + path + b" HTTP/1.1\r\n" + host + extra + b"Content-Type: application/json\r\n"
                    b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)
        for path in (b"/?t=@T@", b"/app.js?t=@T@", b"/app.css?t=@T@", b"/", b"/?t=0", b"/estado?v=-1"):
            yield b"GET " + path + b" HTTP/1.1\r\n" + host + b"\r\n"
        yield b"GET / HTTP/1.1\r\n" + host + b"X-Zarvento-Token: @T@\r\n\r\n"
        yield b"GET /?t=@T@ HTTP/1.1\r\nHost: evil.example:@P@\r\n\r\n"
        yield b"GET /?t=@T@ HTTP/1.1\r\n" + host + b"Origin: http://evil.example\r\n\r\n"
        actions = [b'{"comando":"type","alvo":"E_Nome","texto":"Ana Paula","versao":1}',
                   b'{"comando":"press","alvo":"B_OK","versao":1}',
                   b'{"comando":"tab","alvo":"TS_Obs","versao":2}',
                   b'{"comando":"key","tecla":"Esc"}', b'{"comando":"answer","valor":"Sim"}', b'{"comando":"close"}',
                   b'{not json']
        for a in actions:
            yield post(b"/acao?p=pagina1&t=@T@", a)
            yield post(b"/acao?p=pagina1", a)
            yield post(b"/acao?p=pagina1&t=@T@", a, b"Origin: http://evil.example\r\n")
        yield post(b"/fechar?p=pagina1&t=@T@", b"")
    elif target == "console_script":
        for p in sorted((ROOT / "scripts").glob("demo*.script")):
            yield p.read_bytes()
        for p in sorted((ROOT / "tests" / "host").glob("*.cpp")):
            for lit in literals(p.read_text(encoding="utf-8", errors="replace")):
                if re.match(r"(press|tab|type|pick|check|key|show) ", lit) and "\n" in lit and len(lit) < 8192:
                    yield lit.encode()
    elif target == "payables_barcode":
        # The line and bar code of the demo's Itau slip, a line of another length, blanks and dots.
        line = b"34191091233456781123641234560005316940001625000"
        for sel, text in ((0, line), (0, line[:40]), (0, b"34191.09123 34567.811236 41234.560005 3 16940001625000"),
                          (1, b"34193169400016250001091234567811234123456000"), (1, line)):
            yield bytes([sel]) + text
    elif target == "supplier_import":
        for p in sorted((FIXTURES / "xml").glob("nfe*.xml")):
            yield p.read_bytes()
    elif target == "inbox_listing":
        for p in sorted((FIXTURES / "xml").glob("*.xml")):
            yield p.read_bytes()
        lol = b'<!ENTITY a "lol">' + b"".join(b'<!ENTITY %c "&%c;&%c;">' % (c, c - 1, c - 1) for c in range(ord("b"), ord("j")))
        yield b'<?xml version="1.0"?>\n<!DOCTYPE nfeProc [' + lol + b']>\n<nfeProc>&i;</nfeProc>'
        yield b'<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe"><NFe><infNFe><emit><xNome>A\x1b[31m\x01</xNome></emit></infNFe></NFe></nfeProc>'
    elif target == "console_text":
        yield b"AGROPECUARIA VALE VERDE\x1fTRANSPORTES RAPIDO SUL S/A"
        yield b"Pagar ate \x1b]0;PWNED\x07 dia \x1b[31m15\x08\x08\x0830\x1fA\x0dB\xc2\x9b31m \xe2\x80\xaeexe.pdf"
        yield "Açougue São João\x1fFrigorífico".encode()


def dictionary(target):
    text = (ROOT / "fuzz" / "dict" / (target + ".dict")).read_text(encoding="utf-8")
    extra = set()
    if target == "xml_reader":
        for p in (ROOT / "fiscalxml" / "layouts").glob("*.tsv"):
            for line in p.read_text(encoding="utf-8").splitlines():
                cols = line.split("\t")
                if len(cols) >= 5 and not line.startswith(("#", "%")):
                    for m in re.finditer(r"@?([A-Za-z_][A-Za-z0-9_]*)", " ".join([cols[1].replace(",", " "), cols[4]])):
                        name = m.group(1)
                        if not name.startswith("TXML") and name != "text":
                            extra.add(("@" if m.group(0).startswith("@") else "<") + name)
    elif target == "db_session":
        for stmt in ddl_statements():
            m = re.match(r"CREATE\s+(?:UNIQUE\s+)?(?:TABLE|VIEW|SEQUENCE|INDEX)\s+([A-Za-z0-9_.$]+)", stmt, re.I)
            if m:
                extra.add(m.group(1))
    lines = [text.rstrip("\n")]
    for e in sorted(extra):
        word = e[1:]
        token = (word + '="') if e[0] == "@" else ("<" + word + ">" if e[0] == "<" else word)
        lines.append('"' + token.replace("\\", "\\\\").replace('"', '\\"') + '"')
    return "\n".join(lines) + "\n"


def main():
    target, folder, dict_file = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    folder.mkdir(parents=True, exist_ok=True)
    n = 0
    seen = set()
    for s in seeds(target):
        if s and s not in seen:
            seen.add(s)
            (folder / ("seed-%04d" % n)).write_bytes(s)
            n += 1
    dict_file.write_text(dictionary(target), encoding="utf-8")
    print("%s: %d seeds" % (target, n))


if __name__ == "__main__":
    main()
