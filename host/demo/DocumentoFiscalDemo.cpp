/*
 * Makes demonstration fiscal documents from TX2 text, lines of NAME=value where the name ends in a
 * field id. An NF-e takes two steps: nfeProcDoTx2 turns the block into XML with its protocol, and
 * danfeDemo draws the DANFE from such XML alone. The CT-e and the MDF-e go straight from the
 * fields to the page, through dacteDemo and damdfeDemo. The three drawings place text, frames and
 * bars on Folha pages, moving a `y` down the sheet, and end in pdfDasFolhas, which returns the
 * PDF's bytes.
 */
#include "host/demo/DocumentoFiscalDemo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

#include "fiscalxml/nfe400.h"
#include "platform/data/AsciiText.h"
#include "platform/print/BarCode.h"
#include "platform/print/Page.h"
#include "platform/print/PdfDevice.h"
#include "platform/sys/TempFolder.h"
#include "platform/xml/bind/BoundDocument.h"

namespace host::demo {

namespace {



// Replaces character by character in a single pass, so the "&" of an entity just written is not
// escaped again. The apostrophe stays as it is, which suits the double-quoted attributes built
// here.
std::string escapaXml(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '&') r += "&amp;";
        else if (c == '<') r += "&lt;";
        else if (c == '>') r += "&gt;";
        else if (c == '"') r += "&quot;";
        else r += c;
    }
    return r;
}

// The tags of the NF-e's TX2 fields as the layout spells them: a TX2 name reaches the server in any
// case ("VPROD_W07"), the XML needs the layout's ("vProd").
constexpr const char* kTags[] = {
    "AAMM", "CEP", "CEST", "CFOP", "CNPJ", "CNPJFab", "CPF", "CRT", "CSOSN", "CST", "EXTIPI", "IE", "IEST", "ISUF",
    "NCM", "RNTC", "UF", "UFDesemb", "cBarra", "cBarraTrib", "cBenef", "cDV", "cEAN", "cEANTrib", "cEnq", "cExportador",
    "cFabricante", "cMun", "cMunFG", "cNF", "cPais", "cProd", "cUF", "chNFe", "dDI", "dDesemb", "dEmi", "dSaiEnt", "dVenc",
    "dhCont", "dhEmi", "dhSaiEnt", "email", "esp", "finNFe", "fone", "hSaiEnt", "idDest", "idEstrangeiro", "indEscala",
    "indFinal", "indIEDest", "indIntermed", "indPag", "indPres", "indTot", "infAdProd", "infCpl", "marca", "modBC",
    "modBCST", "modFrete", "mod", "motDesICMS", "nAdicao", "nDI", "nDraw", "nDup", "nFat", "nItem", "nItemPed", "nLacre",
    "nNF", "nRE", "nSeqAdic", "natOp", "nro", "orig", "pCOFINS", "pCredSN", "pFCP", "pFCPST", "pFCPSTRet", "pICMS",
    "pICMSRet", "pICMSST", "pIPI", "pMVAST", "pPIS", "pRedBC", "pRedBCST", "pST", "pesoB", "pesoL", "placa", "procEmi",
    "qBCProd", "qCom", "qExport", "qTrib", "qVol", "refNFe", "serie", "tpAmb", "tpEmis", "tpImp", "tpIntermedio", "tpNF",
    "tpViaTransp", "uCom", "uTrib", "ufTerceiro", "vAFRMM", "vAliqProd", "vBC", "vBCFCP", "vBCFCPST", "vBCFCPSTRet",
    "vBCRet", "vBCST", "vBCSTDest", "vBCSTRet", "vCOFINS", "vCredICMSSN", "vDesc", "vDescDI", "vDespAdu", "vDup", "vFCP",
    "vFCPST", "vFCPSTRet", "vFCPUFDest", "vFrete", "vICMS", "vICMSDeson", "vICMSRet", "vICMSST", "vICMSSTDest",
    "vICMSSTRet", "vICMSSubstituto", "vICMSUFDest", "vICMSUFRemet", "vII", "vIOF", "vIPI", "vIPIDevol", "vLiq", "vNF",
    "vOrig", "vOutro", "vPIS", "vProd", "vST", "vSeg", "vServ", "vTotTrib", "vUnCom", "vUnTrib", "verProc", "xBairro",
    "xCampo", "xCpl", "xEnder", "xFant", "xJust", "xLgr", "xLocDesemb", "xMun", "xNome", "xPais", "xPed", "xProd",
    "xTexto"};

// Finds the layout's spelling through a map from upper case, built once at the first call: "VPROD"
// and "vprod" both give "vProd". A name missing from kTags comes back as it was received, so a new
// field needs its tag added there to be spelled right.
std::string tagDe(const std::string& nome) {
    static const std::map<std::string, std::string> porMaiusculas = [] {
        std::map<std::string, std::string> m;
        for (const char* t : kTags) m[data::UpperText(t)] = t;
        return m;
    }();
    const auto i = porMaiusculas.find(data::UpperText(nome));
    return i == porMaiusculas.end() ? nome : i->second;
}

// One TX2 field: its tag, the layout's field id ("W07") and its value.
struct Campo {
    std::string tag, id, valor;
};

// The fields of one item of the block (between INCLUIRITEM and SALVARITEM).
struct ItemTx2 {
    std::vector<Campo> campos;
};

// What leBloco collects and nfeProcDoTx2 consumes. Fields keep the order of the block, and the XML
// elements come out in that same order. Whether an entry of `cobrancas` is the bill or an
// instalment is decided later by its field numbers, not by its position.
struct BlocoTx2 {
    std::vector<Campo> nota;                     // the note's own fields
    std::vector<ItemTx2> itens;
    std::vector<std::vector<Campo>> cobrancas;   // the bill, then each instalment
};

