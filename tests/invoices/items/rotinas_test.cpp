// The item tax validators of every screen that edits an item, as a table of codes, flags and what
// each leaves on the edits; the reduced-base split.
#include <gtest/gtest.h>

#include <functional>

#include "CenarioItem.h"
#include "ItemNoCabecalho.h"
#include "invoices/items/U_NotaEntradaRotinas.h"
#include "invoices/items/engine/AparenciaImposto.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

void codigos(CenarioItem& c) {
    auto& f = c.fixture;
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"DESCRICAO", "ISENTA"},
                                            {"CODIGO_TIPO_TRIBUTACAO", 2}, {"DIFERIMENTO", 0}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "090"}, {"DESCRICAO", "OUTRAS"},
                                            {"CODIGO_TIPO_TRIBUTACAO", 3}, {"DIFERIMENTO", 0}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "99"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", "02"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
          {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
          {{"CODIGO_SITUACAO_PIS_COFINS", "01"}, {"OPERACAO", "S"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
          {{"CODIGO_SITUACAO_PIS_COFINS", "98"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 9}});
    f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
          {{"CODIGO_SITUACAO_PIS_COFINS", "73"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}, {"PERMITE_PESSOA_FISICA", 0}});
    f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"OPERACAO", "E"}, {"TIPO_NATUREZA", "DE"}});
    f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 5102}, {"OPERACAO", "S"}, {"TIPO_NATUREZA", "DS"}});
    f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"OPERACAO", "E"}, {"TIPO_NATUREZA", "FE"}});
    f.row("KORVA_FIS.TIPO_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 1}, {"DESCRICAO", "ALIQUOTA BASICA"}});
    f.row("KORVA_FIS.TIPO_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 2}, {"DESCRICAO", "ALIQUOTA DIFERENCIADA"}});
    f.row("KORVA_FIS.TIPO_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_TIPO_CREDITO", 1}});
    f.row("KORVA_FIS.TIPO_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", 2102}, {"CODIGO_TIPO_CREDITO", 2}});
    f.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 1}, {"DESCRICAO", "AQUISICAO DE BENS PARA REVENDA"}});
    f.row("KORVA_FIS.BASE_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"CODIGO_BASE_CREDITO", 1}});
}

struct Caso {
    const char* nome;
    db::Params item;
    std::function<bool(invoices::TF_Nota_Entrada_Detalhe_Item_Novo&)> chama;
    const char* mensagem;  // an error box, or nullptr
    bool aceito;
    std::function<void(CenarioItem&)> confere;
};

}  // namespace

