#pragma once
// The payable titles of an invoice header, as both generations of the header run them: the title list,
// adding the invoice's titles (the carrier's instalments written at once, or one title proposed to the
// payables forms), changing and removing them, and the states of the three buttons. Each header gives
// its controls and datasets (`TelaTitulos`) and what its generation does its own way (`PerfilTitulos`).
#include <functional>
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

namespace invoices::titulos {

struct PerfilTitulos {
    // The invoice key's parameter in the carrier's instalment rule.
    const char* parametroTransportadora = "SEQUENCIAL_NOTA_ENTRADA";
    // Without the payables forms the add is refused before the invoice is saved (current), or only
    // where a title is proposed to them (first generation).
    bool formulariosAntesDeGravar = true;
    // The due date taken from a payment condition is forgotten when an add starts.
    bool limpaVencimentoAoAdicionar = false;
    // The supplier's account is looked for with the typed code as text, not as a number.
    bool empenhoPorTexto = false;
    // The advance dialog looks for the customer's CNPJ when the supplier's is blank.
    bool adiantamentoPeloCliente = false;
    // The user's collection company found by the bound database user (current) or by the session's
    // USER (first generation).
    bool empresaLocalPeloUsuarioBanco = true;
    // The carrier's instalments: the withheld taxes come off the last one, or are spread over all by
    // their share (the last taking what rounding left).
    bool retidoNaUltimaParcela = false;
    // The contractual discount leaves out the reports of the financial return rule ('R') and marks
    // the discount a percentage (TIPO_DESCONTO 'P').
    bool descontoSemRetornoFinanceiro = true;
    // The currency's description of the proposed title: the invoice's own field, or read from
    // KORVA_FIN.INDICE by the invoice's index.
    bool descricaoIndiceDaNota = false;
    // The payment condition of the delivered orders is read with their list opened first.
    bool abreOrdensParaCondicao = false;
    // The payment condition of the sales orders counts its days from the invoice's issue (current) or
    // from each order's own issue (first generation).
    bool condicaoPedidosPelaNota = true;
    // Unlinking an advance asks first, and removes its link row of the invoice's supplier only.
    bool perguntaDesvinculo = true;
    // After a removal the withheld-tax titles are brought up to date for the removed row's company
    // (first generation) or for the invoice's (current).
    bool impostoPelaEmpresaDoTitulo = false;
    // The remaining value an add proposes counts the invoice's own titles (current: whoever made
    // them, this form or the import), or only the advances linked to it (first generation).
    bool restanteContaTitulosDaNota = true;
};

// The two headers' profiles: the current one's are the defaults.
inline const PerfilTitulos& PerfilTitulosNovo() {
    static const PerfilTitulos p{};
    return p;
}
inline const PerfilTitulos& PerfilTitulosPrimeiraGeracao() {
    static const PerfilTitulos p{.parametroTransportadora = "sequencial_nota_entrada",
                                 .formulariosAntesDeGravar = false,
                                 .limpaVencimentoAoAdicionar = true,
                                 .empenhoPorTexto = true,
                                 .adiantamentoPeloCliente = true,
                                 .empresaLocalPeloUsuarioBanco = false,
                                 .retidoNaUltimaParcela = true,
                                 .descontoSemRetornoFinanceiro = false,
                                 .descricaoIndiceDaNota = true,
                                 .abreOrdensParaCondicao = true,
                                 .condicaoPedidosPelaNota = false,
                                 .perguntaDesvinculo = false,
                                 .impostoPelaEmpresaDoTitulo = true,
                                 .restanteContaTitulosDaNota = false};
    return p;
}

// The header's controls, datasets and steps the titles use.
struct TelaTitulos {
    data::Query& registro;  // the invoice record
    data::Query*& mainTable;  // the header's record, made the invoice again after the payables forms
    data::Query &titulos, &transportadora, &empenho, &bo, &ordens;
    ui::Control *adiciona, *modifica, *exclui;
    ui::MenuItem *menuModifica, *menuExclui;
    std::string &flag, &insereDataVencimento;
    bool& naoGravouDetalhe;
    int creditoAtivoPermanente;
    std::string codigoFornecedor;  // the text of the supplier edit
    std::function<void()> verificaDivergencia, grava, habilitaCampos;
    std::function<void(bool)> botoes;  // all three buttons and their menu entries
    std::function<void(double)> removeGuardado;
    std::function<void()> antesDeModificar;  // may be empty
};

// The statements of the title list (with its deletion), of the carrier's instalment rule and of the
// supplier's default account; the list's value formats after it opens and its grid columns.
void PreparaConsultas(data::Query& titulos, data::UpdateSQL& atualizacao, data::Query& transportadora, data::Query& empenho,
                      const PerfilTitulos& p);
void FormataValores(data::DataSet& titulos);
std::vector<ui::GridColumn> Colunas();

// Re-reads a dataset of the invoice with its key bound to `parametro`.
void ReabreDaNota(data::Query& registro, data::Query& q, const char* parametro = "SEQUENCIAL_NOTA_ENTRADA");

bool GeraTituloFreteAutomatico(const TelaTitulos& t, const PerfilTitulos& p);
bool ValidaImpostosRetidos(data::Query& registro, double nota);
// The first due date of the payment condition of the invoice's purchase orders (`porOrdemCompra`) or
// of the sales orders listed under key 70, as day/month/year text; empty when there is none.
std::string VencimentoCondicao(data::Query& registro, bool porOrdemCompra, const PerfilTitulos& p);

void Adiciona(const TelaTitulos& t, const PerfilTitulos& p);
void Modifica(const TelaTitulos& t, const PerfilTitulos& p);
void Exclui(const TelaTitulos& t, const PerfilTitulos& p);

// Nothing moves on a closed invoice; a withheld-tax title is changed but never removed.
void BotoesAposRolagem(const TelaTitulos& t, data::DataSet& titulos, bool livre);
// The category's rule: 2 keeps all buttons off; an expense-contract invoice only changes its titles.
void ControlaBotoes(const TelaTitulos& t, int obrigatorioTituloPagar, int contratoDespesa);

}  // namespace invoices::titulos
