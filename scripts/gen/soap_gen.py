#!/usr/bin/env python3
"""Generates the freight SOAP proxy units from integrations/soap/tables.

    soap_gen.py <tables dir> <output dir>

Checks the tables against the counts the documents state (soap_tables.check) and fails on any
mismatch. The output is byte-identical for the same tables (no dates, no dictionary order).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import soap_cpp  # noqa: E402
import soap_tables  # noqa: E402

UNITS = ('WSCargas', 'WSNFe', 'WSCTe', 'WSMDFe', 'WS_PamCard', 'WS_CEP')


def write(path, text):
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    tables, out = argv[1], argv[2]
    try:
        model = soap_tables.Model(tables)
        soap_tables.check(model)
    except soap_tables.TableError as e:
        sys.stderr.write('soap tables: %s\n' % e)
        return 1
    os.makedirs(out, exist_ok=True)
    em = soap_cpp.Emitter(model, UNITS)
    write(os.path.join(out, 'FreightTypes.h'), em.types_header())
    write(os.path.join(out, 'FreightTypes.cpp'), em.types_source())
    for u in UNITS:
        write(os.path.join(out, u + '.h'), em.unit_header(u))
        write(os.path.join(out, u + '.cpp'), em.unit_source(u))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
