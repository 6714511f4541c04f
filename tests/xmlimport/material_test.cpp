// The own material of a mapping row on the real schema, with the whole import area registered as the
// module composes it: the supplier's document is taken through the acquisition dialog, the clerk types
// the entry date and the category and then works the rows as a person does, typing into the cells,
// pressing the buttons and picking the look-ups' rows. The entry unit and factor by profile, the
// rounding of the stock quantity, a missing or blocked material, the stock room and the direct
// application by the listed purchase orders, the unit checks, the auxiliary quantity, the material
// button with its cost split, the current NF-e 4.00 screen's material check and tax-code reactions,
// and a material typed into the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CenarioItens.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/material/Material.h"

using namespace xmlimport_teste;

// Other scenes compiled beside this one have helpers of the same names in their unnamed namespaces.
namespace teste_material {

// Stock rooms 5, 8 and 9 of the company, 6 of another, 3 of none; the units UN, CX, KG; the material
// 10 in UN with CX at 12 and stock room 5; 20 whose stock room is another company's and has stock in
// 9 and 8; 30 blocked; 40 of another company's stock room without stock; 50 directly applied; 70
// without a conversion to its own unit. The entry natures of the supplier's state (GO) are 'DE', of
// another 'FE'; the ICMS codes 000 (taxed) and 040 (not), the PIS/COFINS entry codes 50 (taxed) and 70
// (not). The shared look-up dialogs are created as the module's start creates them.
struct CenarioMaterial : Cenario {
    CenarioMaterial() {
        xmlimport::RegistraArea();  // the area whole, as the module composes it
        shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
        shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
        for (auto [codigo, empresa] : std::vector<std::pair<int, int>>{{5, 1}, {8, 1}, {9, 1}, {6, 2}, {3, 0}}) {
            db::Params linha = {{"CODIGO_ALMOXARIFADO", codigo}, {"NOME", "ALMOX " + std::to_string(codigo)}};
            if (empresa) linha.push_back({"CODIGO_EMPRESA", empresa});
            f.row("KORVA_MAT.ALMOXARIFADO", linha);
        }
        // The materials are of a group, which the order search reads.
        f.row("KORVA_MAT.GRUPO", {{"CODIGO_FAMILIA", 1}, {"CODIGO_GRUPO", 1}, {"DESCRICAO", "FIXACAO"}});
        f.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}});
        database::FixtureImportacao imp(f);
        for (auto [codigo, nome, unidade, direta, almox] :
             std::vector<std::tuple<int, const char*, const char*, int, int>>{{10, "PARAFUSO SEXTAVADO", "UN", 0, 5},
                                                                            {20, "ARRUELA", "UN", 0, 6},
                                                                            {30, "PORCA", "UN", 0, 5},
                                                                            {40, "GRAXA", "KG", 0, 6},
                                                                            {50, "LUVA", "UN", 1, 5},
                                                                            {60, "DISCO DE CORTE", "UN", 0, 5},
                                                                            {70, "ARRUELA LISA", "UN", 0, 5}})
            imp.material(codigo, nome, unidade,
                         {{"APLICACAO_DIRETA", direta}, {"CODIGO_ALMOXARIFADO", almox}, {"CODIGO_FAMILIA", 1},
                          {"CODIGO_GRUPO", 1}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 30");
        f.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
        for (int m : {10, 20, 30, 40, 50, 60}) conversao(m, m == 40 ? "KG" : "UN", 1);
        conversao(10, "CX", 12);
        for (int a : {9, 8, 6}) estoque(a, 20);
        for (auto [c, tipo] : std::vector<std::pair<int, const char*>>{
                 {1102, "DE"}, {1403, "FE"}, {2102, "FE"}, {3102, "FE"}, {5102, "DE"}})
            f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", c},
                                                  {"NOME", "CFOP " + std::to_string(c)},
                                                  {"OPERACAO", c < 5000 ? "E" : "S"},
                                                  {"TIPO_NATUREZA", tipo}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 3}});
    }
    ~CenarioMaterial() {
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal5->Free();
        shell::forms::F_PesquisaGlobal = nullptr;
        shell::forms::F_PesquisaGlobal5 = nullptr;
    }
    CenarioMaterial(const CenarioMaterial&) = delete;
    CenarioMaterial& operator=(const CenarioMaterial&) = delete;

    void conversao(int materialCodigo, const std::string& unidade, double fator) {
        f.row("KORVA_MAT.CONVERSAO_UNIDADE",
              {{"CODIGO_MATERIAL", materialCodigo}, {"UNIDADE_MEDIDA_CONVERSAO", unidade}, {"FATOR_CONVERSAO", fator}});
    }
    void estoque(int almoxarifado, int materialCodigo) {
        f.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", almoxarifado}, {"CODIGO_MATERIAL", materialCodigo}});
    }
    // An order 2025/numero of the issuer, open for the company (sent, approved), which its search lists.
    void ordem(int numero, int direta, int processo = 0) {
        f.row("KORVA_MAT.ORDEM_COMPRA", {{"NUMERO_ORDEM_COMPRA", numero},
                                         {"ANO_ORDEM_COMPRA", 2025},
                                         {"NUMERO_ORDEM", "OC-" + std::to_string(numero)},
                                         {"DIRETA", direta},
                                         {"CODIGO_FORNECEDOR", 7},
                                         {"CODIGO_EMPRESA", 1},
                                         {"CODIGO_INDICE", 1},
                                         {"VALOR_TOTAL", 100},
                                         {"DATA_EMISSAO", db::Value::dateTime(45990)},
                                         {"PREVISAO_ENTREGA", db::Value::dateTime(45995)},
                                         {"ENVIADA", 1},
                                         {"APROVADO", "S"},
                                         {"ANO_PROCESSO", 2025},
                                         {"NUMERO_PROCESSO", processo}});
    }
    // An approved item of the order, still to be delivered.
    void item(int numero, int materialCodigo, int id, const std::string& aplicacao = "", double valor = 0) {
        db::Params linha = {{"NUMERO_ORDEM_COMPRA", numero}, {"ANO_ORDEM_COMPRA", 2025},
                            {"CODIGO_MATERIAL", materialCodigo}, {"ID_ITEM_COMPRA", id},
                            {"APROVADO", 1},           {"VALOR_TOTAL", valor},
                            {"QUANTIDADE", 10},        {"QUANTIDADE_RECEBIDA", 0},
                            {"VALOR_UNITARIO", valor / 10}};
        if (!aplicacao.empty()) linha.push_back({"TIPO_APLICACAO", aplicacao});
        f.row("KORVA_MAT.ITEM_COMPRA", linha);
    }
    void solicitacao(int id, int idItem, int materialCodigo, int tipo, int almoxarifado, int processo = 0,
                     int empenho = 0, int objeto = 0) {
        db::Params linha = {{"ID_SOLICITACAO_COMPRA", id}, {"ID_ITEM_COMPRA", idItem}, {"CODIGO_MATERIAL", materialCodigo},
                            {"TIPO", tipo},         {"ANO_PROCESSO", 2025},    {"NUMERO_PROCESSO", processo}};
        if (almoxarifado) linha.push_back({"CODIGO_ALMOXARIFADO", almoxarifado});
        if (empenho) linha.push_back({"CODIGO_EMPENHO", empenho});
        if (objeto) linha.push_back({"CODIGO_OBJETO_CUSTO", objeto});
        f.row("KORVA_MAT.SOLICITACAO_COMPRA", linha);
    }

    // The supplier's NF-e with `itens` (numbered in order) taken through the acquisition dialog of the
    // profile's generation; on the screen it shows, the clerk types the entry date and category 3 and
    // leaves it, which builds one unmapped row an item, and `turno` is his turn from there.
    void importa(Perfil p, std::vector<ItemTeste> itens, const std::function<void(TF_Mapeamento&)>& turno) {
        for (std::size_t n = 0; n < itens.size(); ++n) itens[n].nItem = std::to_string(n + 1);
        ImportaDocumento(*this, documentos, p, nfeComItens(itens), [&](TF_Mapeamento& t) {
            CenarioPedidos::cabecalho(t);
            EXPECT_EQ(t.RxMemoryData->RecordCount(), int(itens.size()));
            EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
            turno(t);
        });
    }
    // The supplier's CT-e of one freight component, whose freight the company pays (it is the sender),
    // taken as importa() takes an NF-e.
    void importaCte(Perfil p, const std::function<void(TF_Mapeamento&)>& turno) {
        std::string xml = cteCom({{"FRETE", "100.00"}});
        const std::string rem = "<rem><CNPJ>10000000000101</CNPJ></rem>";
        xml.replace(xml.find(rem), rem.size(), std::string("<rem><CNPJ>") + kCnpjEmpresa + "</CNPJ></rem>");
        ImportaDocumento(
            *this, documentos, p, xml,
            [&](TF_Mapeamento& t) {
                CenarioPedidos::cabecalho(t);
                EXPECT_EQ(t.RxMemoryData->RecordCount(), 1);
                EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
                turno(t);
            },
            true);
    }
    // The clerk lists the order `ordem` ("2025/15") with the screen's order search: the order box's
    // button on the current NF-e 4.00 screen, the order button beside the memo on the others.
    void listaOrdem(TF_Mapeamento& t, const std::string& ordem) {
        agente.expectForm("TF_PesquisaGlobal", [ordem](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal&>(d).Query;
            ASSERT_TRUE(q.Locate("Ordem Compra", data::Variant(ordem))) << ordem;
            ui::user::press(d, "B_OK");
        });
        ui::user::press(t, t.perfil().perfil == Perfil::V3N ? "b_add_ordem" : "B_OrdemCompra");
        EXPECT_TRUE(agente.done()) << testing::PrintToString(agente.failures());
    }

    database::Fixture f{s()};
    std::unique_ptr<ServidorDocumentos> documentos;
};

