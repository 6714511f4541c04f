// The own CFOP cell: the direction of the operation by the supplier's CFOP (NF-e) or by the states
// (CT-e), the list the row allows, the refusal of each profile, and the NF-e 2.00 screen's rule.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "CenarioRegras.h"

using namespace xmlimport_teste;

namespace {

void recusado(CenarioRegras& c, const std::string& cfop, const std::string& texto) {
    esperaRecusa(c, "CfopPara", cfop, texto, ui::mtWarning);
}

std::string direcao(const CenarioRegras& c, const std::string& cfop, const std::string& final) {
    return (c.v3n() ? " - O CFOP informado " : "O CFOP informado ") + cfop + final;
}

TEST(XmlImportRegrasCfop, AnNfesSupplierCfopDecidesTheFamilyOfTheOwnCfopInEveryProfileWithARule) {
    struct Caso {
        const char *de, *inicio, *para;  // inicio: the own CFOP the clerk typed first, taken
        const std::string* final;        // nullptr: accepted
    };
    const Caso casos[] = {{"5102", "1403", "2102", &kDentro},    {"5102", "1403", "1102", nullptr},
                          {"6102", "2403", "1102", &kFora},      {"6102", "2403", "2102", nullptr},
                          {"7101", "3102", "2101", &kExportacao}, {"7101", "3102", "3101", nullptr},
                          // An entry CFOP in the document has no rule: the supplier (GO) is out of the
                          // company's state (MT), so the 'FE' natures.
                          {"1202", "2403", "2102", nullptr}};
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V2, Perfil::V3}) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + k.de + " -> " + k.para);
            CenarioRegras c(p);
            c.linha(k.de, {{"CfopPara", k.inicio}});
            c.abre([&] {
                ASSERT_EQ(c.f("CfopPara").AsString(), k.inicio);
                if (k.final) {
                    recusado(c, k.para, direcao(c, k.para, *k.final));
                } else {
                    EXPECT_NO_THROW(c.poe("CfopPara", k.para));
                    EXPECT_EQ(c.f("CfopPara").AsString(), k.para);
                }
            });
        }
    }
}

