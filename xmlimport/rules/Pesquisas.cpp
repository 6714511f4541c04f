// The look-up catalogue of the mapping grids and the buttons of the item grid's columns.
#include "xmlimport/rules/Pesquisas.h"

#include <stdexcept>

#include "platform/ui/Abort.h"
#include "shell/ContaContabil.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/rules/RegrasCelula.h"
#include "xmlimport/rules/RegrasImpostos.h"

namespace xmlimport::rules {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

// The key the own-material list stages the listed orders under while its dialog is up.
constexpr int kChaveOrdens = 40;

// Writes a code held as a double in plain digits, 1234.0 as "1234", so that no decimal point or
// exponent enters a statement. A fraction would be cut off, not rounded.
std::string numero(double v) { return std::to_string(static_cast<long long>(v)); }
std::string numero(long long v) { return std::to_string(v); }

// "2014/37" as two numbers written plainly; anything else is no order.
std::optional<std::string> ordem(const std::string& linha) {
    const std::string t = Apara(linha);
    const auto barra = t.find('/');
    // Both sides of the slash must hold something: "/37" and "2014/" are dropped here.
    if (barra == std::string::npos || barra == 0 || barra + 1 == t.size()) return std::nullopt;
    const std::string ano = t.substr(0, barra), num = t.substr(barra + 1);
    for (const std::string* p : {&ano, &num}) {
        // Nine digits at most keep stoll within range. A second slash fails the digit test below,
        // because "2014/37/1" leaves "37/1" as the number.
        if (p->size() > 9) return std::nullopt;
        for (char c : *p)
            if (c < '0' || c > '9') return std::nullopt;
    }
    // Going through a number drops leading zeros, so "2014/0037" becomes "2014/37", the form that
    // the material list's statement compares with its joined year and number.
    return std::to_string(std::stoll(ano)) + "/" + std::to_string(std::stoll(num));
}

// A screen with the memo is judged by the memo alone, even when that is blank; the table counts
// only without one. Text that holds no valid order still answers true, and the list then shows its
// materials with no order rows ahead of them.
bool temOrdens(TF_Mapeamento& tela) {
    if (tela.Memo_OrdemCompra) return !Apara(tela.Memo_OrdemCompra->Text()).empty();
    return tela.RxMemoryOrdemCompra && tela.RxMemoryOrdemCompra->Active() && !tela.RxMemoryOrdemCompra->IsEmpty();
}

// The listed orders staged for the dialog's statement, and cleared when it closes.
struct OrdensEmClausula {
    explicit OrdensEmClausula(const std::vector<std::string>& ordens) {
        // Clearing first keeps rows left under the same key from adding their orders to this list.
        // If an insert throws, the destructor does not run, and the rows already staged stay until
        // the next clearing.
        shell::LimpaClausulaIn(kChaveOrdens);
        for (const std::string& o : ordens) shell::InsereClausulaIn(kChaveOrdens, data::Variant(o));
    }
    ~OrdensEmClausula() {
        // The destructor may run while another exception is unwinding, where a second one would
        // end the program, so a failed clearing is swallowed.
        try {
            shell::LimpaClausulaIn(kChaveOrdens);
        } catch (...) {
        }
    }
};

std::optional<long long> material(TF_Mapeamento& tela) { return CodigoNumerico(Item(tela, "ProdutoPara").AsString()); }

// Builds the material list and sets the search column to suit its shape. With orders, the first
// half joins the purchase items to the orders staged under kChaveOrdens and the second adds every
// material of situation 'D' with a null order; the DECODE sorts those nulls last. UNION ALL keeps
// both halves, so an ordered material shows once per matching item and again in the general part.
// The statement relies on the orders being staged before it is run.
std::string listaMateriais(TF_Mapeamento& tela, bool ordens, int& coluna) {
    if (ordens) {
        coluna = 2;
        return "SELECT * FROM ("
               "SELECT V.CODIGO_MATERIAL \"Código\","
               " SUBSTR(I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA, 1, 15) \"Ordem Compra\","
               " V.NOME \"Descrição\""
               " FROM KORVA_MAT.ITEM_COMPRA I, KORVA_MAT.V_MATERIAL V"
               " WHERE V.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND V.SITUACAO = 'D'"
               " AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN"
               " (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = " +
               std::to_string(kChaveOrdens) +
               ")"
               " UNION ALL"
               " SELECT V.CODIGO_MATERIAL, NULL, V.NOME FROM KORVA_MAT.V_MATERIAL V WHERE V.SITUACAO = 'D')"
               " ORDER BY DECODE(\"Ordem Compra\", NULL, 1, 0), \"Ordem Compra\", \"Código\"";
    }
    if (Eh(tela, Perfil::V3N)) {
        // The product code takes second place in this list, which moves the description to column
        // 3.
        coluna = 3;
        return "SELECT CODIGO_MATERIAL \"Código Material\", CODIGO_PRODUTO_IMPORTACAO \"Código Produto\","
               " NOME \"Descrição\" FROM KORVA_MAT.V_MATERIAL WHERE SITUACAO = 'D' ORDER BY CODIGO_MATERIAL";
    }
    coluna = 2;
    return "SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM KORVA_MAT.V_MATERIAL WHERE SITUACAO = 'D'"
           " ORDER BY CODIGO_MATERIAL";
}

// Offers the active accounts of type 'D' or 'I' that the material's group permits, through three
// branches that exclude one another. With the flag at 0 or null, a group that names its own
// account gives just that one, and a group without one gives those listed in GRUPO_OBJETO_EMPENHO.
// With the flag at 1, the account filters fall away. A group whose flag is null and whose account
// is 310 therefore yields 310 alone, if that account is active and of a listed type.
std::string listaContas(long long m) {
    const std::string base =
        "SELECT E.CODIGO_EMPENHO \"Conta Contábil\", E.DESCRICAO \"Descrição\""
        " FROM KORVA_GER.EMPENHO E, KORVA_GER.GRUPO_EMPENHO GE, KORVA_MAT.MATERIAL M, KORVA_MAT.GRUPO G"
        " WHERE M.CODIGO_MATERIAL = " + numero(m) +
        " AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
        " AND E.ATIVO = 1 AND GE.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I')";
    return base + " AND G.CODIGO_EMPENHO IS NOT NULL AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0"
                  " AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO"
                  " UNION " +
           base + " AND G.CODIGO_EMPENHO IS NULL AND NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0"
                  " AND E.CODIGO_EMPENHO IN (SELECT GO.CODIGO_EMPENHO FROM KORVA_MAT.GRUPO_OBJETO_EMPENHO GO"
                  " WHERE GO.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND GO.CODIGO_GRUPO = M.CODIGO_GRUPO)"
                  " UNION " +
           base + " AND G.PERMITE_TODAS_CONTAS_CONSUMO = 1";
}

std::string listaObjetos(TF_Mapeamento& tela) {
    data::MemTable* d = tela.RxMDistribuicaoCusto;
    // An empty statement tells pesquisaGrid to open no dialog.
    if (!d || !d->Active() || d->IsEmpty()) return "";
    // A share without its account yet reads no account, so nothing narrows the user's cost objects.
    const data::Field& conta = d->FieldByName("CodigoContaContabil");
    const shell::ContaContabil cc =
        conta.IsNull() ? shell::ContaContabil{}
                       : shell::LeContaContabil(Banco(), db::Value(conta.AsFloat()), db::Value(EmpresaImportacao(tela)));
    std::string sql =
        "SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\" FROM KORVA_GER.OBJETO_CUSTO O"
        " WHERE O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO IN (SELECT OCF.CODIGO_OBJETO_CUSTO"
        " FROM KORVA_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVA_RH.FUNCIONARIO F"
        " WHERE F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO AND F.USERNAME = USER)";
    // The user's own cost objects are always the base; only a value above 1 narrows them further
    // to those tied to the account, while 0 and 1 leave the list as it is.
    if (cc.possui_objeto_custo > 1)
        sql += " AND O.CODIGO_OBJETO_CUSTO IN (SELECT CO.CODIGO_OBJETO_CUSTO FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
               " WHERE CO.CODIGO_CONTA_CONTABIL = " + numero(cc.codigo_conta_contabil.asDouble()) + ")";
    return sql + " ORDER BY O.CODIGO_OBJETO_CUSTO";
}

}  // namespace

