// The "Títulos a Pagar" grid of the mapping screens: a CT-e's titles rebuilt by each committed
// category from the carrier's rules or its billing group, titles added and deleted by hand, a title's
// supplier; and the first-generation NF-e 3.10 screen's divergence report and DANFE.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "CenarioCategoria.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/titles/Titulos.h"
#include "shell/DigitosVerificadores.h"

namespace {

using namespace xmlimport_teste;
namespace titles = xmlimport::titles;

// One instalment of the carrier's rules, stored by regras as a row of TRANSP_PARAMETROS_PARCELAS.
// The share is a percentage on the 0 to 100 scale, and dias counts days from the CT-e's issue
// date, so 30 days from 05/03/2024 falls due on 04/04/2024.
struct Regra {
    int numero;
    double percentual;
    int dias;
};

// A CT-e of the total with its billing group as given ("" for none).
std::string cteCobranca(const std::string& total, const std::string& cobr = "") {
    // The group goes just before the closing tag of infCTeNorm, so cteCom must have written that
    // tag: with no match, find returns npos and insert throws out_of_range.
    std::string s = cteCom({}, total);
    if (!cobr.empty()) s.insert(s.find("</infCTeNorm>"), "<cobr>" + cobr + "</cobr>");
    return s;
}

// Adds to the category scenario what the title tests share: a carrier with instalment rules, and a
// reading of the title table that can be compared whole.
struct CenarioTitulos : CenarioCategoria {
    // The carrier of the supplier 7's entity with its instalment rules, its freight closed automatically.
    void regras(const std::vector<Regra>& rs) {
        // Three things have to agree for the rules to apply: the closing option is on, category 3
        // is a freight category, and a carrier row joins entity 7 to rule group 5. Call this
        // before the screen opens, and once per scenario, since the row ids are fixed.
        database::Fixture f(s());
        f.config({{"UTILIZA_FECHAMENTO_FIN_FRETE", 1}});
        s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        f.row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 1}, {"RAZAO_SOCIAL", "TRANSPORTES GOIANOS"},
                                            {"ID_ENTIDADE", 7}, {"ID_TRANSP_PARAMETROS_REGRAS", 5}});
        int id = 0;
        for (const Regra& r : rs)
            f.row("KORVA_VEN.TRANSP_PARAMETROS_PARCELAS",
                  {{"ID_TRANSP_PARAMETROS_PARCELAS", ++id}, {"ID_TRANSP_PARAMETROS_REGRAS", 5}, {"NUMERO", r.numero},
                   {"PERCENTUAL", r.percentual}, {"DIAS_VENCIMENTO", r.dias}});
    }
    // Valor, due date, Aprovado and supplier of each title, in the table's order.
    std::vector<std::tuple<double, std::string, int, std::string>> titulos(TF_Mapeamento& f) {
        std::vector<std::tuple<double, std::string, int, std::string>> v;
        // The loop leaves the table's cursor past the last title, so a caller that reads a field
        // afterwards has to move to a row first. A null Valor is read here as 0, and a test that
        // must tell the two apart has to ask IsNull itself.
        data::MemTable& t = *f.RxMTitulos;
        for (t.First(); !t.Eof(); t.Next())
            v.emplace_back(t.FieldByName("Valor").AsFloat(), t.FieldByName("DataVencimento").AsString(),
                           int(t.FieldByName("Aprovado").AsInteger()), t.FieldByName("Fornecedor").AsString());
        return v;
    }
};

