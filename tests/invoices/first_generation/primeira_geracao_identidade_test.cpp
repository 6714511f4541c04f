// The top of the first-generation header and what the entry category does to it: company, party by
// code or CNPJ with the chooser, stamped paper, origin invoice, requester; the category's layout, its
// groups and own numbering; the value and series fields; carrier, modalities and goods reception;
// the freight-apportionment rows; export invoices and the import declaration check of an item.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/U_Nota_Entrada_Frete.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBText.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace invoices_teste;
using invoices::TF_Nota_Entrada;
using invoices::TF_Nota_Entrada_Detalhe;
using ui::mrNo;
using ui::mrOk;
using ui::mrYes;

namespace {

using Turno = std::function<void(TF_Nota_Entrada_Detalhe&)>;

struct CenarioV1 {
    Cenario c;
    TF_Nota_Entrada* lista = nullptr;
    Pesquisa5 pesquisa;
    CenarioV1() { c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0"); }
    ~CenarioV1() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
    }
    db::Session& s() { return c.s(); }
    void abre() {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<TF_Nota_Entrada>(nullptr);
        lista->Show();
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // The clerk types a start date far back.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
        ui::user::press(*lista, "b_executa");
    }
    TF_Nota_Entrada_Detalhe& cab() { return *invoices::F_Nota_Entrada_Detalhe; }
    data::Query& r() { return lista->Q_Nota_Entrada; }
    data::Field& campo(const char* nome) { return r().FieldByName(nome); }
    // The turn runs on the shown header; what it left unsaved is given up.
    void fecha(TF_Nota_Entrada_Detalhe& f) {
        if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
        if (r().State() != data::DataSetState::Browse) r().Cancel();
        if (r().UpdatesPending()) r().CancelUpdates();
        // An invoice split over export invoices whose lines do not add up to its total asks before it goes.
        const double invoices = f.valor_total_invoice.IsNull() ? 0 : f.valor_total_invoice.AsFloat();
        if (f.TabInvoice->TabVisible && invoices != r().FieldByName("VALOR_TOTAL").AsFloat())
            c.agente.expectMessage(ui::mtConfirmation,
                                   "A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?",
                                   {mrYes, mrNo}, mrYes);
        if (r().FieldByName("SITUACAO").AsString() == "D")
            c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                                   {mrYes, mrNo}, mrYes);
        f.Close();
    }
    void novo(const Turno& turno) {
        if (!lista) abre();
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            turno(cab());
            fecha(cab());
        });
        ui::user::press(*lista, "B_Novo");
    }
    void altera(double sequencial, const Turno& turno) {
        if (!lista) abre();
        ui::user::press(*lista, "b_executa");
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) << sequencial;
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            turno(cab());
            fecha(cab());
        });
        ui::user::press(*lista, "B_Altera");
    }
    void limpo() {
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures()) << testing::PrintToString(c.agente.pending());
    }
};

// Two supplier codes under one CNPJ, an inactive supplier, a foreign one and an inactive employee.
void cadastros(db::Session& s) {
    for (const char* sql : {
             "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, ATIVA, TIPO_ENTIDADE) VALUES"
             " (61, 901, 'FILIAL NORTE', '99888777000166', 1, 'J'), (62, 902, 'FILIAL SUL', '99888777000166', 1, 'J'),"
             " (63, 903, 'EXPORTADORA DEL SUR', '00000000000000', 1, 'E'), (64, 904, 'INATIVA LTDA', '22222222000191', 0, 'J')",
             "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, SITUACAO, ID_ENTIDADE) VALUES"
             " (901, 'FILIAL NORTE', '99888777000166', 'PA', 'A', 61), (902, 'FILIAL SUL', '99888777000166', 'RS', 'A', 62),"
             " (903, 'EXPORTADORA DEL SUR', '00000000000000', 'EX', 'A', 63), (904, 'INATIVA LTDA', '22222222000191', 'SP', 'A', 64)",
             "INSERT INTO KORVA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (7, 'JOAO INATIVO', 64),"
             " (8, 'MARIA ATIVA', 61)",
             "INSERT INTO KORVA_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, ID_ENTIDADE, PLACA_VEICULO, UF_PLACA)"
             " VALUES (71, 'FILIAL NORTE', 61, 'ABC1D23', 'PA'), (72, 'INATIVA LTDA', 64, 'XYZ9876', 'SP')",
         })
        s.execute(sql);
}

auto escolhe(double codigo) {
    return [codigo](ui::Form& d) {
        auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
        ASSERT_TRUE(p.Query.Locate("Código", data::Variant(codigo)));
        ui::user::press(d, "B_OK");
    };
}

constexpr const char* kFornecedorInativo =
    "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";

}  // namespace

