// The tax edits of the item form (ICMS base, reduction and value, ICMS ST, IPI, ISS, freight) and the
// shared click handler of the seven release boxes: each edit remembers its value when entered, and on
// leaving it takes back the releases that depend on it when the value changed (an empty edit counts as
// 0) and has the recomputation refresh what depends on it.
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/PassosItem.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/engine/LiberacaoImposto.h"
#include "platform/ui/Abort.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::numero;
using apoio::foca;

bool usavel(const ui::Control* c) { return c->Enabled() && !c->ReadOnly; }


}  // namespace

// --- the release boxes -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberadoICMSClick(ui::Component* Sender) {
    auto* caixa = dynamic_cast<ui::DBCheckBox*>(Sender);
    // A disabled box is changed only by the routine that closed it, which has set its looks.
    if (!caixa || !caixa->Enabled() || !DetailGridBase::MainTable) return;
    // Only a click of the user moves the focus and re-decides the automatic rules: a box another handler
    // (or the opening) changes leaves the focus where it is, and the controls a rule left open for
    // manual entry stay open.
    const bool peloUsuario = ActiveControl() == caixa;
    std::function<void()> regras;
    if (peloUsuario) regras = [this] { VerificaImpostoEntradaAutomatico(); };
    // The looks of the released values open the rate edits; under the rules a rate the rule filled
    // stays locked, so the lock each rule-driven control had before is given back afterwards.
    std::vector<ui::Control*> travados;
    if (!peloUsuario && vImpostoEntradaAutomatico)
        for (ui::Control* c : ControlesRegra())
            if (!c->Enabled()) travados.push_back(c);
    struct Retrava {
        std::vector<ui::Control*>& controles;
        ~Retrava() {
            for (ui::Control* c : controles) c->SetEnabled(false);
        }
    } retrava{travados};
    LiberaImpostoItem({caixasLiberacao(), item(), nota(), categoria("NOTA_TRANSFERENCIA_ICMS"), categoria("POSSUI_REGIME_ESPECIAL"),
                       [](ui::DBCheckBox& b) {
                           ui::Form* tela = b.ParentForm();
                           return tela && tela->ActiveControl() == &b;
                       },
                       peloUsuario, true, false, [this](const motor::FlagsSituacao& f) { Recalcula(f); }, regras, saidaConfereCodigo_},
                      *caixa);
}

