// The first-generation invoice record on the list's Q_Nota_Entrada, worked on as the clerk does: the
// list's "Novo", "Altera" and "Exclui" open or delete it, the header shows it, and the header's
// "Grava" saves it. Covered: the defaults of a new invoice, what the update object writes, the ordered
// save checks of this generation, the complement chain and the delete guard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "database/demo/DemoData.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/ui/Actions.h"
#include "primeira_geracao_fechamento_cenario.h"
#include "shell/DigitosVerificadores.h"
#include "shell/U_KORVA.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

// The first-generation list on the demo data (unified screens off) with the header the area registers.
struct CenarioRegistroV1 : invoices_teste::CenarioV1 {
    // The save alone: the invoice's divergences written off, so that "Grava" does not close it first.
    void semFechamento(double seq) {
        s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_BAIXA_DIVERGENCIA = SYSDATE, USUARIO_BAIXA_DIVERGENCIA = 'KORVA'"
                    " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                    {{"S", seq}});
    }
    // Whether invoice 1's category is one of rural producers' NF-e; the company's producer species and
    // series stand in the commercial parameters.
    void produtorRural(bool sim) {
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NFE_PRODUTOR_RURAL = :P WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
                    " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)",
                    {{"P", sim ? 1 : 0}});
        s().execute("UPDATE KORVA_VEN.PARAMETROS SET ESPECIE_NFE_ENT_PRODUTOR_RURAL = 'NFE', SERIE_NFE_ENT_PRODUTOR_RURAL = '920'"
                    " WHERE CODIGO_EMPRESA = :E",
                    {{"E", database::kDemoCompany}});
    }
    // Presses the header's "Grava" and tells whether the save was refused (the header stays open).
    bool recusou(TF_Nota_Entrada_Detalhe& f) {
        ui::user::press(f, "B_Grava");
        return f.ModalResult() == ui::mrNone;
    }
    std::string ultimaMensagem() { return c.agente.shown().empty() ? "" : c.agente.shown().back().text; }
};

const char* const kSerieProdutor =
    "Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos Parametros "
    "Comerciais, aba Faturamento!";

