// The first-generation item's CFOP and tax situation codes: the tax validators the header's item save
// runs, the CFOP exit with its credit base and type, and the tax recomputation verifica_situacao on the
// item tax engine (no entry-tax rules, no ICMS relief, no rounding inside).
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"

namespace invoices {

namespace {

// Null counts as 0, so an empty code or amount takes the same path as a stored zero.
double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

// Goes through a whole number because the text of a double would carry decimals: 1102.0 gives
// "1102", not "1102.000000". It is used for category numbers too.
std::string textoCfop(double cfop) { return std::to_string(static_cast<long long>(cfop)); }

// What the recomputation asks of this form's screen.
class TelaSituacaoV1 : public motor::TelaSituacao {
public:
    // Holds references to the form, the header and both queries and owns none of them, so it must
    // not outlive the verifica_situacao call that creates it on the stack. The transfer flag is
    // passed in as a value, read once per recomputation.
    TelaSituacaoV1(TF_Nota_Entrada_Detalhe_Item& f, TF_Nota_Entrada_Detalhe& cabecalho, data::Query& item,
                   data::Query& nota, double transferencia)
        : f_(f), cabecalho_(cabecalho), item_(item), nota_(nota), transferencia_(transferencia) {}
    bool Automatico() override { return false; }
    bool CategoriaTransferenciaOuRegime() override { return transferencia_ == 1; }
    double RegimeEspecial() override { return 0; }
    double AliquotaDigitada() override { return num(item_.FieldByName("ICMS")); }
    bool NaoConsideraDesconto() override {
        // The column is optional: an item query without it, or a null in it, means the discount is
        // considered.
        data::Field* f = item_.FindField("NAO_CONSIDERA_DESCONTO");
        return f && num(*f) == 1;
    }
    double DescontosNota() override {
        // The note's discount counts only while its edit in the header is enabled. With DESCONTOS
        // at 50 and the edit closed, the recomputation gets 0.
        return cabecalho_.DBEdit8 && cabecalho_.DBEdit8->Enabled() ? num(nota_.FieldByName("DESCONTOS")) : 0;
    }
    // Only a purchase from another state opens the internal rate and the DIFAL base.
    void EdicoesDifal(bool foraDoEstado, bool) override {
        // This edit is closed in both cases; only the two below and the release box depend on the
        // state of origin.
        cor(f_.DBEdit45, false, ui::clInactiveBorder);
        for (ui::Control* c : std::initializer_list<ui::Control*>{f_.DBEdit37, f_.DBEditBASEDIFERENCIAL})
            cor(c, foraDoEstado, ui::clInactiveBorder);
        f_.CKLIBERABASEDIF->SetEnabled(foraDoEstado);
    }
    void EdicaoReducao(bool abre) override { cor(f_.DBEdit16, abre, ui::clMenu); }
    void GruposSubstituicao(bool comCredito, bool retido, bool) override {
        // The two ICMS-ST groups exclude each other: comCredito opens the first and closes the
        // second. Within the second, the base, rate and reduction also need retido. With both
        // flags false, the format and the value edit are open while those three stay closed.
        f_.GBAproveitamentoCreditoICMSST->SetEnabled(comCredito);
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 f_.DbEdtBaseAproveitamentoICMSST, f_.DbEdtAliquotaAproveitamentoICMSST,
                 f_.DbEdtReducaoAproveitamentoICMSST, f_.DbEdtValorAproveitamentoICMSST})
            cor(c, comCredito, ui::clMenu);
        f_.GBSemAproveitamentoCreditoICMSST->SetEnabled(!comCredito);
        f_.DBLCBFormatoICMSST->SetEnabled(!comCredito);
        for (ui::Control* c : std::initializer_list<ui::Control*>{f_.DbEdtBaseICMSSTRetido, f_.DbEdtAliquotaICMSSTRetido,
                                                                  f_.DbEdtReducaoICMSSTRetido})
            cor(c, !comCredito && retido, ui::clMenu);
        cor(f_.DbEdtValorSAproveitamentoICMSST, !comCredito, ui::clMenu);
    }
    void EdicaoDiferimento(const std::string& cst, int diferimento) override {
        EdicaoDiferimentoItem(item_, *f_.edtIcmsDiferido, cst, diferimento);
    }
    // MarcaCreditosEstoque: the stock-credit boxes by the codes; ICMS also by the category.
    void CaixasCredito(bool icms, bool st, bool ipi, bool pisCofins) override {
        const double categoria = num(nota_.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA"));
        // The category is consulted only when the codes already grant the ICMS credit; it can take
        // that credit away but not give it.
        const bool creditaIcms = icms && f_.CategoriaCreditaIcms(categoria) == 1;
        const std::pair<ui::DBCheckBox*, bool> caixas[] = {
            {f_.cbIcms, creditaIcms}, {f_.CBICMSST, st}, {f_.cbIpi, ipi}, {f_.cbPis, pisCofins}, {f_.cbCofins, pisCofins}};
        for (const auto& [caixa, marca] : caixas) {
            // The flag is written into the box's own column, so the item must be in edit by the
            // time the recomputation gets here.
            item_.FieldByName(caixa->DataField()).SetAsFloat(marca ? 1 : 0);
            // The handler is called by hand so that what hangs on each box follows even when its
            // value did not change. It may lead back into a recomputation, which is why
            // recalculando is a counter.
            if (caixa->OnClick) caixa->OnClick(caixa);
        }
    }
    void AtualizaDiferencialAliquota() override { f_.VerificaDiferencialAliquota(); }
    void BasePisCofinsExclusao(double mercadoria, double despesas, double desconto, double frete) override {
        f_.CalculaBasePisCofinsSemIcms(mercadoria, despesas, desconto, frete);
    }

private:
    // The closed colour is given by the caller because the groups on this form differ in it; an
    // open edit has the same window colour everywhere.
    static void cor(ui::Control* c, bool abre, ui::Color fechada) {
        c->SetEnabled(abre);
        c->Color_ = abre ? ui::clWindow : fechada;
    }
    TF_Nota_Entrada_Detalhe_Item& f_;
    TF_Nota_Entrada_Detalhe& cabecalho_;
    data::Query& item_;
    data::Query& nota_;
    double transferencia_;
};

}  // namespace

