// The assets an asset-controlled first-generation item creates and its CIAP: the package calls at the
// item's post (creation, then the asset data written back at every later post), the "Gerar CIAP"
// switch, instalment generation and the check that the instalments add up to the credit, the initial
// asset code, the aggregate asset and the series grid (whose rows come from the package only).
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/AbasItem.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace invoices {

namespace {

double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

bool criaBens(TF_Nota_Entrada_Detalhe_Item& f) {
    return f.controle_patrimonial() == 1 &&
           (f.vOperacaoControlePatrimonial() == 'A' || f.vOperacaoControlePatrimonial() == 'T');
}


// Each control with the label that names it: a hidden field leaves no caption behind.
void mostra(std::initializer_list<ui::Control*> controles, bool visivel) {
    for (ui::Control* c : controles) {
        c->SetVisible(visivel);
        if (ui::Component* dono = c->Owner())
            for (ui::Component* k : dono->Components())
                if (auto* l = dynamic_cast<ui::Label*>(k); l && l->FocusControl == c) l->SetVisible(visivel);
    }
}

}  // namespace

// --- the post of the item ------------------------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item::GerarBemPatrimonio() {
    if (!criaBens(*this)) return true;
    data::Query& i = item();
    if (i.FieldByName("DESCRICAO_BEM").IsNull() && i.FieldByName("ID_CATEGORIA_BEM").IsNull() &&
        i.FieldByName("CODIGO_MARCA_BEM").IsNull() && i.FieldByName("CODIGO_MODELO_BEM").IsNull() && !cbGerarCIAP->Checked())
        return true;
    struct Reabre {
        TF_Nota_Entrada_Detalhe_Item* f;
        ~Reabre() {
            try {
                f->Q_SeriePlaca.Close();
                f->Q_SeriePlaca.Open();
            } catch (...) {
            }
        }
    } reabre{this};
    const double codigo = GeraBensItem(i.Session(), i, nota(), codBemNew, kBensPrimeiraGeracao);
    if (codigo == 0) return true;
    codBemNew = data::FormatFloat("0", codigo);
    if (emEdicao()) i.FieldByName("CODIGO_BEM_INICIAL").SetAsFloat(codigo);
    return true;
}

void TF_Nota_Entrada_Detalhe_Item::AtualizaBemPatrimonio() { AtualizaBemItem(item().Session(), item(), kBensPrimeiraGeracao); }

double TF_Nota_Entrada_Detalhe_Item::BuscaIdBem(double CodigoBem, double CodigoEmpresa) {
    return IdBem(item().Session(), kBensPrimeiraGeracao, CodigoBem, CodigoEmpresa);
}

void TF_Nota_Entrada_Detalhe_Item::ExcluiCiapDoItem(double sequencialItemEntrada) {
    motor::ExcluiCiapItem(item().Session(), sequencialItemEntrada);
}

// Instalment n falls n - 1 months after the invoice's entry.
void TF_Nota_Entrada_Detalhe_Item::AbreCiapBem() {
    Q_CiapBem.Close();
    Q_CiapBem.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    Q_CiapBem.ParamByName("DATA_AQUISICAO").SetValue(nota().FieldByName("DATA_ENTRADA").Value());
    Q_CiapBem.Open();
}

// The instalments must exist, match the count and add up to the credit to the fourth decimal.
bool TF_Nota_Entrada_Detalhe_Item::ValidaParcelasCiap() {
    if (!criaBens(*this)) return true;
    AbreCiapBem();
    bool certo = true;
    data::Query& i = item();
    if (validaBaseCiap && num(i.FieldByName("GERAR_CIAP_BEM")) == 1) {
        const std::string falha = motor::ChecaParcelasCiap(
            Q_CiapBem.RecordCount(), Q_CiapBem.IsEmpty() ? 0 : num(Q_CiapBem.FieldByName("TOTAL_PARCELAS")),
            int(num(i.FieldByName("NUMERO_PARCELA_CIAP_BEM"))), num(i.FieldByName("VALOR_BASE_CIAP_BEM")));
        if (!falha.empty()) {
            ui::MessageDlg(falha, ui::mtInformation, {ui::mbOK});
            certo = false;
        }
    }
    validaBaseCiap = true;
    return certo;
}