namespace {

// The clerk types into an edit and leaves it with Tab.
void digitaESai(ui::Form& f, const char* edit, const std::string& texto) {
    ui::user::type(f, edit, texto);
    ui::user::key(f, "Tab");
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoIdentidade, CompanyAndSupplierExits) {
    CenarioV1 v;
    cadastros(v.s());
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        // Company.
        v.c.agente.expectMessage(ui::mtError, "Empresa não permitida ou não cadastrada!", {mrOk}, mrOk);
        digitaESai(f, "DBEdit5", "99");
        EXPECT_TRUE(v.campo("CODIGO_EMPRESA").IsNull());
        EXPECT_EQ(f.ActiveControl(), f.DBEdit5);
        digitaESai(f, "DBEdit5", "1");
        EXPECT_EQ(v.campo("RAZAO_SOCIAL_EMPRESA").AsString(), "ZARVENTO ALIMENTOS S/A");
        EXPECT_EQ(v.campo("UF_EMPRESA").AsString(), "SP");
        // Supplier by code.
        digitaESai(f, "DBEdit1", "101");
        EXPECT_EQ(v.campo("RAZAO_SOCIAL_FORNECEDOR").AsString(), "FRIGORIFICO BOA CARNE LTDA");
        EXPECT_EQ(v.campo("UF_CLIENTE_FORNECEDOR").AsString(), "SP");
        EXPECT_EQ(v.campo("CGC_FORNECEDOR").AsString(), "12345678000195");
        EXPECT_EQ(v.campo("CODIGO_CLIENTE_FORNECEDOR").AsFloat(), 101);
        EXPECT_EQ(f.vCGCFornecedorold, v.campo("CODIGO_FORNECEDOR").AsString());
        // Leaving it again unchanged keeps the contract fields.
        v.campo("NUMERO_TITULO").SetAsString("T-1");
        digitaESai(f, "DBEdit1", "101");
        EXPECT_EQ(v.campo("NUMERO_TITULO").AsString(), "T-1");
        // An inactive entity: the party is cleared.
        v.c.agente.expectMessage(ui::mtError, kFornecedorInativo, {mrOk}, mrOk);
        digitaESai(f, "DBEdit1", "904");
        for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "UF_CLIENTE_FORNECEDOR", "NUMERO_TITULO"})
            EXPECT_TRUE(v.campo(c).IsNull()) << c;
        EXPECT_EQ(f.codigo_fornecedor_pesquisa_lupa, 0);
        // One CNPJ of two codes opens the chooser; Cancel leaves the party empty.
        v.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
            EXPECT_EQ(static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query.RecordCount(), 2);
            ui::user::press(d, "B_Cancela");
        });
        digitaESai(f, "DBEdtCNPJPessoa", "99888777000166");
        for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "UF_CLIENTE_FORNECEDOR"})
            EXPECT_TRUE(v.campo(c).IsNull()) << c;
        // A choice there passes the activity check too.
        v.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 62");
        v.c.agente.expectForm("TF_PesquisaGlobal5", escolhe(902));
        v.c.agente.expectMessage(ui::mtError, kFornecedorInativo, {mrOk}, mrOk);
        digitaESai(f, "DBEdtCNPJPessoa", "99888777000166");
        v.c.agente.expectForm("TF_PesquisaGlobal5", escolhe(901));
        digitaESai(f, "DBEdtCNPJPessoa", "99888777000166");
        EXPECT_EQ(v.campo("CODIGO_FORNECEDOR").AsFloat(), 901);
        EXPECT_EQ(v.campo("UF_CLIENTE_FORNECEDOR").AsString(), "PA");
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoIdentidade, StampedPaperOriginInvoiceAndRequester) {
    CenarioV1 v;
    cadastros(v.s());
    v.s().execute("INSERT INTO KORVA_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, CODIGO_FORNECEDOR, NUMERO_TIMBRADO, DATA_VALIDADE)"
                  " VALUES (1, 101, '123', TO_DATE('2027-06-01', 'YYYY-MM-DD')), (2, 101, '123', TO_DATE('2026-01-31', 'YYYY-MM-DD'))");
    // The stamped paper is asked of an installation abroad.
    v.s().execute("UPDATE KORVA.CONFIG_KORVA SET CODIGO_PAIS_EMPRESA = 5860");
    // Consumables are complements of an origin invoice here, and invoices go through the approval
    // workflow, which asks for the requester.
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1, OBRIGATORIO_ORDEM_COMPRA = 0"
                  " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    v.s().execute("INSERT INTO KORVA_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, DESCRICAO, ATIVO) VALUES (1, 1, 'NOTAS', 1)");
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        // Stamped paper: another party needs the number registered; the earliest validity is taken.
        v.campo("CODIGO_FORNECEDOR").SetAsFloat(101);
        v.c.agente.expectMessage(ui::mtError, "Número Timbrado inválido ou não cadastrado! Por favor, verifique!", {mrOk}, mrOk);
        digitaESai(f, "DBETimbrado", "999");
        digitaESai(f, "DBETimbrado", "123");
        EXPECT_EQ(v.campo("ID_CONTROLE_TIMBRADO").AsFloat(), 2);
        // A foreign party takes any number.
        v.campo("CODIGO_FORNECEDOR").SetAsFloat(903);
        v.campo("ID_CONTROLE_TIMBRADO").Clear();
        digitaESai(f, "DBETimbrado", "777");
        EXPECT_TRUE(v.campo("ID_CONTROLE_TIMBRADO").IsNull());
        digitaESai(f, "DBETimbrado", "");
        EXPECT_TRUE(v.campo("DATA_VALIDADE").IsNull());

        // The origin-invoice look-up lists the party's invoices, the party's code bound: a category of
        // complements shows the origin invoice.
        digitaESai(f, "DBEdit28", "4");
        ASSERT_TRUE(f.dbNFOrigem->Visible());
        digitaESai(f, "DBEdit1", "101");
        v.c.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            const std::string sql = p.Query.SQL().Text();
            EXPECT_NE(sql.find(":PARTE"), std::string::npos);
            EXPECT_EQ(sql.find("'101'"), std::string::npos);
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) EXPECT_EQ(p.Query.FieldByName("Fornecedor").AsFloat(), 101);
            ui::user::press(d, "B_Cancela");
        });
        ui::user::press(f, "b_NF_Origem");
        // A new supplier while an origin invoice is set: warned, the origin goes.
        v.campo("NOTA_COMPLEMENTO").SetAsFloat(123);
        v.campo("SERIE_COMPLEMENTO").SetAsString("1");
        ASSERT_EQ(f.DBEdit1->Text(), "101");
        v.c.agente.expectForm("TF_PesquisaGlobal5", escolhe(102));
        v.c.agente.expectMessage(ui::mtWarning, "A Nota Fiscal de origem informada não pertence a esse fornecedor!", {mrYes},
                                 mrYes);
        ui::user::press(f, "b_fornecedor");
        EXPECT_EQ(v.campo("CODIGO_FORNECEDOR").AsFloat(), 102);
        EXPECT_EQ(v.campo("RAZAO_SOCIAL_FORNECEDOR").AsString(), "EMBALAGENS O'BRIEN LTDA");
        EXPECT_TRUE(v.campo("NOTA_COMPLEMENTO").IsNull());
        EXPECT_TRUE(v.campo("SERIE_COMPLEMENTO").IsNull());

        // Requester, shown by the approval workflow: an inactive one is refused with code and name kept.
        ASSERT_TRUE(f.panel_Solicitante->Visible());
        digitaESai(f, "DBEdit11", "8");
        EXPECT_EQ(v.campo("NOME").AsString(), "MARIA ATIVA");
        v.c.agente.expectMessage(ui::mtError,
                                 "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                                 {mrOk}, mrOk);
        EXPECT_FALSE(teste_digitacao::digita(f, "DBEdit11", "7"));
        EXPECT_EQ(f.ActiveControl(), f.DBEdit11);
        EXPECT_EQ(v.campo("CODIGO_FUNCIONARIO").AsFloat(), 7);
        EXPECT_EQ(v.campo("NOME").AsString(), "JOAO INATIVO");
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoIdentidade, CategoryLaysOutValuesPartyModeGroupsAndTabs) {
    CenarioV1 v;
    auto& s = v.s();
    s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
              " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD,"
              " SOLICITAR_BOLETIM_OCORRENCIA, EXIGE_ORDEM_ABASTECIMENTO, CONTRATO_DESPESA, EXIGE_ORDEM_COMPRA_ANIMAIS,"
              " LIVRO_FISCAL, CONTA_DEBITO, UTILIZA_INVOICE, IMPORTACAO) VALUES"
              " (20, 'BOLETIM E GADO', 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0),"
              " (21, 'ABASTECIMENTO', 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0),"
              " (22, 'CONTRATO', 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0),"
              " (23, 'IMPORTACAO', 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1),"
              " (24, 'SO BOLETIM', 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0)");
    struct Caso {
        double categoria;
        bool boletim, abastecimento, contrato, compra, animais;
        int solicita, exige, contrato_despesa;
        bool impostos, invoices, transporte;
    };
    for (const Caso& k : {Caso{20, false, false, false, false, true, 0, 0, 0, false, false, false},
                          Caso{24, true, false, false, false, false, 1, 0, 0, false, false, false},
                          Caso{21, false, true, false, false, false, 0, 1, 0, true, false, false},
                          Caso{22, false, false, true, false, false, 0, 0, 1, true, true, false},
                          Caso{23, false, false, false, true, false, 0, 0, 0, true, false, true}}) {
        SCOPED_TRACE(k.categoria);
        v.novo([&](TF_Nota_Entrada_Detalhe& f) {
            digitaESai(f, "DBEdit28", data::FormatFloat("0", k.categoria));
            EXPECT_EQ(f.GroupBox6->Visible(), k.boletim);
            EXPECT_EQ(f.gbOrdemAbastecimento->Visible(), k.abastecimento);
            // The expense-contract and cattle-order groups, once shown, stay until a row hides them.
            if (k.contrato) {
                EXPECT_TRUE(f.grbContratoDespesas->Visible());
            }
            EXPECT_EQ(f.GroupBox1->Visible(), k.compra);
            if (k.animais) {
                EXPECT_TRUE(f.groupOrdemCompraAnimais->Visible());
            }
            EXPECT_EQ(f.solicita_boletim_ocorrencia, k.solicita);
            EXPECT_EQ(f.exige_ordem_abastecimento, k.exige);
            EXPECT_EQ(f.contrato_despesa(), k.contrato_despesa);
            EXPECT_EQ(f.TabSheetImpostos->TabVisible, k.impostos);
            EXPECT_EQ(f.TabInvoice->TabVisible, k.invoices);
            EXPECT_EQ(f.tbsTransporte->TabVisible, k.transporte);
        });
    }
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        // A permanent-asset ICMS credit zeroes and locks the values and the due-date buttons.
        v.campo("TOTAL_PRODUTOS").SetAsFloat(50);
        v.campo("VALOR_TOTAL").SetAsFloat(50);
        digitaESai(f, "DBEdit28", "5");
        EXPECT_EQ(v.campo("TOTAL_PRODUTOS").AsFloat(), 0);
        EXPECT_EQ(v.campo("VALOR_TOTAL").AsFloat(), 0);
        for (ui::Control* c : {static_cast<ui::Control*>(f.DBEdit7), static_cast<ui::Control*>(f.DBEdit8),
                               static_cast<ui::Control*>(f.DBEdit9), static_cast<ui::Control*>(f.DBEdit29),
                               static_cast<ui::Control*>(f.DBEdit10), static_cast<ui::Control*>(f.b_add_titulo),
                               static_cast<ui::Control*>(f.b_exclui_titulo)})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        EXPECT_EQ(f.DBEdit7->Color_, ui::clMenu);
        EXPECT_EQ(v.campo("NOME_CATEGORIA").AsString(), "CREDITO DE ICMS DO ATIVO PERMANENTE");
        // An unknown or inactive category: empty name, no message, the layout stays.
        for (double categoria : {999.0, 7.0}) {
            digitaESai(f, "DBEdit28", data::FormatFloat("0", categoria));
            EXPECT_EQ(v.campo("NOME_CATEGORIA").AsString(), "");
            EXPECT_FALSE(f.DBEdit7->Enabled());
        }
        // Back to an ordinary category.
        digitaESai(f, "DBEdit28", "4");
        EXPECT_TRUE(f.DBEdit7->Enabled());
        EXPECT_EQ(f.DBEdit7->Color_, ui::clWindow);
        EXPECT_EQ(f.Label1->Caption(), "Fornecedor");
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoIdentidade, ReturnCategoryTakesTheCustomerAndProposesTheNextOwnNumber) {
    CenarioV1 v;
    auto& s = v.s();
    s.execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = 0, CONTROLA_NUMERACAO_NOTA = 1 WHERE CODIGO_EMPRESA = 1");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    s.execute("UPDATE KORVA_MAT.NOTA_SAIDA SET SERIE = 'Z'");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ORIGEM = 'M' WHERE ORIGEM = 'D'");
    s.execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_EMPRESA, ESPECIE, SERIE)"
              " VALUES (9001, 40, 1, 'NFE', '1'), (9002, 900, 1, 'NFE', '7')");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = 57, ESPECIE = 'NFE', SERIE = '1', ORIGEM = 'D'"
              " WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        v.campo("CODIGO_FORNECEDOR").SetAsFloat(101);
        v.campo("NOTA_COMPLEMENTO").SetAsFloat(123);
        digitaESai(f, "DBEdit28", "3");
        EXPECT_EQ(f.Label1->Caption(), "Cliente");
        EXPECT_EQ(f.DBEdit1->DataField(), "CODIGO_CLIENTE");
        EXPECT_EQ(f.DBEdtCNPJPessoa->DataField(), "CGC_CLIENTE");
        EXPECT_TRUE(v.campo("CODIGO_FORNECEDOR").IsNull());
        EXPECT_EQ(v.campo("NOTA_COMPLEMENTO").AsFloat(), 123) << "the category exit keeps the origin number";
        EXPECT_TRUE(f.dbNFOrigem->Visible());
        EXPECT_EQ(v.campo("SERIE").AsString(), "1");
        EXPECT_EQ(v.campo("NOTA_ENTRADA").AsFloat(), 58) << "over outgoing and own-numbered incoming notes";
        EXPECT_EQ(v.campo("ORIGEM").AsString(), "D");
        // Another save took 58 meanwhile: the save takes the number again under the numbering lock.
        v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = 58 WHERE SEQUENCIAL_NOTA_ENTRADA = 2");
        v.s().startTransaction();
        f.AntesSituacaoNfe(v.r(), true);
        v.s().rollback();
        EXPECT_EQ(v.campo("NOTA_ENTRADA").AsFloat(), 59);
        // Back to a supplier category.
        digitaESai(f, "DBEdit28", "4");
        EXPECT_EQ(f.Label1->Caption(), "Fornecedor");
        EXPECT_EQ(f.DBEdit1->DataField(), "CODIGO_FORNECEDOR");
        EXPECT_FALSE(f.dbNFOrigem->Visible());
        EXPECT_TRUE(v.campo("NOTA_COMPLEMENTO").IsNull()) << "a hidden origin edit has its field cleared";
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoIdentidade, ProductsValueWithReportsAndTypedSeries) {
    CenarioV1 v;
    v.s().execute("UPDATE KORVA_FIS.MODELO_DOCUMENTO_EFD SET FORMATO_SERIE = '000' WHERE CODIGO = '55'");
    v.s().execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
                  " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD,"
                  " SOLICITAR_BOLETIM_OCORRENCIA) VALUES (24, 'SO BOLETIM', 1, 0, 0, 0, 0, 55, 1)");
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = 24, TOTAL_PRODUTOS = 120,"
                  " ID_MODELO_DOCUMENTO_EFD = (SELECT ID_MODELO_DOCUMENTO_EFD FROM KORVA_FIS.MODELO_DOCUMENTO_EFD"
                  " WHERE CODIGO = '55') WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_EQ(f.FsolicitarBoletimOcorrencia, 1);
        // Without a bulletin the products value is typed again from zero.
        ASSERT_TRUE(teste_digitacao::entra(f, "DBEdit7"));
        EXPECT_EQ(v.campo("TOTAL_PRODUTOS").AsFloat(), 0);
        EXPECT_EQ(f.old_total_produtos, 120);
        digitaESai(f, "DBEdit7", "150");
        EXPECT_EQ(v.campo("TOTAL_PRODUTOS").AsFloat(), 150);
        // A linked bulletin refuses the edit and keeps the value.
        v.s().execute("INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA)"
                      " VALUES (7, 1)");
        v.c.agente.expectMessage(ui::mtWarning,
                                 "Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na "
                                 "Nota de Entrada ",
                                 {mrOk}, mrOk);
        teste_digitacao::sai(f);
        teste_digitacao::entra(f, "DBEdit7");
        EXPECT_EQ(v.campo("TOTAL_PRODUTOS").AsFloat(), 150);
        // The typed series takes the model's format.
        digitaESai(f, "DBEdit3", "1");
        EXPECT_EQ(v.campo("SERIE").AsString(), "001");
    });
    v.limpo();
}

