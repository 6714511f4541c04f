// One invoice per inbox document, whatever two clerks do at once: a clerk maps NF-e 50003 while
// another session stores an invoice of it, and presses "Importar": the save finds what the other
// committed before it writes anything and stores nothing. An invoice of the same number whose species
// differs only in letter case is asked about first. An import whose closing did not go through leaves
// the whole invoice open: the inbox says the document was imported and opens that invoice, which the
// clerk closes there.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "CaixaEntrada.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using xmlimport::engine::TF_Mapeamento;
using xmlimport_teste::Caixa;

const char* const kMapeamento = "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo";

// The scene on a database file, so that another session can write to it as another clerk's would.
struct OutroBalcao {
    shell::teste::PastaTemporaria pasta;
    std::string arquivo = (pasta.caminho / "caixa.db").string();
    Caixa k{arquivo};
    std::string chave = k.chave(50003);
    std::string hojeTexto = data::FormatDateTime("dd/mm/yyyy", {k.hoje});

    // Another session stores (and commits) an invoice of the document's supplier and number.
    void gravaNota(const std::string& especie, const std::string& comChave) {
        db::Session outro(arquivo);
        const auto mde = outro.query("SELECT CODIGO_EMPRESA, SERIE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :K",
                                     {{"K", chave}});
        ASSERT_EQ(mde.rows.size(), 1u);
        outro.execute(
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA,"
            " SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, SITUACAO, ORIGEM, IMPORTADA, CHAVE_ACESSO_NFE)"
            " VALUES (990001, :E, 104, 50003, :S, :ESP, TRUNC(SYSDATE), TRUNC(SYSDATE), 'A', 'M', 1, :K)",
            {{"E", mde.rows[0][0]}, {"S", mde.rows[0][1]}, {"ESP", especie}, {"K", db::Value::text(comChave)}});
    }
    long long titulos() {
        return k.c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '50003-%'").asInt();
    }
    long long notas50003() {
        return k.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003").asInt();
    }
};

TEST(XmlImportUmaNota, ADocumentAnotherClerkStoredWhileTheScreenWasOpenIsRefusedAndNothingOfItIsStored) {
    OutroBalcao b;
    bool gravou = false;
    b.k.c.agente.expectForm(kMapeamento, [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        b.k.mapeia50003(t);
        // Meanwhile the other clerk's import of the same document is committed.
        b.gravaNota("NFe", b.chave);
        ui::user::press(t, "B_Grava");
        gravou = true;
        EXPECT_TRUE(form.Visible()) << "the screen stays, with what was mapped";
        form.Close();
    });
    b.k.gera(b.chave);
    ASSERT_TRUE(gravou);
    EXPECT_TRUE(b.k.c.agente.done()) << (b.k.c.agente.failures().empty() ? "" : b.k.c.agente.failures().front());
    EXPECT_EQ(b.k.c.erros, std::vector<std::string>{"Uma nota de entrada com esta chave de acesso já existe cadastrada no "
                                                     "sistema\n\nDocumento: 50003\nData de Entrada: " +
                                                     b.hojeTexto + "\nChave de Acesso: " + b.chave});
    EXPECT_EQ(b.notas50003(), 1) << "the other clerk's invoice alone";
    EXPECT_EQ(b.titulos(), 0);
    EXPECT_EQ(b.k.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA <> 990001"
                               " AND SEQUENCIAL_NOTA_ENTRADA NOT IN (SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA)")
                  .asInt(),
              0);
}

// An invoice of the same supplier, number and series typed with the species "NFE": the clerk is asked
// before anything is written, and "Não" stores nothing.
TEST(XmlImportUmaNota, AnInvoiceOfTheSameNumberWhoseSpeciesDiffersInCaseIsAskedAboutAndNoStoresNothing) {
    OutroBalcao b;
    b.gravaNota("NFE", "");
    b.k.c.agente.expectForm(kMapeamento, [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        b.k.mapeia50003(t);
        ui::user::press(t, "B_Grava");
        form.Close();
    });
    b.k.c.agente.expectMessage(ui::mtConfirmation,
                               "Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em "
                               "maiúsculo ou minúsculo no campo \"Espécie\".\rDeseja realmente gravar essa Nota Fiscal?",
                               {ui::mrYes, ui::mrNo}, ui::mrNo);
    b.k.gera(b.chave);
    EXPECT_TRUE(b.k.c.agente.done()) << (b.k.c.agente.failures().empty() ? "" : b.k.c.agente.failures().front());
    EXPECT_EQ(b.k.c.erros, std::vector<std::string>{" - Operação não realizada!"});
    EXPECT_EQ(b.notas50003(), 1);
    EXPECT_EQ(b.titulos(), 0);
}