// --- validators the header's item save runs ------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item::validaCfopEntrada(double cfop) { return invoices::validaCfopEntrada(cfop); }

bool TF_Nota_Entrada_Detalhe_Item::validaBaseCreditoPisCofins(double cfop, const data::Variant& baseCredito) {
    // The rule itself is shared; this form only supplies the text control that goes with its
    // credit base.
    return invoices::validaBaseCreditoPisCofins(*DBText14, cfop, baseCredito);
}

bool TF_Nota_Entrada_Detalhe_Item::validaTipoCreditoPisCofins(double cfop, const data::Variant& tipoCredito) {
    return invoices::validaTipoCreditoPisCofins(*DBText15, cfop, tipoCredito);
}

bool TF_Nota_Entrada_Detalhe_Item::validaSituacaoTributariaIcms(const std::string& cst, bool obrigatorio,
                                                                double categoria, double transferenciaIcms) {
    // No release box is passed here, unlike in DBEdit20Exit, which hands over chkLiberadoICMS in
    // the same place. The category goes on as whole-number text.
    return invoices::validaSituacaoTributariaIcms(cst, obrigatorio, *DBEdit4, transferenciaIcms, *DBEdit44, nullptr,
                                                  textoCfop(categoria), 0);
}

bool TF_Nota_Entrada_Detalhe_Item::validaSituacaoTributariaIpi(const std::string& cst, bool obrigatorio) {
    // The null stands where a release box could be given, so this check at save time works without
    // one.
    return invoices::validaSituacaoTributariaIpi(cst, obrigatorio, *DBEdit5, *DBEdit48, nullptr);
}

bool TF_Nota_Entrada_Detalhe_Item::validaSituacaoTributariaPisCofins(const std::string& cst, bool obrigatorio) {
    // One code serves both taxes, so the edits of PIS and of COFINS go in together, again without
    // release boxes.
    return invoices::validaSituacaoTributariaPisCofins(cst, obrigatorio, *DBEdit53, *DBEdit56, *DBEdit54, *DBEdit57,
                                                       nullptr, nullptr);
}

bool TF_Nota_Entrada_Detalhe_Item::validaCstPessoaFisica(const std::string& cst, double fornecedor) {
    return invoices::validaCstPessoaFisica(cst, fornecedor);
}

// --- tax recomputation -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi,
                                                     const std::string& cst_pis_cofins, int, int atualiza) {
    // The short form spreads one switch over all nine flags: either everything is recomputed or no
    // value is. The unnamed int is accepted but has no effect.
    motor::FlagsSituacao flags;
    const bool a = atualiza != 0;
    flags.atualiza_base = flags.atualiza_valor_imposto = flags.atualiza_base_ipi = flags.atualiza_valor_ipi =
        flags.atualiza_base_pis_cofins = flags.atualiza_base_iss = flags.atualiza_valor_pis = flags.atualiza_valor_cofins =
            flags.atualiza_valor_iss = a;
    verifica_situacao(cst_icms, cst_ipi, cst_pis_cofins, flags);
}