// The carrier, the transport modality and the goods reception, typed in their edits and left with
// Tab on the transport tab of an import category (which shows that tab and the reception).
TEST(InvoicesPrimeiraGeracaoIdentidade, CarrierModalitiesAndReception) {
    CenarioV1 v;
    cadastros(v.s());
    v.s().execute("INSERT INTO KORVA_FIS.MODALIDADE_FRETE_NFE (CODIGO, DESCRICAO) VALUES (5, 'OUTRA MODALIDADE')");
    v.s().execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE,"
                  " ID_ENTIDADE) VALUES (31, 1, 777001, '1', 1), (32, 1, 777002, '1', 1)");
    v.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_RECEPCAO_PRODUTO = 31, CODIGO_FORNECEDOR = 101, CODIGO_CLIENTE = NULL"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1, SOLICITA_NUMERO_RECEPCAO = 1 WHERE"
                  " SEQUENCIAL_CATEGORIA_ENTRADA = 4 OR SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM"
                  " KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::type(f, "DBEdit28", "4");
        ASSERT_TRUE(f.tbsTransporte->TabVisible);
        ui::user::tab(f, "tbsTransporte");
        // Carrier: 0 clears the name without a check.
        v.campo("RAZAO_SOCIAL").SetAsString("QUALQUER");
        digitaESai(f, "DBEdit13", "0");
        EXPECT_TRUE(v.campo("RAZAO_SOCIAL").IsNull());
        v.c.agente.expectMessage(ui::mtWarning, "Tranportadora não encontrada ou não cadastrada!", {mrOk}, mrOk);
        digitaESai(f, "DBEdit13", "999");
        EXPECT_EQ(f.ActiveControl(), f.DBEdit13) << "the refusal keeps the clerk on the carrier";
        v.c.agente.expectMessage(ui::mtError,
                                 "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
                                 {mrOk}, mrOk);
        digitaESai(f, "DBEdit13", "72");
        digitaESai(f, "DBEdit13", "71");
        EXPECT_EQ(v.campo("RAZAO_SOCIAL").AsString(), "FILIAL NORTE");
        EXPECT_EQ(v.campo("PLACA_VEICULO").AsString(), "ABC1D23");
        EXPECT_EQ(v.campo("UF_PLACA").AsString(), "PA");
        // Transport modality: one that uses a plate shows the plate edits; clearing it leaves them shown.
        v.c.agente.expectMessage(ui::mtWarning, "Modalidade de Transporte não encontrada!", {mrOk}, mrOk);
        digitaESai(f, "DBEdit17", "77");
        EXPECT_EQ(f.ActiveControl(), f.DBEdit17);
        digitaESai(f, "DBEdit17", "01");
        EXPECT_EQ(v.campo("UTILIZA_PLACA").AsFloat(), 1);
        EXPECT_EQ(v.campo("DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");
        EXPECT_TRUE(ui::user::reachable(f.DBEdit14));
        EXPECT_TRUE(ui::user::reachable(f.DBEdit18));
        digitaESai(f, "DBEdit17", "");
        EXPECT_EQ(v.campo("UTILIZA_PLACA").AsFloat(), 0);
        EXPECT_TRUE(v.campo("ID_MODALIDADE_TRANSPORTE").IsNull());
        EXPECT_TRUE(ui::user::reachable(f.DBEdit14));
        // Freight modalities by the layout version: the combo offers their descriptions and stores
        // their codes, 0 and 1 as "C" and "F".
        struct Caso {
            const char* versao;
            std::vector<std::string> codigos;
        };
        for (const Caso& k : {Caso{"3.10", {"C", "F", "2", "3", "4", "9"}}, Caso{"4.00", {"C", "F", "2", "3", "4", "5", "9"}}}) {
            SCOPED_TRACE(k.versao);
            v.s().execute("UPDATE KORVA_VEN.PARAMETROS SET VERSAO_XML_NFE = :V WHERE CODIGO_EMPRESA = 1", {{"V", k.versao}});
            f.Q_Parametros.Close();
            f.Q_Parametros.Open();
            f.Q_ModalidadeFrete.Close();
            f.Q_ModalidadeFrete.Open();
            EXPECT_EQ(f.DBComboModalidadeFrete->Values(), k.codigos);
            ASSERT_EQ(f.DBComboModalidadeFrete->Items.size(), k.codigos.size());
            EXPECT_EQ(f.DBComboModalidadeFrete->Items.front(), "0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)");
            EXPECT_EQ(f.DBComboModalidadeFrete->Items.back(), "9 - SEM OCORRENCIA DE TRANSPORTE");
        }
        // The clerk picks a modality by its description: the invoice stores its code, and the combo
        // shows the description of the code the invoice holds.
        digitaESai(f, "DBComboModalidadeFrete", "1 - CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB)");
        EXPECT_EQ(v.campo("TIPO_FRETE").AsString(), "F");
        EXPECT_EQ(f.DBComboModalidadeFrete->Text(), "1 - CONTRATACAO DO FRETE POR CONTA DO DESTINATARIO (FOB)");
        v.campo("TIPO_FRETE").SetAsString("C");
        EXPECT_EQ(f.DBComboModalidadeFrete->Text(), "0 - CONTRATACAO DO FRETE POR CONTA DO REMETENTE (CIF)");
        // A reception another invoice holds is refused on a new invoice.
        v.campo("CODIGO_EMPRESA").SetAsFloat(1);
        v.campo("CODIGO_FORNECEDOR").SetAsFloat(101);
        ASSERT_TRUE(ui::user::reachable(f.DBEdit16));
        v.c.agente.expectMessage(ui::mtWarning, "Recepção do Produto não informada no Sistema!", {mrOk}, mrOk);
        digitaESai(f, "DBEdit16", "31");
        EXPECT_TRUE(v.campo("ID_RECEPCAO_PRODUTO").IsNull());
        EXPECT_EQ(f.ActiveControl(), f.DBEdit16);
        // Both buttons of the reception run its look-up, which offers only the free reception.
        for (const char* botao : {"SpeedButton5", "SpeedButton7"}) {
            SCOPED_TRACE(botao);
            v.campo("ID_RECEPCAO_PRODUTO").Clear();
            v.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d) {
                auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
                EXPECT_EQ(p.Query.RecordCount(), 1);
                ASSERT_TRUE(p.Query.Locate("Código Recepção", data::Variant(32.0)));
                ui::user::press(d, "B_OK");
            });
            ui::user::press(f, botao);
            EXPECT_EQ(v.campo("ID_RECEPCAO_PRODUTO").AsFloat(), 32);
        }
    });
    // The invoice that holds it keeps it when edited.
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_EQ(v.campo("ID_RECEPCAO_PRODUTO").AsFloat(), 31);
        ASSERT_TRUE(ui::user::reachable(f.DBEdit16));
        digitaESai(f, "DBEdit16", "31");
        EXPECT_EQ(v.campo("ID_RECEPCAO_PRODUTO").AsFloat(), 31);
    });
    v.limpo();
}