// Reads the text line by line, with `destino` pointing at the list that receives the fields.
// Marker lines move that pointer; lines that are neither a marker nor a usable NAME_ID=value are
// skipped without an error.
BlocoTx2 leBloco(const std::string& tx2) {
    BlocoTx2 b;
    std::vector<Campo>* destino = &b.nota;
    int partes = 0;  // inside INCLUIRPARTE blocks (imports, references, payments): not drawn here
    std::size_t inicio = 0;
    // With no line break left, find gives npos and the min turns it into the text's end, so a last
    // line without "\n" is still read. `inicio` then becomes size + 1, which ends the loop.
    while (inicio <= tx2.size()) {
        const std::size_t fim = std::min(tx2.find('\n', inicio), tx2.size());
        const std::string l = data::TrimText(tx2.substr(inicio, fim - inicio));
        inicio = fim + 1;
        const std::string m = data::UpperText(l);
        if (m == "INCLUIRITEM") {
            b.itens.emplace_back();
            // Taken again after each emplace_back, because growing the vector may move its
            // elements and leave an older pointer dangling.
            destino = &b.itens.back().campos;
            continue;
        }
        if (m == "SALVARITEM" || m == "SALVARCOBRANCA") {
            // Fields after a closed item or bill belong to the note again.
            destino = &b.nota;
            continue;
        }
        if (m == "INCLUIRCOBRANCA") {
            b.cobrancas.emplace_back();
            destino = &b.cobrancas.back();
            continue;
        }
        // Compared by prefix, so text after the marker word does not matter. Counting, instead of
        // a flag, lets parts nest: fields are taken again only when the outermost one closes.
        if (m.rfind("INCLUIRPARTE", 0) == 0) {
            ++partes;
            continue;
        }
        if (m.rfind("SALVARPARTE", 0) == 0) {
            // A closing marker without its opening one must not push the count below zero, or the
            // next part would open at 0 and its fields would be taken as the note's.
            partes = std::max(0, partes - 1);
            continue;
        }
        if (partes) continue;
        // The first "=" separates name from value, so the value itself may contain others.
        const auto igual = l.find('=');
        if (igual == std::string::npos) continue;
        const std::string nome = data::TrimText(l.substr(0, igual));
        // The last underscore separates the tag from the id: "VPROD_W07" gives "vProd" and "W07".
        // Names without an underscore, or with nothing after it, are dropped, so each stored field
        // has an id.
        const auto traco = nome.rfind('_');
        if (traco == std::string::npos || traco + 1 >= nome.size()) continue;
        destino->push_back({tagDe(nome.substr(0, traco)), data::UpperText(nome.substr(traco + 1)), data::TrimText(l.substr(igual + 1))});
    }
    return b;
}

// The field id's group letter and number ("C06" -> 'C', 6).
char grupo(const Campo& c) { return c.id.empty() ? ' ' : c.id[0]; }
// Skips the group letter, and atoi stops at the first character that is not a digit, so "B12A"
// gives 12. Callers test `grupo` first, which filters out an empty id before this reads past its
// letter.
int numero(const Campo& c) { return std::atoi(c.id.c_str() + 1); }

// A field with an empty value yields no element at all. The `envolve` calls rely on this to drop a
// whole group whose fields are all blank.
std::string elemento(const Campo& c) {
    if (c.valor.empty()) return "";
    return "<" + c.tag + ">" + escapaXml(c.valor) + "</" + c.tag + ">";
}

// The elements of the fields in `campos` whose group is `g` and whose number lies in [de, ate].
std::string elementos(const std::vector<Campo>& campos, char g, int de = 0, int ate = 999) {
    // Elements follow the order of the block and are not sorted by number, so the sender's order
    // is the one the XML shows.
    std::string r;
    for (const Campo& c : campos)
        if (grupo(c) == g && numero(c) >= de && numero(c) <= ate) r += elemento(c);
    return r;
}

// Gives the first field with that tag. An absent field and an empty one look the same to the
// caller, which is what the fallbacks for tpAmb and nItem test.
std::string valorDe(const std::vector<Campo>& campos, const std::string& tag) {
    for (const Campo& c : campos)
        if (c.tag == tag) return c.valor;
    return "";
}

// `conteudo` must already be XML, as it is not escaped here. Empty content gives no tag, so
// optional groups vanish instead of appearing hollow.
std::string envolve(const std::string& tag, const std::string& conteudo) {
    return conteudo.empty() ? "" : "<" + tag + ">" + conteudo + "</" + tag + ">";
}

// Builds the inside of an item's <imposto>. Each tax has its own id letter, and the subgroup that
// wraps its fields is chosen from which of them carry a value. Taxes without values leave nothing
// behind.
std::string impostosDoItem(const std::vector<Campo>& c) {
    std::string r = elementos(c, 'M');
    // ICMS: the group of its tax situation (ICMS00, ICMS40, ...; the simple regime's ICMSSN...).
    const std::string icms = elementos(c, 'N');
    if (!icms.empty()) {
        std::string g;
        // Only the last two digits of the CST name the group, so both "60" and "060" give ICMS60,
        // while a CSOSN is used whole: "102" gives ICMSSN102. If several such fields are present
        // the last one wins.
        for (const Campo& x : c)
            if (grupo(x) == 'N' && (x.tag == "CST" || x.tag == "CSOSN")) g = x.tag == "CST" ? "ICMS" + x.valor.substr(x.valor.size() > 2 ? x.valor.size() - 2 : 0) : "ICMSSN" + x.valor;
        // ICMS fields without a tax situation still need a group around them, and ICMS00 is the
        // default.
        if (g.empty()) g = "ICMS00";
        r += "<ICMS><" + g + ">" + icms + "</" + g + "></ICMS>";
    }
    const std::string ipi = elementos(c, 'O', 7);
    // The second test keeps the IPI when only fields numbered below 7 have values; `ipi` alone
    // would miss them.
    if (!ipi.empty() || !elementos(c, 'O').empty()) {
        // A value in O10 to O14 makes it IPITrib; otherwise the fields from 7 up go into IPINT.
        // The fields up to 6 stay outside either one, directly under <IPI>.
        const bool tributado = !elementos(c, 'O', 10, 14).empty();
        r += "<IPI>" + elementos(c, 'O', 0, 6) + (tributado ? "<IPITrib>" + ipi + "</IPITrib>" : "<IPINT>" + ipi + "</IPINT>") +
             "</IPI>";
    }
    r += envolve("II", elementos(c, 'P'));
    const std::string pis = elementos(c, 'Q');
    // A value in Q07 to Q09 selects PISAliq, and without one the fields go into PISNT. The COFINS
    // below follows the same pattern with S07 to S11.
    if (!pis.empty()) r += "<PIS>" + std::string(elementos(c, 'Q', 7, 9).empty() ? "<PISNT>" + pis + "</PISNT>" : "<PISAliq>" + pis + "</PISAliq>") + "</PIS>";
    const std::string cofins = elementos(c, 'S');
    if (!cofins.empty())
        r += "<COFINS>" +
             std::string(elementos(c, 'S', 7, 11).empty() ? "<COFINSNT>" + cofins + "</COFINSNT>" : "<COFINSAliq>" + cofins + "</COFINSAliq>") +
             "</COFINS>";
    return r;
}

// ---- the DANFE ------------------------------------------------------------------------------------

double numeroXml(const std::string& v) { return v.empty() ? 0 : std::strtod(v.c_str(), nullptr); }

// A Brazilian figure: thousands with ".", decimals with ",".
std::string br(double v, int casas = 2) {
    char b[64];
    // Formats the absolute value, so the grouping below sees digits only; the sign is put back at
    // the end.
    std::snprintf(b, sizeof b, "%.*f", casas, std::fabs(v));
    std::string s = b;
    const auto ponto = s.find('.');
    std::string inteiro = s.substr(0, ponto), decimais = ponto == std::string::npos ? "" : s.substr(ponto + 1);
    std::string r;
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        // A point goes wherever a multiple of three digits is still to come: in "1234567" before
        // the 2 and before the 5, giving "1.234.567".
        if (i && (inteiro.size() - i) % 3 == 0) r += '.';
        r += inteiro[i];
    }
    if (!decimais.empty()) r += "," + decimais;
    // The minus sign is left out when the rounded figure is zero: with two places the limit is
    // 0.005, so -0.004 prints as "0,00" and not "-0,00".
    return (v < 0 && std::fabs(v) >= 0.5 * std::pow(10.0, -casas) ? "-" : "") + r;
}