// An item of the supplier's document: `quantidade` of its product in `unidade`, worth 1000.00 (its CFOP
// 6102), naming the order `pedido` when given.
ItemTeste produto(const std::string& unidade, double quantidade, const std::string& pedido = "") {
    static int n = 0;
    ItemTeste i;
    i.cProd = "FORN-" + std::to_string(++n);
    i.uCom = unidade;
    char q[32];
    std::snprintf(q, sizeof q, "%.4f", quantidade);
    i.qCom = q;
    i.vUnCom = "100.00";
    i.vProd = "1000.00";
    i.xPed = pedido;
    return i;
}

// What the clerk types into a grid cell of a row (1 = the first).
void digita(TF_Mapeamento& t, int linha, const char* campo, const std::string& texto) {
    ui::user::editCell(t, "cxGrid1", linha, campo, texto);
}

// A number as the clerk types it.
std::string digitado(double v) { return data::FloatToStr(v); }

std::string campo(TF_Mapeamento& t, const char* nome) { return t.RxMemoryData->FieldByName(nome).AsString(); }
double numero(TF_Mapeamento& t, const char* nome) { return t.RxMemoryData->FieldByName(nome).AsFloat(); }

// A cell of a row (1 = the first) as the grid shows it, read without moving the grid.
data::Variant celula(TF_Mapeamento& t, int linha, const char* nome) {
    data::MemTable& d = *t.RxMemoryData;
    d.ReadRow(linha);
    const data::Variant v = d.FieldByName(nome).Value();
    d.ReadRow(0);
    return v;
}
std::string texto(TF_Mapeamento& t, int linha, const char* nome) {
    const data::Variant v = celula(t, linha, nome);
    return v.IsNull() ? std::string() : v.AsString();
}
double valor(TF_Mapeamento& t, int linha, const char* nome) {
    const data::Variant v = celula(t, linha, nome);
    return v.IsNull() ? 0 : v.AsFloat();
}

// The clerk's next turn in the look-up: the codes it lists kept in `lidos`, the row of `codigo`
// chosen, or the dialog left when `codigo` is empty.
void escolheNaPesquisa(ui::ScriptedAgent& agente, const std::string& codigo,
                       std::vector<std::string>* lidos = nullptr) {
    agente.expectForm("TF_PesquisaGlobal5", [codigo, lidos](ui::Form& d) {
        auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
        if (lidos) {
            lidos->clear();
            for (q.First(); !q.Eof(); q.Next()) lidos->push_back(q.Fields(0).AsString());
        }
        if (codigo.empty()) {
            ui::user::press(d, "B_Cancela");
            return;
        }
        ASSERT_TRUE(q.Locate(q.Fields(0).FieldName(), data::Variant(codigo))) << codigo;
        ui::user::press(d, "B_OK");
    });
}

// The rows of the cost distribution the box shows.
int partesVisiveis(TF_Mapeamento& t) { return t.RxMDistribuicaoCusto->RecordCount(); }

