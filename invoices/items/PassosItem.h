#pragma once
// The steps both item forms run alike, each form handing in its own controls: the look-ups that write
// a chosen code into the item, the PIS/COFINS credit codes of the item's CFOP, the material's own data
// taken into the item when its code changes, the asset's data, and the close's question over pending
// changes.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "invoices/items/LigacaoControles.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "platform/data/DataSet.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBText.h"
#include "platform/ui/PageControl.h"
#include "platform/data/DataSource.h"

namespace invoices {

class AbaLotes;

// --- the controls both forms carry alike ---------------------------------------------------------

// A data-aware edit on the item's column, a box on it ("1" checked, "0" not), a text showing it.
ui::DBEdit* campoItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                      const std::string& coluna);
ui::DBCheckBox* caixaItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                          const std::string& coluna, const std::string& caption);
ui::DBText* textoItem(ui::Component* form, data::DataSource* ds, const std::string& nome, ui::Control* pai,
                      const std::string& coluna);

// The stock room, quantities and values of the item, its unit list, and the stock-credit boxes, under
// the names both forms give them.
class ValoresItem {
public:
    ui::DBEdit *DBEdit11 = nullptr, *DBEdit19 = nullptr, *DBEdit13 = nullptr, *DBTxtQdtEstoque = nullptr, *DBEdit3 = nullptr,
               *DBEdit14 = nullptr, *DBEdit15 = nullptr, *DBEdit12 = nullptr, *DBEdit17 = nullptr;
    ui::SpeedButton* b_almoxarifado = nullptr;
    ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    ui::DBCheckBox *cbIcms = nullptr, *cbIpi = nullptr, *cbPis = nullptr, *cbCofins = nullptr, *CBICMSST = nullptr,
                   *cbxDifAliquota = nullptr;
    // The units the material converts to, by the material parameter the form names.
    data::Query Q_Unidade{"Q_Unidade"};
    data::DataSource DS_Unidade{"DS_Unidade"};
    // The stock-credit boxes' clicks: while the item is edited the box's column takes 1 or 0 and the
    // average cost is recomputed.
    void cbIcmsClick();
    void cbIpiClick();
    void cbPisClick();
    void cbCofinsClick();
    void CBICMSSTClick();
    void cbxDifAliquotaClick();

protected:
    ValoresItem() = default;
    ~ValoresItem() = default;
    // The edits on `painel` in the screen's tab order: the discounts after the goods and IPI values, or
    // before them.
    void CriaValoresItem(ui::Component* form, data::DataSource* ds, ui::Control* painel, bool descontosAntes,
                         const char* parametroMaterial);
    // The stock-credit boxes on `grupo`, "IPI (-)" first or "ICMS (-)" first.
    void CriaCreditosItem(ui::Component* form, data::DataSource* ds, ui::Control* grupo, bool ipiPrimeiro);
    // The boxes' clicks wired to their handlers: `linhaEmEdicao` gives the item row while it is edited
    // (null otherwise), `custo` recomputes the average cost.
    void LigaCreditosItem(std::function<data::DataSet*()> linhaEmEdicao, std::function<void()> custo);
    // The stock quantity derived from the purchase reads as a bold navy label; a typed one as a plain
    // edit, with the whole font back to the default (`fontePadrao`) or only its colour and weight.
    void AparenciaQuantidadeEstoque(bool derivada, bool fontePadrao);

private:
    void creditoEstoque(ui::DBCheckBox& caixa);
    std::function<data::DataSet*()> linhaCredito_;
    std::function<void()> custoCredito_;
};

// The query the header asks of an item form by its name (Q_Categoria, Q_TotalLote, Q_Bem, Q_Bens,
// Q_SeriePlaca, Q_Objeto_Custo_Empenho, Q_LoteValidade, Q_Localizacao_Bem, Q_Unidade); any other name
// is a fault of the caller, told with the form's name.
struct ConsultasItem {
    data::Query &categoria, &totalLote, &bem, &bens, &seriePlaca, &objetoCusto, &lotes, &localizacao, &unidade;
};
data::Query& ConsultaItem(const ConsultasItem& consultas, const std::string& nome, const char* forma);

// --- look-ups ------------------------------------------------------------------------------------

