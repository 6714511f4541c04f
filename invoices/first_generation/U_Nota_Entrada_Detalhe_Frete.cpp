// Transport of a first-generation invoice: the carrier, the freight and transport modalities, the
// goods reception the invoice settles, and the invoices a freight invoice apportions its freight to
// (tab "Rateio de Frete"), each row typed in the freight-note dialog TF_Nota_Entrada_Frete.
#include <cmath>

#include "invoices/rules/DistribuicaoCusto.h"
#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "invoices/first_generation/U_Nota_Entrada_Frete.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

using namespace primeira_geracao;

namespace {

// The entity the goods receptions of the invoice belong to: the supplier's, or the customer's when
// the invoice has no supplier.
db::Value entidadeCredora(data::Query& r) {
    // The test is against zero, so a supplier code of 0 also sends the lookup to the customer
    // table.
    if (apoio::numero(r.FieldByName("CODIGO_FORNECEDOR")) != 0)
        return r.Session().scalar("SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :C",
                                  {{"C", r.FieldByName("CODIGO_FORNECEDOR").AsFloat()}});
    return r.Session().scalar("SELECT ID_ENTIDADE FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = :C",
                              {{"C", valorDe(r.FieldByName("CODIGO_CLIENTE").Value())}});
}

}  // namespace

