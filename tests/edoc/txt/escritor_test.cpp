/*
 * Checks the invoice text writer without a database, on rows built in memory. notaES and itemES
 * give complete rows; a test overrides single fields with Define, has EscritorTextoNFe write the
 * block, and takes the text apart again with linhas, tags and linhaDe. The cases cover which
 * records appear and in what order, which columns fill them, how values are cleaned and cut, and
 * how invoices are numbered. One test compares a whole file with a stored fixture, so a change of
 * layout or of the sample rows shows there too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "edoc/txt/ArquivoTextoNFe.h"

namespace edoc::txt {
namespace {

// The rows as the "ES" queries return them: every field filled, " " where the layout wants a blank.
Linha notaES() {
    // Values are text already formatted by the queries, so the writer is tested on layout alone.
    // CPF_CNPJ_TRANS is special: it carries its record tag along with the value. The golden file
    // depends on these values, so a change here needs a new fixture.
    return Linha{{"versao", "4.00"},
                 {"id", "NFe35261212345678000195550010000012341000012344"},
                 {"cUF", "35"},
                 {"cNF", "000001234"},
                 {"natOp", "COMPRA PARA INDUSTRIALIZACAO"},
                 {"indPag", "0"},
                 {"mod", "55"},
                 {"serie", "1"},
                 {"nNF", "1234"},
                 {"dEmi", "2026-12-10"},
                 {"dSaiEnt", "2026-12-11"},
                 {"tpNF", "0"},
                 {"cMunFG", "3550308"},
                 {"tpImp", "1"},
                 {"tpEmis", "1"},
                 {"cDV", "4"},
                 {"tpAmb", "2"},
                 {"finNFe", "1"},
                 {"procEmi", "3"},
                 {"verProc", "2.0"},
                 {"xNome", "FRIGORIFICO MODELO LTDA"},
                 {"xFant", "MODELO"},
                 {"IE", "123456789012"},
                 {"IEST", " "},
                 {"IM", " "},
                 {"CNAE", " "},
                 {"CNPJ", "12345678000195"},
                 {"xLgr", "RUA A"},
                 {"nro", "10"},
                 {"xCpl", " "},
                 {"xBairro", "CENTRO"},
                 {"cMun", "3550308"},
                 {"xMun", "Sao Paulo"},
                 {"UF", "SP"},
                 {"CEP", "01001000"},
                 {"cPais", "1058"},
                 {"xPais", "BRASIL"},
                 {"fone", "1134567890"},
                 {"xNomedest", "FORNECEDOR UM"},
                 {"IEdest", "ISENTO"},
                 {"ISUF", " "},
                 {"TAG_E02_03", "02"},
                 {"CNPJdest", "98765432000110"},
                 {"xLgrdest", "AV B"},
                 {"nrodest", "SN"},
                 {"xCpldest", " "},
                 {"xBairrodest", "BAIRRO"},
                 {"cMundest", "4106902"},
                 {"xMundest", "Curitiba"},
                 {"UFdest", "PR"},
                 {"CEPdest", "80000000"},
                 {"cPaisdest", "1058"},
                 {"xPaisdest", "BRASIL"},
                 {"fonedest", "1987654321"},
                 {"vBC_ICMS", "100.00"},
                 {"vICMS", "18.00"},
                 {"vBCST_ICMS", "0.00"},
                 {"vST", "0.00"},
                 {"vProd", "150.00"},
                 {"vFrete", " "},
                 {"vSeg", " "},
                 {"vDesc", "0.00"},
                 {"vII", " "},
                 {"vIPI", "0.00"},
                 {"vPIS", "1.65"},
                 {"vCOFINS", "7.60"},
                 {"vOutro", "0.00"},
                 {"vNF", "150.00"},
                 {"modFrete", "1"},
                 {"CPF_CNPJ_TRANS", "X05|"},
                 {"xNome_TRANS", " "},
                 {"IE_TRANS", " "},
                 {"xEnder_TRANS", " "},
                 {"UF_TRANS", " "},
                 {"xMun_TRANS", " "},
                 {"placa", "ABC1234"},
                 {"UF_placa", "SP"},
                 {"RNTC", " "},
                 {"qVol", "3"},
                 {"esp", "CX"},
                 {"marca", " "},
                 {"nVol", " "},
                 {"pesoL", " "},
                 {"pesoB", " "},
                 {"infAdFisco", " "},
                 {"infCpl", "PEDIDO 77"}};
}

// The caller has to pass a tag that fits the code, such as 02 for "00" or 06 for "41", because
// both are separate columns. Amounts differ between most columns (base 50.00, substitution base
// 11.00, product 75.00), so a body that reads the wrong column fails its comparison.
Linha itemES(int n, const std::string& cst, const std::string& tagN) {
    const std::string s = std::to_string(n);
    return Linha{{"nItem", s},          {"infAdProd", " "},   {"cProd", "MAT" + s}, {"cEAN", " "},
                 {"xProd", "PRODUTO " + s}, {"NCM", "02013000"}, {"EX_TIPI", " "},  {"genero", " "},
                 {"CFOP", "1101"},      {"uCom", "KG"},       {"qCom", "10.0000"},  {"vUnCom", "7.5000"},
                 {"vProd", "75.00"},    {"cEANtrib", " "},    {"uTrib", "KG"},      {"qTrib", "10.0000"},
                 {"vUnTrib", "7.5000"}, {"vFrete", " "},      {"vSeg", " "},        {"vDesc", " "},
                 {"TAG_N", tagN},       {"orig", "0"},        {"CST", cst},         {"modBC", "3"},
                 {"vBC", "50.00"},      {"pICMS", "18.00"},   {"vICMS", "9.00"},    {"modBCST", "3"},
                 {"pMVast", " "},       {"pRedBCST", " "},    {"vBCST", "11.00"},   {"pICMSST", "12.00"},
                 {"vICMSST", "1.32"},   {"pRedBC", "10.00"},  {"CRIA_TAG_O", "NAO"}, {"clEnq", " "},
                 {"CNPJProd", " "},     {"cSelo", " "},       {"qSelo", " "},       {"cEnq", "999"},
                 {"TAG_O07_O08", "08"}, {"CST_IPI", "52"},    {"vIPI", "0.00"},     {"vBCIPI", "0.00"},
                 {"pIPI", "0.00"},      {"TAG_Q", "02"},      {"CST_PIS", "01"},    {"vBC_PIS", "75.00"},
                 {"pPIS", "1.65"},      {"vPIS", "1.24"},     {"qBCProd", "10.0000"}, {"vAliqProd", "1.2400"},
                 {"TAG_S", "02"},       {"CST_CONFINS", "01"}, {"vBC_COFINS", "75.00"}, {"pCOFINS", "7.60"},
                 {"vCOFINS", "5.70"},   {"qBCProd_COFINS", "10.0000"}, {"vAliqProd_COFINS", "5.7000"}};
}

std::string lerArquivo(const std::string& caminho) {
    // Binary mode keeps the bare carriage returns as they are on every platform. A file that can't
    // be opened gives an empty string, so the comparison fails instead of the reader.
    std::ifstream f(caminho, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lines of a block, without their carriage returns.
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> l;
    std::string atual;
    for (char c : texto) {
        if (c == '\r') {
            l.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    // Text after the last carriage return still counts as a line, so a record that lost its ending
    // is not dropped unseen.
    if (!atual.empty()) l.push_back(atual);
    return l;
}

std::vector<std::string> tags(const std::string& texto) {
    std::vector<std::string> t;
    // A line without a bar gives find() the value npos, and the whole line is then taken as the
    // tag.
    for (auto& l : linhas(texto)) t.push_back(l.substr(0, l.find('|')));
    return t;
}

// The bar is part of the comparison, so asking for "X" does not find "X03|". The first match is
// returned; if there is none, the text "(sem X)" can be compared like any other line and reads
// well in a failure message.
std::string linhaDe(const std::string& texto, const std::string& tag) {
    for (auto& l : linhas(texto))
        if (l.compare(0, tag.size() + 1, tag + "|") == 0) return l;
    return "(sem " + tag + ")";
}

std::size_t caracteres(const std::string& s) {
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Skipping them
    // counts characters: "ç" takes two bytes and counts once.
    return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string blocoES(DadosNotaNFe d, const std::string& modo = "ES") {
    // A new writer for each call, so no invoice count carries over from one block to the next. The
    // start number -1 leaves nNF as it is.
    EscritorTextoNFe e(modo, -1, 2);
    return e.Bloco(d);
}

TEST(EdocTxtEscritor, OneInvoiceWithTwoItemsEqualsTheGoldenFile) {
    DadosNotaNFe d;
    d.Nota = notaES();
    d.Itens = {itemES(1, "00", "02"), itemES(2, "41", "06")};
    EscritorTextoNFe e("ES", -1, 2);
    const std::string arquivo = EscritorTextoNFe::Arquivo({e.Bloco(d)});
    // Compares the complete text byte by byte. The checks after it repeat parts of the layout so
    // that a failure points to the rule that broke.
    EXPECT_EQ(arquivo, lerArquivo(std::string(ZV_SOURCE_DIR) + "/tests/fixtures/nfe_txt/es_duas_linhas.txt"));
    EXPECT_EQ(arquivo.find('\n'), std::string::npos);
    for (auto& l : linhas(arquivo)) EXPECT_EQ(l.back(), '|') << l;
    const std::vector<std::string> porItem = {"H", "I", "M", "N", "N", "Q", "Q02", "R", "R02", "S", "S02"};
    std::vector<std::string> esperado = {"NOTA FISCAL", "A", "B", "C", "C02", "C05", "E", "E02", "E05"};
    for (int i = 0; i < 2; ++i) {
        // Both items have CRIA_TAG_O set to NAO, so no O record stands between the ICMS line and
        // Q. Code 00 leads to N02 and code 41 to N06.
        esperado.insert(esperado.end(), {"H", "I", "M", "N", i == 0 ? "N02" : "N06", "Q", "Q02", "R", "R02", "S",
                                         "S02"});
    }
    esperado.insert(esperado.end(), {"W", "W02", "X", "X03", "X05", "X18", "X26", "Z"});
    EXPECT_EQ(tags(arquivo), esperado);
    // The header is 15 characters long with its carriage return, and its number is the count of
    // invoices, not of items.
    EXPECT_EQ(arquivo.substr(0, 15), "NOTA FISCAL|1|\r");
}

TEST(EdocTxtEscritor, InvoiceWithoutItemsGoesFromE05ToW) {
    DadosNotaNFe d;
    d.Nota = notaES();
    auto t = tags(blocoES(d));
    auto e05 = std::find(t.begin(), t.end(), "E05");
    ASSERT_NE(e05, t.end());
    // The item records H to S disappear as a whole; no empty record is left in their place.
    EXPECT_EQ(*(e05 + 1), "W");
}

TEST(EdocTxtEscritor, IcmsSubRecordByTaxSituation) {
    // The expected lines show which columns each body takes and in what order. In N04 the
    // reduction 10.00 stands before the base 50.00; in N10 the same four values are followed by
    // the substitution group, where the two blanks are pMVast and pRedBCST.
    const struct {
        const char* cst;
        const char* tag;
        const char* linha;
    } casos[] = {
        {"00", "02", "N02|0|00|3|50.00|18.00|9.00|"},
        {"10", "03", "N03|0|10|3|50.00|18.00|9.00|3| | |11.00|12.00|1.32|"},
        {"20", "04", "N04|0|20|3|10.00|50.00|18.00|9.00|"},
        {"30", "05", "N05|0|30|3| | |11.00|12.00|1.32|"},
        {"40", "06", "N06|0|40|"},
        {"41", "06", "N06|0|41|"},
        {"50", "06", "N06|0|50|"},
        {"51", "07", "N07|0|51|3|10.00|50.00|18.00|9.00|"},
        {"60", "08", "N08|0|60|11.00|1.32|"},
        {"70", "09", "N09|0|70|3|10.00|50.00|18.00|9.00|3| | |11.00|12.00|1.32|"},
        {"90", "10", "N10|0|90|3|10.00|50.00|18.00|9.00|3| | |11.00|12.00|1.32|"},
        // Outside the table: the body of the tag column, and the line still ends.
        {"02", "06", "N06|0|02|"},
    };
    for (auto& c : casos) {
        DadosNotaNFe d;
        d.Nota = notaES();
        d.Itens = {itemES(1, c.cst, c.tag)};
        const std::string b = blocoES(d);
        const auto l = linhas(b);
        auto n = std::find(l.begin(), l.end(), "N|");
        ASSERT_NE(n, l.end()) << c.cst;
        // The sub-record has to follow N directly, and Q comes right after it because these items
        // ask for no IPI records.
        EXPECT_EQ(*(n + 1), c.linha) << c.cst;
        EXPECT_EQ(*(n + 2), "Q|") << c.cst;
    }
}

TEST(EdocTxtEscritor, PisAndCofinsSubRecords) {
    // Code 01 is written as base, rate and value, and code 03 as quantity, unit amount and value.
    // Code 99 needs two lines, Q05 with the value and Q07 with base and rate. The R pair follows
    // every listed code except 07.
    const struct {
        const char* cst;
        const char* tag;
        std::vector<std::string> pis;  // the lines from "Q|" up to "S|"
    } casos[] = {
        {"01", "02", {"Q|", "Q02|01|75.00|1.65|1.24|", "R|1.24|", "R02|75.00|1.65|"}},
        {"03", "03", {"Q|", "Q03|03|10.0000|1.2400|1.24|", "R|1.24|", "R02|75.00|1.65|"}},
        {"06", "04", {"Q|", "Q04|06|", "R|1.24|", "R02|75.00|1.65|"}},
        {"07", "04", {"Q|", "Q04|07|"}},
        {"99", "05", {"Q|", "Q05|99|1.24|", "Q07|75.00|1.65|", "R|1.24|", "R02|75.00|1.65|"}},
        // Outside the table: the code alone, with its line end.
        {"05", "04", {"Q|", "Q04|05|", "R|1.24|", "R02|75.00|1.65|"}},
        {"70", "04", {"Q|", "Q04|70|", "R|1.24|", "R02|75.00|1.65|"}},
    };
    for (auto& c : casos) {
        DadosNotaNFe d;
        d.Nota = notaES();
        Linha i = itemES(1, "00", "02");
        i.Define("CST_PIS", c.cst);
        i.Define("TAG_Q", c.tag);
        // COFINS gets the same code and tag as PIS, so one table row can check both taxes.
        i.Define("CST_CONFINS", c.cst);
        i.Define("TAG_S", c.tag);
        d.Itens = {i};
        const auto l = linhas(blocoES(d));
        auto q = std::find(l.begin(), l.end(), "Q|");
        auto s = std::find(l.begin(), l.end(), "S|");
        ASSERT_NE(q, l.end());
        ASSERT_NE(s, l.end());
        // The range stops before the S line, so the list holds the PIS records and the R pair, if
        // there is one.
        EXPECT_EQ(std::vector<std::string>(q, s), c.pis) << c.cst;
        // COFINS takes the same bodies from its own columns, and has no substitution record.
        std::vector<std::string> cofins(s, l.end());
        // Keeps S, its sub-record and the line after it. The min() matters because resize() would
        // otherwise pad a shorter list with empty strings.
        cofins.resize(std::min<std::size_t>(cofins.size(), 3));
        const std::string codigo = c.cst;
        if (codigo == "99") {
            EXPECT_EQ(cofins, (std::vector<std::string>{"S|", "S05|99|5.70|", "S07|75.00|7.60|"}));
        } else if (codigo == "01") {
            EXPECT_EQ(cofins[1], "S02|01|75.00|7.60|5.70|");
            EXPECT_EQ(cofins[2], "W|");
        } else if (codigo != "03") {
            // Codes 05 and 70, which have no body of their own, come out like 06 and 07: the code
            // alone under S04.
            EXPECT_EQ(cofins[1], "S04|" + codigo + "|");
            EXPECT_EQ(cofins[2], "W|");
        }
    }
}

TEST(EdocTxtEscritor, IpiRecordsOnlyWhenTheItemAsksForThem) {
    // With SIM, codes 50 and 00 give O07 with code and value, then O10 with base and rate. Code 52
    // gives O08 with the code alone, and the amounts set below must not appear. With NAO nothing
    // is written, whatever the code.
    const struct {
        const char* cria;
        const char* cst;
        const char* tag;
        std::vector<std::string> linhas;  // from after the ICMS line up to "Q|"
    } casos[] = {
        {"SIM", "50", "07", {"O| | | | |999|", "O07|50|3.10|", "O10|20.00|15.50|"}},
        {"SIM", "00", "07", {"O| | | | |999|", "O07|00|3.10|", "O10|20.00|15.50|"}},
        {"SIM", "52", "08", {"O| | | | |999|", "O08|52|"}},
        {"NAO", "50", "07", {}},
    };
    for (auto& c : casos) {
        DadosNotaNFe d;
        d.Nota = notaES();
        Linha i = itemES(1, "00", "02");
        i.Define("CRIA_TAG_O", c.cria);
        i.Define("CST_IPI", c.cst);
        i.Define("TAG_O07_O08", c.tag);
        i.Define("vIPI", "3.10");
        i.Define("vBCIPI", "20.00");
        i.Define("pIPI", "15.50");
        d.Itens = {i};
        const auto l = linhas(blocoES(d));
        auto n = std::find(l.begin(), l.end(), "N|");
        auto q = std::find(l.begin(), l.end(), "Q|");
        // N and its sub-record take two lines, so IPI records can start at n + 2 at the earliest.
        // If Q came before that, the range below would be invalid, so the test stops here.
        ASSERT_LE(n + 2, q);
        EXPECT_EQ(std::vector<std::string>(n + 2, q), c.linhas) << c.cria << " " << c.cst;
    }
}

TEST(EdocTxtEscritor, CarrierRecords) {
    DadosNotaNFe d;
    d.Nota = notaES();
    std::string b = blocoES(d);
    EXPECT_EQ(linhaDe(b, "X03"), "X03| | | | | |");
    // The column already holds "X05|" and the writer adds the closing bar, which gives an empty
    // field and not a blank one.
    EXPECT_EQ(linhaDe(b, "X05"), "X05||");
    EXPECT_EQ(linhaDe(b, "X18"), "X18|ABC1234|SP| |");

    // Column and tag change together: the writer takes X04 from the value itself and does not work
    // out the kind of document.
    d.Nota.Define("CPF_CNPJ_TRANS", "X04|11222333000144");
    d.Nota.Define("xNome_TRANS", "TRANSPORTES | RAPIDO");
    d.Nota.Define("IE_TRANS", "ISENTO");
    b = blocoES(d);
    EXPECT_EQ(linhaDe(b, "X03"), "X03|TRANSPORTES   RAPIDO| | | | |");
    EXPECT_EQ(linhaDe(b, "X04"), "X04|11222333000144|");
    // ISENTO alone is printed as a blank. One more letter is enough to keep the text, so the match
    // is on the whole value and not on its beginning.
    d.Nota.Define("IE_TRANS", "ISENTOS");
    EXPECT_EQ(linhaDe(blocoES(d), "X03"), "X03|TRANSPORTES   RAPIDO|ISENTOS| | | |");
}

TEST(EdocTxtEscritor, InvoiceNumbering) {
    // Billing invoices in homologation with a start number: numbered in query order.
    EscritorTextoNFe f("F", 100, 2);
    DadosNotaNFe d;
    d.Nota = notaES();
    for (const char* esperado : {"100", "101", "102"}) {
        // The row's own number 555 must not show; the number printed has to come from the writer's
        // counter, which lives as long as f.
        d.Nota.Define("nNF", "555");
        // Searches for series 1 followed by the number. The first 60 characters are enough to
        // reach the number field, which ends at character 55 with these values, and leave out most
        // of the later fields.
        EXPECT_EQ(linhaDe(f.Bloco(d), "B").substr(0, 60).find(std::string("|1|") + esperado + "|") != std::string::npos,
                  true)
            << esperado;
    }
    // Each case breaks one condition for counting: environment 1 instead of 2, no start number, or
    // a mode other than "F".
    const struct {
        const char* modo;
        double inicio;
        int ambiente;
    } outros[] = {{"F", 100, 1}, {"F", -1, 2}, {"ES", 100, 2}, {"A", 100, 2}};
    for (auto& c : outros) {
        EscritorTextoNFe e(c.modo, c.inicio, c.ambiente);
        d.Nota.Define("nNF", "555");
        EXPECT_EQ(e.NumeroNota(d.Nota), 555) << c.modo;
        // Asked twice because a running counter would show in the second answer.
        EXPECT_EQ(e.NumeroNota(d.Nota), 555) << c.modo;
    }
    EscritorTextoNFe es("ES", -1, 2);
    d.Nota.Define("nNF", "1234");
    EXPECT_NE(linhaDe(es.Bloco(d), "B").find("|55|1|1234|2026-12-10|"), std::string::npos);
}

TEST(EdocTxtEscritor, ComplementaryTextIsCutBeforeAndAfterTheReferenceText) {
    DadosNotaNFe d;
    d.Nota = notaES();
    d.Nota.Define("infCpl", "");
    // Longer than the limit of 4344 characters by itself, so nothing of the reference text fits
    // behind it.
    d.InformacoesAdicionais = {std::string(5000, 'x')};
    d.Referencias = {Linha{{"refNFe", " "}, {"TIPO", "D"}, {"cUF", "35"}, {"AAMM", "2612"}, {"CNPJ", "1"},
                           {"mod", "01"}, {"serie", "1"}, {"nNF", "9"},
                           {"observacao", " Nota fiscal Nro. 9 emitida em: 01/12/2026"}}};
    EscritorTextoNFe ds("DS", -1, 2);
    const std::string t = ds.TextoComplementar(d);
    EXPECT_EQ(t, std::string(4344, 'x'));
    // A short text keeps the reference text after it, the whole cut again.
    d.InformacoesAdicionais = {std::string(4300, 'x')};
    const std::string curto = ds.TextoComplementar(d);
    // The 4300 characters leave room for 44 more, and these are the beginning of the reference
    // text. The second cut is what keeps the total at the limit.
    EXPECT_EQ(caracteres(curto), 4344u);
    EXPECT_EQ(curto.substr(4300, 10), " Entrada d");
    // Without references the first cut holds alone in a mode that reads none.
    d.InformacoesAdicionais = {std::string(5000, 'y')};
    EXPECT_EQ(EscritorTextoNFe("F", -1, 2).TextoComplementar(d), std::string(4344, 'y'));
    // "ES" adds no additional information.
    EXPECT_EQ(EscritorTextoNFe("ES", -1, 2).TextoComplementar(d), "");
}

TEST(EdocTxtEscritor, CutCountsCharactersNotBytes) {
    DadosNotaNFe d;
    // 4343 letters plus three more are 4346 characters, so the cut at 4344 keeps just the "ç".
    // That is 4345 bytes; a cut at 4344 bytes would leave half a character. The accent is still
    // there because TextoComplementar does not replace it.
    d.InformacoesAdicionais = {std::string(4343, 'x') + "ção"};
    const std::string t = EscritorTextoNFe("F", -1, 2).TextoComplementar(d);
    EXPECT_EQ(t, std::string(4343, 'x') + "ç");
}

TEST(EdocTxtEscritor, AccentsQuotesBarsAndLineBreaksInValues) {
    DadosNotaNFe d;
    d.Nota = notaES();
    d.Nota.Define("infCpl", "Observação \"única\" d'água");
    Linha i = itemES(1, "00", "02");
    i.Define("xProd", "CARNE | BOVINA\r\nRESFRIADA");
    d.Itens = {i};
    const std::string b = blocoES(d);
    // Accented letters become plain ones, while quotes and the apostrophe each become one blank.
    EXPECT_EQ(linhaDe(b, "Z"), "Z| |Observacao  unica  d agua|");
    const std::string iLinha = linhaDe(b, "I");
    EXPECT_NE(iLinha.find("|CARNE   BOVINA  RESFRIADA|"), std::string::npos) << iLinha;
    // One bar after the tag and one after each of the 18 fields. A bar let through from the
    // product text would make it 20.
    EXPECT_EQ(std::count(iLinha.begin(), iLinha.end(), '|'), 19);
    EXPECT_EQ(b.find('\n'), std::string::npos);
}

TEST(EdocTxtEscritor, TitlesOfBillingInvoices) {
    DadosNotaNFe d;
    d.Nota = notaES();
    std::string b = blocoES(d, "F");
    auto t = tags(b);
    EXPECT_NE(std::find(t.begin(), t.end(), "X33"), t.end());
    EXPECT_EQ(linhaDe(b, "Y"), "Y|");
    // Without titles the invoice line is still written, with four empty fields and no Y07 after
    // it.
    EXPECT_EQ(linhaDe(b, "Y02"), "Y02|||||");
    EXPECT_EQ(std::count(t.begin(), t.end(), "Y07"), 0);

    // Each title row repeats the invoice amounts, so Y02 has to take 300.00 once and not add it up
    // to 600.00. Only VDup belongs to the single title: 100.00 + 200.00 = 300.00.
    d.Titulos = {Linha{{"VOrig", "300.00"}, {"VDesc", " "}, {"VLiq", "300.00"}, {"NDup", "1234/1"},
                       {"DVenc", "2027-01-10"}, {"VDup", "100.00"}},
                 Linha{{"VOrig", "300.00"}, {"VDesc", " "}, {"VLiq", "300.00"}, {"NDup", "1234/2"},
                       {"DVenc", "2027-02-10"}, {"VDup", "200.00"}}};
    b = blocoES(d, "A");
    t = tags(b);
    EXPECT_EQ(std::count(t.begin(), t.end(), "X33"), 0);
    EXPECT_EQ(linhaDe(b, "Y02"), "Y02|1234|300.00| |300.00|");
    const auto l = linhas(b);
    auto y07 = std::find(l.begin(), l.end(), "Y07|1234/1|2027-01-10|100.00|");
    ASSERT_NE(y07, l.end());
    EXPECT_EQ(*(y07 + 1), "Y07|1234/2|2027-02-10|200.00|");
    // The "ES" block has as many records with titles as without, so that mode ignores them.
    EXPECT_EQ(tags(blocoES(d, "ES")).size(), tags(blocoES(DadosNotaNFe{notaES(), {}, {}, {}, {}, {}, {}})).size());
}

TEST(EdocTxtEscritor, DeliveryPlaceOnlyInBillingMode) {
    DadosNotaNFe d;
    d.Nota = notaES();
    // This key decides whether G is written. notaES does not have it, which counts as no delivery
    // place, just like the single blank set further down.
    d.Nota.Define("sequencial_local_entrega", "7");
    d.Nota.Define("CNPJentr", "11222333000144");
    EXPECT_EQ(linhaDe(blocoES(d, "F"), "G").substr(0, 17), "G|11222333000144|");
    EXPECT_EQ(linhaDe(blocoES(d, "ES"), "G"), "(sem G)");
    d.Nota.Define("sequencial_local_entrega", " ");
    EXPECT_EQ(linhaDe(blocoES(d, "F"), "G"), "(sem G)");
}

TEST(EdocTxtEscritor, ReferencesOfAComplementAndOfACustomerReturn) {
    DadosNotaNFe d;
    d.Nota = notaES();
    d.Nota.Define("finNFe", "2");
    d.Nota.Define("infCpl", "");
    // The observation starts with a blank, which separates it from the heading or from the
    // observation before it when the texts are joined.
    d.Referencias = {Linha{{"refNFe", "35261112345678000195550010000000991000000999"}, {"TIPO", "C"},
                           {"observacao", " Nota fiscal Nro. 99 emitida em: 01/11/2026"}}};
    std::string b = blocoES(d, "A");
    auto l = linhas(b);
    // A block starts at record A, since the "NOTA FISCAL" header is added when the file is put
    // together. Index 1 is therefore B, and the references follow at index 2.
    EXPECT_EQ(l[1].substr(0, 2), "B|");
    EXPECT_EQ(l[2], "B13|35261112345678000195550010000000991000000999|");
    EXPECT_NE(linhaDe(b, "B").find("|2|3|"), std::string::npos);
    EXPECT_EQ(linhaDe(b, "Z"), "Z| |Nota Complementar referente a: Nota fiscal Nro. 99 emitida em: 01/11/2026|");

    // A reference with an access key is written as B13. When refNFe is a blank, the invoice is
    // described by its single fields in B14. The order of the list is kept, so B14 comes first
    // here.
    d.Referencias = {Linha{{"refNFe", " "}, {"TIPO", "D"}, {"cUF", "35"}, {"AAMM", "2611"}, {"CNPJ", "12345678000195"},
                           {"mod", "01"}, {"serie", "1"}, {"nNF", "50"},
                           {"observacao", " Nota fiscal Nro. 50 emitida em: 05/11/2026"}},
                     Linha{{"refNFe", "35261112345678000195550010000000511000000511"}, {"TIPO", "D"},
                           {"observacao", " Nota fiscal Nro. 51 emitida em: 06/11/2026"}}};
    d.InformacoesAdicionais = {"ICMS GRUPO"};
    b = blocoES(d, "DS");
    l = linhas(b);
    EXPECT_EQ(l[2], "B14|35|2611|12345678000195|01|1|50|");
    EXPECT_EQ(l[3], "B13|35261112345678000195550010000000511000000511|");
    // The additional information stands first, then one heading for all references, then their
    // observations. The heading says devolucao although finNFe is still 2, so it follows TIPO and
    // not the purpose of the invoice.
    EXPECT_EQ(linhaDe(b, "Z"), "Z| |ICMS GRUPO Entrada devolucao referente a: Nota fiscal Nro. 50 emitida em: "
                               "05/11/2026 Nota fiscal Nro. 51 emitida em: 06/11/2026|");
    // "A" returning cattle entries starts otherwise; "DE" appends no observation.
    d.InformacoesAdicionais.clear();
    EXPECT_EQ(linhaDe(blocoES(d, "A"), "Z").substr(0, 34), "Z| |Saida devolucao referente a: N");
    EXPECT_EQ(linhaDe(blocoES(d, "DE"), "Z"), "Z| ||");
    // Changing the first reference is enough to change the heading, though the second still has
    // TIPO D. In "DE" a complement gets its heading without observations, and a return gets no
    // text at all.
    d.Referencias.front().Define("TIPO", "C");
    EXPECT_EQ(linhaDe(blocoES(d, "DE"), "Z"), "Z| |Nota Complementar referente a:|");
}

TEST(EdocTxtEscritor, ProducerTotalAndSettlementPayments) {
    DadosNotaNFe d;
    d.Nota = notaES();
    d.Nota.Define("infCpl", "");
    d.InformacoesAdicionais = {"GRUPO DEV;"};
    // The amounts are text already formatted with points and commas; the writer joins them and
    // does not calculate.
    d.TotalNfp = "Total NFP.: 1.234.567,89;";
    d.Pagamentos = {Linha{{"VALOR", "1.000,00"}, {"VENCIMENTO", "10/01/2027"}},
                    Linha{{"VALOR", "234.567,89"}, {"VENCIMENTO", "10/02/2027"}}};
    // The parts come in a fixed order, with a blank between them: additional information, producer
    // total, payments. Each payment ends with its own semicolon.
    EXPECT_EQ(EscritorTextoNFe("FE", -1, 2).TextoComplementar(d),
              "GRUPO DEV; Total NFP.: 1.234.567,89; Desdobramento da(s) NPR(s).: Vlr.: 1.000,00 Venc.: 10/01/2027;"
              " Vlr.: 234.567,89 Venc.: 10/02/2027;");
    d.Pagamentos.clear();
    // The payments' heading goes with the last payment, so no empty "Desdobramento" remains.
    EXPECT_EQ(EscritorTextoNFe("FE", -1, 2).TextoComplementar(d), "GRUPO DEV; Total NFP.: 1.234.567,89;");
}

TEST(EdocTxtEscritor, NullAgainstBlankFields) {
    DadosNotaNFe d;
    d.Nota = notaES();
    d.Nota.Define("xFant", std::nullopt);
    d.Nota.Define("IM", " ");
    // The null trade name leaves nothing between its bars, while IEST, IM and CNAE keep their
    // single blank. The two must not be treated alike.
    EXPECT_EQ(linhaDe(blocoES(d), "C"), "C|FRIGORIFICO MODELO LTDA||123456789012| | | |");
    Linha l{{"Abc", "1"}};
    // Field names are found regardless of case, so a row can be read whatever case its column
    // names have.
    EXPECT_EQ(l.Texto("ABC"), "1");
    EXPECT_EQ(l.Texto("abc"), "1");
    // An unknown name gives an empty optional and no exception.
    EXPECT_FALSE(l.Valor("outra").has_value());
}

TEST(EdocTxtEscritor, FileHeaderCountsTheInvoices) {
    // Blocks are joined as they are, so each has to bring its own final carriage return. The count
    // is the number of blocks in the list.
    EXPECT_EQ(EscritorTextoNFe::Arquivo({"A|x|\r", "A|y|\r"}), "NOTA FISCAL|2|\rA|x|\rA|y|\r");
    // The stored text of one invoice has the same form as a file with a single block.
    EXPECT_EQ(EscritorTextoNFe::TextoArmazenado("A|x|\r"), "NOTA FISCAL|1|\rA|x|\r");
}

}  // namespace
}  // namespace edoc::txt