// The global word search over `sql` giving back the column `resultado` (`padrao` the column searched
// first); `liga` binds the statement's parameters as it opens and `cor` paints its cells. The look-up's
// own events come back afterwards, also when it fails.
data::Variant PesquisaItem(const std::string& sql, int resultado, int padrao = 1,
                           const std::function<void(data::Query&)>& liga = {},
                           std::function<void(ui::DBGrid&, ui::CellDraw&)> cor = {});

// `edit` takes the focus, the look-up runs and its choice goes into each of `colunas` of the item, the
// row taken into editing first. False when nothing was chosen; on True the caller runs the edit's exit.
bool EscolheNoItem(ui::Control* edit, data::DataSet& item, const std::string& sql, int resultado, int padrao,
                   std::initializer_list<const char*> colunas, const std::function<void(data::Query&)>& liga = {});

// A blocked material's row of the material look-up is drawn red; the selected cell of the focused grid
// white.
void CorMaterialBloqueado(ui::DBGrid& grid, ui::CellDraw& cell);
// The material look-up (blocked ones in red): with the setting "utiliza_material_fornecedor" on and a
// supplier on the invoice, the supplier's own codes and the materials no supplier codes; with
// `doBoletim` only materials of an occurrence report. `marca` follows the statement's SELECT.
data::Variant PesquisaMaterialItem(data::DataSet& nota, bool doBoletim, const std::string& marca);

// The storage remittances (issued notes of a storage-remittance order category) to the invoice's
// supplier carrying the item's material: the statement's FROM and WHERE, its parameters
// :CODIGO_FORNECEDOR and :CODIGO_MATERIAL.
extern const char* const kNotasRemessaItem;
// The remittance look-up into the item's NOTA_REMESSA; `marca` follows the SELECT, and the supplier and
// material are bound as numbers or as the fields hold them. True when one was chosen.
bool EscolheNotaRemessa(ui::Control* edit, data::DataSet& item, data::DataSet& nota, const std::string& marca,
                        bool comoNumeros);

// --- PIS/COFINS credit codes of the item's CFOP ----------------------------------------------------

enum class CreditoPisCofins { Base, Tipo };

// What the generations' credit edits differ in.
struct PerfilCreditoPisCofins {
    // The look-up's column searched first.
    int colunaPesquisada;
    // The CFOP is bound as a number (an empty one as 0) rather than as the field holds it.
    bool cfopComoNumero;
    // A typed code is checked only while the item is being edited.
    bool confereSoEmEdicao;
};
extern const PerfilCreditoPisCofins kCreditoPrimeiraGeracao, kCreditoAtual;

// The look-up of the base (CODIGO_BASE_CREDITO) or type (CODIGO_TIPO_CREDITO) codes the item's CFOP
// allows; True when one was written into the item.
bool EscolheCreditoPisCofins(CreditoPisCofins qual, ui::Control* edit, data::DataSet& item,
                             const PerfilCreditoPisCofins& perfil);
// The exit of the credit edit: an empty code clears its description; a code the CFOP does not allow is
// refused (the edit keeps the focus and the action stops).
void ConfereCreditoPisCofins(CreditoPisCofins qual, ui::DBText& descricao, ui::Control* edit, data::DataSet& item,
                             const PerfilCreditoPisCofins& perfil);

// --- the material's data -------------------------------------------------------------------------

// The material edit's step when the item's material changed, in the form's own controls.
struct PassoMaterialItem {
    data::DataSet& item;
    data::DataSet& nota;
    // The header's occurrence reports of the invoice.
    data::DataSet& boletim;
    // The unit list and the name of its material parameter.
    data::Query& unidades;
    const char* parametroUnidades;
    ui::Control* material;
    // The company is abroad (country 5860): the material's IVA parameters give CFOP, rubric and rate.
    bool estrangeira;
    // The exits the IVA parameters run, and the controls they lock.
    std::function<void()> saiCfop, saiRubrica;
    std::vector<ui::Control*> travadosPeloIva;
    // The stock room's exit; the batch tab's visibility; the direct-application box.
    std::function<void()> saiAlmoxarifado;
    std::function<void(bool)> mostraLotes;
    ui::Control* aplicacaoDireta;
    // Runs once the material is known to exist (the current form finds the supplier's entity there).
    std::function<void()> materialConhecido;
};
// An unknown material is refused (focus to the material edit, the action stops); a blocked one is told
// and goes on. Then the item takes the material's name (an occurrence report's descriptions first),
// unit, NCM and composition, the IVA parameters abroad, the purchase unit, a new item its default stock
// room and automatic cost discount, and, outside a transfer, the material's batch and service flags.
void PassoMaterial(const PassoMaterialItem& passo);
// The material's SITUACAO, empty for none.
std::string SituacaoMaterial(const std::string& material);