// Creates the carrier, modality, reception and apportionment controls and ties them to the
// handlers below. The parent panels, TabSheetFrete, DBComboModalidadeFrete and DBEdit17 must exist
// before this runs: they are used here but not created here.
void TF_Nota_Entrada_Detalhe::LigaEventosFrete() {
    // Without the list form the source is null, and the fields below are created with no invoice
    // record behind them.
    data::DataSource* ds = lista_ ? &lista_->DS_Nota_Entrada : nullptr;
    // Carrier and modalities.
    DBEdit13 = campoDados(this, "DBEdit13", panelFrete, ds, "SEQUENCIAL_TRANSPORTADORA");
    DBEdit13->OnExit = [this](ui::Component* s) { DBEdit13Exit(s); };
    b_transportadora = cria<ui::SpeedButton>(this, "b_transportadora", panelFrete);
    b_transportadora->OnClick = [this](ui::Component* s) { b_transportadoraClick(s); };
    // VK_F1 + 2 is the F3 key, which works as the search button. The Enabled test keeps the key
    // from opening the search while the button is disabled.
    DBEdit13->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_transportadora->Enabled()) b_transportadora->Click();
    };
    DBEdit15 = campoDados(this, "DBEdit15", panelFrete, ds, "RAZAO_SOCIAL", true);
    DBEdit17->OnExit = [this](ui::Component* s) { DBEdit17Exit(s); };
    b_modalidade = cria<ui::SpeedButton>(this, "b_modalidade", PnlModalidadeTransporte);
    b_modalidade->OnClick = [this](ui::Component* s) { b_modalidadeClick(s); };
    DBEdit17->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == ui::VK_F1 + 2 && b_modalidade->Enabled()) b_modalidade->Click();
    };
    // The freight modalities offered follow the company's NF-e layout version: before 4.00 only
    // 0 to 4 and 9. The combo shows each modality's description and stores its code, 0 and 1 as
    // "C" and "F".
    Q_ModalidadeFrete.SQL().SetText(
        "SELECT /*PRG #1754*/ M.CODIGO CODIGO_MODALIDADE_FRETE, SUBSTR(M.CODIGO || ' - ' || M.DESCRICAO, 1, 120) DESCRICAO,"
        " DECODE(M.CODIGO, 0, 'C', 1, 'F', TO_CHAR(M.CODIGO)) CODIGO FROM KORVA_FIS.MODALIDADE_FRETE_NFE M"
        " WHERE M.CODIGO IN (0, 1, 2, 3, 4, 9) OR TO_NUMBER(SUBSTR(NVL(:VERSAO_XML_NFE, '3.10'), 1, 1)) > 3 ORDER BY M.CODIGO");
    // The version is bound at each open, so it follows Q_Parametros as it stands then. A closed or
    // empty parameter query, a missing field, a null or an empty text all fall back to 3.10. The
    // SQL compares only the first digit: "3.10" gives 3, which is not above 3, so the short list
    // applies, while "4.00" gives 4 and lets every modality through.
    Q_ModalidadeFrete.BeforeOpen = [this](data::DataSet&) {
        const data::Field* v = Q_Parametros.Active() && !Q_Parametros.IsEmpty() ? Q_Parametros.FindField("VERSAO_XML_NFE") : nullptr;
        Q_ModalidadeFrete.ParamByName("VERSAO_XML_NFE")
            .SetValue(data::Variant(v && !v->IsNull() && !v->AsString().empty() ? v->AsString() : std::string("3.10")));
    };
    // The two lists are filled in the same pass and must stay parallel: the description at a
    // position is what the user sees, and the code at that same position is what is stored. Each
    // reopening of the query replaces the choices of the combo.
    Q_ModalidadeFrete.AfterOpen = [this](data::DataSet&) {
        std::vector<std::string> descricoes, codigos;
        for (Q_ModalidadeFrete.First(); !Q_ModalidadeFrete.Eof(); Q_ModalidadeFrete.Next()) {
            descricoes.push_back(Q_ModalidadeFrete.FieldByName("DESCRICAO").AsString());
            codigos.push_back(Q_ModalidadeFrete.FieldByName("CODIGO").AsString());
        }
        // The loop leaves the query at its end, so it is put back on its first row.
        Q_ModalidadeFrete.First();
        DBComboModalidadeFrete->SetChoices(std::move(descricoes), std::move(codigos));
    };
    // Goods reception.
    cria<ui::Label>(this, "LabelRecepcao", PnRecepcao, "Recepção Produto");
    DBEdit16 = campoDados(this, "DBEdit16", PnRecepcao, ds, "ID_RECEPCAO_PRODUTO");
    DBEdit16->OnExit = [this](ui::Component* s) { DBEdit16Exit(s); };
    SpeedButton7 = cria<ui::SpeedButton>(this, "SpeedButton7", PnRecepcao);
    SpeedButton7->OnClick = [this](ui::Component* s) { SpeedButton7Click(s); };
    SpeedButton5 = cria<ui::SpeedButton>(this, "SpeedButton5", PnRecepcao);
    // Both buttons of the reception panel run the same search, so a change to SpeedButton7Click
    // affects the two.
    SpeedButton5->OnClick = [this](ui::Component* s) { SpeedButton7Click(s); };
    // Freight apportionment.
    linhas::PreparaFretes(
        Q_Frete_Nota, Upd_Frete_Nota,
        "SELECT /*PRG #1754*/ A.*, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, N.DATA_ENTRADA, N.VALOR_TOTAL, F.RAZAO_SOCIAL,"
        " F.CODIGO_FORNECEDOR FROM KORVA_MAT.FRETE_NOTA_ENTRADA A"
        " LEFT JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = A.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " WHERE A.SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_ENTRADA ORDER BY A.SEQUENCIAL_FRETE_NOTA_ENTRADA",
        "UPDATE KORVA_MAT.FRETE_NOTA_ENTRADA SET SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_FRETE,"
        " SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " WHERE SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA",
        [this]() -> data::Query& { return Registro(); });
    // The invoice and supplier columns come from the joins and serve for display. The update
    // statement above writes back only the two sequences that link the freight invoice to the
    // invoice sharing its freight.
    DS_Frete_Nota.SetDataSet(&Q_Frete_Nota);
    Q_Frete_Nota.BeforePost = [this](data::DataSet& d) { Q_Frete_NotaBeforePost(d); };
    DBGrid6 = cria<ui::DBGrid>(this, "DBGrid6", TabSheetFrete);
    // The grid is not typed in: rows are added and removed through the buttons, which go through
    // the freight-note dialog.
    DBGrid6->ReadOnly = true;
    DBGrid6->Columns = {colunaGrade("Esp.", "ESPECIE"),          colunaGrade("Nota Entrada", "NOTA_ENTRADA"),
                        colunaGrade("Sér.", "SERIE"),            colunaGrade("Fornecedor", "CODIGO_FORNECEDOR"),
                        colunaGrade("Razão Social", "RAZAO_SOCIAL"), colunaGrade("Valor", "VALOR_TOTAL")};
    DBGrid6->SetDataSource(&DS_Frete_Nota);
    B_Adiciona_Nota = cria<ui::SpeedButton>(this, "B_Adiciona_Nota", TabSheetFrete, "Adiciona");
    B_Adiciona_Nota->OnClick = [this](ui::Component* s) { B_Adiciona_NotaClick(s); };
    B_Exclui_Nota = cria<ui::SpeedButton>(this, "B_Exclui_Nota", TabSheetFrete, "Exclui");
    B_Exclui_Nota->OnClick = [this](ui::Component* s) { B_Exclui_NotaClick(s); };
    PopupMenuFrete = ui::make<ui::PopupMenu>(this, "PopupMenuFrete");
    // The menu items click the buttons instead of calling the dialog, so the Enabled tests in the
    // two button handlers hold for the menu and its shortcuts too.
    Adiciona4 = PopupMenuFrete->AddItem(this, "Adiciona4", "Adiciona", "Ins", [this](ui::Component*) { B_Adiciona_Nota->Click(); });
    Exclui4 = PopupMenuFrete->AddItem(this, "Exclui4", "Exclui", "Ctrl+Del", [this](ui::Component*) { B_Exclui_Nota->Click(); });
    DBGrid6->PopupMenu = PopupMenuFrete;
}

