// The profiles' memory tables as generated from their field tables: counts, order, sizes, formats, and
// a text cut to its field's size where a memory table asks for it (and kept whole by a query).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CenarioMapeamento.h"
#include "platform/data/Query.h"
#include "xmlimport/engine/CamposPerfil.h"

using namespace xmlimport_teste;

namespace {

std::vector<std::string> nomes(const data::DataSet& t) { return t.FieldNames(); }

// Each profile's tables are counted against its own row of numbers, so adding or removing a field
// means changing the matching number here too. The 57, 56 and 10 of V3N are its item, auxiliary
// and title tables.
TEST(XmlImportCampos, EachProfileHasItsTablesWithTheStatedFieldCounts) {
    Cenario c;
    struct Caso {
        Perfil perfil;
        int itens, aux, titulos;
        bool distribuicao, ordens, boletins;
    };
    // The three flags nest: a profile with boletins also has ordens and distribuicao, and V1 has
    // none of them.
    for (const Caso& k : {Caso{Perfil::V3N, 57, 56, 10, true, true, true}, Caso{Perfil::V3, 54, 52, 7, true, true, false},
                          Caso{Perfil::V2N, 48, 48, 7, true, true, false}, Caso{Perfil::V2, 45, 44, 7, true, true, false},
                          Caso{Perfil::V1, 40, 40, 7, false, false, false}}) {
        SCOPED_TRACE(DadosPerfil(k.perfil).sigla);
        auto f = c.cria(k.perfil);
        for (data::MemTable* t : {f->RxMemoryData, f->RxMemoryDataAux, f->RxMTitulos}) t->Open();
        EXPECT_EQ(f->RxMemoryData->FieldCount(), k.itens);
        EXPECT_EQ(f->RxMemoryDataAux->FieldCount(), k.aux);
        EXPECT_EQ(f->RxMTitulos->FieldCount(), k.titulos);
        // A profile that lacks one of these tables holds a null pointer, not an empty table, so
        // code shared by the profiles must test the pointer before using it.
        EXPECT_EQ(f->RxMDistribuicaoCusto != nullptr, k.distribuicao);
        EXPECT_EQ(f->RxMDistribuicaoCustoAux != nullptr, k.distribuicao);
        EXPECT_EQ(f->GBDistribuicao != nullptr, k.distribuicao);
        EXPECT_EQ(f->RxMemoryOrdemCompra != nullptr, k.ordens);
        EXPECT_EQ(f->RxMemoryBO != nullptr, k.boletins);
        EXPECT_EQ(f->RxMemoryOcAnimais != nullptr, k.boletins);
        // Unlike the tables above, this one is expected in all five profiles. ASSERT leaves the
        // whole test, so a failure here also skips the profiles still to come.
        ASSERT_NE(f->RxMemoryDocRelacionados, nullptr);
    }
}

TEST(XmlImportCampos, TheNfe310FirstGenerationItemTableHasItsFortyFiveFieldsInOrder) {
    Cenario c;
    auto f = c.cria(Perfil::V2);
    f->RxMemoryData->Open();
    const std::vector<std::string> esperado = {
        "ProdutoDe", "ProdutoPara", "ProdutoDescricao", "ProdutoQtde", "ProdutoUnitario", "ProdutoValor", "CfopDe",
        "AgruparMaterial", "CfopPara", "IcmsDe", "IcmsPara", "IpiDe", "IpiPara", "CofinsDe", "CofinsPara",
        "AliquotaIPI", "AliquotaIcms", "ReducaoIcms", "AliquotaPis", "AliquotaCofins", "BaseCalculoIcms",
        "BaseCalculoIcmsST", "AliquotaIcmsST", "ValorIcmsST", "BaseCalculoIPI", "ValorIPI", "BaseCalculoPIS",
        "BaseCalculoCofins", "ValorPIS", "ValorCofins", "DescontoItem", "ValorFrete", "DespesasAcessorias",
        "ValorIcms", "UnidadeMedida", "DescricaoProdutoPara", "UnidadeMaterial", "FatorConversao",
        "QuantidadeConvertida", "CodigoAlmoxarifado", "AplicacaoDireta", "id_item", "ProdutoValorLiquido",
        "QuantidadeCompra", "UnidadeEstoque"};
    // Comparing whole lists pins the order as well as the names: a field moved within the table
    // fails here even though the count stays 45.
    EXPECT_EQ(nomes(*f->RxMemoryData), esperado);
    const data::Field& desc = f->RxMemoryData->FieldByName("ProdutoDescricao");
    EXPECT_EQ(desc.Size(), 40);
    EXPECT_EQ(f->RxMemoryData->FieldByName("DescricaoProdutoPara").Size(), 60);
    EXPECT_EQ(f->RxMemoryData->FieldByName("CfopDe").Size(), 20) << "texts without a size hold 20 characters";
    EXPECT_EQ(f->RxMemoryData->FieldByName("AplicacaoDireta").DataType(), data::FieldType::Integer);
}

TEST(XmlImportCampos, TheFirstGenerationNfe400AuxiliaryTableLeavesOutTheGroupingAndTheRemittance) {
    Cenario c;
    auto f = c.cria(Perfil::V3);
    f->RxMemoryDataAux->Open();
    EXPECT_EQ(f->RxMemoryDataAux->FindField("AgruparMaterial"), nullptr);
    EXPECT_EQ(f->RxMemoryDataAux->FindField("NotaRemessa"), nullptr);
    // ASSERT comes before the FieldByName below, so a missing field is reported here first. The
    // description is 40 characters wide in this table, against 60 in the V2 item table.
    ASSERT_NE(f->RxMemoryDataAux->FindField("SequencialNotaSaida"), nullptr);
    EXPECT_EQ(f->RxMemoryDataAux->FieldByName("DescricaoProdutoPara").Size(), 40);
    // The auxiliary copy keeps no handler of the item table.
    EXPECT_FALSE(f->RxMemoryDataAux->FieldByName("CfopPara").OnValidate);
    EXPECT_TRUE(f->RxMemoryData->FieldByName("CfopPara").OnValidate);
}

// Writes eight characters into the instalment number and reads them back from three kinds of data
// set, to show that the cut depends on the table and not on the field's size alone.
TEST(XmlImportCampos, AnInstalmentNumberKeepsSevenCharactersWhereAQueryKeepsEight) {
    Cenario c;
    auto f = c.cria(Perfil::V3N);
    data::MemTable& t = *f->RxMTitulos;
    t.Open();
    t.Append();
    t.FieldByName("NumeroDuplicata").SetAsString("12345678");
    t.FieldByName("RazaoSocial").SetAsString("AÇOUGUE");
    t.Post();
    EXPECT_EQ(t.FieldByName("NumeroDuplicata").AsString(), "1234567");
    t.Edit();
    // Cut by characters: a two-byte letter is kept whole or not at all.
    t.FieldByName("NumeroDuplicata").SetAsString("ÇÇÇÇÇÇÇÇ");
    t.Post();
    // Eight Ç take sixteen bytes in UTF-8. A cut at seven bytes would keep three letters and half
    // of the fourth; counting characters keeps seven whole letters, fourteen bytes.
    EXPECT_EQ(t.FieldByName("NumeroDuplicata").AsString(), "ÇÇÇÇÇÇÇ");
    EXPECT_EQ(t.FieldByName("RazaoSocial").AsString(), "AÇOUGUE");

    // A memory table that does not ask for it keeps the text whole, as every query does.
    data::MemTable inteira("inteira");
    // The field is declared with size 7, yet all eight characters come back: a declared size does
    // not shorten the text by itself.
    inteira.AddFieldDef("NumeroDuplicata", data::FieldType::String, 7);
    inteira.Open();
    inteira.Append();
    inteira.FieldByName("NumeroDuplicata").SetAsString("12345678");
    EXPECT_EQ(inteira.FieldByName("NumeroDuplicata").AsString(), "12345678");

    data::Query q("q");
    q.SQL().SetText("SELECT SERIE FROM KORVA_MAT.NOTA_ENTRADA");
    q.CachedUpdates = true;
    q.Open();
    q.Append();
    q.FieldByName("SERIE").SetAsString("12345678");
    EXPECT_EQ(q.FieldByName("SERIE").AsString(), "12345678");
    // The appended row is never posted, so cancelling drops it and the invoice table gets nothing
    // from this test.
    q.Cancel();
}

// The formats are Brazilian: a dot groups thousands and a comma starts the decimals. So "120,000"
// is one hundred and twenty with three decimals, while ProdutoQtde shows 1500 with two, as
// "1.500,00".
TEST(XmlImportCampos, ValuesShowThroughTheirDisplayFormats) {
    Cenario c;
    auto f = c.cria(Perfil::V3N);
    f->RxMTitulos->Open();
    f->RxMTitulos->Append();
    f->RxMTitulos->FieldByName("Valor").SetAsFloat(1234.5);
    EXPECT_EQ(f->RxMTitulos->FieldByName("Valor").DisplayText(), "1.234,50");
    f->RxMTitulos->Cancel();
    f->RxMemoryData->Open();
    f->RxMemoryData->Append();
    f->RxMemoryData->FieldByName("QuantidadeConvertida").SetAsFloat(120);
    EXPECT_EQ(f->RxMemoryData->FieldByName("QuantidadeConvertida").DisplayText(), "120,000");
    f->RxMemoryData->FieldByName("ProdutoQtde").SetAsFloat(1500);
    EXPECT_EQ(f->RxMemoryData->FieldByName("ProdutoQtde").DisplayText(), "1.500,00");
    f->RxMemoryData->Cancel();
}

// Checks the item grid through its column and band lists: how many columns, which bands come first
// and last, and whether "ICMS ST" is among them, which holds for V3N and V3 only.
TEST(XmlImportCampos, TheItemGridHasTheProfilesBandsAndTheRetainedStBandOnlyInTheNfe400Screens) {
    Cenario c;
    struct Caso {
        Perfil perfil;
        std::size_t colunas;
        bool st;
    };
    for (const Caso& k : {Caso{Perfil::V3N, 37, true}, Caso{Perfil::V3, 36, true}, Caso{Perfil::V2N, 29, false},
                          Caso{Perfil::V2, 29, false}, Caso{Perfil::V1, 21, false}}) {
        SCOPED_TRACE(DadosPerfil(k.perfil).sigla);
        auto f = c.cria(k.perfil);
        EXPECT_EQ(f->cxGrid1->Columns.size(), k.colunas);
        const auto& b = f->cxGrid1->Bands;
        EXPECT_EQ(std::find(b.begin(), b.end(), "ICMS ST") != b.end(), k.st);
        EXPECT_EQ(b.front(), "Itens");
        EXPECT_EQ(b.back(), "PIS/COFINS");
        // Every PARA code column has its look-up button; the supplier's side is read-only.
        for (auto [campo, banda] : {std::pair{"ProdutoPara", "Material"}, std::pair{"CfopPara", "CFOP"},
                                    std::pair{"IcmsPara", "ICMS"}, std::pair{"IpiPara", "IPI"},
                                    std::pair{"CofinsPara", "PIS/COFINS"}}) {
            const int i = coluna(*f->cxGrid1, campo);
            // The index is checked before it is cast to size_t: a negative one would turn into a
            // huge number and read outside the column list.
            ASSERT_GE(i, 0) << campo;
            const ui::GridColumn& col = f->cxGrid1->Columns[size_t(i)];
            EXPECT_TRUE(col.EditButton) << campo;
            EXPECT_EQ(col.Caption, std::string(campo) == "ProdutoPara" ? "Código" : "PARA");
            // Four of the five columns share the caption "PARA", so the band is what tells them
            // apart. BandIndex is a position in Bands, so a band inserted in front shifts the
            // indexes after it.
            EXPECT_EQ(b[size_t(col.BandIndex)], banda) << campo;
        }
        EXPECT_TRUE(f->cxGrid1->Columns[size_t(coluna(*f->cxGrid1, "ProdutoDe"))].ReadOnly);
    }
}

// The generator refuses a table whose stated count does not match, so the build fails.
TEST(XmlImportCampos, TheGeneratorFailsOnAWrongFieldCount) {
    namespace fs = std::filesystem;
    // mkdtemp writes the generated name over the six X's, so the template must be a writable
    // string. Each run gets a directory of its own.
    std::string modelo = (fs::temp_directory_path() / "memtables-XXXXXX").string();
    const fs::path dir = mkdtemp(modelo.data());
    const fs::path campos = fs::path(ZV_SOURCE_DIR) / "xmlimport/engine/campos";
    std::ifstream in(campos / "v2.tsv");
    std::stringstream texto;
    texto << in.rdbuf();
    std::string v2 = texto.str();
    // The 23 characters replaced are exactly the searched header, so only 45 becomes 44 and the
    // field rows stay as they were. If the header in v2.tsv changes, find returns npos and replace
    // throws, so this text must follow it.
    v2.replace(v2.find("%tabela RxMemoryData 45"), 23, "%tabela RxMemoryData 44");
    // The stream is a temporary that closes at the end of this statement, so the table is fully on
    // disk before the generator reads it.
    std::ofstream(dir / "v2.tsv") << v2;
    // Runs the generator on all five tables in the order v3n, v3, v2, v2n, v1, with only the V2
    // path varying. Its output goes under the temporary directory.
    auto roda = [&](const fs::path& tabelaV2) {
        std::string cmd = std::string(ZV_PYTHON) + " " + ZV_SOURCE_DIR + "/scripts/gen/memtables.py " +
                          (dir / "out").string();
        for (const char* p : {"v3n", "v3"}) cmd += " " + (campos / (std::string(p) + ".tsv")).string();
        cmd += " " + tabelaV2.string();
        for (const char* p : {"v2n", "v1"}) cmd += " " + (campos / (std::string(p) + ".tsv")).string();
        return std::system((cmd + " 2>" + (dir / "log").string()).c_str());
    };
    EXPECT_NE(roda(dir / "v2.tsv"), 0);
    // Read before the second run, because each run overwrites the same log.
    std::ifstream log(dir / "log");
    std::stringstream erro;
    erro << log.rdbuf();
    // A non-zero status could also come from a missing interpreter or a wrong path; the message
    // shows that the count check is what stopped the generator.
    EXPECT_NE(erro.str().find("V2.RxMemoryData has 45 fields, the table states 44"), std::string::npos) << erro.str();
    // The same command with the unchanged table must succeed, which ties the failure above to the
    // altered count.
    EXPECT_EQ(roda(campos / "v2.tsv"), 0);
    fs::remove_all(dir);
}

}  // namespace
