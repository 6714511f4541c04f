#pragma once
// The freight documents of a carrier the company buys from, as the Multi CTe tab and the inbox meet
// them: the two sample CT-e (3.00 and 4.00) with the keys of the NF-e each carried, the document as the
// carrier sends it, the freight material the categories' learned components map to, and the tab's rows
// filled from the documents as the freight integration fills them.
#include <cstddef>
#include <string>
#include <vector>

#include "ImportacaoRegistrada.h"
#include "database/Fixture.h"
#include "database/FixtureImportacao.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"

namespace invoices_teste {

struct DocumentoFrete {
    const char* arquivo;
    const char* chave;
    std::vector<const char*> notas;  // the keys of the NF-e it carried, entered and closed before
};
inline const DocumentoFrete kFretes[] = {
    {"cte300_normal.xml", "51240344555666000172570010000007891000007895",
     {"51240377888999000166550010000004561000004567", "51240377888999000166550010000004571000004578"}},
    {"cte400_normal.xml", "51250344555666000172570010000007901000007901", {"51250377888999000166550010000004581000004589"}}};

// The document as its carrier sends it for a haul from MT to GO: the interstate CFOP of its route, the
// series its key carries, and billed by its invoice alone (the screens make a title of every element
// from the invoice on, so its instalments would be titles over the document's total).
inline std::string comoEmitido(std::string xml, const std::string& chave) {
    for (std::size_t a; (a = xml.find("<dup>")) != std::string::npos;) xml.erase(a, xml.find("</dup>", a) + 6 - a);
    if (const std::size_t a = xml.find("<CFOP>5353</CFOP>"); a != std::string::npos) xml.replace(a + 6, 4, "6353");
    if (const std::size_t a = xml.find("<serie>"); a != std::string::npos)
        xml.replace(a + 7, xml.find("</serie>", a) - a - 7, std::to_string(std::stoi(chave.substr(22, 3))));
    return xml;
}

// The day of the document's issue, from its `dhEmi`.
inline double emissaoDe(const std::string& xml) {
    const std::size_t a = xml.find("<dhEmi>") + 7;
    return data::EncodeDate(std::stoi(xml.substr(a, 4)), std::stoi(xml.substr(a + 5, 2)), std::stoi(xml.substr(a + 8, 2))).serial;
}

// The freight material 2797 with an active stock room and its own unit.
inline void materialDoFrete(database::Fixture& fx) {
    database::FixtureImportacao(fx).material(2797, "FRETE SOBRE COMPRAS", "UN");
    fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", 2797}, {"ATIVO", "1"}});
    fx.row("KORVA_MAT.CONVERSAO_UNIDADE",
           {{"CODIGO_MATERIAL", 2797}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}, {"UNIDADE_DEFAULT", 1}});
}

// The carrier 2796 as a supplier, the freight material, and the haul's end city (Goiânia), which the
// header's freight destination is read from.
inline void transportadoraDoFrete(database::Fixture& fx) {
    database::FixtureImportacao(fx).fornecedor(2796, "ABATEDOURO GOIANO LTDA", "44555666000172", "MT");
    materialDoFrete(fx);
    fx.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", 2796}, {"DESCRICAO", "GOIANIA"}, {"UF", "GO"}, {"CODIGO_IBGE", 5208707},
                                {"CODIGO", 5208707}, {"CODIGO_MUNICIPIO_IBGE", 5208707}});
}

// The category's learned CT-e components, each mapped to the freight material. Their PIS/COFINS code
// is 70, an acquisition without credit (tax type 2): a CT-e row carries no PIS or COFINS base, and the
// header's item check, which the NF-e 3.10 screen's average-cost refresh runs, refuses a credit code
// whose value is 0. `id` is the last row id used, advanced by each row.
inline void componentesAprendidos(database::Fixture& fx, int categoria, int& id) {
    for (const char* componente : {"FRETE", "FRETE PESO", "PEDAGIO"})
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE", {{"ID_PARAMETRO_IMPORT_XML_CTE", ++id},
                                                       {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria},
                                                       {"CODIGO_MATERIAL", 2797},
                                                       {"UNIDADE_MEDIDA", "UN"},
                                                       {"MATERIAL_DESCRICAO_DE", componente},
                                                       {"CST_ICMS", "000"},
                                                       {"CST_IPI", "49"},
                                                       {"CST_PIS_COFINS", "70"},
                                                       {"ALIQUOTA_ICMS", 12},
                                                       {"ALIQUOTA_IPI", 0},
                                                       {"ALIQUOTA_PIS", 0},
                                                       {"ALIQUOTA_COFINS", 0}});
}

// The tab's newest rows (as many as kFretes) filled from the documents as the freight integration fills
// them (the document, its key, number, series and day), the CT-e 3.00's first, and the NF-e each one
// carried entered and closed. Gives the rows' ids in kFretes' order.
inline std::vector<double> linhasDosFretes(db::Session& s, database::Fixture& fx) {
    std::vector<double> ids;
    int carregada = 2780;
    const auto linhas = s.query("SELECT ID_ITEM_MULTICTE FROM KORVA_VEN.ITEM_MULTICTE ORDER BY ID_ITEM_MULTICTE DESC");
    for (std::size_t i = 0; i < std::size(kFretes); ++i) {
        const double id = linhas.rows.at(i)[0].asDouble();
        ids.push_back(id);
        const std::string chave = kFretes[i].chave;
        const std::string xml = comoEmitido(fixtureXml(kFretes[i].arquivo), chave);
        s.execute("UPDATE KORVA_VEN.ITEM_MULTICTE SET CTE_XML = :X, CTE_CHAVE_ACESSO = :K, CTE_NUMERO = :N, CTE_SERIE = :S,"
                  " CTE_DATA_EMISSAO = :D WHERE ID_ITEM_MULTICTE = :I",
                  {{"X", xml}, {"K", chave}, {"N", std::stoi(chave.substr(25, 9))},
                   {"S", std::to_string(std::stoi(chave.substr(22, 3)))}, {"D", db::Value::dateTime(emissaoDe(xml))}, {"I", id}});
        for (const char* nota : kFretes[i].notas)
            fx.row("KORVA_MAT.NOTA_ENTRADA", {{"SEQUENCIAL_NOTA_ENTRADA", ++carregada},
                                              {"CODIGO_EMPRESA", 1},
                                              {"NOTA_ENTRADA", std::stoi(std::string(nota + 25, 9))},
                                              {"SITUACAO", "F"},
                                              {"CHAVE_ACESSO_NFE", nota}});
    }
    return ids;
}

}  // namespace invoices_teste
