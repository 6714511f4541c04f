// The social-security tab of the item: tax type and its rates, the contribution box's base, the
// released retention and its totals, and the legal-processes dialog with the in-place save before it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CenarioImpostos.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/items/engine/AparenciaImposto.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"

using namespace itens_teste;
using ui::mrOk;

namespace {

void tipos(CenarioImpostos& c, double diversas = 0) {
    c.fixture.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value()}});
    c.fixture.row("KORVA_FIS.TIPO_IMPOSTO", {{"CODIGO_TIPO_IMPOSTO", 50}, {"DESCRICAO", "INSS RETIDO"}, {"ENTRADA", 1},
                                             {"REINF_RETENCAO_PREVIDENCIARIA", 1}, {"PERMITIR_TODAS_CATEGORIAS", 1},
                                             {"REINF_ALIQUOTA_PRINCIPAL", 11}, {"REINF_ALIQUOTA_CPRB", 3.5},
                                             {"REINF_ALIQUOTA_15_ANOS", 4}, {"REINF_ALIQUOTA_20_ANOS", 3},
                                             {"REINF_ALIQUOTA_25_ANOS", 2}, {"PERMITIR_ALIQUOTAS_DIVERSAS", diversas}});
    // Allowed only for another category.
    c.fixture.row("KORVA_FIS.TIPO_IMPOSTO", {{"CODIGO_TIPO_IMPOSTO", 51}, {"DESCRICAO", "OUTRA CATEGORIA"}, {"ENTRADA", 1},
                                             {"REINF_RETENCAO_PREVIDENCIARIA", 1}, {"PERMITIR_TODAS_CATEGORIAS", 0}});
    c.fixture.row("KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA", {{"CODIGO_TIPO_IMPOSTO", 51}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 2}});
}

db::Params itemServico(db::Params extra = {}) {
    db::Params p = {{"VALOR_MERCADORIA", 1000}, {"PREV_POSSUI_CONTRIBUICAO", 1}, {"PREV_BASE_CALCULO", 1000},
                    {"PREV_BASE_15_ANOS", 100}};
    return junta(p, extra);
}

}  // namespace