// Each expected list is compared with ==, doubles included, so a title's value has to be rounded
// to cents exactly as its literal is. The billing group is present as well, and the expected
// titles show that the carrier's rules win over it.
TEST(XmlImportTitulos, TheCarriersRulesShareTheTotalTheLastTakesTheRemainderAndTheTitlesAreClosed) {
    struct Caso {
        std::vector<Perfil> perfis;
        std::string total;
        std::vector<Regra> regras;
        std::vector<std::tuple<double, std::string, int, std::string>> titulos;
    };
    // In the first case 33.33% of 100.00 gives 33.33 twice and the last title takes 100.00 - 66.66
    // = 33.34. In the third, 30% of 100.01 is 30.003, kept as 30.00, and the last takes 40.01
    // where its own 40% would give 40.00. Where several titles result, only the first is approved.
    const std::vector<Caso> casos = {
        {kPerfis, "100.00", {{1, 33.33, 10}, {2, 33.33, 20}, {3, 33.33, 30}},
         {{33.33, "15/03/2024", 1, "7"}, {33.33, "25/03/2024", 0, "7"}, {33.34, "04/04/2024", 0, "7"}}},
        {{Perfil::V2}, "1000.00", {{1, 33.33, 0}, {2, 33.33, 0}, {3, 33.34, 0}},
         {{333.3, "05/03/2024", 1, "7"}, {333.3, "05/03/2024", 0, "7"}, {333.4, "05/03/2024", 0, "7"}}},
        {{Perfil::V1, Perfil::V3N}, "100.01", {{1, 30, 1}, {2, 30, 2}, {3, 40, 3}},
         {{30, "06/03/2024", 1, "7"}, {30, "07/03/2024", 0, "7"}, {40.01, "08/03/2024", 0, "7"}}},
        // One instalment is the whole total, not approved.
        {{Perfil::V2N, Perfil::V3}, "100.00", {{1, 100, 30}}, {{100, "04/04/2024", 0, "7"}}},
        // Shares that reach the total early leave nothing for the last; a share of 0 makes no title.
        {{Perfil::V3, Perfil::V2N}, "100.00", {{1, 60, 0}, {2, 40, 0}, {3, 10, 0}},
         {{60, "05/03/2024", 1, "7"}, {40, "05/03/2024", 0, "7"}}},
        {{Perfil::V3N, Perfil::V1}, "100.00", {{1, 0, 0}, {2, 100, 5}}, {{100, "10/03/2024", 0, "7"}}},
    };
    for (const Caso& k : casos)
        for (Perfil p : k.perfis) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + k.total);
            // A new scenario for each profile keeps the rows and the titles of one run out of the
            // next, and lets regras insert its fixed ids again.
            CenarioTitulos c;
            c.regras(k.regras);
            // This fat alone would make a single open title of the whole total, so a closed or
            // split result can only come from the rules.
            c.naTela(p, cteCobranca(k.total, "<fat><nFat>1</nFat><vOrig>" + k.total + "</vOrig></fat>"),
                [&](TF_Mapeamento& tela_) {
                TF_Mapeamento* f = &tela_;
                c.categoria(*f, "3");
                EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
                EXPECT_EQ(c.titulos(*f), k.titulos);
                // titulos left the cursor at the end, so the name is read only after going back to
                // the first title.
                f->RxMTitulos->First();
                EXPECT_EQ(f->RxMTitulos->FieldByName("RazaoSocial").AsString(), "TRANSPORTES GOIANOS");
                // Titles made from the carrier's rules are closed: both buttons are off and the
                // grid takes no typing. The pop-up menu is a separate way to the same actions, so
                // it is checked on its own below.
                EXPECT_FALSE(f->sbInserirTitulo->Enabled());
                EXPECT_FALSE(f->sbExcluirTitulo->Enabled());
                EXPECT_FALSE(f->cxGrid2->Options.Editing);
                // The grid's pop-up neither adds nor deletes a closed title.
                ui::user::popup(*f, "cxGrid2");
                EXPECT_FALSE(ui::user::reachable(f->Adiciona1));
                EXPECT_FALSE(ui::user::reachable(f->Exclui1));
                EXPECT_EQ(c.titulos(*f), k.titulos);
                EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
            }, "CTE");
        }
}