TEST(XmlImportRegrasCfop, ACodeOfTheRightFamilyThatIsNoEntryNatureIsRefusedAfterTheDirection) {
    for (Perfil p : {Perfil::V3N, Perfil::V2N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioRegras c(p);
        c.linha("5102", {{"CfopPara", "1102"}});
        c.abre([&] {
            recusado(c, "1949", "CFOP Inválido, ou não cadastrado!");  // an exit nature
            recusado(c, "1999", "CFOP Inválido, ou não cadastrado!");  // no nature at all
            recusado(c, "2999", direcao(c, "2999", kDentro));          // the direction speaks first
            // Clearing is always taken.
            EXPECT_NO_THROW(c.poe("CfopPara", ""));
            EXPECT_TRUE(c.f("CfopPara").IsNull());
            EXPECT_TRUE(c.agente.done());
        });
        // Nothing is checked before the showing's load has run.
        EXPECT_TRUE(c.tomaAntesDaCarga("CfopPara", "5102"));
        EXPECT_TRUE(c.agente.done());
    }
}

TEST(XmlImportRegrasCfop, TheNfe310ScreensAndTheV3nScreenReadTheRuleOfTheRowIntoTheirState) {
    // The current NF-e 3.10 screen applies the supplier's CFOP rule to a CT-e too: a CT-e of an exit
    // CFOP of another state has one, one of an entry CFOP none. The rule is read as the clerk types
    // the row's own CFOP.
    for (const auto& [cfop, regra] : {std::pair<const char*, bool>{"6353", true}, {"1353", false}}) {
        SCOPED_TRACE(cfop);
        CenarioItens c;
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        const std::string cte =
            cteCom({{"FRETE", "200.00"}}, "200.00",
                   "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS><vICMS>12.00</vICMS></ICMS00>", cfop);
        c.abreNoDialogo(Perfil::V2N, cte, [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_EQ(f->RxMemoryData->FieldByName("CfopDe").AsString(), cfop);
            CenarioItens::mapeia(*f, 1, {{"CfopPara", "2102"}});
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            EXPECT_EQ(f->RxMemoryData->FieldByName("CfopPara").AsString(), "2102");
            EXPECT_EQ(f->ExisteRegraNFE, regra);
            if (regra) {
                EXPECT_NE(f->SQLRegraCFOPNFE.find("= '2'"), std::string::npos) << f->SQLRegraCFOPNFE;
            }
        }, 3, true);
    }
}

TEST(XmlImportRegrasCfop, AV3nCteGoesByTheIssuersStateUnlessTheCategorysExceptionHolds) {
    // The issuer's state is its entity's, the recipient's the company's; the category's exceptions
    // hold MG.
    struct Caso {
        const char *emitente, *empresa;
        int interestadual;  // the category's PERMITIR_TRANSP_INTERESTADUAL
        const char* para;
        const std::string* final;
    };
    for (const Caso& k : {Caso{"SP", "MG", 0, "1353", &kFora},
                          // The category allows interstate transport but its exceptions lack the
                          // company's state.
                          Caso{"SP", "RJ", 1, "1353", &kFora},
                          // With the exception every entry CFOP is taken, whatever the states.
                          Caso{"SP", "MG", 1, "1353", nullptr},
                          // Within one state a CT-e needs 1.
                          Caso{"MG", "MG", 0, "2353", &kDentro}}) {
        SCOPED_TRACE(std::string(k.emitente) + " -> " + k.empresa + " " + std::to_string(k.interestadual));
        CenarioRegras c(Perfil::V3N, "CTE");
        c.s().execute("UPDATE KORVA_FIS.EMPRESA SET UF = :U WHERE CODIGO_EMPRESA = 1", {{"U", k.empresa}});
        c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET UF = :U WHERE ID_ENTIDADE = 7", {{"U", k.emitente}});
        c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET UF = :U WHERE CODIGO_FORNECEDOR = 7", {{"U", k.emitente}});
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET PERMITIR_TRANSP_INTERESTADUAL = :I"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3",
                      {{"I", k.interestadual}});
        database::Fixture(c.s()).row("KORVA_MAT.CATEGORIA_EXCECAO_UF_CFOP",
                                     {{"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"UF", "MG"}});
        const char* inicio = std::string(k.emitente) == k.empresa ? "1352" : "2353";
        c.linha("6353", {{"CfopPara", inicio}});
        c.abre([&] {
            ASSERT_EQ(c.f("CfopPara").AsString(), inicio);
            if (k.final) {
                recusado(c, k.para, direcao(c, k.para, *k.final));
            } else {
                EXPECT_NO_THROW(c.poe("CfopPara", k.para));
                EXPECT_EQ(c.f("CfopPara").AsString(), k.para);
            }
        });
    }
}

TEST(XmlImportRegrasCfop, AV2CteGoesByTheStatesOfItsMunicipalities) {
    struct Caso {
        const char *origem, *destino, *para;
        const std::string* final;
    };
    const Caso casos[] = {
        {"1", "1", "2352", &kDentro},       {"1", "1", "1352", nullptr},     {"3", "1", "1352", &kExportacao},
        {"3", "1", "3102", nullptr},        {"1", "2", "1352", &kFora},      {"1", "2", "2352", nullptr},
        {"3509502", "1", "2352", &kDentro},  // Campinas, found by its CODIGO only: SP
    };
    // The own CFOP the clerk typed first, of the family each pair of states asks for.
    auto inicio = [](const Caso& k) {
        if (std::string(k.origem) == "3") return "3101";
        return std::string(k.destino) == "2" ? "2353" : "1353";
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.origem) + " -> " + k.destino + ": " + k.para);
        CenarioRegras c(Perfil::V2, "CTE");
        c.trajeto.cMunIni = k.origem;
        c.trajeto.cMunFim = k.destino;
        c.linha("6353", {{"CfopPara", inicio(k)}});
        c.abre([&] {
            ASSERT_EQ(c.f("CfopPara").AsString(), inicio(k));
            if (k.final) recusado(c, k.para, direcao(c, k.para, *k.final));
            else EXPECT_NO_THROW(c.poe("CfopPara", k.para));
        });
    }
    // A municipality not registered stops the check after its box, the value unchanged.
    CenarioRegras c(Perfil::V2, "CTE");
    c.trajeto.cMunIni = "4106902";
    c.trajeto.cMunFim = "1";
    c.linha("6353");
    c.abre([&] {
        c.agente.expectMessage(ui::mtInformation, "UF Origem não localizado, Verifique se existe a Cidade do XML cadastrada",
                               {ui::mrOk}, ui::mrOk);
        EXPECT_THROW(c.poe("CfopPara", "2352"), ui::EAbort);
        EXPECT_TRUE(c.f("CfopPara").IsNull());
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportRegrasCfop, AV3CteGoesByItsStartAndEndStates) {
    struct Caso {
        const char *ini, *fim, *inicio, *para;
        const std::string* final;
    };
    for (const Caso& k : {Caso{"SP", "EX", "2353", "1352", &kFora}, Caso{"SP", "EX", "2353", "2352", nullptr},
                          Caso{"EX", "SP", "3101", "2352", &kExportacao}, Caso{"EX", "EX", "1353", "1352", nullptr},
                          Caso{"SP", "SP", "1353", "2352", &kDentro}}) {
        SCOPED_TRACE(std::string(k.ini) + " -> " + k.fim + ": " + k.para);
        CenarioRegras c(Perfil::V3, "CTE");
        c.trajeto.ufIni = k.ini;
        c.trajeto.ufFim = k.fim;
        c.linha("6353", {{"CfopPara", k.inicio}});
        c.abre([&] {
            ASSERT_EQ(c.f("CfopPara").AsString(), k.inicio);
            if (k.final) recusado(c, k.para, direcao(c, k.para, *k.final));
            else EXPECT_NO_THROW(c.poe("CfopPara", k.para));
            EXPECT_TRUE(c.tela->ExisteRegraCTE);
        });
    }
}

TEST(XmlImportRegrasCfop, TheNfe200ScreenTakesTheDefaultListAndTheNaturesIpiCode) {
    CenarioRegras c(Perfil::V1);
    c.linha("5102", {{"CfopPara", "2102"}, {"IpiPara", "00"}});
    c.abre([&] {
        // No direction rule: the supplier is out of the company's state, so a 'DE' nature is refused.
        c.agente.expectMessage(ui::mtInformation, "CFOP inválido.", {ui::mrOk}, ui::mrOk, "CFOP");
        EXPECT_THROW(c.poe("CfopPara", "1102"), ui::EAbort);
        EXPECT_EQ(c.f("CfopPara").AsString(), "2102");
        EXPECT_EQ(c.f("IpiPara").AsString(), "00");
        // An accepted nature with a default IPI code replaces the row's.
        EXPECT_NO_THROW(c.poe("CfopPara", "2403"));
        EXPECT_EQ(c.f("CfopPara").AsString(), "2403");
        EXPECT_EQ(c.f("IpiPara").AsString(), "03");
        EXPECT_NO_THROW(c.poe("CfopPara", "3101"));
        EXPECT_EQ(c.f("IpiPara").AsString(), "03") << "a nature without one leaves it";
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

TEST(XmlImportRegrasCfop, TheSaveRunsTheDirectionCheckThroughItsHook) {
    // A row of a CFOP of the supplier's own state mapped to an out-of-state entry: the clerk's
    // "Importar" stops on the direction check, under the NF-e 3.10 screen's name and the
    // first-generation NF-e 4.00 screen's own. The document's item carries the CFOP 5102; no person's
    // road maps it to 2102 (the cell refuses the code as it is typed, chosen, written by the
    // category's pairs or into the row, all under the same check): on the screen the acquisition
    // dialog showed, the code is written into the row with the save alone registered, and the area
    // whole again for the save.
    for (Perfil p : {Perfil::V2N, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioItens c;
        c.esperaSucesso = false;  // the save stops
        c.fx.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 5102}, {"NOME", "NATUREZA 5102"},
                                                {"TIPO_NATUREZA", "DE"}, {"OPERACAO", "S"}});
        ItemTeste i = item(10, "200.00");
        i.cfop = "5102";
        c.abreNoDialogo(p, nfe({i}), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            data::MemTable& t = *f->RxMemoryData;
            t.First();
            ASSERT_EQ(t.FieldByName("CfopDe").AsString(), "5102");
            CenarioGravacao::soGravacao();
            t.Edit();
            t.FieldByName("CfopPara").SetAsString("2102");
            t.Post();
            xmlimport::RegistraArea();
            ASSERT_EQ(t.FieldByName("CfopPara").AsString(), "2102");
            c.agente.expectMessage(ui::mtWarning, "O CFOP informado 2102" + kDentro, {ui::mrOk}, ui::mrOk);
            // The NF-e 3.10 screen reports the refusal inside its transaction in its own words.
            EXPECT_EQ(CenarioGravacao::grava(*f), p == Perfil::V2N ? "Importação não realizada!\r\rOperation aborted" : "abort");
            EXPECT_EQ(c.notas(), 0);
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending()) << testing::PrintToString(c.agente.failures());
        });
    }
}

}  // namespace
