// What an invoice was bought against and refers to, on the header: its purchase orders (which may
// generate its items and totals), cattle and fuelling orders, the order-item history, the related
// documents with their manual apportionment, the attached files and the asset history notes.
#include <cmath>
#include <string>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/rules/ValoresCampo.h"
#include "invoices/documents/AnexosNota.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "invoices/documents/OrdensNota.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices {

namespace {

using apoio::editando;
namespace doc = documentos;

// The position is the link to the combo: entry i is the code for item i of cbTipoDocRelacionado,
// so "RG" at 2 goes with "Recebimento de Gado". Both lists must change together, as must the limit
// of 5 used in the loops and range tests.
const char* const kTiposDoc[] = {"NE", "NS", "RG", "NP", "CT"};

void informa(const std::string& texto, ui::DialogKind tipo = ui::mtInformation) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

// A null key becomes 0, so an invoice that has no number yet can still be used as a query
// parameter.
double chave(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// The look-up text with the invoice's numbers in place of its named values (numbers read from the
// record, never typed text).
std::string comNumeros(std::string sql, std::initializer_list<std::pair<std::string, double>> valores) {
    // After a replacement the search goes on from the same position, which now holds digits and
    // cannot match the name again. With 1234, ":SEQUENCIAL_NOTA_ENTRADA" becomes "1234" wherever
    // it occurs. The match is plain text, so a name that begins another one would be replaced
    // inside it too; list the longer name first.
    for (const auto& [nome, v] : valores)
        for (auto p = sql.find(nome); p != std::string::npos; p = sql.find(nome, p)) sql.replace(p, nome.size(), data::FormatFloat("0", v));
    return sql;
}

// Built afresh on each call, so it takes the dialog pointer as it stands at that moment: set while
// the related-document dialog is open, null otherwise.
RegrasDocumentosRelacionados regrasDocumentos(TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.Registro(), f.q_DocumentosRelacionados, f.F_Documento_Referenciados, PerfilDocumentosNovo()};
}

// Builds a grid for display only; changes to its rows go through the buttons and dialogs. The data
// source may be null, in which case the grid is left unbound.
ui::DBGrid* gradeDoc(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                     std::vector<ui::GridColumn> colunas) {
    auto* g = cria<ui::DBGrid>(owner, nome, pai);
    g->ReadOnly = true;
    g->Columns = std::move(colunas);
    if (ds) g->SetDataSource(ds);
    return g;
}

}  // namespace

