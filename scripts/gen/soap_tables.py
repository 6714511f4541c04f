"""Reads the freight SOAP proxy tables (integrations/soap/tables/*.tsv) into one model and checks it.

Every check raises TableError naming the row, so that a transcription slip fails the build with a line
to fix rather than producing code that speaks a different message than the service expects.
"""
import os

PRIMITIVES = ('string', 'int', 'long', 'double', 'boolean', 'dateTime', 'decimal', 'variant',
              'short', 'unsignedByte', 'xml')
FLAG_BITS = {'optional': 1, 'unbounded': 2, 'nillable': 4, 'unqualified': 8}
FM_UNITS = ('WSCargas', 'WSNFe', 'WSCTe', 'WSMDFe')

# Closure of each unit as the documents state it: contracts, arrays, enumerations, item names; and the
# interface records: operation records, parameter records.
STATED_CLOSURE = {
    'WSNFe': (87, 30, 50, 32), 'WSCTe': (119, 49, 62, 53), 'WSMDFe': (47, 17, 32, 21),
    'WS_PamCard': (2, 1, 0, 1), 'WS_CEP': (1, 1, 0, 0), 'WSCargas': (234, 89, 91, 117),
}
STATED_RECORDS = {
    'WSNFe': (34, 82), 'WSCTe': (42, 110), 'WSMDFe': (11, 28), 'WS_PamCard': (1, 2), 'WS_CEP': (0, 0),
    'WSCargas': (101, 187),
}
STATED_ENUMS = 105
STATED_ENUM_SUFFIXES = {'Dominio.Enumeradores': 24, 'Dominio.ObjetosDeValor.Enumerador': 1,
                        'Dominio.ObjetosDeValor.Embarcador.Enumeradores': 80}
STATED_ENUMS_CARRIED = {'WSCargas': 91, 'WSCTe': 62, 'WSNFe': 50, 'WSMDFe': 32}


OPTIONAL_TABLES = ('set.tsv', 'enums.tsv', 'envelopes.tsv', 'templates.tsv', 'tags.tsv', 'type_order.tsv')


class TableError(Exception):
    pass


def read_tsv(path):
    """Rows as dicts by header; '#' lines are comments. Each row keeps its line number for messages."""
    rows, header = [], None
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            cells = [c.strip() for c in line.split('\t')]
            if header is None:
                header = cells
                continue
            if len(cells) != len(header):
                raise TableError('%s:%d: %d cells, header has %d' % (path, n, len(cells), len(header)))
            row = dict(zip(header, cells))
            row['_where'] = '%s:%d' % (os.path.basename(path), n)
            rows.append(row)
    return rows


def parse_units(cell):
    """'WSNFe=NotaFiscal4/NotaFiscal2 WSCargas=NotaFiscal5' -> {unit: (class, element or None)}."""
    out = {}
    if cell in ('', '-'):
        return out
    for part in cell.split():
        unit, names = part.split('=')
        cls, _, elem = names.partition('/')
        out[unit] = (cls, elem or None)
    return out


class Type:
    """A member, parameter or result type: a primitive word, byte, an enumeration, a contract, or an array of one."""

    def __init__(self, text):
        self.text = text
        self.is_array = text.endswith('[]')
        base = text[:-2] if self.is_array else text
        self.base = base
        if base in PRIMITIVES or base == 'byte':
            self.kind = 'prim'
        elif base.startswith('E:'):
            self.kind = 'enum'
            self.name = base[2:]
        elif ':' in base:
            self.kind = 'contract'
        else:
            raise TableError('unknown type %r' % text)

    def __repr__(self):
        return self.text