// Keeps a missing value blank on the page; br alone would show it as "0,00".
std::string brTexto(const std::string& v, int casas = 2) { return v.empty() ? "" : br(numeroXml(v), casas); }

// Cuts 14 characters as 2.3.3/4-2 for a CNPJ and 11 as 3.3.3-2 for a CPF, trying the CNPJ first.
// Any other length is shown unformatted, the CNPJ if there is one and the CPF otherwise.
std::string documentoFormatado(const std::string& cnpj, const std::string& cpf) {
    if (cnpj.size() == 14)
        return cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" + cnpj.substr(8, 4) + "-" + cnpj.substr(12);
    if (cpf.size() == 11) return cpf.substr(0, 3) + "." + cpf.substr(3, 3) + "." + cpf.substr(6, 3) + "-" + cpf.substr(9);
    return cnpj.empty() ? cpf : cnpj;
}

// Rearranges the text by position, without parsing it: "2024-05-03T10:20:30-03:00" gives
// "03/05/2024 10:20:30". The offset is dropped and the hour is not converted. Text under 10
// characters comes back unchanged, so an empty date stays empty.
std::string dataBr(const std::string& xml) {
    if (xml.size() < 10) return xml;
    std::string r = xml.substr(8, 2) + "/" + xml.substr(5, 2) + "/" + xml.substr(0, 4);
    if (xml.size() >= 19 && xml[10] == 'T') r += " " + xml.substr(11, 8);
    return r;
}

// A page under construction: each method appends one or more items to `pagina`, in the order of
// the calls. Positions are the top left corner of the item, and `y` grows downwards. pdfDasFolhas
// fills in the page number afterwards.
class Folha {
public:
    print::Page pagina;
    void texto(double x, double y, double largura, const std::string& t, double tamanho = 7, bool negrito = false,
               print::Align alinhamento = print::Align::Left) {
        print::TextItem i;
        i.x = x;
        i.y = y;
        i.width = largura;
        // The height of a line follows its font size: size 7 takes 11.2.
        i.height = tamanho * 1.6;
        i.text = t;
        i.font.size = tamanho;
        i.font.bold = negrito;
        i.align = alinhamento;
        pagina.items.push_back(i);
    }
    // A framed field: its caption small on top, its value under it.
    void campo(double x, double y, double largura, double altura, const std::string& rotulo, const std::string& valor,
               print::Align alinhamento = print::Align::Left, double tamanho = 8) {
        caixa(x, y, largura, altura);
        texto(x + 2, y + 1, largura - 4, rotulo, 5.5);
        // The value is anchored to the bottom of the frame: at size 8 in a frame 26 high its line
        // starts 12.2 below the top, clear of the caption.
        texto(x + 2, y + altura - tamanho * 1.6 - 1, largura - 4, valor, tamanho, false, alinhamento);
    }
    void caixa(double x, double y, double largura, double altura) {
        print::BoxItem b;
        b.x = x;
        b.y = y;
        b.width = largura;
        b.height = altura;
        b.lineWidth = 0.6;
        pagina.items.push_back(b);
    }
    void barras(double x, double y, double altura, const std::string& dados, double modulo) {
        print::BarsItem b;
        b.x = x;
        b.y = y;
        b.height = altura;
        // Code128Runs gives the bars and gaps as counts of modules; `modulo` is the width of one
        // module, so it scales the whole symbol.
        for (int r : print::Code128Runs(dados)) b.widths.push_back(r * modulo);
        pagina.items.push_back(b);
    }
};

// The columns of the items' table: caption, width and alignment.
struct Coluna {
    const char* rotulo;
    double largura;
    print::Align alinhamento;
};
// The widths add up to 714, inside the 746 that the frames span. danfeDemo fills its `valores`
// array in this same order and indexes it by column, so a column added, removed or moved here
// needs the same change there.
constexpr Coluna kColunas[] = {
    {"CÓDIGO", 58, print::Align::Left},       {"DESCRIÇÃO DO PRODUTO / SERVIÇO", 196, print::Align::Left},
    {"NCM/SH", 44, print::Align::Left},       {"CST", 24, print::Align::Left},
    {"CFOP", 28, print::Align::Left},         {"UN", 22, print::Align::Left},
    {"QUANT.", 54, print::Align::Right},      {"V.UNITÁRIO", 54, print::Align::Right},
    {"V.TOTAL", 58, print::Align::Right},     {"BC ICMS", 58, print::Align::Right},
    {"V.ICMS", 46, print::Align::Right},      {"V.IPI", 40, print::Align::Right},
    {"%ICMS", 32, print::Align::Right},
};

// The text of a child element of an ICMS, IPI... group, whatever the group's situation.
std::string doGrupo(xml::bind::BoundNode& imposto, const char* nome, const char* campo) {
    // The field sits two levels down, under a group whose name varies: for "ICMS" and "vBC" it may
    // be ICMS/ICMS00/vBC or ICMS/ICMS20/vBC. Going through the children avoids listing the names;
    // the first one that has the field answers, and a tax or field that is absent gives "".
    xml::bind::BoundNode* g = imposto.findChild(nome);
    if (!g) return "";
    for (std::size_t i = 0; i < g->childCount(); ++i) {
        xml::bind::BoundNode& s = g->childAt(i);
        // Child nodes may also be text, such as the white space between tags, and those hold no
        // fields.
        if (s.nodeType() != xml::NodeType::Element) continue;
        if (xml::bind::BoundNode* c = s.findChild(campo)) return c->text();
    }
    return "";
}

// The rows of a DANFE start at y = 364 and are 14 high, so 40 of them end at 924, above the foot
// at 989. A larger number, or more lines above the table, must still fit that gap.
constexpr int kItensPorFolha = 40;

// The foot of a page: a box of text under its caption and, in the test environment, the mark that the
// document is worth nothing (`emitido`: "emitida" for a note, "emitido" for a bill or a manifest).
void rodape(Folha& p, const std::string& rotulo, const std::string& texto, bool homologacao, const std::string& emitido) {
    // The box starts at 989 and ends at 1099, 24 short of 1123. The item rows of the DANFE and the
    // document list of the DAMDFE have to stop above it.
    const double x0 = 24, largura = 746, y = 1123 - 24 - 110;
    p.caixa(x0, y, largura, 110);
    p.texto(x0 + 2, y + 1, 300, rotulo, 5.5);
    // Built by hand because this text must wrap over several lines, an option that Folha::texto
    // does not offer.
    print::TextItem t;
    t.x = x0 + 4;
    t.y = y + 12;
    t.width = largura - 8;
    t.height = 60;
    t.wrap = true;
    t.font.size = 7;
    t.text = texto;
    p.pagina.items.push_back(t);
    p.texto(x0, y + 80, largura,
            homologacao ? "SEM VALOR FISCAL - " + emitido + " em ambiente de homologação (servidor de demonstração)"
                        : "Impresso pelo servidor de demonstração",
            homologacao ? 9 : 7, homologacao, print::Align::Center);
}