// Prepares queries, grids and buttons for all the document pages, and must run before their
// buttons are used, since several of those are created here. The handlers capture the form itself,
// so nothing wired here may outlive it.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosDocumentos() {
    // --- purchase orders ---
    LigaOrdensEntregues(
        Q_Ordem_Compra_Entregue, Upd_Ordem_Compra_Entregue, [this]() -> data::Query& { return Registro(); },
        [this](data::DataSet& ds) { Q_Ordem_Compra_EntregueBeforePost(ds); });
    grdOrdemCompra = gradeDoc(this, "grdOrdemCompra", GroupBox1, &DS_Ordem_Compra_Entregue,
                           {{"Ano", "ANO_ORDEM_COMPRA"}, {"Número", "NUMERO_ORDEM"}, {"Conta Contábil", "CODIGO_EMPENHO"},
                            {"Prazo Pagamento", "PRAZO_PAGAMENTO"}});
    b_add_ordem->Hint = "Adiciona registro ";
    b_exclui_ordem->Hint = "Exclui registro ";
    LigaCliquesOrdens();

    // --- cattle orders ---
    LigaOrdensGado(qryOrdCompAnimais, Upd_OrdCompAnimais,
                   "UPDATE KORVA_MAT.NOTA_ENTRADA_ORDEM_COMPRA_GADO SET ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"
                   " WHERE ID_NOTA_ENTRADA_ORD_COMP_GADO = :OLD_ID_NOTA_ENTRADA_ORD_COMP_GADO");
    // The format belongs to the field, so it is applied at every opening. FindField is used
    // because it lets the column be absent.
    qryOrdCompAnimais.AfterOpen = [this](data::DataSet&) {
        if (data::Field* v = qryOrdCompAnimais.FindField("VALOR_TOTAL")) v->DisplayFormat = "###,###,##0.00";
    };
    DS_OrdCompAnimais.SetDataSet(&qryOrdCompAnimais);
    grdOrdemCompraAnimais = gradeDoc(this, "grdOrdemCompraAnimais", gbOrdemCompraAnimais, &DS_OrdCompAnimais,
                                  {{"Núumero", "ID_ORDEM_COMPRA_GADO"}, {"Pecuarista", "PECUARISTA"},
                                   {"Propriedade", "PROPRIEDADE"}, {"Valor Total", "VALOR_TOTAL"}});
    LigaCliquesOrdensGado();

    // --- fuelling orders ---
    Q_OrdemAbastecimento.Close();
    // The query is closed before its text is replaced, as a statement cannot be exchanged under an
    // open result.
    Q_OrdemAbastecimento.SQL().SetText(doc::SqlOrdensAbastecimento());
    Q_OrdemAbastecimento.AfterOpen = [this](data::DataSet&) {
        // Five zeros in the mask set the minimum width: order 42 shows as 00042.
        if (data::Field* c = Q_OrdemAbastecimento.FindField("CODIGO_ORDEM_ABASTECIMENTO")) c->DisplayFormat = "#00000";
    };
    DS_OrdemAbastecimento.SetDataSet(&Q_OrdemAbastecimento);
    grdOrdemAbastecimento = gradeDoc(this, "grdOrdemAbastecimento", gbOrdemAbastecimento, &DS_OrdemAbastecimento,
                                  {{"Abastecimento", "CODIGO_ORDEM_ABASTECIMENTO"}, {"Viagem", "ID_CTE_VIAGEM"},
                                   {"Data Emissão", "DATA_EMISSAO"}});
    btnAdicionaOrdemAbastecimento = cria<ui::SpeedButton>(this, "btnAdicionaOrdemAbastecimento", gbOrdemAbastecimento, "Adiciona");
    btnExcluiOrdemAbastecimento = cria<ui::SpeedButton>(this, "btnExcluiOrdemAbastecimento", gbOrdemAbastecimento, "Exclui");
    btnAdicionaOrdemAbastecimento->OnClick = [this](ui::Component* s) { btnAdicionaOrdemAbastecimentoClick(s); };
    btnExcluiOrdemAbastecimento->OnClick = [this](ui::Component* s) { btnExcluiOrdemAbastecimentoClick(s); };

    // --- order-item history ---
    Q_ItensOrdemCompra.SQL().SetText(doc::SqlItensOrdemCompra());
    DS_ItensOrdemCompra.SetDataSet(&Q_ItensOrdemCompra);
    btnHistoricoOC->OnClick = [this](ui::Component* s) { b_Historico_OCClick(s); };
    // Starts hidden; AtualizaBotaoHistoricoOC shows it once the current item's material is found
    // in one of the invoice's orders.
    btnHistoricoOC->SetVisible(false);
    // The hook captures nothing and gets the form as its argument, so it serves whichever form
    // calls it.
    Ganchos.AtualizaBotaoHistoricoOC = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.AtualizaBotaoHistoricoOC(); };

    // --- related documents ---
    LigaDocumentosRelacionados(
        q_DocumentosRelacionados, UPD_DocumentosRelacionados, [this](data::DataSet& ds) { q_DocumentosRelacionadosAfterInsert(ds); },
        [this](data::DataSet& ds) { q_DocumentosRelacionadosBeforePost(ds); });
    Q_TipoDocRelacionados.Close();
    // The added SELECT yields no rows, because 1 = 0 is false. What it contributes is the
    // :SEQUENCIAL_NOTA_ENTRADA parameter in the statement.
    Q_TipoDocRelacionados.SQL().SetText(std::string(doc::kTiposDocumentosRelacionados) +
                                        " UNION ALL SELECT NULL, NULL FROM DUAL WHERE :SEQUENCIAL_NOTA_ENTRADA IS NULL AND 1 = 0");
    // A drop-down list accepts no typed text, so the index is either -1 or one of the items, which
    // are in the order of kTiposDoc.
    cbTipoDocRelacionado->Style = ui::csDropDownList;
    cbTipoDocRelacionado->Items = {"Nota Entrada", "Nota Saída", "Recebimento de Gado", "Nota Fiscal Produtor", "CT-e"};
    cbTipoDocRelacionado->OnChange = [this](ui::Component* s) { dbcomboTipoCloseUp(s); };
    chkRateioManual->OnClick = [this](ui::Component* s) { checkRateioManualClick(s); };
    grdDocumentos->Columns = {{"Rateio", "VALOR_RATEIO"},
                              {"Espécie", "ESPECIE"},
                              {"Série", "SERIE"},
                              {"Documento", "NUMERO_DOCUMENTO"},
                              {"Data Entrada", "DATA_ENTRADA"},
                              {"Data Emissão", "DATA_EMISSAO"},
                              {"Cliente/Fornecedor", "CLIENTE_FORNECEDOR"},
                              {"Valor Documento", "VALOR_TOTAL"},
                              {"Valor Frete", "VALOR_FRETE"},
                              {"Romaneio", "SEQUENCIAL_ROMANEIO"}};
    // The format has two sections, the second for negative sums, which get a leading minus sign.
    grdDocumentos->Footer = {{"VALOR_RATEIO", ui::SummaryKind::Sum, " ,0.00;- ,0.00"},
                             {"VALOR_TOTAL", ui::SummaryKind::Sum, " ,0.00;- ,0.00"},
                             {"VALOR_FRETE", ui::SummaryKind::Sum, " ,0.00;- ,0.00"}};
    b_addDocumentosRelacionados = cria<ui::SpeedButton>(this, "b_addDocumentosRelacionados", Panel22);
    b_addDocumentosRelacionados->Hint = "Adiciona registro ";
    B_modificaRef = cria<ui::SpeedButton>(this, "B_modificaRef", Panel22);
    B_modificaRef->Hint = "Modifica registro ";
    b_delDocumentosRelacionados = cria<ui::SpeedButton>(this, "b_delDocumentosRelacionados", Panel22);
    b_delDocumentosRelacionados->Hint = "Exclui registro ";
    b_addDocumentosRelacionados->OnClick = [this](ui::Component* s) { b_addDocumentosRelacionadosClick(s); };
    B_modificaRef->OnClick = [this](ui::Component* s) { B_modificaRefClick(s); };
    b_delDocumentosRelacionados->OnClick = [this](ui::Component* s) { b_delDocumentosRelacionadosClick(s); };

    // --- attachments ---
    LigaAnexosNota(
        Q_NotaEntradaAnexos, UPD_NotaEntradaAnexos, [this](data::DataSet& ds) { Q_NotaEntradaAnexosAfterScroll(ds); },
        [this](data::DataSet& ds) { Q_NotaEntradaAnexosAfterInsert(ds); }, [this](data::DataSet& ds) { Q_NotaEntradaAnexosBeforePost(ds); });
    grdAnexos->Columns = {{"Origem", "ORIGEM"}, {"Descrição", "DESCRICAO"}, {"Arquivo", "NOME_ARQUIVO"}};
    // The description is a memo; the file name is a link that opens the stored copy, never the bare
    // name the cell shows.
    grdAnexos->Columns[1].Properties.Kind = ui::CellEditorKind::Memo;
    grdAnexos->Columns[2].Properties.Kind = ui::CellEditorKind::HyperLink;
    grdAnexos->Columns[2].Properties.OnLinkClick = [this](ui::DBGrid& g, const ui::GridColumn&) {
        cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(&g);
    };
    // Positions 1 and 2 are the description and the file name in the list above. Reordering the
    // columns means changing these numbers and the two editor settings before them.
    for (size_t i : {1u, 2u}) {
        grdAnexos->Columns[i].ReadOnly = true;
        grdAnexos->Columns[i].Properties.ReadOnly = true;
    }
    b_add_anexo->Hint = "Adiciona Anexo";
    b_modifica_anexo->Hint = "Modifica Anexo";
    b_exclui_anexo->Hint = "Exclui Anexo";
    b_add_anexo->OnClick = [this](ui::Component* s) { B_AdicionaAnexosClick(s); };
    b_modifica_anexo->OnClick = [this](ui::Component* s) { B_ModificaAnexosClick(s); };
    b_exclui_anexo->OnClick = [this](ui::Component* s) { B_ExcluiAnexosClick(s); };

    // --- asset history ---
    LigaHistoricoEquipamentoNota(Q_HistoricoEquip, Upd_HistoricoEquip, false,
                                 [this](data::DataSet& ds) { Q_HistoricoEquipAfterInsert(ds); },
                                 [this](data::DataSet& ds) { Q_HistoricoEquipBeforePost(ds); });
    grdEquipamento->Columns = {{"Bem", "CODIGO_BEM"}, {"Descrição", "DESCRICAO"}, {"Observação", "OBSERVACAO"}};
    // The three history buttons are created before paginaHistorico can hand them on, since it
    // copies the pointers as they are at the time of the call.
    b_AdicionaHistorico = cria<ui::SpeedButton>(this, "b_AdicionaHistorico", TabSheetEquipamento, "Adiciona");
    b_AdicionaHistorico->Hint = "Adiciona registro ";
    b_ModificaHist = cria<ui::SpeedButton>(this, "b_ModificaHist", TabSheetEquipamento, "Modifica");
    b_ModificaHist->Hint = "Modifica registro ";
    b_ExcluiHistorico = cria<ui::SpeedButton>(this, "b_ExcluiHistorico", TabSheetEquipamento, "Exclui");
    b_ExcluiHistorico->Hint = "Exclui registro ";
    b_AdicionaHistorico->OnClick = [this](ui::Component* s) { b_AdicionaHistoricoClick(s); };
    b_ModificaHist->OnClick = [this](ui::Component* s) { b_ModificaHistClick(s); };
    b_ExcluiHistorico->OnClick = [this](ui::Component* s) { b_ExcluiHistoricoClick(s); };
}

