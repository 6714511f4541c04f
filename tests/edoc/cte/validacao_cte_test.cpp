// The CT-e checks the manager's send runs and the readings of the server's CT-e replies: the vehicle and
// ICMS checks with their log lines, the state codes, the paralysis test and the cancellation event's cut.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "edoc/cte/ValidacaoCTe.h"
#include "tests/edoc/cte/CTeTX2.h"
#include "tests/edoc/cte_Cenario.h"

using namespace edoctest;
using edoc::cte::extrairEventoCancelamentoCTe;
using edoc::cte::validarUF;
using edoc::cte::verificarSefazParalisada;

namespace {

using Linhas = std::vector<std::pair<std::string, ui::Color>>;

// The checks as the CT-e manager's "Envia" runs them on CT-e 12 (in typing, ticked by the clerk): the
// ERRO lines of the log with their colours, and whether the CT-e went into the batch.
struct ValidacaoCTe : CenarioCTe {
    // Overwritten by each envia(), so it speaks only of the latest send.
    bool noLote = false;
    // Runs one whole send and distils its log. It can be called repeatedly in a test, with the
    // data changed between calls.
    Linhas envia() {
        // Puts the CT-e back in typing, so a repeated call does not depend on the status the
        // previous send left.
        c.s().execute("UPDATE KORVA_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 12");
        // gerencia selects by ID_CTE while marca ticks by NUMERO_DOCUMENTO; for this CT-e both are
        // 12.
        gerencia({12}, [&](edoc::manager::TF_eDoc& m) {
            marca(m, {12});
            ui::user::press(m, "btnEnvia");
        });
        confere();
        // The blank pair can only enter while r is empty, so several red refusals give one blank
        // entry at the front, and a black first line gives none.
        Linhas r;
        noLote = logTem("CTe 12 adicionado ao lote.");
        const auto& l = linhas();
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i].text.rfind("ERRO", 0) == 0) {
                // Each refusal opens with an empty red line.
                if (l[i].color == ui::clRed && r.empty() && i > 0 && l[i - 1].text.empty()) r.emplace_back("", l[i - 1].color);
                r.emplace_back(l[i].text, l[i].color);
            }
        return r;
    }
};

struct ValidacaoCTe200 : ValidacaoCTe {
    void SetUp() override {
        // Must precede the base SetUp, which builds the CT-e text from versao; set afterwards, the
        // text would stay at 3.00.
        versao = "2.00";
        ValidacaoCTe::SetUp();
    }
};

TEST_F(ValidacaoCTe200, VeiculoComCapacidadeEEstadoErrados) {
    textos->veiculo(1, "ABC1234", "00");
    // 1234567 has seven digits, one over the limit, and XX is no state, so a single send must
    // report both faults.
    textos->set("KORVA_FIS.CTE_VEICULO", "CAPACIDADE_KG = 1234567, UF = 'XX'");
    EXPECT_EQ(envia(), (Linhas{{"", ui::clRed},
                               {"ERRO TAG CTe 12.O campo Capacidade (KG) do Veículo ABC1234 ultrapassou 6 caracteres.", ui::clRed},
                               {"ERRO TAG CTe 12.O campo UF Placa do Veículo ABC1234 está incorreto.", ui::clRed}}));
    EXPECT_FALSE(noLote);

    // A third party's vehicle: the owner's state is checked too.
    textos->set("KORVA_FIS.CTE_VEICULO", "CAPACIDADE_KG = 123456, UF = 'sp', TIPO_PROPRIEDADE = 'T', PROPRIETARIO_UF = 'PM'");
    // Six digits are still accepted, and so is the lower-case sp, which leaves only the owner's
    // state to refuse.
    EXPECT_EQ(envia(), (Linhas{{"", ui::clRed},
                               {"ERRO TAG CTe 12.O campo UF do Proprietário do Veículo ABC1234 está incorreto.", ui::clRed}}));
    EXPECT_FALSE(noLote);
}

TEST_F(ValidacaoCTe, SemVeiculoSoAvisa) {
    // The text starts with ERRO, yet it is a black warning: no blank red line comes before it and
    // the CT-e still enters the batch.
    EXPECT_EQ(envia(), (Linhas{{"ERRO CTE: 12. É necessário informar um veículo.", ui::clBlack}}));
    EXPECT_TRUE(noLote);
}