// Here no carrier rules are set up, so the CT-e's titles come from its fat and stay open to the
// user. The second half runs the same commit and menu actions on an NF-e, where the row count must
// not move.
TEST(XmlImportTitulos, TheBillingGroupMakesTheOpenTitlesAgainAtEachCommitAndAnNfeKeepsItsOwn) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioTitulos c;
        c.naTela(p, cteCobranca("1500.00", "<fat><nFat>1</nFat><vOrig>1500.00</vOrig></fat>"),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            EXPECT_EQ(c.titulos(*f), (std::vector<std::tuple<double, std::string, int, std::string>>{
                                         {1500, "05/03/2024", 0, "7"}}));
            EXPECT_TRUE(f->sbInserirTitulo->Enabled());
            EXPECT_TRUE(f->sbExcluirTitulo->Enabled());
            EXPECT_TRUE(f->cxGrid2->Options.Editing);
            ui::user::popup(*f, "cxGrid2");
            EXPECT_TRUE(ui::user::reachable(f->Adiciona1));
            EXPECT_TRUE(ui::user::reachable(f->Exclui1));

            // A title added by hand: value 0, number "0", due on the issue date, of the issuer.
            ui::user::press(*f, "sbInserirTitulo");
            data::MemTable& t = *f->RxMTitulos;
            // An ASSERT that fails returns from the lambda only, so the rest of this screen's
            // steps are skipped while the loop goes on to the next profile.
            ASSERT_EQ(t.RecordCount(), 2);
            t.Last();
            EXPECT_EQ(t.FieldByName("Valor").AsFloat(), 0);
            EXPECT_EQ(t.FieldByName("NumeroDuplicata").AsString(), "0");
            EXPECT_EQ(t.FieldByName("DataVencimento").AsString(), "05/03/2024");
            EXPECT_EQ(t.FieldByName("Fornecedor").AsString(), "7");
            EXPECT_EQ(t.FieldByName("RazaoSocial").AsString(), f->L_Remetente->Caption());
            // Committing the category again drops it.
            c.categoria(*f, "3");
            // The commit builds the titles anew instead of adding to them: two rows go back to the
            // one that the fat makes, and the title typed by hand is lost.
            EXPECT_EQ(t.RecordCount(), 1);
            // Deleting takes the current title without asking.
            ui::user::press(*f, "sbExcluirTitulo");
            EXPECT_EQ(t.RecordCount(), 0);
            // A second press finds the grid empty and must pass quietly, with no error raised.
            ui::user::press(*f, "sbExcluirTitulo");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        }, "CTE");
    }
    // An NF-e's titles are its instalments: a commit and the grid's pop-up change nothing.
    CenarioTitulos c;
    c.naTela(Perfil::V2N, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        data::MemTable& t = *f->RxMTitulos;
        // The count is taken before the commit and compared after each group of actions, so the
        // test does not depend on how many instalments the sample NF-e carries.
        const int antes = t.RecordCount();
        c.categoria(*f, "3");
        EXPECT_EQ(t.RecordCount(), antes);
        EXPECT_FALSE(ui::user::reachable(f->sbInserirTitulo));
        EXPECT_FALSE(ui::user::reachable(f->sbExcluirTitulo));
        // The menu is opened again before each press. The items are pressed although the buttons
        // are out of reach, to show that the actions themselves do nothing on an NF-e.
        ui::user::popup(*f, "cxGrid2");
        ui::user::press(*f, "Adiciona1");
        ui::user::popup(*f, "cxGrid2");
        ui::user::press(*f, "Exclui1");
        EXPECT_EQ(t.RecordCount(), antes);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
    });
}

// Current screens and first-generation screens read the same cobr differently, so each case
// carries two expected lists and geracaoAtual picks one.
TEST(XmlImportTitulos, EachCommitMakesTheFatAndItsDupEntriesAsTheLoadDoesOnEachGeneration) {
    using Titulos = std::vector<std::tuple<double, std::string, int, std::string>>;
    struct Caso {
        std::string cobr;
        Titulos atual, primeira;
        int semValor;  // first generation: the titles left for the user to type
    };
    const std::string dups = "<dup><nDup>001</nDup><dVenc>2024-04-04</dVenc><vDup>500.00</vDup></dup>"
                             "<dup><nDup>002</nDup><dVenc>2024-05-04</dVenc><vDup>500.00</vDup></dup>";
    // With vOrig 1500.00 and two dups of 500.00, the current screens give the fat 500, which is
    // 1500 - 500 - 500, and each dup its own value and due date. The first generation puts the
    // whole 1500 on the fat and leaves both dups without value, due on the issue date.
    const std::vector<Caso> casos = {
        {"<fat><nFat>1</nFat><vOrig>1500.00</vOrig></fat>" + dups,
         {{500, "05/03/2024", 0, "7"}, {500, "04/04/2024", 0, "7"}, {500, "04/05/2024", 0, "7"}},
         {{1500, "05/03/2024", 0, "7"}, {0, "05/03/2024", 0, "7"}, {0, "05/03/2024", 0, "7"}}, 2},
        // A fat without vOrig: the first component on the current screens, no value on the first.
        {"<fat><nFat>1</nFat></fat>", {{1200, "05/03/2024", 0, "7"}}, {{0, "05/03/2024", 0, "7"}}, 1},
    };
    for (const Caso& k : casos)
        for (Perfil p : kPerfis) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + k.cobr);
            CenarioTitulos c;
            // The two components add up to the total, 1200.00 + 300.00 = 1500.00, yet differ from
            // it, so a title of 1200 can only have come from the first component.
            std::string x = cteCom({{"FRETE PESO", "1200.00"}, {"PEDAGIO", "300.00"}}, "1500.00");
            x.insert(x.find("</infCTeNorm>"), "<cobr>" + k.cobr + "</cobr>");
            c.naTela(p, x, [&](TF_Mapeamento& tela_) {
                TF_Mapeamento* f = &tela_;
                c.categoria(*f, "3");
                EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
                const bool atual = DadosPerfil(p).geracaoAtual;
                EXPECT_EQ(c.titulos(*f), atual ? k.atual : k.primeira);
                int nulos = 0;
                data::MemTable& t = *f->RxMTitulos;
                // titulos shows an empty value and a typed zero both as 0, so the nulls are
                // counted here: two dups in the first case and the lone fat in the second, and
                // none on the current screens.
                for (t.First(); !t.Eof(); t.Next()) nulos += t.FieldByName("Valor").IsNull() ? 1 : 0;
                EXPECT_EQ(nulos, atual ? 0 : k.semValor);
            }, "CTE");
        }
}

