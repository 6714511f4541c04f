// Routines around the header: generating an invoice from an addressed document and the refusals
// the clerk reads in the inbox's log.
#include <gtest/gtest.h>

#include <string>

#include "tests/invoices/CenarioCabecalho.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "tests/invoices/ImportacaoRegistrada.h"
#include "database/Fixture.h"
#include "database/demo/DemoData.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "xmlimport/engine/ContextoImportacao.h"

using namespace invoices_teste;

namespace {

// The inbox as the clerk opens it, on its own tab.
invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = c.abre();
    ui::user::tab(*f, "tsImportacaoXML");
    return f;
}

}  // namespace

// The refusal of a key already entered names the document the inbox row stands for.
TEST(InvoicesCabecalhoRotinas, ADuplicateKeyIsReportedWithTheInboxDocumentNumber) {
    ImportacaoRegistrada importacao;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    auto& q = f->Q_ImportaXML;
    std::string chave, numero;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == "NFE" && q.FieldByName("XML").AsString() == "Sim" &&
            q.FieldByName("SITUACAO").AsString() == "AUTORIZADA") {
            chave = q.FieldByName("CHAVE").AsString();
            numero = q.FieldByName("NNF").AsString();
            break;
        }
    ASSERT_FALSE(chave.empty());
    ASSERT_NE(numero, "4321");
    // Entered by hand under another number.
    database::Fixture(c.s()).row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", 2790},
                                                            {"CODIGO_EMPRESA", database::kDemoCompany},
                                                            {"NOTA_ENTRADA", 4321},
                                                            {"SITUACAO", "A"},
                                                            {"DATA_ENTRADA", db::Value::dateTime(46000)},
                                                            {"CHAVE_ACESSO_NFE", chave}});
    marca(f, {chave});
    ui::user::press(*f, "b_importa_nota");
    const auto linhas = f->redtResultado->Lines();
    ASSERT_EQ(linhas.size(), 1u);
    const std::string inicio =
        "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\nDocumento: " + numero + "\nData de Entrada: ";
    EXPECT_EQ(linhas[0].text.substr(0, inicio.size()), inicio) << linhas[0].text;
    // The screen read the document and was let go before its show: the agent was shown nothing.
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
    EXPECT_EQ(f->F_Nota_Entrada_DE_PARA_Produtos_V3_Novo, nullptr);
    EXPECT_EQ(xmlimport::engine::ContextoAtual().Instancia(xmlimport::engine::Perfil::V3N), nullptr);
}