TEST(ItensPrevidencia, TheTaxTypeBringsItsRatesAndComputesTheRetention) {
    for (const double receitaBruta : {0.0, 1.0}) {
        CenarioImpostos c;
        tipos(c);
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET PREVIDENCIA_SOBRE_RECEITA_BRU = :R", {{"R", receitaBruta}});
        c.abre(itemServico());
        auto& f = c.tela();
        ui::user::tab(f, "tbPrevidencia");
        digita(f, "edtTipoImposto", "50");
        const double aliquota = receitaBruta == 1 ? 3.5 : 11;
        EXPECT_EQ(c.campo("DESCRICAO_TIPO_IMPOSTO").AsString(), "INSS RETIDO");
        EXPECT_DOUBLE_EQ(c.campo("PREV_ALIQUOTA").AsFloat(), aliquota);
        EXPECT_DOUBLE_EQ(c.campo("PREV_ALIQUOTA_15_ANOS").AsFloat(), 4);
        EXPECT_DOUBLE_EQ(c.campo("PREV_RETENCAO_PRINCIPAL").AsFloat(), aliquota * 10);
        EXPECT_DOUBLE_EQ(c.campo("PREV_RETENCAO_ADICIONAL").AsFloat(), 4);
        EXPECT_EQ(c.campo("PREV_RETENCAO_SUBCONTRATADO").AsFloat(), 0);
        EXPECT_FALSE(c.campo("PREV_RETENCAO_SUBCONTRATADO").IsNull());
        EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_GERAL").AsFloat(), aliquota * 10 + 4);
        EXPECT_TRUE(f.edtPrincipalAliq->ReadOnly);
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(ItensPrevidencia, AnUnknownTaxTypeWarnsAndKeepsTheFocus) {
    CenarioImpostos c;
    tipos(c);
    c.abre(itemServico());
    auto& f = c.tela();
    ui::user::tab(f, "tbPrevidencia");
    // The look-up offers only the types of the invoice's category.
    std::vector<std::string> oferecidos;
    c.escolhe("", &oferecidos);
    aperta(f, "btnTipoImposto");
    EXPECT_EQ(oferecidos, std::vector<std::string>{"50"});
    c.agente.expectMessage(ui::mtWarning,
                           "Código tipo imposto informado não foi encontrado.\r\n Verifique o cadastro de Tipo Imposto!", {mrOk},
                           mrOk);
    EXPECT_FALSE(digita(f, "edtTipoImposto", "51"));
    EXPECT_TRUE(c.campo("DESCRICAO_TIPO_IMPOSTO").IsNull());
    EXPECT_EQ(f.ActiveControl(), f.edtTipoImposto);
    // A valid type, so that leaving its edit for the service is silent.
    ui::user::type(f, "edtTipoImposto", "50");
    digita(f, "edtTipoServico", "100000031");
    EXPECT_EQ(c.campo("DESCRICAO_TIPO_SERVICO").AsString(), "Trabalho temporário na forma da Lei nº 6.019, de janeiro de 1974");
    c.agente.expectMessage(ui::mtWarning, "Código tipo serviço informado não foi encontrado.", {mrOk}, mrOk);
    digita(f, "edtTipoServico", "999");
    EXPECT_TRUE(c.campo("DESCRICAO_TIPO_SERVICO").IsNull());
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensPrevidencia, TheContributionBoxProposesTheBase) {
    struct Caso {
        const char* nome;
        double base;
        int naoConsidera;
        double esperada;
    };
    for (const Caso& k : {Caso{"less the note's discount", 0, 0, 1020}, Caso{"discount not considered", 0, 1, 1050},
                          Caso{"a base already given stays", 500, 0, 500}}) {
        CenarioImpostos c;
        tipos(c);
        c.abre(itemServico({{"PREV_POSSUI_CONTRIBUICAO", 0}, {"PREV_BASE_CALCULO", k.base}, {"NAO_CONSIDERA_DESCONTO", k.naoConsidera}}));
        auto& f = c.tela();
        c.campo("DESPESAS_ACESSORIAS").SetAsFloat(50);
        c.campo("DESCONTO_NOTA").SetAsFloat(30);
        EXPECT_FALSE(f.edtPrevBaseCalculo->Enabled()) << k.nome;
        ui::user::tab(f, "tbPrevidencia");
        aperta(f, "chkPossuiContribuicao");
        EXPECT_DOUBLE_EQ(c.campo("PREV_BASE_CALCULO").AsFloat(), k.esperada) << k.nome;
        EXPECT_TRUE(f.edtPrevBaseCalculo->Enabled()) << k.nome;
        EXPECT_FALSE(f.edtPrevBaseCalculo->ReadOnly) << k.nome;
        EXPECT_EQ(f.edtPrevBaseCalculo->Color_, ui::clWhite) << k.nome;
        EXPECT_TRUE(f.cbLiberaRetencaoPrincipal->Enabled()) << k.nome;
        EXPECT_TRUE(static_cast<bool>(f.btnTipoImposto->OnClick)) << k.nome;
    }
    // A closed invoice: nothing happens, nothing is said.
    CenarioImpostos c;
    tipos(c);
    c.nota({{"SITUACAO", "F"}});
    c.abre(itemServico({{"PREV_POSSUI_CONTRIBUICAO", 0}, {"PREV_BASE_CALCULO", 0}}));
    ui::user::tab(c.tela(), "tbPrevidencia");
    if (ui::user::reachable(c.tela().chkPossuiContribuicao)) aperta(c.tela(), "chkPossuiContribuicao");
    EXPECT_DOUBLE_EQ(c.campo("PREV_BASE_CALCULO").AsFloat(), 0);
    EXPECT_TRUE(c.agente.done());
}

TEST(ItensPrevidencia, AReleasedRetentionKeepsTheTypedValueAndTheTotalsFollowIt) {
    CenarioImpostos c;
    tipos(c);
    const double chave = c.itemGravado(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}, {"PREV_ALIQUOTA", 11},
                                                    {"PREV_RETENCAO_SUBCONTRATADO", 5}, {"PREV_ALIQUOTA_15_ANOS", 4}}));
    c.fixture.row("KORVA_MAT.ITEM_ENTRADA_PROCESSO",
                  {{"ID_ITEM_ENTRADA_PROCESSO", 900}, {"SEQUENCIAL_ITEM_ENTRADA", chave}, {"TIPO", "P"}, {"VALOR", 10}});
    c.cabecalho.itens.Close();
    c.cabecalho.itens.Open();
    c.abreItem(chave);
    auto& f = c.tela();
    // Nothing retained yet: the opening's total may come out negative (0 - 5 - 10).
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), -15);
    f.calculaRetencaoPrevidencia();
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 95);
    ui::user::tab(f, "tbPrevidencia");
    ui::user::tab(f, "tbPrincipal");
    aperta(f, "chkLiberaRetencaoPrincipal");
    EXPECT_TRUE(f.edtPrincipalRetApurada->Enabled());
    EXPECT_FALSE(f.edtPrincipalRetApurada->ReadOnly);
    EXPECT_EQ(f.edtPrincipalRetApurada->Color_, invoices::motor::kCorLiberado);
    digita(f, "edtPrincipalRetApurada", "80");
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 65);
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_GERAL").AsFloat(), 69);
    // Another base recomputes the additional one but keeps the typed principal.
    ui::user::tab(f, "tbAdicional");
    digita(f, "edt15Anos", "200");
    EXPECT_DOUBLE_EQ(c.campo("PREV_RETENCAO_PRINCIPAL").AsFloat(), 80);
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_GERAL").AsFloat(), 73);
    ui::user::tab(f, "tbPrincipal");
    aperta(f, "chkLiberaRetencaoPrincipal");
    EXPECT_DOUBLE_EQ(c.campo("PREV_RETENCAO_PRINCIPAL").AsFloat(), 110);
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 95);
    EXPECT_TRUE(f.edtPrincipalRetApurada->ReadOnly);
    EXPECT_EQ(f.edtPrincipalRetApurada->Font_.color, ui::clGray);
}

