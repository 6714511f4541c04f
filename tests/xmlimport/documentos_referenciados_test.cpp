// The documents a mapped document refers to, written with the new invoice, and the current NF-e 4.00
// screen's drawing of a CT-e reference whose incoming note was not found.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CenarioItens.h"
#include "CenarioPedidos.h"
#include "DocumentosTeste.h"
#include "platform/ui/Actions.h"
#include "platform/ui/ConsoleScreen.h"

using namespace xmlimport_teste;

namespace {

constexpr const char* kChaveSaida = "51251211222333000181550010000001231000001234";
constexpr const char* kChaveEntrada = "51251211222333000181550010000001241000001245";
constexpr const char* kChaveOutra = "51251299888777000166550010000009991000009990";

struct Escrito {
    std::string tipo, modelo, chave;
    double entrada, saida, produtor;
    std::string numero, serie, data;
    bool operator==(const Escrito&) const = default;
};

void PrintTo(const Escrito& e, std::ostream* os) {
    *os << "{" << e.tipo << " " << e.modelo << " '" << e.chave << "' E" << e.entrada << " S" << e.saida << " R" << e.produtor
        << " n'" << e.numero << "' s'" << e.serie << "' d'" << e.data << "'}";
}

std::vector<Escrito> escritos(db::Session& s, double nota) {
    std::vector<Escrito> v;
    for (const auto& l : s.query("SELECT TIPO, MODELO, CHAVE_ACESSO, NVL(NOTA_ENTRADA_RELACIONADA, 0), NVL(NOTA_SAIDA_RELACIONADA, 0),"
                                 " NVL(ID_NOTA_FISCAL_PRODUTOR, 0), NUMERO_DOCUMENTO, SERIE, DATA_EMISSAO"
                                 " FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :N"
                                 " ORDER BY ID_NOTA_ENTRADA_DOCUMENTOS",
                                 {{"N", nota}})
                             .rows)
        v.push_back({l[0].asString(), l[1].asString(), l[2].asString(), l[3].asDouble(), l[4].asDouble(), l[5].asDouble(),
                     l[6].asString(), l[7].asString(), l[8].asString()});
    return v;
}

// The company's notes of the keys and the producer notes a carrier's CT-e may refer to, under the
// whole area; categories 4 (relating documents) and 5 (not).
struct CenarioDocumentos : CenarioItens {
    CenarioDocumentos() {
        database::FixtureImportacao(fx).categoria(4, "RELACIONA", {{"RELACIONAR_DOCUMENTOS", 1}});
        database::FixtureImportacao(fx).categoria(5, "NAO RELACIONA", {{"RELACIONAR_DOCUMENTOS", 0}});
        fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        // The CT-e's end city, which the header asks of a transport document as the save posts it.
        fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 901}, {"CODIGO_MUNICIPIO_IBGE", 5208707}});
        fx.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 1}, {"CODIGO_EMPRESA", 1}, {"CHAVE_ACESSO", kChaveSaida},
                                         {"TIPO_DOCUMENTO", 1}, {"SEQUENCIAL_NOTA", 500}});
        fx.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 2}, {"CODIGO_EMPRESA", 1}, {"CHAVE_ACESSO", kChaveEntrada},
                                         {"TIPO_DOCUMENTO", 0}, {"SEQUENCIAL_NOTA", 600}});
        // The company's own notes only: the same key of another company links nothing.
        fx.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 3}, {"CODIGO_EMPRESA", 2}, {"CHAVE_ACESSO", kChaveOutra},
                                         {"TIPO_DOCUMENTO", 1}, {"SEQUENCIAL_NOTA", 700}});
        // The goods the CT-e carried, each an incoming note entered and closed before (the current NF-e
        // 4.00 screen saves a CT-e only then).
        int sequencial = 900;
        for (const char* chave : {kChaveSaida, kChaveEntrada, kChaveOutra})
            fx.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", ++sequencial}, {"CODIGO_EMPRESA", 1},
                                              {"CHAVE_ACESSO_NFE", chave}, {"SITUACAO", "F"}});
        auto produtor = [&](int id, const char* numero, double valor, const char* chave = nullptr) {
            db::Params p = {{"ID_NOTA_FISCAL_PRODUTOR", id}, {"DATA_EMISSAO", datahora(45996.4)}, {"ESPECIE", "NFP"},
                            {"NUMERO_NOTA_FISCAL_PRODUTOR", numero}, {"SERIE", "1"}, {"VALOR_TOTAL", valor}};
            if (chave) p.push_back({"CHAVE_ACESSO", chave});
            fx.row("KORVA_PEC.NOTA_FISCAL_PRODUTOR", p);
        };
        produtor(31, "123", 100);
        produtor(32, "123", 250);
        produtor(33, "124", 77);
        produtor(34, "125", 10, kChaveOutra);  // has a key: no longer a paper reference
    }
    // The carrier's CT-e of supplier 7 billed in one fat, carrying the NF-e of those keys and, as
    // paper notes of 05/12/2025, producer notes 123 (100.00) and 124 (no value), note 125 of model 01
    // and note 9 of a model no register keeps.
    static std::string conhecimento(const std::vector<std::string>& chaves = {kChaveSaida, kChaveEntrada, kChaveOutra},
                                    bool papel = true) {
        CTeTeste cte;
        cte.infNFe = chaves;
        if (papel)
            cte.infNF = {{"04", "1", "123", "2025-12-05", "100.00"},
                         {"4", "1", "124", "2025-12-05", "0"},
                         {"01", "1", "125", "2025-12-05", "10.00"},
                         {"57", "1", "9", "2025-12-05", "5"}};
        cte.fat = true;
        cte.vOrig = cte.vTPrest;
        return cte.xml();
    }
    // The clerk maps the freight row with the codes of an interstate freight.
    static void mapeiaFrete(TF_Mapeamento& f) {
        mapeia(f, 1, {{"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "050"}, {"CofinsPara", "50"}});
    }
};

}  // namespace

// Each screen's load reads the references of the CT-e its own way: the current NF-e 4.00 screen the
// NF-e keys alone (the incoming notes of them), the others the paper notes and then the keys. The save
// writes each as what the company has of it.
TEST(XmlImportDocumentos, EachReferenceIsWrittenLinkedToWhatTheCompanyHasOfIt) {
    const Escrito saida{"S", "NFE", kChaveSaida, 0, 500, 0, "", "", ""};
    const Escrito entrada{"E", "NFE", kChaveEntrada, 600, 0, 0, "", "", ""};
    const Escrito produtorValor{"R", "NFP", "", 0, 0, 31, "", "", ""};
    const Escrito produtorSemValor{"R", "NFP", "", 0, 0, 33, "", "", ""};
    const Escrito papelComChave{"I", "NF", "", 0, 0, 0, "125", "1", "05/12/2025"};
    const Escrito outroModelo{"", "", "", 0, 0, 0, "", "", ""};
    struct Caso {
        Perfil perfil;
        std::vector<Escrito> esperado;
    };
    const Caso casos[] = {
        // The current NF-e 4.00 screen keeps an unknown key and its model.
        {Perfil::V3N, {saida, entrada, {"I", "NFE", kChaveOutra, 0, 0, 0, "", "", ""}}},
        {Perfil::V2N,
         {produtorValor, produtorSemValor, papelComChave, outroModelo, saida, entrada, {"I", "", "", 0, 0, 0, "", "", ""}}},
        {Perfil::V3,
         {produtorValor, produtorSemValor, papelComChave, outroModelo, saida, entrada, {"I", "", "", 0, 0, 0, "", "", ""}}},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(DadosPerfil(k.perfil).sigla);
        CenarioDocumentos c;
        c.abreNoDialogo(k.perfil, CenarioDocumentos::conhecimento(), [&](TF_Mapeamento& tela_) {
            TF_Mapeamento* f = &tela_;
            ASSERT_EQ(f->RxMemoryDocRelacionados->RecordCount(), int(k.esperado.size()));
            CenarioDocumentos::mapeiaFrete(*f);
            ui::user::pick(*f, "cxGridDBTableView1", 3);
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
            EXPECT_EQ(escritos(c.s(), f->SequencialNotaEntrada), k.esperado);
            EXPECT_EQ(f->RxMemoryDocRelacionados->RecNo(), 3) << "the grid stays where it was";
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS").asDouble(),
                      double(k.esperado.size()));
        }, 4, true);
    }
}

