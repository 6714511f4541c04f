// The tax edits of the item form (ICMS base, reduction and value, ICMS ST, IPI, ISS, freight) and the
// shared click handler of the seven release boxes: each edit remembers its value when entered, and on
// leaving it takes back the releases that depend on it when the value changed (an empty edit counts as
// 0) and has the recomputation refresh what depends on it.
#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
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

void ligaEntrada(ui::Control* c, std::function<void()> h) { c->OnEnter = [h](ui::Component*) { h(); }; }
void ligaSaida(ui::Control* c, std::function<void()> h) { c->OnExit = [h](ui::Component*) { h(); }; }

}  // namespace

// --- the release boxes -----------------------------------------------------------------------------

namespace {

using motor::CaixaLiberacao;

class TelaLiberacaoForm : public motor::TelaLiberacao {
public:
    TelaLiberacaoForm(TF_Nota_Entrada_Detalhe_Item_Novo& f, data::DataSet& item, data::DataSet& nota, bool peloUsuario,
                      std::function<double(const char*)> categoria, std::function<void(const motor::FlagsSituacao&)> recalcula)
        : f_(f),
          item_(item),
          nota_(nota),
          peloUsuario_(peloUsuario),
          categoria_(std::move(categoria)),
          recalcula_(std::move(recalcula)) {}

    bool EmEdicao() override {
        const auto st = item_.State();
        return st == data::DataSetState::Edit || st == data::DataSetState::Insert;
    }
    bool Marcada(CaixaLiberacao c) override { return caixa(c)->Checked(); }
    void GravaFlag(CaixaLiberacao c, bool marcada) override {
        item_.FieldByName(caixa(c)->DataField()).SetAsFloat(marcada ? 1 : 0);
    }
    void Desmarca(CaixaLiberacao c) override {
        ui::DBCheckBox* b = caixa(c);
        if (b->Checked()) b->SetChecked(false);
        if (EmEdicao()) item_.FieldByName(b->DataField()).SetAsFloat(0);
    }
    bool ClicadaPeloUsuario(CaixaLiberacao c) override {
        ui::Form* tela = caixa(c)->ParentForm();
        return tela && tela->ActiveControl() == caixa(c);
    }
    bool TemCst(CaixaLiberacao c) override {
        const char* coluna = c == CaixaLiberacao::Ipi                                   ? "SITUACAO_TRIBUTARIA_IPI"
                             : c == CaixaLiberacao::Pis || c == CaixaLiberacao::Cofins ? "SITUACAO_TRIBUTARIA_PIS"
                                                                                        : "CODIGO_SITUACAO_TRIBUTARIA";
        const data::Field& campo = item_.FieldByName(coluna);
        return !campo.IsNull() && !campo.AsString().empty();
    }
    bool BaseEAliquotaIss() override {
        return numero(item_.FieldByName("BASE_CALCULO_ISS")) > 0 && numero(item_.FieldByName("ALIQUOTA_ISS")) > 0;
    }
    void Fecha(CaixaLiberacao c) override {
        ui::DBEdit* e = edicaoAberta(c);
        e->ReadOnly = true;
        e->Color_ = ui::clBtnFace;
    }
    void Abre(CaixaLiberacao c) override { edicaoAberta(c)->ReadOnly = false; }
    void Aparencia(CaixaLiberacao c) override {
        if (!codigoDeEntrada(c)) {
            naoLiberado(edicaoValor(c));
            return;
        }
        switch (c) {
            case CaixaLiberacao::BaseIcms: habilitaCampoLiberado(*f_.DBEdit43, f_.cbLiberaBaseIcms); break;
            case CaixaLiberacao::Icms:
                validaSituacaoTributariaIcms(item_.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), false, *f_.DBEdit4,
                                             categoria_("NOTA_TRANSFERENCIA_ICMS"), *f_.DBEdit44, f_.cbLiberaIcms,
                                             nota_.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").AsString(),
                                             categoria_("POSSUI_REGIME_ESPECIAL"));
                break;
            case CaixaLiberacao::Ipi:
                validaSituacaoTributariaIpi(item_.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(), false, *f_.DBEdit5,
                                            *f_.DBEdit48, f_.cbLiberaIpi);
                break;
            case CaixaLiberacao::Iss: habilitaLiberacao(*f_.DBEdit58, *f_.DBEdit59, *f_.DBEdit60, f_.cbLiberaIss); break;
            case CaixaLiberacao::Pis:
            case CaixaLiberacao::Cofins:
                validaSituacaoTributariaPisCofins(item_.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), false, *f_.DBEdit53,
                                                  *f_.DBEdit56, *f_.DBEdit54, *f_.DBEdit57, f_.cbLiberaPis, f_.cbLiberaCofins);
                break;
            case CaixaLiberacao::Desoneracao: {
                habilitaCampoLiberado(*f_.edtValorDesoneracao, f_.cbLiberaDesoneracao);
                const bool marcada = f_.cbLiberaDesoneracao->Checked();
                f_.edtValorDesoneracao->SetEnabled(marcada);
                f_.edtValorDesoneracao->Color_ = marcada ? motor::kCorLiberado : ui::clBtnFace;
                f_.edtValorDesoneracao->Font_.color = marcada ? ui::clBlack : ui::clGray;
                break;
            }
            case CaixaLiberacao::Outra: break;
        }
    }
    // Only a click of the user moves the focus and re-decides the automatic rules: a box another handler
    // (or the opening) changes leaves the focus where it is, and the controls a rule left open for
    // manual entry stay open.
    void Foca(CaixaLiberacao c) override {
        if (peloUsuario_) foca(edicaoValor(c));
    }
    void Recalcula(const motor::FlagsSituacao& flags) override { recalcula_(flags); }
    void AtualizaRegras() override {
        if (peloUsuario_) f_.VerificaImpostoEntradaAutomatico();
    }