// Another valid key of the same note: another random code, its check digit worked out again.
std::string chaveComOutroCodigo(const std::string& chave) {
    const std::string codigo = chave.substr(35, 8) == "12345678" ? "87654321" : "12345678";
    const std::string base = chave.substr(0, 35) + codigo;
    return base + shell::Modulo11(base, 9, false);
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoRegistro, NewRecordWithAllCompaniesTakesTheCurrentCompanyAndTheDefaults) {
    CenarioRegistroV1 v;
    // A company of country 598 gets series "A".
    v.s().execute("INSERT INTO KORVA_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 598, 'PARAGUAI')");
    v.s().execute("UPDATE KORVA_FIS.EMPRESA SET ID_PAIS = 2 WHERE CODIGO_EMPRESA = :E", {{"E", database::kDemoCompany}});
    auto& f = v.abre();
    ui::user::type(f, "Combo_Empresa", "<Todas>");
    // The last number drawn: the demo data drew it (in the process that wrote the demo image).
    const double senha =
        v.s().scalar("SELECT LAST_NUMBER FROM SEQUENCES WHERE SEQUENCE_NAME = 'KORVA_MAT.SQ_SENHA_NOTA'").asDouble();
    bool abriu = false;
    v.novo([&](TF_Nota_Entrada_Detalhe&) {
        abriu = true;
        auto F = [&](const char* n) { return v.r().FieldByName(n).AsString(); };
        EXPECT_EQ(v.r().State(), data::DataSetState::Insert);
        EXPECT_EQ(v.r().FieldByName("CODIGO_EMPRESA").AsFloat(), shell::EmpresaAtual().AsFloat());
        EXPECT_EQ(F("TIPO_FRETE"), "C");
        EXPECT_EQ(F("SITUACAO"), "A");
        EXPECT_EQ(F("DESCRICAO_SITUACAO"), "ABERTA");
        EXPECT_EQ(F("ORIGEM"), "M");
        EXPECT_EQ(v.r().FieldByName("CODIGO_INDICE").AsFloat(), 1);
        EXPECT_EQ(F("SERIE"), "A");
        EXPECT_EQ(F("CONFERIDA"), "N");
        EXPECT_EQ(F("TIPO_DOCUMENTOS_RELACIONADOS"), "NE");
        EXPECT_EQ(v.r().FieldByName("SENHA").AsFloat(), senha + 1) << "the next value of Korva_Mat.SQ_Senha_Nota";
        EXPECT_EQ(v.r().FieldByName("DATA_ENTRADA").AsDateTime().serial, std::floor(v.s().now()));
    });
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoRegistro, UpdateObjectStoresNullsAsTheRulesSayAndKeepsAnIssuedOrImportedKey) {
    CenarioRegistroV1 v;
    // A new paper invoice of consumables from supplier 101 whose values the clerk leaves empty.
    double seq = 0;
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        seq = v.r().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        ui::user::type(f, "DBEdit28", "4");
        ui::user::type(f, "DBEdit1", "101");
        ui::user::type(f, "DBEdit4", "7001");
        ui::user::type(f, "DBEdtModeloDocumento", "01");
        for (const char* valor : {"DBEdit7", "DBEdit8", "DBEdit27"}) ui::user::type(f, valor, "");
        // The save closes the open invoice first: the closing lists what it found, and the clerk closes the list.
        v.c.agente.expectForm("TF_Consulta_Divergencia_Detalhe", [](ui::Form& d) { d.Close(); });
        EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem();
    });
    ASSERT_GT(seq, 0);
    EXPECT_TRUE(v.coluna(seq, "CODIGO_CLIENTE").isNull());
    EXPECT_EQ(v.coluna(seq, "CODIGO_FORNECEDOR").asDouble(), 101);
    for (const char* c : {"DESCONTOS", "FRETE", "TOTAL_PRODUTOS", "VALOR_IPI"}) EXPECT_EQ(v.coluna(seq, c).asDouble(), 0) << c;
    EXPECT_EQ(v.coluna(seq, "CONFERIDA").asString(), "N");
    EXPECT_EQ(v.coluna(seq, "ORIGEM").asString(), "M");
    // The list shows the saved invoice after its reopen.
    EXPECT_TRUE(v.r().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(seq)));

    // Modify: the typed key is written unless the category issues the invoice or the invoice was
    // imported. The key's edit of an imported invoice is read-only; that of an issued one is disabled,
    // so the save's check drops the key from the record and the update keeps the stored one.
    struct Caso {
        double sequencial;  // demo invoices 1 (typed), 9 (an imported NF-e), 23 (own-issued return)
        bool digitada;
    };
    for (const Caso& k : {Caso{1, true}, Caso{9, false}, Caso{23, false}}) {
        SCOPED_TRACE(k.sequencial);
        v.semFechamento(k.sequencial);
        const std::string antes = v.coluna(k.sequencial, "CHAVE_ACESSO_NFE").asString();
        const std::string nova = chaveComOutroCodigo(antes);
        v.altera(k.sequencial, [&](TF_Nota_Entrada_Detalhe& f) {
            EXPECT_EQ(ui::user::reachable(f.DBEdit_ChaveAcessoNFe) && !f.DBEdit_ChaveAcessoNFe->ReadOnly, k.digitada);
            if (k.digitada) {
                EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit_ChaveAcessoNFe", nova));
                // The products value emptied: the total it gives is stored as zero.
                EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit7", ""));
            }
            EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem();
        });
        EXPECT_EQ(v.coluna(k.sequencial, "CHAVE_ACESSO_NFE").asString(), k.digitada ? nova : antes);
        if (k.digitada) {
            EXPECT_EQ(v.coluna(k.sequencial, "VALOR_TOTAL").asDouble(), 0);
        }
    }
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoRegistro, ChecksRefuseInTheirOrderAndStoreNothing) {
    CenarioRegistroV1 v;
    v.semFechamento(1);
    // Invoice 1 saves as it stands: each case changes one thing.
    const double total = v.coluna(1, "VALOR_TOTAL").asDouble();
    const double produtos = v.coluna(1, "TOTAL_PRODUTOS").asDouble();
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) { EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem(); });
    using Digita = std::function<void(TF_Nota_Entrada_Detalhe&)>;
    struct Caso {
        const char* nome;
        bool produtorRural;  // invoice 1's category is one of rural producers' NF-e
        Digita digita;
        std::string mensagem;
        ui::DialogKind tipo;
    };
    // A discount one cent above the products leaves the total below zero.
    char desconto[32];
    std::snprintf(desconto, sizeof desconto, "%.2f", produtos + 0.01);
    std::string descontoDigitado = desconto;
    descontoDigitado.replace(descontoDigitado.find('.'), 1, ",");
    const Caso casos[] = {
        {"serie 919", true, [](TF_Nota_Entrada_Detalhe& f) { teste_digitacao::escreve(f, "DBEdit3", "919"); }, kSerieProdutor,
         ui::mtError},
        {"serie 970", true, [](TF_Nota_Entrada_Detalhe& f) { teste_digitacao::escreve(f, "DBEdit3", "970"); }, kSerieProdutor,
         ui::mtError},
        {"sem modelo", false, [](TF_Nota_Entrada_Detalhe& f) { teste_digitacao::escreve(f, "DBEdtModeloDocumento", ""); },
         "É necessário informar o Modelo do Documento na Aba Dados! ", ui::mtError},
        {"total negativo", false,
         [&](TF_Nota_Entrada_Detalhe& f) { teste_digitacao::escreve(f, "DBEdit8", descontoDigitado); },
         "O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
         "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!",
         ui::mtWarning},
        {"sem fornecedor na tela", false, [](TF_Nota_Entrada_Detalhe& f) { teste_digitacao::escreve(f, "DBEdit1", ""); },
         "Informe o Fornecedor para prosseguir com o cadastro da Nota de Entrada", ui::mtError},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        v.produtorRural(k.produtorRural);
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            EXPECT_EQ(f.vNFE_Produtor_Rural(), k.produtorRural ? 1 : 0) << "read from the invoice's category";
            k.digita(f);
            v.c.agente.expectMessage(k.tipo, k.mensagem, {mrOk}, mrOk);
            EXPECT_TRUE(v.recusou(f));
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
            EXPECT_EQ(v.r().State(), data::DataSetState::Edit);
        });
        EXPECT_EQ(v.coluna(1, "VALOR_TOTAL").asDouble(), total) << "nothing stored";
    }
    v.produtorRural(false);
    // Leaving the data tab saves the invoice: with the model emptied the payables tab is refused and
    // the data tab, where the model is typed, stays in front.
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        teste_digitacao::escreve(f, "DBEdtModeloDocumento", "");
        v.c.agente.expectMessage(ui::mtError, "É necessário informar o Modelo do Documento na Aba Dados! ", {mrOk}, mrOk);
        ui::user::tab(f, "TabSheetCusto");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_EQ(f.PageControl1->ActivePage(), f.TabSheetDados);
        EXPECT_EQ(v.r().State(), data::DataSetState::Edit);
    });
    EXPECT_EQ(v.coluna(1, "VALOR_TOTAL").asDouble(), total) << "nothing stored";
    // The edges that pass: series 920 and 969 of a producer's note (on a paper model, whose key the save
    // does not check), a total of 0.
    for (const char* serie : {"920", "969"}) {
        SCOPED_TRACE(serie);
        v.produtorRural(true);
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            teste_digitacao::escreve(f, "DBEdtModeloDocumento", "01");
            teste_digitacao::escreve(f, "DBEdit3", serie);
            EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem();
        });
        EXPECT_EQ(v.coluna(1, "SERIE").asString(), serie);
    }
    v.produtorRural(false);
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        teste_digitacao::escreve(f, "DBEdit7", "0");
        EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem();
    });
    EXPECT_EQ(v.coluna(1, "VALOR_TOTAL").asDouble(), 0);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoRegistro, WrongCheckDigitStopsTheSave) {
    CenarioRegistroV1 v;
    v.semFechamento(1);
    std::string chave = v.coluna(1, "CHAVE_ACESSO_NFE").asString();
    ASSERT_EQ(chave.size(), 44u);
    const std::string guardada = chave;
    chave.back() = chave.back() == '9' ? '0' : char(chave.back() + 1);
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit_ChaveAcessoNFe", chave));
        v.c.agente.expectMessage(ui::mtWarning, "Chave de Acesso Inválida!\r\n", {mrOk}, mrOk);
        EXPECT_TRUE(v.recusou(f));
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_EQ(v.r().State(), data::DataSetState::Edit);
    });
    EXPECT_EQ(v.coluna(1, "CHAVE_ACESSO_NFE").asString(), guardada);
}