TEST(ItensPrevidencia, TheRatesTabFollowsTheTypesFlag) {
    for (const double diversas : {0.0, 1.0}) {
        CenarioImpostos c;
        tipos(c, diversas);
        c.abre(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}}));
        ui::user::tab(c.tela(), "tbPrevidencia");
        for (ui::DBEdit* e : {c.tela().edtPrincipalAliq, c.tela().edtAliq15Anos, c.tela().edtAliq25Anos}) {
            EXPECT_EQ(e->ReadOnly, diversas == 0) << diversas;
            EXPECT_EQ(e->Color_, diversas == 0 ? ui::clBtnFace : ui::clWindow) << diversas;
        }
    }
}

namespace {

// Company 1 is a branch of head office 9: the processes of 9 are its own, those of 1 and of 7 are not.
void processos(CenarioImpostos& c) {
    c.fixture.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 9}, {"RAZAO_SOCIAL", "MATRIZ"}});
    c.fixture.row("KORVA_FIS.FILIAL", {{"CODIGO_EMPRESA", 9}, {"CODIGO_EMPRESA_FILIAL", 1}, {"COLIGADA", 0}});
    const struct {
        double id, empresa;
        const char* numero;
    } ps[] = {{1, 9, "00000010120251234567"}, {2, 7, "00000020120251234567"}, {3, 1, "00000030120251234567"}};
    for (const auto& p : ps) {
        c.fixture.row("KORVA_FIS.REINF_PROCESSO", {{"ID_REINF_PROCESSO", p.id}, {"NUMERO_PROCESSO", p.numero},
                                                   {"CODIGO_TIPO_PROCESSO", 2}, {"CODIGO_EMPRESA", p.empresa}});
        c.fixture.row("KORVA_FIS.REINF_PROCESSO_SUSPENSAO",
                      {{"ID_REINF_PROCESSO_SUSPENSAO", p.id * 10}, {"ID_REINF_PROCESSO", p.id}, {"CODIGO_SUSPENSAO", 1},
                       {"CODIGO_INDICATIVO_SUSPENSAO", "01"}, {"DATA_DECISAO", db::Value::dateTime(kDia - 30)}});
    }
}

}  // namespace

