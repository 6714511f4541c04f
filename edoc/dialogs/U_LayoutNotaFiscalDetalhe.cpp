/*
 * Builds the report of an invoice layout from its stored template and runs the designer on it.
 * B_AbrirArquivoClick sees that the layout is saved and named, then DesignReport calls LoadReport,
 * which works in a fixed order: an empty report, the old pipelines removed, queries and pipelines
 * made afresh, and last the template found by its description. CurrentReport, Cabecalho and
 * Pipelines are shared by these steps and by the designer session built on them. DesignerClose
 * asks about unsaved work, and ppQ_ReportsAfterPost commits what a save has posted.
 */
#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"

#include "edoc/manager/U_eDoc.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::dialogs {

namespace {

// AtualizaQuerysReport pairs these names with data sources by position, and DestroiFonteDados
// removes the pipelines by the same names, so the order and both uses must change together.
constexpr const char* kPipelines[] = {"RBpp_NotaFiscal", "RBpp_ItemNota", "RBpp_Imprime_Comprovante_Retencao"};

bool emEdicao(const data::DataSet* ds) {
    return ds && (ds->State() == data::DataSetState::Edit || ds->State() == data::DataSetState::Insert);
}

// The text is set first because the parameters of destino come from it. Only names and types are
// copied, not values, and the loop stops at the shorter of the two lists.
void copiaConsulta(data::Query& origem, data::Query& destino) {
    destino.SQL().Clear();
    destino.SQL().SetText(origem.SQL().Text());
    data::Params& de = origem.GetParams();
    data::Params& para = destino.GetParams();
    for (int i = 0; i < de.Count() && i < para.Count(); ++i) {
        para[i].Name = de[i].Name;
        para[i].DataType = de[i].DataType;
    }
}

}  // namespace

// The cached record source wraps the dataset of the previous data source, so it is dropped and
// Source() builds another on demand.
void TppDBPipeline::SetDataSource(data::DataSource* ds) {
    ds_ = ds;
    fonte_.reset();
}

