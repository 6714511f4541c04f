// The first-generation header's related documents (the page, the rows' defaults and posting rules,
// the five-tab dialog of the current screens driven with this header's rows), the invoice's document
// model with the carrier a CT-e proposes, and the wiring of the attachment and equipment pages.
#include <optional>
#include <string>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Documentos.h"
#include "invoices/documents/AnexosNota.h"
#include "invoices/documents/DocumentosRelacionados.h"
#include "invoices/documents/OrdensNota.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Anexos.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Apoio.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Documento_Referenciados.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe_Documentos.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace invoices {

namespace {

using namespace primeira_geracao;
namespace doc = documentos;

// Folds null and empty text into 0, which the code below reads as "no key": no row to delete on
// commit, or no partner to search a carrier for.
double chave(const data::Field& f) { return f.IsNull() || f.AsString().empty() ? 0 : f.AsFloat(); }

// Codes as stored in TIPO_DOCUMENTOS_RELACIONADOS, in the same order as the items of dbcomboTipo.
// Position is the only link between the two: index 4 is "CT" here and "CT-e" in the combo. A new
// kind needs an entry in both lists and a change to the loops and tests that count to 5.
const char* const kTiposDoc[] = {"NE", "NS", "RG", "NP", "CT"};

// Built afresh on each call, so the rules work with the dialog that is open at that moment;
// DialogoDocumentos sets that pointer and clears it again.
RegrasDocumentosRelacionados regrasDocumentos(TF_Nota_Entrada_Detalhe& f) {
    return {f.RegistroNota(), f.q_DocumentosRelacionados, f.F_Nota_entrada_Detalhe_Documento_Referenciados,
            PerfilDocumentosPrimeiraGeracao()};
}

// Compares whole strings by content, so "5" does not match "57", and an empty value matches
// nothing in the lists used here.
bool umDe(const std::string& v, std::initializer_list<const char*> lista) {
    for (const char* l : lista)
        if (v == l) return true;
    return false;
}

}  // namespace