TEST(XmlImportMaterial, TheEntryUnitAndItsFactorGiveTheQuantitiesAsEachProfileComparesTheSupplierUnit) {
    struct Caso {
        Perfil perfil;
        const char* unidade;
        const char* entrada;
        std::optional<double> fator;  // none: no factor found
        const char* estoque;          // the stock unit ("" where the screen has none)
    };
    const Caso casos[] = {
        {Perfil::V3N, "CX", "CX", 12, "UN"}, {Perfil::V3N, "cx", "CX", 12, "UN"},
        {Perfil::V3, "CX", "CX", 12, "UN"},  {Perfil::V3, "cx", "CX", 12, "UN"},
        {Perfil::V2N, "CX", "CX", 12, "UN"}, {Perfil::V2N, "cx", "UN", 1, "UN"},
        {Perfil::V2, "CX", "CX", 12, "UN"},  {Perfil::V2, "cx", "UN", 1, "UN"},
        {Perfil::V1, "CX", "UN", 12, ""},    {Perfil::V1, "cx", "UN", std::nullopt, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(DadosPerfil(c.perfil).sigla) + " " + c.unidade);
        CenarioMaterial m;
        m.importa(c.perfil, {produto(c.unidade, 10)}, [&](TF_Mapeamento& t) {
            digita(t, 1, "ProdutoPara", "10");
            EXPECT_EQ(campo(t, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO");
            EXPECT_EQ(campo(t, "UnidadeMaterial"), c.entrada);
            if (c.estoque[0]) {
                EXPECT_EQ(campo(t, "UnidadeEstoque"), c.estoque);
            }
            EXPECT_EQ(numero(t, "CodigoAlmoxarifado"), 5);
            EXPECT_EQ(t.RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 0);
            if (!c.fator) {
                EXPECT_TRUE(t.RxMemoryData->FieldByName("FatorConversao").IsNull());
                EXPECT_TRUE(t.RxMemoryData->FieldByName("QuantidadeConvertida").IsNull());
                return;
            }
            EXPECT_EQ(numero(t, "FatorConversao"), *c.fator);
            EXPECT_EQ(numero(t, "QuantidadeConvertida"), 10 * *c.fator);
            if (data::Field* compra = t.RxMemoryData->FindField("QuantidadeCompra")) {
                EXPECT_EQ(compra->AsFloat(), 10);
            }
            EXPECT_EQ(t.RxMemoryData->State(), data::DataSetState::Browse) << "the row is posted";
        });
    }
}

// The clerk maps each row to material 10 (UN at 1 for the supplier's UN) and types the row's factor
// into its cell; a factor taken out leaves the stock quantity as the material gave it.
TEST(XmlImportMaterial, TheFactorGivesTheStockQuantityInThreeDecimalsWithHalvesToEven) {
    struct Caso {
        double quantidade;
        std::optional<double> fator;
        double convertida;
    };
    // The case without a factor comes last: its row stays in edit.
    const Caso casos[] = {{3, 0.3333, 1.0}, {1, 0.0625, 0.062}, {1, 0.1875, 0.188},
                          {1.5, 12, 18},   {2, 0, 0},          {4, std::nullopt, 4}};
    for (Perfil p : {Perfil::V3N, Perfil::V1}) {
        CenarioMaterial m;
        std::vector<ItemTeste> itens;
        for (const Caso& c : casos) itens.push_back(produto("UN", c.quantidade));
        m.importa(p, itens, [&](TF_Mapeamento& t) {
            data::MemTable& d = *t.RxMemoryData;
            int linha = 0;
            for (const Caso& c : casos) {
                ++linha;
                SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + std::to_string(c.quantidade));
                digita(t, linha, "ProdutoPara", "10");
                ASSERT_DOUBLE_EQ(numero(t, "QuantidadeConvertida"), c.quantidade) << "UN at 1";
                digita(t, linha, "FatorConversao", c.fator ? digitado(*c.fator) : std::string());
                EXPECT_EQ(d.State(), c.fator ? data::DataSetState::Browse : data::DataSetState::Edit);
                EXPECT_DOUBLE_EQ(numero(t, "QuantidadeConvertida"), c.convertida);
                if (data::Field* compra = d.FindField("QuantidadeCompra"); compra && c.fator) {
                    EXPECT_EQ(compra->AsFloat(), c.quantidade);
                }
            }
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        });
    }
}

// The clerk first maps the row to material 10, then types a blocked or unknown material over it.
TEST(XmlImportMaterial, AMissingOrBlockedMaterialIsClearedWithItsMessageAndTheRowKeepsItsOtherValues) {
    struct Caso {
        Perfil perfil;
        const char* texto;  // "" raises
    };
    const Caso casos[] = {{Perfil::V2N, " - Material não existe ou está bloqueado!"},
                          {Perfil::V3N, ""},
                          {Perfil::V2, "Material não existe ou está bloqueado!"},
                          {Perfil::V3, "Material não existe ou está bloqueado!"},
                          {Perfil::V1, "Material não existe ou está bloqueado!"}};
    for (const Caso& c : casos) {
        for (const char* codigo : {"30", "999"}) {
            SCOPED_TRACE(std::string(DadosPerfil(c.perfil).sigla) + " " + codigo);
            CenarioMaterial m;
            m.importa(c.perfil, {produto("UN", 2)}, [&](TF_Mapeamento& t) {
                digita(t, 1, "CfopPara", "2102");
                digita(t, 1, "IcmsPara", "000");
                digita(t, 1, "ProdutoPara", "10");
                ASSERT_EQ(campo(t, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO");
                ASSERT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
                if (c.texto[0]) m.agente.expectMessage(ui::mtInformation, c.texto, {ui::mrOk}, ui::mrOk, "Material");
                digita(t, 1, "ProdutoPara", codigo);
                EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
                if (c.texto[0]) {
                    EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
                } else {
                    EXPECT_EQ(m.erros, std::vector<std::string>{"Material não existe ou está bloqueado!"}) << "raised";
                }
                EXPECT_EQ(texto(t, 1, "ProdutoPara"), "");
                EXPECT_EQ(texto(t, 1, "DescricaoProdutoPara"), "");
                EXPECT_EQ(texto(t, 1, "CfopPara"), "2102");
                EXPECT_EQ(texto(t, 1, "IcmsPara"), "000");
                EXPECT_EQ(texto(t, 1, "UnidadeMedida"), "UN");
            });
        }
    }
}

TEST(XmlImportMaterial, TheRefreshOfEveryRowBoxesAMissingMaterialAndGoesOnButRaisesInTheBatch) {
    struct Caso {
        Perfil perfil;
        const char* texto;
    };
    for (const Caso& c : {Caso{Perfil::V2N, " - Material não existe ou está bloqueado!"},
                          Caso{Perfil::V3N, "Material não existe ou está bloqueado!"},
                          Caso{Perfil::V2, "Material não existe ou está bloqueado!"},
                          Caso{Perfil::V3, "Material não existe ou está bloqueado!"}}) {
        SCOPED_TRACE(DadosPerfil(c.perfil).sigla);
        CenarioMaterial m;
        const std::vector<ItemTeste> itens = {produto("UN", 1), produto("UN", 1), produto("UN", 1), produto("UN", 1)};
        m.importa(c.perfil, itens, [&](TF_Mapeamento& t) {
            data::MemTable& d = *t.RxMemoryData;
            // Each typed into an unmapped row: that row alone is refreshed.
            digita(t, 1, "ProdutoPara", "10");
            digita(t, 2, "ProdutoPara", "20");
            digita(t, 3, "ProdutoPara", "50");
            ASSERT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
            // The register changes behind the rows: 20 is blocked, 10 and 50 are renamed.
            m.s().execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 20");
            m.s().execute("UPDATE KORVA_MAT.MATERIAL SET NOME = NOME || ' NOVO' WHERE CODIGO_MATERIAL IN (10, 50)");
            // The clerk types the third row's material again: every mapped row is refreshed first.
            m.agente.expectMessage(ui::mtInformation, c.texto, {ui::mrOk}, ui::mrOk, "Material");
            digita(t, 3, "ProdutoPara", "50");
            EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
            EXPECT_EQ(d.RecNo(), 3) << "the current row again";
            const char* nomes[] = {"PARAFUSO SEXTAVADO NOVO", "", "LUVA NOVO", ""};
            for (int i = 1; i <= 4; ++i) EXPECT_EQ(texto(t, i, "DescricaoProdutoPara"), nomes[i - 1]) << i;
            EXPECT_EQ(texto(t, 4, "ProdutoPara"), "") << "an unmapped row stays so";

            // In the batch nobody answers the box: the walk raises. The walk is run here by
            // hand: the batch lists no order, commits no order list and types nothing, so no
            // road of it refreshes every row.
            ui::user::pick(t, "cxGrid1", 1);
            m.s().execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 50");
            invoices::ModoImportacaoMultiCTe() = true;
            EXPECT_THROW(xmlimport::material::AtualizaTodas(t), std::runtime_error);
            invoices::ModoImportacaoMultiCTe() = false;
        });
    }
}

TEST(XmlImportMaterial, WithoutOrdersTheStockRoomIsTheMaterialsOwnTheCompanysLowestWithStockOrItsOwnAgain) {
    struct Caso {
        const char* material;
        double almoxarifado;
        bool estoqueSemEmpresa;  // stock in the stock room 3, which has no company
    };
    const Caso casos[] = {{"10", 5, false}, {"20", 8, false}, {"20", 3, true}, {"40", 6, false}};
    for (Perfil p : {Perfil::V2N, Perfil::V3N, Perfil::V2, Perfil::V3, Perfil::V1}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + c.material);
            CenarioMaterial m;
            if (c.estoqueSemEmpresa) m.estoque(3, 20);
            m.estoque(6, 40);  // another company's stock room does not count
            m.importa(p, {produto("UN", 1)}, [&](TF_Mapeamento& t) {
                digita(t, 1, "ProdutoPara", c.material);
                EXPECT_EQ(numero(t, "CodigoAlmoxarifado"), c.almoxarifado);
                // The clerk types the mapped row's material again, which refreshes every row first (the
                // NF-e 2.00 screen refreshes the typed row only).
                digita(t, 1, "ProdutoPara", c.material);
                EXPECT_EQ(numero(t, "CodigoAlmoxarifado"), c.almoxarifado) << "every row alike";
                EXPECT_EQ(t.ordemCompraDireta, 0);
            });
        }
    }
}

// The clerk lists an order with the search (or none), then types the material into the row.
TEST(XmlImportMaterial, ListedOrdersGiveTheDirectApplicationAndTheStockRoom) {
    struct Caso {
        const char* ordem;  // "" lists none
        const char* material;
        int direta;  // ordemCompraDireta
        int aplicacao;
        double almoxarifado;
    };
    const Caso casos[] = {
        // 2025/15 is direct: the order item says how the material is applied.
        {"2025/15", "10", 1, 1, 5},
        {"2025/15", "50", 1, 0, 5},
        {"2025/15", "20", 1, 0, 0},  // on none of the orders
        // 2025/16 is not: the purchase request behind the item.
        {"2025/16", "10", 0, 1, 9},
        {"2025/16", "60", 0, 0, 5},  // an item without request
        {"2025/16", "50", 0, 1, 5},  // on none of the orders: the material's own
        {"", "10", 0, 0, 5},
    };
    for (Perfil p : {Perfil::V2N, Perfil::V2}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + c.ordem + " " + c.material);
            CenarioMaterial m;
            m.ordem(15, 1);
            m.ordem(16, 0);
            m.item(15, 10, 1, "A");
            m.item(15, 50, 2, "E");
            m.item(16, 10, 3);
            m.item(16, 60, 4);
            m.solicitacao(1, 3, 10, 2, 9);
            m.importa(p, {produto("UN", 1)}, [&](TF_Mapeamento& t) {
                ASSERT_NE(t.Memo_OrdemCompra, nullptr);
                if (c.ordem[0]) m.listaOrdem(t, c.ordem);
                ASSERT_EQ(xmlimport::material::OrdensListadas(t),
                          c.ordem[0] ? std::vector<std::string>{c.ordem} : std::vector<std::string>{});
                digita(t, 1, "ProdutoPara", c.material);
                EXPECT_EQ(t.ordemCompraDireta, c.direta);
                EXPECT_EQ(t.RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), c.aplicacao);
                EXPECT_EQ(numero(t, "CodigoAlmoxarifado"), c.almoxarifado);
                EXPECT_EQ(m.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").asInt(), 0) << "the staged lines go";
                EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
            });
        }
    }
}