// The supplier is checked at the moment the field is set, before any Post. A profile with a
// caption shows a message and then aborts silently with EAbort; the one without raises the text
// itself as an exception.
TEST(XmlImportTitulos, AnUnknownSupplierIsRefusedTheProfilesWayAndTheNameStays) {
    struct Caso {
        Perfil perfil;
        const char* texto;
        const char* caption;  // nullptr: raised
    };
    for (const Caso& k : {Caso{Perfil::V2N, " - Fornecedor não existe!", "Títulos"}, Caso{Perfil::V3N, "Fornecedor não existe!", nullptr},
                          Caso{Perfil::V2, "Fornecedor não existe!", "Títulos"}, Caso{Perfil::V3, "Fornecedor não existe!", "Títulos"},
                          Caso{Perfil::V1, "Fornecedor não existe!", "Títulos"}}) {
        SCOPED_TRACE(DadosPerfil(k.perfil).sigla);
        CenarioTitulos c;
        c.naTela(k.perfil, cteCobranca("100.00", "<fat><nFat>1</nFat><vOrig>100.00</vOrig></fat>"),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            data::MemTable& t = *f->RxMTitulos;
            t.First();
            // The name is kept before the bad code is tried, so the test can show that a refusal
            // leaves the title's old name in place.
            const std::string nome = t.FieldByName("RazaoSocial").AsString();
            t.Edit();
            if (k.caption) {
                // The message has to be announced before the assignment, because the assignment
                // itself opens it.
                c.agente.expectMessage(ui::mtInformation, k.texto, {ui::mrOk}, ui::mrOk, k.caption);
                EXPECT_THROW(t.FieldByName("Fornecedor").SetAsFloat(999), ui::EAbort);
            } else {
                try {
                    t.FieldByName("Fornecedor").SetAsFloat(999);
                    ADD_FAILURE() << "not raised";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), k.texto);
                }
            }
            EXPECT_EQ(t.FieldByName("RazaoSocial").AsString(), nome);
            // A supplier that exists names the title.
            t.FieldByName("Fornecedor").SetAsFloat(7);
            EXPECT_EQ(t.FieldByName("RazaoSocial").AsString(), "ABATEDOURO GOIANO LTDA");
            EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
        }, "CTE");
    }
}

