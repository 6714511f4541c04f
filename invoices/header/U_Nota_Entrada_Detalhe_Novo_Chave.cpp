// The access key of the header: whether it may be typed, and its status at the tax authority, checked
// through the shared key checker with this header's panel, reply texts and key rules.
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/sefaz/ParametrosEdoc.h"
#include "platform/db/Session.h"
#include "shell/U_KORVA.h"

namespace invoices {

// Builds the key panel and its buttons, connects the shared checker to them, and sets the hooks
// through which the rest of the header refreshes the panel. The panel starts hidden with the timer
// off; exibeConsultaChaveAcesso decides when both come on.
void TF_Nota_Entrada_Detalhe_Novo::LigaEventosChave() {
    PnConsultaChaveAcesso = cria<ui::Panel>(this, "PnConsultaChaveAcesso", Panel1);
    SBConsultaSEFAZ = cria<ui::SpeedButton>(this, "SBConsultaSEFAZ", PnConsultaChaveAcesso);
    SBConsultaSEFAZ->Hint = "Consultar situação da Nota na SEFAZ.";
    SBConsultaSEFAZ->OnClick = [this](ui::Component* s) { SBConsultaSEFAZClick(s); };
    SBSinconizaSEFAZ = cria<ui::SpeedButton>(this, "SBSinconizaSEFAZ", PnConsultaChaveAcesso);
    SBSinconizaSEFAZ->Hint = "Sincronizar com SEFAZ.";
    SBSinconizaSEFAZ->OnClick = [this](ui::Component* s) { SBSinconizaSEFAZClick(s); };
    SBResultadoSefazOk = cria<ui::SpeedButton>(this, "SBResultadoSefazOk", PnConsultaChaveAcesso);
    SBResultadoSefazErro = cria<ui::SpeedButton>(this, "SBResultadoSefazErro", PnConsultaChaveAcesso);
    SBResultadoSefazOk->SetVisible(false);
    SBResultadoSefazErro->SetVisible(false);
    PnConsultaChaveAcesso->SetVisible(false);
    TimerSefaz->SetEnabled(false);
    TimerSefaz->OnTimer = [this](ui::Component* s) { TimerSefazTimer(s); };
    // The checker below is constructed from this object, so it has to come first. The record is
    // passed as a function, so it is fetched when needed and not fixed at wiring time.
    PainelChave = std::make_unique<sefaz::PainelChaveTela<TF_Nota_Entrada_Detalhe_Novo>>(
        *this, [this]() -> data::Query& { return Registro(); }, [this] { return configuraServidorDocumentos(); });
    VerificadorChave = std::make_unique<sefaz::VerificadorChaveSefaz>(*PainelChave, sefaz::RegrasChave::CabecalhoNovo());
    edtChaveAcesso->OnExit = [this](ui::Component* s) { DBEdit_ChaveAcessoNFeExit(s); };
    // Stores the outcome in ChaveAcessoHabilitada_, which ChaveAcessoHabilitada falls back on when
    // the record cannot be read.
    Ganchos.ExibeChaveAcesso = [](TF_Nota_Entrada_Detalhe_Novo& f) {
        f.ChaveAcessoHabilitada_ = HabilitaChaveAcesso(f.Registro(), f.edtChaveAcesso);
    };
    Ganchos.PreparaPainelChave = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.exibeConsultaChaveAcesso(); };
    Ganchos.AtualizaPainelChave = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.exibeConsultaChaveAcesso(); };
}

bool TF_Nota_Entrada_Detalhe_Novo::ChaveAcessoHabilitada() const {
    // Before the header has stood on a record (the list's own saves) there is nothing to read.
    if (!TF_DetailGrid2::MainTable) return ChaveAcessoHabilitada_;
    data::Query& r = *TF_DetailGrid2::MainTable;
    // The rule is read from the record only when the table is open and has both fields; otherwise
    // the last stored answer stands.
    if (!r.Active() || !r.FindField("ID_MODELO_DOCUMENTO_EFD") || !r.FindField("IMPRIME_NOTA")) return ChaveAcessoHabilitada_;
    return ChaveAcessoDigitavel(r);
}

// True when the document model is 55 and the company has the check switched on. Other models
// return before the parameter table is read.
bool TF_Nota_Entrada_Detalhe_Novo::consultaChaveAtiva() {
    data::Query& r = Registro();
    if (r.FieldByName("CODIGO_MODELO_DOCUMENTO").AsString() != "55") return false;
    const data::Variant ativa =
        shell::BuscaValorTabela("KORVA_MAT.NOTA_ENTRADA_PARAMETROS", "NVL(CONSULTA_CHAVE_ACESSO_SEFAZ, 0)", "CODIGO_EMPRESA",
                                r.FieldByName("CODIGO_EMPRESA").Value());
    // Two absences both mean off: a null parameter becomes 0 in the SQL, and a null result is
    // caught here.
    return !ativa.IsNull() && ativa.AsFloat() > 0;
}

// Clears the previous result and stops the timer before deciding again, so nothing from an earlier
// key stays on screen. The timer restarts only if the panel is shown.
void TF_Nota_Entrada_Detalhe_Novo::exibeConsultaChaveAcesso() {
    LblResultadoSefaz->SetVisible(false);
    LblResultadoSefaz->SetCaption("");
    TimerSefaz->SetEnabled(false);
    // All four conditions must hold: the check is on for this note, the key can be typed, auxT is
    // 0, and the note was not imported.
    const bool mostra = consultaChaveAtiva() && edtChaveAcesso->Enabled() && auxT == 0 &&
                        Registro().FieldByName("IMPORTADA").AsInteger() == 0;
    PnConsultaChaveAcesso->SetVisible(mostra);
    if (mostra) TimerSefaz->SetEnabled(true);
}

sefaz::ParametrosEdoc TF_Nota_Entrada_Detalhe_Novo::configuraServidorDocumentos() {
    return LeServidorDocumentos(*this, Registro().Session(), true);
}

// Starts the status check when a key was typed or changed. Blank keys and imported notes leave
// with the error mark "N" and without a check.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit_ChaveAcessoNFeExit(ui::Component*) {
    data::Query& r = Registro();
    const std::string chave = r.FieldByName("CHAVE_ACESSO_NFE").AsString();
    // 1.
    if (sefaz::ChaveSemBrancos(chave).empty() || r.FieldByName("IMPORTADA").AsInteger() != 0) {
        ErroChaveAcessoSefaz_ = "N";
        return;
    }
    // 2.
    SBSinconizaSEFAZ->SetEnabled(true);
    SBConsultaSEFAZ->SetEnabled(true);
    // Must come before the test below, which reads the visibility this call sets.
    exibeConsultaChaveAcesso();
    // 3.
    if (PnConsultaChaveAcesso->Visible() && chave != v_ChaveAcessoNfe) {
        SincronizaTecnoSpeed = 0;
        consultaSituacaoSefaz();
    }
    // 4.
    v_ChaveAcessoNfe = chave;
}

// Gives the status of the electronic document linked to this entry note.
std::string TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(double sequencial_nota) {
    const auto r = Registro().Session().query(
        "SELECT N.SITUACAO FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA_MAT.NOTA_ENTRADA NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        " WHERE NF.SEQUENCIAL_NOTA_ENTRADA = :S",
        {{"S", sequencial_nota}});
    // The inner join returns no row both for an unknown note and for one without a linked
    // document; "D" is the answer in either case.
    return r.empty() ? "D" : r.rows[0][0].asString();
}

}  // namespace invoices