TEST(InvoicesPrimeiraGeracaoRegistro, DuplicateDifferingInTheSpeciesCaseAsksAndNoKeepsItInEdit) {
    CenarioRegistroV1 v;
    v.semFechamento(1);
    // Invoice 6 takes invoice 1's party, number and series with the species in lower case.
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ESPECIE = 'nfe', NOTA_ENTRADA = :N, CODIGO_FORNECEDOR = 102, ORIGEM = 'M'"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 6",
                  {{"N", v.coluna(1, "NOTA_ENTRADA").asDouble()}});
    const char* pergunta =
        "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em maiúsculo ou minúsculo no "
        "campo \"Espécie\".\r\nDeseja realmente gravar essa Nota Fiscal?";
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        v.c.agente.expectMessage(ui::mtConfirmation, pergunta, {mrYes, mrNo}, mrNo);
        EXPECT_TRUE(v.recusou(f));
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
        EXPECT_EQ(v.r().State(), data::DataSetState::Edit);
        // The clerk changes the products value and saves again, answering Yes.
        EXPECT_TRUE(teste_digitacao::escreve(f, "DBEdit7", "1000"));
        v.c.agente.expectMessage(ui::mtConfirmation, pergunta, {mrYes, mrNo}, mrYes);
        EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem();
    });
    EXPECT_EQ(v.coluna(1, "TOTAL_PRODUTOS").asDouble(), 1000);
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
}

