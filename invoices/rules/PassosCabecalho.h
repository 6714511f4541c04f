#pragma once
// The steps both invoice headers take alike, each built once and given what its header names apart
// (its controls, its datasets, a caption or a format) by the caller.
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Types.h"

namespace db {
class Session;
}  // namespace db

namespace invoices::passos {

// The read-only "Carta Frete" group: the freight letter recorded on the invoice
// (SEQUENCIAL_CARTA_FRETE), its CT-e, their values and the CT-e's company. `q` gets its statement, its
// parameter from `registro` on opening and, after it opens, the value formats (the letter's value in
// `formatoValorCarta`); the group gets the seven captions with their values.
void MontaCartaFrete(ui::Component* dono, data::Query& q, data::DataSource& ds, ui::Control* grupo,
                     std::function<data::DataSet&()> registro, const char* formatoValorCarta);
// On show: the group appears with the letter read again when the invoice has one; otherwise it is
// hidden and its query closed.
void MostraCartaFrete(data::DataSet& registro, data::Query& q, ui::Control* grupo);

// On show, by the company's country: for 5860 the items grid's total column (the one on `campoTotal`)
// and the tax group read "IVA" and the letterhead panel (`timbrado`, when the header has one) shows;
// elsewhere the tax group reads "ICMS/IPI/PIS/COFINS/ISS" and the letterhead panel hides.
void AplicaPaisIva(bool iva, ui::DBGrid& itens, const std::string& campoTotal, ui::Control& grupoImpostos,
                   ui::Control* timbrado);

// The invoice's expense-contract instalment and its sales, purchase-commission and purchase-freight
// closings (their look-ups and exits), on the header's record and controls.
struct PerfilContrato {
    // A blank supplier code or instalment number counts as none.
    bool vazioComoAusente = false;
    // A number typed over the instalment the look-up chose is looked for by itself.
    bool numeroDigitadoPorSi = false;
    // A missing due date is refused only once the invoice has an entry date.
    bool vencimentoNuloSoComEntrada = false;
    // A look-up or exit without the supplier, or with a closing that cannot be used, stops the action
    // (current) or only gives the focus back (first generation).
    bool fechamentoInterrompe = true;
    // The purchase-closing look-up opens only under a purchase-commission or purchase-freight category.
    bool entidadeSoComCategoria = true;
};

struct NotaContrato {
    data::Query& r;  // the invoice record
    ui::Control *edtContrato, *edtParcela, *DBE_ComissaoEntidade, *DBContaCorrente, *edtFornecedor;
    ui::Label* txtValor;  // the instalment's value, when the header shows it apart
    bool valida_comissao, valida_comissao_compra, valida_fechamento_frete_compra;
    int contrato_despesa;
    PerfilContrato perfil;
};

namespace contrato {
// The expense-contract group and the sales-closing panel as both headers show them: the group captioned
// "Contrato Despesas" with the contract's description (`DESCRICAO_CONTRATO` of `ds`) and the label of
// the instalment's value, the panel with its "Fechamento Comissão Venda" label (called before the panel's
// edit, which the label then names). Returns the value label.
ui::Label* MontaContrato(ui::Component* dono, ui::Control* grupo, ui::Control* painelVenda, data::DataSource* ds);

// The look-ups run the exit of their edit on a choice. The contract look-up lists the invoice supplier's
// contracts with instalments still to settle; a typed contract number is taken whatever its supplier
// (its description shown), and so is its instalment.
// The contract look-up's statement (the supplier and the invoice as parameters).
std::string SqlPesquisaContrato();
void ClicaContrato(NotaContrato& n);
void SaiContrato(NotaContrato& n);
void ClicaParcela(NotaContrato& n);
void SaiParcela(NotaContrato& n);
void SaiVencimento(NotaContrato& n);
void ClicaComissaoEntidade(NotaContrato& n);
void SaiComissaoEntidade(NotaContrato& n);
void ClicaContaCorrente(NotaContrato& n);
void SaiContaCorrente(NotaContrato& n);

// One of the steps above on the header's contract fields as they are now.
template <class Cabecalho>
void Passo(Cabecalho& f, void (*passo)(NotaContrato&)) {
    NotaContrato n = f.Contrato();
    passo(n);
}

// The contract and closing fields' events, on the header's handlers of the same names. F3 in an edit
// clicks its look-up while the look-up is enabled; with `f3SoHabilitadoFechamentos` false, F3 clicks
// the two closings' look-ups also when they are not.
template <class Cabecalho>
void LigaEventos(Cabecalho& f, bool f3SoHabilitadoFechamentos) {
    const auto f3 = [](ui::Control* edit, ui::SpeedButton* botao, bool soHabilitado) {
        edit->OnKeyDown = [botao, soHabilitado](ui::Component*, int& Key, unsigned) {
            if (Key == ui::VK_F1 + 2 && (!soHabilitado || botao->Enabled())) botao->Click();
        };
    };
    f.btnContrato->OnClick = [&f](ui::Component* s) { f.btnContratoClick(s); };
    f.edtContrato->OnExit = [&f](ui::Component* s) { f.edtContratoExit(s); };
    f3(f.edtContrato, f.btnContrato, true);
    f.btnParcela->OnClick = [&f](ui::Component* s) { f.btnParcelaClick(s); };
    f.edtParcela->OnExit = [&f](ui::Component* s) { f.edtParcelaExit(s); };
    f3(f.edtParcela, f.btnParcela, true);
    f.edtDataVencimento->OnExit = [&f](ui::Component* s) { f.edtDataVencimentoExit(s); };
    f.b_comissaoentidade->OnClick = [&f](ui::Component* s) { f.b_comissaoentidadeClick(s); };
    f.DBE_ComissaoEntidade->OnExit = [&f](ui::Component* s) { f.DBE_ComissaoEntidadeExit(s); };
    f3(f.DBE_ComissaoEntidade, f.b_comissaoentidade, f3SoHabilitadoFechamentos);
    f.SbtContaCorrente->OnClick = [&f](ui::Component* s) { f.SbtContaCorrenteClick(s); };
    f.DBContaCorrente->OnExit = [&f](ui::Component* s) { f.DBContaCorrenteExit(s); };
    f3(f.DBContaCorrente, f.SbtContaCorrente, f3SoHabilitadoFechamentos);
}
}  // namespace contrato

// The divergences of the invoice: the database validation, the warning write-off through the
// approval workflow (a justification asked with `pedeJustificativa`, the request recorded, the header
// saved with `grava` while it has changes) and the check that no mandatory divergence is left.
namespace divergencia {
void ValidaNota(db::Session& s, double nota);
void AdvertenciaPeloWorkflow(data::Query& r, const std::function<bool(std::string&)>& pedeJustificativa,
                             const std::function<void()>& grava);
void AdvertenciaObrigatoria(data::Query& r);

// The company's way of writing divergences off: 0 directly, else through the approval workflow.
int FormaBaixar(data::Query& r);
// The write-off controls of that way: directly, the reopen button hidden and off, the protocol button
// in its place and the release panel shown; through the workflow, the workflow panel instead.
void MostraFormaBaixa(bool workflow, ui::Control* reabrir, ui::Control* protocolo, ui::MenuItem* menuReabrir,
                      ui::Control* painelBaixa, ui::Control* painelWorkflow);
// A pending or endorsed request locks the form: the closing and write-off menus off, the reopen one
// on; every edit, memo, combo and date box (`form`'s own components) off and greyed, the radio groups
// of the classes in `radios` off, and of the buttons (`botao` tells them) only `livres` stay on.
void TravaPeloWorkflow(ui::Component& form, std::initializer_list<const char*> radios,
                       const std::function<bool(ui::Component*)>& botao, std::initializer_list<const ui::Component*> livres,
                       ui::MenuItem* fechar, ui::MenuItem* baixar, ui::MenuItem* menuReabrir);
}  // namespace divergencia

}  // namespace invoices::passos