// --- purchase orders ---

void TF_Nota_Entrada_Detalhe_Novo::LigaCliquesOrdens() {
    b_add_ordem->OnClick = [this](ui::Component* s) { b_add_ordemClick(s); };
    b_exclui_ordem->OnClick = [this](ui::Component* s) { b_exclui_ordemClick(s); };
}

void TF_Nota_Entrada_Detalhe_Novo::LigaCliquesOrdensGado() {
    b_add_ordem_animais->OnClick = [this](ui::Component* s) { btnAdicionaOcClick(s); };
    b_exclui_ordem_animais->OnClick = [this](ui::Component* s) { btnExcluiOcClick(s); };
}

// Adds a purchase order in a fixed sequence: warn, save the invoice, check the limit of orders,
// open the dialog, then recalculate and save again. Answering no to the warning leaves before
// anything is stored.
void TF_Nota_Entrada_Detalhe_Novo::b_add_ordemClick(ui::Component*) {
    if (!b_add_ordem->Enabled()) return;
    data::Query& r = Registro();
    db::Session& s = r.Session();
    // On an invoice without a number this is 0. It is read again after the save, which may have
    // given the record its number.
    const double nota = chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"));
    if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", nota}}).asInt() > 0 &&
        ui::MessageDlg("Atencão! Existem itens lançados na Nota de Entrada. Confirmar a Operação ?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    // The invoice has to be stored before an order row can refer to it. A refusal by the check
    // below therefore comes after this save and does not undo it.
    SalvaRegistroEmEdicao();
    const double sequencial = chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"));
    const bool varias = doc::PermiteVariasOrdens(s, chave(r.FieldByName("CODIGO_EMPRESA")));
    // Where the company does not permit several orders, the first one is accepted and a second is
    // refused. The stored rows are consulted, not the grid.
    if (!varias && doc::PossuiOrdemEntregue(s, sequencial)) {
        informa("Operação não permitida! Está configurado nos Parâmetros Nota Entrada que não permite Várias Ordens de Compra"
                " para a mesma nota fiscal. Por favor verifique.",
                ui::mtError);
        return;
    }
    // Reopened before the dialog so that the new row goes into this invoice's set, and again
    // afterwards to show what was stored. If the cast fails the dialog is skipped, but the
    // recalculation still runs.
    ReabreDaNota(Q_Ordem_Compra_Entregue);
    if (auto* f = dynamic_cast<shell::forms::TF_DetailGrid2*>(F_Nota_Entrada_Detalhe_Ordem_Novo)) f->NovoRegistro(Q_Ordem_Compra_Entregue);
    ReabreDaNota(Q_Ordem_Compra_Entregue);
    PesoNota();
    // The exit handlers are called by hand, as if the user had left each field, to redo the
    // calculations attached to them. The service value's handler is optional and is tested first.
    DBEdit7Exit(edtTotalProdutos);
    if (edtValorServico->OnExit) edtValorServico->OnExit(edtValorServico);
    // The recalculation above can leave the header in edit state, so it is saved a second time.
    SalvaRegistroEmEdicao();
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_ordemClick(ui::Component*) {
    // Without an open, non-empty set there is no current row to delete.
    if (!b_exclui_ordem->Enabled() || !Q_Ordem_Compra_Entregue.Active() || Q_Ordem_Compra_Entregue.IsEmpty()) return;
    if (auto* f = dynamic_cast<shell::forms::TF_DetailGrid2*>(F_Nota_Entrada_Detalhe_Ordem_Novo)) f->ExcluiRegistro(Q_Ordem_Compra_Entregue);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Ordem_Compra_EntregueBeforePost(data::DataSet& ds) {
    data::Query& r = Registro();
    // NVL covers a null flag on an existing category, while the null test below covers a category
    // that was not found. In both cases the issue date is not validated; only a flag of 1 turns
    // the validation on.
    const auto validar = r.Session().scalar("SELECT NVL(VALIDAR_EMISSAO_ORDEM_COMPRA, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                                            " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                                            {{"C", chave(r.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA"))}});
    OrdemEntregueAntesGravar(r, ds, !validar.isNull() && validar.asInt() == 1);
}

void TF_Nota_Entrada_Detalhe_Novo::atualizaDados() {
    // The two callbacks run the exit handlers of DBEdit8 and of the expenses field, so that new
    // totals pass through the same calculations as typed ones.
    AtualizaTotaisOrdens(Registro(), [this] { DBEdit8Exit(DBEdit8); }, [this] { DBEdit9Exit(edtDespesas); });
}

// --- cattle and fuelling orders ---

void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOcClick(ui::Component*) {
    if (!b_add_ordem_animais->Enabled()) return;
    data::Query& r = Registro();
    // The invoice is stored first, before it has any cattle order.
    valida_ordem_compra_animais_ = false;
    // The check must come back on whether or not the save succeeds. The exception is passed on, so
    // a failed save also stops the order from being added.
    try {
        SalvaRegistroEmEdicao();
    } catch (...) {
        valida_ordem_compra_animais_ = true;
        throw;
    }
    valida_ordem_compra_animais_ = true;
    // Tested first because giving focus to a hidden or disabled control raises an error.
    if (grdOrdemCompraAnimais->CanFocus()) grdOrdemCompraAnimais->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    // Read only after the save, so that a new invoice contributes its stored number to the search
    // and to the inserted row.
    const double nota = chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"));
    // A missing search form gives a null choice, which is handled just like a search closed
    // without choosing.
    const data::Variant escolhida =
        p ? p->Open(comNumeros(doc::SqlPesquisaOrdensGado(), {{":SEQUENCIAL_NOTA_ENTRADA", nota}}), 1, 4, 1, shell::forms::pgWordSearch)
          : data::Variant();
    if (!escolhida.IsNull()) {
        ReabreDaNota(qryOrdCompAnimais);
        // With cached updates, Post only places the row in the cache, ApplyUpdates sends it to the
        // database and CommitUpdates clears it from the cache. The three must stay in this order.
        qryOrdCompAnimais.Insert();
        qryOrdCompAnimais.FieldByName("ID_NOTA_ENTRADA_ORD_COMP_GADO").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA_ORD_COMP_GADO"));
        qryOrdCompAnimais.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(nota);
        qryOrdCompAnimais.FieldByName("ID_ORDEM_COMPRA_GADO").SetAsFloat(escolhida.AsFloat());
        qryOrdCompAnimais.Post();
        qryOrdCompAnimais.ApplyUpdates();
        qryOrdCompAnimais.CommitUpdates();
    }
    // Runs after a cancelled search as well. After an insertion it brings in the columns that were
    // not filled here, such as the rancher and the property.
    ReabreDaNota(qryOrdCompAnimais);
}

void TF_Nota_Entrada_Detalhe_Novo::btnExcluiOcClick(ui::Component*) {
    if (!b_exclui_ordem_animais->Enabled() || !qryOrdCompAnimais.Active() || qryOrdCompAnimais.IsEmpty()) return;
    if (ui::MessageDlg("Deseja excluir registro?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes) return;
    // Delete acts on the cached set; the row leaves the database only when the updates are
    // applied.
    qryOrdCompAnimais.Delete();
    qryOrdCompAnimais.ApplyUpdates();
    qryOrdCompAnimais.CommitUpdates();
}

void TF_Nota_Entrada_Detalhe_Novo::btnAdicionaOrdemAbastecimentoClick(ui::Component*) {
    if (!btnAdicionaOrdemAbastecimento->Enabled()) return;
    if (grdOrdemAbastecimento->CanFocus()) grdOrdemAbastecimento->SetFocus();
    // The save comes before the search because the update below writes the invoice's number into
    // the fuelling order.
    SalvaRegistroEmEdicao();
    data::Query& r = Registro();
    auto* p = shell::forms::F_PesquisaGlobal5;
    const data::Variant escolhida =
        p ? p->Open(comNumeros(doc::SqlPesquisaOrdensAbastecimento(), {{":CODIGO_FORNECEDOR", chave(r.FieldByName("CODIGO_FORNECEDOR"))}}),
                    1, 1, 1, shell::forms::pgWordSearch)
          : data::Variant();
    // A fuelling order is not copied to a table of the invoice: its own row is made to point to
    // the invoice. The change bypasses the grid's query, which is why that query is reopened
    // afterwards.
    if (!escolhida.IsNull())
        r.Session().execute("UPDATE KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO SET SEQUENCIAL_NOTA_ENTRADA = :S"
                            " WHERE CODIGO_ORDEM_ABASTECIMENTO = :C",
                            {{"S", chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}, {"C", escolhida.AsFloat()}});
    ReabreDaNota(Q_OrdemAbastecimento);
}

// --- order-item history ---

void TF_Nota_Entrada_Detalhe_Novo::AtualizaBotaoHistoricoOC() {
    // The button stays hidden unless each test passes: an item is current, it has a material, and
    // an order delivered on this invoice contains that material. The database is queried only
    // after the first two.
    bool mostra = false;
    if (Q_Item_Entrada_.Active() && !Q_Item_Entrada_.IsEmpty() && RegistroAtual()) {
        const data::Field* material = Q_Item_Entrada_.FindField("CODIGO_MATERIAL");
        if (material && !material->IsNull())
            mostra = Registro().Session().scalar(
                                          "SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E JOIN KORVA_MAT.ITEM_COMPRA I"
                                          " ON I.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
                                          " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :S AND I.CODIGO_MATERIAL = :M",
                                          {{"S", chave(Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}, {"M", material->AsFloat()}})
                         .asInt() > 0;
    }
    btnHistoricoOC->SetVisible(mostra);
}

void TF_Nota_Entrada_Detalhe_Novo::b_Historico_OCClick(ui::Component*) {
    const data::Field* material = Q_Item_Entrada_.Active() ? Q_Item_Entrada_.FindField("CODIGO_MATERIAL") : nullptr;
    // An item without a material has no history to look up, so the click does nothing.
    if (!material || material->IsNull()) return;
    apoio::reabre(Q_ItensOrdemCompra, {{"CODIGO_MATERIAL", data::Variant(material->AsFloat())},
                                       {"SEQUENCIAL_NOTA_ENTRADA", Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value()}});
    // The holder frees the dialog on leaving the scope, even if ShowModal throws.
    ui::Freed<TF_Nota_Entrada_Detalhe_OC_Novo> d(ui::createForm<TF_Nota_Entrada_Detalhe_OC_Novo>(nullptr, Q_ItensOrdemCompra));
    d->ShowModal();
}

// --- related documents ---

void TF_Nota_Entrada_Detalhe_Novo::AplicaEstadoDocumentos(bool regraDoTipo) {
    // Copies the record's kind and apportionment mode to the controls. Once there are related rows
    // both are locked, because the rows were linked under that choice; removing the last row opens
    // them again.
    const bool comLinhas = q_DocumentosRelacionados.Active() && !q_DocumentosRelacionados.IsEmpty();
    const std::string gravado = Registro().FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString();
    // A stored "NP" selects item 3. A value that is not in the list leaves the combo as it is, and
    // an index that is already right is not set again.
    for (int i = 0; i < 5; ++i)
        if (gravado == kTiposDoc[i] && cbTipoDocRelacionado->ItemIndex() != i) cbTipoDocRelacionado->SetItemIndex(i);
    chkRateioManual->SetChecked(Registro().FieldByName("RATEIO_MANUAL").AsString() == "1");
    cbTipoDocRelacionado->SetEnabled(!comLinhas);
    chkRateioManual->SetEnabled(!comLinhas);
    // Applies the rule of the kind only while there are no rows. This can put the header in edit
    // state, if the combo shows a kind that differs from the stored one.
    if (!comLinhas && regraDoTipo) dbcomboTipoCloseUp(cbTipoDocRelacionado);
}

void TF_Nota_Entrada_Detalhe_Novo::dbcomboTipoCloseUp(ui::Component*) {
    data::Query& r = Registro();
    // The kind chosen in the combo is the invoice's.
    const int escolhido = cbTipoDocRelacionado->ItemIndex();
    // The range test leaves out -1, when nothing is chosen. Comparing before writing keeps the
    // invoice out of edit state when the kind is unchanged.
    if (escolhido >= 0 && escolhido < 5 && r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString() != kTiposDoc[escolhido]) {
        if (!editando(r)) r.Edit();
        r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").SetAsString(kTiposDoc[escolhido]);
    }
    // The third argument is true while the invoice has no related rows, the same condition under
    // which AplicaEstadoDocumentos leaves the checkbox enabled.
    AplicaTipoDocumentosRelacionados(r, chkRateioManual, !(q_DocumentosRelacionados.Active() && !q_DocumentosRelacionados.IsEmpty()),
                                     grdDocumentos, Q_Parametros);
}

void TF_Nota_Entrada_Detalhe_Novo::checkRateioManualClick(ui::Component*) {
    data::Query& r = Registro();
    const bool marcado = chkRateioManual->Checked();
    // Writes only on a real change: ticking over a stored "0" opens the record and stores 1, while
    // a tick over "1" leaves it alone. That matters because AplicaEstadoDocumentos also sets this
    // checkbox from the record.
    if (r.FieldByName("RATEIO_MANUAL").AsString() != (marcado ? "1" : "0")) {
        if (!editando(r)) r.Edit();
        r.FieldByName("RATEIO_MANUAL").SetAsFloat(marcado ? 1 : 0);
    }
    // Outside the test above, so the apportionment column follows the checkbox even when the
    // record did not change.
    for (ui::GridColumn& c : grdDocumentos->Columns)
        if (c.FieldName == "VALOR_RATEIO") c.Visible = marcado;
}

RegrasDocumentosRelacionados TF_Nota_Entrada_Detalhe_Novo::RegrasDosDocumentos() { return regrasDocumentos(*this); }

double TF_Nota_Entrada_Detalhe_Novo::retornaValorPendenteRel() {
    data::Query& r = Registro();
    const doc::NotaRelacionadora n{r.Session(), chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))};
    return n.retornaValorPendenteRel();
}

bool TF_Nota_Entrada_Detalhe_Novo::validaValorRateioDocRel() {
    data::Query& r = Registro();
    // The total comes from the record in memory, so a value not yet saved is the one the
    // apportionment is checked against.
    const doc::NotaRelacionadora n{r.Session(), chave(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA")), 0,
                                   r.FieldByName("VALOR_TOTAL").AsFloat()};
    // A row without an ID or an amount is passed on as 0.
    return n.validaValorRateioDocRel(chave(q_DocumentosRelacionados.FieldByName("ID_NOTA_ENTRADA_DOCUMENTOS")),
                                     chave(q_DocumentosRelacionados.FieldByName("VALOR_RATEIO")));
}

void TF_Nota_Entrada_Detalhe_Novo::q_DocumentosRelacionadosBeforePost(data::DataSet& ds) {
    // A whole loading list leaves the typed row behind: the dialog's save removes it.
    regrasDocumentos(*this).AntesGravar(ds, [this] {
        // Abort raises a silent exception, which stops the row from being posted without a further
        // error message.
        if (!validaValorRateioDocRel()) ui::Abort();
    });
}

namespace {

// The callbacks hold the form by reference, so the returned value must not be kept longer than the
// form.
AcoesDocumentosRelacionados acoesDocumentos(TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.Registro(), f.q_DocumentosRelacionados, [&f] { f.Grava(); }, [&f](data::Query& q) { f.ReabreDaNota(q); },
            [&f] { f.AplicaEstadoDocumentos(); },
            [&f](bool nova) {
                auto* dlg = ui::createForm<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo>(nullptr, f);
                // Published while the dialog is open because regrasDocumentos reads it when a row
                // is about to be posted.
                f.F_Documento_Referenciados = dlg;
                // The destructor runs on a normal return and on an exception alike. It clears the
                // form's pointer before freeing the dialog, so that nobody can reach a freed
                // dialog through it.
                struct Libera {
                    TF_Nota_Entrada_Detalhe_Novo& f;
                    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* dlg;
                    ~Libera() {
                        f.F_Documento_Referenciados = nullptr;
                        dlg->Free();
                    }
                } libera{f, dlg};
                if (nova) dlg->NovoRegistro(f.q_DocumentosRelacionados);
                else dlg->AlteraRegistro(f.q_DocumentosRelacionados);
            }};
}

}  // namespace

AcoesDocumentosRelacionados TF_Nota_Entrada_Detalhe_Novo::AcoesDosDocumentos() { return acoesDocumentos(*this); }

// --- attachments ---

namespace {

// Gathers what the shared attachment logic needs from this form. GravaPendente returns a function,
// which the extra pair of parentheses calls at once. The dialog pointer is null if the form is not
// of the expected class.
PaginaAnexos paginaAnexos(TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.Q_NotaEntradaAnexos,
            dynamic_cast<shell::forms::TF_DetailGrid5*>(f.F_Nota_Entrada_Detalhe_Anexos_Novo),
            f.b_add_anexo,
            f.b_modifica_anexo,
            f.b_exclui_anexo,
            [&f] { GravaPendente(f.Registro(), [&f] { f.Grava(); })(); },
            [&f](data::Query& q) { f.ReabreDaNota(q); }};
}

// The empty braces leave the step that saves the invoice unset. b_AdicionaHistoricoClick fills it
// in; PaginaDoHistorico returns the page without it.
PaginaHistoricoBem paginaHistorico(TF_Nota_Entrada_Detalhe_Novo& f) {
    return {f.Q_HistoricoEquip,
            dynamic_cast<shell::forms::TF_DetailGrid2*>(f.F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo),
            f.b_AdicionaHistorico,
            f.b_ModificaHist,
            f.b_ExcluiHistorico,
            {},
            [&f](data::Query& q) { f.ReabreDaNota(q); }};
}

}  // namespace

PaginaAnexos TF_Nota_Entrada_Detalhe_Novo::PaginaDosAnexos() { return paginaAnexos(*this); }

// Scrolling can happen with no current invoice, so whether there is one is passed along with the
// row.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaAnexosAfterScroll(data::DataSet& ds) { paginaAnexos(*this).AposRolar(RegistroAtual(), ds); }

// --- asset history ---

void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaHistoricoClick(ui::Component*) {
    PaginaHistoricoBem p = paginaHistorico(*this);
    // Adding a note needs a stored invoice to attach it to, so the save is set on this local copy
    // before Adiciona is called.
    p.gravaNota = [this] { SalvaRegistroEmEdicao(); };
    p.Adiciona();
}

PaginaHistoricoBem TF_Nota_Entrada_Detalhe_Novo::PaginaDoHistorico() { return paginaHistorico(*this); }

void TF_Nota_Entrada_Detalhe_Novo::Q_HistoricoEquipBeforePost(data::DataSet& ds) {
    // The cast gives null when the dialog is absent or of another class, and the edit is then
    // passed as null too.
    auto* f = dynamic_cast<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo*>(F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo);
    PaginaHistoricoBem::AntesGravar(Registro(), ds, false, f ? f->DBEdit4 : nullptr);
}

}  // namespace invoices