TEST(InvoicesPrimeiraGeracaoRegistro, ComplementReturnWithoutOriginIsRefusedOnlyByTheClosingSave) {
    CenarioRegistroV1 v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    // Invoice 23: an open own-issued return of customer 501 with one item worth its products, so that
    // its closing finds no divergence; saved alone first.
    v.itemDoTotal(23);
    v.semFechamento(23);
    v.altera(23, [&](TF_Nota_Entrada_Detalhe& f) {
        EXPECT_EQ(f.DBEdit1->Text(), "501");
        // The category asks for the origin invoice: its number and series, on a paper model.
        teste_digitacao::escreve(f, "DBEdtModeloDocumento", "01");
        teste_digitacao::escreve(f, "dbNFOrigem", "99999");
        teste_digitacao::escreve(f, "dbSerieOrigem", "1");
        EXPECT_FALSE(v.recusou(f)) << v.ultimaMensagem();
    });
    EXPECT_EQ(v.coluna(23, "NOTA_COMPLEMENTO").asDouble(), 99999);
    // Closing it: the save that closes it looks for the origin invoice.
    v.altera(23, [&](TF_Nota_Entrada_Detalhe& f) {
        v.c.agente.expectMessage(ui::mtWarning,
                                 "A categoria Informada (DEVOLUCAO DE CLIENTE) é do tipo \"Nota de Complemento\" e necessita da NF "
                                 "de Origem. \r\nA NF informada (99999-1) não existe.",
                                 {mrOk}, mrOk, ".:: Advertência ::.");
        ui::user::press(f, "b_conferir_nota");
        EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    });
    EXPECT_EQ(v.coluna(23, "SITUACAO").asString(), "A");
}