// An import category shows the transport tab: its plate and modality labels carry their captions, and
// a modality typed in its code box is named beside it.
TEST(InvoicesPrimeiraGeracaoIdentidade, TheTransportTabsControlsCarryTheirNamesAndTheModalityIsNamed) {
    CenarioV1 v;
    v.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET IMPORTACAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 4");
    v.novo([&](TF_Nota_Entrada_Detalhe& f) {
        ui::user::type(f, "DBEdit28", "4");
        ASSERT_TRUE(f.tbsTransporte->TabVisible);
        for (const char* nome : {"Label18", "Label20", "DBText18", "PnlTransporte", "DBEdit13", "DBEdit14", "DBEdit15", "DBEdit17",
                                 "DBEdit18", "Label16", "b_transportadora", "b_modalidade"})
            EXPECT_NE(f.FindComponent(nome), nullptr) << nome;
        EXPECT_EQ(f.Find<ui::Label>("Label18").Caption(), "Placa Veículo / UF");
        EXPECT_EQ(f.Find<ui::Label>("Label20").Caption(), "Modalidade Transporte");
        ui::user::tab(f, "tbsTransporte");
        ui::user::type(f, "DBEdit17", "01");
        ui::user::key(f, "Tab");
        EXPECT_EQ(v.campo("DESCRICAO_MODALIDADE_TRANSP").AsString(), "RODOVIARIO");
        EXPECT_EQ(f.Find<ui::DBText>("DBText18").Text(), "RODOVIARIO");
        EXPECT_TRUE(ui::user::reachable(&f.Find<ui::DBText>("DBText18")));
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoIdentidade, FreightRowsResolveTheInvoiceAndAskOnAnotherEntryDate) {
    CenarioV1 v;
    auto& s = v.s();
    // Invoices 2 and 3 of supplier 102 share a number; invoice 4 has its own on another day.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 102, CODIGO_CLIENTE = NULL, NOTA_ENTRADA = 5005,"
              " CODIGO_EMPRESA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA IN (2, 3)");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = 102, CODIGO_CLIENTE = NULL, NOTA_ENTRADA = 6006,"
              " CODIGO_EMPRESA = 1, DATA_ENTRADA = TO_DATE('2026-03-02', 'YYYY-MM-DD') WHERE SEQUENCIAL_NOTA_ENTRADA = 4");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_ENTRADA = TO_DATE('2026-03-01', 'YYYY-MM-DD'), CODIGO_EMPRESA = 1 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        auto* d = ui::createForm<invoices::TF_Nota_Entrada_Frete>(&f);
        data::Query& q = f.Q_Frete_Nota;
        d->MainTable = &q;
        auto linha = [&](double numero) {
            if (q.State() == data::DataSetState::Browse) q.Append();
            q.FieldByName("CODIGO_FORNECEDOR").SetAsFloat(102);
            q.FieldByName("NOTA_ENTRADA").SetAsFloat(numero);
            q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Clear();
        };
        ASSERT_TRUE(q.Active());
        // A number of no invoice is refused.
        linha(1);
        v.c.agente.expectMessage(ui::mtWarning, "A nota de entrada informada não foi localizada. Por favor, verifique os dados!",
                                 {mrOk}, mrOk);
        EXPECT_THROW(d->ObtemSequencialNota(), ui::EAbort);
        // Two invoices of the number: the chooser; Cancel keeps the key (none yet: refused).
        linha(5005);
        const std::string duas =
            "Existe  mais de uma Nota de Entrada com o Número 5005 cadastrada para este Fornecedor\r\n"
            "Por favor clique em OK e selecione a Nota desejada";
        v.c.agente.expectMessage(ui::mtWarning, duas, {mrOk}, mrOk, "Atenção");
        v.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d5) {
            EXPECT_EQ(static_cast<shell::forms::TF_PesquisaGlobal5&>(d5).Query.RecordCount(), 2);
            ui::user::press(d5, "B_Cancela");
        });
        v.c.agente.expectMessage(ui::mtWarning, "A nota de entrada informada não foi localizada. Por favor, verifique os dados!",
                                 {mrOk}, mrOk);
        EXPECT_THROW(d->ObtemSequencialNota(), ui::EAbort);
        q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(2);
        v.c.agente.expectMessage(ui::mtWarning, duas, {mrOk}, mrOk, "Atenção");
        v.c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& d5) { ui::user::press(d5, "B_Cancela"); });
        d->ObtemSequencialNota();
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 2) << "Cancel keeps the key";
        // One invoice on another entry date: the question; No keeps the row unposted.
        linha(6006);
        d->ObtemSequencialNota();
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), 4);
        const std::string pergunta =
            "A nota entrada 6006 a qual irá fazer o rateio possui data entrada 02/03/2026 diferente da nota do frete "
            "01/03/2026, deseja prosseguir ?";
        v.c.agente.expectMessage(ui::mtConfirmation, pergunta, {mrYes, mrNo}, mrNo);
        EXPECT_THROW(q.Post(), ui::EAbort);
        v.c.agente.expectMessage(ui::mtConfirmation, pergunta, {mrYes, mrNo}, mrYes);
        q.Post();
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_NOTA_FRETE").AsFloat(), 1);
        q.CancelUpdates();
    });
    v.limpo();
}

