/*
 * Builds a printed listing from a grid: the constructor adds a header band and a detail band,
 * CriaRelatorio turns the grid's columns into print columns on them, and Preview shows the
 * resulting report. CriaRelatorio therefore has to run before Preview for the listing to have
 * columns. The version flag given at construction decides which columns are taken and how they are
 * aligned.
 */
#include "shell/forms/U_Listagem.h"

#include "platform/ui/Application.h"
#include "shell/forms/U_Preview.h"

namespace shell::forms {

namespace {
print::Align alinhamento(ui::Alignment a) {
    switch (a) {
        case ui::taRightJustify: return print::Align::Right;
        case ui::taCenter: return print::Align::Center;
        // Left leaves the switch for the final return, which also catches a value outside the
        // enumeration.
        case ui::taLeftJustify: break;
    }
    return print::Align::Left;
}

bool numerico(data::FieldType t) {
    using data::FieldType;
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Float || t == FieldType::Currency ||
           t == FieldType::BCD || t == FieldType::LargeInt;
}
}  // namespace

TF_Listagem::TF_Listagem(ui::Component* owner, bool versao5) : TF_Relatorio_Default(owner, versao5), versao5_(versao5) {
    ColumnHeaderBand1 = &Relatorio.AddBand(print::BandKind::ColumnHeader, 20, "ColumnHeaderBand1");
    DetailBand1 = &Relatorio.AddBand(print::BandKind::Detail, 17, "DetailBand1");
}

void TF_Listagem::CriaRelatorio(ui::DBGrid& Grid, VistaListagem vista) {
    data::DataSet* ds = Grid.DataSet();
    // Without a data set or columns the report and Layout stay as they were.
    if (!ds || Grid.Columns.empty()) return;
    // The report gets only a raw pointer to this source, so the form owns it and must keep it for
    // as long as the report reads data.
    fonte_ = std::make_unique<print::DataSetSource>(*ds);
    Relatorio.data = fonte_.get();
    std::vector<print::ListingColumn> colunas;
    for (const ui::GridColumn& c : Grid.Columns) {
        // Hidden columns are dropped, except in version 5, where only the Bandada view drops them.
        if ((!versao5_ || vista == VistaListagem::Bandada) && !c.Visible) continue;
        print::ListingColumn l;
        l.caption = c.Caption;
        l.field = c.FieldName;
        l.width = c.Width;
        if (versao5_) {
            data::Field* f = ds->FindField(c.FieldName);
            // Version 5 ignores the grid's own alignment and goes by field type. Numbers go right
            // in every view; String and DateTime go right except in the Grade view. A column whose
            // field is not found stays left.
            const bool direita =
                f && (numerico(f->DataType()) ||
                      (vista != VistaListagem::Grade &&
                       (f->DataType() == data::FieldType::String || f->DataType() == data::FieldType::DateTime)));
            const auto a = direita ? print::Align::Right : print::Align::Left;
            l.titleAlign = l.dataAlign = a;
        } else {
            l.titleAlign = alinhamento(c.Align);
            l.dataAlign = alinhamento(c.Align);
        }
        colunas.push_back(l);
    }
    Layout = print::AddListingColumns(Relatorio, *ColumnHeaderBand1, *DetailBand1, colunas,
                                      {"QRLabel5", "QRSysData1", "QRLabel6", "QRSysData2"});
}

void TF_Listagem::Preview() {
    ui::Freed<TF_Preview> preview(ui::createForm<TF_Preview>(&ui::application()));
    preview->Execute(Relatorio);
}

}  // namespace shell::forms
