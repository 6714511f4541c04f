#!/usr/bin/env python3
"""Generates SOAP proxy units from a table folder: the freight units from integrations/soap/tables, or
the units a second folder names in its set.tsv (with its own types file, namespace and counts).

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
        if model.set:
            soap_tables.check_set(model)
        else:
            soap_tables.check(model)
    except soap_tables.TableError as e:
        sys.stderr.write('soap tables: %s\n' % e)
        return 1
    os.makedirs(out, exist_ok=True)
    if model.set:
        units, types = tuple(model.set['units'].split()), model.set['types']
        em = soap_cpp.Emitter(model, units, model.set['cpp'], types,
                              'integrations/soap/' + os.path.basename(os.path.normpath(tables)))
    else:
        units, types = UNITS, 'FreightTypes'
        em = soap_cpp.Emitter(model, UNITS)
    write(os.path.join(out, types + '.h'), em.types_header())
    write(os.path.join(out, types + '.cpp'), em.types_source())
    for u in units:
        write(os.path.join(out, u + '.h'), em.unit_header(u))
        write(os.path.join(out, u + '.cpp'), em.unit_source(u))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
