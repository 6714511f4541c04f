#pragma once
// The tabs both item forms carry alike: each form derives from the tab's class, keeps its own names for
// what the tab's controls are called on its screen (a profile) and answers the few questions the tab
// asks of it (its item row, the invoice, the edit state, the save in place).
//
// The "Previdência" tab: the social-security withholding's tax type and service classification, the
// principal and additional retentions computed by the database package (each can be released for
// typing), their totals, and the legal processes by which amounts are not withheld, entered in their
// own dialog after the item is saved in place.
#include <functional>
#include <string>

#include "platform/data/DataSet.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/data/DataSource.h"
#include "platform/db/Session.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"

namespace invoices {

// Saves the item row in place before its child rows are written: the item query's BeforePost is taken
// off (kept in `guardado`) while `grava` runs, then put back and the row taken into editing again,
// also when the save fails.
void GravaItemNoLugar(data::DataSet& itens, data::DataSetEvent& guardado, const std::function<void()>& grava);

// --- the material's look-ups ----------------------------------------------------------------------

// The supplier's code of the material ("Código Fabricante"): the material it names takes the item
// (unless the material is locked) and the focus goes to the boxes' or the quantity's edit; an unknown
// code is refused back to the material's edit. Then the unit of the item's material becomes its entry
// unit (a failure there leaves them as they are).
void MaterialPeloCodigoFornecedor(data::DataSet& item, data::DataSet& nota, const std::string& codigo, ui::Control* caixas,
                                  ui::Control* quantidade, ui::Control* material);
// The look-up of the stock rooms of the invoice's company holding the item's material; Null when
// nothing was chosen.
data::Variant PesquisaAlmoxarifadoItem(data::DataSet& item, data::DataSet& nota);

// --- the assets and CIAP of an asset-controlled item ----------------------------------------------

// The item's CIAP instalments (parameters DATA_AQUISICAO and SEQUENCIAL_ITEM_ENTRADA; only VALOR is
// changed, and each post is applied at once) and its series and plates (parameter
// SEQUENCIAL_ITEM_ENTRADA; the package makes one row per unit, so rows are neither added nor removed
// here, and each post is applied at once under the key `sequencialItem` gives).
void PreparaConsultasBens(data::Query& ciap, data::UpdateSQL& atualizaCiap, data::Query& seriePlaca,
                          data::UpdateSQL& atualizaSeriePlaca, std::function<data::Variant()> sequencialItem);

// What the generations' asset statements differ in: the cost object, place and aggregate (and the
// initial code passed to the package) bound as text or as numbers, and the statements' own texts.
struct PerfilBens {
    bool codigosComoTexto;
    // The next asset code over all companies; another item's asset with :CODIGO_BEM (any company,
    // :SEQUENCIAL_ITEM_ENTRADA the item); the company's asset by :CODIGO_BEM and :CODIGO_EMPRESA; the
    // update of the asset an edited item created (the parameters of `AtualizaBemItem`).
    const char *sqlProximoCodigo, *sqlCodigoDeOutroItem, *sqlIdBem, *sqlAtualizaBem;
};

// The package's unit rows for the item (its own assets removed first); when `codigo` is already another
// item's asset's, the assets are included under the next free code, which is returned (0 otherwise).
double GeraBensItem(db::Session& s, data::DataSet& item, data::DataSet& nota, const std::string& codigo,
                    const PerfilBens& perfil);
// The next asset code, 1 for none.
double ProximoCodigoBem(db::Session& s, const PerfilBens& perfil);
// The asset of the company by its code, 0 for none.
double IdBem(db::Session& s, const PerfilBens& perfil, double codigo, double empresa);
// The asset the edited item created (by its initial code and company) takes the item's asset data.
void AtualizaBemItem(db::Session& s, data::DataSet& item, const PerfilBens& perfil);
// The package's instalments of the item's CIAP.
void GeraParcelasCiap(db::Session& s, data::DataSet& item, double parcelas, double valorParcela);

// What the generations' withholding tabs call their own.
struct PerfilPrevidencia {
    // The retentions' page control and its two pages, and the release box of each retention.
    const char *paginas, *principal, *adicional, *liberaPrincipal, *liberaAdicional;
    // The line break inside the unknown-tax-type warning.
    const char* quebraAvisoTipo;
    // The look-up buttons put the focus on their edit before the search opens.
    bool focaAntesDaPesquisa;
};

class AbaPrevidencia {
public:
    void chkPossuiContribuicaoClick();
    void btnTipoImpostoClick();
    void edtTipoImpostoExit();
    void btnTipoServicoClick();
    void edtTipoServicoExit();
    void edtPrevBaseCalculoExit();
    void edtPrincipalAliqExit();
    void edtPrincipalRetApuradaExit();
    void edtAdicionalApuradaExit();
    void chkLiberaRetencaoPrincipalClick();
    void chkLiberaRetencaoAdicionalClick();
    void lblPrevProcessoPrincipalClick();
    void lblPrevProcessoAdicionalClick();
    void tbPrevidenciaShow();
    void CalculaRetencaoPrevidencia();
    void TotalizaRetencaoPrevidencia();
    void HabilitaPrevidencia(bool flag);
    // Saves the item in place, opens the processes of the retention `tipo` (0 principal, 1 additional)
    // and takes their total into `campo`.
    void AbreProcessosPrevidencia(int tipo, const std::string& campo, double sequencialItem, double empresa);
    static std::string TipoProcessoPrevidencia(int tipo) { return tipo == 0 ? "P" : "A"; }