// The bytes of the PDF of these pages, written to a file of the process's temporary folder and read back.
std::string pdfDasFolhas(std::vector<Folha>& folhas, const std::string& nome) {
    // The PDF device writes to a path, so the bytes make a detour through a file. `nome` becomes
    // part of the file's name.
    const std::filesystem::path arquivo = sys::newFileIn(sys::processTempFolder(), nome, ".pdf");
    {
        // The device lives in its own block so that it is destroyed, after Finish, before the file
        // is opened for reading.
        print::PdfDevice pdf(arquivo.string());
        for (std::size_t i = 0; i < folhas.size(); ++i) {
            // Pages are numbered from 1 in the order of the vector, whatever number they carried
            // before.
            folhas[i].pagina.number = int(i) + 1;
            pdf.AddPage(folhas[i].pagina);
        }
        pdf.Finish();
    }
    std::ifstream in(arquivo, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal, since some systems refuse to delete a file that is open.
    in.close();
    std::error_code ec;
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // cost the caller the PDF already read.
    std::filesystem::remove(arquivo, ec);
    return bytes;
}

// The fields of a CT-e's or an MDF-e's TX2 block by their layout names ("XNOME_97"), each with every
// value it took, in order (a repeated part, as each unloading town, gives one value per part).
class CamposTx2 {
public:
    // Unlike leBloco, this keeps no track of items or parts: each line with "=" is stored under
    // its whole name in upper case, and other lines are passed over. Fields of repeated parts are
    // therefore told apart only by the order of their values.
    explicit CamposTx2(const std::string& tx2) {
        std::size_t inicio = 0;
        while (inicio <= tx2.size()) {
            const std::size_t fim = std::min(tx2.find('\n', inicio), tx2.size());
            const std::string l = data::TrimText(tx2.substr(inicio, fim - inicio));
            inicio = fim + 1;
            const auto igual = l.find('=');
            if (igual == std::string::npos || igual == 0) continue;
            valores_[data::UpperText(data::TrimText(l.substr(0, igual)))].push_back(data::TrimText(l.substr(igual + 1)));
        }
    }
    // Gives the first value, or "" when the field is absent. The keys are stored in upper case, so
    // `nome` has to be written that way too.
    std::string operator()(const std::string& nome) const {
        const auto i = valores_.find(nome);
        return i == valores_.end() || i->second.empty() ? "" : i->second.front();
    }
    // Returns a reference, so an absent field needs a vector that outlives the call: the shared
    // empty one. Callers can loop over the result without testing it first.
    const std::vector<std::string>& todos(const std::string& nome) const {
        static const std::vector<std::string> nenhum;
        const auto i = valores_.find(nome);
        return i == valores_.end() ? nenhum : i->second;
    }

private:
    std::map<std::string, std::vector<std::string>> valores_;
};

// The 44 digits of a key field ("CTe3524..."), or the protocol's key.
std::string chaveDoBloco(const CamposTx2& c, const ProtocoloDemo& p) {
    // The protocol's key wins when it has the full 44 characters. Otherwise the digits of ID_3 are
    // taken, which drops a prefix such as "CTe"; the result may then be shorter than 44 or empty,
    // and cabecalho draws no bars for it.
    if (p.chave.size() == 44) return p.chave;
    std::string digitos;
    for (char ch : c("ID_3"))
        if (std::isdigit(static_cast<unsigned char>(ch))) digitos += ch;
    return digitos;
}

// Puts a blank before every fourth character except the first, so 44 digits become eleven groups
// of four.
std::string chaveEmGrupos(const std::string& chave) {
    std::string r;
    for (std::size_t i = 0; i < chave.size(); ++i) r += (i && i % 4 == 0 ? " " : "") + std::string(1, chave[i]);
    return r;
}

// A party of the document: its name, CNPJ or CPF, state registration, address and town.
struct Parte {
    std::string nome, documento, ie, endereco, municipio;
};

// Gathers a party from field numbers, because the same names recur in the block for each party and
// only the number tells them apart: for the CT-e, XNOME_97 is the issuer's and XNOME_115 the
// sender's. A number of 0 means that the party has no such field, and it stays empty.
Parte parte(const CamposTx2& c, int cnpj, int cpf, int ie, int nome, int logradouro, int nro, int bairro, int municipio,
            int uf) {
    auto campo = [&](const char* n, int i) { return i ? c(std::string(n) + "_" + std::to_string(i)) : std::string(); };
    Parte r;
    r.nome = campo("XNOME", nome);
    r.documento = documentoFormatado(campo("CNPJ", cnpj), campo("CPF", cpf));
    r.ie = campo("IE", ie);
    const std::string lgr = campo("XLGR", logradouro), numero = campo("NRO", nro), b = campo("XBAIRRO", bairro);
    // Each separator comes with the piece after it, so a missing number or district leaves no
    // stray comma or dash.
    r.endereco = lgr + (numero.empty() ? "" : ", " + numero) + (b.empty() ? "" : " - " + b);
    const std::string m = campo("XMUN", municipio), u = campo("UF", uf);
    r.municipio = m + (m.empty() || u.empty() ? "" : " - ") + u;
    return r;
}

// The head of a DACTE or a DAMDFE: the issuer, the document's name and number, the key in bar code and
// digits, and the protocol; returns where the page goes on.
double cabecalho(Folha& p, const Parte& emitente, const std::string& sigla, const std::string& nome,
                 const std::string& numero, const std::string& serie, const std::string& emissao,
                 const std::string& chave, const ProtocoloDemo& protocolo) {
    const double x0 = 24;
    double y = 24;
    p.caixa(x0, y, 300, 110);
    p.texto(x0 + 6, y + 6, 288, emitente.nome, 10, true);
    p.texto(x0 + 6, y + 40, 288, emitente.endereco, 7);
    p.texto(x0 + 6, y + 52, 288, emitente.municipio, 7);
    p.texto(x0 + 6, y + 64, 288, emitente.documento.empty() ? "" : "CNPJ/CPF: " + emitente.documento, 7);
    p.texto(x0 + 6, y + 76, 288, emitente.ie.empty() ? "" : "IE: " + emitente.ie, 7);
    p.caixa(x0 + 300, y, 120, 110);
    p.texto(x0 + 300, y + 6, 120, sigla, 14, true, print::Align::Center);
    p.texto(x0 + 304, y + 28, 112, nome, 6.5, false, print::Align::Center);
    p.texto(x0 + 304, y + 62, 112, "Nº " + numero + "  SÉRIE " + serie, 8, true, print::Align::Center);
    p.texto(x0 + 304, y + 78, 112, "EMISSÃO " + dataBr(emissao), 7, false, print::Align::Center);
    p.caixa(x0 + 420, y, 326, 110);
    // Bars are drawn only for a complete key; the digits below are printed in either case.
    if (chave.size() == 44) p.barras(x0 + 440, y + 6, 38, chave, 0.95);
    p.texto(x0 + 424, y + 50, 318, "CHAVE DE ACESSO", 5.5);
    p.texto(x0 + 424, y + 60, 318, chaveEmGrupos(chave), 8, true, print::Align::Center);
    p.texto(x0 + 424, y + 78, 318, "Consulta de autenticidade no portal nacional www.fazenda.gov.br", 6.5, false,
            print::Align::Center);
    y += 110;
    p.campo(x0, y, 746, 26, "PROTOCOLO DE AUTORIZAÇÃO DE USO",
            protocolo.protocolo.empty() ? "" : protocolo.protocolo + " - " + dataBr(protocolo.dhRecbto));
    // The field is 26 high and 8 more separate it from what follows. As the head starts at 24, the
    // page goes on at 168.
    return y + 34;
}

// Draws a title and two rows of fields for one party and returns the `y` below them, 72 further
// down: 12 for the title, 26 for each row and 8 of gap. The caller must carry on from the returned
// value.
double blocoParte(Folha& p, double y, const std::string& titulo, const Parte& d) {
    const double x0 = 24;
    p.texto(x0, y, 400, titulo, 7, true);
    y += 12;
    p.campo(x0, y, 440, 26, "NOME / RAZÃO SOCIAL", d.nome);
    p.campo(x0 + 440, y, 180, 26, "CNPJ / CPF", d.documento);
    p.campo(x0 + 620, y, 126, 26, "INSCRIÇÃO ESTADUAL", d.ie);
    y += 26;
    p.campo(x0, y, 440, 26, "ENDEREÇO", d.endereco);
    p.campo(x0 + 440, y, 306, 26, "MUNICÍPIO", d.municipio);
    return y + 34;
}

}  // namespace

