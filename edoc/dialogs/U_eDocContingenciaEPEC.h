#pragma once
// TF_eDocContingenciaEPEC ("Documentos em Contingência EPEC não Autorizados"): the NF-e issued in
// EPEC contingency (emission form 4) still in "P" or "R", plus those processed in this showing (key 2),
// with marks; "&Transmitir" hands the whole list to the manager's resolution, "&Resolver" first
// regenerates each marked NF-e from its origin document (a commit per note).
#include <string>

#include "edoc/dialogs/PortaGerenciador.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "shell/forms/C_DetailGrid5.h"

namespace edoc::dialogs {

class TF_eDocContingenciaEPEC : public shell::forms::TF_DetailGrid5 {
public:
    TF_eDocContingenciaEPEC(ui::Component* owner, PortaGerenciador& porta);

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void B_GravaClick(ui::Component* sender);
    void b_ResolverClick(ui::Component* sender);
    void b_localizaClick(ui::Component* sender);
    void B_SairClick(ui::Component* sender);
    void b_SelecionarTodosClick(ui::Component* sender);
    void b_DesmarcarTodosClick(ui::Component* sender);
    void b_InverterSelecaoClick(ui::Component* sender);
    void btnExportaRomaneioExcelClick(ui::Component* sender);
    void Q_NotaAfterOpen(data::DataSet& ds);
    void Q_NotaAfterScroll(data::DataSet& ds);

    data::Query Q_Nota{"Q_Nota"};
    data::UpdateSQL UPD_Nota{"UPD_Nota"};
    data::DataSource DS_Nota{"DS_Nota", &Q_Nota};

    ui::SpeedButton *b_Resolver, *b_localiza;
    ui::Label *lblTransmQTD, *lblAutorizadosQTD, *lblErrosQTD;
    ui::DBGrid* cxGridNotas;
    ui::RichLog* RichProgresso;
    ui::Button *b_SelecionarTodos, *b_DesmarcarTodos, *b_InverterSelecao, *btnExportaRomaneioExcel;

    bool EnviandoSefaz() const { return vEnviandoSefaz; }
    int QtdEnvio() const { return qtdEnvio; }

private:
    void ProcessaNotas(bool Regerar);
    void RegeraNFe(int IdNotaFiscal);
    // 0 clears, 1 sets, 2 inverts the marks of the rows the grid shows.
    void MarcaSelecao(int Modo);
    void HabilitaControles(bool Habilita);
    void AdicionaLog(const std::string& Texto, ui::Color Cor);
    void CopiaLogManager();
    void EscreveEnviados();

    PortaGerenciador& porta_;
    bool vEnviandoSefaz = false;
    int qtdEnvio = 0;
};

}  // namespace edoc::dialogs
