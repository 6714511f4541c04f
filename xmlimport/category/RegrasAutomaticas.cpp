// The automatic entry-tax rules of a row: the ICMS, IPI and PIS/COFINS look-ups of the item area, the
// codes and rates they give, and the profile's way with a rule that is not there.
#include <cmath>
#include <stdexcept>

#include "invoices/items/U_RegraImpostoEntrada.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "xmlimport/category/Construcao.h"
#include "xmlimport/orders/OrdensCompra.h"

namespace xmlimport::category {

namespace {

// A whole number below 1e15 goes through long long and prints without decimals, so 5102.0 gives
// "5102"; the limit keeps the cast in range. A fraction such as 1.5, or a larger number, gets the
// variant's own text.
std::string inteiro(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return data::Variant(v).AsString();
}

// A rule's code as a cell takes it: a whole number without decimals, a text as it is.
std::string codigo(const data::Variant& v) {
    // Null gives an empty code. A text is not turned into a number, so leading zeros as in "053"
    // survive when the rule delivers text.
    if (v.IsNull()) return "";
    if (v.Type() == data::VarType::Integer || v.Type() == data::VarType::Float) return inteiro(v.AsFloat());
    return v.AsString();
}

// An index past the end reads as null, so a short rule leaves a cell null instead of reading out
// of bounds. The result refers into r or to the static null; r has to outlive its use.
const data::Variant& elemento(const invoices::TRetornaRegra& r, std::size_t i) {
    static const data::Variant nulo;
    return i < r.size() ? r[i] : nulo;
}

// The callers pass the Tributo cast to int, so the order of that enum decides the name; a value
// other than 0 or 1 reads as PISCOFINS.
const char* nomeTributo(int t) {
    switch (t) {
        case 0: return "ICMS";
        case 1: return "IPI";
    }
    return "PISCOFINS";
}

// A rule not found: the text travels in the exception the rule's guard catches.
struct SemRegra : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

void Construcao::mostraBotaoRegras(bool visivel) { tela_.btnVisualizaRegrasImpostos->SetVisible(visivel); }

// Names the criteria of the look-up that failed. ICMS lists states, nature, tax class and entry
// date, PIS/COFINS the same without the date, IPI the supplier, date and fiscal classification.
std::string Construcao::textoSemRegra(Tributo t) const {
    // The same choice as in regra: DEVOLUCAO 1 takes the customer's side, otherwise the
    // supplier's. Both have to change together, or the text would name a value that was not
    // searched.
    const bool devolucao = orders::CampoCategoria(tela_, "DEVOLUCAO").AsFloat() == 1;
    const std::string enquadramento =
        devolucao ? tela_.EnquadramentoClienteDescricao : tela_.EnquadramentoFornecedorDescricao;
    data::Variant descricao;
    // The description is read only from an open query with a row and that field; otherwise it
    // stays null.
    if (tela_.q_CategoriaEntrada && tela_.q_CategoriaEntrada->Active() && !tela_.q_CategoriaEntrada->IsEmpty())
        if (data::Field* f = tela_.q_CategoriaEntrada->FindField("Descrição")) descricao = f->Value();
    const data::Variant seq = tela_.SeqCategoriaEntrada();
    const std::string categoria = seq.IsNull() ? inteiro(categoria_) : codigo(seq);
    const std::string produto = " Produto: " + d_.FieldByName("ProdutoPara").AsString() + " - " +
                                d_.FieldByName("ProdutoDescricao").AsString() + "\r";
    const std::string cabeca = "Não foi encontrado uma Regra de impostos de " + std::string(nomeTributo(int(t))) +
                               " para entrada desse produto: \r" + produto + " Categoria: " + categoria + " - " +
                               descricao.AsString() + "\r";
    const std::string data = tela_.edt_Data->Text();
    switch (t) {
        case Tributo::Icms:
            return cabeca + " UF Origem: " + tela_.UF + "\r" + " UF Destino: " + tela_.UfEmpresa + "\r" +
                   " Natureza: " + tela_.NaturezaEstabelecimento + "\r" + " Enquadramento: " + enquadramento + "\r" +
                   " Data Entrada: " + data;
        case Tributo::Ipi:
            return cabeca + " Fornecedor: " + inteiro(tela_.IdEntidade) + " - " + tela_.L_Remetente->Caption() + "\r" +
                   " Data Entrada: " + data + "\r" + "Classificação Fiscal: " + inteiro(classificacao_);
        case Tributo::PisCofins: break;
    }
    return cabeca + " UF Origem: " + tela_.UF + "\r" + " UF Destino: " + tela_.UfEmpresa + "\r" + " Natureza: " +
           tela_.NaturezaEstabelecimento + "\r" + " Enquadramento: " + enquadramento;
}

// Does not return: it leaves by exception, so regra may read the rule right after the call. The
// throw has to happen inside regra's try block, whose handler adds the heading and picks box or
// exception.
void Construcao::semRegra(Tributo t) const {
    const std::string texto = textoSemRegra(t);
    // The screens that box their refusals warn first; the guard then reports the failed look-up.
    if (!p_.regraLevanta && !engine::ContextoImportacao::ModoLote())
        ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    throw SemRegra(texto);
}

// Runs inside regra's catch handler, so what it throws leaves regra. In the boxed case it returns
// normally, and cells not yet written keep what they had.
void Construcao::falhaRegra(Tributo t, const std::string& mensagem) {
    const std::string texto =
        "Ocorreu um erro ao buscar as Regras de Impostos de " + std::string(nomeTributo(int(t))) + ": \r" + mensagem;
    if (p_.regraLevanta || engine::ContextoImportacao::ModoLote()) throw std::runtime_error(texto);
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    // The screen closes once control is back in its loop; this run goes on with the next look-up.
    tela_.B_SairClick(&tela_);
}

// Finds one tax's rule and copies it into the current row: the rule's id, then its code, then its
// rates. Rates follow the code so that the rule's figures are the last written. The nfe flag
// matters only for ICMS.
void Construcao::regra(Tributo t, bool nfe) {
    const bool devolucao = orders::CampoCategoria(tela_, "DEVOLUCAO").AsFloat() == 1;
    const int enquadramento = devolucao ? tela_.EnquadramentoCliente : tela_.EnquadramentoFornecedor;
    // A cleared date field looks the rule up with date 0.0 instead of failing here.
    const auto dia = tela_.edt_Data->Date();
    const data::DateTime entrada{dia ? *dia : 0.0};
    const int categoria = int(categoria_);
    const int classe = int(classificacao_);
    const int entidade = int(std::trunc(tela_.IdEntidade));
    try {
        switch (t) {
            case Tributo::Icms: {
                const invoices::TRetornaRegra r = invoices::buscaRegraImpostoIcms(
                    categoria, tela_.UF, tela_.UfEmpresa, int(shell::TextoParaFloat(tela_.NaturezaEstabelecimento, 0)),
                    enquadramento, classe, entrada);
                if (!invoices::RegraEncontrada(r)) semRegra(t);
                variante("id_parametro_imp_ent_ICMS", elemento(r, 0));
                para("CfopPara", codigo(elemento(r, 8)));
                para("IcmsPara", codigo(elemento(r, 9)));
                variante("AliquotaIcms", elemento(r, 10));
                // A CT-e row stops at code and rate unless the profile sets regraIcmsCteCompleta,
                // which is V3N alone. The retained-ST format also needs stRetido, set for V3N and
                // V3.
                if (nfe || p_.regraIcmsCteCompleta) {
                    variante("ReducaoIcms", elemento(r, 11));
                    if (p_.stRetido) variante("FORMATO_ICMS_ST_RETIDO", elemento(r, 25));
                }
                break;
            }
            case Tributo::Ipi: {
                // IPI is searched by category, classification, supplier and date; states and tax
                // class play no part.
                const invoices::TRetornaRegra r = invoices::buscaRegraImpostoIpi(categoria, classe, entidade, entrada);
                if (!invoices::RegraEncontrada(r)) semRegra(t);
                variante("id_parametro_imp_ent_IPI", elemento(r, 0));
                para("IpiPara", codigo(elemento(r, 5)));
                variante("AliquotaIPI", elemento(r, 6));
                break;
            }
            case Tributo::PisCofins: {
                const invoices::TRetornaRegra r =
                    invoices::buscaRegraImpostoPisCofins(categoria, classe, enquadramento, entidade, entrada);
                if (!invoices::RegraEncontrada(r)) semRegra(t);
                variante("id_parametro_imp_ent_PISCOFINS", elemento(r, 0));
                // The rule brings one code and two rates; the code goes to CofinsPara.
                para("CofinsPara", codigo(elemento(r, 8)));
                variante("AliquotaPis", elemento(r, 9));
                variante("AliquotaCofins", elemento(r, 10));
                break;
            }
        }
    } catch (const std::exception& e) {
        // A missing rule and a failed query or conversion end here alike, each under the same
        // heading.
        falhaRegra(t, e.what());
    }
}

}  // namespace xmlimport::category
