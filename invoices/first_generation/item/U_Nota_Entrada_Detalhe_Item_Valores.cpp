// The first-generation item's material, stock room, quantities and values: the two roundings, the goods
// value and total, the average unit cost over the chain of complementary notes (with this generation's
// share and gross), the note discount the item discounts drive, and the small look-ups of the form.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "invoices/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "invoices/items/engine/DifalItem.h"
#include "invoices/items/engine/SituacaoItem.h"
#include "invoices/items/engine/ValoresItem.h"
#include "platform/data/Rounding.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"

namespace invoices {

namespace {

double num(const data::Field& f) { return f.IsNull() ? 0 : f.AsFloat(); }

void habilita(ui::Control* c, bool sim) {
    c->SetEnabled(sim);
    c->Color_ = sim ? ui::clWindow : ui::clMenu;
}

void foca(ui::Control* c) {
    if (c->CanFocus()) c->SetFocus();
}

}  // namespace

// --- roundings and this generation's cost rule ------------------------------------------------------

double TruncaDuasCasas(double x) {
    double inteira = 0;
    const double fracao = std::modf(x, &inteira);
    return inteira + std::trunc(fracao * 100 + 0.0001) / 100;
}

double r2(double x) {
    // "0.00" text rounding: halves away from zero on the value's decimal digits.
    return data::RoundDecimal(x, 2);
}

double PoliticaPrimeiraGeracao::ParcelaCusto(double bruto, double totalProdutos) const {
    return totalProdutos != 0 ? TruncaDuasCasas(bruto * 100 / totalProdutos) : 0;
}

double PoliticaPrimeiraGeracao::BrutoCusto(double valorMercadoria, double descontoItem) const {
    return valorMercadoria + descontoItem;
}

const motor::PoliticaGeracao& PoliticaItemPrimeiraGeracao() {
    static const PoliticaPrimeiraGeracao politica;
    return politica;
}

double TF_Nota_Entrada_Detalhe_Item::Redonda(double VR, int casasDecimais) { return motor::Redonda(VR, casasDecimais); }

double TF_Nota_Entrada_Detalhe_Item::RedondaValores(double Vr, int Casas) { return data::RedondaValores(Vr, Casas); }

// --- values ----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::Valor_Total_Item() {
    motor::LinhaDataSet linha(item());
    if (motor::ValorTotalItem(linha)) foca(DBEdit17);
}

void TF_Nota_Entrada_Detalhe_Item::Valor_Total() {
    if (!emEdicao()) return;
    motor::LinhaDataSet linha(item());
    motor::ValorTotal(linha);
}

void TF_Nota_Entrada_Detalhe_Item::Valor_Unitario_Item() {
    if (!emEdicao()) return;
    motor::LinhaDataSet linha(item());
    motor::ValorUnitarioItem(linha);
}

void TF_Nota_Entrada_Detalhe_Item::Valor_Unitario() {
    data::DataSet* tabela = DetailGridBase::MainTable;
    if (!tabela || !tabela->Active()) return;
    const auto st = tabela->State();
    if (st != data::DataSetState::Edit && st != data::DataSetState::Insert) return;
    motor::LinhaDataSet linha(*tabela);
    motor::LinhaDataSet linhaNota(nota());
    Custo_medio_unit_old = linha.Numero("VALOR_UNITARIO");
    const double custo =
        motor::CustoMedioUnitario(linha, linhaNota, linha.Numero("CODIGO_MATERIAL"), PoliticaItemPrimeiraGeracao(),
                                  [this] { CalculaDiferencialAliquotaItem(); });
    linha.Grava("VALOR_UNITARIO", custo);
    Custo_medio_unit_new = custo;
    if (custo > 0 && Ganchos.Base_Depreciacao_Bem) Ganchos.Base_Depreciacao_Bem(*this);
}