TEST(InvoicesPrimeiraGeracaoIdentidade, ExportInvoicesAreStoredAtPostAndTheirSumIsChecked) {
    CenarioV1 v;
    auto& s = v.s();
    s.execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (81, 1, 'EXPORTACAO CHINA')");
    s.execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (91, 81, 'INV-91'),"
              " (92, 81, 'INV-92')");
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
              " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.TabInvoice->TabVisible);
        ui::user::tab(f, "TabInvoice");
        data::Query& q = f.Q_NotaEntradaInvoice;
        ASSERT_TRUE(q.Active());
        // A row is added by the button, later ones through the grid's menu (Ins), its invoice picked by
        // the number's button, its value typed; the next addition stores it, and so does a click on
        // another line.
        bool primeira = true;
        auto adiciona = [&](double invoice, double valor) {
            if (primeira) ui::user::press(f, "SpeedButton4");
            else {
                ui::user::popup(f, "cxGrid1");
                ui::user::key(f, "Ins");
            }
            primeira = false;
            ASSERT_EQ(q.State(), data::DataSetState::Insert);
            v.c.agente.expectForm("TF_PesquisaGlobal5", [invoice](ui::Form& d) {
                ASSERT_TRUE(static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query.Locate("Código", data::Variant(invoice)));
                ui::user::press(d, "B_OK");
            });
            ui::user::cellButton(f, "cxGrid1", q.RecNo(), "Número Invoice");
            ui::user::cell(f, "cxGrid1", q.RecNo(), "Valor Despesa", data::FormatFloat("0.00", valor));
        };
        const auto guardadas = [&s] {
            return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt();
        };
        adiciona(91, 60);
        EXPECT_EQ(q.FieldByName("NUMERO_INVOICE").AsString(), "INV-91");
        EXPECT_EQ(guardadas(), 0);
        // The same invoice twice: the next addition stores the first line and refuses the second, which goes.
        adiciona(91, 10);
        EXPECT_EQ(guardadas(), 1);
        v.c.agente.expectMessage(ui::mtWarning,
                                 "OPeração não permitida ! Selecione uma invoice que não esteja relacionada para esta Nota de Entrada !",
                                 {mrOk}, mrOk);
        ui::user::popup(f, "cxGrid1");
        ui::user::key(f, "Ins");
        EXPECT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(guardadas(), 1);
        // A sum equal to the total is silent; one cent more is an error.
        adiciona(92, 40);
        ui::user::cellClick(f, "cxGrid1", 1, "Valor Despesa");
        EXPECT_EQ(guardadas(), 2);
        EXPECT_EQ(f.valor_total_invoice.AsFloat(), 100);
        ASSERT_EQ(f.cxGrid1->Footer.size(), 1u);
        EXPECT_EQ(f.cxGrid1->FooterText(0), "100,00");
        ui::user::cell(f, "cxGrid1", 2, "Valor Despesa", "40,01");
        v.c.agente.expectMessage(ui::mtError, "A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! ",
                                 {mrOk}, mrOk);
        ui::user::cellClick(f, "cxGrid1", 1, "Valor Despesa");
    });
    EXPECT_NEAR(s.scalar("SELECT SUM(VALOR) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(),
                100.01, 1e-9);
    // Reopening the invoice shows them again.
    s.execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 200 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.Q_NotaEntradaInvoice.Active());
        EXPECT_EQ(f.Q_NotaEntradaInvoice.RecordCount(), 2);
    });
    v.limpo();
}

