// The occurrences tab of the payable-title detail form: the list, the entry dialog with its catalogue
// look-up and complement masks, the checks before an occurrence is stored or removed (title-changing
// ones go last in, first out), the observation viewer, and the read-only cancelled settlements.
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"

#include <cmath>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables {

namespace {

// LeCatalogo reads these columns by position, so their order must not change without it. The NVL
// turns a null complement into 0, so that column can be read as a number.
const char* const kSqlCatalogo =
    "SELECT /*PRG #4044*/ tipo_complemento, descricao, campo_modificacao, NVL(complemento, 0) tem_complemento,\n"
    "       korva_fin.pkg_ocorrencia_pagar.permissao_usuario(id_ocorrencia_pagar) permissao\n"
    "  FROM korva_fin.ocorrencia_pagar\n"
    " WHERE id_ocorrencia_pagar = :id_ocorrencia_pagar";

const char* const kSemPermissaoExcluir = "Usuário não possui permissão para excluir a Ocorrência !";

// When existe is false the other members keep their defaults, and permissao 0 then looks like a
// refusal. Callers therefore test existe before they judge the permission.
struct Catalogo {
    bool existe = false;
    std::string tipo, descricao, campo;
    bool complemento = false;
    int permissao = 0;
};

Catalogo LeCatalogo(const data::Variant& id) {
    Catalogo c;
    // A null id is answered without a query and looks to the caller the same as an id not in the
    // catalogue.
    if (id.IsNull()) return c;
    db::ResultSet r = db::database("Data_Base").query(kSqlCatalogo, {{"id_ocorrencia_pagar", valor(id)}});
    if (r.rows.empty()) return c;
    const auto& l = r.rows.front();
    c.existe = true;
    c.tipo = l[0].isNull() ? "" : l[0].asString();
    c.descricao = l[1].isNull() ? "" : l[1].asString();
    c.campo = l[2].isNull() ? "" : l[2].asString();
    // Only a stored 1 means that the occurrence takes a complement; 0 and null both mean that it
    // does not.
    c.complemento = l[3].asDouble() == 1;
    c.permissao = int(l[4].asDouble());
    return c;
}

std::string usuario() { return shell::TrimTexto(shell::UsuarioBanco()); }

// The detail form reaches its dialogs through DialogoTituloPagar alone, and this class passes
// those calls on to the entry form. It owns the form through tela_, so the pointer given out by
// Tela is only lent and must not outlive this object.
class DialogoOcorrencia : public DialogoTituloPagar {
public:
    explicit DialogoOcorrencia(TF_Titulo_Pagar_Detalhe& detalhe)
        : tela_(ui::createForm<TF_Titulo_Pagar_Detalhe_Ocorrencia>(&ui::application(), detalhe)) {}
    ui::Form* Tela() override { return tela_.get(); }
    void NovoRegistro(data::Query& q) override { tela_->NovoRegistro(q); }
    void AlteraRegistro(data::Query& q) override { tela_->AlteraRegistro(q); }
    void ExcluiRegistro(data::Query& q) override { tela_->ExcluiRegistro(q); }

private:
    ui::Freed<TF_Titulo_Pagar_Detalhe_Ocorrencia> tela_;
};

}  // namespace

// Shared by the check on leaving the code field and the one before the post, so both refuse in the
// same words. The deletion has a message of its own, without the description.
std::string TextoSemPermissaoOcorrencia(const std::string& descricao) {
    return "Operação não permitida! Usuário: \"" + usuario() + "\", não tem permissão na oocorrencia a pagar: \"" + descricao +
           "\".  Por favor, verifique!";
}

// --- the entry dialog ---

TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe)
    : TF_DetailGrid2(owner, "TF_Titulo_Pagar_Detalhe_Ocorrencia"), detalhe_(detalhe) {
    SetName("F_Titulo_Pagar_Detalhe_Ocorrencia");
    SetCaption("Detalhes Ocorrências");
    // The dialog's fields are bound to the detail form's own data source, so the clerk edits the
    // current row of Q_HistoricoOcorrencia itself and there is no copy to hand back.
    data::DataSource* ds = &detalhe.DS_HistoricoOcorrencia;
    auto* Label1 = cria<ui::Label>(this, "Label1", this, "Data");
    AdrockDBDateTimeEdit1 = cria<ui::DBDateEdit>(this, "AdrockDBDateTimeEdit1", this);
    AdrockDBDateTimeEdit1->SetDataSource(ds);
    AdrockDBDateTimeEdit1->SetDataField("DATA");
    auto* Label2 = cria<ui::Label>(this, "Label2", this, "Ocorrência");
    DBEdit1 = cria<ui::DBEdit>(this, "DBEdit1", this);
    DBEdit1->SetDataSource(ds);
    DBEdit1->SetDataField("ID_OCORRENCIA_PAGAR");
    b_ocorrencia = cria<ui::SpeedButton>(this, "b_ocorrencia", this);
    DBText3 = cria<ui::DBText>(this, "DBText3", this);
    DBText3->SetDataSource(ds);
    DBText3->SetDataField("DESCRICAO_OCORRENCIA");
    auto* Label3 = cria<ui::Label>(this, "Label3", this, "Complemento");
    // Unlike the other edits, this one has no data source. What it accepts depends on the chosen
    // occurrence, and its text reaches COMPLEMENTO only through AdrockMaskEdit1Change.
    AdrockMaskEdit1 = cria<ui::MaskEdit>(this, "AdrockMaskEdit1", this);
    auto* Label4 = cria<ui::Label>(this, "Label4", this, "Observação");
    DBMemo1 = cria<ui::DBMemo>(this, "DBMemo1", this);
    DBMemo1->SetDataSource(ds);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->MaxLength = 1024;
    // Each label names the field beside it, so the clerk finds the field by its caption.
    Label1->FocusControl = AdrockDBDateTimeEdit1;
    Label2->FocusControl = DBEdit1;
    Label3->FocusControl = AdrockMaskEdit1;
    Label4->FocusControl = DBMemo1;

    OnShow = [this](ui::Component* s) { FormShow(s); };
    b_ocorrencia->OnClick = [this](ui::Component* s) { b_ocorrenciaClick(s); };
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { DBEdit1KeyDown(s, k, sh); };
    AdrockMaskEdit1->OnChange = [this](ui::Component* s) { AdrockMaskEdit1Change(s); };
    // B_NovoClick calls the base class's version itself, so the work behind the button in
    // TF_DetailGrid2 still takes place.
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShow(ui::Component* sender) {
    FirstTabField = AdrockDBDateTimeEdit1;
    TF_DetailGrid2::FormShow(sender);
    data::Query& h = detalhe_.Q_HistoricoOcorrencia;
    // The floor drops the time of day: 45123.75 becomes 45123. The date is set for a row being
    // altered as well as for a new one, and since the edit is disabled next, the clerk cannot
    // choose another.
    if (emEdicao(h)) h.FieldByName("DATA").SetAsDateTime(data::DateTime{std::floor(shell::DataHoraServidor())});
    AdrockDBDateTimeEdit1->SetEnabled(false);
    // The form object may be shown again and again, so a mask and text left by the last occurrence
    // are removed. The mask goes first, so that the emptied text is not shaped by it.
    AdrockMaskEdit1->SetEditMask("");
    AdrockMaskEdit1->SetText("");
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick(ui::Component*) {
    focaSePuder(DBEdit1);
    shell::forms::TF_PesquisaGlobal* p = shell::forms::F_PesquisaGlobal;
    if (!p) return;
    p->Query.Close();
    // The list offers only occurrences this user may use. A code typed by hand does not pass
    // through this filter, which is why DBEdit1Exit and the check before the post look at the
    // permission again.
    p->Query.SQL().SetText(
        "SELECT /*PRG #4044*/ descricao \"Descrição\", id_ocorrencia_pagar \"Código\"\n"
        "  FROM korva_fin.ocorrencia_pagar\n"
        " WHERE descricao LIKE :wordsearch\n"
        "   AND korva_fin.pkg_ocorrencia_pagar.permissao_usuario(id_ocorrencia_pagar) = 1");
    // The second column, the code, is what the search gives back; the description is there to be
    // searched and shown.
    p->ResultField = 2;
    p->WordSearch = true;
    const data::Variant r = p->Open();
    if (r.IsNull()) return;
    data::Query& h = detalhe_.Q_HistoricoOcorrencia;
    // The row may be merely browsed at this point, and the code can be written only to a row in
    // edit or insert state.
    if (!emEdicao(h)) h.Edit();
    h.FieldByName("ID_OCORRENCIA_PAGAR").SetValue(r);
    // Writing the field does not make the clerk leave the edit, so the exit handler is called by
    // hand to fill in the description and prepare the complement.
    DBEdit1Exit(DBEdit1);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1KeyDown(ui::Component*, int& key, unsigned) {
    // The key works only while the button is enabled, so it opens nothing that a click could not.
    if (key == 114 && b_ocorrencia->Enabled()) b_ocorrencia->Click();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit(ui::Component*) {
    data::Query& h = detalhe_.Q_HistoricoOcorrencia;
    // Moving through the dialog with a row that is not being edited must not write to it.
    if (!emEdicao(h)) return;
    const Catalogo c = LeCatalogo(h.FieldByName("ID_OCORRENCIA_PAGAR").Value());
    if (c.existe) {
        data::Field& complemento = h.FieldByName("COMPLEMENTO");
        // A mask left on the field by an earlier occurrence would otherwise shape this one's
        // complement.
        complemento.EditMask.clear();
        // The refusal leaves before the description is written, so the name of a forbidden
        // occurrence does not appear beside its code.
        if (c.permissao == 0) {
            ui::MessageDlg(TextoSemPermissaoOcorrencia(c.descricao), ui::mtError, {ui::mbOK});
            ativaSePuder(*this, DBEdit1);
            ui::Abort();
        }
        if (!c.complemento) {
            // Q_HistoricoOcorrenciaBeforePost refuses an empty complement, so an occurrence that
            // takes none is given "." as a filler and its edit is closed to typing.
            complemento.SetAsString(".");
            AdrockMaskEdit1->SetEnabled(false);
            AdrockMaskEdit1->Color_ = ui::clMenu;
        } else {
            AdrockMaskEdit1->SetEnabled(true);
            AdrockMaskEdit1->Color_ = ui::clWhite;
            // The catalogue's type decides the entry: D asks for a date through the mask, C takes
            // free text, and V takes nothing from the clerk and stores the filler.
            if (c.tipo == "D") {
                AdrockMaskEdit1->SetEditMask("!99/99/0000;0;");
            } else if (c.tipo == "C") {
                AdrockMaskEdit1->SetEditMask("");
                data::Query& t = detalhe_.Browse().Q_TituloPagar;
                // Code U starts from the title's present number and R from its bank number, so the
                // clerk corrects the old value instead of typing a new one. G leaves nothing to
                // type. These branches fill the edit, not the field; AdrockMaskEdit1Change carries
                // the text over.
                if (c.campo == "U") {
                    AdrockMaskEdit1->SetText(t.FieldByName("NUMERO_TITULO").AsString());
                } else if (c.campo == "R") {
                    AdrockMaskEdit1->SetText(t.FieldByName("NUMERO_TITULO_BANCO").AsString());
                } else if (c.campo == "G") {
                    AdrockMaskEdit1->SetText(".");
                    AdrockMaskEdit1->SetEnabled(false);
                    AdrockMaskEdit1->Color_ = ui::clBtnFace;
                }
            } else if (c.tipo == "V") {
                complemento.SetAsString(".");
                AdrockMaskEdit1->SetEnabled(false);
            }
        }
    }
    // This also runs for an unknown code, whose empty description clears the one left by the code
    // before it.
    h.FieldByName("DESCRICAO_OCORRENCIA").SetAsString(c.descricao);
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::AdrockMaskEdit1Change(ui::Component*) {
    data::Query& h = detalhe_.Q_HistoricoOcorrencia;
    // FormShow empties the edit whatever state the row is in, so a change can arrive when the row
    // may not be written.
    if (!emEdicao(h)) return;
    h.FieldByName("COMPLEMENTO").SetAsString(AdrockMaskEdit1->Text());
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClick(ui::Component* sender) {
    // The focus moves before the base class starts the new row, so that entry begins at the
    // occurrence code.
    focaSePuder(DBEdit1);
    TF_DetailGrid2::B_NovoClick(sender);
}

// --- the observation viewer ---

TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia(ui::Component* owner)
    : TF_Single_Form(owner, "TF_Titulo_Pagar_Ocorrencia") {
    SetName("F_Titulo_Pagar_Ocorrencia");
    SetCaption("Observação");
    mObservacao = cria<ui::Memo>(this, "mObservacao", this);
    mObservacao->ReadOnly = true;
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
}

void TF_Titulo_Pagar_Ocorrencia::FormCreate(ui::Component* sender) {
    TF_Single_Form::FormCreate(sender);
    // The memo is emptied when the form is created, so its text has to be set afterwards, as
    // DBGrid4CellClick does.
    mObservacao->Clear();
}

// --- the detail form's tab ---

void TF_Titulo_Pagar_Detalhe::ReabreOcorrencias() {
    // A new parameter value takes effect only when the query is opened again, so it is closed
    // first.
    Q_HistoricoOcorrencia.Close();
    Q_HistoricoOcorrencia.ParamByName("sequencial_titulo_pagar")
        .SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_HistoricoOcorrencia.Open();
}

void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    // The title is reloaded after the dialog, and changes still pending would be lost; a new title
    // must also exist before an occurrence can refer to it. A title already settled is not saved
    // here, unless it is still being inserted.
    if ((t.FieldByName("DATA_BAIXA").IsNull() && t.State() == data::DataSetState::Edit) ||
        t.State() == data::DataSetState::Insert) {
        Grava();
        t.Edit();
    }
    Dialogo(DialogoTitulo::Ocorrencia)->NovoRegistro(Q_HistoricoOcorrencia);
    // An occurrence can change the title in the database, so the title is read again, put back
    // into edit, and the list opened anew to show the added row.
    RecarregaTitulo();
    if (!emEdicao(t)) t.Edit();
    ReabreOcorrencias();
}

void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick(ui::Component*) {
    data::Query& t = browse_.Q_TituloPagar;
    data::Query& h = Q_HistoricoOcorrencia;
    if (!h.Active() || h.IsEmpty()) return;
    // Two rights are read at once: the employee's general right to delete occurrences, and the
    // right to this particular one. They are tested in that order, each with its own message.
    db::ResultSet r = db::database("Data_Base")
                          .query("SELECT /*PRG #4044*/ NVL(PERMITE_EXCLUIR_OCORRENCIA, 0) PERMITE_EXCLUIR_OCORRENCIA,\n"
                                 "       KORVA_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO(:ID_OCORRENCIA_PAGAR) PERMISSAO\n"
                                 "  FROM KORVA_RH.FUNCIONARIO\n"
                                 " WHERE USERNAME = TRIM(USER)",
                                 {{"ID_OCORRENCIA_PAGAR", valor(h.FieldByName("ID_OCORRENCIA_PAGAR").Value())}});
    // A database user with no employee row has no right to delete, just like one whose flag is 0.
    if (r.rows.empty() || r.rows.front()[0].asDouble() == 0) {
        ui::MessageDlg(kSemPermissaoExcluir, ui::mtInformation, {ui::mbOK});
        return;
    }
    if (r.rows.front()[1].asDouble() == 0) {
        ui::MessageDlg("Operação não permitida! Usuário: \"" + usuario() +
                           "\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!",
                       ui::mtError, {ui::mbOK});
        return;
    }
    if (t.FieldByName("DATA_BAIXA").IsNull() && t.State() == data::DataSetState::Edit) {
        Grava();
        t.Edit();
    }
    // A null here must not block the deletion, so only a positive number marks an occurrence that
    // belongs to the logistics screen.
    const double logistica = num(h.FieldByName("ID_OCORRENCIA_LOGISTICA").Value());
    if (logistica > 0) {
        ui::MessageDlg("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (" + db::oracleNumberText(logistica) +
                           "). Por favor, efetue a exclusão pela tela de Ocorrência de Logística.",
                       ui::mtInformation, {ui::mbOK});
        return;
    }
    // What remains to be checked, the automatic origin and the order of creation, is in
    // Q_HistoricoOcorrenciaBeforeDelete.
    Dialogo(DialogoTitulo::Ocorrencia)->ExcluiRegistro(h);
    RecarregaTitulo();
    if (!emEdicao(t)) t.Edit();
}

void TF_Titulo_Pagar_Detalhe::Adiciona2Click(ui::Component* sender) {
    // The menu item calls the handler directly, so it has to respect the button's state itself;
    // Exclui2Click does the same for the deletion.
    if (b_add_ocorrencia->Enabled()) b_add_ocorrenciaClick(sender);
}

void TF_Titulo_Pagar_Detalhe::Exclui2Click(ui::Component* sender) {
    if (b_del_ocorrencia->Enabled()) b_del_ocorrenciaClick(sender);
}

void TF_Titulo_Pagar_Detalhe::DBGrid4CellClick(int Column) {
    data::Query& h = Q_HistoricoOcorrencia;
    // Only a click in column 4 opens the viewer, and only when there is a row to read from.
    if (Column != 4 || !h.Active() || h.IsEmpty()) return;
    const std::string observacao = h.FieldByName("OBSERVACAO_MOSTRAR").AsString();
    if (observacao.empty()) return;
    ui::Freed<TF_Titulo_Pagar_Ocorrencia> visor(ui::createForm<TF_Titulo_Pagar_Ocorrencia>(&ui::application()));
    visor->mObservacao->SetText(observacao);
    visor->ShowModal();
    // Only a browsed row is put into edit; one already being edited or inserted is left as it is.
    if (h.State() == data::DataSetState::Browse) h.Edit();
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert(data::DataSet& ds) {
    ds.FieldByName("ID_HISTORICO_OCORRENCIA").SetAsFloat(shell::ProximoSequencial("korva_fin.sq_historico_ocorrencia"));
    ds.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    ds.FieldByName("USUARIO").SetAsString(usuario());
    // The server's clock is read once, so DATA is the very day of DATA_CRIACAO even around
    // midnight. DATA_CRIACAO keeps the time of day because the deletion order depends on it.
    const double agora = shell::DataHoraServidor();
    ds.FieldByName("DATA").SetAsDateTime(data::DateTime{std::floor(agora)});
    ds.FieldByName("DATA_CRIACAO").SetAsDateTime(data::DateTime{agora});
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost(data::DataSet& ds) {
    auto* dialogo = dynamic_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia*>(
        Dialogo(DialogoTitulo::Ocorrencia) ? Dialogo(DialogoTitulo::Ocorrencia)->Tela() : nullptr);
    // The row can also be posted without the entry dialog, and then there is no edit to focus.
    const auto focaOcorrencia = [dialogo] {
        if (dialogo) focaSePuder(dialogo->DBEdit1);
    };
    // The permission is read again here, so a code that reached the row without DBEdit1Exit
    // running is checked too. An id missing from the catalogue is not refused by this test.
    const Catalogo c = LeCatalogo(ds.FieldByName("ID_OCORRENCIA_PAGAR").Value());
    if (c.existe && c.permissao == 0) {
        ui::MessageDlg(TextoSemPermissaoOcorrencia(c.descricao), ui::mtError, {ui::mbOK});
        focaOcorrencia();
        ui::Abort();
    }
    // Occurrences without a complement already hold "." from DBEdit1Exit, so an empty text here
    // means that the clerk still owes one.
    if (ds.FieldByName("COMPLEMENTO").AsString().empty()) {
        ui::MessageDlg("Por Favor informe o Complemento!", ui::mtWarning, {ui::mbOK});
        focaOcorrencia();
        ui::Abort();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete(data::DataSet& ds) {
    // rfind from position 0 compared with 0 tests whether the note begins with "(CVF)". All three
    // conditions must hold: a note with that prefix but another origin can still be deleted.
    if (!ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull() && ds.FieldByName("ORIGEM").AsString() == "A" &&
        ds.FieldByName("OBSERVACAO").AsString().rfind("(CVF)", 0) == 0)
        recusa("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo. Por favor "
               "verifique.",
               ui::mtError);
    const db::Value atualiza = db::database("Data_Base")
                                   .scalar("SELECT ATUALIZA_TITULO FROM KORVA_FIN.OCORRENCIA_PAGAR WHERE ID_OCORRENCIA_PAGAR = :id",
                                           {{"id", valor(ds.FieldByName("ID_OCORRENCIA_PAGAR").Value())}});
    // Occurrences that do not update the title may be deleted in any order, so the check ends here
    // for them.
    if (atualiza.isNull() || atualiza.asDouble() != 1) return;
    // Only title-updating occurrences count. With such rows created at 10:00 and 11:00 and a plain
    // one at 12:00, the 11:00 row must go first, then the 10:00 one; the 12:00 row plays no part.
    const db::Value ultima =
        db::database("Data_Base")
            .scalar("SELECT /*PRG #4044*/ MAX(h.data_criacao) ult_data_criacao\n"
                    "  FROM korva_fin.historico_ocorrencia h, korva_fin.ocorrencia_pagar o\n"
                    " WHERE h.sequencial_titulo_pagar = :sequencial_titulo_pagar\n"
                    "   AND o.id_ocorrencia_pagar = h.id_ocorrencia_pagar\n"
                    "   AND o.atualiza_titulo = 1",
                    {{"sequencial_titulo_pagar", valor(ds.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value())}});
    if (ultima.isNull()) return;
    const data::Variant minha = ds.FieldByName("DATA_CRIACAO").Value();
    // The times are day counts held as doubles, so equality is taken within 1e-9 of a day, under a
    // tenth of a millisecond. A row without a creation time cannot be shown to be the last and is
    // refused.
    if (minha.IsNull() || std::fabs(ultima.asDateTime() - minha.AsFloat()) > 1e-9)
        recusa("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas de acordo "
               "com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída.",
               ui::mtError);
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoCancelamentoAfterOpen(data::DataSet& ds) {
    // The format is set only if the query has the field, and it changes how the value is shown,
    // not what is stored.
    if (data::Field* f = ds.FindField("VALOR")) f->DisplayFormat = "##,###,##0.00";
}

// This has to run before the tab's add and delete buttons are used, since both go straight to the
// occurrence dialog. The factory builds each dialog for the detail form it is given and passes its
// ownership to the caller.
void InstalaOcorrencia() {
    InstalaFabricaDialogoTitulo(DialogoTitulo::Ocorrencia, [](DialogoTitulo, TF_Titulo_Pagar_Detalhe& detalhe) {
        return std::unique_ptr<DialogoTituloPagar>(new DialogoOcorrencia(detalhe));
    });
}

}  // namespace payables
