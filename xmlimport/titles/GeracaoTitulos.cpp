// The titles of the mapping screens: the category's regeneration of a CT-e's titles, the titles added
// and deleted by hand, the supplier of a title and the grid that shows them.
#include <stdexcept>

#include "platform/ui/Types.h"
#include "xmlimport/engine/TextosXml.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/rules/Pesquisas.h"
#include "xmlimport/titles/Parcelas.h"
#include "xmlimport/titles/Titulos.h"

namespace xmlimport::titles {

using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

bool cte(const TF_Mapeamento& tela) { return tela.TipoDocumentoXML() == "CTe"; }

// In either state the row already accepts values, so callers must not call Edit or Append again.
bool editando(const data::DataSet& d) {
    return d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert;
}

// The buttons, the grid's pop-up items that press them and the grid's own inserting, editing and
// deleting, together: the carrier's closed titles are neither added to nor deleted by any of them.
void liberaTitulos(TF_Mapeamento& tela, bool livre) {
    LiberaBotoesTitulos(tela, livre);
    tela.cxGrid2->Options.Editing = livre;
    tela.cxGrid2->Options.Appending = livre;
}

// A null parent gives null, so calls can be nested along a path and a missing level anywhere ends
// in nullptr.
xml::bind::BoundNode* filho(xml::bind::BoundNode* pai, const char* nome) { return pai ? pai->findChild(nome) : nullptr; }

// The billing group cobr of the CT-e's infCTeNorm, nullptr when the document has none.
xml::bind::BoundNode* cobrancaCTe(TF_Mapeamento& tela) {
    return filho(filho(filho(filho(tela.DocXMLCTe, "CTe"), "infCte"), "infCTeNorm"), "cobr");
}

}  // namespace

// Rebuilds a CT-e's titles from one of two sources, never both: the carrier's rule if it asks for
// automatic titles, else the document's billing group. The supplier and the category must be on
// the screen first, as they select the rule.
void geraTitulosAutomaticos(TF_Mapeamento& tela) {
    if (!cte(tela)) return;
    data::Query& regras = *tela.Q_VerificaTransportadora;
    // Closed before the parameters change so that Open runs the query for the current supplier and
    // category.
    regras.Close();
    regras.ParamByName("codigo_fornecedor").SetAsFloat(tela.codFornec);
    regras.ParamByName("sequencial_categoria_entrada").SetAsFloat(tela.edt_CategoriaEntrada->Value());
    regras.Open();
    // Unlocked first because an earlier run may have locked the titles; only the automatic rule
    // below locks them again.
    liberaTitulos(tela, true);
    tela.RxMTitulos->Close();
    tela.RxMTitulos->Open();

    regras.First();
    // With no rule row the name is empty, and the generator receives it on both paths.
    const std::string razao = regras.Eof() ? std::string() : regras.FieldByName("RAZAO_SOCIAL").AsString();
    int contador = 0;
    GeradorTitulos gerador(tela, contador);
    gerador.UsaRazaoSocial(razao);
    if (!regras.Eof() && regras.FieldByName("GERA_TITULO_FRETE_AUTO").AsInteger() == 1) {
        liberaTitulos(tela, false);
        gerador.AprovaPrimeiraDeVarias();
        gerador.RegraTransportadora(regras, engine::NumeroXml(tela.ValorTotal));
        return;
    }
    // The billing group as the load reads it.
    gerador.CobrancaCTe(cobrancaCTe(tela), PrimeiroComponente(filho(filho(tela.DocXMLCTe, "CTe"), "infCte")), 0);
}

// Covers the buttons and pop-up items alone; the grid's own options are set in liberaTitulos. The
// pop-up items may be absent, the two buttons may not.
void LiberaBotoesTitulos(TF_Mapeamento& tela, bool livre) {
    tela.sbInserirTitulo->SetEnabled(livre);
    tela.sbExcluirTitulo->SetEnabled(livre);
    if (tela.Adiciona1) tela.Adiciona1->Enabled = livre;
    if (tela.Exclui1) tela.Exclui1->Enabled = livre;
}