TEST(ItensRotinas, ValidatorsAsATable) {
    using F = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
    const Caso casos[] = {
        {"unknown ICMS CST changes nothing",
         {{"ICMS", 12}, {"VALOR_ICMS_NFE", 120}, {"LIBERADO_VALOR_ICMS_NFE", 1}},
         [](F& f) {
             return invoices::validaSituacaoTributariaIcms("999", true, *f.DBEdit4, 1, *f.DBEdit44, f.cbLiberaIcms, "1", 0);
         },
         "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", false,
         [](CenarioItem& c) {
             EXPECT_EQ(c.campo("ICMS").AsFloat(), 12);
             EXPECT_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 120);
             EXPECT_TRUE(c.tela().cbLiberaIcms->Checked());
             EXPECT_TRUE(c.tela().cbLiberaIcms->Enabled());
         }},
        {"taxed ICMS with rate 0 and the mandatory flag warns once and accepts",
         {{"ICMS", 0}, {"VALOR_ICMS_NFE", 0}},
         [](F& f) {
             return invoices::validaSituacaoTributariaIcms("000", true, *f.DBEdit4, 0, *f.DBEdit44, nullptr, "1", 0);
         },
         "A alíquota de ICMS deve ser maior que zero. Por favor verifique!", true,
         [](CenarioItem& c) { EXPECT_TRUE(c.tela().DBEdit4->Enabled()); }},
        {"a transfer category closes and zeroes an exempt CST",
         {{"ICMS", 12}, {"VALOR_ICMS_NFE", 120}, {"LIBERADO_VALOR_ICMS_NFE", 1}},
         [](F& f) {
             return invoices::validaSituacaoTributariaIcms("040", true, *f.DBEdit4, 1, *f.DBEdit44, f.cbLiberaIcms, "1", 0);
         },
         nullptr, true,
         [](CenarioItem& c) {
             auto& f = c.tela();
             EXPECT_FALSE(f.DBEdit4->Enabled());
             EXPECT_EQ(f.DBEdit4->Color_, ui::clMenu);
             EXPECT_EQ(c.campo("ICMS").AsFloat(), 0);
             EXPECT_EQ(c.campo("VALOR_ICMS_NFE").AsFloat(), 0);
             EXPECT_FALSE(f.cbLiberaIcms->Enabled());
             EXPECT_FALSE(f.cbLiberaIcms->Checked());
             EXPECT_EQ(c.campo("LIBERADO_VALOR_ICMS_NFE1").AsString(), "0");
             EXPECT_TRUE(f.DBEdit44->ReadOnly);
             EXPECT_EQ(f.DBEdit44->Color_, ui::clBtnFace);
         }},
        {"a transfer category keeps 090 open with its release box",
         {{"ICMS", 12}, {"VALOR_ICMS_NFE", 120}, {"LIBERADO_VALOR_ICMS_NFE", 1}},
         [](F& f) {
             return invoices::validaSituacaoTributariaIcms("090", true, *f.DBEdit4, 1, *f.DBEdit44, f.cbLiberaIcms, "1", 0);
         },
         nullptr, true,
         [](CenarioItem& c) {
             auto& f = c.tela();
             EXPECT_TRUE(f.DBEdit4->Enabled());
             EXPECT_EQ(c.campo("ICMS").AsFloat(), 12);
             EXPECT_TRUE(f.cbLiberaIcms->Enabled());
             EXPECT_FALSE(f.DBEdit44->ReadOnly);
             EXPECT_EQ(f.DBEdit44->Color_, invoices::motor::kCorLiberado);
         }},
        {"an exempt CST of an ordinary category closes only without the mandatory flag",
         {{"ICMS", 12}},
         [](F& f) {
             return invoices::validaSituacaoTributariaIcms("040", true, *f.DBEdit4, 0, *f.DBEdit44, nullptr, "1", 0) &&
                    f.DBEdit4->Enabled() &&
                    invoices::validaSituacaoTributariaIcms("040", false, *f.DBEdit4, 0, *f.DBEdit44, nullptr, "1", 0);
         },
         nullptr, true, [](CenarioItem& c) { EXPECT_FALSE(c.tela().DBEdit4->Enabled()); }},
        {"an IPI CST of outgoing operations is refused",
         {{"IPI", 5}},
         [](F& f) { return invoices::validaSituacaoTributariaIpi("99", false, *f.DBEdit5, *f.DBEdit48, f.cbLiberaIpi); },
         "Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!", false,
         [](CenarioItem& c) { EXPECT_EQ(c.campo("IPI").AsFloat(), 5); }},
        {"a taxed IPI CST with rate 0 and the mandatory flag is refused",
         {{"IPI", 0}},
         [](F& f) { return invoices::validaSituacaoTributariaIpi("50", true, *f.DBEdit5, *f.DBEdit48, nullptr); },
         "A alíquota de IPI deve ser maior que zero. Por favor verifique!", false, nullptr},
        {"an untaxed IPI CST closes and zeroes its edits",
         {{"IPI", 5}, {"VALOR_IPI_NFE", 50}},
         [](F& f) { return invoices::validaSituacaoTributariaIpi("02", false, *f.DBEdit5, *f.DBEdit48, f.cbLiberaIpi); },
         nullptr, true,
         [](CenarioItem& c) {
             EXPECT_EQ(c.campo("IPI").AsFloat(), 0);
             EXPECT_EQ(c.campo("VALOR_IPI_NFE").AsFloat(), 0);
             EXPECT_FALSE(c.tela().cbLiberaIpi->Enabled());
         }},
        {"PIS/COFINS type 2 closes and zeroes the four edits",
         {{"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"VALOR_PIS_NFE", 16.5}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
          {"VALOR_COFINS_NFE", 76}},
         [](F& f) {
             return invoices::validaSituacaoTributariaPisCofins("70", false, *f.DBEdit53, *f.DBEdit56, *f.DBEdit54,
                                                                *f.DBEdit57, f.cbLiberaPis, f.cbLiberaCofins);
         },
         nullptr, true,
         [](CenarioItem& c) {
             for (const char* col : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
                 EXPECT_EQ(c.campo(col).AsFloat(), 0) << col;
             for (ui::Control* e : {c.tela().DBEdit53, c.tela().DBEdit56, c.tela().DBEdit54, c.tela().DBEdit57})
                 EXPECT_FALSE(e->Enabled());
         }},
        {"a non-entry PIS/COFINS CST still sets the release boxes",
         {{"LIBERADO_VALOR_PIS_NFE", 1}, {"LIBERADO_VALOR_COFINS_NFE", 1}},
         [](F& f) {
             return invoices::validaSituacaoTributariaPisCofins("01", false, *f.DBEdit53, *f.DBEdit56, *f.DBEdit54,
                                                                *f.DBEdit57, f.cbLiberaPis, f.cbLiberaCofins);
         },
         "Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!", false,
         [](CenarioItem& c) {
             EXPECT_FALSE(c.tela().cbLiberaPis->Enabled());
             EXPECT_FALSE(c.tela().cbLiberaPis->Checked());
             EXPECT_FALSE(c.tela().cbLiberaCofins->Checked());
             EXPECT_TRUE(c.tela().DBEdit56->ReadOnly);
         }},
        {"a PIS/COFINS tax type of no kind refuses silently",
         {},
         [](F& f) {
             return invoices::validaSituacaoTributariaPisCofins("98", false, *f.DBEdit53, *f.DBEdit56, *f.DBEdit54,
                                                                *f.DBEdit57, nullptr, nullptr);
         },
         nullptr, false, nullptr},
        {"a credit type of another CFOP is refused and empties the description",
         {{"DESCRICAO_TIPO_CREDITO", "ANTIGA"}},
         [](F& f) { return invoices::validaTipoCreditoPisCofins(*f.DBText15, 1102, data::Variant(2.0)); },
         "Tipo de Crédito não permitido para o CFOP 1102! ", false,
         [](CenarioItem& c) { EXPECT_TRUE(c.campo("DESCRICAO_TIPO_CREDITO").AsString().empty()); }},
        {"a credit base of the CFOP writes its description",
         {},
         [](F& f) { return invoices::validaBaseCreditoPisCofins(*f.DBText14, 1102, data::Variant(1.0)); }, nullptr, true,
         [](CenarioItem& c) { EXPECT_EQ(c.campo("DESCRICAO_BASE_CREDITO").AsString(), "AQUISICAO DE BENS PARA REVENDA"); }},
        {"an unknown CFOP", {}, [](F&) { return invoices::validaCfopEntrada(9999); },
         "É necessário informar um CFOP válido! Por favor verifique!", false, nullptr},
        {"an outgoing CFOP", {}, [](F&) { return invoices::validaCfopEntrada(5102); },
         "O CFOP informado não é de Entrada! Por favor, verifique! ", false, nullptr},
        {"an entry CFOP", {}, [](F&) { return invoices::validaCfopEntrada(1102); }, nullptr, true, nullptr},
    };
    for (const Caso& k : casos) {
        CenarioItem c;
        c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
        codigos(c);
        // Taxed codes on the item, so that showing it keeps its rates.
        db::Params item = {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"SITUACAO_TRIBUTARIA_IPI", "50"},
                           {"SITUACAO_TRIBUTARIA_PIS", "50"}};
        item.insert(item.end(), k.item.begin(), k.item.end());
        c.abreItem(c.itemGravado(item));
        if (k.mensagem) c.agente.expectMessage(ui::mtError, k.mensagem, {mrOk}, mrOk);
        EXPECT_EQ(k.chama(c.tela()), k.aceito) << k.nome;
        EXPECT_TRUE(c.agente.done()) << k.nome;
        if (k.confere) k.confere(c);
    }
}

