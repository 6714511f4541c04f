#pragma once
// The run-time listings of the browse forms: one column per grid column, turning landscape when the
// columns do not fit a portrait page and leaving out those that fit neither.
#include <memory>
#include <string>

#include "platform/print/DataSetSource.h"
#include "platform/print/Listing.h"
#include "platform/ui/DBGrid.h"
#include "shell/forms/U_Relatorio_Default.h"

namespace shell::forms {

// What a browse form lists from: its database grid, or one of its table views (plain or banded).
enum class VistaListagem { Grade, Tabela, Bandada };

class TF_Listagem : public TF_Relatorio_Default {
public:
    explicit TF_Listagem(ui::Component* owner, bool versao5 = false);
    // A banded view lists only the columns it shows; the later listing right-justifies the text and
    // date columns of a view as well as its numbers.
    void CriaRelatorio(ui::DBGrid& Grid, VistaListagem vista = VistaListagem::Grade);
    // The listing in the report preview window.
    void Preview();
    print::Band* ColumnHeaderBand1;
    print::Band* DetailBand1;
    print::ListingLayout Layout;

private:
    bool versao5_;
    std::unique_ptr<print::DataSetSource> fonte_;
};

class TF_Listagem5 : public TF_Listagem {
public:
    explicit TF_Listagem5(ui::Component* owner) : TF_Listagem(owner, true) {}
};

}  // namespace shell::forms