// Offers the receptions the invoice may settle, writes the chosen one to the record and then runs
// the field's exit, so a picked code goes through the same check as a typed one.
void TF_Nota_Entrada_Detalhe::SpeedButton7Click(ui::Component*) {
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    data::Query& r = Registro();
    // Company and creditor are read before the search opens and become its bind values, so the
    // list is limited to receptions of this invoice's own company and party.
    const db::Value entidade = entidadeCredora(r);
    const data::Variant empresa = r.FieldByName("CODIGO_EMPRESA").Value();
    const data::Variant v = distribuicao::Pesquisa(
        *p,
        [p] {
            // The first NOT EXISTS drops receptions whose note number and series already have an
            // invoice; a reception without a note number passes it, because an equality with null
            // matches no row. The second drops receptions already held by a stored invoice, and
            // that includes the one this invoice itself holds.
            return p->Open(
                "SELECT /*PRG #1754*/ RP.ID_RECEPCAO_PRODUTO \"Código Recepção\", RP.DATA_RECEPCAO \"Data\","
                " RP.NUMERO_ROMANEIO \"Nº Romaneio\" FROM KORVA_VEN.RECEPCAO_PRODUTO RP"
                " WHERE RP.CODIGO_EMPRESA = :EMPRESA AND RP.ID_ENTIDADE = :ENTIDADE"
                " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = RP.NUMERO_NOTA_ENTRADA"
                " AND N.SERIE = RP.SERIE)"
                " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N2 WHERE N2.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO)",
                1, 1, 1, shell::forms::pgWordSearch);
        },
        {{"EMPRESA", empresa}, {"ENTIDADE", variante(entidade)}});
    // With no value returned the record is left as it was and is not put in edit.
    if (v.IsNull()) return;
    // The field can only be set while the record is in edit. Edit is skipped when an edit is
    // already under way.
    if (!editando(r)) r.Edit();
    r.FieldByName("ID_RECEPCAO_PRODUTO").SetValue(v);
    DBEdit16Exit(DBEdit16);
}

// The exit handler is handed over as a callback, so the carrier picked in the search is treated
// like one typed in DBEdit13.
void TF_Nota_Entrada_Detalhe::b_transportadoraClick(ui::Component* Sender) {
    PesquisaTransportadora(Registro(), DBEdit13,
                           "SELECT /*PRG#4407*/ Razao_Social \"Razão Social\", Sequencial_Transportadora \"Código\""
                           " FROM KORVA_VEN.TRANSPORTADORA WHERE razao_social like :wordsearch",
                           [this, Sender] { DBEdit13Exit(Sender); });
}

// The state of the search button is passed on with the field, so whoever enables or disables
// b_transportadora also changes what this exit check receives.
void TF_Nota_Entrada_Detalhe::DBEdit13Exit(ui::Component*) {
    campos::SaiDaTransportadora(Registro(), DBEdit13, b_transportadora->Enabled(),
                                campos::PerfilCamposPrimeiraGeracao());
}

void TF_Nota_Entrada_Detalhe::b_modalidadeClick(ui::Component* Sender) {
    // Focus goes to the modality field before the search. CanFocus is asked first because a hidden
    // or disabled control cannot take the focus.
    if (DBEdit17->CanFocus()) DBEdit17->SetFocus();
    // The exit handler runs only when the choice reports success, so a search left without a
    // choice does not trigger the modality rules.
    if (EscolheNoRegistro(Registro(), "CODIGO_MODALIDADE_TRANSPORTE",
                          "SELECT /*PRG#4407*/ codigo_modalidade_transporte \"Código\", descricao \"Descrição\""
                          " FROM KORVA_MAT.MODALIDADE_TRANSPORTE WHERE descricao like :wordsearch",
                          true, 1))
        DBEdit17Exit(Sender);
}

