// The typed NF-e access key of the first-generation header: whether it may be typed, and its status
// at the tax authority, checked through the shared key checker with this header's panel, its reply
// texts ("138" asks to repeat, "137" is done) and its rule that only a key of digits is asked about.
#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/sefaz/ParametrosEdoc.h"
#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"

namespace invoices {

using PainelPrimeiraGeracao = sefaz::PainelChaveTela<TF_Nota_Entrada_Detalhe>;

void TF_Nota_Entrada_Detalhe::MontaConsultaSefaz() {
    SBConsultaSEFAZ->Hint = "Consultar situação da Nota na SEFAZ.";
    SBSinconizaSEFAZ->Hint = "Sincronizar com SEFAZ.";
    SBConsultaSEFAZ->OnClick = [this](ui::Component* s) { SBConsultaSEFAZClick(s); };
    SBSinconizaSEFAZ->OnClick = [this](ui::Component* s) { SBSinconizaSEFAZClick(s); };
    auto* icones = cria<ui::Panel>(this, "PnResultadoSefaz", PnConsultaChaveAcesso);
    icones->SetEnabled(false);
    SBResultadoSefazOk = cria<ui::SpeedButton>(this, "SBResultadoSefazOk", icones);
    SBResultadoSefazErro = cria<ui::SpeedButton>(this, "SBResultadoSefazErro", icones);
    SBResultadoSefazOk->SetVisible(false);
    SBResultadoSefazErro->SetVisible(false);
    TimerSefaz->SetEnabled(false);
    TimerSefaz->OnTimer = [this](ui::Component* s) { TimerSefazTimer(s); };
    DBEdit_ChaveAcessoNFe->OnExit = [this](ui::Component* s) { DBEdit_ChaveAcessoNFeExit(s); };
    // The parameters conectaEdoc read are kept on the panel.
    PainelChave = std::make_shared<PainelPrimeiraGeracao>(*this, [this]() -> data::Query& { return Registro(); }, [this] {
        conectaEdoc();
        return static_cast<PainelPrimeiraGeracao&>(*PainelChave).parametros;
    });
    VerificadorChave =
        std::make_shared<sefaz::VerificadorChaveSefaz>(*PainelChave, sefaz::RegrasChave::CabecalhoPrimeiraGeracao());
}

bool TF_Nota_Entrada_Detalhe::utilizaConsultaChaveSefaz() {
    data::Query& r = Registro();
    if (r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString() != "55") return false;
    const auto c = r.Session().query("SELECT NVL(CONSULTA_CHAVE_ACESSO_SEFAZ, 0) FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS"
                                     " WHERE CODIGO_EMPRESA = :E",
                                     {{"E", r.FieldByName("CODIGO_EMPRESA").AsFloat()}});
    return !c.empty() && c.rows[0][0].asDouble() > 0;
}

void TF_Nota_Entrada_Detalhe::ExibeChaveAcesso() { HabilitaChaveAcesso(Registro(), DBEdit_ChaveAcessoNFe); }

// Reads the company's document-server parameters, kept on the panel.
void TF_Nota_Entrada_Detalhe::conectaEdoc() {
    static_cast<PainelPrimeiraGeracao&>(*PainelChave).parametros = LeServidorDocumentos(*this, Registro().Session(), false);
}

void TF_Nota_Entrada_Detalhe::DBEdit_ChaveAcessoNFeExit(ui::Component*) {
    const std::string chave = DBEdit_ChaveAcessoNFe->Text();
    // 1.
    if (sefaz::ChaveSemBrancos(chave).empty()) {
        ErroChaveAcessoSefaz_ = "N";
        return;
    }
    // 2.
    SBSinconizaSEFAZ->SetEnabled(true);
    SBConsultaSEFAZ->SetEnabled(SBSinconizaSEFAZ->Enabled());
    exibeConsultaChaveAcesso();
    // 3.
    if (PnConsultaChaveAcesso->Visible() && chave != v_ChaveAcessoNfe) {
        SincronizaTecnoSpeed = 0;
        consultaSituacaoSefaz();
    }
    // 4.
    v_ChaveAcessoNfe = chave;
}

}  // namespace invoices
