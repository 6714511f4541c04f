#pragma once
// Applying an entry category to an invoice header form: the layout it decides (tabs, groups, panels,
// transport controls), the defaults it writes into the invoice (model, series, species, own-issue
// number, freight flag, party kind) and the flags the header's themes read. Both generations of the
// header run it: each implements CabecalhoCategoria over its own controls (a control a form lacks
// stays nullptr and is passed over) and its own hooks.
#include <functional>
#include <initializer_list>
#include <string>

#include "invoices/rules/FlagsCategoria.h"
#include "platform/data/Query.h"
#include "platform/db/Value.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace db {
class Session;
}

namespace invoices {

// The controls the category lays out.
struct ControlesCategoria {
    ui::DBEdit* DBEdit28 = nullptr;  // the category edit
    ui::DBEdit *edtCNPJFornecedor = nullptr, *edtNotaEntrada = nullptr, *edtDocumento = nullptr,
               *edtNumeroComplemento = nullptr, *edtEspecie = nullptr, *edtSerie = nullptr, *edtNotaComplemento = nullptr,
               *edtSerieComplemento = nullptr;
    ui::DBEdit *edtTotalProdutos = nullptr, *DBEdit8 = nullptr, *edtDespesas = nullptr, *edtValorServico = nullptr,
               *edtValorTotal = nullptr;
    ui::SpeedButton *b_add_vencimento = nullptr, *b_modifica_vencimento = nullptr, *b_exclui_vencimento = nullptr;
    ui::MenuItem *AdicionaVencimento1 = nullptr, *ModificaVencimento1 = nullptr, *ExcluiVencimento1 = nullptr;
    ui::DBGrid* grdTitulos = nullptr;
    ui::TabSheet *tsDocumentosRelacionados = nullptr, *TabSheetFrete = nullptr, *TabSheetImpostos = nullptr,
                 *TabSheetEquipamento = nullptr, *TabInvoice = nullptr, *tsContabil = nullptr, *tsTransporte = nullptr;
    ui::Panel *Panel1 = nullptr, *pnlRecepcao = nullptr, *pnlCustoTopo = nullptr, *panel_Solicitante = nullptr,
              *PnlContaCorrente = nullptr, *Pnl_FechamentoComissaEntidade = nullptr;
    ui::Label *lblUFDestino = nullptr, *lblPnl_FechamentoComissaEntidade = nullptr, *lblNotaComplemento = nullptr,
              *lblSerieComplemento = nullptr;
    ui::DBComboBox* cbUFDestino = nullptr;
    // A destination-state combo that lists the states' query instead of items of its own.
    ui::DBLookupComboBox* cbUFDestinoLista = nullptr;
    ui::SpeedButton* b_nota_complemento = nullptr;
    ui::GroupBox *GrIcmsIpi = nullptr, *GrOutros = nullptr, *gbBoletim = nullptr, *GroupBox1 = nullptr,
                 *gbOrdemAbastecimento = nullptr, *gbContrato = nullptr, *gbCartaFrete = nullptr,
                 *gbOrdemCompraAnimais = nullptr, *gbRecepcaoFisica = nullptr;
    ui::RadioGroup* rgRegraFinanceira = nullptr;
    // The group around the financial rule, where the form shows and hides that instead.
    ui::Control* grpRegraFinanceira = nullptr;
    ui::SpeedButton *b_boletim = nullptr, *b_exclui_boletim = nullptr;
    // Transport.
    ui::Panel *pnlTransporte = nullptr, *pnlTipoFrete = nullptr, *pnlModalidade = nullptr, *pnlVolumes = nullptr;
    ui::Label *lblTipoFrete = nullptr, *lblModalidade = nullptr, *lblTransportadora = nullptr, *lblPlaca = nullptr,
              *lblCidadeOrigem = nullptr, *lblCidadeDestino = nullptr, *lblEspecieVolumes = nullptr,
              *lblQuantidadeVolumes = nullptr, *txtCidadeOrigem = nullptr, *txtCidadeDestino = nullptr;
    // The carrier's name and the modality's description (a label or a read-only edit).
    ui::Control *txtModalidade = nullptr, *txtTransportadora = nullptr;
    ui::DBLookupComboBox* cbTipoFrete = nullptr;
    ui::DBEdit *edtModalidade = nullptr, *edtTransportadora = nullptr, *edtPlaca = nullptr, *edtUFPlaca = nullptr,
               *edtCidadeOrigem = nullptr, *edtCidadeDestino = nullptr, *edtEspecieVolumes = nullptr,
               *edtQuantidadeVolumes = nullptr;
    ui::SpeedButton *btnModalidade = nullptr, *btnTransportadora = nullptr, *btnCidadeOrigem = nullptr,
                    *btnCidadeDestino = nullptr;
};

// Where the generations' category exits part.
struct PerfilCategoria {
    // The category's flags with its document model (parameter SEQUENCIAL_CATEGORIA_ENTRADA) and the
    // column of that statement with the model's default series; empty: the current header's.
    std::string sqlCategoria;
    std::string colunaSeriePadrao = "SERIE_PADRAO_MODELO";
    // The category's name under the activity and permission filter; empty: the current header's.
    std::string sqlNomeCategoria;
    // A category whose name the filter refuses leaves the layout and the flags as they were.
    bool recusadaMantemTela = false;
    // A new return the company numbers itself is an own-issue note ("D") from the category on.
    bool numeroProprioEhEmissaoPropria = false;
    // The last group rules hide the expense-contract group, and a category without cattle orders
    // hides their group; otherwise a group stays as an earlier category left it.
    bool regrasOcultamContratoEGado = true;
};

// What the engine needs of a header form besides its controls.
class CabecalhoCategoria : public ControlesCategoria {
public:
    PerfilCategoria perfilCategoria;
    virtual ~CabecalhoCategoria() = default;
    // The invoice record the form edits.
    virtual data::Query& Registro() const = 0;
    virtual FlagsCategoria& Flags() = 0;
    // The company's parameters, the model's defaults, the category's freight mode and modality, the
    // freight modes and the states, each reopened for the invoice by ReabreDaNota.
    virtual data::Query& ParametrosEmpresa() = 0;
    virtual data::Query& EspecieSerieModelo() = 0;
    virtual data::Query& ModalidadeDaCategoria() = 0;
    virtual data::Query& TiposDeFrete() = 0;
    virtual data::Query& EstadosDestino() = 0;
    virtual void ReabreDaNota(data::Query& q) = 0;
    // The status as stored ("" for a new invoice).
    virtual std::string SituacaoGravada() const = 0;
    // 1: the company issues NF-e (the list's utiliza_nfe).
    virtual int UtilizaNfe() const = 0;
    virtual void HabilitaFornecedorOuCliente(int Tipo) = 0;
    // The themes around the category; nothing until the form has them.
    virtual void ExibeChaveAcesso() {}
    virtual void ExibeDadosEnergia() {}
    virtual void exibePageControlInferior() {}
    virtual void SaidaModalidade() {}
    virtual void AtualizaPainelChave() {}
    // The transport modality the category gives (the shared one unless the form has its own).
    virtual void AplicaModalidade();
    // CALCULO_FATURAMENTO of the configuration: "METODO_M" lets the category ask for the auxiliary
    // stock quantity.
    virtual std::string CalculoFaturamento() const { return ""; }
    // The next NF-e number of the company for the kind of note ("NE", "DS", "NEP").
    virtual double NumeroNfe(const std::string& tipoNota);
    // A new return numbered by the company: its species and series are those of the record now.
    virtual void DevolucaoNumerada() {}
    // The physical-reception grid's columns: by weight when the category receives material.
    virtual void ColunasRecepcaoFisica(bool /*material*/) {}
    // The focus after the user left the category edit.
    virtual void FocaAposCategoria();

