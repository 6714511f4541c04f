// The recipient manifest as the database package declares it to the tax authority: "Desconhecimento
// da Operação" and "Operação não Realizada" need a justification of at least 15 characters, and a
// shorter one comes back with the authority's refusal, recorded as refused and not as registered.
#include <gtest/gtest.h>

#include <string>

#include "database/TestDatabase.h"

namespace {

const std::string kChave = "35261212345678000195550010000500011000000010";

struct Manifesto : ::testing::Test {
    database::TestDatabase t;
    void SetUp() override {
        t->execute("INSERT INTO KORVA_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_DELIMITADOR) VALUES (1, '|')");
        t->execute("INSERT INTO KORVA_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE,"
                   " CIENCIAOPERACAO_CONFIRMADA) VALUES (1, 1, :K, 'N')",
                   {{"K", kChave}});
    }
    // The reply the last declaration of the key got.
    std::string declara(const std::string& evento, const std::string& justificativa) {
        t->execute("BEGIN KORVA_FIS.PKG_MDE.MANIFESTO_MDE_INDIVIDUAL(:T, 'NFE', :K, 1, :J); END;",
                   {{"T", evento}, {"K", kChave}, {"J", justificativa}});
        return t->scalar("SELECT WEBSERVICE_RETORNO FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE ID_HISTORICO_MANIFESTO ="
                         " (SELECT MAX(ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO)")
            .asString();
    }
    std::string confirmada() {
        return t->scalar("SELECT CIENCIAOPERACAO_CONFIRMADA FROM KORVA_FIS.MDE_CONSULTARETORNO").asString();
    }
};

TEST_F(Manifesto, AShortJustificationIsRefusedAsTheAuthorityRefusesItCountedInCharacters) {
    struct Caso {
        const char* evento;
        const char* justificativa;
        bool aceita;
    };
    // "Não conheço a NF" has 16 characters (18 bytes); "Não conheço a " 14 characters in 16 bytes.
    for (const Caso& c : {Caso{"4", "curta", false}, Caso{"3", "Não conheço a ", false}, Caso{"4", "   ", false},
                          Caso{"3", "Não conheço a NF", true}}) {
        const std::string r = declara(c.evento, c.justificativa);
        if (c.aceita) {
            EXPECT_EQ(r.rfind("AUTORIZADA|135|", 0), 0u) << c.justificativa << ": " << r;
            EXPECT_EQ(confirmada(), "S");
        } else {
            EXPECT_EQ(r.rfind("REJEITADA|215|Rejeição: Falha no schema XML", 0), 0u) << c.justificativa << ": " << r;
            EXPECT_EQ(confirmada(), "N") << "a refused event is not registered";
        }
    }
}

TEST_F(Manifesto, ARefusedAttemptDoesNotMakeTheNextOneARepeatAndTheOtherEventsNeedNoJustification) {
    EXPECT_EQ(declara("4", "curta").rfind("REJEITADA", 0), 0u);
    EXPECT_EQ(declara("4", "Mercadoria não foi entregue").rfind("AUTORIZADA", 0), 0u);
    EXPECT_EQ(declara("4", "Mercadoria não foi entregue"), "573 - Rejeição: Duplicidade de evento");
    EXPECT_EQ(declara("2", "").rfind("AUTORIZADA", 0), 0u) << "the acknowledgement carries no justification";
}

// Confirmação, Desconhecimento and Operação não Realizada conclude the recipient's word: after one is
// registered the others are refused as the authority refuses them, and are not registered.
TEST_F(Manifesto, ASecondConclusiveEventOnTheDocumentIsRefused) {
    EXPECT_EQ(declara("1", "").rfind("AUTORIZADA|135|", 0), 0u);
    for (const char* evento : {"3", "4"}) {
        const std::string r = declara(evento, "Mercadoria não foi entregue");
        EXPECT_EQ(r.rfind("REJEITADA|999|Rejeição: Já existe manifestação conclusiva do destinatário", 0), 0u)
            << evento << ": " << r;
    }
    EXPECT_EQ(t->scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE WEBSERVICE_RETORNO LIKE 'AUTORIZADA%'")
                  .asInt(),
              1);
}

}  // namespace