// --- the asset -----------------------------------------------------------------------------------

// The asset typed into CODIGO_BEM: `bem` (KORVA_FIS.BEM by :CODIGO_BEM) is reopened for it and, while
// the item is edited, fills the item's asset fields that its query carries; `diretos` are further
// columns of the same name on both sides, `descricoes` such columns left alone where read-only.
void MostraBemDoItem(data::Query& bem, data::DataSet& item, std::initializer_list<const char*> diretos,
                     std::initializer_list<const char*> descricoes);

// --- PIS/COFINS rates ---------------------------------------------------------------------------

// The rate of tax `imposto` (3 PIS, 4 COFINS) the CFOP's tax observations give the company (a rate of no
// company serves every company); 0 for none and on any error.
double AliquotaObservacaoItem(double imposto, double cfop, double empresa);
// The item's PIS/COFINS rate as a fraction: the observation's rate, scaled by the material's presumed
// credit (its product's fiscal classification first) when there is one; a failing read counts as 0.
double AliquotaPisCofinsItem(data::DataSet& item, int imposto);

// --- the IPI value typed by hand -----------------------------------------------------------------

// After the IPI value's exit: a changed value lets the three release boxes go (`libera`), and the
// recomputation takes the base and value of ICMS unless released, the IPI base when it changed and the
// IPI value unless released.
motor::FlagsSituacao FlagsValorIpi(bool mudou, ui::DBCheckBox& baseIcms, ui::DBCheckBox& icms, ui::DBCheckBox& ipi,
                                   const std::function<void(ui::DBCheckBox&)>& libera);

// The item's details memo is typed only for a service (the material's TIPO_MATERIAL 'S').
void DetalhesSoDeServico(ui::Control& detalhes, data::DataSet& item);

// The opening's steps after the cost tab: the batch tab (`lotes`), the box quantity shown for a category
// that counts boxes, a note of origin 'R' locking the upper panel and the cost tab, and, for an item
// being edited, the details memo open only for a service.
struct AberturaLotesItem {
    AbaLotes& lotes;
    ui::TabSheet& abaLotes;
    data::DataSet& item;
    data::DataSet& nota;
    const std::string& situacao;
    // The item was in edit (not insert) at the opening.
    bool editando;
    bool contaCaixas;
    ui::Control &rotuloCaixas, &caixas, &painel, &distribuicao, &detalhes;
};
void AbreLotesCaixasEOrigem(const AberturaLotesItem& a);

// --- direct application ------------------------------------------------------------------------

// An approved purchase-order item of the material delivered on the invoice.
bool OrdemCompraEntregueItem(double material, double sequencialNota);
// The direct-application box against the item's material: a product cannot be of direct application
// (message, the mark taken back, the action stops): the first generation takes the box back without
// its click and the flag only while the row is edited, the current form puts the row into editing and
// clears the flag. A material no delivered order covers takes its own flag, a flag of 1 locking the box.
void AplicacaoDiretaItem(data::DataSet& item, data::DataSet& nota, ui::DBCheckBox& caixa, bool primeiraGeracao);
// The distribution tab after the box changed: shown (and refreshed by `mostra`) for a category that
// distributes every item's cost or with the box `marcada`, the details memo open then; otherwise hidden,
// the details closed and the item's cost lines deleted at once, their list reopened (the current form
// only when the list has its statement), on the item's session `s`.
void AbaAplicacaoDiretaItem(db::Session& s, data::DataSet& item, data::DataSet& nota, bool porCategoria, bool marcada,
                            ui::TabSheet& aba, ui::Control* detalhes, data::Query& linhas,
                            const std::function<void()>& mostra, bool primeiraGeracao);

// --- the release boxes of the computed tax values ------------------------------------------------