// Creates the controls from parent to child, because each panel is handed to the controls placed
// on it, and connects them to the handlers. The lambdas capture this form, so they are valid only
// while it lives. Setting the SQL text and the hooks here runs nothing yet; the rows are read when
// the page is shown.
void TF_Nota_Entrada_Detalhe::LigaEventosDocumentos1G() {
    // --- related documents ---
    LigaDocumentosRelacionados(
        q_DocumentosRelacionados, UPD_DocumentosRelacionados, [this](data::DataSet& ds) { q_DocumentosRelacionadosAfterInsert(ds); },
        [this](data::DataSet& ds) { q_DocumentosRelacionadosBeforePost(ds); });
    DS_DocumentosRelacionados.SetDataSet(&q_DocumentosRelacionados);
    Q_TipoDocRelacionados.SQL().SetText(doc::kTiposDocumentosRelacionados);

    Panel22 = cria<ui::Panel>(this, "Panel22", tsDocumentosRelacionados);
    b_addDocumentosRelacionados = cria<ui::SpeedButton>(this, "b_addDocumentosRelacionados", Panel22, "Adiciona");
    b_delDocumentosRelacionados = cria<ui::SpeedButton>(this, "b_delDocumentosRelacionados", Panel22, "Exclui   ");
    B_modificaRef = cria<ui::SpeedButton>(this, "B_modificaRef", Panel22, "Modifica");
    b_addDocumentosRelacionados->OnClick = [this](ui::Component* s) { b_addDocumentosRelacionadosClick(s); };
    B_modificaRef->OnClick = [this](ui::Component* s) { B_modificaRefClick(s); };
    b_delDocumentosRelacionados->OnClick = [this](ui::Component* s) { b_delDocumentosRelacionadosClick(s); };
    pnlTipoDocsRel = cria<ui::Panel>(this, "pnlTipoDocsRel", tsDocumentosRelacionados);
    cria<ui::Label>(this, "LabelTipoDocsRel", pnlTipoDocsRel, "Tipo");
    // The kind and the manual share are written into the invoice by the user's choice only (the
    // controls follow the record when the page is shown), so showing an invoice never modifies it:
    // plain controls, which a person edits without a field of their own.
    dbcomboTipo = cria<ui::ComboBox>(this, "dbcomboTipo", pnlTipoDocsRel);
    // A drop-down list takes no free text, so the index is either one of the five items or -1 for
    // no selection.
    dbcomboTipo->Style = ui::csDropDownList;
    dbcomboTipo->Items = {"Nota Entrada", "Nota Saída", "Recebimento de Gado", "Nota Fiscal Produtor", "CT-e"};
    // Ignores changes while the form is not showing or the record is closed, so filling the combo
    // from code at those times cannot put the invoice into edit mode.
    dbcomboTipo->OnChange = [this](ui::Component* s) {
        if (!Showing() || !Registro().Active()) return;
        const int i = dbcomboTipo->ItemIndex();
        data::Query& r = Registro();
        // Index -1 writes nothing, and choosing the stored kind again leaves the record
        // unmodified. With "NE" stored, choosing index 4 puts the record into edit mode and writes
        // "CT".
        if (i >= 0 && i < 5 && r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString() != kTiposDoc[i]) {
            if (!editando(r)) r.Edit();
            r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").SetAsString(kTiposDoc[i]);
        }
        dbcomboTipoCloseUp(s);
    };
    checkRateioManual = cria<ui::CheckBox>(this, "checkRateioManual", pnlTipoDocsRel);
    checkRateioManual->SetCaption("Rateio Manual");
    checkRateioManual->OnClick = [this](ui::Component* s) {
        if (!Showing() || !Registro().Active()) return;
        data::Query& r = Registro();
        const char* valor = checkRateioManual->Checked() ? "1" : "0";
        // Compares with the stored text first, so a click event that brings no new value does not
        // start an edit.
        if (r.FieldByName("RATEIO_MANUAL").AsString() != valor) {
            if (!editando(r)) r.Edit();
            r.FieldByName("RATEIO_MANUAL").SetAsString(valor);
        }
        checkRateioManualClick(s);
    };
    cxGridDocRelacionados = cria<ui::DBGrid>(this, "cxGridDocRelacionados", tsDocumentosRelacionados);
    cxGridDocRelacionados->Columns = {colunaGrade("Rateio", "VALOR_RATEIO"),
                                      colunaGrade("Espécie", "ESPECIE"),
                                      colunaGrade("Série", "SERIE"),
                                      colunaGrade("Documento", "NUMERO_DOCUMENTO"),
                                      colunaGrade("Data Entrada", "DATA_ENTRADA"),
                                      colunaGrade("Data Emissão", "DATA_EMISSAO"),
                                      colunaGrade("Cliente/Fornecedor", "CLIENTE_FORNECEDOR"),
                                      colunaGrade("Valor Documento", "VALOR_TOTAL"),
                                      colunaGrade("Valor Frete", "VALOR_FRETE"),
                                      colunaGrade("Romaneio", "SEQUENCIAL_ROMANEIO")};
    // The freight value is the one column typed straight into the grid; the others are read-only
    // there and change through the dialog.
    for (ui::GridColumn& c : cxGridDocRelacionados->Columns) c.ReadOnly = c.FieldName != "VALOR_FRETE";
    cxGridDocRelacionados->Footer = {{"VALOR_RATEIO", ui::SummaryKind::Sum, " ,0.00;- ,0.00"},
                                     {"VALOR_TOTAL", ui::SummaryKind::Sum, " ,0.00;- ,0.00"},
                                     {"VALOR_FRETE", ui::SummaryKind::Sum, " ,0.00;- ,0.00"}};
    cxGridDocRelacionados->SetDataSource(&DS_DocumentosRelacionados);
    PopupMenu13 = ui::make<ui::PopupMenu>(this, "PopupMenu13");
    // The menu items call the same handlers as the three buttons, so mouse and shortcut follow one
    // path.
    PopupMenu13->AddItem(this, "AdicionaDocRel", "Adiciona", "Ins", [this](ui::Component* s) { b_addDocumentosRelacionadosClick(s); });
    PopupMenu13->AddItem(this, "ModificaDocRel", "Modifica", "Alt+Enter", [this](ui::Component* s) { B_modificaRefClick(s); });
    PopupMenu13->AddItem(this, "ExcluiDocRel", "Exclui", "Ctrl+Del", [this](ui::Component* s) { b_delDocumentosRelacionadosClick(s); });
    cxGridDocRelacionados->PopupMenu = PopupMenu13;
    // The hook captures nothing and receives the form as its argument, so it holds no pointer to a
    // particular header.
    GanchosAbasItens.DocumentosRelacionados = [](TF_Nota_Entrada_Detalhe& f) { f.ExibeDocumentosRelacionados(); };

    // --- document model ---
    B_ModeloDocumento = cria<ui::SpeedButton>(this, "B_ModeloDocumento", PnlDados);
    B_ModeloDocumento->OnClick = [this](ui::Component* s) { B_ModeloDocumentoClick(s); };
    DBEdtModeloDocumento->OnExit = [this](ui::Component* s) { DBEdtModeloDocumentoExit(s); };
    // Key code 114 works as the search button, but only while that button is enabled, so the
    // keyboard cannot open a search the screen has switched off.
    DBEdtModeloDocumento->OnKeyDown = [this](ui::Component*, int& k, unsigned) {
        if (k == 114 && B_ModeloDocumento->Enabled()) B_ModeloDocumento->Click();
    };
    // DBEdtModeloDocumentoExit calls this hook after it accepts a model code, and tests first that
    // it is set.
    AtualizaTransportadoraCte = [](TF_Nota_Entrada_Detalhe& f) { f.PropoeTransportadoraCte(); };

    LigaEventosAnexos1G();
    LigaEventosBoletim1G();
    // The direct-insert form of related invoices lives with the header (found by its name); no action shows it.
    DialogosProprios.emplace_back(ui::createForm<TF_Nota_Entrada_Detalhe_Documentos>(this, *this));
}