// The direct-order read checks the material's stock room in the host's stock-room view, which may list
// fewer rooms than the table holds (a room the view leaves out gives no row), except the first-generation
// NF-e 4.00 screen's read of the one row a material is put into, which checks it in the table itself;
// that screen's refresh of every row, like the NF-e 2.00 screen's, reads the view.
TEST(XmlImportMaterial, TheDirectOrderReadChecksTheStockRoomInTheTableOrTheViewByScreenAndRead) {
    struct Caso {
        Perfil perfil;
        bool todas;  // the refresh of every mapped row (a material typed into a mapped row)
        int aplicacao;
        double almoxarifado;
    };
    const Caso casos[] = {
        {Perfil::V3N, false, 0, 0},
        {Perfil::V3, false, 1, 5},
        {Perfil::V3, true, 0, 0},
        {Perfil::V1, false, 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(DadosPerfil(c.perfil).sigla) + (c.todas ? " every row" : " the row"));
        CenarioMaterial m;
        m.ordem(15, 1);
        m.item(15, 10, 1, "A");
        m.item(15, 40, 2, "A");
        m.s().execute("DROP VIEW KORVA_MAT.V_ALMOXARIFADO");
        m.s().execute("CREATE VIEW KORVA_MAT.V_ALMOXARIFADO AS SELECT CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA"
                      " FROM KORVA_MAT.ALMOXARIFADO WHERE CODIGO_ALMOXARIFADO <> 5");
        m.importa(c.perfil, {produto("UN", 1), produto("UN", 1)}, [&](TF_Mapeamento& t) {
            ASSERT_NE(t.Memo_OrdemCompra, nullptr);
            m.listaOrdem(t, "2025/15");
            if (c.perfil == Perfil::V3N) {
                ASSERT_EQ(t.RxMemoryOrdemCompra->RecordCount(), 1) << "the order box";
            }
            ASSERT_EQ(t.Memo_OrdemCompra->Lines(), std::vector<std::string>{"2025/15"});
            digita(t, 1, "ProdutoPara", "10");
            if (c.todas) {
                digita(t, 2, "ProdutoPara", "50");
                digita(t, 2, "ProdutoPara", "40");  // a mapped row: typing into it refreshes every row first
            }
            EXPECT_EQ(t.ordemCompraDireta, 1);
            EXPECT_EQ(valor(t, 1, "AplicacaoDireta"), c.aplicacao);
            EXPECT_EQ(valor(t, 1, "CodigoAlmoxarifado"), c.almoxarifado);
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        });
    }
}