TEST(ItensProcessos, SavedInPlaceTheDialogKeepsOnlyTheCompanysProcessesWithAValue) {
    CenarioImpostos c;
    tipos(c);
    processos(c);
    c.abre(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}, {"PREV_ALIQUOTA", 11}}));
    auto& f = c.tela();
    int validacoes = 0;
    c.cabecalho.BeforePost = [&](data::DataSet&) { ++validacoes; };
    std::vector<std::string> oferecidos;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Processos", [&](ui::Form& tela) {
        auto& d = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Processos&>(tela);
        EXPECT_EQ(tela.Caption(), "Valores não retidos por Processos Administrativos/Judiciais");
        c.escolhe("10", &oferecidos, true);
        ui::user::press(tela, "btnAdiciona");
        data::Query& q = d.qryItemProcesso;
        EXPECT_EQ(q.FieldByName("numero_processo").AsString(), "00000010120251234567");
        EXPECT_EQ(q.FieldByName("numero_processo").DisplayText(), "0000001.01.2025.1.23.4567");
        EXPECT_EQ(q.FieldByName("descricao_tipo_processo").AsString(), "Judicial");
        EXPECT_EQ(q.FieldByName("descricao_indicativo_suspensao").AsString(), "Liminar em Mandado de Segurança");
        c.agente.expectMessage(ui::mtError, "O valor retido não foi informado", {mrOk}, mrOk);
        q.FieldByName("valor").SetAsFloat(0);
        aperta(d, "B_Sair");
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        q.FieldByName("valor").SetAsFloat(25);
        aperta(d, "B_Sair");
    });
    ui::user::tab(f, "tbPrevidencia");
    aperta(f, "lblPrevProcessoPrincipal");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(oferecidos, std::vector<std::string>{"10"});
    // The item was saved before, without the header's full validation, which is back afterwards.
    EXPECT_EQ(validacoes, 0);
    EXPECT_EQ(c.cabecalho.antesDeGravar, 1);
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(c.campo("PREV_VALOR_PROCESSO_PRINCIPAL").AsFloat(), 25);
    EXPECT_DOUBLE_EQ(c.campo("PREV_TOTAL_PRINCIPAL").AsFloat(), 110 - 25);
    const double item = c.campo("SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT SUM(VALOR) FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO WHERE SEQUENCIAL_ITEM_ENTRADA = :I"
                                  " AND TIPO = 'P' AND ID_REINF_PROCESSO_SUSPENSAO = 10",
                                  {{"I", item}})
                         .asDouble(),
                     25);
    c.cabecalho.itens.Post();
    EXPECT_EQ(validacoes, 1);

    // Deleting the last row of the kind and closing leaves nothing not withheld.
    c.cabecalho.itens.Edit();
    c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Processos", [&](ui::Form& tela) {
        auto& d = static_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Processos&>(tela);
        EXPECT_EQ(d.qryItemProcesso.RecordCount(), 1);
        ui::user::press(tela, "btnExclui");
        aperta(d, "B_Sair");
    });
    aperta(f, "lblPrevProcessoPrincipal");
    EXPECT_TRUE(c.agente.done());
    EXPECT_DOUBLE_EQ(c.campo("PREV_VALOR_PROCESSO_PRINCIPAL").AsFloat(), 0);
    EXPECT_TRUE(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                             {{"I", item}})
                    .asDouble() == 0);
}

TEST(ItensProcessos, ARefusedInPlaceSaveOpensNoDialog) {
    CenarioImpostos c;
    tipos(c);
    c.abre(itemServico({{"CODIGO_TIPO_IMPOSTO", 50}}));
    auto& f = c.tela();
    int validacoes = 0;
    c.cabecalho.BeforePost = [&](data::DataSet&) { ++validacoes; };
    ui::user::tab(f, "tbPrevidencia");
    ui::user::type(f, "edtPrevBaseCalculo", "800");
    // The database refuses the item's row: the in-place save fails in its own statement.
    char* erro = nullptr;
    ASSERT_EQ(sqlite3_exec(c.s().handle(),
                           "CREATE TRIGGER falha_item BEFORE UPDATE ON \"KORVA_MAT.ITEM_ENTRADA\""
                           " BEGIN SELECT RAISE(ABORT, 'falha simulada'); END;",
                           nullptr, nullptr, &erro),
              SQLITE_OK)
        << (erro ? erro : "");
    aperta(f, "lblPrevProcessoPrincipal");
    EXPECT_TRUE(c.agente.done());  // no dialog
    // The database's refusal reaches the application's error box.
    ASSERT_EQ(c.erros.size(), 1u);
    EXPECT_NE(c.erros.front().find("falha simulada"), std::string::npos) << c.erros.front();
    // Nothing of the clerk's is lost: the item stays in edit with what was typed, its checks back.
    EXPECT_EQ(c.cabecalho.itens.State(), data::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(c.campo("PREV_BASE_CALCULO").AsFloat(), 800);
    EXPECT_TRUE(static_cast<bool>(c.cabecalho.itens.BeforePost));
    const double item = c.campo("SEQUENCIAL_ITEM_ENTRADA").AsFloat();
    EXPECT_DOUBLE_EQ(c.s().scalar("SELECT PREV_BASE_CALCULO FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                                  {{"I", item}})
                         .asDouble(),
                     1000);
    ASSERT_EQ(sqlite3_exec(c.s().handle(), "DROP TRIGGER falha_item", nullptr, nullptr, &erro), SQLITE_OK) << (erro ? erro : "");
    c.cabecalho.itens.Post();
    EXPECT_EQ(validacoes, 1);
}

TEST(ItensProcessos, TheCompanySetOfAnIndependentCompanyIsItself) {
    CenarioImpostos c;
    processos(c);
    c.s().execute("DELETE FROM KORVA_FIS.FILIAL");
    const auto ids = c.s().query(std::string("SELECT CODIGO_EMPRESA FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA IN ") +
                                     invoices::kEmpresasDoProcesso + " ORDER BY 1",
                                 {{"codigo_empresa", 1}});
    ASSERT_EQ(ids.rows.size(), 1u);
    EXPECT_EQ(ids.rows[0][0].asDouble(), 1);
}