class Model:
    def __init__(self, tables_dir):
        def t(name):
            # a second table folder holds only the tables its service needs
            path = os.path.join(tables_dir, name)
            if name in OPTIONAL_TABLES and not os.path.exists(path):
                return []
            return read_tsv(path)
        self.set = {r['key']: r['value'] for r in t('set.tsv')}
        self.ns = {r['key']: r['uri'] for r in t('namespaces.tsv')}
        self.tags = {self.ns_key(r['ns']): r['tag'] for r in t('tags.tsv')}
        self.enums = {}
        for r in t('enums.tsv'):
            if r['name'] in self.enums:
                raise TableError('%s: enumeration %s twice' % (r['_where'], r['name']))
            r['values_list'] = r['values'].split()
            r['units_list'] = r['units'].split(',')
            r['class_names'] = {u: c for u, (c, _) in parse_units(r['classes']).items()}
            self.enums[r['name']] = r
        self.contracts = {}
        for r in t('contracts.tsv'):
            key = r['ns'] + ':' + r['xml']
            if key in self.contracts:
                raise TableError('%s: contract %s twice' % (r['_where'], key))
            r['key'] = key
            r['units'] = parse_units(r['classes'])
            r['members'] = []
            r['envelope'] = None
            self.contracts[key] = r
        for m in t('members.tsv'):
            c = self.contracts.get(m['contract'])
            if c is None:
                raise TableError('%s: member of unknown contract %s' % (m['_where'], m['contract']))
            c['members'].append(self.member(m))
        self.templates = {}
        for r in t('templates.tsv'):
            self.templates.setdefault(r['family'], []).append(r)
        for r in t('envelopes.tsv'):
            self.add_envelope(r)
        self.arrays = {}
        self.array_by_item = {}
        for r in t('arrays.tsv'):
            key = r['ns'] + ':' + r['xml']
            r['key'] = key
            r['class_names'] = {u: c for u, (c, _) in parse_units(r['classes']).items()}
            r['item_type'] = Type(r['item'])
            if r['item'] in self.array_by_item:
                raise TableError('%s: a second array of %s' % (r['_where'], r['item']))
            self.arrays[key] = r
            self.array_by_item[r['item']] = r
        self.interfaces = {r['unit']: r for r in t('interfaces.tsv')}
        self.operations = {}
        for r in t('operations.tsv'):
            r['param_list'] = [] if r['params'] == '-' else [self.param(p, r) for p in r['params'].split()]
            r['result_type'] = None if r['result'] == '-' else Type(r['result'])
            self.operations.setdefault(r['interface'], []).append(r)
        self.param_rules = {}
        for r in t('param_rules.tsv'):
            self.param_rules.setdefault(r['rules'], {})[r['class']] = r
        self.type_order = {}
        for r in t('type_order.tsv'):
            self.type_order.setdefault(r['unit'], []).append(r['type'])

    # ---- reading helpers
    def ns_key(self, cell):
        return cell if cell.startswith('@') else cell

    def uri(self, ns):
        if ns.startswith('@'):
            return self.ns[ns[1:]]
        return self.ns['dc'] + ns

    def member(self, m):
        flags = 0
        if m['occurrence'] != 'required':
            for w in m['occurrence'].split(','):
                if w not in FLAG_BITS:
                    raise TableError('%s: occurrence word %r' % (m['_where'], w))
                flags |= FLAG_BITS[w]
        return dict(name=m['member'], type=Type(m['type']), flags=flags,
                    items=None if m['items'] == '-' else m['items'], where=m['_where'])

    def param(self, text, op):
        name, _, rest = text.partition(':')
        mode = 'in'
        for m in ('inout', 'out'):
            if rest.endswith(':' + m):
                rest, mode = rest[:-len(m) - 1], m
        return dict(name=name, type=Type(rest), mode=mode)

    def add_envelope(self, r):
        fam = r['family']
        payload = Type(r['payload'])
        members = []
        for tm in self.templates[fam]:
            ty = payload if tm['type'] == '$payload' else Type(tm['type'])
            occ = tm['occurrence']
            if occ == '$occurrence':
                # Only the value payloads that have no nil of their own drop nillable: a string
                # payload (RetornoOfstring) stays optional and nillable.
                value = payload.kind == 'enum' or (not payload.is_array and payload.base in ('int', 'boolean'))
                occ = 'optional' if value else 'optional,nillable'
            items = r['items'] if (tm['type'] == '$payload' and payload.is_array) else '-'
            members.append(self.member(dict(member=tm['member'], type=ty.text, occurrence=occ, items=items,
                                            _where=r['_where'])))
        key = 'VIZ.WebService:' + r['xml']
        if key in self.contracts:
            raise TableError('%s: envelope %s twice' % (r['_where'], key))
        units = {u: (r['xml'] + '2', r['xml']) for u in r['units'].split(',')}
        self.contracts[key] = dict(ns='VIZ.WebService', xml=r['xml'], order='sorted', key=key, units=units,
                                   members=members, envelope=(fam, payload), _where=r['_where'])

    # ---- lookups
    def contract(self, key, where):
        c = self.contracts.get(key)
        if c is None:
            raise TableError('%s: unknown contract %s' % (where, key))
        return c

    def array_of(self, item_text, where):
        a = self.array_by_item.get(item_text)
        if a is None:
            raise TableError('%s: no array type holds %s' % (where, item_text))
        return a

    def xml_name(self, ty):
        """XML name of a non-array type (the item name an array of it carries)."""
        if ty.kind == 'contract':
            return self.contracts[ty.base]['xml']
        if ty.kind == 'enum':
            return ty.name
        return 'anyType' if ty.base == 'variant' else ty.base

    def type_ns(self, ty):
        if ty.is_array:
            return self.array_of(ty.base, ty.text)['ns']
        if ty.kind == 'contract':
            return self.contracts[ty.base]['ns']
        if ty.kind == 'enum':
            return self.enums[ty.name]['ns']
        return None

    # ---- closure of a unit, from its interface's operations
    def closure(self, unit):
        iface = self.interfaces[unit]['interface']
        contracts, arrays, enums = [], [], []
        seen = set()

        def visit(ty, where):
            if ty.is_array:
                a = self.array_of(ty.base, where)
                if a['key'] not in seen:
                    seen.add(a['key'])
                    arrays.append(a['key'])
            base = Type(ty.base)
            if base.kind == 'enum':
                if base.name not in self.enums:
                    raise TableError('%s: unknown enumeration %s' % (where, base.name))
                if 'E:' + base.name not in seen:
                    seen.add('E:' + base.name)
                    enums.append(base.name)
            elif base.kind == 'contract':
                c = self.contract(base.base, where)
                if c['key'] not in seen:
                    seen.add(c['key'])
                    contracts.append(c['key'])
                    for m in c['members']:
                        visit(m['type'], m['where'])

        for op in self.operations.get(iface, []):
            for p in op['param_list']:
                visit(p['type'], op['_where'])
            if op['result_type']:
                visit(op['result_type'], op['_where'])
        # types a unit declares that no operation reaches (a second folder's set.tsv: roots.<unit>)
        for root in self.set.get('roots.' + unit, '').split():
            visit(Type(root), 'set.tsv')
        return contracts, arrays, enums

    # ---- interface records
    def param_record(self, unit, p, where, operation):
        """(flags, info) of a parameter's record, or None when it registers none."""
        rules = self.param_rules.get(self.interfaces[unit]['params'], {})
        ty = p['type']
        if ty.is_array:
            cls = 'stream' if ty.base == 'byte' else 'array'
        elif ty.kind == 'prim':
            cls = ty.base
        else:
            cls = ty.kind
        rule = rules.get(operation + '.' + p['name'], rules.get(cls))
        if rule is None:
            raise TableError('%s: no parameter rule of %s for %s' % (where, self.interfaces[unit]['params'], cls))
        if rule['flags'] == 'none':
            return None
        info = []
        for k in ([] if rule['info'] == '-' else rule['info'].split(',')):
            if k == 'Namespace':
                info.append('Namespace="%s"' % self.uri(self.type_ns(ty)))
            elif k == 'ArrayItemName':
                info.append('ArrayItemName="%s"' % self.xml_name(Type(ty.base)))
        return int(rule['flags']), '[' + ', '.join(info) + ']' if info else ''

    def interface_records(self, unit):
        """Operation records (name, info, flags) and parameter records (op, name, info, flags)."""
        i = self.interfaces[unit]
        methods, params = [], []
        if i['method_flags'] == '-':
            return methods, params
        for op in self.operations[i['interface']]:
            ret = i['return'].replace('{op}', op['operation'])
            methods.append((op['operation'], '[ReturnName="%s"]' % ret, int(i['method_flags'])))
            for p in op['param_list']:
                rec = self.param_record(unit, p, op['_where'], op['operation'])
                if rec:
                    params.append((op['operation'], p['name'], rec[1], rec[0]))
            if i['result_info'] == '-':
                continue  # a result element without information registers nothing
            keys = i['result_info'].split(',')
            info = []
            for k in keys:
                if k.startswith('Namespace='):
                    info.append('Namespace="%s"' % self.uri(k.split('=', 1)[1]))
                elif k == 'ArrayItemName':
                    info.append('ArrayItemName="%s"' % op['result_items'])
            params.append((op['operation'], ret, '[' + ', '.join(info) + ']', int(i['result_flags'])))
        return methods, params

    def action(self, unit):
        a = self.interfaces[unit]['action']
        if a == '-':
            return ''
        for k, v in self.ns.items():
            a = a.replace('{%s}' % k, v)
        return a


