"""The same reads as the bench through lxml: prints the seconds of one parse-and-read, best of N."""
import sys
import time

from lxml import etree

NS = {"n": "http://www.portalfiscal.inf.br/nfe"}
PROD = ["cProd", "cEAN", "xProd", "NCM", "CFOP", "uCom", "qCom", "vUnCom", "vProd", "uTrib", "qTrib", "vUnTrib"]
ICMS00 = ["orig", "CST", "modBC", "vBC", "pICMS", "vICMS"]
PIS = ["CST", "vBC", "pPIS", "vPIS"]
COFINS = ["CST", "vBC", "pCOFINS", "vCOFINS"]
Q = "{http://www.portalfiscal.inf.br/nfe}"


def read(data):
    root = etree.fromstring(data)
    total = 0
    inf = root.find("n:NFe/n:infNFe", NS)
    for det in inf.iterfind("n:det", NS):
        prod = det.find(Q + "prod")
        for leaf in PROD:
            total += len(prod.findtext(Q + leaf) or "")
        imposto = det.find(Q + "imposto")
        g = imposto.find(Q + "ICMS").find(Q + "ICMS00")
        for leaf in ICMS00:
            total += len(g.findtext(Q + leaf) or "")
        g = imposto.find(Q + "PIS").find(Q + "PISAliq")
        for leaf in PIS:
            total += len(g.findtext(Q + leaf) or "")
        g = imposto.find(Q + "COFINS").find(Q + "COFINSAliq")
        for leaf in COFINS:
            total += len(g.findtext(Q + leaf) or "")
        total += len(imposto.find(Q + "IPI").findtext(Q + "cEnq") or "")
    return total


data = open(sys.argv[1], "rb").read()
runs = int(sys.argv[2])
best = None
for _ in range(runs):
    start = time.perf_counter()
    total = read(data)
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
print(best, total)