    // The own-issue number the category gave a new return; the save takes it again under the lock.
    bool numeroDevolucaoAtribuido = false;
    bool aplicandoCategoria = false;
};

// The category edit's exit (Sender: the edit when the user left it). Re-entering while it runs (the
// focus it moves leaves the edit once more) does nothing.
void AplicaCategoria(CabecalhoCategoria& t, ui::Component* Sender);
// The category look-up over sqlPesquisa (a chosen category is written and saida runs).
void PesquisaCategoria(CabecalhoCategoria& t, const std::string& sqlPesquisa, ui::Component* Sender,
                       const std::function<void(ui::Component*)>& saida);
// The document model's species (comEspecie) and series of the record; the company's producer ones
// for a rural-producer NF-e.
void AplicaPadroesModelo(CabecalhoCategoria& t, bool comEspecie);
void AplicaModalidadeCategoria(CabecalhoCategoria& t);
void BloqueiaTransporte(CabecalhoCategoria& t);
void LiberaTransporte(CabecalhoCategoria& t);
// The due-date buttons and their menu items.
void BotoesVencimento(CabecalhoCategoria& t, bool habilita);
// The requester panel by the approval workflow and the purchase-order and contract flags.
void AplicaPainelSolicitante(CabecalhoCategoria& t);
void AplicaPaineisComissao(CabecalhoCategoria& t);
void PrimeiroQuePodeFocar(std::initializer_list<ui::Control*> controles);
// The number after the greatest the company used for the record's species and series in its outgoing
// notes and its own returns.
double ProximoNumeroDevolucao(CabecalhoCategoria& t);
double ProximoNumeroDevolucao(db::Session& s, const db::Value& empresa, const db::Value& especie, const db::Value& serie);

}  // namespace invoices