// "Grava" on an item whose PIS/COFINS code forbids natural persons: refused with the code's warning for a
// supplier that is a natural person, stored for a company or under a code that allows them.
TEST(ItensRotinas, NaturalPersonsAreRefusedOnlyWhenTheCstForbidsThem) {
    const struct {
        const char* nome;
        const char* pessoa;
        const char* cst;
        bool recusa;
    } casos[] = {{"a company", "J", "73", false}, {"a natural person under a code that allows it", "F", "70", false},
                 {"a natural person under 73", "F", "73", true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        invoices_teste::CenarioItensReais c;
        c.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        c.cadastrosFiscais();
        c.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                      " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES"
                      " ('73', 'ALIQUOTA ZERO', 'E', 2, 0, 0)");
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET TIPO_ENTIDADE = :T WHERE ID_ENTIDADE ="
                      " (SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 102)",
                      {{"T", k.pessoa}});
        auto item = invoices_teste::DadosItens::tributacaoQuePassa();
        item["CODIGO_NATUREZA_OPERACAO"] = 2102;
        item["SITUACAO_TRIBUTARIA_PIS"] = k.cst;
        item["SITUACAO_TRIBUTARIA_COFINS"] = k.cst;
        c.insereItem(901, 1, item);
        itens_no_cabecalho::modifica(c, [&](itens_no_cabecalho::Item& f, data::DataSet& i) {
            if (k.recusa)
                c.c.agente.expectMessage(
                    ui::mtWarning,
                    "Situação Tributária 73 de Pis/Cofins não permitida para pessoa física!\rVerifique o parâmetro "
                    "\"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins.",
                    {mrOk}, mrOk, "..:: Atenção ::..");
            ui::user::press(f, "B_Grava");
            EXPECT_TRUE(c.c.agente.done()) << testing::PrintToString(c.c.agente.failures());
            EXPECT_EQ(i.State() != data::DataSetState::Browse, k.recusa);
        });
    }
}