bool TF_Nota_Entrada_Detalhe_Item::configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                                           const std::string& gravar_valor) {
    data::Query& n = nota();
    const double outros = motor::DescontoItensNota(num(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA")), sequencial_item_entrada, 0);
    if (cabecalho_.DBEdit8) habilita(cabecalho_.DBEdit8, outros == 0);
    if (gravar_valor == "S") {
        if (n.State() != data::DataSetState::Edit && n.State() != data::DataSetState::Insert) n.Edit();
        n.FieldByName("DESCONTOS").SetAsFloat(outros + desconto_item);
    }
    return true;
}

// The flags of a value that drives every tax: a released value is kept, the bases follow a change.
motor::FlagsSituacao FlagsCompletas(const TF_Nota_Entrada_Detalhe_Item& f, bool mudou) {
    motor::FlagsSituacao flags;
    flags.atualiza_base = !f.chkLiberadaBaseICMS->Checked();
    flags.atualiza_valor_imposto = !f.chkLiberadoICMS->Checked();
    flags.atualiza_base_ipi = mudou;
    flags.atualiza_valor_ipi = !f.chkLiberadoIPI->Checked();
    flags.atualiza_base_pis_cofins = mudou;
    flags.atualiza_base_iss = mudou;
    flags.atualiza_valor_pis = !f.chkLiberadoPIS->Checked();
    flags.atualiza_valor_cofins = !f.chkLiberadoCOFINS->Checked();
    flags.atualiza_valor_iss = !f.chkLiberadoISS->Checked();
    return flags;
}

// A value exit: the boxes of manual values start over on a change, then the taxes follow.
void TF_Nota_Entrada_Detalhe_Item::ExitValor(double& antigo, double& novo, const char* coluna) {
    novo = num(item().FieldByName(coluna));
    const bool mudou = antigo != novo;
    if (mudou) LiberaSeis();
    verifica_situacao(item().FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(),
                      item().FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      item().FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), FlagsCompletas(*this, mudou));
    antigo = novo;
}

void TF_Nota_Entrada_Detalhe_Item::LigaEventosValores() {
    DBEdit1->OnExit = [this](ui::Component* s) { DBEdit1Exit(s); };
    DBEdit11->OnExit = [this](ui::Component* s) { DBEdit11Exit(s); };
    DBEdit3->OnExit = [this](ui::Component* s) { DBEdit3Exit(s); };
    DBEdit12->OnExit = [this](ui::Component* s) { DBEdit12Exit(s); };
    DBEdit14->OnExit = [this](ui::Component* s) { DBEdit14Exit(s); };
    DBEdit17->OnExit = [this](ui::Component* s) { DBEdit17Exit(s); };
    DBEdit9->OnExit = [this](ui::Component* s) { DBEdit9Exit(s); };
    DBEdit3->OnEnter = [this](ui::Component*) {
        verificaBoletimNotaEntrada();
        valor_unitario_Old = num(item().FieldByName("VALOR_UNITARIO_ITEM"));
    };
    DBEdit12->OnEnter = [this](ui::Component*) { desconto_Old = num(item().FieldByName("PERCENTUAL_DESCONTO_ITEM")); };
    DBEdit14->OnEnter = [this](ui::Component*) {
        verificaBoletimNotaEntrada();
        valor_total_Old = num(item().FieldByName("VALOR_MERCADORIA"));
    };
    DBEdit17->OnEnter = [this](ui::Component*) { valorDescontoOld = num(item().FieldByName("VALOR_DESCONTO_ITEM")); };
    DBEdit4->OnEnter = [this](ui::Component*) { DBEdit4Enter(); };
    DBEdit4->OnExit = [this](ui::Component*) { DBEdit4Exit(); };
    DBEdit5->OnEnter = [this](ui::Component*) { DBEdit5Enter(); };
    DBEdit5->OnExit = [this](ui::Component*) { DBEdit5Exit(); };
    DBEdit15->OnEnter = [this](ui::Component*) { DBEdit15Enter(); };
    DBEdit15->OnExit = [this](ui::Component*) { DBEdit15Exit(); };
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit4Enter() { aliq_Old = num(item().FieldByName("ICMS")); }

// The ICMS rate: only the ICMS value follows it.
void TF_Nota_Entrada_Detalhe_Item::DBEdit4Exit() {
    if (!emEdicao()) return;
    data::Query& i = item();
    Valor_Unitario();
    aliq_New = num(i.FieldByName("ICMS"));
    if (aliq_New != aliq_Old) Libera(*chkLiberadoICMS);
    motor::FlagsSituacao flags;
    flags.atualiza_valor_imposto = !chkLiberadoICMS->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    if (categoria("nota_transferencia_icms") == 1 && i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString() == "090") {
        habilita(DBEdit4, true);
        habilita(DBEdit43, true);
        chkLiberadoICMS->SetEnabled(true);
    }
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit5Enter() { aliq_IPI_Old = num(item().FieldByName("IPI")); }

// The IPI rate: only the IPI value follows it.
void TF_Nota_Entrada_Detalhe_Item::DBEdit5Exit() {
    if (!emEdicao()) return;
    data::Query& i = item();
    aliq_IPI_New = num(i.FieldByName("IPI"));
    if (aliq_IPI_New != aliq_IPI_Old) Libera(*chkLiberadoIPI);
    motor::FlagsSituacao flags;
    flags.atualiza_valor_ipi = !chkLiberadoIPI->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    Valor_Unitario();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit15Enter() { valor_ipi_Old = num(item().FieldByName("VALOR_IPI")); }

// The IPI value of the goods enters the ICMS and IPI bases.
void TF_Nota_Entrada_Detalhe_Item::DBEdit15Exit() {
    if (!DBEdit15->Enabled() || DBEdit15->ReadOnly || !emEdicao()) return;
    data::Query& i = item();
    Valor_Total();
    Valor_Unitario();
    valor_ipi_New = num(i.FieldByName("VALOR_IPI"));
    const bool mudou = valor_ipi_New != valor_ipi_Old;
    if (mudou)
        for (ui::DBCheckBox* c : {chkLiberadaBaseICMS, chkLiberadoICMS, chkLiberadoIPI}) Libera(*c);
    motor::FlagsSituacao flags;
    flags.atualiza_base = !chkLiberadaBaseICMS->Checked();
    flags.atualiza_valor_imposto = !chkLiberadoICMS->Checked();
    flags.atualiza_base_ipi = mudou;
    flags.atualiza_valor_ipi = !chkLiberadoIPI->Checked();
    verifica_situacao(i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").AsString(), i.FieldByName("SITUACAO_TRIBUTARIA_IPI").AsString(),
                      i.FieldByName("SITUACAO_TRIBUTARIA_PIS").AsString(), flags);
    valor_ipi_Old = valor_ipi_New;
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit3Exit(ui::Component*) {
    if (!DBEdit3->Enabled() || DBEdit3->ReadOnly || !emEdicao()) return;
    valor_unitario_new = num(item().FieldByName("VALOR_UNITARIO_ITEM"));
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    ExitValor(valor_unitario_Old, valor_unitario_new, "VALOR_UNITARIO_ITEM");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit12Exit(ui::Component*) {
    if (!DBEdit12->Enabled() || DBEdit12->ReadOnly || !emEdicao()) return;
    Valor_Total_Item();
    Valor_Total();
    Valor_Unitario();
    ExitValor(desconto_Old, desconto_New, "PERCENTUAL_DESCONTO_ITEM");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit14Exit(ui::Component*) {
    if (!DBEdit14->Enabled() || DBEdit14->ReadOnly || !emEdicao()) return;
    Valor_Total();
    if (cabecalho_.Estoque == 1) {
        Valor_Unitario();
        Valor_Unitario_Item();
    }
    ExitValor(valor_total_Old, valor_total_New, "VALOR_MERCADORIA");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit17Exit(ui::Component*) {
    if (!DBEdit17->Enabled() || DBEdit17->ReadOnly || !emEdicao()) return;
    // An empty discount value counts as 0.
    valorDescontoNew = num(item().FieldByName("VALOR_DESCONTO_ITEM"));
    if (valorDescontoNew != valorDescontoOld) {
        configurarCampoDesconto(num(item().FieldByName("SEQUENCIAL_ITEM_ENTRADA")), valorDescontoNew, "S");
        Valor_Total_Item();
        Valor_Total();
        Valor_Unitario();
    }
    ExitValor(valorDescontoOld, valorDescontoNew, "VALOR_DESCONTO_ITEM");
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit9Exit(ui::Component*) { Valor_Unitario(); }

// --- material ----------------------------------------------------------------------------------------

std::string TF_Nota_Entrada_Detalhe_Item::SituacaoMaterial(double material) {
    const data::Variant v =
        shell::BuscaValorTabela("KORVA_MAT.MATERIAL", "SITUACAO", "CODIGO_MATERIAL", data::Variant(material));
    return v.IsNull() ? std::string() : v.AsString();
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit1Exit(ui::Component*) {
    data::Query& i = item();
    data::Query& n = nota();
    const bool novo = i.State() == data::DataSetState::Insert;
    if (!i.FieldByName("CODIGO_MATERIAL").IsNull() && emEdicao() && shell::DataSetModificado(&i)) {
        const double material = num(i.FieldByName("CODIGO_MATERIAL"));
        // 1.
        data::Query existe("Q_ExisteMaterial");
        existe.SQL().SetText("SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL");
        existe.ParamByName("P_CODIGO_MATERIAL").SetAsString(i.FieldByName("CODIGO_MATERIAL").AsString());
        existe.Open();
        if (existe.IsEmpty()) {
            ui::MessageDlg("Código Informado não é um material cadastrado!", ui::mtError, {ui::mbOK});
            foca(DBEdit1);
            ui::Abort();
        }
        // 2.
        if (SituacaoMaterial(material) == "B")
            ui::MessageDlg("Código informado pertence a um material Bloqueado, verifique!", ui::mtInformation, {ui::mbOK});
        // 3.
        data::Query dados("Q_DadosMaterial");
        dados.SQL().SetText(
            "SELECT /*PRG #1757*/ M.NOME, M.CODIGO_UNIDADE_MEDIDA, M.DESTACA_IPI_BASE_CALCULO_ICMS, M.ID_CLASSIFICACAO_FISCAL,\n"
            "       KORVA.SO_NUMERO(CF.CODIGO_NCM) NCM, CF.CODIGO_NCM, M.UTILIZA_LOTE_VALIDADE, M.TIPO_MATERIAL,\n"
            "       NVL(M.APLICACAO_DIRETA,0) APLICACAO_DIRETA,\n"
            "       (SELECT DECODE(COUNT(*), 0, 0, 1) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.COMPOSICAO C\n"
            "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND C.CODIGO_PRODUTO_PAI = P.CODIGO_PRODUTO) POSSUI_COMPOSICAO,\n"
            "       (SELECT MIN(P.DESC_EXPORTACAO) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,\n"
            "               KORVA_MAT.NOTA_ENTRADA N\n"
            "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND BI.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
            "           AND BI.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV\n"
            "           AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) DESC_EXPORTACAO,\n"
            "       (SELECT MIN(P.DESCRICAO_FATURAMENTO) FROM KORVA_VEN.PRODUTO P, KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI,\n"
            "               KORVA_MAT.NOTA_ENTRADA N\n"
            "         WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND BI.CODIGO_PRODUTO = P.CODIGO_PRODUTO\n"
            "           AND BI.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV\n"
            "           AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) DESCRICAO_FATURAMENTO\n"
            "  FROM KORVA_MAT.MATERIAL M, KORVA_FIS.CLASSIFICACAO_FISCAL CF\n"
            " WHERE CF.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL\n"
            "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL");
        dados.ParamByName("CODIGO_MATERIAL").SetAsFloat(material);
        dados.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
        dados.Open();
        if (!dados.IsEmpty()) {
            // An occurrence report's note names the item as the report's product does.
            data::Query& bo = cabecalho_.Q_BO;
            const bool boletim = bo.Active() && !bo.IsEmpty() && bo.FindField("ID_BOLETIM_OCORRENCIA_DEV") &&
                                 num(bo.FieldByName("ID_BOLETIM_OCORRENCIA_DEV")) > 0;
            std::string nome = dados.FieldByName("NOME").AsString();
            if (boletim && !dados.FieldByName("DESC_EXPORTACAO").AsString().empty())
                nome = dados.FieldByName("DESC_EXPORTACAO").AsString();
            else if (boletim && !dados.FieldByName("DESCRICAO_FATURAMENTO").AsString().empty())
                nome = dados.FieldByName("DESCRICAO_FATURAMENTO").AsString();
            if (data::Field* f = i.FindField("NOME_MATERIAL")) f->SetAsString(nome);
            const std::string unidade = dados.FieldByName("CODIGO_UNIDADE_MEDIDA").AsString();
            if (data::Field* f = i.FindField("UNIDADE_ENTRADA")) f->SetAsString(unidade);
            if (data::Field* f = i.FindField("DESC_UNIDADE_ENTRADA")) {
                const data::Variant d = shell::BuscaValorTabela("KORVA_MAT.UNIDADE_MEDIDA", "DESCRICAO",
                                                                "CODIGO_UNIDADE_MEDIDA", data::Variant(unidade));
                f->SetAsString(d.IsNull() ? std::string() : d.AsString());
            }
            for (const char* c : {"DESTACA_IPI_BASE_CALCULO_ICMS", "CODIGO_NCM", "NCM", "POSSUI_COMPOSICAO", "ID_CLASSIFICACAO_FISCAL"})
                if (data::Field* f = i.FindField(c)) f->SetValue(dados.FieldByName(c).Value());
            if (data::Field* f = i.FindField("QUANTIDADE_CAIXA"))
                f->DisplayFormat = num(dados.FieldByName("POSSUI_COMPOSICAO")) != 0 ? ",0.00" : ",0";
        }
        // 4. Abroad the material's IVA parameters give CFOP, rubric and rate, and those edits lock.
        if (paisEmpresa() == 5860) {
            data::Query iva("Q_ParametrosIva");
            iva.SQL().SetText(
                "SELECT /*PRG #1757*/ M.IVA_CODIGO_CFOP, M.IVA_RUBRO, M.IVA_INCISO, M.IVA_CAIXA, M.IVA_ALIQUOTA\n"
                "  FROM KORVA_MAT.MATERIAL M\n"
                " WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                "   AND M.IVA_CODIGO_CFOP IS NOT NULL AND M.IVA_RUBRO IS NOT NULL AND M.IVA_INCISO IS NOT NULL\n"
                "   AND M.IVA_CAIXA IS NOT NULL AND M.IVA_ALIQUOTA IS NOT NULL");
            iva.ParamByName("CODIGO_MATERIAL").SetAsFloat(material);
            iva.Open();
            if (!iva.IsEmpty()) {
                i.FieldByName("CODIGO_NATUREZA_OPERACAO").SetValue(iva.FieldByName("IVA_CODIGO_CFOP").Value());
                i.FieldByName("CODIGO_SITUACAO_TRIBUTARIA").SetValue(iva.FieldByName("IVA_RUBRO").Value());
                i.FieldByName("IVA_INCISO").SetValue(iva.FieldByName("IVA_INCISO").Value());
                i.FieldByName("IVA_CAIXA").SetValue(iva.FieldByName("IVA_CAIXA").Value());
                i.FieldByName("ICMS").SetValue(iva.FieldByName("IVA_ALIQUOTA").Value());
                DBEdit18Exit();
                DBEditRubroExit();
                for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit18, b_cfop, DBEditRubro, B_Rubro, DBEditInciso,
                                                                          DBEditCasilla, DBEditBaseIVA, DBEditAliquotaIVA,
                                                                          DBEditImpostoIVA})
                    c->SetEnabled(false);
            } else {
                ui::MessageDlg("ATENÇÃO! \rO Produto informado " + i.FieldByName("CODIGO_MATERIAL").AsString() + " - " +
                                   i.FieldByName("NOME_MATERIAL").AsString() +
                                   "\r não possui Parametros IVA cadastrado para o mesmo! Por favor, verifique!",
                               ui::mtError, {ui::mbOK});
                foca(DBEdit1);
            }
        }
        // 5. The note's purchase unit; the function's failure leaves the unit as it is.
        if (i.FieldByName("CODIGO_UNIDADE_MEDIDA").IsNull()) {
            try {
                data::Query u("F_UNIDADE_COMPRA");
                u.SQL().SetText(
                    "SELECT /*PRG #1757*/ KORVA_MAT.F_UNIDADE_COMPRA(:SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL) UNIDADE "
                    "FROM DUAL");
                u.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(num(n.FieldByName("SEQUENCIAL_NOTA_ENTRADA")));
                u.ParamByName("CODIGO_MATERIAL").SetAsFloat(material);
                u.Open();
                if (!u.IsEmpty() && !u.FieldByName("UNIDADE").IsNull())
                    i.FieldByName("CODIGO_UNIDADE_MEDIDA").SetAsString(u.FieldByName("UNIDADE").AsString());
            } catch (const std::exception&) {
            }
        }
        // 6.
        Q_Unidade.Close();
        Q_Unidade.ParamByName("material").SetAsFloat(material);
        Q_Unidade.Open();
        // 7. A new item's stock room: the material's own one in the company, else its lowest active one.
        if (novo && material != 0) {
            const double empresa = num(n.FieldByName("CODIGO_EMPRESA"));
            data::Query proprio("Q_AlmoxarifadoMaterial");
            proprio.SQL().SetText(
                "SELECT /*PRG #1757*/ nvl(M.CODIGO_ALMOXARIFADO,-1) CODIGO_ALMOXARIFADO\n"
                "  FROM KORVA_MAT.MATERIAL M, KORVA_MAT.v_almoxarifado A\n"
                " WHERE A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
                "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
                "   AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA");
            proprio.ParamByName("CODIGO_MATERIAL").SetAsFloat(material);
            proprio.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
            proprio.Open();
            if (!proprio.IsEmpty()) {
                const double a = num(proprio.FieldByName("CODIGO_ALMOXARIFADO"));
                if (a != -1) {
                    i.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(a);
                    DBEdit11Exit(DBEdit11);
                }
            } else {
                data::Query ativo("Q_AlmoxarifadoAtivo");
                ativo.SQL().SetText(
                    "SELECT /*PRG #1757*/ NVL(MIN(e.codigo_almoxarifado), MAX(m.codigo_almoxarifado)) CODIGO_ALMOXARIFADO\n"
                    "  FROM KORVA_MAT.MATERIAL m\n"
                    "  LEFT JOIN KORVA_MAT.estoque e ON e.codigo_material = m.codigo_material AND e.ativo = '1'\n"
                    "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ALMOXARIFADO a WHERE a.codigo_almoxarifado = e.codigo_almoxarifado\n"
                    "                  AND (a.codigo_empresa = :CODIGO_EMPRESA OR a.codigo_empresa IS NULL))\n"
                    " WHERE m.codigo_material = :CODIGO_MATERIAL");
                ativo.ParamByName("CODIGO_MATERIAL").SetAsFloat(material);
                ativo.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
                ativo.Open();
                if (ativo.IsEmpty() || ativo.FieldByName("CODIGO_ALMOXARIFADO").IsNull()) {
                    ui::MessageDlg("Este material não possui almoxarifado !", ui::mtError, {ui::mbOK});
                    foca(DBEdit1);
                    ui::Abort();
                }
                i.FieldByName("CODIGO_ALMOXARIFADO").SetAsFloat(num(ativo.FieldByName("CODIGO_ALMOXARIFADO")));
                DBEdit11Exit(DBEdit11);
            }
        }
        // 8. A new item's cost discount, from the company's material parameters unless the product replaces
        // PIS/COFINS.
        if (novo) {
            data::Query custo("Q_DescontoCusto");
            custo.SQL().SetText(
                "SELECT /*PRG #1757*/ NVL(p.substituicao_pis_cofins,0) substituicao_pis_cofins, c.desconto_automatico_custo,\n"
                "       c.percentual_desconto_custo\n"
                "  FROM KORVA_MAT.MATERIAL m, KORVA_VEN.produto p, KORVA_MAT.parametro_materiais c\n"
                " WHERE p.codigo_material = m.codigo_material\n"
                "   AND p.codigo_unidade_medida = m.codigo_unidade_medida\n"
                "   AND m.codigo_material = :codigo_material\n"
                "   AND c.codigo_empresa = :codigo_empresa");
            custo.ParamByName("codigo_material").SetAsFloat(material);
            custo.ParamByName("codigo_empresa").SetAsFloat(num(n.FieldByName("CODIGO_EMPRESA")));
            custo.Open();
            if (!custo.IsEmpty() && num(custo.FieldByName("desconto_automatico_custo")) == 1)
                i.FieldByName("percentual_desconto")
                    .SetAsFloat(num(custo.FieldByName("substituicao_pis_cofins")) != 0
                                    ? 0
                                    : num(custo.FieldByName("percentual_desconto_custo")));
        }
        // 9.
        if (num(n.FieldByName("TRANSFERENCIA")) == 0 && !dados.IsEmpty()) {
            const std::string lote = dados.FieldByName("UTILIZA_LOTE_VALIDADE").AsString();
            TabLoteValidade->TabVisible = lote == "S";
            i.FieldByName("UTILIZA_LOTE_VALIDADE").SetAsString(lote);
            if (dados.FieldByName("TIPO_MATERIAL").AsString() == "S") i.FieldByName("APLICACAO_DIRETA").SetAsFloat(1);
            cbTipoAplicacao->SetEnabled(num(i.FieldByName("APLICACAO_DIRETA")) != 1);
        }
    }
    // 10.
    VerificaAplicacaoDireta();
    AjustaForm();
    // 11.
    if (novo && TabSheet2->TabVisible) {
        PageControl1->SetActivePage(TabSheet2);
        Q_SeriePlaca.Close();
    }
}

void TF_Nota_Entrada_Detalhe_Item::DBEdit11Exit(ui::Component*) {
    if (!DBEdit11->Enabled() || DBEdit11->ReadOnly || !emEdicao()) return;
    data::Query& i = item();
    const double empresa = i.State() == data::DataSetState::Insert ? num(nota().FieldByName("CODIGO_EMPRESA"))
                                                                   : num(i.FieldByName("CODIGO_EMPRESA"));
    std::string nome;
    const double almoxarifado = num(i.FieldByName("CODIGO_ALMOXARIFADO"));
    if (almoxarifado > 0) {
        nome = cabecalho_.ValidaAlmoxarifado(almoxarifado, empresa, num(i.FieldByName("CODIGO_MATERIAL")));
        if (nome.empty()) ui::Abort();
    }
    if (data::Field* f = i.FindField("NOME_ALMOXARIFADO")) f->SetAsString(nome);
}

// --- small routines --------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item::verificaBoletimNotaEntrada() {
    if (cabecalho_.FsolicitarBoletimOcorrencia != 1) return;
    const bool comBoletim = cabecalho_.Q_BO.Active() && !cabecalho_.Q_BO.IsEmpty();
    if (comBoletim)
        ui::MessageDlg("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota "
                       "de Entrada ",
                       ui::mtWarning, {ui::mbOK});
    for (ui::Control* c : std::initializer_list<ui::Control*>{DBEdit13, DBEdit3, DBEdit14}) c->SetEnabled(!comBoletim);
}

void TF_Nota_Entrada_Detalhe_Item::HabilitaIcmsDestacado(int codigo) {
    const std::string s = situacao();
    const bool habilitado = !(s == "C" || s == "F" || s == "R") && codigo >= 0 && codigo != 1;
    edtIcmsDestacado->SetEnabled(habilitado);
    edtIcmsDestacado->ReadOnly = !habilitado;
    edtIcmsDestacado->Color_ = habilitado ? ui::clWindow : ui::clMenu;
}

bool TF_Nota_Entrada_Detalhe_Item::MarcarDifalAutomatico(double empresa) {
    data::Query q("Q_MarcarDifal");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ NVL(MARCAR_AUTO_NOTA_ENTRADA_DIFAL ,0) MARCAR FROM KORVA_MAT.PARAMETRO_MATERIAIS\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    q.Open();
    return !q.IsEmpty() && num(q.FieldByName("MARCAR")) > 0;
}

void TF_Nota_Entrada_Detalhe_Item::MarcaDiferencialAliquota() {
    const std::string s = situacao();
    if (s == "C" || s == "F" || s == "R" || !emEdicao()) return;
    const bool marca = MarcarDifalAutomatico(num(nota().FieldByName("CODIGO_EMPRESA"))) &&
                       num(item().FieldByName("DIFERENCIAL_ALIQUOTA")) > 0;
    item().FieldByName("CREDITA_DIFERENCIAL_ALIQUOTA").SetAsFloat(marca ? 1 : 0);
}

// Database errors reach the error dialog; only a missing row gives the default.
int TF_Nota_Entrada_Detalhe_Item::CategoriaCreditaIcms(double categoria) {
    data::Query q("Q_CategoriaCredita");
    q.SQL().SetText(
        "Select /*PRG #1754*/ credita_ipi, credita_icms from korva_mat.categoria_nota_entrada\n"
        " where sequencial_categoria_entrada = :sequencial_categoria_entrada");
    q.ParamByName("sequencial_categoria_entrada").SetAsFloat(categoria);
    q.Open();
    if (q.IsEmpty()) return 1;
    return int(num(q.FieldByName("credita_icms")));
}

double TF_Nota_Entrada_Detalhe_Item::AliquotaObservacaoImposto(double imposto, double cfop, double empresa) {
    data::Query q("Q_AliquotaObservacao");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ obs.Aliquota FROM korva_mat.observacao_imposto obs\n"
        " WHERE obs.sequencial_natureza_operacao = :cfop\n"
        "   AND obs.codigo_tipo_imposto = :imposto\n"
        "   AND nvl(obs.codigo_empresa, :codigo_empresa) = :codigo_empresa");
    q.ParamByName("cfop").SetAsFloat(cfop);
    q.ParamByName("imposto").SetAsFloat(imposto);
    q.ParamByName("codigo_empresa").SetAsFloat(empresa);
    q.Open();
    return q.IsEmpty() ? 0 : num(q.FieldByName("Aliquota"));
}

double TF_Nota_Entrada_Detalhe_Item::BuscaAliquotaPisCofins(data::DataSet& QueryItem, int Imposto) {
    data::Query q("Q_CreditoPresumido");
    q.SQL().SetText(
        "SELECT /*PRG #1757*/ NVL(cp.credito_presumido_pis_cofins,cm.credito_presumido_pis_cofins) CREDITO\n"
        "  FROM KORVA_MAT.MATERIAL m\n"
        "  LEFT JOIN KORVA_VEN.PRODUTO p ON p.codigo_material = m.codigo_material\n"
        "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cp ON cp.id_classificacao_fiscal = p.id_classificacao_fiscal\n"
        "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL cm ON cm.id_classificacao_fiscal = m.id_classificacao_fiscal\n"
        " WHERE m.codigo_material = :codigo_material");
    q.ParamByName("codigo_material").SetAsFloat(num(QueryItem.FieldByName("CODIGO_MATERIAL")));
    q.Open();
    const double presumido = q.IsEmpty() ? 0 : num(q.FieldByName("CREDITO")) / 100;
    const double aliquota = AliquotaObservacaoImposto(Imposto, num(QueryItem.FieldByName("CODIGO_NATUREZA_OPERACAO")),
                                                      num(QueryItem.FieldByName("CODIGO_EMPRESA")));
    return presumido > 0 ? presumido * aliquota / 100 : aliquota / 100;
}

void TF_Nota_Entrada_Detalhe_Item::BuscaAliquotaPisCofins(int imposto) {
    data::Query& i = item();
    const double aliquota = BuscaAliquotaPisCofins(i, imposto);
    if (!emEdicao()) return;
    if (imposto == 3) i.FieldByName("ALIQUOTA_PIS").SetAsFloat(aliquota);
    if (imposto == 4) i.FieldByName("ALIQUOTA_COFINS").SetAsFloat(aliquota);
}

bool TF_Nota_Entrada_Detalhe_Item::BuscaBaseICMS() {
    return motor::BuscaBaseICMS(num(item().FieldByName("SEQUENCIAL_NOTA_ENTRADA")));
}

}  // namespace invoices
