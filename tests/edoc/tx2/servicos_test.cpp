// The billing-date check, the look-ups, the CT-e recipients' line and the transit-guide test.
#include <gtest/gtest.h>

#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/Errors.h"
#include "tests/edoc/tx2/NotaTX2.h"

using namespace edoctest;
using namespace edoc::tx2;

namespace {

// Exercises the functions of ServicosTX2 against rows that each test inserts: the billing-date
// check, the e-mail line of a CT-e, the single-value look-ups and the transit-guide test. The
// tests change those rows between calls, so the order of statements inside a test matters.
// valida() turns the abort of the date check into the text of the box that was shown, and the
// expected box has to be queued on c.agente before the call that raises it.
struct Servicos : ::testing::Test {
    CenarioEdoc c;

    void controle(const char* situacao) {
        c.s().execute("INSERT INTO KORVA_FIS.CONTROLE_DATA_FATURAMENTO (DATA_FATURAMENTO, CODIGO_EMPRESA, SITUACAO)"
                      " VALUES (TO_DATE('05/03/2024', 'DD/MM/YYYY'), 1, :S)",
                      {{"S", situacao}});
    }
    // The refusal shown, or "" when the date passes.
    std::string valida(const std::string& movimento) {
        // Only EAbort is caught, so another exception still fails the test. The agent keeps the
        // boxes already shown, hence back() for the latest one. "(sem caixa)" tells an abort
        // without a box apart from a date that passed, which gives "".
        try {
            validarDataFaturamento("05/03/2024", movimento, 1);
        } catch (const data::EAbort&) {
            return c.agente.shown().empty() ? "(sem caixa)" : c.agente.shown().back().text;
        }
        return "";
    }
};

}  // namespace

TEST_F(Servicos, DataDeFaturamento) {
    const std::string naoAberta = "Operação não permitida! A Data de Faturamento escolhida não foi aberta! ";
    c.agente.expectMessage(ui::mtError, naoAberta, {ui::mrOk}, ui::mrOk);
    EXPECT_EQ(valida("05/03/2024"), naoAberta);
    // A date row in status P is refused with the same message as a date with no row at all.
    controle("P");
    c.agente.expectMessage(ui::mtError, naoAberta, {ui::mrOk}, ui::mrOk);
    EXPECT_EQ(valida("05/03/2024"), naoAberta);
    c.s().execute("UPDATE KORVA_FIS.CONTROLE_DATA_FATURAMENTO SET SITUACAO = 'F'");
    const std::string fechada = "Operação não permitida! A Data de Faturamento escolhida está Fechada! ";
    c.agente.expectMessage(ui::mtError, fechada, {ui::mrOk}, ui::mrOk);
    EXPECT_EQ(valida("05/03/2024"), fechada);
    // Once the date is open (status A), the movement date is compared with it. Against 05/03/2024,
    // the 6th is refused as later and the 4th as earlier, each with its own text, and only the
    // equal date passes.
    c.s().execute("UPDATE KORVA_FIS.CONTROLE_DATA_FATURAMENTO SET SITUACAO = 'A'");
    const std::string depois = "A Data Movimento 06/03/2024 maior que a Data do Faturamento 05/03/2024";
    c.agente.expectMessage(ui::mtError, depois, {ui::mrOk}, ui::mrOk);
    EXPECT_EQ(valida("06/03/2024"), depois);
    const std::string antes =
        "Operação não permitida! A nota selecionada não pertence a mesma data de faturamento escolhida na tela "
        "principal! (Data Saída Nota: 04/03/2024 Data de Faturamento: 05/03/2024)";
    c.agente.expectMessage(ui::mtError, antes, {ui::mrOk}, ui::mrOk);
    EXPECT_EQ(valida("04/03/2024"), antes);
    // No box is queued for this call, and done() then confirms that the queued ones were all used.
    EXPECT_EQ(valida("05/03/2024"), "");
    EXPECT_TRUE(c.agente.done());
}