// Draws the CT-e on a single page. Each section starts at the `y` the one before it left, so
// changing the height of one moves everything below it except the foot, which has a fixed place.
std::string dacteDemo(const std::string& tx2, const ProtocoloDemo& protocolo) {
    const CamposTx2 c(tx2);
    const std::string chave = chaveDoBloco(c, protocolo);
    Folha p;
    // The numbers follow the parameters of `parte`: CNPJ, CPF, state registration, name, street,
    // number, district, town and state. The 0 says that no CPF is read for the issuer.
    double y = cabecalho(p, parte(c, 95, 0, 96, 97, 100, 101, 103, 105, 107), "DACTE",
                         "Documento Auxiliar do Conhecimento de Transporte Eletrônico", c("NCT_12"), c("SERIE_11"),
                         c("DHEMI_13"), chave, protocolo);
    const double x0 = 24;
    p.campo(x0, y, 373, 26, "CFOP - NATUREZA DA PRESTAÇÃO", c("CFOP_7") + " - " + c("NATOP_8"));
    p.campo(x0 + 373, y, 186, 26, "INÍCIO DA PRESTAÇÃO", c("XMUNINI_28") + " - " + c("UFINI_29"));
    p.campo(x0 + 559, y, 187, 26, "TÉRMINO DA PRESTAÇÃO", c("XMUNFIM_31") + " - " + c("UFFIM_32"));
    y += 34;
    y = blocoParte(p, y, "REMETENTE", parte(c, 112, 113, 114, 115, 119, 120, 122, 124, 126));
    y = blocoParte(p, y, "DESTINATÁRIO", parte(c, 199, 200, 201, 202, 206, 207, 209, 211, 213));
    // The product carried and the cargo's value.
    p.campo(x0, y, 500, 26, "PRODUTO PREDOMINANTE", c("PROPRED_271"));
    p.campo(x0 + 500, y, 246, 26, "VALOR TOTAL DA CARGA", brTexto(c("VCARGA_671")), print::Align::Right);
    y += 34;
    // The service's components and totals, and its ICMS.
    p.texto(x0, y, 400, "COMPONENTES DO VALOR DA PRESTAÇÃO DO SERVIÇO", 7, true);
    y += 12;
    // Names and values are two lists matched by position: the second XNOME_231 goes with the
    // second VCOMP_232. This holds only while each component of the block brings both lines.
    const std::vector<std::string>& nomes = c.todos("XNOME_231");
    const std::vector<std::string>& valores = c.todos("VCOMP_232");
    // Four frames of 186.5 fill the width of 746; i % 4 gives the column and i / 4 the row, so the
    // sixth component falls in the second column of the second row.
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        p.campo(x0 + double(i % 4) * 186.5, y + double(i / 4) * 26, 186.5, 26, nomes[i],
                i < valores.size() ? brTexto(valores[i]) : "", print::Align::Right);
    }
    // Rounds up to whole rows: 5 components take (5 + 3) / 4 = 2 rows, or 52, and none take no
    // space at all.
    y += double((nomes.size() + 3) / 4) * 26;
    p.campo(x0, y, 373, 26, "VALOR TOTAL DO SERVIÇO", brTexto(c("VTPREST_228")), print::Align::Right);
    p.campo(x0 + 373, y, 373, 26, "VALOR A RECEBER", brTexto(c("VREC_229")), print::Align::Right);
    y += 34;
    p.texto(x0, y, 400, "INFORMAÇÕES RELATIVAS AO IMPOSTO", 7, true);
    y += 12;
    const std::pair<const char*, std::string> icms[] = {{"SITUAÇÃO TRIBUTÁRIA", c("CST_609")},
                                                        {"BASE DE CÁLCULO", brTexto(c("VBC_610"))},
                                                        {"ALÍQ. ICMS", brTexto(c("PICMS_611"))},
                                                        {"VALOR DO ICMS", brTexto(c("VICMS_612"))}};
    for (std::size_t i = 0; i < std::size(icms); ++i)
        p.campo(x0 + double(i) * 186.5, y, 186.5, 26, icms[i].first, icms[i].second,
                i ? print::Align::Right : print::Align::Left);
    // The contributor's observations, as "field: text".
    std::string observacao;
    // Paired by position, like the components above; a field name without its text still appears,
    // with nothing after the colon.
    const std::vector<std::string>& campos = c.todos("XCAMPO_89");
    const std::vector<std::string>& textos = c.todos("XTEXTO_90");
    for (std::size_t i = 0; i < campos.size(); ++i)
        observacao += (observacao.empty() ? "" : "; ") + campos[i] + ": " + (i < textos.size() ? textos[i] : "");
    // Anything but "1" counts as the test environment, so a block without TPAMB_17 is marked as
    // having no fiscal value.
    rodape(p, "OBSERVAÇÕES", observacao, c("TPAMB_17") != "1", "emitido");
    // `p` is moved from here, so nothing more can be drawn on it after this line.
    std::vector<Folha> paginas{std::move(p)};
    return pdfDasFolhas(paginas, "dacte" + chave);
}