private:
    // A CST that is not registered, or no entry code, is reported by its own edit; the box only keeps
    // its value closed.
    bool codigoDeEntrada(CaixaLiberacao c) {
        const char* tabela = nullptr;
        const char* chave = nullptr;
        const char* coluna = nullptr;
        bool entrada = true;
        switch (c) {
            case CaixaLiberacao::Icms:
                tabela = "KORVA_FIS.SITUACAO_TRIBUTARIA", chave = "CODIGO_SITUACAO_TRIBUTARIA", coluna = "CODIGO_SITUACAO_TRIBUTARIA";
                entrada = false;
                break;
            case CaixaLiberacao::Ipi:
                tabela = "KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", chave = "CODIGO_SITUACAO_IPI", coluna = "SITUACAO_TRIBUTARIA_IPI";
                break;
            case CaixaLiberacao::Pis:
            case CaixaLiberacao::Cofins:
                tabela = "KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", chave = "CODIGO_SITUACAO_PIS_COFINS",
                coluna = "SITUACAO_TRIBUTARIA_PIS";
                break;
            default: return true;
        }
        const data::Variant v = shell::BuscaValorTabela(tabela, entrada ? "OPERACAO" : chave, chave,
                                                        data::Variant(item_.FieldByName(coluna).AsString()));
        return !v.IsNull() && (!entrada || v.AsString() == "E");
    }
    static void naoLiberado(ui::DBEdit* e) {
        e->ReadOnly = true;
        e->Color_ = ui::clBtnFace;
        e->Font_.color = ui::clGray;
    }
    ui::DBCheckBox* caixa(CaixaLiberacao c) {
        switch (c) {
            case CaixaLiberacao::BaseIcms: return f_.cbLiberaBaseIcms;
            case CaixaLiberacao::Icms: return f_.cbLiberaIcms;
            case CaixaLiberacao::Ipi: return f_.cbLiberaIpi;
            case CaixaLiberacao::Iss: return f_.cbLiberaIss;
            case CaixaLiberacao::Pis: return f_.cbLiberaPis;
            case CaixaLiberacao::Cofins: return f_.cbLiberaCofins;
            default: return f_.cbLiberaDesoneracao;
        }
    }
    ui::DBEdit* edicaoValor(CaixaLiberacao c) {
        switch (c) {
            case CaixaLiberacao::BaseIcms: return f_.DBEdit43;
            case CaixaLiberacao::Icms: return f_.DBEdit44;
            case CaixaLiberacao::Ipi: return f_.DBEdit48;
            case CaixaLiberacao::Iss: return f_.DBEdit60;
            case CaixaLiberacao::Pis: return f_.DBEdit56;
            case CaixaLiberacao::Cofins: return f_.DBEdit57;
            default: return f_.edtValorDesoneracao;
        }
    }
    // The IPI box opens and closes the rate edit; the others their value edit.
    ui::DBEdit* edicaoAberta(CaixaLiberacao c) { return c == CaixaLiberacao::Ipi ? f_.DBEdit5 : edicaoValor(c); }

    TF_Nota_Entrada_Detalhe_Item_Novo& f_;
    data::DataSet& item_;
    data::DataSet& nota_;
    bool peloUsuario_;
    std::function<double(const char*)> categoria_;
    std::function<void(const motor::FlagsSituacao&)> recalcula_;
};

}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberadoICMSClick(ui::Component* Sender) {
    auto* caixa = dynamic_cast<ui::DBCheckBox*>(Sender);
    // A disabled box is changed only by the routine that closed it, which has set its looks.
    if (!caixa || !caixa->Enabled() || !DetailGridBase::MainTable) return;
    TelaLiberacaoForm tela(
        *this, item(), nota(), ActiveControl() == caixa, [this](const char* c) { return categoria(c); },
        [this](const motor::FlagsSituacao& f) { Recalcula(f); });
    motor::LiberaImposto(tela, motor::CaixaPorCampo(caixa->DataField()));
}

