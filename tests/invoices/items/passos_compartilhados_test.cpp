// Steps both item forms share, run under each generation's profile from one table: the CFOP's exit
// (its credits, its kind and the name it writes) and the F3 look-up wiring.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "ItemNoCabecalho.h"
#include "invoices/RegistroArea.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Form.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace {

// The CFOPs and their credits: 1102 (within the state) and 2102 (from another) with bases 1 and 2 and
// types 3 and 4, 1103 without credits.
void cfops(db::Session& s) {
    s.execute("INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO)"
              " VALUES (1103, 'X', 'DE', 'E')");
    s.execute("UPDATE KORVA_MAT.NATUREZA_OPERACAO SET NOME = 'COMPRA ' || TIPO_NATUREZA"
              " WHERE CODIGO_NATUREZA_OPERACAO IN (1102, 1103, 2102)");
    s.execute("INSERT INTO KORVA_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'BASE UM'), (2, 'BASE DOIS')");
    s.execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (3, 'TIPO TRES'), (4, 'TIPO QUATRO')");
    for (double cfop : {1102, 2102}) {
        for (double b : {2, 1})
            s.execute("INSERT INTO KORVA_FIS.BASE_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO) VALUES (:C, :B)",
                      {{"C", cfop}, {"B", b}});
        for (double t : {4, 3})
            s.execute("INSERT INTO KORVA_FIS.TIPO_CREDITO_CFOP (CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_CREDITO) VALUES (:C, :T)",
                      {{"C", cfop}, {"T", t}});
    }
    s.execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // The supplier of invoice 1 within the company's state.
    s.execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = 'SP' WHERE CODIGO_FORNECEDOR = 102");
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
              " CODIGO_ALMOXARIFADO, QUANTIDADE_UND, QUANTIDADE_CONVERSAO, CODIGO_NATUREZA_OPERACAO,"
              " DESCRICAO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS,"
              " SITUACAO_TRIBUTARIA_COFINS) VALUES (901, 1, 1, 1, 10, 10, 1102, 'ANTIGA', '000', '03', '70', '70')");
}

using TurnoCfop = std::function<void(ui::ScriptedAgent& agente, ui::Form& item, data::DataSet& linha)>;

void atual(bool exterior, const TurnoCfop& turno) {
    invoices_teste::CenarioItensReais k;
    k.s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                  " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)");
    cfops(k.s());
    if (exterior) k.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    itens_no_cabecalho::modifica(k, [&](itens_no_cabecalho::Item& f, data::DataSet& i) { turno(k.c.agente, f, i); });
}

void primeira(bool exterior, const TurnoCfop& turno) {
    invoices_teste::Cenario c;
    for (const char* sql :
         {"UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0",
          "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (1, 'SAL GROSSO', 'KG', 'A')",
          "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'CENTRAL', NULL)",
          "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 1, '1')",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA,"
          " CODIGO_TIPO_REDUCAO, DIFERIMENTO) SELECT '000', 1, 0, 0, 0 FROM DUAL WHERE NOT EXISTS"
          " (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '000')",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
          " TRIBUTADO_ALIQUOTA_ZERO) SELECT '03', 'E', 2, 0 FROM DUAL WHERE NOT EXISTS"
          " (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = '03')",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
          " TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) SELECT '70', 'E', 2, 0, 1 FROM DUAL WHERE NOT EXISTS"
          " (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = '70')"})
        c.s().execute(sql);
    cfops(c.s());
    if (exterior) c.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    invoices::RegistraArea();
    auto* lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
    lista->Show();
    for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                            lista->CkbDenegadas, lista->CkbFechadas})
        if (!b->Checked()) ui::user::press(*lista, b->Name());
    ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
    ui::user::press(*lista, "b_executa");
    ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
    bool aberto = false;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
        invoices::TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
        teste_digitacao::escolheItem(f, f.Q_Item_Entrada, 901);
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& d) {
            aberto = true;
            turno(c.agente, d, f.Q_Item_Entrada);
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                   {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
            ui::user::press(d, "B_Sair");
        });
        ui::user::press(f, "b_modifica_item");
        data::Query& r = lista->Q_Nota_Entrada;
        if (r.State() != data::DataSetState::Browse) r.Cancel();
        if (r.UpdatesPending()) r.CancelUpdates();
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(*lista, "B_Altera");
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    lista->Free();
    invoices::F_Nota_Entrada = nullptr;
    invoices::InstalaFabricaCabecalhoDetalhe({});
    invoices::InstalaFabricaItemPrimeiraGeracao({});
}

}  // namespace

