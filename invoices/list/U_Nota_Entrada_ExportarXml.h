#pragma once
// The XML export of received invoices: the invoices of a company and entry period that have a stored
// XML are listed, ticked and copied into a folder tree under the company's base folder, one file per
// invoice. Nothing is written to the database; the ticks live in the query's cache only.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {

// The disk as the XML export writes it. The export's own is the real one; a test puts a disk of its
// own in its place (one that loses what was not synced, as a power loss does).
class DiscoExportacao {
public:
    virtual ~DiscoExportacao() = default;
    // Whether a regular file holding exactly `conteudo` is there (a file that differs, a link or
    // anything else under the name is not).
    virtual bool jaGravado(const std::filesystem::path& arquivo, std::string_view conteudo) = 0;
    // The folder with every missing parent.
    virtual void criaPasta(const std::filesystem::path& pasta) = 0;
    // The document written whole beside its name and renamed into place (over what was there);
    // `refazPasta` makes the folder again when it went missing meanwhile.
    virtual void grava(const std::filesystem::path& arquivo, std::string_view conteudo,
                       const std::function<void()>& refazPasta) = 0;
    // Everything written so far under `pasta`, files and the folders they were renamed into, on the
    // disk itself.
    virtual void sincroniza(const std::filesystem::path& pasta) = 0;
};
DiscoExportacao& DiscoReal();
// nullptr: the real disk again.
void InstalaDiscoExportacao(DiscoExportacao* disco);

class TF_Nota_Entrada_ExportarXml : public shell::forms::TF_DetailGrid5 {
public:
    explicit TF_Nota_Entrada_ExportarXml(ui::Component* owner);

    // Companies again, back on the list's company, and its invoices of the period.
    void AtualizaDados();
    void Combo_EmpresaCloseUp(ui::Component* sender);
    void b_SelecionarTodosClick(ui::Component* sender);
    void b_DesmarcarTodosClick(ui::Component* sender);
    void b_InverterSelecaoClick(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void B_GravaClick(ui::Component* sender);
    void view_NotasEntradaCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell);
    void Q_EmpresaAfterScroll(data::DataSet& ds);

    data::Query Q_Empresa{"Q_Empresa"};
    data::DataSource DS_Empresa{"DS_Empresa"};
    data::Query Q_Nota_Entrada{"Q_Nota_Entrada"};
    data::UpdateSQL Upd_Nota_Entrada{"Upd_Nota_Entrada"};
    data::DataSource DS_Nota_Entrada{"DS_Nota_Entrada"};

    ui::DBLookupComboBox* Combo_Empresa;
    ui::Label* lbCaminho;
    ui::DateEdit *DataInicialEd, *DataFinalEd;
    ui::DBGrid* view_NotasEntrada;
    ui::Label *lbLegenda, *lbAbertas, *lbDivergentes, *lbCanceladas, *lbFechadas, *lbAdvertencias, *lbDenegadas;
    ui::Button *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao;

    // The company chosen on the list form that opened the dialog (0: every company).
    double EmpresaLista = 0;

private:
    void MontaControles();
    void AbreNotas(const data::Variant& empresa);
    void MarcaTodos(int modo);
    data::Variant EmpresaEscolhida(const char* campo);
};

}  // namespace invoices
