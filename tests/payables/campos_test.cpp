// The header fields of the detail form: the title number, the supplier check, the species and the
// favoured party.
#include <gtest/gtest.h>

#include "CenarioTitulo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Captions.h"
#include "platform/ui/StdControls.h"

using namespace payables_teste;
using ui::mrOk;

// The rule is checked on the function alone and then through DBEdit1, so a form that stops
// applying it fails here even when the function is right.
TEST(PayablesCampos, TitleNumberNormalisation) {
    struct Caso {
        const char* digitado;
        const char* gravado;
    };
    // Each replaced symbol gives exactly one dot, whatever its length in bytes: in "NF-ª1/º2$" the
    // ª, º and $ become dots while letters, digits, hyphen and slash stay, giving "NF-.1/.2.".
    // Accented vowels lose the accent and keep their case, but Ç and Ñ are left as typed.
    for (const Caso& k : {Caso{"NF-ª1/º2$", "NF-.1/.2."}, Caso{"ÁÉÍÓÚ-àèìòù", "AEIOU-aeiou"}, Caso{"Ç ç Ñ ñ", "Ç ç Ñ ñ"},
                          Caso{"@^`~´", "....."}, Caso{"123/A", "123/A"}})
        EXPECT_EQ(payables::NormalizaNumeroTitulo(k.digitado), k.gravado) << k.digitado;

    Cenario c;
    c.abre(c.titulo());
    c.naTela([&](payables::TF_Titulo_Pagar_Detalhe&) {
        c.digita("DBEdit1", "NF-ª1/º2$");
        // The normalised text has to be in the dataset column, which is what a save would store,
        // and not just on the screen.
        EXPECT_EQ(c.q().FieldByName("NUMERO_TITULO").AsString(), "NF-.1/.2.");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesCampos, SupplierChecks) {
    Cenario c;
    // Supplier 300 is active and differs only by its block, and 400 is inactive with no block set,
    // so each refusal below has a single cause.
    c.fx().row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 300}, {"RAZAO_SOCIAL", "BLOQUEADO LTDA"}, {"SITUACAO", "A"}, {"BLOQUEADO", 1}});
    c.fx().row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 400}, {"RAZAO_SOCIAL", "INATIVO LTDA"}, {"SITUACAO", "I"}});
    c.novoNaTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        auto& q = c.q();
        // Expected messages are queued before the typing, because the dialog opens and must be
        // answered while digita is still running.
        c.agente.expectMessage(ui::mtWarning, "Não é possível realizar esta operação com um fornecedor bloqueado", {mrOk}, mrOk,
                               "Fornecedor bloqueado");
        c.digita("DBEdit2", "300");
        EXPECT_EQ(d.ActiveControl(), d.DBEdit2) << "refused: the clerk stays on the supplier";
        // A blocked supplier is found first and refused afterwards, so its name is already filled
        // in. This also gives the next step a name to clear.
        EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString(), "BLOQUEADO LTDA");

        // A supplier not active is not found: its name is cleared and nothing is shown.
        c.digita("DBEdit2", "400");
        EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").IsNull());

        c.digita("DBEdit2", "100");
        EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR").AsString(), "FRIGORIFICO BOI GORDO");
        EXPECT_EQ(q.FieldByName("CGC_FORNECEDOR").AsString(), "11222333000181");

        // Entity 10 stands behind supplier 100. The code just accepted is now refused although the
        // supplier row is unchanged, which shows that the entity's own flag is checked too, and
        // read again on each typing.
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 10");
        c.agente.expectMessage(ui::mtError,
                               "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", {mrOk},
                               mrOk);
        c.digita("DBEdit2", "100");
        EXPECT_EQ(d.ActiveControl(), d.DBEdit2);
        // Supplier 100 is still in the field, so the entity is made active again before anything
        // later, the leaving of the form included, can check it once more.
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 1 WHERE ID_ENTIDADE = 10");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesCampos, SpeciesLeftEmptyOrNotPermittedIsClearedWithTheMessage) {
    // An empty code gets the same refusal as a code the user may not use. Each code has its own
    // scenario, so the second run cannot pass on what the first left behind.
    for (const char* codigo : {"", "BOL"}) {
        Cenario c;
        c.novoNaTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
            c.agente.expectMessage(ui::mtInformation, "Espécie de título não permitida para o usuário! Por favor, verifique!", {mrOk},
                                   mrOk);
            c.digita("DBEdit15", codigo);
            EXPECT_EQ(d.ActiveControl(), d.DBEdit15) << codigo;
            EXPECT_TRUE(c.q().FieldByName("CODIGO_ESPECIE").IsNull()) << codigo;
            EXPECT_TRUE(c.q().FieldByName("DESCRICAO_ESPECIE_TITULO").IsNull()) << codigo;
            // The clerk types a permitted one to go on.
            c.digita("DBEdit15", "NP");
        });
        EXPECT_TRUE(c.agente.done()) << codigo << testing::PrintToString(c.agente.failures());
    }
    // The accepted case runs alone with no message queued, so the description can come only from
    // typing NP.
    Cenario c;
    c.novoNaTela([&](payables::TF_Titulo_Pagar_Detalhe&) {
        c.digita("DBEdit15", "NP");
        EXPECT_EQ(c.q().FieldByName("DESCRICAO_ESPECIE_TITULO").AsString(), "NOTA PROMISSORIA");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

// This refusal arrives as an error collected in c.erros and not as a dialog, which is why no
// message is queued.
TEST(PayablesCampos, CompanyNotPermittedIsRaised) {
    Cenario c;
    c.novoNaTela([&](payables::TF_Titulo_Pagar_Detalhe&) {
        c.digita("DBEdit20", "3");
        // The whole list is compared, so a second error raised by the same typing would fail the
        // test as well.
        EXPECT_EQ(c.erros, std::vector<std::string>{"Empresa não permitida!"});
        c.digita("DBEdit20", "2");
        EXPECT_EQ(c.q().FieldByName("RAZAO_SOCIAL_EMPRESA").AsString(), "EMPRESA 2");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}

TEST(PayablesCampos, FavouredParty) {
    Cenario c;
    c.fx().config({{"MASCARA_CNPJ", "99.999.999/9999-99;0;_"}, {"MASCARA_CPF", "999.999.999-99;0;_"}});
    c.fx().row("KORVA_FIN.BANCO", {{"CODIGO_BANCO", 237}, {"NOME", "BRADESCO"}});
    c.fx().row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 20}, {"RAZAO_SOCIAL", "JOSE DA SILVA"}, {"ATIVA", 1}});
    // The look-up goes from supplier code 200 to entity 20, and from there to the account that
    // entity 10, the one of supplier 100, holds in favour of entity 20.
    c.fx().row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 200}, {"RAZAO_SOCIAL", "JOSE DA SILVA"}, {"CGC", "12345678909"},
                                        {"TIPO_PESSOA", "F"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 20}});
    // Supplier 201 is active, but its entity 21 has neither an entity row nor an account here, so
    // it serves as the favoured party that is not found.
    c.fx().row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 201}, {"RAZAO_SOCIAL", "OUTRO"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 21}});
    c.fx().row("KORVA_FIN.CONTA_CORRENTE_ENTIDADE", {{"ID_CONTA_CORRENTE_ENTIDADE", 8}, {"ID_ENTIDADE", 10}, {"ID_ENTIDADE_FAVORECIDO", 20},
                                                     {"CODIGO_BANCO", 237}, {"AGENCIA", "1234"}, {"DIGITO_AGENCIA", "5"},
                                                     {"CONTA", "998877"}, {"DIGITO_CONTA", "1"}, {"TIPO_PESSOA_FAVORECIDO", "F"}});
    c.novoNaTela([&](payables::TF_Titulo_Pagar_Detalhe& d) {
        auto& q = c.q();
        ui::user::tab(d, "tbFavorecido");

        // Without a supplier the look-up is refused.
        q.FieldByName("CODIGO_FORNECEDOR").Clear();
        c.agente.expectMessage(ui::mtError, "Informe o Fornecedor!", {mrOk}, mrOk);
        ui::user::press(d, "btnFavorecido");
        // Checked at once, so that a message the button failed to show cannot be taken for one
        // belonging to the next step.
        EXPECT_TRUE(c.agente.done());

        // Without a supplier the favoured party is simply not found (the code goes bound, as a value).
        c.agente.expectMessage(ui::mtWarning, "Favorecido inválido, ou não ativo no Sistema!", {mrOk}, mrOk);
        c.digita("edtFavorecido", "200");
        EXPECT_EQ(d.ActiveControl(), d.edtFavorecido);
        EXPECT_TRUE(c.agente.done());

        // The column is set directly, without passing through the supplier field and its checks.
        q.FieldByName("CODIGO_FORNECEDOR").SetAsFloat(100);
        c.digita("edtFavorecido", "200");
        EXPECT_EQ(q.FieldByName("RAZAO_FAVORECIDO").AsString(), "JOSE DA SILVA");
        // Bank, agency and account are each joined from two stored columns with a hyphen: 237 and
        // BRADESCO, 1234 and 5, 998877 and 1.
        EXPECT_EQ(q.FieldByName("BANCO_FAV").AsString(), "237-BRADESCO");
        EXPECT_EQ(q.FieldByName("CODIGO_AGENCIA_FAV").AsString(), "1234-5");
        EXPECT_EQ(q.FieldByName("CONTA_CORRENTE_FAV").AsString(), "998877-1");
        EXPECT_EQ(q.FieldByName("TIPO_PESSOA_FAVORECIDO_CCE").AsString(), "F");
        // Person type F selects the CPF label and the MASCARA_CPF setting in place of the CNPJ
        // pair.
        EXPECT_EQ(d.lblCNPJ->Caption(), "CPF");
        EXPECT_EQ(q.FieldByName("CGC_FAVORECIDO").EditMask, "999.999.999-99;0;_");
        // The tab's read-only texts carry their captions.
        for (auto [campo, rotulo] : {std::pair<ui::Control*, const char*>{d.dbRazaoFavorecido, "Razão Social"}, {d.dbBancoFav, "Banco"},
                                     {d.dbAgenciaFav, "Agência"}, {d.dbContaFav, "Conta"}}) {
            EXPECT_EQ(ui::captionOf(*campo), rotulo) << campo->Name();
            // ReadOnly is reached through ui::Edit, so the four controls listed must remain of
            // that class.
            EXPECT_TRUE(dynamic_cast<ui::Edit*>(campo)->ReadOnly) << campo->Name();
        }

        // An unknown favoured party clears the five columns.
        c.agente.expectMessage(ui::mtWarning, "Favorecido inválido, ou não ativo no Sistema!", {mrOk}, mrOk);
        // The columns still hold the data of 200, so finding them null proves they were cleared
        // and not merely left unfilled.
        c.digita("edtFavorecido", "201");
        for (const char* campo : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            EXPECT_TRUE(q.FieldByName(campo).IsNull()) << campo;
        EXPECT_TRUE(c.agente.done());

        // 0 changes nothing.
        q.FieldByName("RAZAO_FAVORECIDO").SetAsString("X");
        // The X is a marker no look-up would produce: a search for 0 would replace or clear it,
        // and no message is queued for a refusal.
        c.digita("edtFavorecido", "0");
        EXPECT_EQ(q.FieldByName("RAZAO_FAVORECIDO").AsString(), "X");
    });
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}