// A key the company holds twice (its outgoing note and, entered later, an incoming one): the last
// document found is the reference, and the reference names that document alone.
TEST(XmlImportDocumentos, AKeyFoundTwiceIsLinkedToTheLastDocumentOnly) {
    CenarioDocumentos c;
    c.fx.row("KORVA_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 4}, {"CODIGO_EMPRESA", 1}, {"CHAVE_ACESSO", kChaveSaida},
                                     {"TIPO_DOCUMENTO", 0}, {"SEQUENCIAL_NOTA", 650}});
    // The freight's states, by which this screen checks its CFOP: from MT to GO.
    c.s().execute("UPDATE KORVA_FIN.CIDADE SET UF = 'GO', CODIGO = 5208707 WHERE ID_CIDADE = 901");
    c.fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 902}, {"UF", "MT"}, {"CODIGO", 5103403}, {"CODIGO_MUNICIPIO_IBGE", 5103403}});
    c.abreNoDialogo(Perfil::V2, CenarioDocumentos::conhecimento({kChaveSaida}, false), [&](TF_Mapeamento& f) {
        ASSERT_EQ(f.RxMemoryDocRelacionados->RecordCount(), 1);
        CenarioDocumentos::mapeiaFrete(f);
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
        EXPECT_EQ(escritos(c.s(), f.SequencialNotaEntrada),
                  (std::vector<Escrito>{{"E", "NFE", kChaveSaida, 650, 0, 0, "", "", ""}}));
    }, 4, true);
}