TEST_F(Servicos, EmailDosParticipantesDoCTe) {
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (7, 'NOME')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (8, 'REMETENTE OITO')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, NOME) VALUES (9, 'DESTINATARIO NOVE')");
    // The participants in roles 0 and 3 both have an FA address, so the two are joined by a comma
    // in one line and nothing is logged. Entity 7 is not yet a participant here, and its address
    // stays out.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (5, 0, 8)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (5, 3, 9)");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (1, 8, 'a@x.com', 'FA')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (2, 9, 'b@y.com', 'FA')");
    c.s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL VALUES (3, 7, 'outro@x.com', 'FI')");
    std::vector<std::pair<std::string, ui::Color>> log;
    auto registra = [&](const std::string& t, ui::Color cor) { log.emplace_back(t, cor); };
    edoc::TCTe cte;
    cte.id_cte = 5;
    incluirEmailDestinatarioCTe(cte, registra);
    EXPECT_EQ(cte.CTe, (edoc::TStringList{"emaildestinatario=a@x.com,b@y.com"}));
    EXPECT_TRUE(log.empty());

    c.s().execute("DELETE FROM KORVA_FIS.CTE_PARTICIPANTE");
    // Entity 7 is now the sole participant, in role 4, and has only an FI address. The key is
    // still written, with an empty value, and three red log lines name the missing address type
    // and the entity.
    c.s().execute("INSERT INTO KORVA_FIS.CTE_PARTICIPANTE (ID_CTE, PAPEL, ID_ENTIDADE) VALUES (5, 4, 7)");
    cte.CTe.clear();
    incluirEmailDestinatarioCTe(cte, registra);
    EXPECT_EQ(cte.CTe, (edoc::TStringList{"emaildestinatario="}));
    const std::vector<std::pair<std::string, ui::Color>> esperado = {
        {"Email não enviado ao Tomador", ui::clRed},
        {"Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"", ui::clRed},
        {"Tomador: 7 - NOME", ui::clRed}};
    EXPECT_EQ(log, esperado);
}

TEST_F(Servicos, ConsultasSemLinhaDaoVazioOuZero) {
    // An id without a row gives 0 from the numeric look-ups and "" from the text ones, with no
    // exception.
    EXPECT_EQ(empresaDaNota(99), 0);
    EXPECT_EQ(cnpjIntermediadorNota(99), "");
    EXPECT_EQ(perfilCategoriaNota(99), "");
    EXPECT_EQ(formatoLayoutArquivo(99), "");
    EXPECT_EQ(documentoEmitidoForaSistema(99), 0);
    // The null CNPJ_INTERMEDIADOR must read as "", the same result as for a note that does not
    // exist.
    c.s().execute("INSERT INTO KORVA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, CNPJ_INTERMEDIADOR,"
                  " IDENTIFICACAO_PERFIL) VALUES (4, NULL, 'VAREJO')");
    // Note 12 leads to category 4 for its profile, just as CT-e 5 below leads to category 6 for
    // its flag. A look-up that skipped the link would miss these values, since the ids differ.
    c.s().execute("INSERT INTO KORVA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, CATEGORIA) VALUES (12, 2, 4)");
    c.s().execute("INSERT INTO KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO) VALUES (3, 'JSON')");
    c.s().execute("INSERT INTO KORVA_FIS.CATEGORIA_CTE (ID_CATEGORIA_CTE, DOCUMENTO_EMITIDO_FORA_SISTEMA) VALUES (6, 1)");
    c.s().execute("INSERT INTO KORVA_FIS.CTE (ID_CTE, ID_CATEGORIA_CTE) VALUES (5, 6)");
    EXPECT_EQ(empresaDaNota(12), 2);
    EXPECT_EQ(cnpjIntermediadorNota(12), "");
    EXPECT_EQ(perfilCategoriaNota(12), "VAREJO");
    EXPECT_EQ(formatoLayoutArquivo(3), "JSON");
    EXPECT_EQ(documentoEmitidoForaSistema(5), 1);
    // This look-up differs from the others: with no coupon inserted by the test it throws
    // ui::Error instead of returning 0.
    EXPECT_THROW(empresaDoCupom(1), ui::Error);
}

TEST_F(Servicos, GuiaDeRecolhimento) {
    // The answer is true only when the parameter is on and order 30 has a guide. The steps try
    // neither, the parameter alone, then both; a null parameter at the end counts as off although
    // the guide is still there.
    EXPECT_FALSE(existeGuiaRecolhimento(30, 1));
    c.s().execute("INSERT INTO KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO VALUES (1, 1)");
    EXPECT_FALSE(existeGuiaRecolhimento(30, 1));
    c.s().execute("INSERT INTO KORVA_PEC.ORDEM_COMPRA_GUIA_REC_ICMS VALUES (30, 'G-1')");
    EXPECT_TRUE(existeGuiaRecolhimento(30, 1));
    c.s().execute("UPDATE KORVA_PEC.PARAMETRO_ORDEM_COMPRA_GADO SET INFORMAR_GUIA_RECOLHIMENTO = NULL");
    EXPECT_FALSE(existeGuiaRecolhimento(30, 1));
}