// --- related documents ---

void TF_Nota_Entrada_Detalhe::ExibeDocumentosRelacionados() {
    // Brings the page into line with the record: opens what is still closed, copies kind and
    // manual share into the plain controls, then decides what stays enabled. It is also the
    // refresh step handed to acoesDocumentos, so it has to be repeatable; datasets already open
    // are left as they are.
    data::Query& r = Registro();
    if (!Q_Parametros.Active()) {
        Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(r.FieldByName("CODIGO_EMPRESA").Value());
        Q_Parametros.Open();
    }
    if (!q_DocumentosRelacionados.Active()) ReabreComNota(q_DocumentosRelacionados);
    const std::string gravado = r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString();
    // A code that is empty or not in the list leaves -1, which shows the combo without a
    // selection; "RG" gives 2.
    int indice = -1;
    for (int i = 0; i < 5; ++i)
        if (gravado == kTiposDoc[i]) indice = i;
    if (dbcomboTipo->ItemIndex() != indice) dbcomboTipo->SetItemIndex(indice);
    checkRateioManual->SetChecked(r.FieldByName("RATEIO_MANUAL").AsString() == "1");
    // Once rows exist the kind is fixed, since the rows already entered belong to it. The combo
    // opens up again when the last row is gone.
    const bool comLinhas = !q_DocumentosRelacionados.IsEmpty();
    if (!comLinhas) {
        dbcomboTipo->SetEnabled(true);
        dbcomboTipoCloseUp(dbcomboTipo);
    } else {
        // Called before the two controls are disabled, so that whatever it sets on them cannot
        // undo the lock.
        dbcomboTipoCloseUp(dbcomboTipo);
        dbcomboTipo->SetEnabled(false);
        checkRateioManual->SetEnabled(false);
    }
    // A CT-e shows the issue date and hides the entry date; the other kinds do the opposite. Both
    // columns stay in the grid and only their visibility changes.
    const bool cte = r.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").AsString() == "CT";
    for (ui::GridColumn& c : cxGridDocRelacionados->Columns) {
        if (c.FieldName == "DATA_EMISSAO") c.Visible = cte;
        if (c.FieldName == "DATA_ENTRADA") c.Visible = !cte;
    }
}

