// The kinds the manager's tabs are given by the areas that build them, and the selection mark their
// grids share: kept apart from the manager form, so that a kind's area uses them without the form's
// own unit.
#include "edoc/manager/TabKind.h"

#include <memory>
#include <string>
#include <utility>

#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Abort.h"

namespace edoc::manager {

ui::GridColumn colunaMarcacao() {
    ui::GridColumn c;
    c.Caption = "Sel";
    c.FieldName = "SEL";
    c.Visible = true;
    c.CheckBox = true;
    return c;
}

void TabKind::naoConstruido(TF_eDoc&, const std::string& acao) const {
    throw ui::Error(acao + " de " + nome() + " não faz parte desta versão do módulo.");
}

namespace {
struct KindAusente : TabKind {
    explicit KindAusente(std::string n) : nome_(std::move(n)) {}
    std::string nome() const override { return nome_; }
    std::string nome_;
};
std::shared_ptr<TabKind>& kindDe(TipoAba aba) {
    static std::shared_ptr<TabKind> kinds[4];
    return kinds[int(aba)];
}
}  // namespace

void InstalaTabKind(TipoAba aba, std::shared_ptr<TabKind> kind) { kindDe(aba) = std::move(kind); }

TabKind& tabKind(TipoAba aba) {
    if (!kindDe(aba)) {
        static const char* nomes[] = {"MDF-e", "CT-e", "NFS-e", "NF-e"};
        static KindAusente ausentes[] = {KindAusente(nomes[0]), KindAusente(nomes[1]), KindAusente(nomes[2]),
                                         KindAusente(nomes[3])};
        return ausentes[int(aba)];
    }
    return *kindDe(aba);
}

}  // namespace edoc::manager
