#pragma once
// TF_LayoutNotaFiscalDetalhe ("Detalhes Layout Nota Fiscal"): the record form of an invoice layout,
// from which the report designer opens on the layout. The layout's template lives in LAYOUT of its
// row, found by DESCRICAO (the template's name); while the designer is open the work runs in one
// transaction, committed by every save and at the close.
#include <memory>
#include <string>

#include "edoc/dialogs/U_Designer.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/print/DataSetSource.h"
#include "platform/print/Pipelines.h"
#include "platform/print/TemplateStorage.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"
#include "shell/forms/C_DetailGrid5.h"

namespace edoc::dialogs {

// A data pipeline offered to a layout: a named component over a data source, which opens its
// dataset when the report reads it.
class TppDBPipeline : public ui::Component {
public:
    explicit TppDBPipeline(ui::Component* owner) : ui::Component(owner) {}
    std::string ClassName() const override { return "TppDBPipeline"; }
    void SetDataSource(data::DataSource* ds);
    data::DataSource* DataSource() const { return ds_; }
    std::string UserName;
    bool Visible = true;
    print::RecordSource& Source();

private:
    data::DataSource* ds_ = nullptr;
    std::unique_ptr<print::DataSetSource> fonte_;
};

class TF_LayoutNotaFiscalDetalhe : public shell::forms::TF_DetailGrid5 {
public:
    // `dsLayout`: the browse form's data source of its layout query.
    TF_LayoutNotaFiscalDetalhe(ui::Component* owner, data::DataSource& dsLayout);

    void B_AbrirArquivoClick(ui::Component* sender);
    void DesignReport();
    void LoadReport();
    void NewReport();
    void AtualizaQuerysReport();
    void DestroiFonteDados();
    void DesignerClose(ui::Component* Sender, bool& fecha);
    void ppQ_ReportsAfterPost(data::DataSet& ds);
    void FormClose(ui::Component* sender, ui::CloseAction& action);

    ui::DBText* DBTextCodigo;
    ui::DBEdit* DBEditDescricao;
    ui::GroupBox* GroupBoxLayout;
    ui::Button* B_AbrirArquivo;

    data::Query ppQ_Reports{"ppQ_Reports"};
    data::UpdateSQL ppUpd_Reports{"ppUpd_Reports"};
    data::DataSource ppDTS_Reports{"ppDTS_Reports", &ppQ_Reports};
    print::TemplateDatabase pp_Reports;  // the template pipeline ("_Reports")

    data::Query Q_NotaFiscal{"Q_NotaFiscal"};
    data::DataSource DS_NotaFiscal{"DS_NotaFiscal", &Q_NotaFiscal};
    data::Query Q_ItemNota{"Q_ItemNota"};
    data::DataSource DS_ItemNota{"DS_ItemNota", &Q_ItemNota};
    data::Query Q_Imprime_Comprovante_Retencao{"Q_Imprime_Comprovante_Retencao"};
    data::DataSource DS_Imprime_Comprovante_Retencao{"DS_Imprime_Comprovante_Retencao", &Q_Imprime_Comprovante_Retencao};

    TppDesigner* RB_Designer = nullptr;
    std::unique_ptr<print::Report> CurrentReport;
    print::TemplateHeader Cabecalho;
    // The pipelines of the report, by name.
    print::Pipelines Pipelines;
    std::unique_ptr<print::DesignerSession> Sessao;

private:
    data::DataSource& dsLayout_;
};

}  // namespace edoc::dialogs
