#include "shell/U_KORVA_ExportaGrid.h"

#include <filesystem>
#include <stdexcept>

#include "platform/print/DataSetSource.h"
#include "platform/print/SheetExport.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/Utf16.h"

namespace shell {

namespace {

// The grid's dataset seen through its visible columns, as the grid library exports it.
class FonteGrid : public print::RecordSource {
public:
    FonteGrid(ui::DBGrid& grid, data::DataSet& ds) : grid_(grid), dados_(ds) {}
    std::vector<print::FieldInfo> Fields() const override {
        const auto campos = dados_.Fields();
        std::vector<print::FieldInfo> r;
        for (const auto& col : grid_.Columns) {
            if (!col.Visible) continue;
            for (const auto& c : campos)
                if (maiusculas(c.name) == maiusculas(col.FieldName))
                    r.push_back({c.name, col.Caption.empty() ? c.label : col.Caption, c.kind});
        }
        return r;
    }
    void First() override { dados_.First(); }
    void Next() override { dados_.Next(); }
    bool Eof() const override { return dados_.Eof(); }
    bool IsNull(const std::string& f) const override { return dados_.IsNull(f); }
    double AsFloat(const std::string& f) const override { return dados_.AsFloat(f); }
    std::string DisplayText(const std::string& f) const override { return dados_.DisplayText(f); }

private:
    ui::DBGrid& grid_;
    print::DataSetSource dados_;
};

}  // namespace

std::string EscolheArquivoExportacao() {
    ui::SaveDialog dialogo;
    dialogo.Title = "Exportar dados do grid";
    dialogo.Filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
    // The extension is added here, in the case a spreadsheet program expects; one the user typed is
    // kept as typed.
    dialogo.AutoFilterExt = false;
    if (!dialogo.Execute()) return {};
    std::string arquivo = dialogo.FileName;
    if (!std::filesystem::path(arquivo).has_extension()) arquivo += dialogo.FilterIndex == 2 ? ".xls" : ".xlsx";
    std::error_code ec;
    if (std::filesystem::exists(arquivo, ec) &&
        ui::MessageDlg("Arquivo já existe. Deseja substituí-lo?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
            ui::mrYes)
        return {};
    return arquivo;
}

void ExportaGridExcel(ui::DBGrid& Grid) {
    const std::string arquivo = EscolheArquivoExportacao();
    if (arquivo.empty()) return;
    const std::string extensao = maiusculas(std::filesystem::path(arquivo).extension().string());
    if (extensao != ".XLS" && extensao != ".XLSX") throw std::runtime_error("Extensão de arquivo não suportada!");
    data::DataSet* ds = Grid.DataSet();
    if (ds == nullptr || !ds->Active()) throw std::runtime_error("O grid não tem dados para exportar.");

    // The export walks every row; the user's row and the screen stay where they were.
    const data::Bookmark marca = ds->GetBookmark();
    ds->DisableControls();
    try {
        FonteGrid fonte(Grid, *ds);
        if (extensao == ".XLS") print::ExportXls(fonte, arquivo);
        else print::ExportXlsx(fonte, arquivo);
    } catch (...) {
        if (marca && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
        ds->EnableControls();
        throw;
    }
    if (marca && ds->BookmarkValid(marca)) ds->GotoBookmark(marca);
    ds->EnableControls();
    ui::MessageDlg("Exportação do grid concluída.", ui::mtInformation, {ui::mbOK});
}

}  // namespace shell