// Gives code outside this unit access to the builder above, which is local to it.
RegrasDocumentosRelacionados TF_Nota_Entrada_Detalhe::RegrasDosDocumentos() { return regrasDocumentos(*this); }

// When AntesGravar returns true, only the key of the row is noted here. The row is still posted,
// and the delete waits for the OnCommit of DialogoDocumentos.
void TF_Nota_Entrada_Detalhe::q_DocumentosRelacionadosBeforePost(data::DataSet& ds) {
    // The list's rows are in; the row typed in the dialog is dropped when the save commits.
    if (regrasDocumentos(*this).AntesGravar(ds, [this, &ds] { validaValorRateioDocRel(ds); }))
        linhaRomaneioDescartada = chave(ds.FieldByName("ID_NOTA_ENTRADA_DOCUMENTOS"));
}

namespace {

// The related-document dialog on this header's rows, released when the action ends.
struct DialogoDocumentos {
    TF_Nota_Entrada_Detalhe& f;
    TF_Nota_entrada_Detalhe_Documento_Referenciados* d;
    // Ties the dialog to the header's data source and rows. The OnCommit lambda keeps the address
    // of this object, so the object must stay where it was built until the dialog is released.
    explicit DialogoDocumentos(TF_Nota_Entrada_Detalhe& cab)
        : f(cab),
          d(ui::createForm<TF_Nota_entrada_Detalhe_Documento_Referenciados>(
              nullptr, FonteDocumentosRelacionados{&cab.DS_DocumentosRelacionados, &cab.q_DocumentosRelacionados,
                                                   [&cab]() -> data::Query* { return &cab.RegistroNota(); }, false, true})) {
        // From here on regrasDocumentos, and with it the BeforePost of the rows, can reach the
        // open dialog.
        f.F_Nota_entrada_Detalhe_Documento_Referenciados = d;
        // Starts at 0 so that a key left by an earlier action cannot delete a row in this one.
        f.linhaRomaneioDescartada = 0;
        // The row a whole loading list was related from leaves the save before it commits.
        d->OnCommit = [this](bool excluindo) {
            // Nothing to remove when the commit belongs to a deletion or when no row was noted.
            if (excluindo || f.linhaRomaneioDescartada == 0) return;
            f.RegistroNota().Session().execute(
                "DELETE FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :ID",
                {{"ID", f.linhaRomaneioDescartada}});
            // Reset after use, so a second save in the same dialog does not repeat the delete.
            f.linhaRomaneioDescartada = 0;
        };
    }
    // The header's pointer is cleared before the dialog is freed, so the rules cannot reach a
    // released form. As a destructor it also runs when an exception leaves the action.
    ~DialogoDocumentos() {
        f.F_Nota_entrada_Detalhe_Documento_Referenciados = nullptr;
        f.linhaRomaneioDescartada = 0;
        d->Free();
    }
};

// Packs what the shared add, change and delete actions need from this header: record, rows, save,
// reopen, refresh and dialog. The lambdas hold the header by reference, so the result must not
// outlive it. The dialog exists only inside the last lambda, which opens a new record for true and
// the current one for false.
AcoesDocumentosRelacionados acoesDocumentos(TF_Nota_Entrada_Detalhe& f) {
    return {f.RegistroNota(), f.q_DocumentosRelacionados, [&f] { f.Grava(); }, [&f](data::Query& q) { f.ReabreDaNota(q); },
            [&f] { f.ExibeDocumentosRelacionados(); },
            [&f](bool nova) {
                DialogoDocumentos dlg(f);
                if (nova) dlg.d->NovoRegistro(f.q_DocumentosRelacionados);
                else dlg.d->AlteraRegistro(f.q_DocumentosRelacionados);
            }};
}

}  // namespace

AcoesDocumentosRelacionados TF_Nota_Entrada_Detalhe::AcoesDosDocumentos() { return acoesDocumentos(*this); }

// --- document model ---

