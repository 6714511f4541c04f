// The document-server printer each user prints through: the preference row of
// KORVA.USUARIO_PREFERENCIAS, the tick box "Utilizar Gerenciador eDoc" with the printer list, the save
// when the manager closes and the printer line of the document texts.
#include <optional>
#include <string>

#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/print/MontagemImpressao.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

namespace {

// Activity is tested first, so a closed query answers false and IsEmpty is asked only of an open
// one.
bool temLinha(data::Query& q) { return q.Active() && !q.IsEmpty(); }

// A missing column and a null both count as 0, so callers compare plain numbers.
int utiliza(data::Query& q) {
    const data::Field* f = q.FindField("UTILIZA_IMPRESSAO_EDOC");
    return f == nullptr || f->IsNull() ? 0 : int(f->AsInteger());
}

}  // namespace

// Leaves the query in insert or edit state on purpose: the tick box and printer list handlers
// write their fields only outside Browse, and salvarPreferenciasImpressao posts the row later.
void TF_eDoc::carregarPreferenciasImpressao() {
    ComboBoxImpressoras->Items.clear();
    ComboBoxImpressoras->SetItemIndex(-1);
    // MAX returns one row even when no employee matches the database user; its null then becomes
    // id 0. With several matches the highest id wins.
    const db::Value entidade = db::database("Data_Base").scalar(
        "SELECT MAX(ID_ENTIDADE) FROM KORVA_RH.FUNCIONARIO WHERE UPPER(USERNAME) = UPPER(TRIM(USER))");
    idEntidadeUsuario = entidade.isNull() ? 0 : entidade.asInt();
    Q_UsuarioPreferencias.Close();
    Q_UsuarioPreferencias.ParamByName("ID_ENTIDADE").SetValue(data::Variant(idEntidadeUsuario));
    Q_UsuarioPreferencias.Open();
    // Both answers are taken before Append or Edit, because an appended row would hide whether a
    // stored one existed.
    const bool semLinha = Q_UsuarioPreferencias.IsEmpty();
    const int usa = semLinha ? 0 : utiliza(Q_UsuarioPreferencias);
    if (semLinha)
        Q_UsuarioPreferencias.Append();
    else
        Q_UsuarioPreferencias.Edit();
    if (semLinha || usa == 0) {
        CheckUtilizaImpressaoEdoc->SetChecked(false);
        ComboBoxImpressoras->SetVisible(false);
    } else if (CheckUtilizaImpressaoEdoc->Checked()) {
        // A box already ticked has no state to change, so the handler is called directly to refill
        // the list.
        CheckUtilizaImpressaoEdocClick(CheckUtilizaImpressaoEdoc);
    } else {
        CheckUtilizaImpressaoEdoc->SetChecked(true);
    }
}

// The controls follow the tick in any state, while the flag is written only when the row is being
// inserted or edited.
void TF_eDoc::CheckUtilizaImpressaoEdocClick(ui::Component*) {
    const bool emEdicao = Q_UsuarioPreferencias.Active() && Q_UsuarioPreferencias.State() != data::DataSetState::Browse;
    if (CheckUtilizaImpressaoEdoc->Checked()) {
        ComboBoxImpressoras->SetVisible(true);
        if (emEdicao) Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(1);
        // The parameters are opened once, for the company of the active tab's current row; without
        // such a row they stay closed and the client's own list is used below.
        if (!Q_Parametros.Active() && queryAtiva() && queryAtiva()->Active() && !queryAtiva()->IsEmpty()) {
            Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(queryAtiva()->FieldByName("CODIGO_EMPRESA").Value());
            Q_Parametros.Open();
        }
        const std::string lista =
            temLinha(Q_Parametros) ? Q_Parametros.FieldByName("IMPRESSORAS_EDOC").AsString() : cliente().parametros().impressoras_edoc;
        const data::Field* impressora = Q_UsuarioPreferencias.FindField("IMPRESSORA");
        carregarImpressorasEDoc(lista, impressora == nullptr || impressora->IsNull() ? "" : impressora->AsString());
    } else {
        ComboBoxImpressoras->Items.clear();
        ComboBoxImpressoras->SetItemIndex(-1);
        ComboBoxImpressoras->SetVisible(false);
        // Only the flag changes here; the stored printer name is cleared when the form saves.
        if (emEdicao) Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(0);
    }
}

