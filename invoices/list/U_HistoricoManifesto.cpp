#include "invoices/list/U_HistoricoManifesto.h"

#include "invoices/rules/CriaControle.h"
#include "invoices/list/U_Nota_Entrada_Novo_Sql.h"

namespace invoices {

TF_HistoricoManifesto* F_HistoricoManifesto = nullptr;

namespace {
std::string historicoSql() {
    // The id breaks ties of events recorded in the same second, so the latest stays on top. An event the
    // authority refused is listed with the others, said refused beside its name.
    return "SELECT /*PRG #2105*/ H.*, " + sql::DecodeEvento("H.EVENTO") +
           " || DECODE(SUBSTR(H.WEBSERVICE_RETORNO, 1, 9), 'REJEITADA', ' (rejeitado)', NULL) DESCR_EVENTO\n"
           "FROM KORVA_NFE.HISTORICO_MANIFESTO H\n"
           "WHERE H.CHAVE_ACESSO = :chave\n"
           "ORDER BY H.DATA_EVENTO DESC, H.ID_HISTORICO_MANIFESTO DESC";
}

}  // namespace

TF_HistoricoManifesto::TF_HistoricoManifesto(ui::Component* owner) : TF_DetailGrid5(owner, "TF_HistoricoManifesto") {
    SetName("F_HistoricoManifesto");
    SetCaption("Histórico de Manifestação do Destinatário");
    B_Novo->SetVisible(false);
    Novo1->Visible = false;
    B_Grava->SetCaption("&Sincronizar");
    B_Grava->Hint = "Envia Ciencia da Operação para verificar situação da nota";
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };

    Q_Historico.SQL().SetText(historicoSql());
    DS_Historico.SetDataSet(&Q_Historico);

    grd_Historico = ui::make<ui::DBGrid>(this, "grd_Historico", this);
    grd_Historico->Columns = {colunaGrade("Chave", "CHAVE_ACESSO"),      colunaGrade("Evento", "DESCR_EVENTO"),
                              colunaGrade("Data Evento", "DATA_EVENTO"), colunaGrade("", "EVENTO", false),
                              colunaGrade("Usuário", "USUARIO"),         colunaGrade("Justificativa", "JUSTIFICATIVA")};
    // Only the justification is typed here, and each one is written as soon as its cell is left.
    for (ui::GridColumn& c : grd_Historico->Columns) {
        c.ReadOnly = c.FieldName != "JUSTIFICATIVA";
        if (c.FieldName == "JUSTIFICATIVA") {
            c.Properties.Kind = ui::CellEditorKind::Memo;
        }
    }
    grd_Historico->SetDataSource(&DS_Historico);
    Upd_Historico.ModifySQL.SetText(
        "UPDATE KORVA_NFE.HISTORICO_MANIFESTO SET JUSTIFICATIVA = :JUSTIFICATIVA"
        " WHERE ID_HISTORICO_MANIFESTO = :OLD_ID_HISTORICO_MANIFESTO");
    Q_Historico.UpdateObject = &Upd_Historico;

    lbRetorno = ui::make<ui::Label>(this, "lbRetorno", this);
    lbRetorno->SetCaption("   Retorno Web Service");
    mmRetorno = ui::make<ui::DBMemo>(this, "mmRetorno", this);
    mmRetorno->SetDataSource(&DS_Historico);
    mmRetorno->SetDataField("WEBSERVICE_RETORNO");
    mmRetorno->MaxLength = 512;
    mmRetorno->ReadOnly = true;
    if (!F_HistoricoManifesto) F_HistoricoManifesto = this;
}

TF_HistoricoManifesto::~TF_HistoricoManifesto() {
    if (F_HistoricoManifesto == this) F_HistoricoManifesto = nullptr;
}

void TF_HistoricoManifesto::AbreHistorico() {
    Q_Historico.Close();
    Q_Historico.ParamByName("chave").SetAsString(chave);
    Q_Historico.Open();
    // The typed justification is written as soon as the cell gives it to the field.
    Q_Historico.FieldByName("JUSTIFICATIVA").OnChange = [this](data::Field&) {
        if (Q_Historico.State() == data::DataSetState::Edit) Q_Historico.Post();
    };
}

void TF_HistoricoManifesto::B_GravaClick(ui::Component*) { AbreHistorico(); }

}  // namespace invoices
