// The material of an item: filling the item from it, the automatic entry-tax rules written into the
// item (each filled field locked), the rule-not-found path, the material look-up, the purchase
// quantity and the small look-ups around the material.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "invoices/ApoioTela.h"
#include "invoices/items/U_MsgRegraNaoLocalizada.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoices/items/engine/FilhosItem.h"
#include "platform/data/StoredProc.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/forms/C_PesquisaGlobal2.h"

namespace invoices {

namespace {

using apoio::numero;

bool numeroDefinido(const data::Variant& v) {
    if (v.IsNull()) return false;
    if (v.Type() == data::VarType::String) {
        char* fim = nullptr;
        const double d = std::strtod(v.AsString().c_str(), &fim);
        return fim && *fim == '\0' && d > 0;
    }
    return v.AsFloat() > 0;
}

bool textoDefinido(const data::Variant& v) { return !v.IsNull() && !v.AsString().empty(); }

// The element's text as an integer, 0 when it is not a number.
long long comoInteiro(const data::Variant& v) {
    if (v.IsNull()) return 0;
    if (v.Type() == data::VarType::String) {
        const std::string t = v.AsString();
        char* fim = nullptr;
        const long long n = std::strtoll(t.c_str(), &fim, 10);
        return fim && *fim == '\0' && !t.empty() ? n : 0;
    }
    return static_cast<long long>(v.AsFloat());
}

using apoio::foca;

}  // namespace

std::vector<ui::Control*> TF_Nota_Entrada_Detalhe_Item_Novo::ControlesRegra() {
    return {DBEdit18,
            b_cfop,
            DBEdit20,
            b_STributaria,
            DBEdit4,
            DBEdit16,
            edtIcmsDiferido,
            DBEdit45,
            DBEdit37,
            DbEdtAliquotaRedAproveitamentoICMSST,
            DbEdtAliquotaAproveitamentoICMSST,
            Edt_AliquotaEstadoOrigem,
            DBLCBFormatoICMSST,
            DBEdit38,
            SpeedButton11,
            DBEdit5,
            DBEdit49,
            b_base_credito,
            DBEdit50,
            b_tipo_credito,
            DBEdit51,
            b_sit_pis_cofins,
            DBEdit53,
            DBEdit54,
            DBEdit55};
}

std::vector<ui::Control*> TF_Nota_Entrada_Detalhe_Item_Novo::CaixasCredito() {
    return {cbIcms, cbIpi, cbPis, cbCofins, CBICMSST, cbxDifAliquota};
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CorCamposRegraImposto(ui::Color Cor) {
    for (ui::Control* c : ControlesRegra()) c->Color_ = Cor;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::BloqueiaCamposRegraImposto() {
    for (ui::Control* c : ControlesRegra()) c->SetEnabled(false);
    for (ui::Control* c : CaixasCredito()) {
        c->SetEnabled(false);
        c->Color_ = ui::clBtnFace;
    }
    CorCamposRegraImposto(ui::clBtnFace);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::LimpaCamposRegraImposto() {
    data::DataSet& i = item();
    auto limpa = [&](const char* coluna) { i.FieldByName(coluna).Clear(); };
    limpa("CODIGO_NATUREZA_OPERACAO");
    edtDescricaoCfop->SetText("");
    limpa("CODIGO_SITUACAO_TRIBUTARIA");
    edtDescricaoCst->SetText("");
    for (const char* c : {"ICMS", "REDUCAO_ICMS", "ICMS_DIFERIDO", "DIFERENCIAL_ALIQUOTA", "ALIQUOTA_ICMS_INTERNO",
                          "ALIQUOTA_REDUCAO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_ESTADO_ORIGEM",
                          "FORMATO_ICMS_ST_RETIDO"})
        limpa(c);
    limpa("SITUACAO_TRIBUTARIA_IPI");
    edtDescricaoCstIpi->SetText("");
    limpa("IPI");
    limpa("CODIGO_BASE_CREDITO");
    edtDescricaoBaseCredito->SetText("");
    limpa("CODIGO_TIPO_CREDITO");
    edtDescricaoTipoCredito->SetText("");
    limpa("SITUACAO_TRIBUTARIA_PIS");
    edtDescricaoCstPis->SetText("");
    for (const char* c : {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "CREDITO_PRESUMIDO_PIS_COFINS"})
        limpa(c);
    for (ui::Control* c : ControlesRegra()) c->SetEnabled(false);
    CorCamposRegraImposto(ui::clBtnFace);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaImpostoEntradaAutomatico() {
    data::Query cat("Q_CategoriaDevolucao");
    cat.SQL().SetText(
        " SELECT N.IMPRIME_NOTA_DEVOLUCAO, N.NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO, DEVOLUCAO "
        "   FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA N "
        "  WHERE N.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA ");
    cat.ParamByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetValue(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
    cat.Open();
    bool liga = false;
    const bool devolucao = !cat.IsEmpty() && numero(cat.FieldByName("DEVOLUCAO")) != 0;
    if (!devolucao && impostoEntradaAutomatico()) {
        vDataImpostoEntradaAutomatico = inicioImpostoEntradaAuto();
        const double entrada = std::floor(nota().FieldByName("DATA_ENTRADA").AsDateTime().serial);
        const double inicio =
            vDataImpostoEntradaAutomatico.IsNull() ? 0 : std::floor(vDataImpostoEntradaAutomatico.AsDateTime().serial);
        liga = entrada >= inicio;
    }
    vImpostoEntradaAutomatico = liga;
    btnVisualizaRegrasImpostos->SetVisible(liga);
    if (liga) BloqueiaCamposRegraImposto();
}

// --- writing a rule ------------------------------------------------------------------------------

namespace {

// One element of a rule into one column: for a set element the enter handler, the value, the exit
// handler and the lock; for an empty one the control is enabled again unless its row says "no change".
struct Escrita {
    TF_Nota_Entrada_Detalhe_Item_Novo& f;
    data::DataSet& item;
    const TRetornaRegra& regra;

    void operator()(int elemento, const char* coluna, std::initializer_list<ui::Control*> controles, const char* entra,
                    const char* sai, bool habilitaVazio, bool texto = false) {
        const data::Variant& v = regra.at(static_cast<std::size_t>(elemento));
        const bool definido = texto ? textoDefinido(v) : numeroDefinido(v);
        if (!definido) {
            if (habilitaVazio)
                for (ui::Control* c : controles) c->SetEnabled(true);
            return;
        }
        if (entra) f.Slot(entra);
        item.FieldByName(coluna).SetValue(v);
        if (sai) f.Slot(sai);
        for (ui::Control* c : controles) c->SetEnabled(false);
    }

    void credito(int elemento, const char* coluna, ui::Control* caixa) {
        const data::Variant& v = regra.at(static_cast<std::size_t>(elemento));
        item.FieldByName(coluna).SetAsInteger(comoInteiro(v));
        if (numeroDefinido(v)) {
            f.Valor_Unitario();
            caixa->SetEnabled(false);
        }
    }
};

}  // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::EscreveRegraIcms(const TRetornaRegra& r) {
    Escrita e{*this, item(), r};
    item().FieldByName("ID_PARAMETRO_IMP_ENT_ICMS").SetValue(r[0]);
    e(8, "CODIGO_NATUREZA_OPERACAO", {DBEdit18, b_cfop}, "DBEdit18Enter", "DBEdit18Exit", true);
    e(9, "CODIGO_SITUACAO_TRIBUTARIA", {DBEdit20, b_STributaria}, "DBEdit20Enter", "DBEdit20Exit", true, true);
    e(10, "ICMS", {DBEdit4}, "DBEdit4Enter", "DBEdit4Exit", true);
    e(11, "REDUCAO_ICMS", {DBEdit16}, "DBEdit16Enter", "DBEdit16Exit", true);
    e(15, "ICMS_DIFERIDO", {edtIcmsDiferido}, nullptr, "edtIcmsDiferidoExit", true);
    e(21, "DIFERENCIAL_ALIQUOTA", {DBEdit45}, nullptr, "DBEdit45Exit", false);
    e(14, "ALIQUOTA_REDUCAO_ICMS_ST", {DbEdtAliquotaRedAproveitamentoICMSST}, nullptr, nullptr, true);
    e(13, "ALIQUOTA_ICMS_ST", {DbEdtAliquotaAproveitamentoICMSST}, nullptr, nullptr, true);
    e.credito(22, "CREDITA_ICMS", cbIcms);
    e.credito(23, "CREDITA_ICMS_ST", CBICMSST);
    e.credito(24, "CREDITA_DIFERENCIAL_ALIQUOTA", cbxDifAliquota);
    item().FieldByName("FORMATO_ICMS_ST_RETIDO").SetValue(r[25]);
    if (textoDefinido(r[25])) {
        Slot("DBLCBFormatoICMSSTCloseUp");
        DBLCBFormatoICMSST->SetEnabled(false);
    }
    item().FieldByName("ALIQUOTA_ESTADO_ORIGEM").SetValue(r[26]);
    if (numeroDefinido(r[26])) Edt_AliquotaEstadoOrigem->SetEnabled(false);
    item().FieldByName("ALIQUOTA_ICMS_INTERNO").SetValue(r[27]);
    if (numeroDefinido(r[27])) DBEdit37->SetEnabled(false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::EscreveRegraIpi(const TRetornaRegra& r) {
    Escrita e{*this, item(), r};
    item().FieldByName("ID_PARAMETRO_IMP_ENT_IPI").SetValue(r[0]);
    e(5, "SITUACAO_TRIBUTARIA_IPI", {DBEdit38, SpeedButton11}, "DBEdit38Enter", "DBEdit38Exit", true, true);
    e(6, "IPI", {DBEdit5}, "DBEdit5Enter", "DBEdit5Exit", true);
    e.credito(12, "CREDITA_IPI", cbIpi);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::EscreveRegraPisCofins(const TRetornaRegra& r) {
    Escrita e{*this, item(), r};
    item().FieldByName("ID_PARAMETRO_IMP_ENT_PISCOFINS").SetValue(r[0]);
    e(6, "CODIGO_BASE_CREDITO", {DBEdit49, b_base_credito}, nullptr, "DBEdit49Exit", true);
    e(7, "CODIGO_TIPO_CREDITO", {DBEdit50, b_tipo_credito}, nullptr, "DBEdit50Exit", true);
    e(8, "SITUACAO_TRIBUTARIA_PIS", {DBEdit51, b_sit_pis_cofins}, "DBEdit51Enter", "DBEdit51Exit", true, true);
    e(9, "ALIQUOTA_PERCENTUAL_PIS", {DBEdit53}, "DBEdit53Enter", "DBEdit53Exit", true);
    e(10, "ALIQUOTA_PERCENTUAL_COFINS", {DBEdit54}, "DBEdit54Enter", "DBEdit54Exit", true);
    e.credito(17, "CREDITA_PIS", cbPis);
    e.credito(18, "CREDITA_COFINS", cbCofins);
}

// --- the material field ------------------------------------------------------------------------------

namespace {

// The supplier's entity, or for a return from a customer the customer's; 0 when there is none.
int entidadeFornecedor(data::DataSet& nota) {
    data::Query q("Q_Entidade");
    const double fornecedor = numero(nota.FieldByName("CODIGO_FORNECEDOR"));
    std::string sql =
        "SELECT E.ID_ENTIDADE FROM KORVA_VEN.ENTIDADE E, KORVA_MAT.FORNECEDOR F, KORVA_FIN.CLIENTE C "
        " WHERE F.ID_ENTIDADE (+) = E.ID_ENTIDADE "
        "   AND C.ID_ENTIDADE (+) = E.ID_ENTIDADE ";
    sql += fornecedor != 0 ? "AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR" : "AND C.CODIGO_CLIENTE = :CODIGO_CLIENTE";
    q.SQL().SetText(sql);
    if (fornecedor != 0)
        q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(fornecedor);
    else
        q.ParamByName("CODIGO_CLIENTE").SetAsFloat(numero(nota.FieldByName("CODIGO_CLIENTE")));
    q.Open();
    return q.IsEmpty() ? 0 : int(numero(q.FieldByName("ID_ENTIDADE")));
}

}  // namespace

std::string TF_Nota_Entrada_Detalhe_Item_Novo::BuscaSituacaoMaterial(const std::string& material) {
    data::Query q("Q_SituacaoMaterial");
    q.SQL().SetText("SELECT SITUACAO FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL");
    q.ParamByName("CODIGO_MATERIAL").SetAsString(material);
    q.Open();
    return q.IsEmpty() ? "" : q.FieldByName("SITUACAO").AsString();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AlmoxarifadoPadrao() {
    data::DataSet& i = item();
    const data::Variant material = i.FieldByName("CODIGO_MATERIAL").Value();
    const data::Variant empresa = nota().FieldByName("CODIGO_EMPRESA").Value();
    data::Query q("Q_AlmoxarifadoMaterial");
    q.SQL().SetText(
        " SELECT /*PRG #1757*/ nvl(M.CODIGO_ALMOXARIFADO,-1)CODIGO_ALMOXARIFADO"
        "   FROM KORVA_MAT.MATERIAL M, KORVA_MAT.v_almoxarifado A "
        "  WHERE A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO "
        "    AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA "
        "    AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL ");
    q.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    q.ParamByName("CODIGO_MATERIAL").SetValue(material);
    q.Open();
    if (!q.IsEmpty() && q.Fields(0).AsFloat() != -1) {
        i.FieldByName("CODIGO_ALMOXARIFADO").SetValue(q.Fields(0).Value());
        DBEdit11Exit();
        return;
    }
    data::Query e("Q_AlmoxarifadoEstoque");
    e.SQL().SetText(
        "SELECT NVL(MIN(E.CODIGO_ALMOXARIFADO), (SELECT M.CODIGO_ALMOXARIFADO FROM KORVA_MAT.MATERIAL M "
        "                                          WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL)) CODIGO_ALMOXARIFADO"
        "  FROM KORVA_MAT.ESTOQUE E, KORVA_MAT.v_almoxarifado A "
        " WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO "
        "   AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL "
        "   AND e.ativo = '1' "
        "   AND NVL(A.CODIGO_EMPRESA, :CODIGO_EMPRESA) = :CODIGO_EMPRESA ");
    e.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    e.ParamByName("CODIGO_MATERIAL").SetValue(material);
    e.Open();
    if (e.IsEmpty() || e.Fields(0).IsNull()) {
        ui::MessageDlg("Este material não possui almoxarifado !", ui::mtError, {ui::mbOK});
        foca(DBEdit1);
        ui::Abort();
    }
    i.FieldByName("CODIGO_ALMOXARIFADO").SetValue(e.Fields(0).Value());
    DBEdit11Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PassoMaterial(bool& abortou) {
    data::DataSet& i = item();
    data::DataSet& n = nota();
    const std::string codigo = i.FieldByName("CODIGO_MATERIAL").AsString();
    {
        data::Query q("Q_Material");
        q.SQL().SetText("SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL");
        q.ParamByName("P_CODIGO_MATERIAL").SetAsString(codigo);
        q.Open();
        if (q.IsEmpty()) {
            ui::MessageDlg("Código Informado não é um material cadastrado!", ui::mtError, {ui::mbOK});
            foca(DBEdit1);
            abortou = true;
            ui::Abort();
        }
    }
    if (BuscaSituacaoMaterial(codigo) == "B")
        ui::MessageDlg("Código informado pertence a um material Bloqueado, verifique!", ui::mtInformation, {ui::mbOK});
    IdEntidadeFornecedor = entidadeFornecedor(n);

    data::Query m("Q_DadosMaterial");
    m.SQL().SetText(
        "SELECT /*PRG #1757*/ M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, M.ID_CLASSIFICACAO_FISCAL,\n"
        "       KORVA.SO_NUMERO(CF.CODIGO_NCM) NCM, CF.CODIGO_NCM,\n"
        "       (SELECT DECODE(COUNT(*), 0, 0, 1) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.COMPOSICAO C\n"
        "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND C.CODIGO_PRODUTO = P.CODIGO_PRODUTO) POSSUI_COMPOSICAO,\n"
        "       (SELECT MIN(P.DESC_EXPORTACAO) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,\n"
        "               KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_VEN.CONTAINER CT, KORVA_VEN.CONTAINER_PRODUTO CP,\n"
        "               KORVA_MAT.NOTA_ENTRADA N\n"
        "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND BI.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
        "           AND BI.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV\n"
        "           AND B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV\n"
        "           AND CT.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "           AND CP.ID_CONTAINER = CT.ID_CONTAINER AND CP.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
        "           AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) DESC_EXPORTACAO,\n"
        "       (SELECT MIN(P.DESCRICAO_FATURAMENTO) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,\n"
        "               KORVA_MAT.NOTA_ENTRADA N\n"
        "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND BI.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
        "           AND BI.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV\n"
        "           AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) DESCRICAO_FATURAMENTO\n"
        "  FROM KORVA_MAT.MATERIAL M, KORVA_FIS.CLASSIFICACAO_FISCAL CF\n"
        " WHERE CF.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL\n"
        "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL");
    m.ParamByName("CODIGO_MATERIAL").SetAsString(codigo);
    m.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    m.Open();
    if (!m.IsEmpty()) {
        data::Query& bo = cabecalho_.Consulta("Q_BO");
        const bool boletim = bo.Active() && !bo.IsEmpty() && bo.FindField("ID_BOLETIM_OCORRENCIA_DEV") &&
                             numero(bo.FieldByName("ID_BOLETIM_OCORRENCIA_DEV")) > 0;
        std::string nome = m.FieldByName("NOME").AsString();
        if (boletim && !m.FieldByName("DESC_EXPORTACAO").AsString().empty())
            nome = m.FieldByName("DESC_EXPORTACAO").AsString();
        else if (boletim && !m.FieldByName("DESCRICAO_FATURAMENTO").AsString().empty())
            nome = m.FieldByName("DESCRICAO_FATURAMENTO").AsString();
        i.FieldByName("NOME_MATERIAL").SetAsString(nome);
        const data::Variant unidade = m.FieldByName("CODIGO_UNIDADE_MEDIDA").Value();
        i.FieldByName("UNIDADE_ENTRADA").SetValue(unidade);
        i.FieldByName("DESC_UNIDADE_ENTRADA")
            .SetValue(shell::BuscaValorTabela("KORVA_MAT.UNIDADE_MEDIDA", "DESCRICAO", "CODIGO_UNIDADE_MEDIDA", unidade));
        for (const char* c : {"DESTACA_IPI_BASE_CALCULO_ICMS", "CODIGO_NCM", "NCM", "POSSUI_COMPOSICAO",
                              "ID_CLASSIFICACAO_FISCAL"})
            i.FieldByName(c).SetValue(m.FieldByName(c).Value());
        i.FieldByName("QUANTIDADE_CAIXA").DisplayFormat = numero(m.FieldByName("POSSUI_COMPOSICAO")) == 1 ? ",0.00" : ",0";
    }
    if (paisEmpresa() == 5860) {
        data::Query iva("Q_Iva");
        iva.SQL().SetText(
            " SELECT M.IVA_CODIGO_CFOP, M.IVA_RUBRO, M.IVA_INCISO, M.IVA_CAIXA, M.IVA_ALIQUOTA FROM KORVA_MAT.MATERIAL M"
            "  WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND M.IVA_CODIGO_CFOP IS NOT NULL AND M.IVA_RUBRO IS NOT NULL"
            "    AND M.IVA_INCISO IS NOT NULL AND M.IVA_CAIXA IS NOT NULL AND M.IVA_ALIQUOTA IS NOT NULL");
        iva.ParamByName("CODIGO_MATERIAL").SetAsString(codigo);
        iva.Open();
        if (!iva.IsEmpty()) {
            i.FieldByName("CODIGO_NATUREZA_OPERACAO").SetValue(iva.FieldByName("IVA_CODIGO_CFOP").Value());
            i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetValue(iva.FieldByName("IVA_RUBRO").Value());
            i.FieldByName("IVA_INCISO").SetValue(iva.FieldByName("IVA_INCISO").Value());
            i.FieldByName("IVA_CAIXA").SetValue(iva.FieldByName("IVA_CAIXA").Value());
            i.FieldByName("ICMS").SetValue(iva.FieldByName("IVA_ALIQUOTA").Value());
            DBEdit18Exit();
            Slot("edtIvaRubroExit");
            DBEdit18->SetEnabled(false);
            b_cfop->SetEnabled(false);
            // The material's IVA parameters stand; the tab keeps them locked.
            for (ui::Control* c : std::initializer_list<ui::Control*>{DBEditRubro, B_Rubro, DBEditInciso, DBEditCasilla,
                                                                      DBEditBaseIVA, DBEditAliquotaIVA, DBEditImpostoIVA})
                c->SetEnabled(false);
        } else {
            ui::MessageDlg("ATENÇÃO! \rO Produto informado " + codigo + " - " + i.FieldByName("NOME_MATERIAL").AsString() +
                               "\r" + " não possui Parametros IVA cadastrado para o mesmo! Por favor, verifique!",
                           ui::mtError, {ui::mbOK});
            foca(DBEdit1);
        }
    }
    try {
        data::StoredProc unidade("F_UNIDADE_COMPRA");
        unidade.StoredProcName = "KORVA_MAT.F_UNIDADE_COMPRA";
        unidade.Prepare();
        unidade.ParamByName("SEQUENCIAL_NOTA_ENTRADA#").SetAsInteger(std::int64_t(numero(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))));
        unidade.ParamByName("CODIGO_MATERIAL#").SetAsInteger(std::int64_t(numero(i.FieldByName("CODIGO_MATERIAL"))));
        unidade.ExecProc();
        if (i.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString().empty())
            i.FieldByName("CODIGO_UNIDADE_MEDIDA").SetValue(unidade.ParamByName("Result").Value());
    } catch (const std::exception&) {
        // The unit stays as it was; the user picks it.
    }
    Q_Unidade.Close();
    Q_Unidade.ParamByName("CODIGO_MATERIAL").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
    Q_Unidade.Open();
    const bool novoItem = i.State() == data::DataSetState::Insert;
    if (novoItem && numero(i.FieldByName("CODIGO_MATERIAL")) != 0) {
        AlmoxarifadoPadrao();
        data::Query d("Q_DescontoCusto");
        d.SQL().SetText(
            "select /*PRG #1757*/ p.substituicao_pis_cofins, c.desconto_automatico_custo, c.percentual_desconto_custo "
            "  from KORVA_VEN.PRODUTO p, KORVA_MAT.MATERIAL m, KORVA_MAT.parametro_materiais c "
            " where p.codigo_material = m.codigo_material "
            "   and p.codigo_unidade_medida = m.codigo_unidade_medida "
            "   and m.codigo_material = :codigo_material "
            "   and c.codigo_empresa = :codigo_empresa ");
        d.ParamByName("codigo_material").SetAsString(codigo);
        d.ParamByName("codigo_empresa").SetValue(n.FieldByName("CODIGO_EMPRESA").Value());
        d.Open();
        if (!d.IsEmpty() && numero(d.FieldByName("desconto_automatico_custo")) == 1)
            i.FieldByName("PERCENTUAL_DESCONTO")
                .SetAsFloat(numero(d.FieldByName("substituicao_pis_cofins")) != 0
                                ? 0
                                : numero(d.FieldByName("percentual_desconto_custo")));
    }
    if (emEdicao() && numero(n.FieldByName("TRANSFERENCIA")) == 0) {
        data::Query l("Q_LoteMaterial");
        l.SQL().SetText(
            "SELECT /*PRG #1757*/ UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL, APLICACAO_DIRETA FROM KORVA_MAT.MATERIAL "
            " WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL");
        l.ParamByName("CODIGO_MATERIAL").SetAsString(codigo);
        l.Open();
        if (!l.IsEmpty()) {
            const data::Variant lote = l.FieldByName("UTILIZA_LOTE_VALIDADE").Value();
            TS_LoteValidade->TabVisible = !lote.IsNull() && lote.AsString() == "S";
            i.FieldByName("UTILIZA_LOTE_VALIDADE").SetValue(lote);
            if (l.FieldByName("TIPO_MATERIAL").AsString() == "S") i.FieldByName("APLICACAO_DIRETA").SetAsFloat(1);
        }
        DBCheckBoxAplicacaoDireta->SetEnabled(numero(i.FieldByName("APLICACAO_DIRETA")) != 1);
    }
}

// False when a rule is missing: the box was shown and the rule fields cleared.
bool TF_Nota_Entrada_Detalhe_Item_Novo::PassoRegras() {
    VerificaImpostoEntradaAutomatico();
    if (!vImpostoEntradaAutomatico) return true;
    data::DataSet& n = nota();
    data::DataSet& i = item();
    // Determined on every exit, not only when the material changed, so that an unchanged material still
    // finds the supplier's own rules.
    IdEntidadeFornecedor = entidadeFornecedor(n);
    const int categoria = int(numero(n.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA")));
    const int classificacao = int(numero(i.FieldByName("ID_CLASSIFICACAO_FISCAL")));
    const int enquadramento = int(numero(n.FieldByName("ENQUADRAMENTO")));
    const data::DateTime entrada = n.FieldByName("DATA_ENTRADA").AsDateTime();

    auto sequencia = [&](const char* texto, bool focaMaterial, auto&& escreve) {
        try {
            escreve();
        } catch (const std::exception& e) {
            ui::MessageDlg(std::string(texto) + e.what(), ui::mtError, {ui::mbOK});
            LimpaCamposRegraImposto();
            if (focaMaterial) foca(DBEdit1);
            ui::Abort();
        }
    };
    const TRetornaRegra icms = buscaRegraImpostoIcms(
        categoria, n.FieldByName("UF_CLIENTE_FORNECEDOR").AsString(), n.FieldByName("UF_EMPRESA").AsString(),
        int(numero(n.FieldByName("NATUREZA_ESTABELECIMENTO"))), enquadramento, classificacao, entrada);
    const bool faltaIcms = !RegraEncontrada(icms);
    if (!faltaIcms)
        sequencia("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r", true,
                  [&] { EscreveRegraIcms(icms); });
    const TRetornaRegra ipi = buscaRegraImpostoIpi(categoria, classificacao, IdEntidadeFornecedor, entrada);
    const bool faltaIpi = !RegraEncontrada(ipi);
    if (!faltaIpi)
        sequencia("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r", false,
                  [&] { EscreveRegraIpi(ipi); });
    const TRetornaRegra pis =
        buscaRegraImpostoPisCofins(categoria, classificacao, enquadramento, IdEntidadeFornecedor, entrada);
    const bool faltaPis = !RegraEncontrada(pis);
    if (!faltaPis)
        sequencia("Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada desse produto: \r", true,
                  [&] { EscreveRegraPisCofins(pis); });
    if (!faltaIcms && !faltaIpi && !faltaPis) return true;

    data::DataSource dsNota("DS_Nota_Entrada");
    dsNota.SetDataSet(&n);
    struct Descarta {
        ~Descarta() {
            if (F_MsgRegraNaoLocalizada) F_MsgRegraNaoLocalizada->Free();
            F_MsgRegraNaoLocalizada = nullptr;
        }
    } descarta;
    F_MsgRegraNaoLocalizada = ui::createForm<TF_MsgRegraNaoLocalizada>(this, &dsNota, &cabecalho_.DS_Item_Entrada());
    F_MsgRegraNaoLocalizada->ChamaTela(faltaIcms, faltaIpi, faltaPis);
    return false;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1Exit() {
    data::DataSet& i = item();
    if (!i.FieldByName("CODIGO_MATERIAL").IsNull() && shell::DataSetModificado(&i)) {
        bool abortou = false;
        PassoMaterial(abortou);
    }
    if (emEdicao() && !DBEdit1->Text().empty()) {
        if (!PassoRegras()) {
            LimpaCamposRegraImposto();
            foca(DBEdit1);
            return;
        }
    }
    VerificaAplicacaoDireta();
    AjustaForm();
    if (i.State() == data::DataSetState::Insert && TabSheet2->TabVisible) {
        PageControl1->SetActivePage(TabSheet2);
        Q_SeriePlaca.Close();
    }
    ValorUnitarioAntigo = numero(i.FieldByName("VALOR_UNITARIO"));
    Slot("calculaDiferencialAliquota");
    MarcaCreditoDifal();
}

// --- the material look-up ------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::CorGridPesquisa(ui::DBGrid& grid, ui::CellDraw& cell) {
    if (cell.Selected && grid.Focused()) {
        cell.Font.color = ui::clWhite;
        return;
    }
    for (std::size_t c = 0; c < grid.Columns.size(); ++c)
        if (grid.Columns[c].FieldName == "Situação" || grid.Columns[c].Caption == "Situação") {
            if (grid.CellText(cell.Row, int(c)) == "Bloqueado") cell.Font.color = ui::clRed;
            return;
        }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick() {
    foca(DBEdit1);
    auto* p = shell::forms::F_PesquisaGlobal2;
    if (!p) return;
    const data::Variant fornecedor = nota().FieldByName("CODIGO_FORNECEDOR").Value();
    const data::Variant utiliza = shell::LerConfiguracao("utiliza_material_fornecedor");
    const bool porFornecedor = !utiliza.IsNull() && utiliza.AsFloat() == 1 && !fornecedor.IsNull() && fornecedor.AsFloat() != 0;
    const std::string situacao =
        " CASE M.SITUACAO WHEN 'D' THEN 'Desbloqueado' WHEN 'B' THEN 'Bloqueado' END \"Situação\"";
    std::string sql;
    if (porFornecedor)
        sql = "SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", MF.CODIGO_MATERIAL_FORNECEDOR \"Código Fornecedor\","
              " P.CODIGO_PRODUTO \"Código Produto\"," +
              situacao +
              "  FROM KORVA_MAT.MATERIAL M, KORVA_MAT.MATERIAL_FORNECEDOR MF, KORVA_VEN.PRODUTO P"
              " WHERE MF.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL"
              "   AND P.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL"
              "   AND NVL(MF.CODIGO_FORNECEDOR, :CODIGO_FORNECEDOR) = :CODIGO_FORNECEDOR";
    else
        sql = "SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\", P.CODIGO_PRODUTO \"Código Produto\"," + situacao +
              "  FROM KORVA_MAT.MATERIAL M, KORVA_VEN.PRODUTO P"
              " WHERE P.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL";
    if (!Q_Categoria.Active()) {
        Q_Categoria.ParamByName("sequencial_categoria_entrada")
            .SetValue(nota().FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").Value());
        Q_Categoria.Open();
    }
    if (!Q_Categoria.IsEmpty() && numero(Q_Categoria.FieldByName("solicitar_boletim_ocorrencia")) == 1)
        sql += " AND EXISTS (SELECT 1 FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KORVA_VEN.PRODUTO P   "
               "              WHERE P.CODIGO_PRODUTO = I.CODIGO_PRODUTO AND P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)";
    auto antesAbrir = p->Query.BeforeOpen;
    auto antesCor = p->DBGrid1->OnCustomDrawCell;
    if (porFornecedor)
        p->Query.BeforeOpen = [p, fornecedor](data::DataSet&) {
            p->Query.ParamByName("CODIGO_FORNECEDOR").SetValue(fornecedor);
        };
    p->DBGrid1->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { CorGridPesquisa(g, c); };
    data::Variant codigo;
    try {
        codigo = p->Open(sql, 2, 1, 1, shell::forms::pgWordSearch);
    } catch (...) {
        p->Query.BeforeOpen = antesAbrir;
        p->DBGrid1->OnCustomDrawCell = antesCor;
        throw;
    }
    p->Query.BeforeOpen = antesAbrir;
    p->DBGrid1->OnCustomDrawCell = antesCor;
    if (codigo.IsNull()) return;
    data::Field& material = item().FieldByName("CODIGO_MATERIAL");
    if (!material.ReadOnly) {
        if (!emEdicao()) item().Edit();
        material.SetValue(codigo);
    }
    DBEdit1Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick() {
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto) return;
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(numero(item().FieldByName("id_parametro_imp_ent_icms")),
                                                        numero(item().FieldByName("id_parametro_imp_ent_ipi")),
                                                        numero(item().FieldByName("id_parametro_imp_ent_piscofins")));
}

// --- quantity and unit ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Exit() {
    if (!DBEdit13->Enabled() || DBEdit13->ReadOnly) return;
    data::DataSet& i = item();
    if (vCalculaQtdeEstoque) {
        data::Query q("Q_FatorConversao");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ korva_mat.f_fator_conversao_compra(:cod_material,:unidade) FATOR_CONVERSAO FROM Dual");
        q.ParamByName("cod_material").SetValue(i.FieldByName("CODIGO_MATERIAL").Value());
        q.ParamByName("unidade").SetValue(i.FieldByName("codigo_unidade_medida").Value());
        q.Open();
        Qtde_Conv = numero(q.FieldByName("FATOR_CONVERSAO")) * numero(i.FieldByName("QUANTIDADE_CONVERSAO"));
        if (emEdicao()) i.FieldByName("QUANTIDADE_UND").SetAsFloat(Qtde_Conv);
    }
    Slot("Valor_Total_Item");
    Valor_Unitario();
    Slot("Valor_Total");
    qtd_estoque_new = numero(i.FieldByName("QUANTIDADE_UND"));
    qtd_compra_new = DBEdit13->Text().empty() ? 0 : numero(i.FieldByName("QUANTIDADE_CONVERSAO"));
    quantidade_new = numero(i.FieldByName("QUANTIDADE_CONVERSAO"));
    const bool mudou = quantidade_new != quantidade_Old;
    if (mudou)
        for (ui::DBCheckBox* c : {cbLiberaBaseIcms, cbLiberaIcms, cbLiberaIpi, cbLiberaCofins, cbLiberaPis, cbLiberaIss}) {
            if (c->Checked())
                c->SetChecked(false);
            else
                Slot("LiberaValorClick");
        }
    // Values follow their release boxes, so a new unit recomputes them; only the three bases that come
    // from the quantity wait for a changed quantity.
    motor::FlagsSituacao flags;
    flags.atualiza_base = !cbLiberaBaseIcms->Checked();
    flags.atualiza_valor_imposto = !cbLiberaIcms->Checked();
    flags.atualiza_base_ipi = mudou;
    flags.atualiza_valor_ipi = !cbLiberaIpi->Checked();
    flags.atualiza_base_pis_cofins = mudou;
    flags.atualiza_base_iss = mudou;
    flags.atualiza_valor_pis = !cbLiberaPis->Checked();
    flags.atualiza_valor_cofins = !cbLiberaCofins->Checked();
    flags.atualiza_valor_iss = !cbLiberaIss->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    TS_Agregado->TabVisible = numero(i.FieldByName("QUANTIDADE_CONVERSAO")) == 1 && Q_Categoria.Active() &&
                              !Q_Categoria.IsEmpty() &&
                              Q_Categoria.FieldByName("operacao_controle_patrimonial").AsString() == "A";
    quantidade_Old = quantidade_new;
}

// --- small look-ups ------------------------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item_Novo::MaterialFamiliaCombustivel() {
    return motor::MaterialFamiliaCombustivel(Q_Objeto_Custo_Empenho.Session(), apoio::valorBanco(item().FieldByName("CODIGO_MATERIAL")),
                                             apoio::valorBanco(nota().FieldByName("CODIGO_EMPRESA")));
}

double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaObservacaoImposto(double tipoImposto, double cfop, double empresa) {
    try {
        data::Query q("Q_ObservacaoImposto");
        q.SQL().SetText(
            "SELECT /*PRG #1757*/ obs.Aliquota FROM KORVA_MAT.observacao_imposto obs "
            " WHERE obs.sequencial_natureza_operacao = :sequencial_natureza_operacao "
            "   AND obs.codigo_tipo_imposto = :codigo_tipo_imposto "
            "   AND nvl(obs.codigo_empresa, :codigo_empresa) = :codigo_empresa");
        q.ParamByName("sequencial_natureza_operacao").SetAsFloat(cfop);
        q.ParamByName("codigo_tipo_imposto").SetAsFloat(tipoImposto);
        q.ParamByName("codigo_empresa").SetAsFloat(empresa);
        q.Open();
        return q.IsEmpty() ? 0 : numero(q.FieldByName("Aliquota"));
    } catch (const std::exception&) {
        return 0;
    }
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::MarcaDifalAutomatico(double empresa) {
    data::Query q("Q_MarcaDifal");
    q.SQL().SetText(
        "SELECT NVL(MARCAR_AUTO_NOTA_ENTRADA_DIFAL ,0)MARCAR_AUTO_NOTA_ENTRADA_DIFAL FROM KORVA_MAT.PARAMETRO_MATERIAIS "
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.Open();
    return !q.IsEmpty() && numero(q.FieldByName("MARCAR_AUTO_NOTA_ENTRADA_DIFAL")) > 0;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::MarcaCreditoDifal() {
    if (fechadaOuEmAnalise() || !emEdicao()) return;
    const bool marca = MarcaDifalAutomatico(numero(nota().FieldByName("CODIGO_EMPRESA"))) &&
                       numero(item().FieldByName("DIFERENCIAL_ALIQUOTA")) > 0;
    item().FieldByName("CREDITA_DIFERENCIAL_ALIQUOTA").SetAsFloat(marca ? 1 : 0);
}

}  // namespace invoices