CaixasLiberacaoItem TF_Nota_Entrada_Detalhe_Item_Novo::caixasLiberacao() {
    return {cbLiberaBaseIcms, cbLiberaIcms, cbLiberaIpi, cbLiberaIss, cbLiberaPis, cbLiberaCofins, cbLiberaDesoneracao,
            DBEdit43, DBEdit44, DBEdit48, DBEdit60, DBEdit56, DBEdit57, edtValorDesoneracao, DBEdit4, DBEdit5, DBEdit53,
            DBEdit54, DBEdit58, DBEdit59};
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::SaiImposto(EdicaoImposto edicao, double antes, double& depois) {
    return SaiEdicaoImposto({item(), caixasLiberacao(), [this](ui::DBCheckBox& c) { Libera(c); },
                             [this](const motor::FlagsSituacao& f) { Recalcula(f); }},
                            edicao, antes, depois);
}

// --- ICMS ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Enter() { base_Old = numero(item().FieldByName("BASE_CALCULO_ICMS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Exit() {
    SaiImposto(EdicaoImposto::BaseIcms, base_Old, base_New);
    if (emEdicao()) atualizaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Enter() {
    Traco("DBEdit16Enter");
    aliq_red_Old = numero(item().FieldByName("REDUCAO_ICMS"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Exit() {
    Traco("DBEdit16Exit");
    if (SaiImposto(EdicaoImposto::ReducaoIcms, aliq_red_Old, aliq_red_New)) calculaDesoneracaoIcms();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Enter() { valor_icms_old = numero(item().FieldByName("VALOR_ICMS_NFE")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Exit() {
    valor_icms_new = numero(item().FieldByName("VALOR_ICMS_NFE"));
    if (motor::MudouValor(valor_icms_old, valor_icms_new)) RegraValorIcms();
}

// A change the recomputation itself writes does not start it again; the recomputation in progress
// brings PIS/COFINS along with the ICMS it computed. The NF-e's stated ICMS of a taxed CST still follows
// that value, as its edit is closed to the clerk then.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Change() {
    if (!DetailGridBase::MainTable || !item().Active()) return;
    if (recalculando > 0) {
        data::DataSet& i = item();
        if (V_CodigoTipoTributacao == 1 && (i.State() == data::DataSetState::Edit || i.State() == data::DataSetState::Insert))
            i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetValue(i.FieldByName("VALOR_ICMS_NFE").Value());
        return;
    }
    RegraValorIcms();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::RegraValorIcms() {
    if (!DetailGridBase::MainTable) return;
    RegraValorIcmsItem(item(), nota(), V_CodigoTipoTributacao, caixasLiberacao(),
                       [this](const motor::FlagsSituacao& f) { Recalcula(f); });
}

// --- ICMS ST -------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DbEdtValorSAproveitamentoICMSSTExit() {
    RetidoNoValorSt(item());
    Valor_Total();
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBLCBFormatoICMSSTCloseUp() {
    Traco("DBLCBFormatoICMSSTCloseUp");
    Recalcula(motor::FlagsSituacao{});
    DbEdtValorSAproveitamentoICMSSTExit();
}

// --- IPI -----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton11Click() {
    if (EscolheNoItem(DBEdit38, item(),
                      "SELECT /*PRG #1757*/ Descricao \"Descrição\", Codigo_situacao_ipi \"Código\"\n"
                      "  FROM KORVA_FIS.Situacao_Tributaria_ipi\n WHERE OPERACAO = 'E'\n ORDER BY Descricao",
                      2, 1, {"SITUACAO_TRIBUTARIA_IPI"}))
        DBEdit38Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Enter() {
    Traco("DBEdit38Enter");
    sitTribIPIOld = item().FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString();
}

SaidaCstItem TF_Nota_Entrada_Detalhe_Item_Novo::saidaCst(ui::TabSheet& aba, ui::Control* edit) {
    return {item(), nota(), caixasLiberacao(), [this](ui::DBCheckBox& c) { Libera(c); },
            [this](const motor::FlagsSituacao& f) { Recalcula(f); }, paisEmpresa() == 5860, *PageControl2, aba, edit};
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Exit() {
    Traco("DBEdit38Exit");
    ConfereNaSaida confere{saidaConfereCodigo_};
    SaiCstIpi(saidaCst(*TS_IPI, DBEdit38), kCstAtual, sitTribIPIOld, sitTribIPINew);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit47Enter() { base_ipi_old = numero(item().FieldByName("BASE_CALCULO_IPI")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit47Exit() {
    SaiImposto(EdicaoImposto::BaseIpi, base_ipi_old, base_ipi_New);
}

// --- ISS -----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit58Enter() { base_iss_old = numero(item().FieldByName("BASE_CALCULO_ISS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit58Exit() {
    SaiImposto(EdicaoImposto::BaseIss, base_iss_old, base_iss_new);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit59Enter() { aliq_iss_old = numero(item().FieldByName("ALIQUOTA_ISS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit59Exit() {
    SaiImposto(EdicaoImposto::AliquotaIss, aliq_iss_old, aliq_iss_new);
}

// --- freight, boxes per piece, quantity, DIFAL difference ------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Enter() { valor_frete_Old = numero(item().FieldByName("VALOR_FRETE")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Exit() {
    if (!usavel(DBEdit46)) return;
    Valor_Total();
    Valor_Unitario();
    SaiImposto(EdicaoImposto::Frete, valor_frete_Old, valor_frete_New);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit19Enter() { qtde_caixas_Old = numero(item().FieldByName("QUANTIDADE_CAIXA")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit19Exit() {
    if (!usavel(DBEdit19)) return;
    qtde_caixas_New = numero(item().FieldByName("QUANTIDADE_CAIXA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Enter() {
    verificaBoletimNotaEntrada();
    quantidade_Old = qtd_compra_old = numero(item().FieldByName("QUANTIDADE_CONVERSAO"));
    qtd_estoque_old = numero(item().FieldByName("QUANTIDADE_UND"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit45Exit() {
    Traco("DBEdit45Exit");
    Valor_Unitario();
    MarcaCreditoDifal();
}

// --- wiring --------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosEdicoesImpostos() {
    DBEdit46 = cria<ui::DBEdit>(this, "DBEdit46", pnlValores);
    DBEdit46->SetDataSource(&cabecalho_.DS_Item_Entrada());
    DBEdit46->SetDataField("VALOR_FRETE");
    DBEdit46->TabStop = true;
    DBEdit46->Color_ = ui::clWindow;
    DBEdit44->OnChange = [this](ui::Component*) { DBEdit44Change(); };
    DBLCBFormatoICMSST->OnCloseUp = [this](ui::Component*) { DBLCBFormatoICMSSTCloseUp(); };
    AoEntrar(DBEdit38, [this] { DBEdit38Enter(); });
    AoSair(DBEdit38, [this] { DBEdit38Exit(); });
    F3Clica(DBEdit38, SpeedButton11);
    SpeedButton11->OnClick = [this](ui::Component*) { SpeedButton11Click(); };
    AoEntrar(DBEdit19, [this] { DBEdit19Enter(); });
    AoSair(DBEdit19, [this] { DBEdit19Exit(); });
    AoEntrar(DBEdit13, [this] { DBEdit13Enter(); });

    // The release boxes: no caption, no tab stop, one handler.
    for (ui::DBCheckBox* c : {cbLiberaBaseIcms, cbLiberaIcms, cbLiberaIpi, cbLiberaPis, cbLiberaCofins, cbLiberaIss,
                              cbLiberaDesoneracao}) {
        c->SetCaption("");
        c->TabStop = false;
        c->ShowHint = true;
        c->Hint = c == cbLiberaBaseIcms      ? "Alterar o valor da base de cálculo"
                  : c == cbLiberaDesoneracao ? "Alterar o valor da Desoneração"
                                             : "Alterar o valor do imposto";
        c->OnClick = [this](ui::Component* s) { chkLiberadoICMSClick(s); };
    }

    Slots["DBEdit16Enter"] = [this] { DBEdit16Enter(); };
    Slots["DBEdit16Exit"] = [this] { DBEdit16Exit(); };
    Slots["DBEdit38Enter"] = [this] { DBEdit38Enter(); };
    Slots["DBEdit38Exit"] = [this] { DBEdit38Exit(); };
    Slots["DBEdit45Exit"] = [this] { DBEdit45Exit(); };
    Slots["DBLCBFormatoICMSSTCloseUp"] = [this] { DBLCBFormatoICMSSTCloseUp(); };
    Slots["RegraValorIcms"] = [this] { RegraValorIcms(); };
    Slots["calculaDesoneracaoIcms"] = [this] { calculaDesoneracaoIcms(); };
    // The opening runs the shared handler for the six tax boxes, and for the relief's box apart.
    Slots["LiberaValorClick"] = [this] {
        for (ui::DBCheckBox* c : {cbLiberaBaseIcms, cbLiberaIcms, cbLiberaIpi, cbLiberaPis, cbLiberaCofins, cbLiberaIss})
            chkLiberadoICMSClick(c);
    };
    Slots["LiberaDesoneracaoClick"] = [this] { chkLiberadoICMSClick(cbLiberaDesoneracao); };
}

}  // namespace invoices