void TF_Nota_Entrada_Detalhe::B_ModeloDocumentoClick(ui::Component* Sender) {
    if (DBEdtModeloDocumento->CanFocus()) DBEdtModeloDocumento->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal;
    // Without the global search form there is nothing to open, and the record stays as it was.
    if (!p) return;
    p->Query.Close();
    p->Query.SQL().SetText(
        "Select /*PRG #1498*/ Codigo \"Código\", Descricao \"Descrição\" from korva_fis.modelo_documento_efd \n"
        "Where Descricao Like :WordSearch ");
    p->ResultField = 1;
    p->WordSearch = true;
    const data::Variant v = p->Open();
    // A null result means nothing was chosen, so the record is not put into edit mode.
    if (v.IsNull()) return;
    data::Query& r = Registro();
    if (!editando(r)) r.Edit();
    r.FieldByName("CODIGO_MODELO_DOCUMENTO").SetAsString(texto(v));
    // Writing the field from code does not leave the edit, so the exit handler is called directly;
    // a code picked in the search then gets the same checks and look-ups as a typed one.
    DBEdtModeloDocumentoExit(Sender);
}

void TF_Nota_Entrada_Detalhe::DBEdtModeloDocumentoExit(ui::Component*) {
    data::Query& r = Registro();
    // Passing through the edit while the record is only being viewed must not look anything up or
    // change a field.
    if (!editando(r)) return;
    const std::string modelo = r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString();
    if (modelo.empty()) {
        // 1.
        r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").SetAsString("");
        // Description and id are derived from the code, so an empty code empties both.
        r.FieldByName("ID_MODELO_DOCUMENTO_EFD").Clear();
    } else {
        // 2.
        const auto m = r.Session().query(
            "SELECT /*PRG #1754*/ Descricao, id_modelo_documento_efd FROM KORVA_fis.modelo_documento_efd WHERE codigo = :codigo",
            {{"codigo", modelo}});
        // An unknown code clears the derived fields and brings the data page forward before the
        // refusal, so the user sees the edit concerned. The lines after this block read the first
        // row, so they depend on recusaNoEdit not returning.
        if (m.empty()) {
            r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").SetAsString("");
            r.FieldByName("ID_MODELO_DOCUMENTO_EFD").Clear();
            PageControl1->SetActivePage(TabSheetDados);
            recusaNoEdit(DBEdtModeloDocumento, "Modelo do Documento inválido ou não cadastrado!");
        }
        r.FieldByName("DESCRICAO_MODELO_DOCUMENTO").SetValue(variante(m.rows[0][0]));
        r.FieldByName("ID_MODELO_DOCUMENTO_EFD").SetValue(variante(m.rows[0][1]));
        configuraNotaEnergia();
        // 3.
        if (modelo != v_codigo_modelo_documento_old) {
            // Models 57, 63 and 67 keep the transport tab, and NFeEstorno equal to 1 keeps it for
            // other models too. The freight fields are cleared only when one of those three models
            // is left: going from "57" to "55" hides the tab and clears them, while "01" to "55"
            // hides it and leaves them alone.
            if (!umDe(modelo, {"57", "63", "67"}) && NFeEstorno != 1) {
                tbsTransporte->TabVisible = false;
                if (umDe(v_codigo_modelo_documento_old, {"57", "63", "67"}))
                    for (const char* c : {"TIPO_FRETE", "CODIGO_MODALIDADE_TRANSPORTE", "DESCRICAO_MODALIDADE_TRANSP"})
                        r.FieldByName(c).Clear();
            } else {
                if (!tbsTransporte->TabVisible) tbsTransporte->TabVisible = true;
                // The freight-modality combo of the tab now shown offers the modalities even when the
                // category hid the tab as it applied (and so did not read them).
                if (!Q_ModalidadeFrete.Active()) Q_ModalidadeFrete.Open();
                aplicaModalidadeCategoria();
            }
            exibePageControlInferior();
        }
        // 4.
        if (AtualizaTransportadoraCte) AtualizaTransportadoraCte(*this);
        // Stored last, because step 3 compares against the previous code. The carrier hook also
        // has to come after step 3, since PropoeTransportadoraCte gives up when the transport tab
        // is hidden.
        v_codigo_modelo_documento_old = modelo;
    }
    // 5.
    ExibeChaveAcesso();
    exibeConsultaChaveAcesso();
    // With an access key present, the remembered key and the error flag are reset before the key's
    // exit handler runs, so the key is taken up again under the model just entered.
    if (PnConsultaChaveAcesso->Visible() && !r.FieldByName("CHAVE_ACESSO_NFE").AsString().empty()) {
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz_ = "N";
        DBEdit_ChaveAcessoNFeExit(DBEdit_ChaveAcessoNFe);
    }
    // For models other than 55, an empty one included, the flag ends as "N" whatever the handler
    // above left in it.
    if (modelo != "55") ErroChaveAcessoSefaz_ = "N";
}

