// The TX2 row writer, the batch number and the generated queries' key order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "edoc/tx2/ConsultasTX2.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/Query.h"
#include "tests/edoc/CenarioEdoc.h"

using namespace edoctest;
using namespace edoc::tx2;

namespace {

// Checks how a query row turns into KEY=value lines, how the batch number opens a batch, that each
// query of consultasTX2 returns its columns in the declared key order, and that the generator
// script refuses a table with two keys swapped. linhas() opens the given SQL and passes the open
// query to adicionarTagsTX2, binding :V only when the text contains it. The tests that touch the
// database build a CenarioEdoc first, and linhas() relies on that.
LinhasTX2 linhas(const std::string& sql, const std::string& valor = "") {
    data::Query q("Q");
    q.SQL().Add(sql);
    if (sql.find(":V") != std::string::npos) q.ParamByName("V").SetAsString(valor);
    q.Open();
    LinhasTX2 l;
    adicionarTagsTX2(l, q);
    return l;
}

struct Caso {
    const char* nome;
    const char* sql;
    const char* valor;
    LinhasTX2 esperadas;
};

}  // namespace

TEST(EscritorTX2, ColunasNulosEDobras) {
    CenarioEdoc c;
    // The last column of a row is not written, which is why the cases end in a filler such as K
    // and the one-column case gives no line. A null column gives no line either, but a single
    // blank gives "A=" with an empty value. Breaks and the blanks around them fold into one space
    // and the ends are trimmed: "a\n  b " becomes "a b". An unquoted alias comes out in upper
    // case, a quoted one keeps its case.
    const Caso casos[] = {
        {"uma coluna", "SELECT 35 cUF_B02 FROM DUAL", "", {}},
        {"duas colunas", "SELECT 35 cUF_B02, 9 id_nota FROM DUAL", "", {"CUF_B02=35"}},
        {"a ultima nunca", "SELECT 1 A, 2 B, 3 C FROM DUAL", "", {"A=1", "B=2"}},
        {"nulo", "SELECT NULL A, 2 B, 9 K FROM DUAL", "", {"B=2"}},
        {"um branco", "SELECT ' ' A, 9 K FROM DUAL", "", {"A="}},
        {"quebras", "SELECT :V A, 9 K FROM DUAL", "a\n  b ", {"A=a b"}},
        {"crlf", "SELECT :V A, 9 K FROM DUAL", "  x\r\ny\r\n", {"A=x y"}},
        {"apelido entre aspas", "SELECT 1 \"EmailCCo\", 9 K FROM DUAL", "", {"EmailCCo=1"}},
    };
    for (const Caso& k : casos) EXPECT_EQ(linhas(k.sql, k.valor), k.esperadas) << k.nome;
}

TEST(EscritorTX2, ValorDeUmaLinhaNaoAbreOutra) {
    EXPECT_EQ(linhaTX2("Assunto", "x\r\nSALVAR"), "Assunto=x SALVAR");
}

TEST(EscritorTX2, LoteComNumeroInteiroEDocumentos) {
    CenarioEdoc c;
    // With the counter at 6 the next number is 7, written as "NumLote=7" without decimals.
    c.s().execute("UPDATE SEQUENCES SET LAST_NUMBER = 6 WHERE UPPER(SEQUENCE_NAME) = 'KORVA_NFE.SQ_NUMERO_LOTE'");
    LinhasTX2 lote;
    EXPECT_EQ(gerarNumeroLoteNFe(lote), 7);
    lote.push_back(marcadorTX2::FORMATO);
    for (const char* d : {"1", "2"}) {
        lote.push_back(marcadorTX2::INCLUIR);
        lote.push_back(linhaTX2("nNF_B08", d));
        lote.push_back(marcadorTX2::SALVAR);
    }
    EXPECT_EQ(lote, (LinhasTX2{"NumLote=7", "Formato=tx2", "INCLUIR", "nNF_B08=1", "SALVAR", "INCLUIR", "nNF_B08=2",
                               "SALVAR"}));
}

TEST(ConsultasTX2, CadaConsultaTerminaNaChaveEAbre) {
    CenarioEdoc c;
    ASSERT_EQ(consultasTX2().size(), 18u);
    for (const ConsultaTX2& k : consultasTX2()) {
        data::Query q(k.nome);
        q.SQL().Add(k.sql);
        // Zero in each parameter is enough, because the test compares column names and does not
        // need a row.
        for (int i = 0; i < q.ParamCount(); ++i) q.GetParams()[i].SetValue(data::Variant(0));
        ASSERT_NO_THROW(q.Open()) << k.nome;
        ASSERT_EQ(q.FieldCount(), static_cast<int>(k.chaves.size())) << k.nome;
        for (int i = 0; i < q.FieldCount(); ++i) {
            std::string esperado = k.chaves[i];
            // Aliases come back in upper case while the declared keys have mixed case. The cast to
            // unsigned char is needed because toupper is undefined for negative char values.
            for (char& ch : esperado) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_EQ(q.Fields(i).FieldName(), esperado) << k.nome;
        }
    }
}

// The generator refuses a table whose keys leave the layout's order.
TEST(ConsultasTX2, GeradorRecusaChavesForaDeOrdem) {
    namespace fs = std::filesystem;
    const fs::path fonte = fs::path(ZV_SOURCE_DIR) / "edoc/tx2/tables";
    const fs::path pasta = fs::temp_directory_path() / "zv_tx2_gen_test";
    fs::create_directories(pasta);
    std::ifstream in(fonte / "nfe_obscont.tsv");
    std::stringstream texto;
    texto << in.rdbuf();
    std::string t = texto.str();
    const auto a = t.find("xCampo_Z05");
    const auto b = t.find("xTexto_Z06");
    ASSERT_NE(a, std::string::npos);
    // Both names have ten characters, so replacing the later one leaves the position of the
    // earlier one valid.
    t.replace(b, 10, "xCampo_Z05");
    t.replace(a, 10, "xTexto_Z06");
    std::ofstream(pasta / "nfe_obscont.tsv") << t;
    // Runs the script in check mode over the real tables, changing only the last one. The run with
    // the untouched table must give 0 first; that shows the other tables pass, so the failure of
    // the second run comes from the swapped keys.
    auto roda = [&](const fs::path& obs) {
        std::string cmd = "/usr/bin/python3 " + (fs::path(ZV_SOURCE_DIR) / "scripts/gen/tx2_gen.py").string() +
                          " --check " + (fonte / "cst.tsv").string();
        for (const char* p : {"header", "item", "di", "ref", "cobranca", "exportacao"})
            cmd += " " + (fonte / (std::string("nfe_") + p + ".tsv")).string();
        return std::system((cmd + " " + obs.string() + " 2>/dev/null").c_str());
    };
    EXPECT_EQ(roda(fonte / "nfe_obscont.tsv"), 0);
    EXPECT_NE(roda(pasta / "nfe_obscont.tsv"), 0);
    fs::remove_all(pasta);
}