// Ins on a line still waiting for its export invoice keeps the clerk on it; a line left without one
// is dropped rather than stored (the grid could never show or delete it again), and "Exclui" then
// takes the stored line.
TEST(InvoicesPrimeiraGeracaoIdentidade, ABlankExportInvoiceLineIsNeverStored) {
    CenarioV1 v;
    auto& s = v.s();
    s.execute("INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (81, 1, 'EXPORTACAO CHINA')");
    s.execute("INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (91, 81, 'INV-91')");
    s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
              " VALUES (900, 1, 91, 5)");
    s.execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA ="
              " (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1)");
    const auto guardadas = [&s] { return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_INVOICE").asInt(); };
    v.altera(1, [&](TF_Nota_Entrada_Detalhe& f) {
        ASSERT_TRUE(f.TabInvoice->TabVisible);
        ui::user::tab(f, "TabInvoice");
        data::Query& q = f.Q_NotaEntradaInvoice;
        ASSERT_EQ(q.RecordCount(), 1);
        ui::user::cellClick(f, "cxGrid1", 1, "Valor Despesa");
        ui::user::key(f, "Ins");
        ui::user::key(f, "Ins");
        EXPECT_EQ(q.State(), data::DataSetState::Insert);
        EXPECT_EQ(guardadas(), 1) << "the first new line was not stored blank";
        // Back on the stored line: the blank one goes.
        ui::user::cellClick(f, "cxGrid1", 1, "Valor Despesa");
        EXPECT_EQ(q.State(), data::DataSetState::Browse);
        EXPECT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(guardadas(), 1);
        v.c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir registro?", {mrYes, mrNo}, mrYes);
        ui::user::press(f, "SpeedButton6");
        EXPECT_EQ(guardadas(), 0);
        EXPECT_EQ(q.RecordCount(), 0);
    });
    EXPECT_EQ(guardadas(), 0);
    v.limpo();
}

