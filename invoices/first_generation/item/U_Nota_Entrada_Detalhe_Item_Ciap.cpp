// The assets an asset-controlled first-generation item creates and its CIAP: the package calls at the
// item's post (creation, then the asset data written back at every later post), the "Gerar CIAP"
// switch, instalment generation and the check that the instalments add up to the credit, the initial
// asset code, the aggregate asset and the series grid (whose rows come from the package only).
#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace invoices {

namespace {

double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }
db::Value banco(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsFloat()); }
db::Value texto(const data::Field& f) { return f.IsNull() ? db::Value() : db::Value(f.AsString()); }

bool criaBens(TF_Nota_Entrada_Detalhe_Item& f) {
    return f.controle_patrimonial() == 1 &&
           (f.vOperacaoControlePatrimonial() == 'A' || f.vOperacaoControlePatrimonial() == 'T');
}

double proximoCodigoBem(db::Session& s) {
    const db::Value v = s.scalar("SELECT /*PRG #1757*/ DECODE(COUNT(CODIGO_BEM),0,1,MAX(CODIGO_BEM)+1) FROM KORVA_FIS.BEM");
    return v.isNull() ? 1 : v.asDouble();
}

void mostra(std::initializer_list<ui::Control*> controles, bool visivel) {
    for (ui::Control* c : controles) c->SetVisible(visivel);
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
    db::Session& s = i.Session();
    const db::Value chave = banco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"));
    s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW); END;",
              {{"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE_NEW", banco(i.FieldByName("QUANTIDADE_UND"))}});
    s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA); END;", {{"SEQUENCIAL_ITEM_ENTRADA", chave}});
    // The chosen code is taken by another item's asset: the asset is included under the next free code.
    if (s.query("SELECT /*PRG #1757*/ 1 FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM"
                "   AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :SEQUENCIAL_ITEM_ENTRADA",
                {{"CODIGO_BEM", db::Value(codBemNew)}, {"SEQUENCIAL_ITEM_ENTRADA", chave}})
            .empty())
        return true;
    const double codigo = proximoCodigoBem(s);
    codBemNew = data::FormatFloat("0", codigo);
    auto n = [&](const char* c) { return banco(i.FieldByName(c)); };
    auto t = [&](const char* c) { return texto(i.FieldByName(c)); };
    data::Field* agregado = i.FindField("ID_AGREGADO");
    s.execute("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE, :SEQUENCIAL_ITEM_ENTRADA,"
              " :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, :ID_MARCA_BEM, :ID_MODELO_BEM, :VALOR_TOTAL,"
              " :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, :TAXA_DEPRECIACAO_BEM, :VALOR_DEPRECIACAO_ACUMULADA,"
              " :CODIGO_OBJETO_CUSTO_BEM, :ID_LOCAL_BEM, :RESPONSAVEL_BEM, :ID_BEM, :OBSERVACAO_LOCAL_BEM,"
              " :CODIGO_BEM_INICIAL, :VALOR_BASE_CIAP, :CREDITA_PIS, :ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS,"
              " :ID_AGREGADO, :NUMERO_PARCELA_CIAP_BEM, :VALOR_ORIGINAL_CIAP_BEM); END;",
              {{"SEQUENCIAL_NOTA_ENTRADA", banco(nota().FieldByName("SEQUENCIAL_NOTA_ENTRADA"))},
               {"QUANTIDADE", n("QUANTIDADE_UND")},
               {"SEQUENCIAL_ITEM_ENTRADA", chave},
               {"DESCRICAO_BEM", t("DESCRICAO_BEM")},
               {"COMPLEMENTO_BEM", t("COMPLEMENTO_BEM")},
               {"ID_CATEGORIA_BEM", n("ID_CATEGORIA_BEM")},
               {"ID_MARCA_BEM", n("ID_MARCA_BEM")},
               {"ID_MODELO_BEM", n("ID_MODELO_BEM")},
               {"VALOR_TOTAL", n("VALOR_UNITARIO_ITEM")},
               {"VALOR_BASE_DEPRECIACAO_BEM", n("VALOR_BASE_DEPRECIACAO_BEM")},
               {"VIDA_UTIL_BEM", n("VIDA_UTIL_BEM")},
               {"TAXA_DEPRECIACAO_BEM", n("TAXA_DEPRECIACAO_BEM")},
               {"VALOR_DEPRECIACAO_ACUMULADA", n("VALOR_DEPRECIACAO_ACUMULADA")},
               {"CODIGO_OBJETO_CUSTO_BEM", n("CODIGO_OBJETO_CUSTO_BEM")},
               {"ID_LOCAL_BEM", n("ID_LOCAL_BEM")},
               {"RESPONSAVEL_BEM", t("RESPONSAVEL_BEM")},
               {"ID_BEM", n("ID_BEM")},
               {"OBSERVACAO_LOCAL_BEM", t("OBSERVACAO_LOCAL_BEM")},
               {"CODIGO_BEM_INICIAL", db::Value(codigo)},
               {"VALOR_BASE_CIAP", n("VALOR_BASE_CIAP_BEM")},
               {"CREDITA_PIS", n("CREDITA_PIS")},
               {"ALIQUOTA_PIS", n("ALIQUOTA_PIS")},
               {"CREDITA_COFINS", n("CREDITA_COFINS")},
               {"ALIQUOTA_COFINS", n("ALIQUOTA_COFINS")},
               {"ID_AGREGADO", agregado ? banco(*agregado) : db::Value()},
               {"NUMERO_PARCELA_CIAP_BEM", n("NUMERO_PARCELA_CIAP_BEM")},
               {"VALOR_ORIGINAL_CIAP_BEM", n("VALOR_ORIGINAL_CIAP_BEM")}});
    if (emEdicao()) i.FieldByName("CODIGO_BEM_INICIAL").SetAsFloat(codigo);
    return true;
}