// The issuer gets entity 900 but supplier code 90, so a mix-up of the two shows at once in the
// title. The carrier is still joined through the entity, which is why its row carries 900 while
// the titles expect 90.
TEST(XmlImportTitulos, TheNfe200ScreenTakesTheIssuersSupplierCodeNotItsEntity) {
    CenarioTitulos c;
    database::Fixture f(c.s());
    f.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 900}, {"CODIGO_ENTIDADE", 900}, {"NOME", "TRANSPORTADORA PANTANEIRA"},
                                 {"RAZAO_SOCIAL", "TRANSPORTADORA PANTANEIRA"}, {"CPF_CNPJ", "55666777000188"},
                                 {"UF", "MT"}, {"ATIVA", 1}});
    f.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 90}, {"RAZAO_SOCIAL", "TRANSPORTADORA PANTANEIRA LTDA"},
                                   {"CGC", "55666777000188"}, {"UF", "MT"}, {"SITUACAO", "A"}, {"ID_ENTIDADE", 900}});
    f.config({{"UTILIZA_FECHAMENTO_FIN_FRETE", 1}});
    c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
    f.row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 2}, {"RAZAO_SOCIAL", "PANTANEIRA"},
                                        {"ID_ENTIDADE", 900}, {"ID_TRANSP_PARAMETROS_REGRAS", 6}});
    f.row("KORVA_VEN.TRANSP_PARAMETROS_PARCELAS", {{"ID_TRANSP_PARAMETROS_PARCELAS", 1}, {"ID_TRANSP_PARAMETROS_REGRAS", 6},
                                                   {"NUMERO", 1}, {"PERCENTUAL", 100}, {"DIAS_VENCIMENTO", 0}});
    // With no billing group in the CT-e, the title of 100 found further down can only come from
    // the carrier's single 100% rule.
    std::string xml = cteCobranca("100.00");
    // The search starts again from the top after each replacement and stops when no occurrence is
    // left, so the new CNPJ must not contain the one it replaces or the loop would not end.
    for (std::size_t at = xml.find(kCnpjFornecedor); at != std::string::npos; at = xml.find(kCnpjFornecedor))
        xml.replace(at, std::string(kCnpjFornecedor).size(), "55666777000188");
    // The issuer's CNPJ is part of the access key: the key takes the check digit of its new digits.
    for (std::size_t at = xml.find("Id=\"CTe"); at != std::string::npos; at = xml.find("Id=\"CTe", at + 1))
        xml[at + 7 + 43] = shell::Modulo11(xml.substr(at + 7, 43), 9, false)[0];
    c.naTela(Perfil::V1, xml, [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* tela = &tela_;
        EXPECT_EQ(tela->codFornec, 90);
        c.categoria(*tela, "3");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        EXPECT_EQ(c.titulos(*tela),
                  (std::vector<std::tuple<double, std::string, int, std::string>>{{100, "05/03/2024", 0, "90"}}));
        // A title added by hand (under a category that is no freight one, the titles open) is the
        // supplier's too, and its name is found.
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        c.categoria(*tela, "3");
        ui::user::popup(*tela, "cxGrid2");
        ui::user::press(*tela, "Adiciona1");
        tela->RxMTitulos->Last();
        EXPECT_EQ(tela->RxMTitulos->FieldByName("Fornecedor").AsString(), "90");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    }, "CTE");
}

// The test adds an advance by hand beside the ordinary title of 100 and compares the two rows on
// description, total, colour and editing.
TEST(XmlImportTitulos, TheCurrentNfe400GridKeepsItsAdvanceRowsReadOnlyAndBlue) {
    CenarioTitulos c;
    c.naTela(Perfil::V3N, cteCobranca("100.00", "<fat><nFat>1</nFat><vOrig>100.00</vOrig></fat>"),
        [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* f = &tela_;
        c.categoria(*f, "3");
        data::MemTable& t = *f->RxMTitulos;
        t.Append();
        // A new row starts with both fields at 0 rather than null, so a title counts as ordinary
        // until it is marked as an advance.
        EXPECT_EQ(t.FieldByName("Adiantamento").AsInteger(), 0);
        EXPECT_EQ(t.FieldByName("Sequencial").AsInteger(), 0);
        t.FieldByName("Fornecedor").SetAsFloat(7);
        t.FieldByName("Valor").SetAsFloat(40);
        t.FieldByName("Adiantamento").SetAsInteger(1);
        t.Post();
        EXPECT_EQ(t.FieldByName("AdiantamentoDescricao").AsString(), "Adiantamento");
        // Only rows marked as advances are summed: 40, not the 140 of the whole table.
        EXPECT_DOUBLE_EQ(titles::totalAdiantamentos(*f), 40);
        ui::DBGrid& g = *f->cxGrid2;
        const int obs = coluna(g, "AdiantamentoDescricao");
        ASSERT_GE(obs, 0);
        EXPECT_EQ(g.Columns[obs].Caption, "Observação");
        // The grid is painted before its cell styles are read. Index 2 is the appended advance and
        // index 1 the ordinary title, which must not turn blue as well.
        g.Paint();
        EXPECT_EQ(g.CellStyle(2, 0).Font.color, ui::clBlue);
        EXPECT_NE(g.CellStyle(1, 0).Font.color, ui::clBlue);
        t.Last();
        // The same column refuses the editor on the advance and opens it on the first title, so
        // the lock follows the current row and not the column.
        g.SetFocusedColumn(coluna(g, "Valor"));
        EXPECT_FALSE(g.ShowEditor()) << "an advance row cannot be edited";
        t.First();
        EXPECT_TRUE(g.ShowEditor());
    }, "CTE");
}