// A form's release boxes with the edits they open and the edits whose looks the tax's routine sets.
// The relief's box and value are the current form's only (null in the first generation).
struct CaixasLiberacaoItem {
    ui::DBCheckBox *baseIcms, *icms, *ipi, *iss, *pis, *cofins, *desoneracao;
    // The values each box releases: DBEdit43, DBEdit44, DBEdit48, DBEdit60, DBEdit56, DBEdit57, and the relief's.
    ui::DBEdit *valorBaseIcms, *valorIcms, *valorIpi, *valorIss, *valorPis, *valorCofins, *valorDesoneracao;
    // The rates the routines open and close: ICMS DBEdit4, IPI DBEdit5 (also what the IPI box opens), PIS
    // DBEdit53, COFINS DBEdit54; the ISS base and rate DBEdit58 and DBEdit59.
    ui::DBEdit *aliquotaIcms, *aliquotaIpi, *aliquotaPis, *aliquotaCofins, *baseIss, *aliquotaIss;
};

// One click of a release box, and what the generations differ in around it.
struct CliqueLiberacaoItem {
    const CaixasLiberacaoItem& caixas;
    data::DataSet& item;
    data::DataSet& nota;
    // The category's ICMS transfer and special regime flags the ICMS routine is given.
    double transferenciaIcms, regimeEspecial;
    // The box is the user's own click.
    std::function<bool(ui::DBCheckBox&)> peloUsuario;
    // The released value takes the focus.
    bool focaValor;
    // An IPI or PIS/COFINS code that is registered but no entry code also keeps its value locked.
    bool soCodigoDeEntrada;
    // The edit a box closes also turns its font grey.
    bool fechaEmCinza;
    std::function<void(const motor::FlagsSituacao&)> recalcula;
    // The automatic-rule refresh, when the form has one for this click.
    std::function<void()> atualizaRegras;
    // The code's exit that hands the boxes back checks the code itself and tells the user of one not
    // registered: the boxes it hands back then stay silent.
    bool saidaConfereCodigo = false;
};
// The shared release handler over the form's boxes, for the box `caixa` (told by its data field).
void LiberaImpostoItem(const CliqueLiberacaoItem& clique, ui::DBCheckBox& caixa);

// --- the CFOP's exit -----------------------------------------------------------------------------

// What the generations' CFOP exits differ in: the statements of the CFOP's first credit base and type
// (with their descriptions) and of its kind and name (:CODIGO_NATUREZA_OPERACAO), and whether the name
// is written only into an item being edited or puts the item into editing.
struct PerfilCfopItem {
    const char *sqlCreditos, *sqlNatureza;
    bool editaParaNome;
};
extern const PerfilCfopItem kCfopPrimeiraGeracao, kCfopAtual;

// The checks of the CFOP `cfop` (`texto` in the messages) the user left in `edit`, each refusal with
// its message, the focus back on the edit and the action stopped: a company at home needs an entry
// CFOP with a credit base and type, which a changed CFOP (`mudou`) or an item without them takes; the
// CFOP must exist and, outside a freight note and at home, be of the kind the states of the company and
// the partner ask ("DE", "FE", "EI"); then the item takes its name.
void ConfereCfopItem(data::DataSet& item, data::DataSet& nota, ui::Control* edit, const PerfilCfopItem& perfil,
                     double cfop, const std::string& texto, bool mudou, bool estrangeira);

// --- the IPI and PIS/COFINS codes' exits ----------------------------------------------------------

// What the generations' code exits differ in.
struct PerfilSaidaCst {
    // The exit acts only while the item is edited; otherwise it runs in any state and writes only then.
    bool soEmEdicao;
    // The code and the company are bound as numbers, and what the database gives is written as numbers
    // (empty as 0) and descriptions as text (empty for none), rather than as it comes.
    bool comoNumeros;
    // The PIS/COFINS code's attributes with the company regime's default rates (:CODIGO, :CODIGO_EMPRESA).
    const char* sqlAtributosPisCofins;
    // The stock-credit boxes the PIS/COFINS code sets have their click handlers run.
    bool clicaCaixasCredito;
};
extern const PerfilSaidaCst kCstPrimeiraGeracao, kCstAtual;