void TF_eDoc::ComboBoxImpressorasCloseUp(ui::Component*) {
    if (Q_UsuarioPreferencias.Active() && Q_UsuarioPreferencias.State() != data::DataSetState::Browse)
        Q_UsuarioPreferencias.FieldByName("IMPRESSORA").SetAsString(ComboBoxImpressoras->Text());
}

// Does nothing if the preferences were never loaded. A row still in insert or edit state is
// continued as it stands.
void TF_eDoc::salvarPreferenciasImpressao() {
    if (!Q_UsuarioPreferencias.Active()) return;
    // A posted row is back in Browse, where fields cannot be written, so a further save reopens it
    // by Append or Edit.
    if (Q_UsuarioPreferencias.IsEmpty() && Q_UsuarioPreferencias.State() == data::DataSetState::Browse)
        Q_UsuarioPreferencias.Append();
    else if (Q_UsuarioPreferencias.State() == data::DataSetState::Browse)
        Q_UsuarioPreferencias.Edit();
    if (CheckUtilizaImpressaoEdoc->Checked()) {
        Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(1);
        // An empty combo text keeps the printer already in the row, so a list that came back empty
        // does not erase it.
        if (!ComboBoxImpressoras->Text().empty())
            Q_UsuarioPreferencias.FieldByName("IMPRESSORA").SetAsString(ComboBoxImpressoras->Text());
    } else {
        Q_UsuarioPreferencias.FieldByName("UTILIZA_IMPRESSAO_EDOC").SetAsInteger(0);
        Q_UsuarioPreferencias.FieldByName("IMPRESSORA").SetValue(data::Variant());
    }
    // The load sets only the query parameter, so a new row gets its owner here.
    Q_UsuarioPreferencias.FieldByName("ID_ENTIDADE").SetValue(data::Variant(idEntidadeUsuario));
    Q_UsuarioPreferencias.Post();
}

// The save comes first; if it throws, the progress text is not cleared.
void TF_eDoc::FormClose(ui::Component*, ui::CloseAction&) {
    salvarPreferenciasImpressao();
    RichProgresso->Clear();
}

// Index 0 counts as no printer, just like -1: index 0 gives an empty text, index 2 gives the text
// shown.
std::string TF_eDoc::impressoraEdocSelecionada() {
    if (!CheckUtilizaImpressaoEdoc->Checked() || ComboBoxImpressoras->ItemIndex() <= 0) return "";
    return ComboBoxImpressoras->Text();
}

// A row still being inserted counts as no preference, but one in edit does count, so a printer
// picked before the save is used. With the flag at 1, list index 0 adds no line; index 2 adds the
// name held in the row, not the combo text.
void TF_eDoc::incluirImpressoraTX2(TNFe& NFe) {
    if (!temLinha(Q_UsuarioPreferencias) || Q_UsuarioPreferencias.State() == data::DataSetState::Insert) return;
    const int usa = utiliza(Q_UsuarioPreferencias);
    if (usa == 0) return;
    if (usa == 1 && ComboBoxImpressoras->ItemIndex() <= 0) return;
    const data::Field& f = Q_UsuarioPreferencias.FieldByName("IMPRESSORA");
    // Folded to one line like every TX2 value, so a stored name never adds a line of its own.
    NFe.NFe.push_back(tx2::linhaTX2("IMPRESSORA", f.IsNull() ? "" : f.AsString()));
}

}  // namespace edoc::manager