TEST_F(ValidacaoCTe, GruposDoIcmsIncompletos) {
    textos->veiculo(1, "ABC1234", "00");
    struct Caso {
        const char* ajuste;
        std::vector<std::string> mensagens;
    };
    const std::string base = "ERRO TAG CTe 12.O campo Base de Cálculo ICMS deverá ser preenchido.";
    const std::string aliquota = "ERRO TAG CTe 12.O campo Alíquota ICMS deverá ser preenchido.";
    const std::string valor = "ERRO TAG CTe 12.O campo Valor Imposto ICMS deverá ser preenchido.";
    // Each ajuste is applied over complete values (1500 at 12% is 180). CST 60 is refused even
    // with those filled, because it needs the ST_RETIDO columns. The loop never clears those
    // columns, so the row that fills them must stay after the one expecting refusals.
    const Caso casos[] = {
        {"ICMS_CST = '00'", {}},
        {"ICMS_CST = '00', ICMS_BASE = NULL, ICMS_VALOR = NULL", {base, valor}},
        {"ICMS_CST = '20', ICMS_REDUCAO_BASE = 0",
         {"ERRO TAG CTe 12.O campo Alíquota Redução ICMS deverá ser preenchido."}},
        {"ICMS_CST = '20', ICMS_REDUCAO_BASE = 10, ICMS_ALIQUOTA = NULL", {aliquota}},
        {"ICMS_CST = '60'", {base, aliquota, valor}},
        {"ICMS_CST = '60', ICMS_BASE_ST_RETIDO = 1, ICMS_VALOR_ST_RETIDO = 1, ICMS_ALIQUOTA_ST_RETIDO = 1", {}},
    };
    for (const Caso& k : casos) {
        // Refilling the three common values keeps a NULL from one case out of the next.
        textos->set("KORVA_FIS.V_CTE", "ICMS_BASE = 1500, ICMS_ALIQUOTA = 12, ICMS_VALOR = 180, " + std::string(k.ajuste));
        const Linhas log = envia();
        // A case without messages must enter the batch, and a single message is enough to keep it
        // out.
        EXPECT_EQ(noLote, k.mensagens.empty()) << k.ajuste;
        Linhas esperadas;
        if (!k.mensagens.empty()) esperadas.emplace_back("", ui::clRed);
        for (const std::string& m : k.mensagens) esperadas.emplace_back(m, ui::clRed);
        EXPECT_EQ(log, esperadas) << k.ajuste;
    }
}

TEST(EstadosCTe, SoCodigosInteirosDaLista) {
    // Case does not matter, and an empty state passes as valid.
    for (const char* uf : {"sp", "RO", "FN", "", "Ac", "MG", "RS", "SC", "PR"}) EXPECT_TRUE(validarUF(uf)) << uf;
    // Pieces of a code, a valid code with an extra character and even a trailing space are
    // refused.
    for (const char* uf : {"PM", "X", "RS1", "S", "XX", "PE ", "RJR"}) EXPECT_FALSE(validarUF(uf)) << uf;
}

TEST(RespostasCTe, ParalisacaoDaSefaz) {
    struct Caso {
        const char* retorno;
        bool paralisada;
        // Null when nothing may be logged.
        const char* linha;
    };
    // With both codes present, 108 decides the line even if 109 comes first, and the wording
    // matches without accents or capitals. The code alone is not enough: the authorised reply has
    // 108 inside its access key, and the maintenance reply opens with it, yet neither counts as a
    // paralysis.
    const Caso casos[] = {
        {"108 - Serviço Paralisado Momentaneamente", true, "SEFAZ: Serviço paralizado Momentaneamente"},
        {"109 - Serviço Paralisado sem Previsão", true, "SEFAZ: Serviço paralizado sem Previsão"},
        {"109|108|servico paralisado", true, "SEFAZ: Serviço paralizado Momentaneamente"},
        {"100|Autorizado o uso|35240312345678000190570010000001081000001087", false, nullptr},
        {"108 - Servico em manutencao", false, nullptr},
    };
    for (const Caso& k : casos) {
        Linhas log;
        EXPECT_EQ(verificarSefazParalisada(k.retorno, [&](const std::string& t, ui::Color c) { log.emplace_back(t, c); }),
                  k.paralisada)
            << k.retorno;
        // The whole log is compared, so a second line would fail as well.
        const Linhas esperadas = k.linha ? Linhas{{k.linha, ui::clRed}} : Linhas{};
        EXPECT_EQ(log, esperadas) << k.retorno;
    }
}

TEST(RespostasCTe, EventoDeCancelamento) {
    std::string xml = "anterior";
    // The nine leading characters are dropped and the cut ends at the first closing tag, ignoring
    // the later one.
    extrairEventoCancelamentoCTe("123456789<procEventoCTe><a/></procEventoCTe>|resto|</procEventoCTe>", xml);
    EXPECT_EQ(xml, "<procEventoCTe><a/></procEventoCTe>");
    // Without a closing tag the result is emptied, so the event from the previous call does not
    // survive.
    extrairEventoCancelamentoCTe("123456789<procEventoCTe><a/>", xml);
    EXPECT_EQ(xml, "");
    // A reply shorter than the nine-character prefix must also give an empty result rather than
    // throw.
    extrairEventoCancelamentoCTe("curto", xml);
    EXPECT_EQ(xml, "");
}

}  // namespace
