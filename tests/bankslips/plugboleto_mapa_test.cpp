// The slip-registration JSON map: the keys of a slip, the values by type and field kind, the
// observation's message lines, the print request and the body's Windows-1252 form.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlugBoletoTeste.h"
#include "bankslips/registration/U_MapeamentoDadosPlugBoleto.h"
#include "platform/net/Json.h"
#include "platform/sys/CodePage1252.h"

using namespace bankslips::registration;
using bankslips::teste::CenarioPlugBoleto;

namespace {

net::Json Parse(const std::string& t) { return net::parseJson(t); }

class MapaPlugBoleto : public testing::Test {
protected:
    CenarioPlugBoleto c;

    // The slips of the titles as the service would read them.
    net::Json Boletos() { return Parse(sys::DecodeWindows1252(CorpoWindows1252(MontaJSONBoletos(&c.titulos, MapaBoletosPlugBoleto(), c.obs)))); }
    // Rebuilds the whole array on each call, so edits to the titles or to the observation between
    // two calls are seen. It needs at least one title in the data set.
    net::Json Primeiro() { return Boletos().at(0); }
};

TEST_F(MapaPlugBoleto, MapasTemSuasEntradasEmOrdem) {
    const TMapaJSON& m = MapaBoletosPlugBoleto();
    // Positions matter here because the entries also fix the order of the keys in a slip. An entry
    // inserted in the middle shifts the ones after it and breaks these checks.
    ASSERT_EQ(m.size(), 58u);
    EXPECT_EQ(m[0].NomeColunaAPI, "TituloLocalPagamento");
    EXPECT_EQ(m[22].NomeColunaAPI, "TituloValor");
    EXPECT_EQ(m[22].TipoDoCampoJSON, TJSONTipoCampo::tpMoney);
    // This entry names no column, so its key can only ever carry the default of its type.
    EXPECT_EQ(m[25].NomeColunaDataSet, "");
    EXPECT_EQ(m[57].NomeColunaAPI, "TituloTipoCobranca");
    ASSERT_EQ(MapaImpressaoPlugBoleto().size(), 1u);
    EXPECT_EQ(MapaImpressaoPlugBoleto()[0].NomeColunaDataSet, "TIPO_IMPRESSAO_PLUGBOLETO");
}

TEST_F(MapaPlugBoleto, LinhaSemColunasDaTodasAsChavesComOPadrao) {
    c.Titulo(100, "123", "ÁGUA Água água DO VALE ÁGIL");
    const std::string texto = MontaJSONBoletos(&c.titulos, MapaBoletosPlugBoleto(), c.obs);
    // An ordered object keeps the keys as they were written. The usual JSON object of this library
    // sorts them by name, which would hide a wrong order from the loop below.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(texto);
    ASSERT_EQ(j.size(), 1u);
    const auto& b = j[0];
    // All 58 keys, in map order, whatever the data set lacks.
    std::vector<std::string> chaves;
    for (auto it = b.begin(); it != b.end(); ++it) chaves.push_back(it.key());
    ASSERT_EQ(chaves.size(), 58u);
    for (std::size_t i = 0; i < 58; ++i) EXPECT_EQ(chaves[i], MapaBoletosPlugBoleto()[i].NomeColunaAPI) << i;
    EXPECT_EQ(b["TituloLocalPagamento"], "");
    EXPECT_EQ(b["TituloCodDesconto"], "");
    EXPECT_EQ(b["SacadoNome"], "AGUA Agua água DO VALE AGIL");  // every capital "Á", nothing else
    // An amount of 1234.5 travels as text with a point for thousands, a comma for decimals and two
    // decimal places, not as a JSON number.
    EXPECT_EQ(b["TituloValor"], "1.234,50");
    EXPECT_EQ(b["TituloDataVencimento"], "10/01/2027");  // the short date text
    EXPECT_EQ(b["TituloNossoNumero"], "123");
    EXPECT_EQ(b["CedenteContaCodigoBanco"], "341");
    // Building the slips walks the data set to its end and doesn't restore the position, so a
    // caller that needs a row afterwards must move back to it first.
    EXPECT_EQ(c.titulos.Eof(), true);  // left at its end
    // Without a data set the result is an empty string, not an empty array, so it isn't parseable
    // JSON.
    EXPECT_EQ(MontaJSONBoletos(nullptr, MapaBoletosPlugBoleto(), c.obs), "");
}

TEST_F(MapaPlugBoleto, ValoresPorTipoEPorClasseDeCampo) {
    data::MemTable m;
    m.AddFieldDef("F", data::FieldType::Float);
    m.AddFieldDef("I", data::FieldType::Integer);
    m.AddFieldDef("S", data::FieldType::String, 10);
    m.AddFieldDef("B", data::FieldType::Boolean);
    m.AddFieldDef("D", data::FieldType::DateTime);
    // This field is never given a value below. It stands for an empty date, which must come out as
    // null and not as some zero date.
    m.AddFieldDef("N", data::FieldType::Date);
    m.CreateDataSet();
    m.Append();
    m.FieldByName("F").SetAsFloat(1234.5);
    m.FieldByName("I").SetAsInteger(7);
    m.FieldByName("S").SetAsString("x");
    m.FieldByName("B").SetAsBoolean(true);
    m.FieldByName("D").SetAsDateTime(data::DateTime{shell::CodificaDataHora(2026, 12, 14, 17, 5, 9, 123)});
    m.Post();
    using T = TJSONTipoCampo;
    struct Caso {
        TMapaJSON mapa;
        const char* esperado;
    };
    // All cases read the same row, and the full text is compared, so quotes, key order and absent
    // keys count. The value 1234.5 gives "1.234,50" as money and "1234,5" as numeric, both quoted,
    // while the integer 7 stays a bare number. In the last case "f" and "F" name the same column,
    // so column names are matched without regard to case and the second entry adds no key.
    const std::vector<Caso> casos = {
        // Money only from a floating field; the other kinds add no key.
        {{{"F", "money", T::tpMoney}, {"I", "moneyInt", T::tpMoney}, {"S", "moneyText", T::tpMoney}},
         R"({"money":"1.234,50"})"},
        // Numeric: a floating field as its text, an integer field as a number, nothing else.
        {{{"F", "numF", T::tpNumeric}, {"I", "numI", T::tpNumeric}, {"S", "numS", T::tpNumeric}},
         R"({"numF":"1234,5","numI":7})"},
        {{{"I", "int", T::tpInteger}, {"B", "bool", T::tpBoolean}, {"D", "date", T::tpDate}, {"N", "blank", T::tpDate}},
         R"({"int":7,"bool":true,"date":"14-12-2026","blank":null})"},
        {{{"D", "stamp", T::tpDateTime}, {"N", "blank", T::tpDateTime}, {"S", "s", T::tpString}},
         R"({"stamp":"14-12-2026T17:05:09.123","blank":null,"s":"x"})"},
        // Columns the data set lacks, or none named: the type's default.
        {{{"X", "s", T::tpString}, {"X", "b", T::tpBoolean}, {"X", "d", T::tpDate}, {"X", "t", T::tpDateTime},
          {"X", "n", T::tpNumeric}, {"X", "i", T::tpInteger}, {"", "m", T::tpMoney}},
         R"({"s":"","b":false,"d":null,"t":null,"n":0,"i":0,"m":0})"},
        // A column mapped twice: the first entry decides the key and the type.
        {{{"f", "primeira", T::tpMoney}, {"F", "segunda", T::tpNumeric}}, R"({"primeira":"1.234,50"})"},
    };
    for (const Caso& k : casos) EXPECT_EQ(ObjetoDaLinha(m, k.mapa).dump(), k.esperado);
}

TEST_F(MapaPlugBoleto, LinhasDaObservacao) {
    struct Caso {
        const char* nome;
        std::string obs;
        double abatimento;
        std::vector<std::pair<std::string, std::string>> linhas;
    };
    const std::string longa(80, 'a');
    // The text is cut after each full stop, and the stop stays with its sentence. Whatever follows
    // the last stop is dropped, so a text without one gives no line. Accents are removed, spaces
    // around a sentence go, and a line break vanishes without leaving a space. A sentence of 80
    // letters is cut to 70, losing its stop as well, and the ninth sentence is discarded. An
    // abatement of 0 erases its marker; 150 replaces it with a whole phrase.
    const std::vector<Caso> casos = {
        {"frase e multa", "Não receber após o vencimento. Multa de <valor_multa>", 0,
         {{"TituloMensagem01", "Nao receber apos o vencimento."}}},
        {"sem ponto", "Multa de <valor_multa> ao dia", 0, {}},
        {"frase longa", longa + ". Segunda.", 0,
         {{"TituloMensagem01", std::string(70, 'a')}, {"TituloMensagem02", "Segunda."}}},
        {"quebra de linha", "Pagar em\r\ndia. ", 0, {{"TituloMensagem01", "Pagar emdia."}}},
        {"abatimento zero", "A<valor abatimento>. ", 0, {{"TituloMensagem01", "A."}}},
        {"abatimento", "A<valor abatimento>. ", 150, {{"TituloMensagem01", "A Conceder Abatimento de R$150,00 sobre o Valor do Titulo."}}},
        {"nove frases", "1.2.3.4.5.6.7.8.9.", 0,
         {{"TituloMensagem01", "1."}, {"TituloMensagem02", "2."}, {"TituloMensagem03", "3."}, {"TituloMensagem04", "4."},
          {"TituloMensagem05", "5."}, {"TituloMensagem06", "6."}, {"TituloMensagem07", "7."}, {"TituloMensagem08", "8."}}},
        {"vazia", "   ", 0, {}},
    };
    c.Titulo(100, "123");
    for (const Caso& k : casos) {
        c.Observacao(k.obs);
        // The previous pass left the data set at its end, so it must return to the row before
        // editing.
        c.titulos.First();
        c.titulos.Edit();
        c.titulos.FieldByName("DESCONTO_ABATIMENTO").SetAsFloat(k.abatimento);
        c.titulos.Post();
        const net::Json b = Primeiro();
        std::vector<std::pair<std::string, std::string>> achadas;
        for (auto it = b.begin(); it != b.end(); ++it)
            if (it.key().rfind("TituloMensagem", 0) == 0) achadas.emplace_back(it.key(), it.value().get<std::string>());
        // Sorting makes the comparison independent of key order. The line numbers have two digits,
        // so alphabetical order is also numerical order. A case without sentences expects no such
        // key at all, not empty ones.
        std::sort(achadas.begin(), achadas.end());
        EXPECT_EQ(achadas, k.linhas) << k.nome;
    }
}

TEST_F(MapaPlugBoleto, MarcadoresDasConsultas) {
    c.Titulo(100, "123");
    // The two codes are written straight to the title's database row after the title was set up,
    // and they must show in the message lines.
    c.s().execute("UPDATE KORVA_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = 77, CODIGO_REPRESENTANTE = 5 WHERE SEQUENCIAL_TITULO_RECEBER = 100");
    c.Observacao("Cliente <codigo cliente> agente <codigo agente>. Nota <numero nota>.");
    const net::Json b = Primeiro();
    EXPECT_EQ(b["TituloMensagem01"], "Cliente 77 agente 5.");
    EXPECT_EQ(b["TituloMensagem02"], "Nota .");  // no invoice linked
}

TEST_F(MapaPlugBoleto, PedidoDeImpressaoSemTipo) {
    c.Titulo(100, "123");
    c.titulos.First();
    // The row has no print type column, so the type falls back to 0.
    EXPECT_EQ(MontaJSONImpressao(c.titulos, MapaImpressaoPlugBoleto(), {"Xy12"}), R"({"TipoImpressao":0,"Boletos":["Xy12"]})");
    data::MemTable m;
    m.AddFieldDef("TIPO_IMPRESSAO_PLUGBOLETO", data::FieldType::Integer);
    m.CreateDataSet();
    m.Append();
    m.FieldByName("TIPO_IMPRESSAO_PLUGBOLETO").SetAsInteger(2);
    m.Post();
    // With the column present its value 2 is used. A double quote inside an identifier is removed,
    // not escaped: b"c is sent as bc.
    EXPECT_EQ(MontaJSONImpressao(m, MapaImpressaoPlugBoleto(), {"a", "b\"c"}), R"({"TipoImpressao":2,"Boletos":["a","bc"]})");
}

TEST_F(MapaPlugBoleto, CorpoEmWindows1252MantemEscapesQueMudariamOJSON) {
    const std::string nome = "JOSÉ ÇÃO \"X\" ŁÓDŹ \\u0041\n";
    const std::string ascii = ObjetoJSON{{"n", nome}}.dump(-1, ' ', true);
    const std::string corpo = CorpoWindows1252(ascii);
    EXPECT_EQ(corpo, "{\"n\":\"JOS\xC9 \xC7\xC3O \\\"X\\\" \\u0141\xD3" "D\\u0179 \\\\u0041\\n\"}");
    EXPECT_EQ(Parse(sys::DecodeWindows1252(corpo))["n"], nome);
    // Escapes of controls, quotes and backslashes stay as they are.
    EXPECT_EQ(CorpoWindows1252(R"("\u0022\u005c\u0001\u0080\u20ac\ud83d\ude00")"), "\"\\u0022\\u005c\\u0001\\u0080\x80\\ud83d\\ude00\"");
}

}  // namespace