def check(model):
    """The stated counts and the table rules; raises TableError on the first mismatch."""
    errors = []
    # enumerations
    if len(model.enums) != STATED_ENUMS:
        errors.append('%d enumerations, stated %d' % (len(model.enums), STATED_ENUMS))
    by_suffix = {}
    for e in model.enums.values():
        by_suffix[e['ns']] = by_suffix.get(e['ns'], 0) + 1
        if len(set(e['values_list'])) != len(e['values_list']):
            errors.append('%s: repeated value' % e['_where'])
    if by_suffix != STATED_ENUM_SUFFIXES:
        errors.append('enumerations by namespace %s, stated %s' % (by_suffix, STATED_ENUM_SUFFIXES))
    for unit, n in STATED_ENUMS_CARRIED.items():
        got = sum(unit in e['units_list'] for e in model.enums.values())
        if got != n:
            errors.append('%s carries %d enumerations, stated %d' % (unit, got, n))
    # contracts: member order, item names, types. Types are resolved only where a generated unit carries
    # the contract: the cargo unit's own rows come with its interface.
    generated = set(model.interfaces)
    for c in model.contracts.values():
        resolve = bool(generated & set(c['units']))
        names = [m['name'] for m in c['members']]
        if len(set(names)) != len(names):
            errors.append('%s: repeated member in %s' % (c['_where'], c['key']))
        if c['order'] == 'sorted' and names != sorted(names, key=lambda s: s.encode('utf-8')):
            errors.append('%s: members of %s are not in byte-wise order' % (c['_where'], c['key']))
        fm = not c['ns'].startswith('@')
        for m in c['members']:
            ty = m['type']
            base = Type(ty.base)
            if base.kind == 'contract' and resolve:
                model.contract(base.base, m['where'])
            if base.kind == 'enum' and base.name not in model.enums:
                errors.append('%s: unknown enumeration %s' % (m['where'], base.name))
            if ty.is_array:
                if resolve:
                    model.array_of(ty.base, m['where'])
                if not m['items']:
                    errors.append('%s: array member %s without item name' % (m['where'], m['name']))
                elif fm and resolve and m['items'] != model.xml_name(base):
                    errors.append('%s: item name %s of %s is not the item type\'s XML name'
                                  % (m['where'], m['items'], m['name']))
            elif m['items']:
                errors.append('%s: item name on a non-array member %s' % (m['where'], m['name']))
    # arrays of the freight-management service follow the ArrayOf rule
    for a in model.arrays.values():
        it = a['item_type']
        if a['ns'].startswith('@') and a['ns'] in ('@pamcard', '@actionws', '@stream'):
            continue
        want_ns = '@arrays' if it.kind == 'prim' else model.type_ns(it)
        if a['xml'] != 'ArrayOf' + model.xml_name(it) or a['ns'] != want_ns:
            errors.append('%s: array %s does not follow ArrayOf and the item\'s namespace' % (a['_where'], a['key']))
    # envelope names derived from the payload
    for c in model.contracts.values():
        if not c['envelope']:
            continue
        fam, payload = c['envelope']
        base = Type(payload.base)
        if fam == 'PaginacaoOf':
            name, tagged = model.xml_name(base), base.kind != 'prim'
        elif payload.is_array:
            name, tagged = 'ArrayOf' + model.xml_name(base), True
        else:
            name, tagged = model.xml_name(base), base.kind != 'prim'
        tag = ''
        if tagged:
            ns = model.type_ns(payload)
            tag = model.tags.get(ns)
            if tag is None:
                errors.append('%s: no namespace tag for %s' % (c['_where'], ns))
                tag = ''
        derived = fam + name + tag
        if derived != c['xml']:
            errors.append('%s: envelope name %s, derived %s' % (c['_where'], c['xml'], derived))
    # closures and records
    for unit, stated in STATED_CLOSURE.items():
        if unit not in model.interfaces:
            errors.append('no interface for %s' % unit)
            continue
        cs, ars, ens = model.closure(unit)
        items = sum(1 for k in cs for m in model.contracts[k]['members'] if m['type'].is_array)
        got = (len(cs), len(ars), len(ens), items)
        if got != stated:
            errors.append('%s closure %s, stated %s (contracts, arrays, enumerations, item names)' % (unit, got, stated))
        carried = sorted(k for k, c in model.contracts.items() if unit in c['units'])
        if carried != sorted(cs):
            errors.append('%s: contracts carried %s differ from its closure %s'
                          % (unit, sorted(set(carried) ^ set(cs))[:6], ''))
        acarried = sorted(k for k, a in model.arrays.items() if unit in a['class_names'])
        if acarried != sorted(ars):
            errors.append('%s: arrays carried differ from its closure: %s' % (unit, sorted(set(acarried) ^ set(ars))))
        if unit in FM_UNITS:
            ecarried = sorted(n for n, e in model.enums.items() if unit in e['units_list'])
            if ecarried != sorted(ens):
                errors.append('%s: enumerations carried differ from its closure: %s'
                              % (unit, sorted(set(ecarried) ^ set(ens))))
            for k in cs:
                if model.contracts[k]['units'][unit][1] is None:
                    errors.append('%s: %s has no element class' % (unit, k))
        methods, params = model.interface_records(unit)
        if (len(methods), len(params)) != STATED_RECORDS[unit]:
            errors.append('%s records %s, stated %s (operations, parameters)'
                          % (unit, (len(methods), len(params)), STATED_RECORDS[unit]))
        # class names are unique within the unit
        names = []
        for k in cs:
            cls, el = model.contracts[k]['units'][unit]
            names += [cls] + ([el] if el else [])
        names += [model.arrays[k]['class_names'][unit] for k in ars]
        names += [model.enums[n]['class_names'].get(unit, n) for n in ens]
        dup = sorted(n for n in set(names) if names.count(n) > 1)
        if dup:
            errors.append('%s: class names used twice: %s' % (unit, dup))
    if errors:
        raise TableError('\n'.join(errors))


