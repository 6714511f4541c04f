// The tax-group readers as tables: per variant, in the order tried, the element each output is read
// from (nullptr: the output stays empty).
#include "xmlimport/category/Leitores.h"

#include <string_view>

#include "xmlimport/engine/TextosXml.h"

namespace xmlimport::category {

using engine::TextoFilho;
using xml::bind::BoundNode;

namespace {

// Stands for an element name in the rows and is swapped in le for the one the caller chose, so the
// table can stay constant. An XML name cannot begin with "@", so the marker never hides a real
// element.
constexpr const char* kValorIcms40 = "@valorIcms40";  // the layout's ICMS40 value element
constexpr const char* kZero = "@zero";                // the text "0" where the profile asks for it

// The rows fill this by position and the fields after the code share one type, so a new or moved
// field has to be changed in both tables: a shifted column would still compile.
struct Variante {
    const char* grupo;
    // The code is orig + CST; otherwise CSOSN (NF-e Simples Nacional) or CST alone (CT-e).
    enum Codigo { OrigemCst, Csosn, Cst } codigo;
    const char *aliquota, *base, *valor, *aliquotaSt, *baseSt, *valorSt, *reducao, *reducaoSt;
};

// clang-format off
const Variante kIcmsNFe[] = {
    // group, code, rate, base, value, ST rate, ST base, ST value, reduction, ST reduction
    {"ICMS00", Variante::OrigemCst, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS10", Variante::OrigemCst, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", nullptr, "pRedBCST"},
    {"ICMS20", Variante::OrigemCst, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, "pRedBC", nullptr},
    {"ICMS30", Variante::OrigemCst, nullptr, nullptr, nullptr, "pICMSST", "vBCST", "vICMSST", nullptr, "pRedBCST"},
    {"ICMS40", Variante::OrigemCst, nullptr, nullptr, kValorIcms40, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS51", Variante::OrigemCst, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS60", Variante::OrigemCst, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS70", Variante::OrigemCst, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", "pRedBC", "pRedBCST"},
    {"ICMS90", Variante::OrigemCst, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", nullptr, "pRedBCST"},
    {"ICMSSN101", Variante::Csosn, "pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN102", Variante::Csosn, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN201", Variante::Csosn, "pCredSN", nullptr, "vCredICMSSN", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN202", Variante::Csosn, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMSSN500", Variante::Csosn, nullptr, "vBCSTRet", nullptr, nullptr, "vICMSSTRet", nullptr, nullptr, nullptr},
    // Read without a test: an item of a variant not tried (ICMSPart, ICMSST) ends here, empty.
    {"ICMSSN900", Variante::Csosn, "pICMS", "vBC", "vICMS", "pICMSST", "vBCST", "vICMSST", nullptr, "pRedBCST"},
};

// ICMS00 with CST "00" is taken at the first row. A group whose variant is not listed here gives
// an empty result, since this table is read without the untested last row.
const Variante kIcmsCTe[] = {
    {"ICMS00", Variante::Cst, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS20", Variante::Cst, "pICMS", "vBC", "vICMS", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS45", Variante::Cst, kZero, kZero, kZero, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"ICMS60", Variante::Cst, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    // The ST outputs carry the base reduction, the base once more and the credit.
    {"ICMS90", Variante::Cst, "pICMS", "vBC", "vICMS", "pRedBC", "vBC", "vCred", nullptr, nullptr},
};
// clang-format on

struct Opcoes {
    const char* valorIcms40 = "vICMSDeson";
    bool zeros = false;
    bool reducoes = false;
};

// The null test comes first because a string_view cannot be built from nullptr. The variant itself
// may be null, when the last row is read without a test.
std::string le(const BoundNode* variante, const char* elemento, const Opcoes& o) {
    if (!elemento) return {};
    // The markers are compared by their letters, not their addresses. "0" and "" differ for the
    // row: numeroXml writes a zero for the first and leaves the field as it was for the second.
    if (std::string_view(elemento) == kZero) return o.zeros ? "0" : "";
    if (std::string_view(elemento) == kValorIcms40) return TextoFilho(variante, o.valorIcms40);
    return TextoFilho(variante, elemento);
}

std::string codigo(const BoundNode* variante, Variante::Codigo c) {
    switch (c) {
        case Variante::OrigemCst: {
            const std::string cst = TextoFilho(variante, "CST");
            // The origin alone is no code: with an empty CST the result stays empty, so the search
            // moves on to the next variant. Origin "1" and CST "20" give "120".
            return cst.empty() ? std::string() : TextoFilho(variante, "orig") + cst;
        }
        case Variante::Csosn: return TextoFilho(variante, "CSOSN");
        case Variante::Cst: break;
    }
    return TextoFilho(variante, "CST");
}

// N comes from the table itself, so "last" means whatever row stands at the end: a variant
// appended after ICMSSN900 would take over the reading without a test.
template <std::size_t N>
ImpostoLido leVariantes(const BoundNode* grupo, const Variante (&tabela)[N], bool ultimaSemTeste, const Opcoes& o) {
    ImpostoLido r;
    for (std::size_t i = 0; i < N; ++i) {
        const Variante& v = tabela[i];
        // A null group does not end the loop; each row then finds no variant and the outputs stay
        // empty.
        const BoundNode* n = grupo ? grupo->findChild(v.grupo) : nullptr;
        const std::string cst = codigo(n, v.codigo);
        // The NF-e table has 15 rows, so only i = 14 passes with an empty code; an ICMSSN900
        // without CSOSN still gives its amounts.
        if (cst.empty() && !(ultimaSemTeste && i + 1 == N)) continue;
        r.cst = cst;
        r.aliquota = le(n, v.aliquota, o);
        r.base = le(n, v.base, o);
        r.valor = le(n, v.valor, o);
        r.aliquotaSt = le(n, v.aliquotaSt, o);
        r.baseSt = le(n, v.baseSt, o);
        r.valorSt = le(n, v.valorSt, o);
        // Without the option the reductions stay empty even where the row names them, as ICMS20
        // does.
        if (o.reducoes) {
            r.reducao = le(n, v.reducao, o);
            r.reducaoSt = le(n, v.reducaoSt, o);
        }
        break;
    }
    return r;
}

}  // namespace

ImpostoLido LeIcmsNFe(const BoundNode* icms, const char* valorIcms40, bool reducoes) {
    Opcoes o;
    o.valorIcms40 = valorIcms40;
    o.reducoes = reducoes;
    return leVariantes(icms, kIcmsNFe, true, o);
}

// Takes the parent of the ICMS group, where LeIcmsNFe takes the group itself.
ImpostoLido LeIcmsCTe(const BoundNode* imp, bool icms45Zeros) {
    Opcoes o;
    o.zeros = icms45Zeros;
    return leVariantes(imp ? imp->findChild("ICMS") : nullptr, kIcmsCTe, false, o);
}

ImpostoLido LeIpi(const BoundNode* ipi) {
    ImpostoLido r;
    if (!ipi) return r;
    // IPINT wins over IPITrib (a document with both is invalid, read as not taxed).
    const BoundNode* nt = ipi->findChild("IPINT");
    r.cst = TextoFilho(nt, "CST");
    // An IPINT without a CST does not count, and IPITrib is tried next.
    if (!r.cst.empty()) return r;
    const BoundNode* trib = ipi->findChild("IPITrib");
    r.cst = TextoFilho(trib, "CST");
    // Amounts without a code are dropped: an IPITrib holding vIPI but no CST gives an empty
    // result.
    if (r.cst.empty()) return r;
    r.aliquota = TextoFilho(trib, "pIPI");
    r.base = TextoFilho(trib, "vBC");
    r.valor = TextoFilho(trib, "vIPI");
    return r;
}

ImpostoLido LePisCofins(const BoundNode* grupo, const std::string& imposto) {
    ImpostoLido r;
    if (!grupo) return r;
    // The element and variant names are built from the tax's own: "PIS" gives pPIS, vPIS and
    // PISAliq, so its letters must match the document's case.
    const std::string taxa = "p" + imposto, valor = "v" + imposto;
    struct V {
        const char* sufixo;
        bool aliquota, base, valor;
    };
    for (const V& v : {V{"Aliq", true, true, true}, V{"NT", false, false, false}, V{"Outr", true, true, true},
                       V{"Qtde", false, false, true}}) {
        const BoundNode* n = grupo->findChild(imposto + v.sufixo);
        const std::string cst = TextoFilho(n, "CST");
        // An empty code passes to the next suffix; when none has one, the result stays empty.
        if (cst.empty()) continue;
        r.cst = cst;
        if (v.aliquota) r.aliquota = TextoFilho(n, taxa);
        if (v.base) r.base = TextoFilho(n, "vBC");
        if (v.valor) r.valor = TextoFilho(n, valor);
        break;
    }
    return r;
}

}  // namespace xmlimport::category