// The shared rule answers through the callback, and its flag decides whether exibePlacaVeiculo
// shows the plate.
void TF_Nota_Entrada_Detalhe::DBEdit17Exit(ui::Component*) {
    campos::SaiDaModalidade(Registro(), DBEdit17, campos::PerfilCamposPrimeiraGeracao(),
                            [this](bool placa) { exibePlacaVeiculo(placa); });
}

// A reception must be of the invoice's company and creditor, with no invoice of its number and
// series; a new one, or another one than the stored, must also be held by no other invoice.
void TF_Nota_Entrada_Detalhe::DBEdit16Exit(ui::Component*) {
    // The creditor is looked up again on each exit, so a supplier or customer changed since the
    // last check is taken into account.
    campos::SaiDaRecepcao(Registro(), DBEdit16, campos::PerfilCamposPrimeiraGeracao(),
                          {{"ENT", entidadeCredora(Registro())}});
}

// Saves the header, then opens the dialog on a new apportionment row. The save comes first because
// the rows are read by the invoice's stored sequence, and the header is put back in edit
// afterwards so the user can go on typing.
void TF_Nota_Entrada_Detalhe::B_Adiciona_NotaClick(ui::Component*) {
    if (!B_Adiciona_Nota->Enabled()) return;
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    Grava();
    if (!editando(r)) r.Edit();
    // The rows are reopened for the current invoice before the dialog gets the query, so the new
    // row does not land in the set of an invoice shown earlier.
    ReabreComNota(Q_Frete_Nota);
    // The dialog is created on first use and then kept in the global pointer. Its owner is this
    // form, which the dialog's constructor relies on to find the data source.
    if (!F_Nota_Entrada_Frete) F_Nota_Entrada_Frete = ui::createForm<TF_Nota_Entrada_Frete>(this);
    F_Nota_Entrada_Frete->NovoRegistro(Q_Frete_Nota);
    // Reopening reads the joined columns, such as supplier name and total, for the row just added.
    ReabreComNota(Q_Frete_Nota);
}

// Does nothing when the button is disabled or there is no row to remove. Unlike the addition, it
// does not save the header first.
void TF_Nota_Entrada_Detalhe::B_Exclui_NotaClick(ui::Component*) {
    if (!B_Exclui_Nota->Enabled() || !Q_Frete_Nota.Active() || Q_Frete_Nota.IsEmpty()) return;
    if (!F_Nota_Entrada_Frete) F_Nota_Entrada_Frete = ui::createForm<TF_Nota_Entrada_Frete>(this);
    F_Nota_Entrada_Frete->ExcluiRegistro(Q_Frete_Nota);
}

// Runs before each apportionment row is posted. The statement reads the number and entry date of
// one invoice by its sequence, for the shared confirmation.
void TF_Nota_Entrada_Detalhe::Q_Frete_NotaBeforePost(data::DataSet&) {
    ConfirmaEntradaDoRateio(
        Registro(), Q_Frete_Nota,
        "SELECT /*PRG #1754*/ NOTA_ENTRADA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S");
}

// The freight-note dialog.
namespace {

const PerfilRateioFrete kPerfilRateio{"TF_Nota_Entrada_Frete", "F_Nota_Entrada_Frete", true, 2, true, "\r\n", true};

// The header's company: the linked invoices are of the freight invoice's company.
db::Value empresaDoFrete() {
    // Reads the global header form and not the dialog's owner, since this function takes no
    // argument. Without the form or its main table the result is an empty value.
    if (!F_Nota_Entrada_Detalhe || !F_Nota_Entrada_Detalhe->MainTable) return {};
    const data::Field& empresa = F_Nota_Entrada_Detalhe->MainTable->FieldByName("CODIGO_EMPRESA");
    // A null company stays null instead of turning into company 0.
    return empresa.IsNull() ? db::Value() : db::Value(empresa.AsFloat());
}

// An owner that is not the first-generation header, or a null one, gives a null source instead of
// a bad cast.
data::DataSource* fonteDoCabecalho(ui::Component* owner) {
    auto* cabecalho = dynamic_cast<TF_Nota_Entrada_Detalhe*>(owner);
    return cabecalho ? &cabecalho->DS_Frete_Nota : nullptr;
}

}  // namespace

// The data source is resolved once, here, from the owner. The company is passed as a function, so
// it is read when the base dialog asks for it and follows the invoice then shown.
TF_Nota_Entrada_Frete::TF_Nota_Entrada_Frete(ui::Component* owner)
    : TF_RateioFrete(owner, kPerfilRateio, fonteDoCabecalho(owner), empresaDoFrete) {}

}  // namespace invoices