// Gathers the orders from the memo if the screen has one, else from the open order table, and
// passes both through the same parser, which normalises them and drops bad lines. Duplicates are
// kept.
std::vector<std::string> OrdensListadas(TF_Mapeamento& tela) {
    std::vector<std::string> linhas;
    if (tela.Memo_OrdemCompra) {
        linhas = tela.Memo_OrdemCompra->Lines();
    } else if (data::MemTable* t = tela.RxMemoryOrdemCompra; t && t->Active()) {
        // The year column may be absent. The number field is then taken alone, and ordem accepts
        // it only if it already contains the year and a slash.
        data::Field* ano = t->FindField("ANO_ORDEM_COMPRA");
        const int rec = t->RecNo();
        for (t->First(); !t->Eof(); t->Next()) {
            const std::string num = t->FieldByName("NUMERO_ORDEM_COMPRA").AsString();
            linhas.push_back(ano ? ano->AsString() + "/" + num : num);
        }
        // The loop moves the table's cursor, so the row that was current before it is put back.
        if (rec > 0) t->SetRecNo(rec);
    }
    std::vector<std::string> ordens;
    for (const std::string& l : linhas)
        if (auto o = ordem(l)) ordens.push_back(*o);
    return ordens;
}

// Only builds the statement and opens no dialog. An unknown kind, or one whose needed row value is
// absent, leaves sql empty.
ListaPesquisa MontaLista(TF_Mapeamento& tela, int tipo) {
    ListaPesquisa l;
    // Runs the builder only when the row has a material code. A blank code leaves the statement
    // empty, while text that is no whole number throws out of CodigoNumerico.
    const auto comMaterial = [&](auto&& monta) {
        const std::optional<long long> m = material(tela);
        if (m) l.sql = monta(*m);
    };
    switch (tipo) {
        case 0: l.sql = listaMateriais(tela, temOrdens(tela), l.coluna); break;
        // This is more than text building: it may run the CFOP rule, which updates the screen's
        // rule flags, and on V2 an unregistered municipality of a CT-e stops the look-up here.
        case 1: l.sql = SqlListaCfop(tela); break;
        case 2:
            l.sql = "SELECT CODIGO_SITUACAO_TRIBUTARIA \"Código\", DESCRICAO \"Descrição\""
                    " FROM KORVA_FIS.SITUACAO_TRIBUTARIA ORDER BY CODIGO_SITUACAO_TRIBUTARIA";
            break;
        case 3:
            l.sql = "SELECT CODIGO_SITUACAO_IPI \"Código\", DESCRICAO \"Descrição\" FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                    " WHERE OPERACAO = 'E' ORDER BY CODIGO_SITUACAO_IPI";
            break;
        case 4:
            l.sql = "SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\""
                    " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'E'"
                    " ORDER BY CODIGO_SITUACAO_PIS_COFINS";
            break;
        case 5:
            comMaterial([&](long long m) {
                // EXISTS lists a stock room once, however many stock rows it has for the material.
                return "SELECT A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" FROM KORVA_MAT.V_ALMOXARIFADO A"
                       " WHERE A.CODIGO_EMPRESA = " + numero(EmpresaImportacao(tela)) +
                       " AND EXISTS (SELECT 1 FROM KORVA_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"
                       " AND E.CODIGO_MATERIAL = " + numero(m) + ") ORDER BY A.CODIGO_ALMOXARIFADO";
            });
            break;
        case 6:
            l.sql = "SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_MAT.FORNECEDOR"
                    " ORDER BY CODIGO_FORNECEDOR";
            break;
        case 7:
            comMaterial([&](long long m) {
                return "SELECT U.CODIGO_UNIDADE_MEDIDA \"Código\", U.DESCRICAO \"Descrição\" FROM KORVA_MAT.UNIDADE_MEDIDA U"
                       " WHERE EXISTS (SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE C"
                       " WHERE C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA AND C.CODIGO_MATERIAL = " + numero(m) +
                       ") ORDER BY U.CODIGO_UNIDADE_MEDIDA";
            });
            break;
        case 8: comMaterial([&](long long m) { return listaContas(m); }); break;
        case 9: l.sql = listaObjetos(tela); break;
        case 10:
            // On the other profiles kind 10 keeps an empty statement, so its look-up opens
            // nothing.
            if (Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V3))
                comMaterial([&](long long m) {
                    return SqlNotasRemessa(numero(tela.codigo_fornecedor), numero(m), false) + " ORDER BY 2";
                });
            break;
        default: break;
    }
    return l;
}

std::string abrePesquisa(const std::string& SQL, int colunaPesquisa) {
    if (!shell::forms::F_PesquisaGlobal5) throw std::runtime_error("TF_PesquisaGlobal5 não foi criada");
    const data::Variant v = shell::forms::F_PesquisaGlobal5->Open(SQL, 1, colunaPesquisa, 3, shell::forms::pgWordSearch, "");
    return v.IsNull() ? std::string() : v.AsString();
}

// Builds the list, returns "" when there is none, and otherwise hands it to the dialog. Kind 0
// with orders needs the staging around the dialog call.
std::string pesquisaGrid(TF_Mapeamento& tela, int tipo) {
    const ListaPesquisa l = MontaLista(tela, tipo);
    if (l.sql.empty()) return "";
    if (tipo == 0 && temOrdens(tela)) {
        // The object must outlive the dialog, whose statement reads the staged rows; it clears
        // them on return and also when the dialog throws. The test above has to match the one
        // MontaLista uses for kind 0, or the statement would look for orders that nobody staged.
        OrdensEmClausula staged(OrdensListadas(tela));
        return abrePesquisa(l.sql, l.coluna);
    }
    return abrePesquisa(l.sql, l.coluna);
}

}  // namespace xmlimport::rules