// Under the goods-reception flow the save looks for the reception of the complement chain's origin:
// a chain of complements that refer to each other ends at the first invoice met again, and an
// invoice without a complement is its own origin.
TEST(InvoicesPrimeiraGeracaoRegistro, ComplementChainEndsOnACycleAndAnInvoiceWithoutComplementIsItsOwnOrigin) {
    CenarioRegistroV1 v;
    v.s().execute("UPDATE KORVA_VEN.PARAMETROS SET FLUXO_ENTRADA = 'EN' WHERE CODIGO_EMPRESA = :E", {{"E", database::kDemoCompany}});
    // Invoice 1's category is one of complements that do not update the stock on entry: a reception
    // of the origin's number stops the save.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1, ATUALIZA_ESTOQUE_ENTRADA = 'N'"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    // Invoices 1 (A) and 6 (B), both of supplier 102, refer to each other.
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 102 WHERE SEQUENCIAL_NOTA_ENTRADA = 6");
    const double n1 = v.coluna(1, "NOTA_ENTRADA").asDouble(), n6 = v.coluna(6, "NOTA_ENTRADA").asDouble();
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
                  {{"N", n6}});
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = :N, SERIE_COMPLEMENTO = '1' WHERE SEQUENCIAL_NOTA_ENTRADA = 6",
                  {{"N", n1}});
    v.semFechamento(1);
    const auto recepcao = [&](double id, double numero) {
        v.s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE)"
                      " SELECT :I, :E, :N, '1', ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 102",
                      {{"I", id}, {"E", database::kDemoCompany}, {"N", numero}});
    };
    const char* const recusa =
        "A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.\r\nNão é possível gravar a nota.";
    struct Caso {
        const char* nome;
        bool complemento;   // invoice 1 keeps its complement of invoice 6
        double recebida;    // the invoice number a reception was made for
        bool recusada;
    };
    for (const Caso& k : {Caso{"the chain ends at 6", true, n6, true}, Caso{"not at 1 itself", true, n1, false},
                          Caso{"without a complement, 1 is its own origin", false, n1, true},
                          Caso{"and 6 is not", false, n6, false}}) {
        SCOPED_TRACE(k.nome);
        v.s().execute("DELETE FROM KORVA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 8801");
        recepcao(8801, k.recebida);
        if (!k.complemento)
            v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_COMPLEMENTO = NULL, SERIE_COMPLEMENTO = NULL"
                          " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
            if (k.recusada) v.c.agente.expectMessage(ui::mtError, recusa, {mrOk}, mrOk);
            EXPECT_EQ(v.recusou(f), k.recusada) << v.ultimaMensagem();
            EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
            // The look-up's query is left closed, with its statement.
            EXPECT_FALSE(v.lista->Q_BuscaNFOrigem.Active());
            EXPECT_NE(v.lista->Q_BuscaNFOrigem.SQL().Text().find("/*PRG #1753*/"), std::string::npos);
        });
    }
    EXPECT_TRUE(v.c.erros.empty()) << v.c.erros.front();
}

TEST(InvoicesPrimeiraGeracaoRegistro, DeleteWithADeliveredOrderIsRefusedAndDeletesNothing) {
    CenarioRegistroV1 v;
    auto& f = v.abre();
    v.s().execute("INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, 1)");
    ASSERT_TRUE(v.r().Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(1.0)));
    v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
    v.c.agente.expectMessage(ui::mtError,
                             "NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE "
                             "EXCLUIR A NOTA",
                             {mrOk}, mrOk);
    ui::user::press(f, "B_Exclui");
    EXPECT_TRUE(v.c.agente.done()) << testing::PrintToString(v.c.agente.failures());
    EXPECT_EQ(v.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt(), 1);
}

// The occurrence-report total and the open receivables of a sales order: the list holds the two
// queries and their amount formats, and no screen gives them a statement; here a fixture's statement
// shows the amounts as the list formats them.
TEST(InvoicesPrimeiraGeracaoRegistro, ReturnQueriesOpenWithTheirAmountFormats) {
    CenarioRegistroV1 v;
    auto& f = v.abre();
    f.Q_BoletimOcorrenciaDev.SQL().SetText("SELECT 1 SEQUENCIAL_PEDIDO, 1234.5 VALOR_TOTAL_BO FROM DUAL");
    f.Q_TitulosAbertos.SQL().SetText("SELECT 1 SEQUENCIAL_PEDIDO, 98765.432 VALOR_TOTAL_ABERTO FROM DUAL");
    f.Q_BoletimOcorrenciaDev.Open();
    f.Q_TitulosAbertos.Open();
    EXPECT_EQ(f.Q_BoletimOcorrenciaDev.FieldByName("VALOR_TOTAL_BO").DisplayText(), "1.234,50");
    EXPECT_EQ(f.Q_TitulosAbertos.FieldByName("VALOR_TOTAL_ABERTO").DisplayText(), "98.765,43");
}