TEST(ItensRotinas, ReducedBaseAndReleaseLooks) {
    double reduzido = 0, liberado = 0;
    invoices::calculaReducaoBase(reduzido, liberado, 1000, 12, 41.67);
    EXPECT_DOUBLE_EQ(reduzido, 70.00);
    EXPECT_DOUBLE_EQ(liberado, 50.00);

    CenarioItem c;
    c.abreItem(c.itemGravado({{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ICMS", 12}, {"BASE_CALCULO_ICMS", 0},
                              {"LIBERADO_VALOR_ICMS_NFE", 1}}));
    auto& f = c.tela();
    EXPECT_TRUE(invoices::habilitaLiberacao(*f.DBEdit4, *f.DBEdit43, *f.DBEdit44, f.cbLiberaIcms));
    EXPECT_FALSE(f.cbLiberaIcms->Enabled());
    EXPECT_FALSE(f.cbLiberaIcms->Checked());
    EXPECT_TRUE(f.DBEdit44->ReadOnly);
    EXPECT_EQ(f.DBEdit44->Font_.color, ui::clGray);
    c.campo("BASE_CALCULO_ICMS").SetAsFloat(1000);
    f.cbLiberaIcms->SetChecked(true);
    invoices::habilitaLiberacao(*f.DBEdit4, *f.DBEdit43, *f.DBEdit44, f.cbLiberaIcms);
    EXPECT_TRUE(f.cbLiberaIcms->Enabled());
    EXPECT_FALSE(f.DBEdit44->ReadOnly);
    EXPECT_EQ(f.DBEdit44->Color_, invoices::motor::kCorLiberado);
    EXPECT_EQ(f.DBEdit44->Font_.color, ui::clBlack);
    EXPECT_TRUE(invoices::habilitaCampoLiberado(*f.DBEdit44, nullptr));
}