    ui::DBCheckBox* chkPossuiContribuicao = nullptr;
    ui::Panel *pnlPrevClient = nullptr, *pnlTotalPrev = nullptr;
    ui::DBEdit *edtTipoImposto = nullptr, *edtTipoServico = nullptr, *edtPrevBaseCalculo = nullptr,
               *edtPrincipalAliq = nullptr, *edtPrincipalSub = nullptr, *edtPrincipalRetApurada = nullptr,
               *edtPrincipalRetido = nullptr, *edtPrincipalTotal = nullptr, *edt15Anos = nullptr, *edt20anos = nullptr,
               *edt25Anos = nullptr, *edtAliq15Anos = nullptr, *edtAliq20Anos = nullptr, *edtAliq25Anos = nullptr,
               *edtAdicionalApurada = nullptr, *edtValorProcessoAdicional = nullptr, *edtAdicionalTotal = nullptr,
               *edtTotalGeralPrevidencia = nullptr;
    ui::SpeedButton *btnTipoImposto = nullptr, *btnTipoServico = nullptr;
    ui::DBText *txtTipoImposto = nullptr, *txtTipoServico = nullptr;
    ui::Label *lblPrevProcessoPrincipal = nullptr, *lblPrevProcessoAdicional = nullptr;

protected:
    explicit AbaPrevidencia(const PerfilPrevidencia& perfil) : perfil_(perfil) {}
    ~AbaPrevidencia() = default;

    // Builds the tab's controls on `aba` of `form` (the box `chkPossuiContribuicao` already made), bound
    // to `ds`, and wires them; the tab starts disabled.
    void CriaAbaPrevidencia(ui::Component& form, ui::TabSheet* aba, data::DataSource* ds);
    // The form's show: the totals, then the boxes' state for the stored flags.
    void MostraPrevidencia();

    // The controls each form names its own way (by the profile).
    ui::PageControl* paginasRetencao_ = nullptr;
    ui::TabSheet *retencaoPrincipal_ = nullptr, *retencaoAdicional_ = nullptr;
    ui::DBCheckBox *liberaPrincipal_ = nullptr, *liberaAdicional_ = nullptr;

private:
    // The item row, or null while the form has none.
    virtual data::DataSet* LinhaPrevidencia() = 0;
    virtual data::DataSet& NotaPrevidencia() = 0;
    virtual bool EditandoPrevidencia() = 0;
    virtual std::string SituacaoPrevidencia() = 0;
    // The item's "no discount in the taxes" box.
    virtual bool SemDescontoPrevidencia() = 0;
    // Saves the item in place before its process rows are written.
    virtual void GravaAntesDosProcessos() = 0;