TEST(XmlImportMaterial, AnEntryUnitWithoutConversionIsRefusedBeforeTheFactorTheStockRoomAndThePost) {
    for (Perfil p : {Perfil::V3, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioMaterial m;
        m.importa(p, {produto("UN", 1)}, [&](TF_Mapeamento& t) {
            data::MemTable& d = *t.RxMemoryData;
            const std::string recusa = "Unidade de Medida não cadastrada para este material!";
            if (p == Perfil::V3) m.agente.expectMessage(ui::mtInformation, recusa, {ui::mrOk}, ui::mrOk, "Atenção");
            digita(t, 1, "ProdutoPara", "70");
            EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
            if (p == Perfil::V3) {
                EXPECT_TRUE(m.erros.empty()) << "boxed, then a silent stop: " << testing::PrintToString(m.erros);
            } else {
                EXPECT_EQ(m.erros, std::vector<std::string>{recusa}) << "raised";
            }
            EXPECT_EQ(campo(t, "DescricaoProdutoPara"), "ARRUELA LISA");
            EXPECT_EQ(campo(t, "UnidadeMaterial"), "");
            EXPECT_TRUE(d.FieldByName("CodigoAlmoxarifado").IsNull());
            EXPECT_TRUE(d.FieldByName("FatorConversao").IsNull());
            EXPECT_EQ(d.State(), data::DataSetState::Edit) << "not posted";
        });
    }
}

// The clerk maps the learned row and types the entry unit into its cell; the save checks it exists.
// The current NF-e 4.00 and the first generation's NF-e 4.00 screens take into the cell only a unit the
// material converts to as written: material 10 converts to "cx" and to "ZZ" too, which the unit table
// lacks.
TEST(XmlImportMaterial, TheSavesUnitCheckRefusesAnUnknownUnitByProfile) {
    struct Caso {
        Perfil perfil;
        const char* unidade;
        const char* texto;  // "" passes; a raised refusal is marked by `levanta`
        bool levanta;
    };
    const Caso casos[] = {
        {Perfil::V3N, "cx", "", false},
        {Perfil::V3N, "ZZ", "Unidade de Medida informada não existe! Por Favor verifique!", true},
        {Perfil::V3, "cx", "", false},
        {Perfil::V3, "ZZ", "Unidade de Medida informada não existe! Por Favor verifique!", false},
        {Perfil::V2N, "CX", "", false},
        {Perfil::V2N, "cx", " - Unidade de Medida informada não existe! Por Favor verifique!", false},
        {Perfil::V2, "cx", "Unidade de Medida informada não existe! Por Favor verifique!", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(DadosPerfil(c.perfil).sigla) + " " + c.unidade);
        CenarioItens g;
        for (const char* u : {"CX", "cx", "ZZ"})
            g.fx.row("KORVA_MAT.CONVERSAO_UNIDADE",
                     {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", u}, {"FATOR_CONVERSAO", 12}});
        g.esperaSucesso = !c.texto[0];
        g.abreNoDialogo(c.perfil, nfe({item(10, "200.00")}), [&](TF_Mapeamento& f) {
            CenarioItens::mapeia(f, 1, {{"UnidadeMaterial", c.unidade}});
            ASSERT_EQ(texto(f, 1, "UnidadeMaterial"), c.unidade);
            std::optional<std::string> r;
            if (!c.texto[0]) {
                r = CenarioGravacao::grava(f);
                EXPECT_EQ(r, std::nullopt);
            } else if (c.levanta) {
                r = CenarioGravacao::grava(f);
                EXPECT_EQ(r, std::string("Erro ao importar nota 123 - ") + c.texto) << "raised, not boxed";
            } else {
                g.agente.expectMessage(ui::mtInformation, c.texto, {ui::mrOk}, ui::mrOk, "Nota Entrada");
                r = CenarioGravacao::grava(f);
                EXPECT_TRUE(r.has_value());
            }
            EXPECT_EQ(g.notas(), c.texto[0] ? 0 : 1);
            EXPECT_TRUE(g.agente.done()) << testing::PrintToString(g.agente.pending()) << (r ? *r : "");
        });
    }
    // The NF-e 2.00 screen's refusal is read through its own save (XmlImportSaveV1.ChecksRefuseBeforeAnythingIsWritten).
}

// The first generation's NF-e 4.00 screen stores the quantity in the auxiliary unit: the category's
// INFORMAR_QTDE_AUX_MOV_ESTOQUE asks for the converted quantity, else the purchase factor of the
// material's entry unit times the supplier's quantity. The clerk types the entry unit and a factor of
// 40 of his own (2.5 at 40 converts to 100); the conversion to KG has no factor registered.
TEST(XmlImportMaterial, TheAuxiliaryQuantityIsThePurchaseFactorTimesTheQuantityUnlessTheCategoryAsksForTheConverted) {
    struct Caso {
        const char* unidade;
        int calculaQtd;  // the category's INFORMAR_QTDE_AUX_MOV_ESTOQUE
        double esperada;
    };
    for (const Caso& k : {Caso{"CX", 0, 30}, Caso{"UN", 0, 2.5}, Caso{"KG", 0, 0}, Caso{"CX", 1, 100}}) {
        SCOPED_TRACE(std::string(k.unidade) + " " + std::to_string(k.calculaQtd));
        CenarioItens c;
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET INFORMAR_QTDE_AUX_MOV_ESTOQUE = :Q"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3",
                      {{"Q", k.calculaQtd}});
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE",
                 {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", "CX"}, {"FATOR_CONVERSAO", 12}});
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE",
                 {{"CODIGO_MATERIAL", 10}, {"UNIDADE_MEDIDA_CONVERSAO", "KG"}, {"FATOR_CONVERSAO", db::Value()}});
        ItemTeste i = item(10, "200.00");
        i.qCom = "2.5000";
        c.abreNoDialogo(Perfil::V3, nfe({i}), [&](TF_Mapeamento& f) {
            CenarioItens::mapeia(f, 1, {{"UnidadeMaterial", k.unidade}, {"FatorConversao", digitado(40)}});
            ASSERT_EQ(texto(f, 1, "UnidadeMaterial"), k.unidade);
            ASSERT_DOUBLE_EQ(valor(f, 1, "QuantidadeConvertida"), 100);
            c.gravaBem(f);
            EXPECT_DOUBLE_EQ(c.s().scalar("SELECT QUANTIDADE_UND FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), k.esperada)
                << (k.esperada == 0 ? "no factor reads as 0" : "");
        });
    }
}

TEST(XmlImportMaterial, TheUnitButtonTakesTheChosenUnitWithItsFactorAndACancelChangesNothing) {
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioMaterial m;
        m.importa(p, {produto("UN", 2)}, [&](TF_Mapeamento& t) {
            std::vector<std::string> unidades;
            digita(t, 1, "ProdutoPara", "10");
            escolheNaPesquisa(m.agente, "CX", &unidades);
            ui::user::cellButton(t, "cxGrid1", 1, "UnidadeMaterial");
            EXPECT_EQ(unidades, (std::vector<std::string>{"CX", "UN"})) << "the units the material converts to";
            EXPECT_EQ(campo(t, "UnidadeMaterial"), "CX");
            EXPECT_EQ(numero(t, "FatorConversao"), p == Perfil::V1 ? 1 : 12) << "the NF-e 2.00 screen keeps the factor";
            EXPECT_EQ(numero(t, "QuantidadeConvertida"), p == Perfil::V1 ? 2 : 24);
            EXPECT_EQ(t.RxMemoryData->State(), data::DataSetState::Browse);
            escolheNaPesquisa(m.agente, "");
            ui::user::cellButton(t, "cxGrid1", 1, "UnidadeMaterial");
            EXPECT_EQ(campo(t, "UnidadeMaterial"), "CX");
            EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        });
    }
}

// The supplier's items name the orders 2025/17 and 2025/18, which the category's commit lists; the
// clerk picks the first row's material with the column's button.
TEST(XmlImportMaterial, TheMaterialButtonMakesARequestedMaterialDirectSplitsItsCostAndShowsTheDistribution) {
    CenarioMaterial m;
    m.ordem(17, 0, 3);
    m.ordem(18, 0, 4);
    m.item(17, 60, 7, "", 200);
    m.item(17, 60, 8, "", 100);
    m.item(18, 10, 9, "", 50);
    m.solicitacao(1, 7, 60, 1, 9, 3, 100, 200);
    m.solicitacao(2, 8, 60, 1, 9, 3, 101);
    m.solicitacao(3, 99, 60, 2, 0, 3);  // asks for direct application in the process of 2025/17
    m.solicitacao(4, 98, 10, 2, 0, 9);  // in a process of no listed order
    // The requests' commitments, each an account of the company too, which the distribution checks.
    for (auto [codigo, descricao] : std::vector<std::pair<int, const char*>>{{100, "MANUTENCAO"}, {101, "LIMPEZA"}}) {
        m.f.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", codigo}, {"DESCRICAO", descricao}});
        m.f.row("KORVA_FIS.CONTA_CONTABIL", {{"CODIGO_CONTA_CONTABIL", codigo * 10 + 1},
                                             {"CODIGO_EMPRESA", 1},
                                             {"CONTA", codigo},
                                             {"DESCRICAO", descricao}});
    }
    m.f.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 200}, {"DESCRICAO", "ABATE"}});
    m.importa(Perfil::V2, {produto("UN", 1, "2025/17"), produto("UN", 1, "2025/18")}, [&](TF_Mapeamento& t) {
        ASSERT_EQ(xmlimport::material::OrdensListadas(t), (std::vector<std::string>{"2025/17", "2025/18"}));
        ui::user::pick(t, "cxGrid1", 1);

        // A cancelled look-up changes nothing.
        escolheNaPesquisa(m.agente, "");
        ui::user::cellButton(t, "cxGrid1", 1, "ProdutoPara");
        EXPECT_EQ(campo(t, "ProdutoPara"), "");
        EXPECT_TRUE(t.RxMDistribuicaoCusto->IsEmpty());

        escolheNaPesquisa(m.agente, "60");
        ui::user::cellButton(t, "cxGrid1", 1, "ProdutoPara");
        data::MemTable& d = *t.RxMemoryData;
        EXPECT_EQ(campo(t, "DescricaoProdutoPara"), "DISCO DE CORTE");
        EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 1);
        EXPECT_EQ(d.State(), data::DataSetState::Edit) << "the row stays in edit";
        EXPECT_TRUE(t.GBDistribuicao->Visible());
        data::MemTable& dist = *t.RxMDistribuicaoCusto;
        ASSERT_EQ(dist.RecordCount(), 2);
        dist.First();
        EXPECT_EQ(dist.FieldByName("ContaContabil").AsString(), "MANUTENCAO");
        EXPECT_EQ(dist.FieldByName("CodigoObjetoCusto").AsString(), "200");
        EXPECT_EQ(dist.FieldByName("ObjetoCusto").AsString(), "ABATE");
        EXPECT_DOUBLE_EQ(dist.FieldByName("Valor").AsFloat(), 666.67);
        EXPECT_EQ(dist.FieldByName("ProdutoPara").AsString(), "60");
        dist.Next();
        EXPECT_EQ(dist.FieldByName("CodigoContaContabil").AsFloat(), 101);
        EXPECT_TRUE(dist.FieldByName("CodigoObjetoCusto").IsNull());
        EXPECT_DOUBLE_EQ(dist.FieldByName("Valor").AsFloat(), 333.33);

        // Chosen again, the material keeps its distribution.
        escolheNaPesquisa(m.agente, "60");
        ui::user::cellButton(t, "cxGrid1", 1, "ProdutoPara");
        EXPECT_EQ(dist.RecordCount(), 2);

        // A material of the register's own direct application 0 with no direct request hides the box.
        escolheNaPesquisa(m.agente, "10");
        ui::user::cellButton(t, "cxGrid1", 1, "ProdutoPara");
        EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 0);
        EXPECT_FALSE(t.GBDistribuicao->Visible());
        EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
        EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
    });
}