// The divergence is stored under company 1 and the screen is then set to company 99. Finding the
// one row shows that the report does not filter by the screen's CodigoEmpresa.
TEST(XmlImportTitulos, TheFirstGenerationNfe310ScreenPrintsTheDialogCompanysDivergences) {
    CenarioTitulos c;
    database::Fixture f(c.s());
    f.row("KORVA_MAT.DIVERGENCIAS_SEFAZ", {{"CODIGO_RETORNO_SEFAZ", 539}, {"DESCRICAO_SEFAZ", "Duplicidade de NF-e"}});
    f.row("KORVA_MAT.DIVERGENCIA_XML", {{"ID_DIVERGENCIA_XML", 1}, {"DATA_IMPORTACAO", db::Value::dateTime(46000.25)},
                                        {"USUARIO_IMPORTACAO", "ANA"}, {"CHAVE_NFE", "CHAVEDEHOJE"},
                                        {"CODIGO_EMPRESA", 1}, {"CODIGO_RETORNO_SEFAZ", 539}});
    c.naTela(Perfil::V2, nfeComItens({ItemTeste{}}), [&](TF_Mapeamento& tela_) {
        TF_Mapeamento* tela = &tela_;
        tela->CodigoEmpresa = 99;  // the first generation goes by the company it was opened for
        // Ins, the shortcut of the hidden "Imprimir Divergencias".
        c.agente.expectForm("TF_Preview", [&](ui::Form& p) { p.Close(); });
        ui::user::key(*tela, "Ins");
        EXPECT_EQ(tela->Q_Divergencia->RecordCount(), 1);
        EXPECT_EQ(tela->Q_Divergencia->FieldByName("CHAVE_NFE").AsString(), "CHAVEDEHOJE");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    });
}

}  // namespace

// This test stands outside the unnamed namespace but still sees its helpers and the names brought
// in there, because an unnamed namespace is implicitly opened to the scope around it.
TEST(XmlImportTitulos, TheTitlesGridSumsItsValuesUnderneathExceptOnTheNfe200ScreenAndItsButtonsTellWhatTheyDo) {
    for (Perfil p : kPerfis) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioTitulos c;
        c.naTela(p, cteCobranca("1500.00", "<fat><nFat>1</nFat><vOrig>1500.00</vOrig></fat>"),
            [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            c.categoria(*f, "3");
            ui::user::press(*f, "sbInserirTitulo");
            data::MemTable& t = *f->RxMTitulos;
            // The button leaves the new title current, so this edits that one. The footer proves
            // it: 1500.00 + 1234.50 gives 2.734,50, whereas changing the first title would have
            // left 1.234,50.
            t.Edit();
            t.FieldByName("Valor").SetAsFloat(1234.5);
            t.Post();
            if (p == Perfil::V1) {
                EXPECT_TRUE(f->cxGrid2->Footer.empty());
            } else {
                ASSERT_EQ(f->cxGrid2->Footer.size(), 1u);
                EXPECT_EQ(f->cxGrid2->FooterText(0), "2.734,50");
            }
            EXPECT_EQ(f->sbInserirTitulo->Hint, "Inclui Titulo");
            EXPECT_EQ(f->sbExcluirTitulo->Hint, "Exclui Titulo");
            // The due date is edited as a date.
            const auto& colunas = f->cxGrid2->Columns;
            // The column is found by its caption and not by position, so a change in the column
            // order does not break the check, but a new caption does.
            const auto vencimento = std::find_if(colunas.begin(), colunas.end(),
                                                 [](const ui::GridColumn& k) { return k.Caption == "Data Vencimento"; });
            ASSERT_NE(vencimento, colunas.end());
            EXPECT_EQ(vencimento->Properties.Kind, ui::CellEditorKind::Date);
        }, "CTE");
    }
}