// The save of a CT-e carrying three NF-e keys, under the category the clerk types: only a category
// that relates documents writes them.
TEST(XmlImportDocumentos, ACategoryThatRelatesNoDocumentsWritesNone) {
    for (const auto& [categoria, escritos] : {std::pair<int, int>{5, 0}, {3, 0}, {4, 3}}) {
        SCOPED_TRACE(categoria);
        CenarioItens c;
        database::FixtureImportacao(c.fx).categoria(4, "RELACIONA", {{"RELACIONAR_DOCUMENTOS", 1}});
        database::FixtureImportacao(c.fx).categoria(5, "NAO RELACIONA", {{"RELACIONAR_DOCUMENTOS", 0}});
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        // The goods the CT-e carried, each an incoming note entered and closed before.
        int sequencial = 900;
        for (const char* chave : {kChaveSaida, kChaveEntrada, kChaveOutra})
            c.fx.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", ++sequencial}, {"CODIGO_EMPRESA", 1},
                                                {"CHAVE_ACESSO_NFE", chave}, {"SITUACAO", "F"}});
        CTeTeste cte;
        cte.infNFe = {kChaveSaida, kChaveEntrada, kChaveOutra};
        c.abreNoDialogo(Perfil::V3N, cte.xml(), [&](TF_Mapeamento& f) {
            ASSERT_EQ(f.RxMemoryDocRelacionados->RecordCount(), 3);
            CenarioItens::mapeia(f, 1, {{"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"},
                                        {"IpiPara", "050"}, {"CofinsPara", "50"}});
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
            EXPECT_EQ(c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS").asDouble(), escritos);
        }, categoria, true);
    }
}

// The NF-e 3.10 screen reads its category at the first commit only: the clerk commits category 4,
// which relates documents, then types 5, which does not, and saves. The row of 4 stays in use, and
// it writes the reference while the note is stored under 5.
TEST(XmlImportDocumentos, TheCategoryRowInUseDecidesOverTheStoredCategory) {
    CenarioDocumentos c;
    c.abreNoDialogo(Perfil::V2N, CenarioDocumentos::conhecimento({kChaveSaida}, false), [&](TF_Mapeamento& f) {
        CenarioDocumentos::mapeiaFrete(f);
        ui::user::type(f, "edt_CategoriaEntrada", "5");
        ui::user::key(f, "Tab");
        EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        ASSERT_EQ(CenarioGravacao::grava(f), std::nullopt);
        EXPECT_EQ(c.s().scalar("SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE"
                               " SEQUENCIAL_NOTA_ENTRADA = :N",
                               {{"N", f.SequencialNotaEntrada}})
                      .asInt(),
                  5);
        EXPECT_EQ(escritos(c.s(), f.SequencialNotaEntrada).size(), 1u);
    }, 4, true);
}

// The current NF-e 4.00 screen draws a CT-e reference whose incoming note it did not find in red, as
// the clerk sees the screen, and the panel under the grid tells why. An NF-e reads no references and
// draws none.
TEST(XmlImportDocumentos, ACteReferenceWhoseIncomingNoteIsMissingIsDrawnInRed) {
    constexpr const char* kChaveSemNota = "51251211222333000181550010000005551000005556";
    for (const char* especie : {"CTE", "NFE"}) {
        SCOPED_TRACE(especie);
        const bool cte = std::string(especie) == "CTE";
        CenarioDocumentos c;
        const std::string xml =
            cte ? CenarioDocumentos::conhecimento({kChaveSaida, kChaveSemNota}, false) : nfe({item(10, "100.00")});
        c.abreNoDialogo(Perfil::V3N, xml, [&](TF_Mapeamento& f) {
            EXPECT_FALSE(f.pnlDocRefNaoEncontrado->Visible()) << "hidden as the screen shows";
            ui::console::screenOf(f, 0);  // the screen as the clerk sees it, its grids painted
            const ui::DBGrid& g = *f.cxGridDocRelacionados;
            if (cte) {
                ASSERT_EQ(f.RxMemoryDocRelacionados->RecordCount(), 2);
                EXPECT_NE(g.CellStyle(1, 0).Font.color, ui::clRed) << "its note is in";
                EXPECT_EQ(g.CellStyle(2, 0).Font.color, ui::clRed);
            } else {
                EXPECT_TRUE(f.RxMemoryDocRelacionados->IsEmpty());
            }
            EXPECT_EQ(f.pnlDocRefNaoEncontrado->Visible(), cte);
            EXPECT_EQ(f.pnlDocRefNaoEncontrado->Caption(),
                      "Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada");
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
        }, 0, cte);
    }
}