// --- the CIAP switch and the instalments ----------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::cbGerarCIAPClick() {
    data::Query& i = item();
    const bool marcado = cbGerarCIAP->Checked();
    if (marcado && emEdicao()) {
        mostra({DBValorCredito, dbeValorOriginalCiap, bGerarParcelas}, true);
        cxgCiap->SetEnabled(true);
        // Only the chosen count ("T") has instalment values of the user's; the 48 of "A" are computed.
        const bool escolhidas = vOperacaoControlePatrimonial() == 'T';
        cxgCiap->Columns[3].ReadOnly = !escolhidas;
        if (escolhidas) {
            mostra({cbNumeroParcela, edtValorParcela}, true);
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
            cbNumeroParcela->SetItemIndex(0);
        } else {
            mostra({cbNumeroParcela, edtValorParcela, dbeValorOriginalCiap}, false);
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(48);
            cbNumeroParcela->SetItemIndex(48);
        }
        AbreCiapBem();
    } else {
        // Unchecked, or checked on an item only looked at: the CIAP controls are hidden.
        mostra({DBValorCredito, dbeValorOriginalCiap, bGerarParcelas, cbNumeroParcela, edtValorParcela}, false);
        edtValorParcela->SetText("0");
        // Only the user's click clears the data: while the form is being set up the tag is 0.
        if (cbGerarCIAP->Tag == 1 && emEdicao()) {
            i.FieldByName("GERAR_CIAP_BEM").SetAsFloat(0);
            valorBaseCiapOld = num(i.FieldByName("VALOR_BASE_CIAP_BEM"));
            i.FieldByName("VALOR_BASE_CIAP_BEM").SetAsFloat(0);
            valorBaseCiapNew = 0;
            i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(0);
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(0);
            GravaItemParcial();
            ExcluiCiapDoItem(num(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA")));
        }
        Q_CiapBem.Close();
        cxgCiap->SetEnabled(false);
    }
    if (emEdicao() && Ganchos.Base_Depreciacao_Bem) Ganchos.Base_Depreciacao_Bem(*this);
}

void TF_Nota_Entrada_Detalhe_Item::cbNumeroParcelaExit() {
    data::Query& i = item();
    const double base = num(i.FieldByName("VALOR_BASE_CIAP_BEM"));
    const bool completo = cbNumeroParcela->ItemIndex() == 48;
    dbeValorOriginalCiap->SetEnabled(!completo);
    dbeValorOriginalCiap->Color_ = completo ? ui::clMenu : ui::clWindow;
    if (!emEdicao()) return;
    if (completo)
        i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(base);
    else if (num(i.FieldByName("VALOR_ORIGINAL_CIAP_BEM")) == base)
        i.FieldByName("VALOR_ORIGINAL_CIAP_BEM").Clear();
}

void TF_Nota_Entrada_Detalhe_Item::bGerarParcelasClick() {
    if (!criaBens(*this)) return;
    data::Query& i = item();
    if (cbNumeroParcela->ItemIndex() <= 0 && num(i.FieldByName("NUMERO_PARCELA_CIAP_BEM")) == 0) {
        ui::MessageDlg("O número de parcelas do CIAP deve ser informado. Por favor verifique!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    if (!(num(i.FieldByName("VALOR_BASE_CIAP_BEM")) > 0)) {
        ui::MessageDlg("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!", ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    GravaItemParcial();
    const double parcelas = num(i.FieldByName("NUMERO_PARCELA_CIAP_BEM"));
    double valor = data::TryStrToFloat(edtValorParcela->Text()).value_or(0);
    if (valor == 0 || !edtValorParcela->Visible()) valor = num(i.FieldByName("VALOR_BASE_CIAP_BEM")) / parcelas;
    edtValorParcela->SetText(data::FormatFloat("0.########", valor));
    GeraParcelasCiap(i.Session(), i, parcelas, valor);
    GravaItemParcial();
    AbreCiapBem();
    if (!Q_CiapBem.IsEmpty()) Q_CiapBem.Edit();
}

// --- the initial asset code and the aggregate asset -------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEdit34Enter() {
    if (DBEdit34->Text().empty() && emEdicao())
        item().FieldByName("CODIGO_BEM_INICIAL").SetAsFloat(ProximoCodigoBem(item().Session(), kBensPrimeiraGeracao));
    codBemOld = codBemNew = item().FieldByName("CODIGO_BEM_INICIAL").AsString();
}

// A code another item's asset of the same company already has is refused; another company's passes.
void TF_Nota_Entrada_Detalhe_Item::DBEdit34Exit() {
    data::Query& i = item();
    codBemNew = i.FieldByName("CODIGO_BEM_INICIAL").IsNull() ? "" : i.FieldByName("CODIGO_BEM_INICIAL").AsString();
    if (!codBemNew.empty()) {
        const bool usado = !i.Session()
                                .query("SELECT /*PRG #1757*/ 1 FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM"
                                       "   AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :SEQUENCIAL_ITEM_ENTRADA"
                                       "   AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
                                       {{"CODIGO_BEM", db::Value(codBemNew)},
                                        {"SEQUENCIAL_ITEM_ENTRADA", apoio::valorBanco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"))},
                                        {"CODIGO_EMPRESA", apoio::valorBanco(i.FieldByName("CODIGO_EMPRESA"))}})
                                .empty();
        if (usado) {
            ui::MessageDlg("O Código do Bem informado já existe! Por favor verifique", ui::mtInformation, {ui::mbOK});
            apoio::foca(DBEdit34);
            ui::Abort();
        }
    }
    if (codBemOld != codBemNew && i.State() == data::DataSetState::Edit) {
        GravaItemParcial();
        Q_SeriePlaca.Close();
        Q_SeriePlaca.Open();
    }
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit35Exit() {
    data::Query& i = item();
    data::Field* agregado = i.FindField("CODIGO_AGREGADO");
    if (!agregado || !emEdicao()) return;
    if (agregado->IsNull() || agregado->AsString().empty()) {
        if (data::Field* d = i.FindField("DESC_AGREGADO")) d->SetAsString("");
        i.FieldByName("ID_AGREGADO").Clear();
        return;
    }
    Q_Bem.Close();
    Q_Bem.ParamByName("CODIGO_BEM").SetValue(data::Variant(agregado->AsString()));
    Q_Bem.Open();
    if (Q_Bem.IsEmpty()) return;
    if (data::Field* d = i.FindField("DESC_AGREGADO")) d->SetValue(Q_Bem.FieldByName("DESCRICAO").Value());
    i.FieldByName("ID_AGREGADO").SetValue(Q_Bem.FieldByName("ID_BEM").Value());
}

// --- controls and wiring ----------------------------------------------------------------------------------

void LigaEventosCiap(TF_Nota_Entrada_Detalhe_Item& f) {
    TF_Nota_Entrada_Detalhe_Item* t = &f;
    PreparaConsultasBens(f.Q_CiapBem, f.upd_CiapBem, f.Q_SeriePlaca, f.UPD_SeriePlaca,
                         [t] { return t->MainTable()->FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value(); });

    f.bGerarParcelas = cria<ui::SpeedButton>(&f, "bGerarParcelas", f.TabSheet1, "Gerar Parcelas");
    f.DBEdit35 = cria<ui::DBEdit>(&f, "DBEdit35", f.TabSheet1);
    f.DBEdit35->SetDataSource(f.DBEdit1->DataSource());
    f.DBEdit35->SetDataField("CODIGO_AGREGADO");
    f.cbGerarCIAP->OnClick = [t](ui::Component*) { t->cbGerarCIAPClick(); };
    f.bGerarParcelas->OnClick = [t](ui::Component*) { t->bGerarParcelasClick(); };
    f.cbNumeroParcela->OnExit = [t](ui::Component*) { t->cbNumeroParcelaExit(); };
    f.DBEdit34->OnEnter = [t](ui::Component*) { t->DBEdit34Enter(); };
    f.DBEdit34->OnExit = [t](ui::Component*) { t->DBEdit34Exit(); };
    f.DBEdit35->OnExit = [t](ui::Component*) { t->DBEdit35Exit(); };
    f.Ganchos.GerarBem = [](TF_Nota_Entrada_Detalhe_Item& i) { return i.GerarBemPatrimonio(); };
    f.Ganchos.validaSomaParcelaCIAPBem = [](TF_Nota_Entrada_Detalhe_Item& i) { return i.ValidaParcelasCiap(); };
    f.Ganchos.atualizaDadosBemPatrimonio = [](TF_Nota_Entrada_Detalhe_Item& i) { i.AtualizaBemPatrimonio(); };
    f.Ganchos.excluirCiapItem = [](TF_Nota_Entrada_Detalhe_Item& i, double s) { i.ExcluiCiapDoItem(s); };
}

// The show's asset step: the CIAP switch set up for the stored flag (its click clears nothing then),
// the instalment count in its combo, and the asset-code and model edits by mode.
void MostraPatrimonio(TF_Nota_Entrada_Detalhe_Item& f) {
    if (f.controle_patrimonial() != 1) return;
    const char modo = f.vOperacaoControlePatrimonial();
    // The asset area by mode (another mode leaves it as it is): a purchase or a transfer names the first
    // code of the assets it creates, a return the existing asset, each only while none is given; the
    // description is the purchase's own, and the depreciation an asset already carries shows for a
    // transfer and for an existing asset.
    if (modo == 'A' || modo == 'T' || modo == 'R') {
        const bool cria = modo != 'R';
        data::Query& i = *f.MainTable();
        mostra({f.DBEdit34}, cria);
        f.DBEdit34->SetEnabled(cria && i.FieldByName("CODIGO_BEM_INICIAL").IsNull());
        mostra({f.DBEdit29, f.SpeedButton8}, !cria);
        const bool semBem = i.FieldByName("CODIGO_BEM").IsNull();
        f.DBEdit29->SetEnabled(!cria && semBem);
        f.SpeedButton8->SetEnabled(!cria && semBem);
        f.DBEdit21->ReadOnly = !cria;
        f.DBEdit21->Color_ = cria ? ui::clWindow : ui::clMenu;
        mostra({f.DBEdit32}, modo != 'A');
        // "Depreciação" belongs to the assets created here whose category depreciates them; a rate the
        // category gives locks the rate and the useful life.
        const data::Field* calcula = i.FindField("CALCULAR_DEPRECIACAO");
        const bool deprecia = cria && calcula && !calcula->IsNull() && calcula->AsFloat() == 1;
        f.TabSheet4->TabVisible = deprecia;
        if (deprecia) {
            const data::Field& categoria = i.FieldByName("ID_CATEGORIA_BEM");
            const db::ResultSet c = i.Session().query(
                "select /*PRG #1757*/ taxa_depreciacao, vida_util from korva_fis.categoria where id_categoria = :id_categoria",
                {{"id_categoria", categoria.IsNull() ? db::Value() : db::Value(categoria.AsFloat())}});
            const bool taxa = !c.empty() && !c.rows[0][0].isNull() && c.rows[0][0].asDouble() != 0;
            for (ui::DBEdit* e : {f.DBEdit27, f.DBEdit31}) {
                e->SetEnabled(!taxa);
                e->Color_ = taxa ? ui::clMenu : ui::clWindow;
            }
        }
    }
    // The switch's set-up proposes a count; the stored one stands (the show reads it back).
    data::Field& n = f.MainTable()->FieldByName("NUMERO_PARCELA_CIAP_BEM");
    const data::Variant guardado = n.Value();
    f.cbGerarCIAP->Tag = 0;
    f.cbGerarCIAPClick();
    const data::DataSetState st = f.MainTable()->State();
    if ((st == data::DataSetState::Edit || st == data::DataSetState::Insert) && !guardado.IsNull()) n.SetValue(guardado);
    const int parcelas = n.IsNull() ? 0 : int(n.AsFloat());
    if (parcelas >= 0 && parcelas <= 48) f.cbNumeroParcela->SetItemIndex(parcelas);
    f.cbGerarCIAP->Tag = 1;
    f.validaBaseCiap = true;
}

}  // namespace invoices