// Draws the MDF-e on a single page, in the manner of dacteDemo: same head, same foot, other field
// numbers. The fields whose names hold RODO supply the vehicle and its drivers.
std::string damdfeDemo(const std::string& tx2, const ProtocoloDemo& protocolo) {
    const CamposTx2 c(tx2);
    const std::string chave = chaveDoBloco(c, protocolo);
    Folha p;
    double y = cabecalho(p, parte(c, 26, 0, 27, 28, 31, 32, 34, 36, 38), "DAMDFE",
                         "Documento Auxiliar do Manifesto Eletrônico de Documentos Fiscais", c("NMDF_10"), c("SERIE_9"),
                         c("DHEMI_14"), chave, protocolo);
    const double x0 = 24;
    // The route: where it loads, the states it crosses, where it unloads.
    std::string percurso = c("UFINI_18");
    for (const std::string& uf : c.todos("UFPER_24")) percurso += " > " + uf;
    percurso += " > " + c("UFFIM_19");
    std::string carregamento, descarga;
    for (const std::string& m : c.todos("XMUNCARREGA_22")) carregamento += (carregamento.empty() ? "" : ", ") + m;
    for (const std::string& m : c.todos("XMUNDESCARGA_47")) descarga += (descarga.empty() ? "" : ", ") + m;
    p.campo(x0, y, 746, 26, "PERCURSO", percurso);
    y += 26;
    p.campo(x0, y, 373, 26, "MUNICÍPIOS DE CARREGAMENTO", carregamento);
    p.campo(x0 + 373, y, 373, 26, "MUNICÍPIOS DE DESCARREGAMENTO", descarga);
    y += 34;
    // The totals of the cargo and the vehicle with its driver.
    const std::pair<const char*, std::string> totais[] = {{"QTDE. CT-e", c("QCTE_69")},
                                                          {"QTDE. NF-e", c("QNFE_71")},
                                                          {"PESO TOTAL DA CARGA", brTexto(c("QCARGA_75"), 4)},
                                                          {"VALOR TOTAL DA CARGA", brTexto(c("VCARGA_73"))}};
    for (std::size_t i = 0; i < std::size(totais); ++i)
        p.campo(x0 + double(i) * 186.5, y, 186.5, 26, totais[i].first, totais[i].second, print::Align::Right);
    y += 34;
    std::string condutores;
    // Drivers and their CPFs are matched by position. The CPF goes in as the second argument of
    // documentoFormatado, since an empty first one makes it use the CPF's pattern.
    for (std::size_t i = 0; i < c.todos("XNOME_RODO_13").size(); ++i) {
        const std::vector<std::string>& cpfs = c.todos("CPF_RODO_14");
        condutores += (condutores.empty() ? "" : "; ") + c.todos("XNOME_RODO_13")[i] +
                      (i < cpfs.size() ? " (" + documentoFormatado("", cpfs[i]) + ")" : "");
    }
    p.campo(x0, y, 186.5, 26, "PLACA", c("PLACA_RODO_6"));
    p.campo(x0 + 186.5, y, 186.5, 26, "RNTRC", c("RNTRC_RODO_2"));
    p.campo(x0 + 373, y, 373, 26, "CONDUTOR", condutores);
    y += 34;
    // The documents carried, by key.
    p.texto(x0, y, 400, "DOCUMENTOS VINCULADOS", 7, true);
    y += 12;
    // Joined into one list, CT-es before NF-es, so that the loop below has a single limit to
    // check.
    std::vector<std::string> documentos;
    for (const std::string& k : c.todos("CHCTE_49")) documentos.push_back("CT-e " + chaveEmGrupos(k));
    for (const std::string& k : c.todos("CHNFE_58")) documentos.push_back("NF-e " + chaveEmGrupos(k));
    for (const std::string& d : documentos) {
        // The limit is 975, one line short of the foot at 989. The document has a single page, so
        // keys that do not fit are not listed; the quantities above come from their own fields and
        // do not depend on this list.
        if (y > 1123 - 24 - 110 - 14) break;
        p.texto(x0 + 2, y, 742, d, 7);
        y += 12;
    }
    rodape(p, "OBSERVAÇÕES", c("INFCPL_80"), c("TPAMB_6") != "1", "emitido");
    std::vector<Folha> paginas{std::move(p)};
    return pdfDasFolhas(paginas, "damdfe" + chave);
}

std::string dataHoraXml(long long instante) {
    const std::time_t t = static_cast<std::time_t>(instante);
    std::tm d{};
    // Uses the time zone of the process, so the same instant gives different text on machines set
    // to different zones. localtime_r fills the caller's struct instead of a shared one.
    localtime_r(&t, &d);
    char texto[40];
    std::strftime(texto, sizeof texto, "%Y-%m-%dT%H:%M:%S%z", &d);
    std::string r = texto;  // "+hhmm" -> "+hh:mm"
    // strftime writes the offset without a colon, while the XML date needs one: "-0300" becomes
    // "-03:00" by inserting before the last two characters.
    if (r.size() >= 5) r.insert(r.size() - 2, ":");
    return r;
}