void TF_Nota_Entrada_Detalhe_Item::verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi,
                                                     const std::string& cst_pis_cofins, const motor::FlagsSituacao& flags) {
    // While this switch is off, every path here ends at once, including the exits that call it.
    if (!executaVerificaSituacao) return;
    data::Query& i = item();
    data::Query& n = nota();
    // A note in situation "F" keeps its stored taxes; the return is silent, so the exits calling
    // this go on with their next steps.
    if (situacao() == "F") return;
    // The ICMS value the recomputation writes is not a change of the user's.
    struct Recalculando {
        // A counter and not a flag, because calls can nest through the box handlers: 0, 1, 2 and
        // back to 1 still reads as recalculating. The destructor takes it down again when an
        // exception leaves too.
        int& n;
        explicit Recalculando(int& c) : n(c) { ++n; }
        ~Recalculando() { --n; }
    } recalculo(recalculando);
    motor::LinhaDataSet linha(i), linhaNota(n);
    // Built after the early returns, as it needs the rows and reads the category's transfer flag
    // for this one run.
    TelaSituacaoV1 tela(*this, cabecalho_, i, n, categoria("nota_transferencia_icms"));
    motor::VerificaSituacao(linha, linhaNota, tela, PoliticaItemPrimeiraGeracao(), cst_icms, cst_ipi, cst_pis_cofins,
                            flags,
                            {sit_trib_Old, sit_trib_New, sitTribIPIOld, sitTribIPINew, sit_trib_pis_cofins_old,
                             sit_trib_pis_cofins_new});
    // The PIS/COFINS bases lose the highlighted ICMS whatever the flags say.
    if (!flags.atualiza_base_pis_cofins && emEdicao() && linha.Numero("VALOR_ICMS_DESTACADO_NFE") > 0) {
        // With CREDITO_CIAP set, the expenses and the discount are left out while goods and
        // freight stay. For goods 1000, expenses 50, discount 20 and freight 30, the call gets
        // 1000, 0, 0, 30 instead of 1000, 50, 20, 30.
        const bool ciap = linhaNota.Numero("CREDITO_CIAP") != 0;
        CalculaBasePisCofinsSemIcms(linha.Numero("VALOR_MERCADORIA"), ciap ? 0 : linha.Numero("DESPESAS_ACESSORIAS"),
                                    ciap ? 0 : linha.Numero("DESCONTO_NOTA"), linha.Numero("VALOR_FRETE"));
    }
}

// --- CFOP exit -----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEdit18Exit() {
    data::Query& i = item();
    data::Query& n = nota();
    data::Field& campo = i.FieldByName("CODIGO_NATUREZA_OPERACAO");
    // Whatever way the exit ends, the DIFAL tab follows the CFOP: only for purchases from other states
    // and from abroad.
    struct AbaDifal {
        TF_Nota_Entrada_Detalhe_Item& f;
        // A destructor, so that it also runs when the exit ends in Abort. HabilitaAbaDifal must
        // not let an exception out, since one leaving a destructor ends the program.
        ~AbaDifal() { f.HabilitaAbaDifal(); }
    } aba{*this};
    // 1, 2.
    CFOP_new = num(campo);
    // An empty CFOP stops the exit. Cfop_Old is not touched, so the next code typed is still
    // compared with the last one that went through.
    if (campo.IsNull() || campo.AsString().empty()) {
        if (emEdicao()) campo.Clear();
        ui::Abort();
    }
    // 3, 4.
    ConfereCfopItem(i, n, DBEdit18, kCfopPrimeiraGeracao, CFOP_new, textoCfop(CFOP_new), Cfop_Old != CFOP_new,
                    paisEmpresa() == 5860);
    // 5.
    Valor_Unitario();
    // Set only at the end: if a step above throws, the next exit still sees a change. After 1102
    // gives way to 2102, the first exit passes "changed" as true and a second one, comparing 2102
    // with 2102, as false.
    Cfop_Old = CFOP_new;
}

