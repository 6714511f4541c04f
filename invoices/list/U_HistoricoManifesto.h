#pragma once
// The recorded recipient-manifest events of one access key, newest first, with the authority's reply
// of the focused event. The database writes the history; this dialog only reads it back.
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace invoices {

class TF_HistoricoManifesto : public shell::forms::TF_DetailGrid5 {
public:
    explicit TF_HistoricoManifesto(ui::Component* owner);
    ~TF_HistoricoManifesto() override;

    // "&Sincronizar": reads the events of `chave` again; nothing is sent.
    void B_GravaClick(ui::Component* sender);
    // Opens the history of `chave`.
    void AbreHistorico();

    std::string chave, sEspecie, empresa;

    data::Query Q_Historico{"Q_Historico"};
    data::DataSource DS_Historico{"DS_Historico"};
    data::UpdateSQL Upd_Historico{"Upd_Historico"};
    ui::DBGrid* grd_Historico;
    ui::Label* lbRetorno;
    ui::DBMemo* mmRetorno;
};

extern TF_HistoricoManifesto* F_HistoricoManifesto;

}  // namespace invoices