// Opens the dataset if needed and wraps it once; later calls return the same object, which this
// component owns. AtualizaQuerysReport calls it while registering the pipelines, so the queries
// are opened there.
print::RecordSource& TppDBPipeline::Source() {
    data::DataSet* d = ds_ ? ds_->GetDataSet() : nullptr;
    if (!d) throw ui::Error("O pipeline " + Name() + " não tem dados");
    if (!d->Active()) d->Open();
    if (!fonte_) fonte_ = std::make_unique<print::DataSetSource>(*d);
    return *fonte_;
}

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(ui::Component* owner, data::DataSource& dsLayout)
    : TF_DetailGrid5(owner, "TF_LayoutNotaFiscalDetalhe"), dsLayout_(dsLayout) {
    SetName("F_LayoutNotaFiscalDetalhe");
    SetCaption("Detalhes Layout Nota Fiscal");
    auto* lblCodigo = ui::make<ui::Label>(this, "LabelCodigo", this);
    lblCodigo->SetCaption("Código");
    lblCodigo->Font_.color = ui::clNavy;
    lblCodigo->Font_.bold = true;
    DBTextCodigo = ui::make<ui::DBText>(this, "DBTextCodigo", this);
    DBTextCodigo->SetDataSource(&dsLayout_);
    DBTextCodigo->SetDataField("ID_LAYOUT_NOTA_FISCAL");
    auto* lblDescricao = ui::make<ui::Label>(this, "LabelDescricao", this);
    lblDescricao->SetCaption("Descrição");
    DBEditDescricao = ui::make<ui::DBEdit>(this, "DBEditDescricao", this);
    DBEditDescricao->SetDataSource(&dsLayout_);
    DBEditDescricao->SetDataField("DESCRICAO");
    DBEditDescricao->CharCase_ = ui::ecUpperCase;
    lblDescricao->FocusControl = DBEditDescricao;
    GroupBoxLayout = ui::make<ui::GroupBox>(this, "GroupBoxLayout", this);
    GroupBoxLayout->SetCaption("Layout");
    B_AbrirArquivo = ui::make<ui::Button>(this, "B_AbrirArquivo", GroupBoxLayout);
    B_AbrirArquivo->SetCaption("A&brir Arquivo");
    B_AbrirArquivo->OnClick = [this](ui::Component* s) { B_AbrirArquivoClick(s); };

    ppQ_Reports.SQL().Add("SELECT L.* FROM KORVA_FIS.LAYOUT_NOTA_FISCAL L WHERE L.DESCRICAO = :NOME");
    ppQ_Reports.ParamByName("NOME").DataType = data::FieldType::String;
    ppQ_Reports.RequestLive = true;
    // Only an update statement is given and it sets LAYOUT alone, so saving a template changes an
    // existing row and leaves its description untouched.
    ppUpd_Reports.ModifySQL.Add(
        "UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = :LAYOUT WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
    ppQ_Reports.UpdateObject = &ppUpd_Reports;
    ppQ_Reports.AfterPost = [this](data::DataSet& d) { ppQ_ReportsAfterPost(d); };
    pp_Reports.pipeline = &ppQ_Reports;
    pp_Reports.nameField = "DESCRICAO";
    pp_Reports.templateField = "LAYOUT";

    Q_Imprime_Comprovante_Retencao.SQL().Add(
        "SELECT /*PRG#RETENCAO-IVA*/ CR.ID_RELACIONAMENTO_RETENCAO_IVA, CR.NUMERO_COMPROVANTE_RETENCAO,"
        " CR.DATA_PAGAMENTO_FATURA, F.RAZAO_SOCIAL, F.CGC, TRUNC(CR.DATA_CRIACAO) DATA_COMPROVANTE,"
        " KORVA_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(CR.ID_RELACIONAMENTO_RETENCAO_IVA)"
        " NUMERO_TITULOS,"
        " CR.VALOR_TRANSACAO, CR.IVA_INCLUIDO, CR.VALOR_TOTAL_TRANSACAO, CR.VALOR_RETENCAO5, CR.VALOR_RETENCAO10,"
        " CR.VALOR_TOTAL_RETENCAO,"
        " KORVA.EXTENSO_ESPANHOL(CR.VALOR_TOTAL_RETENCAO, I.CODIGO_INDICE) VALOR_TOTAL_EXTENSO,"
        " PRI.ID_LAYOUT_COMPROVANTE_RETENCAO, PRI.RETENCAO_ALIQUOTA_5, PRI.RETENCAO_ALIQUOTA_10, I.CIFRA"
        " FROM KORVA_FIS.COMPROVANTE_RETENCAO_IVA CR, KORVA_FIS.PARAMETRO_RETENCAO_IVA PRI,"
        " KORVA_MAT.FORNECEDOR F, KORVA_FIN.INDICE I"
        " WHERE PRI.CODIGO_EMPRESA = CR.CODIGO_EMPRESA AND F.CODIGO_FORNECEDOR = CR.CODIGO_FORNECEDOR"
        " AND I.CODIGO_INDICE = CR.CODIGO_INDICE"
        " AND CR.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA");
    Q_Imprime_Comprovante_Retencao.ParamByName("ID_RELACIONAMENTO_RETENCAO_IVA").DataType = data::FieldType::Float;

    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
}

void TF_LayoutNotaFiscalDetalhe::FormClose(ui::Component* sender, ui::CloseAction& action) {
    TF_DetailGrid5::FormClose(sender, action);
}

void TF_LayoutNotaFiscalDetalhe::ppQ_ReportsAfterPost(data::DataSet&) {
    // Commits the template just posted, so it is kept even if the designer ends badly later. The
    // test allows for a post made with no transaction open.
    db::Session& banco = ppQ_Reports.Session();
    if (banco.inTransaction()) banco.commit();
}

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick(ui::Component*) {
    // The template is looked up in the database by description, so a pending insert or change must
    // be saved first. Edit then puts the record back in the state the user left it in.
    if (emEdicao(MainTable)) {
        Grava();
        MainTable->Edit();
    }
    data::DataSet* layout = dsLayout_.GetDataSet();
    const data::Field* descricao = layout ? layout->FindField("DESCRICAO") : nullptr;
    if (!descricao || descricao->IsNull() || descricao->AsString().empty()) {
        ui::MessageDlg("É necessário preencher o campo Descrição! Por favor, verifique!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    DesignReport();
}

void TF_LayoutNotaFiscalDetalhe::NewReport() {
    // Replaces the previous report, so a designer session built on the old one must be replaced as
    // well, as DesignReport does after LoadReport.
    CurrentReport = std::make_unique<print::Report>();
    Cabecalho = print::TemplateHeader{};
    Cabecalho.printerName = "Epson LX-300";
    CurrentReport->data = &Pipelines;
}

void TF_LayoutNotaFiscalDetalhe::DestroiFonteDados() {
    for (const char* nome : kPipelines) {
        // The registry entry goes before the component, because the component owns the record
        // source that was registered. On the first run FindComponent finds nothing and there is
        // nothing to free.
        Pipelines.Remove(nome);
        if (ui::Component* c = FindComponent(nome)) c->Free();
    }
}

void TF_LayoutNotaFiscalDetalhe::AtualizaQuerysReport() {
    {
        // The manager is made only to read its two queries; a running manager stays the global one.
        manager::TF_eDoc* emUso = manager::F_eDoc;
        // Declared before gerenciador and so destroyed after it: the temporary manager is freed
        // first, and whatever its life did to the global pointer is then overwritten.
        struct Restaura {
            manager::TF_eDoc* f;
            ~Restaura() { manager::F_eDoc = f; }
        } restaura{emUso};
        ui::Freed<manager::TF_eDoc> gerenciador(ui::createForm<manager::TF_eDoc>(this));
        Q_NotaFiscal.SQL().Clear();
        Q_ItemNota.SQL().Clear();
        copiaConsulta(gerenciador->Q_NotaFiscal, Q_NotaFiscal);
        copiaConsulta(gerenciador->Q_ItemNota, Q_ItemNota);
    }
    struct Fonte {
        const char* nome;
        data::DataSource* ds;
    };
    for (const Fonte& f : {Fonte{kPipelines[0], &DS_NotaFiscal}, Fonte{kPipelines[1], &DS_ItemNota},
                           Fonte{kPipelines[2], &DS_Imprime_Comprovante_Retencao}}) {
        // The component gets the pipeline's name, which is how DestroiFonteDados finds it at the
        // next load.
        auto* p = ui::make<TppDBPipeline>(this, f.nome);
        p->UserName = f.nome;
        p->SetDataSource(f.ds);
        Pipelines.Add(f.nome, p->Source());
    }
}

void TF_LayoutNotaFiscalDetalhe::LoadReport() {
    NewReport();
    DestroiFonteDados();
    AtualizaQuerysReport();
    const std::string descricao = dsLayout_.GetDataSet()->FieldByName("DESCRICAO").AsString();
    // The query must be closed for the new NOME to take effect on opening.
    ppQ_Reports.Close();
    ppQ_Reports.ParamByName("NOME").SetAsString(descricao);
    ppQ_Reports.Open();
    pp_Reports.name = descricao;
    // A layout with no row or no template yet keeps the empty report and the header set by
    // NewReport.
    if (!ppQ_Reports.IsEmpty() && !ppQ_Reports.FieldByName("LAYOUT").IsNull()) {
        pp_Reports.Load(*CurrentReport, &Cabecalho);
        // Set again after the load, so that the report reads from this form's pipelines whatever
        // the template brought with it.
        CurrentReport->data = &Pipelines;
    }
    Pipelines.SetDetail(Cabecalho.dataPipeline);
}

void TF_LayoutNotaFiscalDetalhe::DesignReport() {
    LoadReport();
    Sessao = std::make_unique<print::DesignerSession>(*CurrentReport, Cabecalho);
    Sessao->Caption = "Gerador de Relatórios";
    Sessao->Centered = true;
    Sessao->AllowSaveToFile = true;
    Sessao->Maximized = true;
    Sessao->Data = &Pipelines;
    Sessao->OnClose = [this](print::DesignerSession&, bool& fecha) { DesignerClose(RB_Designer, fecha); };
    db::Session& banco = ppQ_Reports.Session();
    // Runs however the designer ends, also when its form could not be created and RB_Designer is
    // still null. A failing commit is swallowed because an exception leaving a destructor would
    // end the program.
    struct Fim {
        TF_LayoutNotaFiscalDetalhe* f;
        db::Session& banco;
        ~Fim() {
            if (banco.inTransaction()) {
                try {
                    banco.commit();
                } catch (...) {
                }
            }
            if (f->RB_Designer) f->RB_Designer->Free();
            f->RB_Designer = nullptr;
        }
    } fim{this, banco};
    RB_Designer = ui::createForm<TppDesigner>(this, *Sessao);
    // A transaction that is already open is used as it is, and Fim commits it at the end too.
    if (!banco.inTransaction()) banco.startTransaction();
    RB_Designer->ShowModal();
}

void TF_LayoutNotaFiscalDetalhe::DesignerClose(ui::Component*, bool& fecha) {
    if (!Sessao || !Sessao->Modified()) return;
    if (pp_Reports.name.empty()) pp_Reports.name = dsLayout_.GetDataSet()->FieldByName("DESCRICAO").AsString();
    // Cancel keeps the designer open through fecha, No lets it close with the changes dropped, and
    // Yes saves first.
    const int r = ui::MessageDlg("Deseja salvar as alterações?", ui::mtConfirmation, {ui::mbYes, ui::mbNo, ui::mbCancel});
    if (r == ui::mrCancel) {
        fecha = false;
        return;
    }
    if (r == ui::mrYes) {
        pp_Reports.Save(*CurrentReport, Cabecalho);
        // Cleared after the save so that another close of the same session does not ask again.
        Sessao->SetModified(false);
    }
}

}  // namespace edoc::dialogs