// Composes the XML that danfeDemo reads. Fields are sorted into elements by the letter and number
// of their ids, and the text is joined in the layout's order of groups: ide, emit, dest, det,
// total, transp, cobr, infAdic, then the protocol. `p` supplies the key and the protocol, and `e`
// serves only when the block names no issuer.
std::string nfeProcDoTx2(const std::string& tx2, const ProtocoloDemo& p, const EmitenteDemo& e) {
    const BlocoTx2 b = leBloco(tx2);
    const std::vector<Campo>& n = b.nota;
    std::string ide;
    // Of group B, numbers up to 11 and above 20 pass, and of those between only the exact id
    // "B12". So B07 and B25 go in, while B12A and B14 stay out.
    for (const Campo& c : n)
        if (grupo(c) == 'B' && (numero(c) < 12 || numero(c) > 20 || c.id == "B12")) ide += elemento(c);
    // A block that does not tell its environment is taken as test, and danfeDemo then prints the
    // mark that the note has no fiscal value.
    if (valorDe(n, "tpAmb").empty()) ide += "<tpAmb>2</tpAmb>";
    // The address is a group nested in the middle of the issuer, so the fields are taken in three
    // ranges: before it (0 to 5), inside it (6 to 16) and after it (17 on). The recipient below is
    // cut at the same numbers of group E.
    std::string emit = elementos(n, 'C', 0, 5) + envolve("enderEmit", elementos(n, 'C', 6, 16)) + elementos(n, 'C', 17, 99);
    if (emit.empty()) {
        // The block leaves the issuer to the server: the one registered for the installation, or the
        // key's CNPJ alone.
        auto campo = [](const char* tag, const std::string& v) { return v.empty() ? "" : "<" + std::string(tag) + ">" + escapaXml(v) + "</" + tag + ">"; };
        // Characters 6 to 19 of an NF-e key are the issuer's CNPJ. They are used only when the
        // registered issuer has none and the key is complete, which also keeps substr within the
        // text.
        emit = campo("CNPJ", e.cnpj.empty() && p.chave.size() == 44 ? p.chave.substr(6, 14) : e.cnpj) + campo("xNome", e.nome) +
               campo("xFant", e.fantasia) +
               envolve("enderEmit", campo("xLgr", e.logradouro) + campo("nro", e.numero) + campo("xBairro", e.bairro) +
                                        campo("xMun", e.municipio) + campo("UF", e.uf) + campo("CEP", e.cep) + campo("fone", e.fone)) +
               campo("IE", e.ie);
    }
    const std::string dest = elementos(n, 'E', 0, 5) + envolve("enderDest", elementos(n, 'E', 6, 16)) + elementos(n, 'E', 17, 99);
    std::string det;
    int numeroItem = 0;
    for (const ItemTx2& i : b.itens) {
        ++numeroItem;
        // The block's own item number comes first; without one the item gets its position, counted
        // from 1. The counter advances for each item, so a third item without a number gets 3 even
        // if the first two had theirs.
        const std::string nItem = valorDe(i.campos, "nItem");
        det += "<det nItem=\"" + escapaXml(nItem.empty() ? std::to_string(numeroItem) : nItem) + "\"><prod>" +
               elementos(i.campos, 'I') + "</prod><imposto>" + impostosDoItem(i.campos) + "</imposto>" +
               elementos(i.campos, 'V') + "</det>";
    }
    // Three ranges of group X go into nested groups and 0 to 2 stay directly under <transp>.
    // Numbers outside the ranges, such as 11 to 17 or 23 to 25, are not written.
    std::string transp = elementos(n, 'X', 0, 2) + envolve("transporta", elementos(n, 'X', 3, 10)) +
                         envolve("veicTransp", elementos(n, 'X', 18, 22)) + envolve("vol", elementos(n, 'X', 26, 33));
    std::string cobr;
    // An entry may be the bill or an instalment, and its numbers decide: Y02 to Y06 make a <fat>,
    // Y07 to Y10 a <dup>. The range without values gives nothing, so both calls can be made for
    // each entry.
    for (const std::vector<Campo>& c : b.cobrancas) {
        cobr += envolve("fat", elementos(c, 'Y', 2, 6));
        cobr += envolve("dup", elementos(c, 'Y', 7, 10));
    }
    std::string inf = elementos(n, 'Z');
    // Positions 20 and 21 of the key hold the document's model, and "65" is the NFC-e. substr
    // throws when the key has fewer than 20 characters, so the caller must supply the key in `p`
    // even where the issuer is registered. The name serves only for the default message.
    const std::string nome = p.chave.substr(20, 2) == "65" ? "NFC-e" : "NF-e";
    // The groups wrapped by `envolve` disappear when empty, while <ide> and <total> are written in
    // any case. The protocol states test environment and status 100 whatever the block says;
    // danfeDemo takes the environment from <ide>, not from here.
    return "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe><infNFe Id=\"NFe" + p.chave +
           "\" versao=\"4.00\"><ide>" + ide + "</ide>" + envolve("emit", emit) + envolve("dest", dest) + det +
           "<total>" + envolve("ICMSTot", elementos(n, 'W')) + "</total>" + envolve("transp", transp) +
           envolve("cobr", cobr) + envolve("infAdic", inf) + "</infNFe></NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
           "<verAplic>DEMO</verAplic><chNFe>" + p.chave + "</chNFe><dhRecbto>" + p.dhRecbto + "</dhRecbto><nProt>" +
           p.protocolo + "</nProt><cStat>100</cStat><xMotivo>" + escapaXml(p.motivo.empty() ? "Autorizado o uso da " + nome : p.motivo) +
           "</xMotivo></infProt></protNFe></nfeProc>";
}

