// Reading a supplier's NF-e 4.00 into the current mapping screen's model (the hardened parse, the
// NF-e 4.00 binding, the issuer and the recipient: ExecutaWS) against libxml2 parsing the same text
// alone, in the same run. ExecutaWS runs no statement: the issuer's and the recipient's tax ids are
// read from the bound model, and the queries of the load (the supplier, the company, the titles) come
// with CarregaDadosNotaFiscal, outside this pair. The document has 200 items and 24 instalments. Both
// sides free and rebuild a whole tree per run, so the freed heap is kept (KeptHeapMain.h): returned to
// the kernel, its pages are faulted in again by whichever side happens to sit at the heap's top. On a
// shared machine compare medians of interleaved repetitions:
//   bench_xmlimport_leitura --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <string>

#include "bench/KeptHeapMain.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace {

using namespace xmlimport::engine;

std::string documento() {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
        "<infNFe Id=\"NFe51240344555666000172550010000012341000012343\" versao=\"4.00\">"
        "<ide><mod>55</mod><serie>1</serie><nNF>1234</nNF><dhEmi>2024-03-05T10:00:00-04:00</dhEmi></ide>"
        "<emit><CNPJ>44555666000172</CNPJ><xNome>ABATEDOURO</xNome></emit><dest><CNPJ>11222333000181</CNPJ></dest>";
    for (int i = 1; i <= 200; ++i)
        s += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>P" + std::to_string(i) +
             "</cProd><xProd>CORTE BOVINO RESFRIADO</xProd><NCM>02013000</NCM><CFOP>5101</CFOP><uCom>KG</uCom>"
             "<qCom>10.0000</qCom><vUnCom>25.50</vUnCom><vProd>255.00</vProd></prod><imposto><ICMS><ICMS00><orig>0</orig>"
             "<CST>00</CST><vBC>255.00</vBC><pICMS>12.00</pICMS><vICMS>30.60</vICMS></ICMS00></ICMS></imposto></det>";
    s += "<total><ICMSTot><vProd>51000.00</vProd><vNF>51000.00</vNF></ICMSTot></total><transp><modFrete>0</modFrete></transp><cobr>";
    for (int i = 1; i <= 24; ++i) s += "<dup><nDup>" + std::to_string(i) + "</nDup><dVenc>2024-04-05</dVenc><vDup>2125.00</vDup></dup>";
    return s + "</cobr></infNFe></NFe></nfeProc>";
}

void ExecutaWSDaTela(benchmark::State& state) {
    const std::string texto = documento();
    ContextoImportacao contexto;
    ui::Freed<TF_Mapeamento> tela(CriaMapeamento(Perfil::V3N, nullptr, contexto));
    for (auto _ : state) {
        tela->CarregaXml(texto);
        tela->ExecutaWS("NFE");
        benchmark::DoNotOptimize(tela->CNPJEmitente);
    }
    LiberaVisualizadorRegras();
}

void ParseLibxml2(benchmark::State& state) {
    const std::string texto = documento();
    for (auto _ : state) {
        xmlDocPtr d = xmlReadMemory(texto.data(), int(texto.size()), nullptr, "UTF-8", XML_PARSE_NONET);
        benchmark::DoNotOptimize(d);
        xmlFreeDoc(d);
    }
}

BENCHMARK(ExecutaWSDaTela)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseLibxml2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchsupport::runKeepingFreedHeap(argc, argv); }