// The current NF-e 4.00 screen checks a material before it is stored: a directly applied one shows the
// distribution box with that material's shares (codes compared as numbers: "050" is 50), another hides
// it, a code that is no number is refused. The clerk adds the shares with the box's button: one for 50
// on the first row, one for 80 (directly applied too) on the second.
TEST(XmlImportMaterial, TheCurrentScreensMaterialCheckShowsTheDistributionOfADirectMaterialAndRefusesANonNumber) {
    CenarioMaterial m;
    database::FixtureImportacao(m.f).material(80, "ABRACADEIRA", "UN",
                                              {{"APLICACAO_DIRETA", 1}, {"CODIGO_ALMOXARIFADO", 5}, {"CODIGO_FAMILIA", 1},
                                               {"CODIGO_GRUPO", 1}});
    m.conversao(80, "UN", 1);
    m.importa(Perfil::V3N, {produto("UN", 1), produto("UN", 1), produto("UN", 1)}, [&](TF_Mapeamento& t) {
        for (auto [linha, material] : std::vector<std::pair<int, const char*>>{{1, "50"}, {2, "80"}}) {
            digita(t, linha, "ProdutoPara", material);
            ASSERT_TRUE(t.GBDistribuicao->Visible()) << material;
            ASSERT_EQ(partesVisiveis(t), 0) << material;
            ui::user::press(t, "BIncluirDistribuicao");
            ASSERT_EQ(partesVisiveis(t), 1) << material;
        }
        digita(t, 3, "ProdutoPara", "050");
        EXPECT_EQ(valor(t, 3, "AplicacaoDireta"), 1);
        EXPECT_TRUE(t.GBDistribuicao->Visible());
        EXPECT_EQ(partesVisiveis(t), 1) << "50's share: the material's rows only";
        ui::user::press(t, "BIncluirDistribuicao");
        digita(t, 3, "ProdutoPara", "50");
        EXPECT_TRUE(t.GBDistribuicao->Visible());
        EXPECT_EQ(partesVisiveis(t), 2) << "50's and 050's shares";
        digita(t, 3, "ProdutoPara", "10");
        EXPECT_EQ(valor(t, 3, "AplicacaoDireta"), 0);
        EXPECT_FALSE(t.GBDistribuicao->Visible());
        EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        digita(t, 3, "ProdutoPara", "ABC");
        EXPECT_EQ(m.erros, std::vector<std::string>{"'ABC' não é um valor numérico válido para o campo 'ProdutoPara'"});
        EXPECT_EQ(campo(t, "ProdutoPara"), "10");
    });
}