void TF_Nota_Entrada_Detalhe_Item::AtualizaBemPatrimonio() {
    data::Query& i = item();
    const double id = BuscaIdBem(num(i.FieldByName("CODIGO_BEM_INICIAL")), num(i.FieldByName("CODIGO_EMPRESA")));
    auto n = [&](const char* c) { return banco(i.FieldByName(c)); };
    auto t = [&](const char* c) { return texto(i.FieldByName(c)); };
    i.Session().execute(
        "UPDATE /*PRG #1757*/ korva_fis.bem SET descricao = :descricao, complemento = :complemento, id_categoria = :id_categoria,"
        " id_marca_bem = :id_marca_bem, id_modelo_bem = :id_modelo_bem, valor_aquisicao = :valor_aquisicao,"
        " valor_base_depreciacao = :valor_base_depreciacao, valor_depreciacao_acumulada = :valor_depreciacao_acumulada,"
        " vida_util = :vida_util, taxa_depreciacao = :taxa_depreciacao, codigo_objeto_custo = :codigo_objeto_custo,"
        " id_local = :id_local, responsavel = :responsavel, observacao_local = :observacao_local,"
        " valor_base_ciap = :valor_base_ciap, credita_pis = :credita_pis, aliquota_pis = :aliquota_pis,"
        " credita_cofins = :credita_cofins, aliquota_cofins = :aliquota_cofins, numero_parcela_ciap = :numero_parcela_ciap,"
        " valor_original_ciap = :valor_original_ciap"
        " WHERE id_bem = :id_bem",
        {{"descricao", t("DESCRICAO_BEM")},
         {"complemento", t("COMPLEMENTO_BEM")},
         {"id_categoria", n("ID_CATEGORIA_BEM")},
         {"id_marca_bem", n("ID_MARCA_BEM")},
         {"id_modelo_bem", n("ID_MODELO_BEM")},
         {"valor_aquisicao", n("VALOR_UNITARIO_ITEM")},
         {"valor_base_depreciacao", n("VALOR_BASE_DEPRECIACAO_BEM")},
         {"valor_depreciacao_acumulada", n("VALOR_DEPRECIACAO_ACUMULADA")},
         {"vida_util", n("VIDA_UTIL_BEM")},
         {"taxa_depreciacao", n("TAXA_DEPRECIACAO_BEM")},
         {"codigo_objeto_custo", n("CODIGO_OBJETO_CUSTO_BEM")},
         {"id_local", n("ID_LOCAL_BEM")},
         {"responsavel", t("RESPONSAVEL_BEM")},
         {"observacao_local", t("OBSERVACAO_LOCAL_BEM")},
         {"valor_base_ciap", n("VALOR_BASE_CIAP_BEM")},
         {"credita_pis", n("CREDITA_PIS")},
         {"aliquota_pis", n("ALIQUOTA_PIS")},
         {"credita_cofins", n("CREDITA_COFINS")},
         {"aliquota_cofins", n("ALIQUOTA_COFINS")},
         {"numero_parcela_ciap", n("NUMERO_PARCELA_CIAP_BEM")},
         {"valor_original_ciap", n("VALOR_ORIGINAL_CIAP_BEM")},
         {"id_bem", db::Value(id)}});
}