def check_set(model):
    """The counts a second table folder states in its set.tsv for each unit: contracts, arrays, registered
    item names; operation records, parameter records. Raises TableError on the first mismatch."""
    errors = []
    for unit in model.set['units'].split():
        if unit not in model.interfaces:
            errors.append('no interface for %s' % unit)
            continue
        if unit not in model.set:
            continue
        stated = tuple(int(n) for n in model.set[unit].split())
        cs, ars, ens = model.closure(unit)
        items = sum(1 for k in cs for m in model.contracts[k]['members'] if m['type'].is_array and m['items'] != '*')
        methods, params = model.interface_records(unit)
        got = (len(cs), len(ars), items, len(methods), len(params))
        if got != stated:
            errors.append('%s counts %s, stated %s (contracts, arrays, item names, operations, parameters)'
                          % (unit, got, stated))
        carried = sorted(k for k, c in model.contracts.items() if unit in c['units'])
        if carried != sorted(cs):
            errors.append('%s: contracts carried differ from its closure: %s' % (unit, sorted(set(carried) ^ set(cs))))
        acarried = sorted(k for k, a in model.arrays.items() if unit in a['class_names'])
        if acarried != sorted(ars):
            errors.append('%s: arrays carried differ from its closure: %s' % (unit, sorted(set(acarried) ^ set(ars))))
        for c in model.contracts.values():
            names = [m['name'] for m in c['members']]
            if len(set(names)) != len(names):
                errors.append('%s: repeated member in %s' % (c['_where'], c['key']))
            for m in c['members']:
                if m['type'].is_array and not m['items']:
                    errors.append('%s: array member %s without item name' % (m['where'], m['name']))
    if errors:
        raise TableError('\n'.join(errors))
