// Technical-note validity: the readers of KORVA_PDV.DATAVIGENCIANOTATECNICA and the one "in force"
// rule the document texts share.
#include <gtest/gtest.h>

#include <cmath>

#include "edoc/server/VigenciaNotaTecnica.h"
#include "shell/U_KORVA_Consultas.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::server;

namespace {

// Inserts one validity row through bound parameters. The company is a db::Value so that a test can
// leave it null, which the readers treat as a date for every company without a row of its own. The
// date is a day number that dateTime wraps for the DATA_VIGENCIA column.
void vigencia(db::Session& s, const char* nota, const db::Value& empresa, const char* modelo, double versao,
              const char* ambiente, double data) {
    s.execute("INSERT INTO KORVA_PDV.VIGENCIA_NOTA_TECNICA (CODIGO_NOTA_TECNICA, CODIGO_EMPRESA, MODELO_DOCUMENTO,"
              " VERSAO, AMBIENTE, DATA_VIGENCIA) VALUES (:N, :E, :M, :V, :A, :D)",
              {{"N", nota}, {"E", empresa}, {"M", modelo}, {"V", versao}, {"A", ambiente}, {"D", db::Value::dateTime(data)}});
}

// Keeps a company lookup installed for one scope. The destructor installs an empty lookup and not
// the previous one, so a test holds a single instance and the next test starts with none.
struct BuscaInstalada {
    explicit BuscaInstalada(BuscaEmpresaModeloMDFe b) { instalaBuscaEmpresaModeloMDFe(std::move(b)); }
    ~BuscaInstalada() { instalaBuscaEmpresaModeloMDFe({}); }
};

// Day numbers with the time as the fraction: 44635 is 15/03/2022, and 17 days later 44652 is
// 01/04/2022. Whole values mean midnight.
constexpr double k15Mar2022 = 44635.0;
constexpr double k01Abr2022 = 44652.0;

}  // namespace

// The order matters: the first read runs before CenarioEdoc exists, so it passes only if an
// unknown MDF-e returns early.
TEST(EdocVigencia, AMissingMdfeGivesTheNeutralDateWithoutAskingTheDatabase) {
    BuscaInstalada busca([](double id) -> std::optional<EmpresaModeloMDFe> {
        if (id == 5) return EmpresaModeloMDFe{1, ""};
        return std::nullopt;
    });
    // No "Data_Base" is registered here: a query would raise.
    EXPECT_EQ(dataVigenciaNotaTecnica("2022.001", 3.0, 99, ""), kVigenciaNeutra);
    EXPECT_EQ(kVigenciaNeutra, shell::CodificaDataHora(2021, 1, 1));
    CenarioEdoc c;
    // The two rows differ only in environment and date, so the date that comes back tells which
    // letter was asked for. Id 5 reaches them because the lookup maps it to company 1.
    vigencia(c.s(), "2022.001", 1, "58", 3.0, "P", k15Mar2022);
    vigencia(c.s(), "2022.001", 1, "58", 3.0, "H", k01Abr2022);
    EXPECT_EQ(dataVigenciaNotaTecnica("2022.001", 3.0, 5, ""), k15Mar2022);  // empty label: "P"
    EXPECT_EQ(dataVigenciaNotaTecnica("2022.001", 3.0, 5, "Homologação"), k01Abr2022);
    EXPECT_EQ(dataVigenciaNotaTecnica("2022.001", 3.0, 99, ""), kVigenciaNeutra);
}

TEST(EdocVigencia, TheCompanysOwnDateWinsAndNoRowGivesTheNeutralDate) {
    CenarioEdoc c;
    // Company 1 has no row of its own and falls back to this null-company row; company 2 has both
    // and must get its own.
    vigencia(c.s(), "2021.001", db::Value(), "55", 4.0, "P", k15Mar2022);
    vigencia(c.s(), "2021.001", 2, "55", 4.0, "P", k01Abr2022);
    EXPECT_EQ(consultarVigenciaNotaTecnica("2021.001", "55", "P", 4.0, 1), k15Mar2022);
    EXPECT_EQ(consultarVigenciaNotaTecnica("2021.001", "55", "P", 4.0, 2), k01Abr2022);
    EXPECT_EQ(consultarVigenciaNotaTecnica("2021.001", "65", "P", 4.0, 2), kVigenciaNeutra);
    EXPECT_EQ(consultarVigenciaNotaTecnica("2020.006", "55", "P", 4.0, 2), kVigenciaNeutra);
    // The point-of-sale reader asks its own session.
    database::TestDatabase pdv;
    // This row exists only in the second database, so the same question answered through the other
    // reader below gives the neutral date.
    vigencia(pdv.session(), "2021.001", db::Value(), "65", 4.0, "P", k01Abr2022);
    EXPECT_EQ(dataVigenciaNotaTecnicaPDV(pdv.session(), "2021.001", "65", "P", 4.0, 1), k01Abr2022);
    EXPECT_EQ(consultarVigenciaNotaTecnica("2021.001", "65", "P", 4.0, 1), kVigenciaNeutra);
}

// The rule has an open lower end and a closed upper end: neutral date < validity <= server date
// and time.
TEST(EdocVigencia, ANoteIsInForceAfterTheNeutralDateUpToTheServersDate) {
    const double servidor = k15Mar2022 + 0.75;  // 15/03/2022 18:00
    EXPECT_FALSE(notaTecnicaEmVigor(kVigenciaNeutra, servidor));
    EXPECT_FALSE(notaTecnicaEmVigor(kVigenciaNeutra - 30, servidor));
    EXPECT_TRUE(notaTecnicaEmVigor(kVigenciaNeutra + 1, servidor));
    EXPECT_TRUE(notaTecnicaEmVigor(k15Mar2022, servidor));
    // Midnight of the next day is 44636, later than 44635.75, so the note is not yet in force.
    EXPECT_FALSE(notaTecnicaEmVigor(k15Mar2022 + 1, servidor));
    CenarioEdoc c;
    // Dropping the fraction gives today's midnight, which is never later than the server's clock
    // and so counts as in force at any hour.
    const double hoje = std::floor(shell::DataHoraServidor());
    vigencia(c.s(), "2022.001", 1, "55", 4.0, "P", hoje);
    EXPECT_TRUE(notaTecnicaEmVigor(consultarVigenciaNotaTecnica("2022.001", "55", letraAmbiente(""), 4.0, 1)));
    EXPECT_FALSE(notaTecnicaEmVigor(hoje + 1));
    EXPECT_EQ(letraAmbiente(""), "P");
    EXPECT_EQ(letraAmbiente(" Homologação"), "H");
}