TEST(XmlImportMaterial, TypingAMaterialIntoAMappedRowRefreshesEveryRowFirstAndIntoAnEmptyRowOnlyThatRow) {
    for (Perfil p : {Perfil::V2N, Perfil::V3N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioMaterial m;
        m.importa(p, {produto("UN", 1), produto("UN", 1), produto("UN", 1)}, [&](TF_Mapeamento& t) {
            digita(t, 1, "ProdutoPara", "10");
            digita(t, 2, "ProdutoPara", "50");
            m.s().execute("UPDATE KORVA_MAT.MATERIAL SET NOME = NOME || ' NOVO' WHERE CODIGO_MATERIAL = 10");
            digita(t, 3, "ProdutoPara", "60");
            EXPECT_EQ(texto(t, 1, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO") << "an empty row: that row only";
            EXPECT_EQ(texto(t, 3, "DescricaoProdutoPara"), "DISCO DE CORTE");

            digita(t, 2, "ProdutoPara", "40");
            EXPECT_EQ(t.RxMemoryData->RecNo(), 2);
            EXPECT_EQ(campo(t, "DescricaoProdutoPara"), "GRAXA");
            EXPECT_EQ(texto(t, 1, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO NOVO") << "every mapped row first";
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        });
    }
}

// The current NF-e 4.00 screen's tax-code cells: on a CT-e a code that is not taxed zeroes and locks its
// rates, a taxed one unlocks them; an NF-e's ICMS rate stays as it is and its rate columns lock once a
// code is typed, unless the category's learned PIS/COFINS code gave them rates of its own. A PIS/COFINS
// code brings its own rates on either document (none for a code that is not taxed: 0). Before each code
// the clerk types 12 into each rate cell he can type into.
TEST(XmlImportMaterial, TheCurrentScreenZeroesAndLocksTheRatesOfACteCodeThatIsNotTaxed) {
    const auto bloqueada = [](TF_Mapeamento& t, const char* f) {
        return t.cxGrid1->Columns[size_t(coluna(*t.cxGrid1, f))].ReadOnly;
    };
    const auto poe = [&](TF_Mapeamento& t, const char* f, const char* v) {
        for (const char* a : {"AliquotaIcms", "AliquotaPis", "AliquotaCofins"})
            if (!bloqueada(t, a)) digita(t, 1, a, "12");
        digita(t, 1, f, v);
    };
    for (bool cte : {true, false}) {
        SCOPED_TRACE(cte ? "CT-e" : "NF-e");
        CenarioMaterial m;
        const auto turno = [&](TF_Mapeamento& t) {
            // No code is typed yet: every rate cell takes the clerk's 12.
            poe(t, "IcmsPara", "000");
            EXPECT_EQ(numero(t, "AliquotaIcms"), 12);
            EXPECT_EQ(bloqueada(t, "AliquotaIcms"), !cte);
            poe(t, "IcmsPara", "040");
            EXPECT_EQ(numero(t, "AliquotaIcms"), cte ? 0 : 12);
            EXPECT_TRUE(bloqueada(t, "AliquotaIcms"));
            poe(t, "IcmsPara", "000");
            EXPECT_EQ(bloqueada(t, "AliquotaIcms"), !cte);

            poe(t, "CofinsPara", "50");
            EXPECT_EQ(numero(t, "AliquotaPis"), 12) << "a taxed code without rates of its own keeps them";
            EXPECT_EQ(numero(t, "AliquotaCofins"), 12);
            EXPECT_EQ(bloqueada(t, "AliquotaPis"), !cte);
            EXPECT_EQ(bloqueada(t, "AliquotaCofins"), !cte);
            poe(t, "CofinsPara", "70");
            EXPECT_EQ(numero(t, "AliquotaPis"), 0);
            EXPECT_EQ(numero(t, "AliquotaCofins"), 0);
            EXPECT_TRUE(bloqueada(t, "AliquotaPis") && bloqueada(t, "AliquotaCofins"));
            poe(t, "CofinsPara", "50");
            EXPECT_EQ(bloqueada(t, "AliquotaPis"), !cte);
            EXPECT_EQ(bloqueada(t, "AliquotaCofins"), !cte);
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        };
        if (cte) m.importaCte(Perfil::V3N, turno);
        else m.importa(Perfil::V3N, {produto("UN", 1)}, turno);
    }
    {
        // The category learned the supplier's PIS/COFINS code 01 as 50, whose rates (the company's
        // non-cumulative ones) it puts in: the rates may be typed whatever the code.
        SCOPED_TRACE("the category's rates");
        CenarioMaterial m;
        m.s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SET ALIQ_PIS_NAO_CUMULATIVO = 1.65,"
                      " ALIQ_COFINS_NAO_CUMULATIVO = 7.6 WHERE CODIGO_SITUACAO_PIS_COFINS = '50'");
        m.f.row("KORVA_MAT.DEPARA_ST_PIS_COFINS", {{"ID_DEPARA_ST_PIS_COFINS", 901}, {"CODIGO_ST_PIS_COFINS_DE", "01"},
                                                   {"CODIGO_ST_PIS_COFINS_PARA", "50"},
                                                   {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        m.importa(Perfil::V3N, {produto("UN", 1)}, [&](TF_Mapeamento& t) {
            ASSERT_EQ(campo(t, "CofinsPara"), "50");
            poe(t, "CofinsPara", "70");
            EXPECT_FALSE(bloqueada(t, "AliquotaPis") || bloqueada(t, "AliquotaCofins")) << "the category lets them be typed";
            EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        });
    }
}

TEST(XmlImportMaterial, TheCfopRuleOffersTheEntryNaturesOfTheSupplierCfopOrOfTheCarriersState) {
    auto codigos = [](CenarioMaterial& m, const std::string& sql) {
        std::vector<int> v;
        for (const auto& r : m.s().query(sql).rows) v.push_back(int(r[0].asInt()));
        return v;
    };
    // The clerk opens the row's CFOP look-up, reads what it offers and leaves it.
    auto pesquisaCfop = [](CenarioMaterial& m, TF_Mapeamento& t) {
        std::vector<int> oferecidos;
        m.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
            for (q.First(); !q.Eof(); q.Next()) oferecidos.push_back(q.Fields(0).AsInteger());
            ui::user::press(d, "B_Cancela");
        });
        ui::user::cellButton(t, "cxGrid1", 1, "CfopPara");
        EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
        return oferecidos;
    };
    struct CasoNFe {
        const char* cfop;
        bool regra;
        std::vector<int> lista;
    };
    for (const CasoNFe& c : {CasoNFe{"6102", true, {2102}}, CasoNFe{"5102", true, {1102, 1403}},
                             CasoNFe{"7102", true, {3102}}, CasoNFe{"1102", false, {1403, 2102, 3102}}}) {
        SCOPED_TRACE(c.cfop);
        CenarioMaterial m;
        ItemTeste i = produto("UN", 1);
        i.cfop = c.cfop;
        m.importa(Perfil::V3N, {i}, [&](TF_Mapeamento& t) {
            EXPECT_EQ(pesquisaCfop(m, t), c.lista) << "a supplier of another state without a rule: its 'FE' natures";
            EXPECT_EQ(t.ExisteRegraNFE, c.regra);
            if (c.regra) {
                EXPECT_EQ(codigos(m, t.SQLRegraCFOPNFE + " ORDER BY 1"), c.lista);
            }
            EXPECT_FALSE(t.ExisteRegraCTE);
        });
    }
    // A CT-e's rule is worked out by the same look-up by the carrier's state (its entity's) against the
    // company's, though neither the look-up nor the cell reads it on this screen: what it keeps is read
    // on the screen. The category lets a carriage within the state be interstate, with MT listed as an
    // exception.
    struct CasoCTe {
        const char* uf;
        int interestadual;
        std::vector<int> lista;
    };
    for (const CasoCTe& c : {CasoCTe{"EX", 0, {3102}}, CasoCTe{"GO", 0, {2102}}, CasoCTe{"MT", 0, {1102, 1403}},
                             CasoCTe{"MT", 1, {1102, 1403, 2102, 3102}}}) {
        SCOPED_TRACE(std::string(c.uf) + std::to_string(c.interestadual));
        CenarioMaterial m;
        m.f.row("KORVA_MAT.CATEGORIA_EXCECAO_UF_CFOP", {{"UF", "MT"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
        m.s().execute("UPDATE KORVA_VEN.ENTIDADE SET UF = :UF WHERE ID_ENTIDADE = 7", {{"UF", c.uf}});
        m.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET PERMITIR_TRANSP_INTERESTADUAL = :P"
                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3",
                      {{"P", c.interestadual}});
        m.importaCte(Perfil::V3N, [&](TF_Mapeamento& t) {
            ASSERT_EQ(t.UF, c.uf);
            ASSERT_EQ(t.UfDestinatario, "MT");
            pesquisaCfop(m, t);
            EXPECT_TRUE(t.ExisteRegraCTE);
            EXPECT_FALSE(t.ExisteRegraNFE);
            EXPECT_EQ(codigos(m, t.SQLRegraCFOPCTE + " ORDER BY 1"), c.lista);
        });
    }
}

// The first generation's NF-e 3.10 screen: the supplier's items name the order 2025/15, and one names a
// text that is no order, which the category's commit leaves out of the list. The clerk maps the first
// row to material 10 and opens its unit's and its material's look-ups.
TEST(XmlImportMaterial, TheDefaultLookUpsListTheMaterialsUnitsAndTheListedOrdersItemsFirst) {
    CenarioMaterial m;
    m.ordem(15, 0);
    m.item(15, 60, 1);
    m.importa(Perfil::V2, {produto("UN", 2, "2025/15"), produto("UN", 1, "2025/15') OR (1=1")}, [&](TF_Mapeamento& t) {
        ASSERT_EQ(xmlimport::material::OrdensListadas(t), std::vector<std::string>{"2025/15"})
            << "a reference that is no year/number never reaches the list";
        digita(t, 1, "ProdutoPara", "10");
        std::vector<std::string> codigos;
        escolheNaPesquisa(m.agente, "CX", &codigos);
        ui::user::cellButton(t, "cxGrid1", 1, "UnidadeMaterial");
        EXPECT_EQ(campo(t, "UnidadeMaterial"), "CX");
        EXPECT_EQ(codigos, (std::vector<std::string>{"CX", "UN"})) << "the units the material converts to";
        escolheNaPesquisa(m.agente, "60", &codigos);
        ui::user::cellButton(t, "cxGrid1", 1, "ProdutoPara");
        EXPECT_EQ(campo(t, "ProdutoPara"), "60");
        ASSERT_EQ(codigos.size(), 7u) << "six materials in use and the order item";
        EXPECT_EQ(codigos[0], "60") << "the listed order's item first";
        EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
        EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
    });
}

}  // namespace teste_material