namespace edoc::impressao {

using manager::TF_eDoc;

void montarPreferencias(TF_eDoc& f) {
    f.CheckUtilizaImpressaoEdoc = ui::make<ui::CheckBox>(&f, "CheckUtilizaImpressaoEdoc", f.GroupBoxEdoc);
    f.CheckUtilizaImpressaoEdoc->SetCaption("Utilizar Gerenciador eDoc");
    f.CheckUtilizaImpressaoEdoc->OnClick = [&f](ui::Component* s) { f.CheckUtilizaImpressaoEdocClick(s); };
    f.ComboBoxImpressoras->OnCloseUp = [&f](ui::Component* s) { f.ComboBoxImpressorasCloseUp(s); };

    f.Q_UsuarioPreferencias.SQL().SetText(
        "SELECT ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE"
        " FROM KORVA.USUARIO_PREFERENCIAS WHERE ID_ENTIDADE = :ID_ENTIDADE");
    // OLD_ binds the id as it was read. The owner is not in the SET list, so an update cannot move
    // a row to another employee.
    f.UPD_UsuarioPreferencias.ModifySQL.Add(
        "UPDATE KORVA.USUARIO_PREFERENCIAS SET UTILIZA_IMPRESSAO_EDOC = :UTILIZA_IMPRESSAO_EDOC,"
        " IMPRESSORA = :IMPRESSORA WHERE ID_USUARIO_PREFERENCIAS = :OLD_ID_USUARIO_PREFERENCIAS");
    f.UPD_UsuarioPreferencias.InsertSQL.Add(
        "INSERT INTO KORVA.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA,"
        " ID_ENTIDADE) VALUES (:ID_USUARIO_PREFERENCIAS, :UTILIZA_IMPRESSAO_EDOC, :IMPRESSORA, :ID_ENTIDADE)");
    // With cached updates a Post stays in memory until ApplyUpdates runs the statements above,
    // which is why AfterPost is needed.
    f.Q_UsuarioPreferencias.CachedUpdates = true;
    f.Q_UsuarioPreferencias.UpdateObject = &f.UPD_UsuarioPreferencias;
    // A new row takes its id from the sequence as the insert starts; a post is applied and committed
    // at once.
    f.Q_UsuarioPreferencias.AfterInsert = [](data::DataSet& d) {
        d.FieldByName("ID_USUARIO_PREFERENCIAS")
            .SetValue(data::Variant(shell::ProximoSequencial("KORVA.SQ_USUARIO_PREFERENCIAS")));
    };
    f.Q_UsuarioPreferencias.AfterPost = [](data::DataSet& d) {
        db::Session& s = db::database("Data_Base");
        // A transaction already open belongs to the caller, who then commits or rolls it back.
        const bool propria = !s.inTransaction();
        if (propria) s.startTransaction();
        try {
            d.ApplyUpdates();
            if (propria) s.commit();
        } catch (...) {
            if (propria && s.inTransaction()) s.rollback();
            throw;
        }
        // Drops the applied changes from the cache so they are not sent again; a failed apply
        // never gets here.
        d.CommitUpdates();
    };

    // The earlier handler is copied first; reading f.OnClose inside the new one would make it call
    // itself.
    auto fechar = f.OnClose;
    f.OnClose = [&f, fechar](ui::Component* s, ui::CloseAction& a) {
        if (fechar) fechar(s, a);
        f.FormClose(s, a);
    };
}

void registraImpressao() {
    manager::Ganchos& g = manager::ganchos();
    g.carregarPreferenciasImpressao = [](TF_eDoc& f) { f.carregarPreferenciasImpressao(); };
    g.preferenciaImpressora = []() -> std::optional<manager::PreferenciaImpressora> {
        TF_eDoc* f = manager::F_eDoc;
        // The form is looked up at each call, and no form, no row or an unsaved insert all answer
        // "no preference" instead of a zero flag.
        if (f == nullptr || !manager::temLinha(f->Q_UsuarioPreferencias) ||
            f->Q_UsuarioPreferencias.State() == data::DataSetState::Insert)
            return std::nullopt;
        manager::PreferenciaImpressora p;
        p.utiliza_impressao_edoc = manager::utiliza(f->Q_UsuarioPreferencias);
        const data::Field& i = f->Q_UsuarioPreferencias.FieldByName("IMPRESSORA");
        p.impressora = i.IsNull() ? "" : i.AsString();
        return p;
    };
    g.existeApuracaoFechadaCompraGado = [](double ordem) {
        return manager::F_eDoc != nullptr && manager::F_eDoc->existeApuracaoFechadaCompraGado(int(ordem));
    };
}

}  // namespace edoc::impressao
