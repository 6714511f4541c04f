#pragma once
// Item scenes of the mapping save over a supplier document: the fiscal catalogue of the cell rules,
// materials 10 to 60 in stock, what earlier saves of supplier 7 taught, tax groups and NF-e builders,
// and the screen opened on the document as its callers hand it over, the clerk typing the entry date
// and the category.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CenarioCategoria.h"
#include "CenarioGravacao.h"
#include "platform/ui/Actions.h"
#include "xmlimport/RegistroArea.h"

namespace xmlimport_teste {

using Celulas = std::vector<std::pair<const char*, std::string>>;

// Tax groups of a supplier item, as the document writes them.
inline std::string icms00(const std::string& base, const std::string& aliquota, const std::string& valor, const char* cst = "00") {
    return std::string("<ICMS00><orig>0</orig><CST>") + cst + "</CST><vBC>" + base + "</vBC><pICMS>" + aliquota +
           "</pICMS><vICMS>" + valor + "</vICMS></ICMS00>";
}
inline std::string icms10(const std::string& base, const std::string& aliquota, const std::string& valor,
                   const std::string& baseSt, const std::string& valorSt) {
    return "<ICMS10><orig>0</orig><CST>10</CST><vBC>" + base + "</vBC><pICMS>" + aliquota + "</pICMS><vICMS>" + valor +
           "</vICMS><vBCST>" + baseSt + "</vBCST><pICMSST>0.00</pICMSST><vICMSST>" + valorSt + "</vICMSST></ICMS10>";
}
inline std::string ipiTrib(const std::string& base, const std::string& aliquota, const std::string& valor) {
    return "<IPITrib><CST>50</CST><vBC>" + base + "</vBC><pIPI>" + aliquota + "</pIPI><vIPI>" + valor + "</vIPI></IPITrib>";
}
inline std::string pisAliq(const std::string& base, const std::string& aliquota, const std::string& valor) {
    return "<PISAliq><CST>01</CST><vBC>" + base + "</vBC><pPIS>" + aliquota + "</pPIS><vPIS>" + valor + "</vPIS></PISAliq>";
}
inline std::string cofinsAliq(const std::string& base, const std::string& aliquota, const std::string& valor) {
    return "<COFINSAliq><CST>01</CST><vBC>" + base + "</vBC><pCOFINS>" + aliquota + "</pCOFINS><vCOFINS>" + valor +
           "</vCOFINS></COFINSAliq>";
}

// One unit of the supplier's product P<material> worth `valor`, its taxes given but empty.
inline ItemTeste item(int material, const std::string& valor) {
    ItemTeste i;
    i.cProd = "P" + std::to_string(material);
    i.xProd = "ITEM " + std::to_string(material);
    i.qCom = "1.0000";
    i.vUnCom = valor;
    i.vProd = valor;
    i.icms = icms00("0.00", "0.00", "0.00");
    i.ipi = ipiTrib("0.00", "0.00", "0.00");
    i.pis = pisAliq("0.00", "0.00", "0.00");
    i.cofins = cofinsAliq("0.00", "0.00", "0.00");
    return i;
}

// An NF-e number 123 of the issuer (supplier 7 unless told) with those items, numbered in order: the
// note is worth its items, with no ST, freight, IPI, other costs or discount of its own.
inline std::string nfe(std::vector<ItemTeste> itens, const std::string& cnpj = kCnpjFornecedor, const std::vector<Dup>& dups = {}) {
    for (std::size_t n = 0; n < itens.size(); ++n) itens[n].nItem = std::to_string(n + 1);
    NFeTeste d;
    d.nNF = "123";
    d.vST = d.vFrete = d.vDesc = d.vIPI = d.vOutro = "0.00";
    d.cnpj = cnpj;
    d.cobr = !dups.empty();
    d.dups = dups;
    return nfeComItens(itens, d);
}

// The supplier's next NF-e: the same document under another access key (the acquisition takes no
// key twice).
inline std::string proximoDocumento(std::string xml) {
    const std::string chave = NFeTeste().id;
    if (const std::size_t i = xml.find(chave); i != std::string::npos)
        xml.replace(i, chave.size(), "NFe51240344555666000172550010000012351000012359");
    return xml;
}

// What earlier saves of supplier 7 under category 3 taught: nothing, its usual tax codes (and the
// unit conversions of its products), or its products P10 to P60 as materials 10 to 60 as well.
enum class Aprendido { Nada, Codigos, Tudo };

struct CenarioItens : CenarioGravacao {
    // The area whole, as the module composes it (CenarioPedidos); `arquivo` as Cenario's.
    explicit CenarioItens(Aprendido aprendido = Aprendido::Tudo, const std::string& arquivo = "")
        : CenarioGravacao(arquivo) {
        // Materials 10 and 20 come with the scenario.
        database::FixtureImportacao m(fx);
        for (int c : {30, 40, 50, 60}) m.material(c, "MATERIAL " + std::to_string(c), "KG");
        fx.row("KORVA_MAT.ALMOXARIFADO", {{"CODIGO_ALMOXARIFADO", 1}, {"NOME", "CENTRAL"}, {"CODIGO_EMPRESA", 1}});
        for (int c : {10, 20, 30, 40, 50, 60})
            fx.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", 1}, {"CODIGO_MATERIAL", c}, {"ATIVO", "1"}});
        fx.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
        for (auto [c, tipo] : std::vector<std::pair<int, const char*>>{{1102, "DE"}, {2101, "FE"}, {2102, "FE"}, {2353, "FE"}})
            fx.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", c},
                                                    {"NOME", "NATUREZA " + std::to_string(c)},
                                                    {"TIPO_NATUREZA", tipo},
                                                    {"OPERACAO", "E"}});
        // ICMS: 000 taxed, 040 exempt, 060 charged earlier by substitution, 090 other.
        for (auto [c, t, st] : std::vector<std::tuple<const char*, int, int>>{{"000", 1, 0}, {"040", 2, 0}, {"060", 3, 1},
                                                                                {"090", 3, 0}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA",
                   {{"CODIGO_SITUACAO_TRIBUTARIA", c}, {"CODIGO_TIPO_TRIBUTACAO", t}, {"SUBSTITUICAO_TRIBUTARIA", st}});
        // IPI entry codes: 000 and 050 taxed, 049 (also written 49) and 02 not.
        for (auto [c, t] : std::vector<std::pair<const char*, int>>{{"000", 1}, {"050", 1}, {"049", 2}, {"49", 2}, {"02", 2}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI",
                   {{"CODIGO_SITUACAO_IPI", c}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", t}});
        // PIS/COFINS entry codes: 50 taxed, 73 at rate zero, 70 not taxed.
        for (auto [c, t, z] : std::vector<std::tuple<const char*, int, int>>{{"50", 1, 0}, {"73", 1, 1}, {"70", 2, 0}})
            fx.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", {{"CODIGO_SITUACAO_PIS_COFINS", c},
                                                                 {"OPERACAO", "E"},
                                                                 {"CODIGO_TIPO_TRIBUTACAO", t},
                                                                 {"TRIBUTADO_ALIQUOTA_ZERO", z}});
        database::FixtureImportacao(fx).categoria(13, "COMPLEMENTO", {{"NOTA_COMPLEMENTO", 1}});
        if (aprendido == Aprendido::Nada) {
            // The register's conversions of the materials' own units only.
            for (auto [c, u] : std::vector<std::pair<int, const char*>>{{10, "UN"}, {20, "UN"}, {30, "KG"}})
                fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", c}, {"UNIDADE_MEDIDA_CONVERSAO", u}, {"FATOR_CONVERSAO", 1}});
            return;
        }
        for (int c : {10, 20, 30, 40, 50, 60})
            fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", c}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        par("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO", 6102, 2102);
        par("KORVA_MAT.DEPARA_NATUREZA_OPERACAO", "CODIGO_NATUREZA_OPERACAO", 6353, 2353);
        for (const char* de : {"000", "010", "020"}) par("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA", "CODIGO_ST", de, "000");
        par("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI", "CODIGO_SITUACAO_IPI", "050", "050");
        par("KORVA_MAT.DEPARA_ST_PIS_COFINS", "CODIGO_ST_PIS_COFINS", "01", "50");
        if (aprendido == Aprendido::Codigos) return;
        for (int c : {10, 20, 30, 40, 50, 60})
            fx.row("KORVA_MAT.MATERIAL_FORNECEDOR",
                   {{"CODIGO_MATERIAL", c}, {"CODIGO_FORNECEDOR", 7}, {"CODIGO_MATERIAL_FORNECEDOR", "P" + std::to_string(c)}});
    }
    // Customer 9, whose returns come through the acquisition, is a supplier of the company too (code
    // 90 on the customer's entity): the acquisition takes documents of suppliers only.
    void clienteFornecedor() {
        fx.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 90}, {"RAZAO_SOCIAL", "MERCADO CENTRAL"},
                                        {"CGC", "99888777000166"}, {"UF", "MT"}, {"SITUACAO", "A"},
                                        {"ID_ENTIDADE", 100009}});
    }
    // A pair of category 3 in a DE-PARA table whose columns are <prefixo>_DE and <prefixo>_PARA.
    void par(const std::string& tabela, const std::string& prefixo, const db::Value& de, const db::Value& para) {
        const std::string id = "ID_" + tabela.substr(tabela.find('.') + 1);
        fx.row(tabela, {{id, ++pares}, {prefixo + "_DE", de}, {prefixo + "_PARA", para}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
    }
    // The supplier's CT-e component `descricao` as material `material` under category 3, with its codes.
    void parametroCte(const std::string& descricao, int material, double aliquotaIcms, const char* ipi = "050") {
        fx.row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE",
               {{"ID_PARAMETRO_IMPORT_XML_CTE", ++pares}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                {"MATERIAL_DESCRICAO_DE", descricao}, {"CODIGO_MATERIAL", material}, {"UNIDADE_MEDIDA", "UN"},
                {"CST_ICMS", "000"}, {"ALIQUOTA_ICMS", aliquotaIcms}, {"CST_IPI", ipi}, {"CST_PIS_COFINS", "50"}});
    }

    // Automatic entry tax from today on, with category 3's rules for the supplier's state: ICMS at 12 %
    // with the retained format 2 for the fiscal class 1 (material 10), at 7 % for class 2 (material
    // 20) and at 12 % for class 3 (material 30); IPI 049; PIS/COFINS 50.
    void automatico() {
        fx.config({{"INICIO_IMPOSTO_ENTRADA_AUTO", db::Value::dateTime(kHoje)}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = CODIGO_MATERIAL / 10 "
                    "WHERE CODIGO_MATERIAL IN (10, 20, 30)");
        for (auto [id, classe, aliquota, formato] :
             std::vector<std::tuple<int, int, double, db::Value>>{{7, 1, 12, 2}, {8, 2, 7, db::Value()}, {9, 3, 12, db::Value()}})
            fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_ICMS",
                   {{"ID_PARAMETRO_IMP_ENT_ICMS", id}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}, {"UF_ORIGEM", "GO"},
                    {"UF_DESTINO", "MT"}, {"ID_CLASSIFICACAO_FISCAL", classe}, {"CODIGO_NATUREZA_OPERACAO", 2102},
                    {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"ALIQUOTA", aliquota}, {"FORMATO_ICMS_ST_RETIDO", formato}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_IPI", {{"ID_PARAMETRO_IMP_ENT_IPI", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                                                   {"CODIGO_SITUACAO_TRIBUTARIA", "049"}, {"ALIQUOTA", 0}});
        fx.row("KORVA_FIS.PARAMETRO_IMP_ENT_PISCOFINS",
               {{"ID_PARAMETRO_IMP_ENT_PISCOFINS", 1}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                {"CODIGO_SITUACAO_TRIBUTARIA", "50"}, {"ALIQUOTA_PIS", 1.65}, {"ALIQUOTA_COFINS", 7.6}});
    }

    // The document read into a screen of the profile, the fields its callers set written by the test,
    // and shown; the clerk types the entry date (`dataEntrada`, none when empty) and the category
    // (none when 0) and leaves the edit, and the rows come.
    // `semLista`: the current NF-e 3.10 screen opened with the invoice list closed; `roteiro`: the agent
    // that expects the first generation's box (the scenario's own unless told).
    // The road of a person is abreNoDialogo(); this one is left to the NF-e 3.10 tests of
    // save_v1_telas_test.cpp until they move to it.
    ui::Freed<TF_Mapeamento> abre(Perfil p, const std::string& xml, double categoria = 3, bool cte = false,
                                  bool semLista = false, ui::ScriptedAgent* roteiro = nullptr) {
        if (p == Perfil::V2N && !lista && !semLista) abreLista();
        const std::string especie = cte ? "CTE" : "NFE";
        ctx.especieDocumento = especie;
        ctx.codEmpresa = data::Variant(1.0);
        auto f = cria(p);
        f->CodigoEmpresa = 1;
        f->UfEmpresa = "MT";
        f->nEspecie = especie;
        f->CarregaXml(xml);
        if (DadosPerfil(p).geracaoAtual) f->ExecutaWS(especie);
        else f->ExecutaWS();
        f->Show();
        if (!dataEntrada.empty()) ui::user::type(*f, "edt_Data", dataEntrada);
        if (categoria > 0) {
            ui::user::type(*f, "edt_CategoriaEntrada", data::FloatToStr(categoria));
            ui::user::key(*f, "Tab");
        }
        EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
        if ((p == Perfil::V2 || p == Perfil::V3) && esperaSucesso)
            (roteiro ? *roteiro : agente)
                .expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
        return f;
    }
    // The document taken through the acquisition dialog of the profile's generation (importa()), and
    // on the screen it shows the clerk types the entry date and the category as in abre(); `turno` is
    // his turn on it from there (the first generation's success box scripted as abre() scripts it;
    // `semLista`: the current NF-e 3.10 screen taken with the invoice list closed; `aoMostrar`: the
    // boxes the screen shows as it opens). A CT-e taken on the first generation is one whose freight
    // the company pays, as that dialog asks.
    void abreNoDialogo(Perfil p, const std::string& xml, const std::function<void(TF_Mapeamento&)>& turno,
                       double categoria = 3, bool cte = false, bool semLista = false,
                       ui::ScriptedAgent* roteiro = nullptr, const std::function<void()>& aoMostrar = {}) {
        if (p == Perfil::V2N && !lista && !semLista) abreLista();
        importa(
            p, cte && !DadosPerfil(p).geracaoAtual ? pagoPelaEmpresa(xml) : xml,
            [&](TF_Mapeamento& f) {
                if (!dataEntrada.empty()) ui::user::type(f, "edt_Data", dataEntrada);
                if (categoria > 0) {
                    ui::user::type(f, "edt_CategoriaEntrada", data::FloatToStr(categoria));
                    ui::user::key(f, "Tab");
                }
                EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
                if ((p == Perfil::V2 || p == Perfil::V3) && esperaSucesso)
                    (roteiro ? *roteiro : agente)
                        .expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk, "Informação");
                turno(f);
            },
            cte, roteiro, aoMostrar);
    }
    // The clerk's cells of a grid row (1 = the first), each typed and left.
    static void mapeia(TF_Mapeamento& f, int linha, const Celulas& celulas) {
        for (const auto& [coluna, texto] : celulas) ui::user::editCell(f, "cxGrid1", linha, coluna, texto);
    }
    // A row mapped whole by hand: its material and the usual codes of an interstate purchase.
    static void mapeiaTudo(TF_Mapeamento& f, int linha, const std::string& material, const Celulas& mais = {}) {
        mapeia(f, linha, {{"ProdutoPara", material}, {"CfopPara", "2102"}, {"IcmsPara", "000"}, {"IpiPara", "050"},
                          {"CofinsPara", "50"}});
        mapeia(f, linha, mais);
    }
    static void agrupa(TF_Mapeamento& f, int linha) { ui::user::check(f, "cxGrid1", linha, "AgruparMaterial"); }
    static bool colunaVisivel(TF_Mapeamento& f, const char* campo) {
        const int i = xmlimport_teste::coluna(*f.cxGrid1, campo);
        return i >= 0 && f.cxGrid1->Columns[std::size_t(i)].Visible;
    }

    // Saves and expects success (and the first generation's box answered).
    void gravaBem(TF_Mapeamento& f) {
        ASSERT_EQ(grava(f), std::nullopt);
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.pending());
    }
    double itens() { return s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asDouble(); }
    // A column of the n-th item row (by material, then key).
    db::Value item(const std::string& coluna, int n = 0) {
        const db::ResultSet r = s().query("SELECT " + coluna +
                                          " FROM KORVA_MAT.ITEM_ENTRADA ORDER BY CODIGO_MATERIAL, SEQUENCIAL_ITEM_ENTRADA");
        if (static_cast<int>(r.rows.size()) <= n) return db::Value();
        return r.rows[n][0];
    }
    double num(const std::string& coluna, int n = 0) {
        const db::Value v = item(coluna, n);
        return v.isNull() ? -1 : v.asDouble();
    }
    double conta(const std::string& tabela) { return s().scalar("SELECT COUNT(*) FROM " + tabela).asDouble(); }
    using CenarioPedidos::conta;  // a commitment that is an account
    using CenarioPedidos::item;   // an order's item
    using CenarioGravacao::coluna;  // the header row's columns
    // A column of the grid's rows, in order.
    static std::vector<std::string> coluna(TF_Mapeamento& f, const char* campo) {
        std::vector<std::string> v;
        data::MemTable& t = *f.RxMemoryData;
        for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName(campo).AsString());
        return v;
    }

    int pares = 900;  // above the keys the save draws from the sequences
    std::string dataEntrada = "09/12/2025";  // the scenario's clock day
    bool esperaSucesso = true;               // abre() scripts the first generation's success box
};

}  // namespace xmlimport_teste