// The closing after the save does not go through (the status cannot be written while the clerk
// imports): the invoice stays whole and open, with its items, titles and taxes. The inbox still lists
// the document, marked as imported; "Gerar Nota Entrada" on it says so and opens that invoice, where
// "Fechar Nota" closes it; then the document leaves the inbox.
TEST(XmlImportUmaNota, AnImportWhoseClosingDidNotGoThroughIsOfferedByTheInboxAsImportedAndClosedFromThere) {
    Caixa k;
    const std::string chave = k.chave(50003);
    char* erro = nullptr;
    ASSERT_EQ(sqlite3_exec(k.c.s().handle(),
                           "CREATE TRIGGER SEM_FECHAMENTO BEFORE UPDATE OF SITUACAO ON \"KORVA_MAT.NOTA_ENTRADA\""
                           " WHEN NEW.SITUACAO = 'F' BEGIN SELECT RAISE(ABORT, 'fechamento interrompido'); END;",
                           nullptr, nullptr, &erro),
              SQLITE_OK)
        << (erro ? erro : "");
    k.c.agente.expectForm(kMapeamento, [&](ui::Form& form) {
        auto& t = dynamic_cast<TF_Mapeamento&>(form);
        k.mapeia50003(t);
        ui::user::press(t, "B_Grava");
    });
    k.c.agente.expectMessage(ui::mtWarning,
                             "Documento 50003 - Importado com inconsistências!\n"
                             "ORA-00604: error occurred at recursive SQL level 1: fechamento interrompido\n"
                             "A nota foi gravada e está aberta (situação A).",
                             {ui::mrOk}, ui::mrOk, "Atenção");
    k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [](ui::Form& form) { form.Close(); });
    k.gera(chave);
    ASSERT_EQ(sqlite3_exec(k.c.s().handle(), "DROP TRIGGER SEM_FECHAMENTO", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto nota = k.c.s().query("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K",
                                    {{"K", chave}});
    ASSERT_EQ(nota.rows.size(), 1u);
    EXPECT_EQ(nota.rows[0][1].asString(), "A");
    const db::Params seq{{"S", nota.rows[0][0]}};
    EXPECT_EQ(k.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", seq).asInt(), 2);
    EXPECT_EQ(k.c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :S", seq).asInt(), 2);
    EXPECT_GT(k.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", seq).asInt(), 0);

    // The inbox lists it, imported.
    auto* lista = k.lista();
    k.localiza();
    auto& q = lista->Q_ImportaXML;
    ASSERT_TRUE(q.Locate("CHAVE", data::Variant(chave)));
    EXPECT_EQ(q.FieldByName("CADASTRADO").AsString(), "Sim");
    // Generated again: the log says it was imported and the header opens on it, where the clerk closes it.
    bool abriu = false;
    k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [&](ui::Form& form) {
        abriu = true;
        ui::user::press(form, "b_conferir_nota");
        form.Close();
    });
    k.gera(chave);
    EXPECT_TRUE(abriu);
    EXPECT_NE(lista->redtResultado->Text().find("Documento 50003 já importado: a nota de entrada está aberta, conclua-a com "
                                                "\"Fechar Nota\". Chave de acesso: " + chave),
              std::string::npos)
        << lista->redtResultado->Text();
    EXPECT_EQ(k.notas(chave), 1) << "no second invoice";
    EXPECT_EQ(k.c.s().scalar("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asString(),
              "F");
    k.localiza();
    EXPECT_FALSE(q.Locate("CHAVE", data::Variant(chave))) << "a closed document leaves the inbox";
}

}  // namespace