namespace {

// What the category decides on a header, read through that header's own controls.
struct TelaCategoria {
    std::function<void(double)> aplica;
    std::function<std::vector<std::string>()> estados;
    data::Query* registro;
    ui::Control *uf, *volumes, *transportadora, *adicionaBoletim, *excluiBoletim, *solicitante;
};

void categoriasDeTransporteEBoletim(db::Session& s) {
    s.execute("INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
              " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD, FRETE, IMPORTACAO,"
              " SOLICITAR_BOLETIM_OCORRENCIA, OBRIGATORIO_ORDEM_COMPRA) VALUES"
              " (60, 'FRETE CTE', 1, 0, 0, 0, 0, 57, 1, 0, 0, 0), (61, 'IMPORTACAO', 1, 0, 0, 0, 0, 55, 0, 1, 0, 0),"
              " (62, 'DEVOLUCAO COM BOLETIM', 1, 0, 0, 0, 0, 55, 0, 0, 1, 0), (63, 'FRETE NFE', 1, 0, 0, 0, 0, 55, 1, 0, 0, 0),"
              " (64, 'COMPRA', 1, 0, 0, 0, 0, 55, 0, 0, 0, 0)");
}

void verificaCategoria(db::Session& s, const TelaCategoria& t) {
    // A freight CT-e: the destination state among the states and an empty entry, the carrier on the transport tab.
    t.aplica(60);
    EXPECT_TRUE(t.uf->Visible());
    std::vector<std::string> estados{""};
    for (const auto& linha : s.query("SELECT UF FROM KORVA_MAT.ESTADO ORDER BY UF").rows) estados.push_back(linha[0].asString());
    ASSERT_EQ(estados.size(), 28u);
    EXPECT_EQ(t.estados(), estados);
    EXPECT_TRUE(t.transportadora->Visible());
    t.registro->FieldByName("UF_DESTINO").SetAsString("PR");
    // A freight NF-e has no transport tab: the carrier controls go.
    t.aplica(63);
    EXPECT_TRUE(t.uf->Visible());
    EXPECT_FALSE(t.transportadora->Visible());
    // An import: the volumes; no destination state.
    t.aplica(61);
    EXPECT_FALSE(t.uf->Visible());
    EXPECT_TRUE(t.registro->FieldByName("UF_DESTINO").IsNull());
    EXPECT_TRUE(t.volumes->Visible());
    EXPECT_TRUE(t.transportadora->Visible());
    // Occurrence reports enable their buttons; an ordinary purchase disables them.
    t.aplica(62);
    EXPECT_FALSE(t.volumes->Visible());
    EXPECT_TRUE(t.adicionaBoletim->Enabled());
    EXPECT_TRUE(t.excluiBoletim->Enabled());
    t.aplica(64);
    EXPECT_FALSE(t.adicionaBoletim->Enabled());
    EXPECT_FALSE(t.excluiBoletim->Enabled());
    EXPECT_FALSE(t.solicitante->Visible());
    // An unknown category still runs the closing steps: with the approval workflow on, the requester shows.
    s.execute("INSERT INTO KORVA_GER.GRUPO_WORKFLOW (ID_GRUPO_WORKFLOW, ID_TABELA_BASE, DESCRICAO, ATIVO) VALUES (1, 1, 'NOTAS', 1)");
    t.aplica(999);
    EXPECT_TRUE(t.solicitante->Visible());
    EXPECT_EQ(t.registro->FieldByName("NOME_CATEGORIA").AsString(), "");
    s.execute("DELETE FROM KORVA_GER.GRUPO_WORKFLOW");
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoIdentidade, CategoryStateVolumesCarrierAndReportButtonsInBothGenerations) {
    {
        SCOPED_TRACE("first generation");
        CenarioV1 v;
        categoriasDeTransporteEBoletim(v.s());
        v.novo([&](TF_Nota_Entrada_Detalhe& f) {
            verificaCategoria(v.s(), {[&](double c) {
                                          digitaESai(f, "DBEdit28", data::FormatFloat("0", c));
                                      },
                                      [&] {
                                          std::vector<std::string> l;
                                          for (f.Q_UF.First(); !f.Q_UF.Eof(); f.Q_UF.Next())
                                              l.push_back(f.Q_UF.FieldByName("UF").AsString());
                                          return l;
                                      },
                                      &v.r(), f.DBLookupComboBox1, f.PnlQuantVol, f.DBEdit13, f.SpeedButton8, f.SpeedButton9,
                                      f.panel_Solicitante});
            EXPECT_EQ(f.DBLookupComboBox1->ListSource(), &f.DS_UF);
        });
        v.limpo();
    }
    {
        SCOPED_TRACE("current");
        CenarioCabecalho k;
        categoriasDeTransporteEBoletim(k.s());
        k.novo([&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
            verificaCategoria(k.s(), {[&](double c) {
                                          digitaESai(f, "DBEdit28", data::FormatFloat("0", c));
                                      },
                                      [&] { return f.cbUFDestino->Items; }, &f.Registro(), f.cbUFDestino, f.pnlVolumes,
                                      f.edtTransportadora, f.b_boletim, f.b_exclui_boletim, f.panel_Solicitante});
        });
        EXPECT_TRUE(k.c.agente.done());
    }
}

namespace {

// Return invoice 23 with its only bulletin, 9100 worth 29.00, linked; its category asks for bulletins
// and issues no return note of its own.
void boletimVinculado(db::Session& s) {
    for (const char* sql : {
             "UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET SOLICITAR_BOLETIM_OCORRENCIA = 1, IMPRIME_NOTA_DEVOLUCAO = 0"
             " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = (SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
             " WHERE SEQUENCIAL_NOTA_ENTRADA = 23)",
             "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, TOTAL_PRODUTOS = 29, VALOR_TOTAL = 29"
             " WHERE SEQUENCIAL_NOTA_ENTRADA = 23",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PEDIDO, OPERACAO, DATA,"
             " GERA_RECEPCAO_FISICA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA)"
             " VALUES (9100, 9100, 'P', SYSDATE, 0, 501, 1, 23, 1)",
             "INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE) VALUES (9100, 1, 501)",
             "INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, CODIGO_CLIENTE, CODIGO_EMPRESA, SEQUENCIAL_PEDIDO)"
             " VALUES (9100, 9100, 501, 1, 9100)",
             "INSERT INTO KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_PRODUTO, CODIGO_UNIDADE_MEDIDA,"
             " QUANTIDADE, PESO, VALOR_UNITARIO) VALUES (9100, 1, 'KG', 2, 10, 2.5), (9100, 2, 'UN', 3, 0, 1.333)",
             "CREATE TABLE KORVA_FIN.ESPECIE_COBRANCA_GUARDADA AS SELECT * FROM KORVA_FIN.ESPECIE_COBRANCA",
             // The new financial return is in force: the header shows its financial rule.
             "UPDATE KORVA.CONFIG_KORVA SET INICIO_NOVA_DEV_FINANCEIRA = TO_DATE('2000-01-01', 'YYYY-MM-DD')",
         })
        s.execute(sql);
}

struct TelaBoletim {
    data::Query& registro;
    data::Query& boletins;
    ui::Control* regra;  // the financial-rule group, whose showing makes the card-sale test run
    std::function<void()> exclui;
};

// The card-sale test after the bulletin was unlinked and the invoice's value taken off fails: the
// bulletin is linked again and the invoice keeps its value on screen, to be saved whole.
void desvinculoFalho(Cenario& c, const TelaBoletim& t) {
    db::Session& s = c.s();
    ASSERT_TRUE(t.regra->Visible());
    s.execute("DROP TABLE KORVA_FIN.ESPECIE_COBRANCA");
    c.agente.expectMessage(ui::mtConfirmation, "Deseja excluir o registro selecionado?", {mrYes, mrNo}, mrYes);
    c.agente.expectMessage(ui::mtError, "Problemas ao excluir o B.O.! ORA-00942: table or view does not exist", {mrOk}, mrOk);
    t.exclui();
    s.execute("CREATE TABLE KORVA_FIN.ESPECIE_COBRANCA AS SELECT * FROM KORVA_FIN.ESPECIE_COBRANCA_GUARDADA");
    EXPECT_DOUBLE_EQ(t.registro.FieldByName("TOTAL_PRODUTOS").AsFloat(), 29.0);
    EXPECT_DOUBLE_EQ(t.registro.FieldByName("VALOR_TOTAL").AsFloat(), 29.0);
    const auto b = s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV"
                           " WHERE ID_BOLETIM_OCORRENCIA_DEV = 9100");
    EXPECT_EQ(b.rows[0][0].asInt(), 23);
    EXPECT_EQ(b.rows[0][1].asInt(), 1);
    ASSERT_TRUE(t.boletins.Active());
    EXPECT_EQ(t.boletins.RecordCount(), 1) << "listed again, to be unlinked once more";
}

}  // namespace