    const PerfilPrevidencia& perfil_;
    ui::Component* form_ = nullptr;
};

// --- the batches ("Lote Validade") ----------------------------------------------------------------

// What the generations' batch tabs differ in.
struct PerfilLotes {
    // The batch columns after L.REFERENCIA, in the screen's order.
    const char* colunasFinais;
    // A transferred batch's row names the batch's own item first (else the item it went to).
    bool itemDoLoteTransferido;
    // The batches come in the order of their numbers.
    bool ordenaPorLote;
    // The total leaves out the item's own batches that were also transferred to it.
    bool totalSemTransferidosDoItem;
    // The opening of the count that tells whether the material has more than its own unit's product.
    const char* inicioContaPares;
    // The unit column is read-only.
    bool unidadeSomenteLeitura;
    // "Adiciona" moves to the last batch (and focuses the grid) only when it added one; otherwise the
    // grid goes to the last batch whatever the look-up gave.
    bool ultimoSoAoAdicionar;
    // The batch tab is hidden also while the invoice awaits analysis ('O').
    bool ocultaEmAnalise;
    // A batch's update when only its validity may change, and when all of it may.
    const char *sqlAlteraValidade, *sqlAlteraLote;
    // In a return note every grid column but the validity and the descriptions is read-only.
    bool travaColunasNoRetorno;
};

// The item's batches: how its units divide into manufacturer batches with product, quantity, validity
// and batch number. Each batch is written as it is posted or deleted; "Total do Lote" sums the
// quantities converted to the material's unit and is held against the item's units.
class AbaLotes {
public:
    void b_AdicionaLoteClick();
    void b_ModificaLoteClick();
    void b_ExcluiLoteClick();
    // Rows come only from "Adiciona" (or the tab's opening of a new item).
    void Q_LoteValidadeBeforeInsert();
    void Q_LoteValidadeBeforePost();
    // The batch is written at once; a total above the item's units is reported after it was written
    // (the close of the item form requires the two to agree).
    void Q_LoteValidadeAfterPost();
    // Leaving the grid column of that caption: False when there is no row left to stay on.
    bool SaiColunaLote(const std::string& coluna);
    void ReabreTotalLote();
    // The tab's opening for an item: its batches, proposed by the database when it has none (True then).
    bool AbreLotesDoItem();
    // At the form's opening: the tab shown for a batch-controlled material of a live invoice outside a
    // transfer, the batches and their total reopened for the item; a note of origin 'R' lets only the
    // batches' validity change.
    void MostraLotesNaAbertura(ui::TabSheet& aba, data::DataSet& item, data::DataSet& nota, const std::string& situacao);
    void LotesPorOrigem(bool retorno);

    // 1 once a new item was saved by a change of the lower tab.
    int LoteValidadeAberto = 0;
    // The grid's menu: "Adiciona" (Ins) and "Exclui" (Ctrl+Del), each while its button is enabled.
    ui::PopupMenu* PopupMenu3 = nullptr;
    ui::MenuItem *Adiciona2 = nullptr, *Exclui2 = nullptr;
    void Adiciona2Click();
    void Exclui2Click();
    data::Query Q_LoteValidade{"Q_LoteValidade"}, Q_TotalLote{"Q_TotalLote"};
    data::UpdateSQL Upd_LoteValidade{"Upd_LoteValidade"};
    data::DataSource DS_LoteValidade{"DS_LoteValidade"}, DS_TotalLote{"DS_TotalLote"};
    // The item whose unit the total is shown in.
    data::DataSource DS_ItemLote{"DS_ItemLote"};

protected:
    explicit AbaLotes(const PerfilLotes& perfil) : perfil_(perfil) {}
    ~AbaLotes() = default;
    // The queries, the grid's columns and the buttons' and keys' events, on the form's own grid and
    // buttons on `aba`.
    void PreparaLotes(ui::Component& form, ui::TabSheet* aba, ui::DBGrid* grade, ui::Control* adiciona,
                      ui::Control* modifica, ui::Control* exclui);

private:
    virtual data::DataSet& LinhaLotes() = 0;
    virtual bool EditandoLotes() = 0;
    virtual bool& AdicionouLote() = 0;
    // Saves the item and takes it back into editing before a batch is added.
    virtual void GravaAntesDoLote() = 0;

    // The grid's column moved by these steps themselves, which leaves no column in the user's sense.
    void focaColunaLote(int coluna);

    const PerfilLotes& perfil_;
    ui::DBGrid* grade_ = nullptr;
    bool movendoColuna_ = false;
    ui::Control *adiciona_ = nullptr, *modifica_ = nullptr, *exclui_ = nullptr;
};

// The two generations' profiles: the first generation's and the current item form's.
extern const PerfilBens kBensPrimeiraGeracao, kBensAtual;
extern const PerfilPrevidencia kPrevidenciaPrimeiraGeracao, kPrevidenciaAtual;
extern const PerfilLotes kLotesPrimeiraGeracao, kLotesAtual;

}  // namespace invoices