// Adds a posted row with value 0 and number "0" for the user to complete, prefilled with the issue
// date and the screen's supplier.
void sbInserirTituloClick(TF_Mapeamento& tela) {
    if (!cte(tela)) return;
    data::MemTable& t = *tela.RxMTitulos;
    if (!t.Active()) t.Open();
    t.Append();
    t.FieldByName("Valor").SetAsFloat(0);
    t.FieldByName("NumeroDuplicata").SetAsString("0");
    t.FieldByName("DataVencimento").SetAsDateTime(engine::DataTexto(tela.DataEmissao));
    t.FieldByName("Fornecedor").SetAsFloat(tela.codFornec);
    t.FieldByName("RazaoSocial").SetAsString(tela.L_Remetente->Caption());
    t.Post();
    // This profile moves the focus to the supplier column, found by field name because its
    // position in the grid is not fixed here.
    if (tela.perfil().perfil == Perfil::V3N)
        for (std::size_t i = 0; i < tela.cxGrid2->Columns.size(); ++i)
            if (tela.cxGrid2->Columns[i].FieldName == "Fornecedor") tela.cxGrid2->SetFocusedColumn(int(i));
}

void sbExcluirTituloClick(TF_Mapeamento& tela) {
    if (!cte(tela)) return;
    data::MemTable& t = *tela.RxMTitulos;
    // Deletes the current row without asking; a closed or empty table is left alone.
    if (t.Active() && !t.IsEmpty()) t.Delete();
}

void pesquisaFornecedorTitulo(TF_Mapeamento& tela) {
    const std::string codigo = rules::pesquisaGrid(tela, 6);
    if (codigo.empty()) return;
    data::MemTable& t = *tela.RxMTitulos;
    // An empty table has no row to edit, so one is appended. The row is not posted here and stays
    // in editing.
    if (!editando(t)) {
        if (t.IsEmpty()) t.Append();
        else t.Edit();
    }
    t.FieldByName("Fornecedor").SetAsString(codigo);
}

void RxMTitulosfornecedorChange(TF_Mapeamento& tela, bool doTitulo) {
    data::MemTable& t = *tela.RxMTitulos;
    // A first row still being inserted is let through even though the table counts as empty.
    if (!t.Active() || (t.IsEmpty() && !editando(t))) return;
    const std::string codigo = t.FieldByName("Fornecedor").AsString();
    if (codigo.empty()) return;
    const db::ResultSet r = rules::Banco().query(
        "SELECT RAZAO_SOCIAL FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR",
        {{"CODIGO_FORNECEDOR", codigo}});
    if (r.empty()) {
        // The cases have no break and the code below reads the first row, so each of these calls
        // is relied on not to return.
        switch (tela.perfil().perfil) {
            case Perfil::V3N: tela.contexto().Recusa(tela.perfil(), kFornecedorNaoExiste);
            case Perfil::V2N: tela.contexto().Caixa(std::string(" - ") + kFornecedorNaoExiste, "Títulos");
            default: tela.contexto().Caixa(kFornecedorNaoExiste, "Títulos");
        }
    }
    const std::string nome = r.rows[0][0].isNull() ? std::string() : r.rows[0][0].asString();
    // Unless the call comes from the title itself, a row that is not being edited and already
    // bears this name is not put into editing for nothing.
    if (!doTitulo && !editando(t) && t.FieldByName("RazaoSocial").AsString() == nome) return;
    if (!editando(t)) t.Edit();
    t.FieldByName("RazaoSocial").SetAsString(nome);
}

double totalAdiantamentos(TF_Mapeamento& tela) { return somaAdiantamentos(*tela.RxMTitulos); }

}  // namespace xmlimport::titles