// --- ICMS ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Enter() { base_Old = numero(item().FieldByName("BASE_CALCULO_ICMS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit43Exit() {
    base_New = numero(item().FieldByName("BASE_CALCULO_ICMS"));
    const bool mudou = motor::MudouValor(base_Old, base_New);
    if (mudou)
        for (ui::DBCheckBox* c : {cbLiberaIcms, cbLiberaPis, cbLiberaCofins}) Libera(*c);
    motor::FlagsSituacao f;
    f.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    f.atualiza_base_pis_cofins = f.atualiza_valor_pis = f.atualiza_valor_cofins = mudou;
    Recalcula(f);
    if (emEdicao()) atualizaDiferencialAliquota();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Enter() {
    Traco("DBEdit16Enter");
    aliq_red_Old = numero(item().FieldByName("REDUCAO_ICMS"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit16Exit() {
    Traco("DBEdit16Exit");
    aliq_red_New = numero(item().FieldByName("REDUCAO_ICMS"));
    const bool mudou = motor::MudouValor(aliq_red_Old, aliq_red_New);
    if (mudou) Libera(*cbLiberaIcms);
    motor::FlagsSituacao f;
    f.atualiza_base = !cbLiberaBaseIcms->Checked();
    f.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    Recalcula(f);
    if (mudou) calculaDesoneracaoIcms();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Enter() { valor_icms_old = numero(item().FieldByName("VALOR_ICMS_NFE")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Exit() {
    valor_icms_new = numero(item().FieldByName("VALOR_ICMS_NFE"));
    if (motor::MudouValor(valor_icms_old, valor_icms_new)) RegraValorIcms();
}

// A change the recomputation itself writes does not start it again; the recomputation in progress
// brings PIS/COFINS along with the ICMS it computed.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit44Change() {
    if (recalculando > 0 || !DetailGridBase::MainTable || !item().Active()) return;
    RegraValorIcms();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::RegraValorIcms() {
    if (!DetailGridBase::MainTable || !emEdicao()) return;
    data::DataSet& i = item();
    if (V_CodigoTipoTributacao == 1) i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetValue(i.FieldByName("VALOR_ICMS_NFE").Value());
    motor::FlagsSituacao f;
    f.atualiza_base_pis_cofins = liminarExcluirIcmsBasePis(numero(nota().FieldByName("CODIGO_FORNECEDOR"))) == 1;
    f.atualiza_valor_pis = !cbLiberaPis->Checked();
    f.atualiza_valor_cofins = !cbLiberaCofins->Checked();
    Recalcula(f);
}

// --- ICMS ST -------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DbEdtValorSAproveitamentoICMSSTExit() {
    data::DataSet& i = item();
    const double formato = numero(i.FieldByName("FORMATO_ICMS_ST_RETIDO"));
    if ((formato == 1 || formato == 2) && emEdicao())
        i.FieldByName("VALOR_ICMS_ST").SetValue(i.FieldByName("VALOR_ICMS_ST_RETIDO").Value());
    Valor_Total();
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBLCBFormatoICMSSTCloseUp() {
    Traco("DBLCBFormatoICMSSTCloseUp");
    Recalcula(motor::FlagsSituacao{});
    DbEdtValorSAproveitamentoICMSSTExit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CBICMSSTClick() { cbCreditoClick(*CBICMSST, "CREDITA_ICMS_ST"); }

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

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit38Exit() {
    Traco("DBEdit38Exit");
    data::DataSet& i = item();
    const std::string cst = i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString();
    sitTribIPINew = cst;
    data::Field* descricao = i.FindField("DESCRICAO_SITUACAO_IPI");
    if (cst.empty()) {
        if (descricao && emEdicao()) descricao->Clear();
        return;
    }
    const bool mudou = sitTribIPINew != sitTribIPIOld;
    if (mudou) Libera(*cbLiberaIpi);
    if (!invoices::validaSituacaoTributariaIpi(cst, false, *DBEdit5, *DBEdit48, cbLiberaIpi) && paisEmpresa() != 5860) {
        PageControl2->SetActivePage(TS_IPI);
        foca(DBEdit38);
        return;
    }
    if (descricao && emEdicao())
        descricao->SetValue(shell::BuscaValorTabela("KORVA_FIS.Situacao_Tributaria_ipi", "DESCRICAO", "codigo_situacao_ipi",
                                                    data::Variant(cst)));
    motor::FlagsSituacao f;
    f.atualiza_base_ipi = mudou;
    f.atualiza_valor_ipi = !cbLiberaIpi->Checked();
    Recalcula(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit47Enter() { base_ipi_old = numero(item().FieldByName("BASE_CALCULO_IPI")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit47Exit() {
    base_ipi_New = numero(item().FieldByName("BASE_CALCULO_IPI"));
    if (motor::MudouValor(base_ipi_old, base_ipi_New)) Libera(*cbLiberaIpi);
    motor::FlagsSituacao f;
    f.atualiza_valor_ipi = !cbLiberaIpi->Checked();
    Recalcula(f);
}

// --- ISS -----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit58Enter() { base_iss_old = numero(item().FieldByName("BASE_CALCULO_ISS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit58Exit() {
    base_iss_new = numero(item().FieldByName("BASE_CALCULO_ISS"));
    if (motor::MudouValor(base_iss_old, base_iss_new)) Libera(*cbLiberaIss);
    motor::FlagsSituacao f;
    f.atualiza_valor_iss = !cbLiberaIss->Checked();
    Recalcula(f);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit59Enter() { aliq_iss_old = numero(item().FieldByName("ALIQUOTA_ISS")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit59Exit() {
    aliq_iss_new = numero(item().FieldByName("ALIQUOTA_ISS"));
    if (motor::MudouValor(aliq_iss_old, aliq_iss_new)) Libera(*cbLiberaIss);
    motor::FlagsSituacao f;
    f.atualiza_valor_iss = !cbLiberaIss->Checked();
    Recalcula(f);
}

// --- freight, boxes per piece, quantity, DIFAL difference ------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Enter() { valor_frete_Old = numero(item().FieldByName("VALOR_FRETE")); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Exit() {
    if (!usavel(DBEdit46)) return;
    Valor_Total();
    Valor_Unitario();
    valor_frete_New = numero(item().FieldByName("VALOR_FRETE"));
    const bool mudou = motor::MudouValor(valor_frete_Old, valor_frete_New);
    if (mudou) LiberaSeis(false);
    RecalculaA(mudou);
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
    ligaEntrada(DBEdit43, [this] { DBEdit43Enter(); });
    ligaSaida(DBEdit43, [this] { DBEdit43Exit(); });
    ligaEntrada(DBEdit16, [this] { DBEdit16Enter(); });
    ligaSaida(DBEdit16, [this] { DBEdit16Exit(); });
    ligaEntrada(DBEdit44, [this] { DBEdit44Enter(); });
    ligaSaida(DBEdit44, [this] { DBEdit44Exit(); });
    DBEdit44->OnChange = [this](ui::Component*) { DBEdit44Change(); };
    ligaSaida(DbEdtValorICMSSTRetido, [this] { DbEdtValorSAproveitamentoICMSSTExit(); });
    ligaSaida(DbEdtValorAproveitamentoICMSST, [this] { DbEdtValorSAproveitamentoICMSSTExit(); });
    DBLCBFormatoICMSST->OnCloseUp = [this](ui::Component*) { DBLCBFormatoICMSSTCloseUp(); };
    ligaEntrada(DBEdit38, [this] { DBEdit38Enter(); });
    ligaSaida(DBEdit38, [this] { DBEdit38Exit(); });
    DBEdit38->OnKeyDown = [this](ui::Component*, int& key, unsigned) {
        if (key == 114 && SpeedButton11->Enabled()) SpeedButton11->Click();
    };
    SpeedButton11->OnClick = [this](ui::Component*) { SpeedButton11Click(); };
    ligaEntrada(DBEdit47, [this] { DBEdit47Enter(); });
    ligaSaida(DBEdit47, [this] { DBEdit47Exit(); });
    ligaEntrada(DBEdit58, [this] { DBEdit58Enter(); });
    ligaSaida(DBEdit58, [this] { DBEdit58Exit(); });
    ligaEntrada(DBEdit59, [this] { DBEdit59Enter(); });
    ligaSaida(DBEdit59, [this] { DBEdit59Exit(); });
    ligaEntrada(DBEdit46, [this] { DBEdit46Enter(); });
    ligaSaida(DBEdit46, [this] { DBEdit46Exit(); });
    ligaEntrada(DBEdit19, [this] { DBEdit19Enter(); });
    ligaSaida(DBEdit19, [this] { DBEdit19Exit(); });
    ligaEntrada(DBEdit13, [this] { DBEdit13Enter(); });
    ligaSaida(DBEdit45, [this] { DBEdit45Exit(); });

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