double TF_Nota_Entrada_Detalhe_Item::BuscaIdBem(double CodigoBem, double CodigoEmpresa) {
    const db::Value v = item().Session().scalar(
        "SELECT /*PRG #1757*/ ID_BEM FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM AND CODIGO_EMPRESA = :CODIGO_EMPRESA",
        {{"CODIGO_BEM", db::Value(CodigoBem)}, {"CODIGO_EMPRESA", db::Value(CodigoEmpresa)}});
    return v.isNull() ? 0 : v.asDouble();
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
        if (vOperacaoControlePatrimonial() == 'T') {
            mostra({cbNumeroParcela, edtValorParcela}, true);
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").Clear();
            cbNumeroParcela->SetItemIndex(0);
        } else {
            mostra({cbNumeroParcela, edtValorParcela, dbeValorOriginalCiap}, false);
            i.FieldByName("NUMERO_PARCELA_CIAP_BEM").SetAsFloat(48);
            cbNumeroParcela->SetItemIndex(48);
        }
        AbreCiapBem();
    } else if (!marcado) {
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
    i.Session().execute(
        "BEGIN KORVA_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA(:SEQUENCIAL_ITEM_ENTRADA, :NUMERO_PARCELAS,"
        " :VALOR_CREDITO, :VALOR_PARCELA); END;",
        {{"SEQUENCIAL_ITEM_ENTRADA", banco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"))},
         {"NUMERO_PARCELAS", db::Value(parcelas)},
         {"VALOR_CREDITO", banco(i.FieldByName("VALOR_BASE_CIAP_BEM"))},
         {"VALOR_PARCELA", db::Value(valor)}});
    GravaItemParcial();
    AbreCiapBem();
    if (!Q_CiapBem.IsEmpty()) Q_CiapBem.Edit();
}

// --- the initial asset code and the aggregate asset -------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::DBEdit34Enter() {
    if (DBEdit34->Text().empty() && emEdicao())
        item().FieldByName("CODIGO_BEM_INICIAL").SetAsFloat(proximoCodigoBem(item().Session()));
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
                                        {"SEQUENCIAL_ITEM_ENTRADA", banco(i.FieldByName("SEQUENCIAL_ITEM_ENTRADA"))},
                                        {"CODIGO_EMPRESA", banco(i.FieldByName("CODIGO_EMPRESA"))}})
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
    f.Q_CiapBem.SQL().SetText(
        "SELECT /*PRG #1757*/ C.ID_ITEM_ENTRADA_BEM_CIAP, C.SEQUENCIAL_ITEM_ENTRADA, C.NUMERO_PARCELA, C.VALOR,\n"
        "       TO_CHAR(ADD_MONTHS(:DATA_AQUISICAO, ROW_NUMBER() OVER (ORDER BY C.NUMERO_PARCELA) - 1), 'YYYY') ANO,\n"
        "       TO_CHAR(ADD_MONTHS(:DATA_AQUISICAO, ROW_NUMBER() OVER (ORDER BY C.NUMERO_PARCELA) - 1), 'MM') MES,\n"
        "       (SELECT SUM(T.VALOR) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP T\n"
        "         WHERE T.SEQUENCIAL_ITEM_ENTRADA = C.SEQUENCIAL_ITEM_ENTRADA) TOTAL_PARCELAS\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP C\n"
        " WHERE C.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        " ORDER BY C.NUMERO_PARCELA");
    f.upd_CiapBem.ModifySQL.SetText(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = :VALOR WHERE ID_ITEM_ENTRADA_BEM_CIAP = :OLD_ID_ITEM_ENTRADA_BEM_CIAP");
    f.Q_CiapBem.CachedUpdates = true;
    f.Q_CiapBem.UpdateObject = &f.upd_CiapBem;
    f.Q_CiapBem.AfterOpen = [](data::DataSet& d) {
        if (data::Field* c = d.FindField("VALOR")) c->DisplayFormat = "R$ ,0.000;-R$ ,0.000";
    };
    f.Q_CiapBem.AfterPost = [t](data::DataSet&) {
        t->Q_CiapBem.ApplyUpdates();
        t->Q_CiapBem.CommitUpdates();
    };
    f.Q_SeriePlaca.SQL().SetText(
        "SELECT /*PRG #1757*/ ROW_NUMBER() OVER (ORDER BY IB.ID_ITEM_ENTRADA_BEM) SEQ, IB.ID_ITEM_ENTRADA_BEM,\n"
        "       IB.SEQUENCIAL_ITEM_ENTRADA, IB.ID_BEM, IB.NUMERO_SERIE, IB.NUMERO_PLACA_REGISTRO, B.CODIGO_BEM\n"
        "  FROM KORVA_MAT.ITEM_ENTRADA_BEM IB LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = IB.ID_BEM\n"
        " WHERE IB.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA\n"
        " ORDER BY IB.ID_ITEM_ENTRADA_BEM");
    f.UPD_SeriePlaca.ModifySQL.SetText(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_BEM SET ID_ITEM_ENTRADA_BEM = :ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA ="
        " :SEQUENCIAL_ITEM_ENTRADA, ID_BEM = :ID_BEM, NUMERO_SERIE = :NUMERO_SERIE, NUMERO_PLACA_REGISTRO ="
        " :NUMERO_PLACA_REGISTRO WHERE ID_ITEM_ENTRADA_BEM = :OLD_ID_ITEM_ENTRADA_BEM");
    f.Q_SeriePlaca.CachedUpdates = true;
    f.Q_SeriePlaca.UpdateObject = &f.UPD_SeriePlaca;
    // Units are neither added nor removed here: the package creates one row per unit.
    f.Q_SeriePlaca.BeforeInsert = [](data::DataSet&) { ui::Abort(); };
    f.Q_SeriePlaca.BeforeDelete = [](data::DataSet&) { ui::Abort(); };
    f.Q_SeriePlaca.BeforePost = [t](data::DataSet& d) {
        d.FieldByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(t->MainTable()->FieldByName("SEQUENCIAL_ITEM_ENTRADA").Value());
    };
    f.Q_SeriePlaca.AfterPost = [t](data::DataSet&) {
        t->Q_SeriePlaca.ApplyUpdates();
        t->Q_SeriePlaca.CommitUpdates();
    };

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
    f.DBEdit34->SetEnabled(modo != 'R');
    f.DBEdit29->SetEnabled(modo == 'R');
    f.SpeedButton8->SetEnabled(modo == 'R');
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