// Every case runs on both generations' item forms, the stored item (CFOP 1102 without credit codes)
// opened with "Modifica" and a CFOP typed. At home the CFOP's smallest credit base and type are taken and
// the name follows. A CFOP without credits, or of the wrong kind for the states, is refused alike; the
// wrong kind's credits are written before the refusal; the first generation's item then keeps the name it
// had stored, the current one's shows the stored CFOP's name (its item query names the code).
TEST(ItensPassosCompartilhados, CfopExitUnderEachGeneration) {
    const struct {
        const char* caso;
        const char* cfop;
        bool exterior;
        const char* recusa;
        const char* nomePrimeira;
        const char* nomeAtual;
        double base, tipo;
    } casos[] = {
        {"em casa", "1102", false, nullptr, "COMPRA DE", "COMPRA DE", 1, 3},
        {"sem creditos", "1103", false,
         "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de Operação, para o "
         "CFOP 1103! Por favor, verifique!",
         "ANTIGA", "COMPRA DE", 0, 0},
        {"fora do estado", "2102", false, "Não pode utilizar este CFOP, pois não é de Dentro do Estado!", "ANTIGA", "COMPRA DE",
         1, 3},
    };
    for (const bool primeiraGeracao : {true, false})
        for (const auto& k : casos) {
            SCOPED_TRACE(std::string(primeiraGeracao ? "primeira, " : "atual, ") + k.caso);
            const TurnoCfop turno = [&](ui::ScriptedAgent& agente, ui::Form& f, data::DataSet& i) {
                teste_digitacao::vaiPara(f, "DBEdit18");
                ui::user::type(f, "DBEdit18", k.cfop);
                const char* recusa = k.recusa;
                if (recusa) agente.expectMessage(ui::mtError, recusa, {ui::mrOk}, ui::mrOk);
                EXPECT_EQ(teste_digitacao::sai(f), recusa == nullptr);
                EXPECT_EQ(i.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), primeiraGeracao ? k.nomePrimeira : k.nomeAtual);
                EXPECT_DOUBLE_EQ(i.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), k.base);
                EXPECT_DOUBLE_EQ(i.FieldByName("CODIGO_TIPO_CREDITO").AsFloat(), k.tipo);
            };
            if (primeiraGeracao)
                primeira(k.exterior, turno);
            else
                atual(k.exterior, turno);
        }
}

// F3 in the item's ICMS CST clicks its look-up button, which opens the CST look-up; another key opens nothing.
// Kept out: F3 over a disabled button or one without a click handler (the shared step's guard): no road of
// the item form to such an edit was found.
TEST(ItensPassosCompartilhados, F3ClicksTheLookUpButton) {
    invoices_teste::CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.cadastrosFiscais();
    k.insereItem(901, 1, invoices_teste::DadosItens::tributacaoQuePassa());
    // The shell's global search, which the host creates at its start.
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    int pesquisas = 0;
    itens_no_cabecalho::modifica(k, [&](itens_no_cabecalho::Item& f, data::DataSet&) {
        ASSERT_TRUE(teste_digitacao::entra(f, "DBEdit20"));
        k.c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form& p) {
            ++pesquisas;
            ui::user::press(p, "B_Cancela");
        });
        ui::user::key(f, "F3");
        EXPECT_EQ(pesquisas, 1);
        ui::user::key(f, "F2");
        EXPECT_EQ(pesquisas, 1);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    shell::forms::F_PesquisaGlobal2->Free();
    shell::forms::F_PesquisaGlobal2 = nullptr;
}