// A form's side of the code exits: its rows, its release boxes and the edits they release, how it
// takes a box back and recomputes, and where a refused code sends the user.
struct SaidaCstItem {
    data::DataSet& item;
    data::DataSet& nota;
    CaixasLiberacaoItem caixas;
    std::function<void(ui::DBCheckBox&)> libera;
    std::function<void(const motor::FlagsSituacao&)> recalcula;
    // The company is abroad (country 5860): a refused code goes on.
    bool estrangeira;
    ui::PageControl& paginas;
    ui::TabSheet& aba;
    ui::Control* edit;
};
// The IPI code (SITUACAO_TRIBUTARIA_IPI) left: `novo` takes it; an empty code clears its description; a
// changed one takes the IPI release back; a refused one brings its tab forward and focuses the edit;
// otherwise its description is written and the IPI recomputed (its base when the code changed).
void SaiCstIpi(const SaidaCstItem& s, const PerfilSaidaCst& perfil, const std::string& antigo, std::string& novo);
// The PIS/COFINS code (SITUACAO_TRIBUTARIA_PIS) left, as the IPI's; while the item is edited the code's
// attributes also set the PIS and COFINS stock credits (locked), the base-exception flags and, when the
// code changed, the default rates; then PIS and COFINS are recomputed (their bases when it changed).
void SaiCstPisCofins(const SaidaCstItem& s, const PerfilSaidaCst& perfil, ui::DBCheckBox& creditoPis,
                     ui::DBCheckBox& creditoCofins, const std::string& antigo, std::string& novo);

// --- the DIFAL ------------------------------------------------------------------------------------

// The item's DIFAL form: kept as stored when the header asks for an occurrence report, else decided by
// the entry rules, the fiscal class's exception or the supplier (an invoice column the list does not
// carry counting as 0 or empty).
std::string FormaDifalDoItem(data::DataSet& item, data::DataSet& nota, int solicitaBoletim);
// While the item is edited: its DIFAL form is written (unless kept for the occurrence report) and, with
// a positive goods value, the rate difference's base and value by that form (`liberaBase`, the base
// box, keeping a typed base).
void AtualizaDifalItem(data::DataSet& item, data::DataSet& nota, int solicitaBoletim, bool liberaBase);
// The DIFAL tab's split between the states by the item's form, the form written whatever way the split
// ends; a missing destination rate is told (`aviso`) and focuses `aliquotaDestino`. An item not being
// edited is put into editing when `editaAntes`, else nothing happens.
void PartilhaDifalItem(data::DataSet& item, data::DataSet& nota, int solicitaBoletim, bool editaAntes,
                       const char* aviso, ui::Control* aliquotaDestino);
// The DIFAL tab is enabled and shown only for a CFOP from another state or from abroad (2 or 3 first).
void AbaDifalPeloCfop(ui::TabSheet& aba, const std::string& cfop);
// The poverty-fund value's exit: a supplier with the injunction and a highlighted ICMS has the PIS and
// COFINS bases taken again, and their values unless released.
void BasesSemPobrezaItem(data::DataSet& item, data::DataSet& nota, const CaixasLiberacaoItem& caixas,
                         const std::function<void(const motor::FlagsSituacao&)>& recalcula);

// --- small steps of the tax tabs --------------------------------------------------------------------

// The ICMS value rule (its exit on a change, its every change): while the item is edited a taxed ICMS
// code (`tipoTributacao` 1) highlights the ICMS of the NF-e, then PIS and COFINS are recomputed unless
// released, their bases for a supplier with the injunction.
void RegraValorIcmsItem(data::DataSet& item, data::DataSet& nota, int tipoTributacao, const CaixasLiberacaoItem& caixas,
                        const std::function<void(const motor::FlagsSituacao&)>& recalcula);
// Formats 1 and 2 of the retained ICMS ST make the retained value the item's ST value.
void RetidoNoValorSt(data::DataSet& item);
// The deferred ICMS edit for the code's deferral: while the item is edited by the code's own rule,
// otherwise open (white) only for a deferral of 1.
void EdicaoDiferimentoItem(data::DataSet& item, ui::DBEdit& diferido, const std::string& cst, int diferimento);

// --- the observation in the fiscal books ----------------------------------------------------------

// The books observation's box after the ICMS code (or the rubric abroad) was left.
struct ObservacaoLivrosItem {
    ui::DBCheckBox& caixa;
    // The invoice is closed ('F'): the box stays disabled and nothing else happens.
    bool fechada;
    // The box is open, and is what a code that starts levying ICMS marks.
    bool habilita;
    // Marks the box's column; runs the box's handler (which opens or closes the observation group).
    std::function<void(bool)> marca;
    std::function<void()> clique;
};
// From `antigo` to `novo`: a first code has the handler refresh the group; a code that starts levying
// ICMS (tax type 1 of KORVA_FIS.Situacao_Tributaria) marks the box first, one that stops refreshes it.
void ObservacaoLivrosAposCst(const ObservacaoLivrosItem& o, const std::string& antigo, const std::string& novo);