TEST(InvoicesPrimeiraGeracaoIdentidade, AFailedBulletinUnlinkingKeepsTheBulletinAndTheInvoicesValueInBothGenerations) {
    {
        SCOPED_TRACE("first generation");
        CenarioV1 v;
        boletimVinculado(v.s());
        v.altera(23, [&](TF_Nota_Entrada_Detalhe& f) {
            desvinculoFalho(v.c, {v.r(), f.Q_BO, f.GRB_RegraFinanceira, [&] { ui::user::press(f, "SpeedButton9"); }});
        });
        v.limpo();
    }
    {
        SCOPED_TRACE("current");
        CenarioCabecalho k;
        boletimVinculado(k.s());
        k.altera(23, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
            ASSERT_TRUE(f.b_exclui_boletim->Enabled());
            desvinculoFalho(k.c, {f.Registro(), f.Q_BO, f.rgRegraFinanceira, [&] { ui::user::press(f, "b_exclui_boletim"); }});
        });
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures()) << testing::PrintToString(k.c.agente.pending());
        EXPECT_TRUE(k.c.erros.empty()) << testing::PrintToString(k.c.erros);
    }
}

// The stock room of an item for the invoice's company: both headers answer its name while it is active
// for the material and refuse it, with the same message, when it is not; a stock room without the flag
// is refused by the current header only.
TEST(InvoicesPrimeiraGeracaoIdentidade, TheItemsStockRoomIsRefusedWhenInactiveAndWithoutTheFlagOnlyInTheCurrentGeneration) {
    const std::string desativado = "Operação não permitida! Almoxarifado 8701 desativado para o Material 8701! Verifique o "
                                   "cadastro de Materiais!";
    const std::string alheio = "ATENÇÃO: O almoxarifado 8702 não pertence a empresa 1, ou não pertence ao material 8701! Por "
                               "favor, verifique! ";
    struct Caso {
        const char* ativo;  // the stock room's flag for the material (nullptr: none)
        bool primeira;
        double almoxarifado;
        const char* nome;  // what the check answers
        const std::string* mensagem;
    };
    const Caso casos[] = {
        {"1", true, 8701, "CENTRAL", nullptr},     {"1", false, 8701, "CENTRAL", nullptr},
        {"0", true, 8701, "", &desativado},        {"0", false, 8701, "", &desativado},
        {nullptr, true, 8701, "CENTRAL", nullptr}, {nullptr, false, 8701, "", &desativado},
        {"1", true, 8702, "", &alheio},            {"1", false, 8702, "", &alheio},
    };
    const auto cadastra = [](db::Session& s, const char* ativo) {
        s.execute("INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8701, 'CENTRAL', NULL),"
                  " (8702, 'OUTRA', 2)");
        s.execute("INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8701, 8701, :A), (8702, 8701, '1')",
                  {{"A", ativo ? db::Value(std::string(ativo)) : db::Value()}});
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.primeira ? "first generation, " : "current, ") + (k.ativo ? k.ativo : "no flag") + ", " +
                     std::to_string(int(k.almoxarifado)));
        const auto confere = [&](ui::ScriptedAgent& agente, const std::function<std::string(double, double, double)>& valida) {
            if (k.mensagem) agente.expectMessage(ui::mtError, *k.mensagem, {mrOk}, mrOk);
            EXPECT_EQ(valida(k.almoxarifado, 1, 8701), k.nome);
        };
        if (k.primeira) {
            CenarioV1 v;
            cadastra(v.s(), k.ativo);
            v.novo([&](TF_Nota_Entrada_Detalhe& f) {
                confere(v.c.agente, [&](double a, double e, double m) { return f.ValidaAlmoxarifado(a, e, m); });
            });
            v.limpo();
        } else {
            CenarioCabecalho c;
            cadastra(c.s(), k.ativo);
            c.novo([&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
                confere(c.c.agente, [&](double a, double e, double m) { return f.ValidaAlmoxarifado(a, e, m); });
            });
            EXPECT_TRUE(c.c.agente.done());
        }
    }
}
