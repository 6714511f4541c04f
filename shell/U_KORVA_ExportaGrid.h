#pragma once
// Export of a grid to a spreadsheet file chosen by the user.
#include <string>

namespace ui {
class DBGrid;
}

namespace shell {

// The file chosen in the save dialog ("Exportar dados do grid", XLSX or XLS), with the selected
// filter's extension added to a name typed without one; empty on cancel or when the user refuses to
// replace an existing file.
std::string EscolheArquivoExportacao();
// Writes every row of the grid's visible columns, titled by their captions, in the format of the chosen
// extension (.XLSX or the legacy .XLS); another extension raises "Extensão de arquivo não suportada!".
// Nothing happens when no file was chosen.
void ExportaGridExcel(ui::DBGrid& Grid);

}  // namespace shell