// --- situation-code exits ---------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEdit20Exit() {
    data::Query& i = item();
    // Merely passing through the edit while browsing must not alter the item, so nothing below
    // runs outside an edit.
    if (!emEdicao()) return;
    const std::string cst = i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString();
    // 1.
    if (cst.empty()) {
        if (data::Field* f = i.FindField("DESCRICAO_SITUACAO_TRIBUTARIA")) f->Clear();
        return;
    }
    // 2. A new code takes back the typed ICMS value.
    sit_trib_New = cst;
    // Decided once, before the steps below, and used three times: to take back the release, to
    // zero the highlighted ICMS and to allow the injunction's second pass.
    const bool mudou = sit_trib_New != sit_trib_Old;
    if (mudou) Libera(*chkLiberadoICMS);
    // With 1 and "090" the validator is not called at all. Otherwise it runs before the country is
    // compared, so whatever it does to the edits also happens when paisEmpresa() is 5860; there a
    // refusal simply does not end the exit.
    const double transferencia = categoria("nota_transferencia_icms");
    // 3, 4. The ICMS transfer note with "090" keeps its rate, base and value open without the check.
    if (transferencia == 1 && cst == "090") {
        for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit4, DBEdit43}) {
            c->SetEnabled(true);
            c->Color_ = ui::clWindow;
        }
        chkLiberadoICMS->SetEnabled(true);
    } else if (!invoices::validaSituacaoTributariaIcms(cst, false, *DBEdit4, transferencia, *DBEdit44, chkLiberadoICMS,
                                                       textoCfop(num(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA"))), 0) &&
               paisEmpresa() != 5860) {
        // An unknown code only ends the exit, without recomputing: the user may still leave the edit,
        // and the code's own tab shows where to mend it.
        PageControl4->SetActivePage(TS_ICMS);
        // The test is needed because the exit can run while the edit is disabled or hidden, when
        // it cannot take the focus.
        if (DBEdit20->CanFocus()) DBEdit20->SetFocus();
        return;
    }
    // 5.
    const data::Variant descricao = shell::BuscaValorTabela("Korva_fis.Situacao_tributaria", "descricao",
                                                            "codigo_situacao_tributaria", data::Variant(cst));
    if (data::Field* f = i.FindField("DESCRICAO_SITUACAO_TRIBUTARIA"))
        f->SetAsString(descricao.IsNull() ? std::string() : descricao.AsString());
    const data::Variant tipo = shell::BuscaValorTabela("Korva_fis.Situacao_tributaria", "codigo_tipo_tributacao",
                                                       "codigo_situacao_tributaria", data::Variant(cst));
    // 0 stands for a code without a tax type; HabilitaIcmsDestacado receives it as such further
    // down.
    V_CodigoTipoTributacao = tipo.IsNull() ? 0 : int(tipo.AsFloat());
    // 6. The observation in the books, open while the rate is closed.
    ObservacaoLivrosAposCst(observacaoLivros(!DBEdit4->Enabled()), sit_trib_Old, cst);
    // 7.
    if (mudou) i.FieldByName("VALOR_ICMS_DESTACADO_NFE").SetAsFloat(0);
    // 8, 9.
    motor::FlagsSituacao flags;
    // A released ICMS value belongs to the user, so the recomputation leaves it alone while the
    // box is ticked. After a change of code, Libera has already dealt with the box.
    flags.atualiza_valor_imposto = !chkLiberadoICMS->Checked();
    verifica_situacao(cst, i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    // These follow the recomputation because they work on the item's values as it leaves them.
    Valor_Unitario();
    CalculaDiferencialAliquotaItem();
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);
    // 10. A supplier with the injunction has the PIS/COFINS bases taken again without the ICMS.
    if (mudou && LiminarExcluirIcmsBasePis(num(nota().FieldByName("CODIGO_FORNECEDOR"))) == 1) {
        // A second, narrower pass with fresh flags that asks for the PIS/COFINS and ISS bases.
        // Released values are respected one by one: with PIS released and COFINS not, only the
        // COFINS value is requested.
        motor::FlagsSituacao f;
        f.atualiza_base_pis_cofins = f.atualiza_base_iss = true;
        f.atualiza_valor_pis = !chkLiberadoPIS->Checked();
        f.atualiza_valor_cofins = !chkLiberadoCOFINS->Checked();
        verifica_situacao(cst, i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                          i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), f);
    }
}

// Bundles what the shared IPI and PIS/COFINS exits need from this form. The lambdas hold the
// form's pointer and the rest are its own controls and rows, so the bundle is meant for immediate
// use, as in the two exits below.
SaidaCstItem TF_Nota_Entrada_Detalhe_Item::saidaCst(ui::TabSheet& aba, ui::Control* edit) {
    return {item(), nota(), caixasLiberacao(), [this](ui::DBCheckBox& c) { Libera(c); },
            [this](const motor::FlagsSituacao& f) { Recalcula(f); }, paisEmpresa() == 5860, *PageControl4, aba, edit};
}

void TF_Nota_Entrada_Detalhe_Item::Recalcula(const motor::FlagsSituacao& flags) {
    data::Query& i = item();
    // The codes are read from the item at the moment of the call, so one written just before
    // counts. The PIS code stands for COFINS as well.
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit38Exit() {
    // The old and new IPI codes are members because verifica_situacao hands the same pair to the
    // engine; the shared exit works on them.
    SaiCstIpi(saidaCst(*TS_IPI, DBEdit38), kCstPrimeiraGeracao, sitTribIPIOld, sitTribIPINew);
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit51Exit() {
    // Besides the code pair, this exit gets the two stock-credit boxes, since one code decides for
    // PIS and COFINS together.
    SaiCstPisCofins(saidaCst(*TS_PISCOFINS, DBEdit51), kCstPrimeiraGeracao, *cbPis, *cbCofins, sit_trib_pis_cofins_old,
                    sit_trib_pis_cofins_new);
}

}  // namespace invoices