// --- the exits of the tax edits ------------------------------------------------------------------

// The edits whose exit compares their value with the one they held on entry: the ICMS base
// (`DBEdit43`) and reduction (`DBEdit16`), the IPI base (`DBEdit47`), the PIS and COFINS bases
// (`DBEdit52`, `Edt_BaseCalculoCofins`) and rates (`DBEdit53`, `DBEdit54`), the ISS base and rate
// (`DBEdit58`, `DBEdit59`), the freight (`DBEdit46`) and the ICMS highlighted on the NF-e.
enum class EdicaoImposto {
    BaseIcms,
    ReducaoIcms,
    BaseIpi,
    BasePis,
    BaseCofins,
    AliquotaPis,
    AliquotaCofins,
    BaseIss,
    AliquotaIss,
    Frete,
    IcmsDestacado
};

// Keeps a form on the screen: not left of or above its origin, its right edge inside the screen and
// its bottom `margem` pixels above the screen's. With `naOrigem` a form larger than the screen stays
// at the origin instead of going past it.
void MantemNaTela(ui::Control& form, int margem, bool naOrigem);

// What a form's tax-edit exits work on: its item row, its release boxes, how it takes a box back and
// how it recomputes the taxes with the item's own three codes.
struct EdicoesImpostoItem {
    data::DataSet& item;
    CaixasLiberacaoItem caixas;
    std::function<void(ui::DBCheckBox&)> libera;
    std::function<void(const motor::FlagsSituacao&)> recalcula;
};
// The exit of `edicao`: `depois` takes the edit's column (empty counting as 0); when it differs from
// `antes` the release boxes that depend on the edit are taken back, one by one; then the taxes are
// recomputed with the edit's flags, read after the boxes were taken back. The highlighted ICMS does
// nothing at all when unchanged. True when the value changed.
bool SaiEdicaoImposto(const EdicoesImpostoItem& form, EdicaoImposto edicao, double antes, double& depois);
// The flags of the exits that drive every tax (freight, quantity, the item's values): each value and
// the ICMS base unless released, the IPI, PIS/COFINS and ISS bases when the value `mudou`.
motor::FlagsSituacao FlagsTodosImpostos(const CaixasLiberacaoItem& caixas, bool mudou);

// --- new and save ------------------------------------------------------------------------------

// "Novo": `novo` holds while the framework saves, inserts and shows again (`herdado`; cleared also when
// that fails), the CIAP box's Tag starts at 0, and afterwards the stock room, the material (its field
// writable again) and their look-ups are open.
void NovoItem(bool& novo, ui::Component& caixaCiap, const std::function<void()>& herdado, data::DataSet& item,
              std::initializer_list<ui::Control*> abertos);
// The save button's own steps before the framework's save: the header's note cost total is reopened for
// the invoice (when it has its statement), and an item marked with social-security withholding must
// carry its tax and service types, else "Atenção! ..." and the save stops with the form open.
void ConfereAntesDeGravarItem(data::DataSet& item, data::DataSet& nota, data::Query& totalCusto, bool comRetencao);

// --- the close -----------------------------------------------------------------------------------

// What the close of an item form works on.
struct FechaItem {
    ui::Component* form;
    data::Query& item;
    data::DataSet& nota;
    std::string situacao;
    data::Query& totalLote;
    data::DataSet& lotes;
    std::function<void()> grava, cancela;
    // The header's check of the item's cost apportionment (it tells the user).
    std::function<bool()> rateioConfere;
    // A new item answered No loses its material before it is discarded.
    bool limpaMaterialDoNovoDescartado;
};
// A batch-controlled item of a live, non-transfer invoice closes only with its batch total equal to its
// stock quantity; then a batch being edited is posted and the item's empty batches are removed at once.
// False keeps the form open.
bool FechaLotesItem(const FechaItem& f);
// Pending changes ask "Dados alterados. Deseja gravar o registro?": Cancel, or a failed save, keeps the
// form open (False); No discards them, unless a changed item of a cost-apportioned category or of direct
// application fails the header's apportionment check.
bool FechaAlteracoesItem(const FechaItem& f);

}  // namespace invoices