// The carrier registered for the CT-e's partner, found by the partner's entity.
void TF_Nota_Entrada_Detalhe::PropoeTransportadoraCte() {
    // Proposes a carrier only for model 57 with the transport tab visible, and only when supplier
    // or customer differs from the remembered codes. A carrier the user chose therefore survives
    // leaving the model edit again with the same partner.
    data::Query& r = Registro();
    if (r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString() != "57" || !tbsTransporte->TabVisible) return;
    // 1.
    if (r.FieldByName("CODIGO_FORNECEDOR").AsFloat() == v_codigo_fornecedor_old &&
        r.FieldByName("CODIGO_CLIENTE").AsFloat() == v_codigo_cliente_old)
        return;
    // 2.
    const bool cliente = !vazio(r.FieldByName("CODIGO_CLIENTE"));
    // The customer takes precedence when both codes are filled. The query below picks its
    // subselect by the same flag, and both subselects use one parameter name, so a single value
    // serves either.
    const double parceiro = cliente ? r.FieldByName("CODIGO_CLIENTE").AsFloat() : chave(r.FieldByName("CODIGO_FORNECEDOR"));
    data::Field& transportadora = r.FieldByName("SEQUENCIAL_TRANSPORTADORA");
    const bool inserindo = r.State() == data::DataSetState::Insert;
    // 3.
    if (parceiro <= 0) {
        // Without a partner, a new invoice loses its carrier and carrier name, while an invoice
        // being edited keeps them. Either way the method ends here, without the exit handler at
        // the end.
        if (inserindo && !vazio(transportadora)) {
            transportadora.Clear();
            r.FieldByName("RAZAO_SOCIAL").Clear();
        }
        return;
    }
    // 4.
    const auto t = r.Session().query(
        std::string(" select t.sequencial_transportadora, t.razao_social, t.id_entidade\n"
                    "   from korva_ven.entidade e, korva_ven.transportadora t\n"
                    "  where t.id_entidade = e.id_entidade\n"
                    "    and e.id_entidade = ") +
            (cliente ? "(SELECT C.ID_ENTIDADE FROM KORVA_FIN.CLIENTE C WHERE C.CODIGO_CLIENTE = :codigo_parceiro)"
                     : "(SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :codigo_parceiro)") +
            "\n  order by t.sequencial_transportadora",
        {{"codigo_parceiro", parceiro}});
    // A partner with no registered carrier clears the current one without asking, when inserting
    // and when editing.
    if (t.empty()) {
        if (!vazio(transportadora)) transportadora.Clear();
    } else {
        // One entity may have several carriers; the query orders by number, so the lowest is
        // proposed: of 12 and 40, 12 is taken.
        const double proposta = t.rows[0][0].asDouble();
        const bool diferente = vazio(transportadora) || transportadora.AsFloat() != proposta;
        // On an existing invoice an empty carrier is filled silently, but replacing a different
        // one needs the user's consent; answering no keeps it. A new invoice takes the proposal
        // without a question.
        if (diferente && r.State() == data::DataSetState::Edit) {
            if (vazio(transportadora) ||
                ui::MessageDlg("Deseja alterar a Transportadora da aba de Transporte ?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) ==
                    ui::mrYes)
                transportadora.SetAsFloat(proposta);
        } else if (diferente && inserindo) {
            transportadora.SetAsFloat(proposta);
        }
    }
    // Runs the edit's own exit handling, because the field was written from code and the user
    // never left the edit. It also runs when the carrier stayed the same.
    DBEdit13Exit(DBEdit13);
}

}  // namespace invoices