// Draws the DANFE from the XML alone, without the TX2 block. Each sheet repeats the head, the
// recipient and the totals; only the slice of items and the sheet number change.
std::string danfeDemo(const std::string& nfeProc) {
    xml::bind::BoundDocument doc;
    doc.setXml(nfeProc);
    // The bound nodes are held as references into `doc`, so it has to stay alive until the drawing
    // is done.
    auto& proc = nfe400::BindNfeProc400(doc);
    auto& inf = proc.NFe().infNFe();
    auto& ide = inf.ide();
    auto& emit = inf.emit();
    auto& dest = inf.dest();
    auto& tot = inf.total().ICMSTot();
    auto& prot = proc.protNFe().infProt();
    std::string chave = prot.chNFe();
    // Without a protocol the key comes from the note's Id, less its "NFe" prefix.
    if (chave.empty()) {
        chave = inf.Id();
        if (chave.rfind("NFe", 0) == 0) chave = chave.substr(3);
    }
    std::string chaveFormatada;
    for (std::size_t i = 0; i < chave.size(); ++i) chaveFormatada += (i && i % 4 == 0 ? " " : "") + std::string(1, chave[i]);
    const int itens = inf.det().count();
    // Divides rounding up, with at least one sheet: 40 items give 1, 41 give 2, and a note without
    // items still gets its page.
    const int folhas = std::max(1, (itens + kItensPorFolha - 1) / kItensPorFolha);
    // As in the other documents, only "1" is production; an empty value counts as test.
    const bool homologacao = ide.tpAmb() != "1";

    std::vector<Folha> paginas(static_cast<std::size_t>(folhas));
    {
        for (int f = 0; f < folhas; ++f) {
            Folha& p = paginas[static_cast<std::size_t>(f)];
            const double x0 = 24, largura = 746;
            double y = 24;
            // The issuer, the DANFE's identification and the key.
            p.caixa(x0, y, 300, 110);
            p.texto(x0 + 6, y + 6, 288, emit.xNome(), 10, true);
            auto& ender = emit.enderEmit();
            p.texto(x0 + 6, y + 40, 288, ender.xLgr() + (ender.nro().empty() ? "" : ", " + ender.nro()) +
                                          (ender.xBairro().empty() ? "" : " - " + ender.xBairro()), 7);
            p.texto(x0 + 6, y + 52, 288, ender.xMun() + (ender.xMun().empty() ? "" : " - ") + ender.UF() +
                                          (ender.CEP().empty() ? "" : "  CEP " + ender.CEP()), 7);
            p.texto(x0 + 6, y + 64, 288, ender.fone().empty() ? "" : "Fone: " + ender.fone(), 7);
            p.caixa(x0 + 300, y, 120, 110);
            p.texto(x0 + 300, y + 6, 120, "DANFE", 14, true, print::Align::Center);
            p.texto(x0 + 304, y + 28, 112, "Documento Auxiliar da Nota Fiscal Eletrônica", 6.5, false, print::Align::Center);
            p.texto(x0 + 306, y + 50, 112, "0 - ENTRADA", 7);
            p.texto(x0 + 306, y + 60, 112, "1 - SAÍDA", 7);
            p.texto(x0 + 380, y + 54, 30, ide.tpNF(), 12, true, print::Align::Center);
            p.texto(x0 + 304, y + 76, 112, "Nº " + ide.nNF() + "  SÉRIE " + ide.serie(), 8, true, print::Align::Center);
            p.texto(x0 + 304, y + 90, 112, "FOLHA " + std::to_string(f + 1) + "/" + std::to_string(folhas), 7, false,
                    print::Align::Center);
            p.caixa(x0 + 420, y, 326, 110);
            if (chave.size() == 44) p.barras(x0 + 440, y + 6, 38, chave, 0.95);
            p.texto(x0 + 424, y + 50, 318, "CHAVE DE ACESSO", 5.5);
            p.texto(x0 + 424, y + 60, 318, chaveFormatada, 8, true, print::Align::Center);
            p.texto(x0 + 424, y + 78, 318, "Consulta de autenticidade no portal nacional da NF-e www.nfe.fazenda.gov.br/portal", 6.5,
                    false, print::Align::Center);
            y += 110;
            p.campo(x0, y, 420, 26, "NATUREZA DA OPERAÇÃO", ide.natOp());
            p.campo(x0 + 420, y, 326, 26, "PROTOCOLO DE AUTORIZAÇÃO DE USO",
                    prot.nProt().empty() ? "" : prot.nProt() + " - " + dataBr(prot.dhRecbto()));
            y += 26;
            p.campo(x0, y, 250, 26, "INSCRIÇÃO ESTADUAL", emit.IE());
            p.campo(x0 + 250, y, 250, 26, "INSC. ESTADUAL DO SUBST. TRIB.", emit.IEST());
            p.campo(x0 + 500, y, 246, 26, "CNPJ / CPF", documentoFormatado(emit.CNPJ(), emit.CPF()));
            y += 34;
            // The recipient.
            p.texto(x0, y, 400, "DESTINATÁRIO / REMETENTE", 7, true);
            y += 12;
            auto& enderDest = dest.enderDest();
            p.campo(x0, y, 440, 26, "NOME / RAZÃO SOCIAL", dest.xNome());
            p.campo(x0 + 440, y, 180, 26, "CNPJ / CPF", documentoFormatado(dest.CNPJ(), dest.CPF()));
            // Keeps the ten characters of the date and drops the hour that dataBr may add. An
            // empty date is no trouble, since substr from 0 accepts it.
            p.campo(x0 + 620, y, 126, 26, "DATA DA EMISSÃO", dataBr(ide.dhEmi()).substr(0, 10));
            y += 26;
            p.campo(x0, y, 440, 26, "ENDEREÇO", enderDest.xLgr() + (enderDest.nro().empty() ? "" : ", " + enderDest.nro()));
            p.campo(x0 + 440, y, 180, 26, "MUNICÍPIO", enderDest.xMun());
            p.campo(x0 + 620, y, 40, 26, "UF", enderDest.UF());
            p.campo(x0 + 660, y, 86, 26, "INSCRIÇÃO ESTADUAL", dest.IE());
            y += 34;
            // The taxes and totals.
            p.texto(x0, y, 400, "CÁLCULO DO IMPOSTO", 7, true);
            y += 12;
            const std::pair<const char*, std::string> linha1[] = {
                {"BASE DE CÁLC. DO ICMS", brTexto(tot.vBC())}, {"VALOR DO ICMS", brTexto(tot.vICMS())},
                {"BASE DE CÁLC. ICMS S.T.", brTexto(tot.vBCST())}, {"VALOR DO ICMS SUBST.", brTexto(tot.vST())},
                {"V. TOTAL PRODUTOS", brTexto(tot.vProd())}};
            const std::pair<const char*, std::string> linha2[] = {
                {"VALOR DO FRETE", brTexto(tot.vFrete())}, {"VALOR DO SEGURO", brTexto(tot.vSeg())},
                {"DESCONTO", brTexto(tot.vDesc())}, {"OUTRAS DESPESAS", brTexto(tot.vOutro())},
                {"VALOR DO IPI", brTexto(tot.vIPI())}, {"V. TOTAL DA NOTA", brTexto(tot.vNF())}};
            // The frames divide the width by the number of entries, five of 149.2 here and six of
            // about 124.3 in the next row. Adding an entry to either array means changing its
            // divisor too.
            for (std::size_t i = 0; i < std::size(linha1); ++i)
                p.campo(x0 + i * (largura / 5), y, largura / 5, 26, linha1[i].first, linha1[i].second, print::Align::Right);
            y += 26;
            for (std::size_t i = 0; i < std::size(linha2); ++i)
                p.campo(x0 + i * (largura / 6), y, largura / 6, 26, linha2[i].first, linha2[i].second, print::Align::Right);
            y += 34;
            // The items of this sheet.
            p.texto(x0, y, 400, "DADOS DOS PRODUTOS / SERVIÇOS", 7, true);
            y += 12;
            double x = x0;
            // Captions and rows both advance `x` by the same widths, which keeps the figures under
            // their headings.
            for (const Coluna& c : kColunas) {
                p.caixa(x, y, c.largura, 14);
                p.texto(x + 2, y + 3, c.largura - 4, c.rotulo, 5.5, false, c.alinhamento);
                x += c.largura;
            }
            y += 14;
            // Each sheet takes its own slice: with 55 items the first draws 0 to 39 and the second
            // 40 to 54.
            for (int i = f * kItensPorFolha; i < std::min(itens, (f + 1) * kItensPorFolha); ++i) {
                auto& d = inf.det().item(i);
                auto& prod = d.prod();
                xml::bind::BoundNode& imposto = d.imposto();
                // The column shows the origin followed by the tax situation: origin 0 with CST 00
                // prints "000". Items of the simple regime have no CST, so their CSOSN takes its
                // place, as in "0102".
                const std::string origem = doGrupo(imposto, "ICMS", "orig"), cst = doGrupo(imposto, "ICMS", "CST");
                const std::string csosn = doGrupo(imposto, "ICMS", "CSOSN");
                // One text for each entry of kColunas, in its order, because the loop below reads
                // both by the same index. Quantity and unit price get four decimals, the other
                // figures two.
                const std::string valores[] = {prod.cProd(), prod.xProd(), prod.NCM(), origem + (cst.empty() ? csosn : cst),
                                               prod.CFOP(), prod.uCom(), brTexto(prod.qCom(), 4), brTexto(prod.vUnCom(), 4),
                                               brTexto(prod.vProd()), brTexto(doGrupo(imposto, "ICMS", "vBC")),
                                               brTexto(doGrupo(imposto, "ICMS", "vICMS")), brTexto(doGrupo(imposto, "IPI", "vIPI")),
                                               brTexto(doGrupo(imposto, "ICMS", "pICMS"))};
                x = x0;
                for (std::size_t c = 0; c < std::size(kColunas); ++c) {
                    p.texto(x + 2, y + 2, kColunas[c].largura - 4, valores[c], 6.5, false, kColunas[c].alinhamento);
                    x += kColunas[c].largura;
                }
                y += 14;
            }
            // Additional information and, in the test environment, the mark that it is worth nothing.
            rodape(p, "DADOS ADICIONAIS", inf.infAdic().infCpl(), homologacao, "emitida");
        }
    }
    return pdfDasFolhas(paginas, "danfe" + chave);
}

}  // namespace host::demo
