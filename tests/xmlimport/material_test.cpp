// The own material of a mapping row on the real schema: the entry unit and factor by profile, the
// rounding of the stock quantity, a missing or blocked material, the stock room and the direct
// application by the listed purchase orders, the unit checks, the auxiliary quantity, the material
// button with its cost split, the current NF-e 4.00 screen's material check and tax-code reactions,
// and a material typed into the grid.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "CenarioCategoria.h"
#include "CenarioGravacao.h"
#include "CenarioMapeamento.h"
#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/material/Material.h"

using namespace xmlimport_teste;
namespace material = xmlimport::material;

namespace {

// Stock rooms 5, 8 and 9 of the company, 6 of another, 3 of none; the units UN, CX, KG; the material
// 10 in UN with CX at 12 and stock room 5; 20 whose stock room is another company's and has stock in
// 9 and 8; 30 blocked; 40 of another company's stock room without stock; 50 directly applied; 70
// without a conversion to its own unit.
struct CenarioMaterial : Cenario {
    CenarioMaterial() {
        // The material part alone: the scenes write the rows' cells by hand, which the whole area's
        // code-cell rules would refuse.
        material::RegistraMaterial();
        for (auto [codigo, empresa] : std::vector<std::pair<int, int>>{{5, 1}, {8, 1}, {9, 1}, {6, 2}, {3, 0}}) {
            db::Params linha = {{"CODIGO_ALMOXARIFADO", codigo}, {"NOME", "ALMOX " + std::to_string(codigo)}};
            if (empresa) linha.push_back({"CODIGO_EMPRESA", empresa});
            f.row("KORVA_MAT.ALMOXARIFADO", linha);
        }
        database::FixtureImportacao imp(f);
        imp.material(10, "PARAFUSO SEXTAVADO", "UN", {{"APLICACAO_DIRETA", 0}, {"CODIGO_ALMOXARIFADO", 5}})
            .material(20, "ARRUELA", "UN", {{"APLICACAO_DIRETA", 0}, {"CODIGO_ALMOXARIFADO", 6}})
            .material(30, "PORCA", "UN", {{"APLICACAO_DIRETA", 0}, {"CODIGO_ALMOXARIFADO", 5}})
            .material(40, "GRAXA", "KG", {{"APLICACAO_DIRETA", 0}, {"CODIGO_ALMOXARIFADO", 6}})
            .material(50, "LUVA", "UN", {{"APLICACAO_DIRETA", 1}, {"CODIGO_ALMOXARIFADO", 5}})
            .material(60, "DISCO DE CORTE", "UN", {{"APLICACAO_DIRETA", 0}, {"CODIGO_ALMOXARIFADO", 5}})
            .material(70, "ARRUELA LISA", "UN", {{"APLICACAO_DIRETA", 0}, {"CODIGO_ALMOXARIFADO", 5}});
        s().execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 30");
        f.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
        for (int m : {10, 20, 30, 40, 50, 60}) conversao(m, m == 40 ? "KG" : "UN", 1);
        conversao(10, "CX", 12);
        for (int a : {9, 8, 6}) estoque(a, 20);
    }
    void conversao(int materialCodigo, const std::string& unidade, double fator) {
        f.row("KORVA_MAT.CONVERSAO_UNIDADE",
              {{"CODIGO_MATERIAL", materialCodigo}, {"UNIDADE_MEDIDA_CONVERSAO", unidade}, {"FATOR_CONVERSAO", fator}});
    }
    void estoque(int almoxarifado, int materialCodigo) {
        f.row("KORVA_MAT.ESTOQUE", {{"CODIGO_ALMOXARIFADO", almoxarifado}, {"CODIGO_MATERIAL", materialCodigo}});
    }
    void ordem(int numero, int direta, int processo = 0) {
        f.row("KORVA_MAT.ORDEM_COMPRA", {{"NUMERO_ORDEM_COMPRA", numero},
                                         {"ANO_ORDEM_COMPRA", 2025},
                                         {"NUMERO_ORDEM", "OC-" + std::to_string(numero)},
                                         {"DIRETA", direta},
                                         {"CODIGO_FORNECEDOR", 7},
                                         {"ANO_PROCESSO", 2025},
                                         {"NUMERO_PROCESSO", processo}});
    }
    void item(int numero, int materialCodigo, int id, const std::string& aplicacao = "", double valor = 0) {
        db::Params linha = {{"NUMERO_ORDEM_COMPRA", numero}, {"ANO_ORDEM_COMPRA", 2025},
                            {"CODIGO_MATERIAL", materialCodigo}, {"ID_ITEM_COMPRA", id},
                            {"APROVADO", 1},           {"VALOR_TOTAL", valor}};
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

    // A screen of the profile with its tables open and its checks on, of the company 1.
    ui::Freed<TF_Mapeamento> tela(Perfil p, const std::string& especie = "NFE") {
        auto t = cria(p);
        t->CodigoEmpresa = 1;
        t->codFornec = 7;
        t->nEspecie = especie;
        for (data::MemTable* m : {t->RxMemoryData, t->RxMDistribuicaoCusto, t->RxMemoryOrdemCompra})
            if (m && !m->Active()) m->Open();
        // Shown as the import shows it: the checks start once its load has run (the scenes on the
        // whole area have no document to load, so theirs stay off).
        t->Show();
        return t;
    }

    database::Fixture f{s()};
};

// The material's world with the whole area registered, as the module composes it: the supplier's
// documents are taken through the acquisition dialog, the clerk types the entry date and category 3
// and the material into a row's cell.
struct CenarioMaterialArea : CenarioMaterial {
    CenarioMaterialArea() { xmlimport::RegistraArea(); }
    // The supplier's NF-e with one untaught item of `quantidade` in `unidade`; `turno` is the clerk's once
    // the rows came.
    void comItem(Perfil p, const std::string& unidade, double quantidade, const std::function<void(TF_Mapeamento&)>& turno) {
        ItemTeste i;
        i.cProd = "FORN-1";
        i.uCom = unidade;
        char q[32];
        std::snprintf(q, sizeof q, "%.4f", quantidade);
        i.qCom = q;
        i.vUnCom = "100.00";
        i.vProd = "1000.00";
        ImportaDocumento(*this, documentos, p, nfeComItens({i}), [&](TF_Mapeamento& t) {
            CenarioPedidos::cabecalho(t);
            EXPECT_EQ(t.RxMemoryData->RecordCount(), 1);
            turno(t);
        });
    }
    std::unique_ptr<ServidorDocumentos> documentos;
};

// An item row of the supplier's document.
void linha(TF_Mapeamento& t, const std::string& unidade, double quantidade, const std::string& material = "") {
    data::MemTable& d = *t.RxMemoryData;
    d.Append();
    d.FieldByName("ProdutoDe").SetAsString("FORN-" + std::to_string(d.RecordCount() + 1));
    d.FieldByName("UnidadeMedida").SetAsString(unidade);
    d.FieldByName("ProdutoQtde").SetAsFloat(quantidade);
    d.FieldByName("CfopPara").SetAsString("1102");
    d.FieldByName("IcmsPara").SetAsString("000");
    d.FieldByName("ProdutoValor").SetAsFloat(1000);
    d.Post();
    if (material.empty()) return;
    d.Edit();
    d.FieldByName("ProdutoPara").SetAsString(material);
    if (d.State() != data::DataSetState::Browse) d.Post();
}

std::string campo(TF_Mapeamento& t, const char* nome) { return t.RxMemoryData->FieldByName(nome).AsString(); }
double numero(TF_Mapeamento& t, const char* nome) { return t.RxMemoryData->FieldByName(nome).AsFloat(); }

// The shared look-up dialog, as the module's start creates it.
struct DialogoPesquisa {
    DialogoPesquisa() : d(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr)) {
        shell::forms::F_PesquisaGlobal5 = d.get();
    }
    ~DialogoPesquisa() { shell::forms::F_PesquisaGlobal5 = nullptr; }
    ui::Freed<shell::forms::TF_PesquisaGlobal5> d;
};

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
        ASSERT_TRUE(q.Locate("Código", data::Variant(codigo))) << codigo;
        ui::user::press(d, "B_OK");
    });
}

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
        CenarioMaterialArea m;
        m.comItem(c.perfil, c.unidade, 10, [&](TF_Mapeamento& tela) {
            TF_Mapeamento* t = &tela;
            ui::user::editCell(*t, "cxGrid1", 1, "ProdutoPara", "10");
            EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO");
            EXPECT_EQ(campo(*t, "UnidadeMaterial"), c.entrada);
            if (c.estoque[0]) {
                EXPECT_EQ(campo(*t, "UnidadeEstoque"), c.estoque);
            }
            EXPECT_EQ(numero(*t, "CodigoAlmoxarifado"), 5);
            EXPECT_EQ(t->RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 0);
            if (!c.fator) {
                EXPECT_TRUE(t->RxMemoryData->FieldByName("FatorConversao").IsNull());
                EXPECT_TRUE(t->RxMemoryData->FieldByName("QuantidadeConvertida").IsNull());
                return;
            }
            EXPECT_EQ(numero(*t, "FatorConversao"), *c.fator);
            EXPECT_EQ(numero(*t, "QuantidadeConvertida"), 10 * *c.fator);
            if (data::Field* compra = t->RxMemoryData->FindField("QuantidadeCompra")) {
                EXPECT_EQ(compra->AsFloat(), 10);
            }
            EXPECT_EQ(t->RxMemoryData->State(), data::DataSetState::Browse) << "the row is posted";
        });
    }
}

TEST(XmlImportMaterial, TheFactorGivesTheStockQuantityInThreeDecimalsWithHalvesToEven) {
    struct Caso {
        double quantidade;
        std::optional<double> fator;
        double convertida;
    };
    const Caso casos[] = {{3, 0.3333, 1.0}, {1, 0.0625, 0.062}, {1, 0.1875, 0.188},
                          {1.5, 12, 18},   {2, 0, 0},          {4, std::nullopt, 7}};
    for (Perfil p : {Perfil::V3N, Perfil::V1}) {
        CenarioMaterial m;
        auto t = m.tela(p);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + std::to_string(c.quantidade));
            linha(*t, "UN", c.quantidade);
            data::MemTable& d = *t->RxMemoryData;
            d.Edit();
            d.FieldByName("QuantidadeConvertida").SetAsFloat(7);
            d.Post();
            d.Edit();
            if (c.fator) d.FieldByName("FatorConversao").SetAsFloat(*c.fator);
            else d.FieldByName("FatorConversao").Clear();
            EXPECT_EQ(d.State(), c.fator ? data::DataSetState::Browse : data::DataSetState::Edit);
            d.CheckBrowseMode();
            EXPECT_DOUBLE_EQ(numero(*t, "QuantidadeConvertida"), c.convertida);
            if (data::Field* compra = d.FindField("QuantidadeCompra"); compra && c.fator) {
                EXPECT_EQ(compra->AsFloat(), c.quantidade);
            }
        }
    }
}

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
            auto t = m.tela(c.perfil);
            linha(*t, "UN", 2);
            data::MemTable& d = *t->RxMemoryData;
            d.Edit();
            d.FieldByName("DescricaoProdutoPara").SetAsString("ANTIGA");
            if (c.texto[0]) {
                m.agente.expectMessage(ui::mtInformation, c.texto, {ui::mrOk}, ui::mrOk, "Material");
                d.FieldByName("ProdutoPara").SetAsString(codigo);
            } else {
                try {
                    d.FieldByName("ProdutoPara").SetAsString(codigo);
                    ADD_FAILURE() << "no refusal";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Material não existe ou está bloqueado!");
                }
            }
            d.CheckBrowseMode();
            EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
            EXPECT_EQ(campo(*t, "ProdutoPara"), "");
            EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "");
            EXPECT_EQ(campo(*t, "CfopPara"), "1102");
            EXPECT_EQ(campo(*t, "IcmsPara"), "000");
            EXPECT_EQ(campo(*t, "UnidadeMedida"), "UN");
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
        auto t = m.tela(c.perfil);
        data::MemTable& d = *t->RxMemoryData;
        linha(*t, "UN", 1, "10");
        linha(*t, "UN", 1, "20");
        linha(*t, "UN", 1, "50");
        linha(*t, "UN", 1);
        // The register changes behind the rows: 20 is blocked, 10 and 50 are renamed.
        m.s().execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 20");
        m.s().execute("UPDATE KORVA_MAT.MATERIAL SET NOME = NOME || ' NOVO' WHERE CODIGO_MATERIAL IN (10, 50)");
        // The clerk types the third row's material again: every mapped row is refreshed first.
        m.agente.expectMessage(ui::mtInformation, c.texto, {ui::mrOk}, ui::mrOk, "Material");
        ui::user::editCell(*t, "cxGrid1", 3, "ProdutoPara", "50");
        EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
        EXPECT_TRUE(m.erros.empty()) << testing::PrintToString(m.erros);
        EXPECT_EQ(d.RecNo(), 3) << "the current row again";
        const char* nomes[] = {"PARAFUSO SEXTAVADO NOVO", "", "LUVA NOVO", ""};
        for (int i = 1; i <= 4; ++i) {
            d.SetRecNo(i);
            EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), nomes[i - 1]) << i;
        }
        EXPECT_EQ(campo(*t, "ProdutoPara"), "") << "an unmapped row stays so";

        // In the batch nobody answers the box: the walk raises. Direct: the batch lists no order and
        // types nothing, so no road of it walks every row.
        d.SetRecNo(1);
        m.s().execute("UPDATE KORVA_MAT.MATERIAL SET SITUACAO = 'B' WHERE CODIGO_MATERIAL = 50");
        invoices::ModoImportacaoMultiCTe() = true;
        EXPECT_THROW(material::AtualizaTodas(*t), std::runtime_error);
        invoices::ModoImportacaoMultiCTe() = false;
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
            CenarioMaterialArea m;
            if (c.estoqueSemEmpresa) m.estoque(3, 20);
            m.estoque(6, 40);  // another company's stock room does not count
            m.comItem(p, "UN", 1, [&](TF_Mapeamento& t) {
                ui::user::editCell(t, "cxGrid1", 1, "ProdutoPara", c.material);
                EXPECT_EQ(numero(t, "CodigoAlmoxarifado"), c.almoxarifado);
                // The clerk types the mapped row's material again, which refreshes every row first (the
                // NF-e 2.00 screen refreshes the typed row only).
                ui::user::editCell(t, "cxGrid1", 1, "ProdutoPara", c.material);
                EXPECT_EQ(numero(t, "CodigoAlmoxarifado"), c.almoxarifado) << "every row alike";
                EXPECT_EQ(t.ordemCompraDireta, 0);
            });
        }
    }
}

TEST(XmlImportMaterial, ListedOrdersGiveTheDirectApplicationAndTheStockRoom) {
    struct Caso {
        const char* memo;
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
        {"2025/16", "60", 0, 0, 5},   // an item without request
        {"2025/16", "50", 0, 1, 5},   // on none of the orders: the material's own
        {"\r\n2025/16\r\n", "10", 0, 1, 9},
        {"", "10", 0, 0, 5},
    };
    for (Perfil p : {Perfil::V2N, Perfil::V2}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(DadosPerfil(p).sigla) + " " + c.memo + " " + c.material);
            CenarioMaterial m;
            m.ordem(15, 1);
            m.ordem(16, 0);
            m.item(15, 10, 1, "A");
            m.item(15, 50, 2, "E");
            m.item(16, 10, 3);
            m.item(16, 60, 4);
            m.solicitacao(1, 3, 10, 2, 9);
            auto t = m.tela(p);
            ASSERT_NE(t->Memo_OrdemCompra, nullptr);
            t->Memo_OrdemCompra->SetText(c.memo);
            linha(*t, "UN", 1, c.material);
            EXPECT_EQ(t->ordemCompraDireta, c.direta);
            EXPECT_EQ(t->RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), c.aplicacao);
            EXPECT_EQ(numero(*t, "CodigoAlmoxarifado"), c.almoxarifado);
            EXPECT_EQ(m.s().scalar("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN").asInt(), 0) << "the staged lines go";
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
        xmlimport::RegistraArea();
        auto t = m.tela(c.perfil);
        ASSERT_NE(t->Memo_OrdemCompra, nullptr);
        if (c.perfil == Perfil::V3N) {
            // The order box, which the memo mirrors.
            data::MemTable& oc = *t->RxMemoryOrdemCompra;
            oc.Append();
            oc.FieldByName("ANO_ORDEM_COMPRA").SetAsFloat(2025);
            oc.FieldByName("NUMERO_ORDEM_COMPRA").SetAsString("15");
            oc.Post();
        } else {
            t->Memo_OrdemCompra->SetText("2025/15");
        }
        if (c.perfil == Perfil::V3N)
            ASSERT_EQ(t->RxMemoryOrdemCompra->RecordCount(), 1);
        else
            ASSERT_EQ(t->Memo_OrdemCompra->Lines(), std::vector<std::string>{"2025/15"});
        // The row's codes go unchecked (the whole area's load found no document, so the checks never
        // started); the material's refresh runs whatever the checks.
        ASSERT_FALSE(t->Confere);
        linha(*t, "UN", 1, "10");
        if (c.todas) {
            linha(*t, "UN", 1, "50");  // a mapped row: typing into it refreshes every row first
            ASSERT_TRUE(t->cxGrid1->EditCell(2, coluna(*t->cxGrid1, "ProdutoPara"), "40"));
            t->RxMemoryData->CheckBrowseMode();
            t->RxMemoryData->SetRecNo(1);
        }
        EXPECT_EQ(t->ordemCompraDireta, 1);
        EXPECT_EQ(t->RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), c.aplicacao);
        EXPECT_EQ(numero(*t, "CodigoAlmoxarifado"), c.almoxarifado);
    }
}

TEST(XmlImportMaterial, AnEntryUnitWithoutConversionIsRefusedBeforeTheFactorTheStockRoomAndThePost) {
    for (Perfil p : {Perfil::V3, Perfil::V3N}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioMaterial m;
        auto t = m.tela(p);
        linha(*t, "UN", 1);
        data::MemTable& d = *t->RxMemoryData;
        d.Edit();
        if (p == Perfil::V3) {
            m.agente.expectMessage(ui::mtInformation, "Unidade de Medida não cadastrada para este material!", {ui::mrOk},
                                   ui::mrOk, "Atenção");
            EXPECT_THROW(d.FieldByName("ProdutoPara").SetAsString("70"), ui::EAbort);
        } else {
            EXPECT_THROW(d.FieldByName("ProdutoPara").SetAsString("70"), std::runtime_error);
        }
        EXPECT_TRUE(m.agente.done());
        EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "ARRUELA LISA");
        EXPECT_EQ(campo(*t, "UnidadeMaterial"), "");
        EXPECT_TRUE(d.FieldByName("CodigoAlmoxarifado").IsNull());
        EXPECT_TRUE(d.FieldByName("FatorConversao").IsNull());
        EXPECT_EQ(d.State(), data::DataSetState::Edit) << "not posted";
    }
}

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
        CenarioGravacao g;
        if (c.perfil == Perfil::V2N) g.abreLista();
        if (g.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = 'CX'").asInt() == 0)
            g.fx.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", "CX"}, {"DESCRICAO", "CAIXA"}});
        auto f = g.pronta(c.perfil);
        data::MemTable& d = *f->RxMemoryData;
        d.First();
        d.Edit();
        d.FieldByName("UnidadeMaterial").SetAsString(c.unidade);
        d.Post();
        CenarioGravacao::titulo(*f, 200);
        const bool primeira = c.perfil == Perfil::V3 || c.perfil == Perfil::V2 || c.perfil == Perfil::V1;
        std::optional<std::string> r;
        if (!c.texto[0]) {
            if (primeira) g.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
            r = CenarioGravacao::grava(*f);
            EXPECT_EQ(r, std::nullopt);
        } else if (c.levanta) {
            r = CenarioGravacao::grava(*f);
            EXPECT_EQ(r, std::string("Erro ao importar nota 123 - ") + c.texto) << "raised, not boxed";
        } else {
            g.agente.expectMessage(ui::mtInformation, c.texto, {ui::mrOk}, ui::mrOk, "Nota Entrada");
            r = CenarioGravacao::grava(*f);
            EXPECT_TRUE(r.has_value());
        }
        EXPECT_EQ(g.notas(), c.texto[0] ? 0 : 1);
        EXPECT_TRUE(g.agente.done()) << testing::PrintToString(g.agente.pending()) << (r ? *r : "");
    }
    // The NF-e 2.00 screen's refusal is read through its own save (XmlImportSaveV1.ChecksRefuseBeforeAnythingIsWritten).
}

TEST(XmlImportMaterial, TheAuxiliaryQuantityIsThePurchaseFactorTimesTheQuantityUnlessTheCategoryAsksForTheConverted) {
    struct Caso {
        const char* unidade;
        double calculaQtd;  // the category's choice, as its fill leaves it
        double esperada;
    };
    for (const Caso& k : {Caso{"CX", 0, 30}, Caso{"UN", 0, 2.5}, Caso{"KG", 0, 0}, Caso{"CX", 1, 99}}) {
        SCOPED_TRACE(std::string(k.unidade) + " " + std::to_string(int(k.calculaQtd)));
        CenarioGravacao c;
        for (const char* u : {"CX", "UN", "KG"})
            if (c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.UNIDADE_MEDIDA WHERE CODIGO_UNIDADE_MEDIDA = :U", {{"U", u}})
                    .asInt() == 0)
                c.fx.row("KORVA_MAT.UNIDADE_MEDIDA", {{"CODIGO_UNIDADE_MEDIDA", u}, {"DESCRICAO", u}});
        for (auto [u, fator] : std::vector<std::pair<const char*, double>>{{"CX", 12}, {"UN", 1}})
            c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE",
                     {{"CODIGO_MATERIAL", 1001}, {"UNIDADE_MEDIDA_CONVERSAO", u}, {"FATOR_CONVERSAO", fator}});
        auto f = c.pronta(Perfil::V3);
        data::MemTable& d = *f->RxMemoryData;
        d.First();
        d.Edit();
        d.FieldByName("UnidadeMaterial").SetAsString(k.unidade);
        d.FieldByName("ProdutoQtde").SetAsFloat(2.5);
        d.FieldByName("QuantidadeConvertida").SetAsFloat(99);
        d.Post();
        f->calcula_qtd = k.calculaQtd;
        CenarioGravacao::titulo(*f, 200);
        c.agente.expectMessage(ui::mtInformation, "Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk);
        ASSERT_EQ(CenarioGravacao::grava(*f), std::nullopt);
        EXPECT_DOUBLE_EQ(c.s().scalar("SELECT QUANTIDADE_UND FROM KORVA_MAT.ITEM_ENTRADA").asDouble(), k.esperada)
            << (k.esperada == 0 ? "no factor reads as 0" : "");
        EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
    }
}

TEST(XmlImportMaterial, TheUnitButtonTakesTheChosenUnitWithItsFactorAndACancelChangesNothing) {
    for (Perfil p : TodosPerfis()) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioMaterial m;
        DialogoPesquisa dialogo;
        std::vector<std::string> unidades;
        auto t = m.tela(p);
        t->Show();
        linha(*t, "UN", 2, "10");
        escolheNaPesquisa(m.agente, "CX", &unidades);
        ui::user::cellButton(*t, "cxGrid1", 1, "UnidadeMaterial");
        EXPECT_EQ(unidades, (std::vector<std::string>{"CX", "UN"})) << "the units the material converts to";
        EXPECT_EQ(campo(*t, "UnidadeMaterial"), "CX");
        EXPECT_EQ(numero(*t, "FatorConversao"), p == Perfil::V1 ? 1 : 12) << "the NF-e 2.00 screen keeps the factor";
        EXPECT_EQ(numero(*t, "QuantidadeConvertida"), p == Perfil::V1 ? 2 : 24);
        EXPECT_EQ(t->RxMemoryData->State(), data::DataSetState::Browse);
        escolheNaPesquisa(m.agente, "");
        ui::user::cellButton(*t, "cxGrid1", 1, "UnidadeMaterial");
        EXPECT_EQ(campo(*t, "UnidadeMaterial"), "CX");
        EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
    }
}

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
    m.f.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 100}, {"DESCRICAO", "MANUTENCAO"}});
    m.f.row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 101}, {"DESCRICAO", "LIMPEZA"}});
    m.f.row("KORVA_GER.OBJETO_CUSTO", {{"CODIGO_OBJETO_CUSTO", 200}, {"DESCRICAO", "ABATE"}});
    DialogoPesquisa dialogo;
    auto t = m.tela(Perfil::V2);
    t->Show();
    t->Memo_OrdemCompra->SetText("2025/17\r\n2025/18");
    for (const char* o : {"2025/17", "2025/18"}) {
        t->RxMemoryOrdemCompra->Append();
        t->RxMemoryOrdemCompra->FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(o);
        t->RxMemoryOrdemCompra->Post();
    }
    linha(*t, "UN", 1);

    // A cancelled look-up changes nothing.
    escolheNaPesquisa(m.agente, "");
    ui::user::cellButton(*t, "cxGrid1", 1, "ProdutoPara");
    EXPECT_EQ(campo(*t, "ProdutoPara"), "");
    EXPECT_TRUE(t->RxMDistribuicaoCusto->IsEmpty());

    escolheNaPesquisa(m.agente, "60");
    ui::user::cellButton(*t, "cxGrid1", 1, "ProdutoPara");
    data::MemTable& d = *t->RxMemoryData;
    EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "DISCO DE CORTE");
    EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 1);
    EXPECT_EQ(d.State(), data::DataSetState::Edit) << "the row stays in edit";
    EXPECT_TRUE(t->GBDistribuicao->Visible());
    data::MemTable& dist = *t->RxMDistribuicaoCusto;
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
    ui::user::cellButton(*t, "cxGrid1", 1, "ProdutoPara");
    EXPECT_EQ(dist.RecordCount(), 2);

    // A material of the register's own direct application 0 with no direct request hides the box.
    escolheNaPesquisa(m.agente, "10");
    ui::user::cellButton(*t, "cxGrid1", 1, "ProdutoPara");
    EXPECT_EQ(d.FieldByName("AplicacaoDireta").AsInteger(), 0);
    EXPECT_FALSE(t->GBDistribuicao->Visible());
    EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
}

TEST(XmlImportMaterial, TheCurrentScreensMaterialCheckShowsTheDistributionOfADirectMaterialAndRefusesANonNumber) {
    CenarioMaterial m;
    auto t = m.tela(Perfil::V3N);
    data::MemTable& dist = *t->RxMDistribuicaoCusto;
    for (auto [material, id] : std::vector<std::pair<const char*, int>>{{"50", 1}, {"10", 2}, {"050", 3}}) {
        dist.Append();
        dist.FieldByName("ProdutoPara").SetAsString(material);
        dist.FieldByName("id_item").SetAsInteger(id);
        dist.FieldByName("Valor").SetAsFloat(1);
        dist.Post();
    }
    linha(*t, "UN", 1, "50");
    EXPECT_EQ(t->RxMemoryData->FieldByName("AplicacaoDireta").AsInteger(), 1);
    EXPECT_TRUE(t->GBDistribuicao->Visible());
    EXPECT_EQ(dist.RecordCount(), 2) << "the material's rows only";
    data::MemTable& d = *t->RxMemoryData;
    d.Edit();
    d.FieldByName("ProdutoPara").SetAsString("10");
    d.Post();
    EXPECT_FALSE(t->GBDistribuicao->Visible());
    d.Edit();
    EXPECT_THROW(d.FieldByName("ProdutoPara").SetAsString("ABC"), data::ConversionError);
    EXPECT_EQ(campo(*t, "ProdutoPara"), "10");
    d.Cancel();
}

TEST(XmlImportMaterial, TypingAMaterialIntoAMappedRowRefreshesEveryRowFirstAndIntoAnEmptyRowOnlyThatRow) {
    for (Perfil p : {Perfil::V2N, Perfil::V3N, Perfil::V2, Perfil::V3}) {
        SCOPED_TRACE(DadosPerfil(p).sigla);
        CenarioMaterial m;
        auto t = m.tela(p);
        linha(*t, "UN", 1, "10");
        linha(*t, "UN", 1, "50");
        linha(*t, "UN", 1);
        m.s().execute("UPDATE KORVA_MAT.MATERIAL SET NOME = NOME || ' NOVO' WHERE CODIGO_MATERIAL = 10");
        ui::DBGrid& g = *t->cxGrid1;
        const int col = coluna(g, "ProdutoPara");
        ASSERT_TRUE(g.EditCell(3, col, "60"));
        t->RxMemoryData->CheckBrowseMode();
        t->RxMemoryData->SetRecNo(1);
        EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO") << "an empty row: that row only";
        t->RxMemoryData->SetRecNo(3);
        EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "DISCO DE CORTE");

        ASSERT_TRUE(g.EditCell(2, col, "40"));
        t->RxMemoryData->CheckBrowseMode();
        EXPECT_EQ(t->RxMemoryData->RecNo(), 2);
        EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "GRAXA");
        t->RxMemoryData->SetRecNo(1);
        EXPECT_EQ(campo(*t, "DescricaoProdutoPara"), "PARAFUSO SEXTAVADO NOVO") << "every mapped row first";
    }
}

TEST(XmlImportMaterial, TheCurrentScreenZeroesAndLocksTheRatesOfACteCodeThatIsNotTaxed) {
    CenarioMaterial m;
    m.f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
    m.f.row("KORVA_FIS.SITUACAO_TRIBUTARIA", {{"CODIGO_SITUACAO_TRIBUTARIA", "040"}, {"CODIGO_TIPO_TRIBUTACAO", 2}});
    m.f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
            {{"CODIGO_SITUACAO_PIS_COFINS", "50"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 1}});
    m.f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
            {{"CODIGO_SITUACAO_PIS_COFINS", "70"}, {"OPERACAO", "E"}, {"CODIGO_TIPO_TRIBUTACAO", 3}});
    for (const char* especie : {"CTE", "NFE"}) {
        SCOPED_TRACE(especie);
        auto t = m.tela(Perfil::V3N, especie);
        const bool cte = std::string(especie) == "CTE";
        linha(*t, "UN", 1);
        data::MemTable& d = *t->RxMemoryData;
        ui::DBGrid& g = *t->cxGrid1;
        auto bloqueada = [&](const char* f) { return g.Columns[size_t(coluna(g, f))].ReadOnly; };
        auto poe = [&](const char* f, const char* v) {
            d.Edit();
            for (const char* a : {"AliquotaIcms", "AliquotaPis", "AliquotaCofins"}) d.FieldByName(a).SetAsFloat(12);
            d.FieldByName(f).SetAsString(v);
            d.Post();
        };
        poe("IcmsPara", "040");
        EXPECT_EQ(numero(*t, "AliquotaIcms"), cte ? 0 : 12);
        EXPECT_TRUE(bloqueada("AliquotaIcms"));
        poe("IcmsPara", "000");
        EXPECT_EQ(numero(*t, "AliquotaIcms"), 12);
        EXPECT_EQ(bloqueada("AliquotaIcms"), !cte);

        poe("CofinsPara", "70");
        EXPECT_EQ(numero(*t, "AliquotaPis"), cte ? 0 : 12);
        EXPECT_EQ(numero(*t, "AliquotaCofins"), cte ? 0 : 12);
        EXPECT_TRUE(bloqueada("AliquotaPis") && bloqueada("AliquotaCofins"));
        poe("CofinsPara", "50");
        EXPECT_EQ(bloqueada("AliquotaPis"), !cte);
        EXPECT_EQ(bloqueada("AliquotaCofins"), !cte);
        t->permiteAlterarAliqPISCOFINS = true;
        poe("CofinsPara", "70");
        EXPECT_FALSE(bloqueada("AliquotaPis") || bloqueada("AliquotaCofins")) << "the category lets them be typed";
    }
}

TEST(XmlImportMaterial, TheCfopRuleOffersTheEntryNaturesOfTheSupplierCfopOrOfTheCarriersState) {
    CenarioMaterial m;
    // The natures of the supplier's state are 'DE', of another 'FE': the list without a rule.
    for (auto [c, tipo] : std::vector<std::pair<int, const char*>>{
             {1102, "DE"}, {1403, "FE"}, {2102, "FE"}, {3102, "FE"}, {5102, "DE"}})
        m.f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", c},
                                                {"NOME", "CFOP " + std::to_string(c)},
                                                {"OPERACAO", c < 5000 ? "E" : "S"},
                                                {"TIPO_NATUREZA", tipo}});
    m.f.row("KORVA_MAT.CATEGORIA_EXCECAO_UF_CFOP", {{"UF", "MT"}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3}});
    xmlimport::RegistraArea();
    ui::Freed<shell::forms::TF_PesquisaGlobal5> dialogo(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr));
    shell::forms::F_PesquisaGlobal5 = dialogo.get();
    auto codigos = [&](const std::string& sql) {
        std::vector<int> v;
        for (const auto& r : m.s().query(sql).rows) v.push_back(int(r[0].asInt()));
        return v;
    };
    // The clerk opens the row's CFOP look-up, reads what it offers and leaves it.
    std::vector<int> oferecidos;
    auto pesquisaCfop = [&](TF_Mapeamento& t) {
        oferecidos.clear();
        m.agente.expectForm("TF_PesquisaGlobal5", [&](ui::Form& d) {
            auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
            for (q.First(); !q.Eof(); q.Next()) oferecidos.push_back(q.Fields(0).AsInteger());
            ui::user::press(d, "B_Cancela");
        });
        ui::user::cellButton(t, "cxGrid1", 1, "CfopPara");
        EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
    };
    struct CasoNFe {
        const char* cfop;
        bool regra;
        std::vector<int> lista;
    };
    for (const CasoNFe& c : {CasoNFe{"6102", true, {2102}}, CasoNFe{"5102", true, {1102, 1403}},
                             CasoNFe{"7102", true, {3102}}, CasoNFe{"1102", false, {1403, 2102, 3102}}}) {
        SCOPED_TRACE(c.cfop);
        auto t = m.tela(Perfil::V3N);
        t->Show();
        linha(*t, "UN", 1);
        t->RxMemoryData->Edit();
        t->RxMemoryData->FieldByName("CfopDe").SetAsString(c.cfop);
        t->RxMemoryData->Post();
        pesquisaCfop(*t);
        EXPECT_EQ(t->ExisteRegraNFE, c.regra);
        EXPECT_EQ(oferecidos, c.lista) << "a supplier of another state without a rule: its 'FE' natures";
        if (c.regra) {
            EXPECT_EQ(codigos(t->SQLRegraCFOPNFE + " ORDER BY 1"), c.lista);
        }
        EXPECT_FALSE(t->ExisteRegraCTE);
    }
    // A CT-e's rule is worked out by the same look-up, though neither the look-up nor the cell reads it
    // on this screen: what it keeps is read on the screen.
    struct CasoCTe {
        const char* uf;
        int interestadual;
        std::vector<int> lista;
    };
    for (const CasoCTe& c : {CasoCTe{"EX", 0, {3102}}, CasoCTe{"GO", 0, {2102}}, CasoCTe{"MT", 0, {1102, 1403}},
                             CasoCTe{"MT", 1, {1102, 1403, 2102, 3102}}}) {
        SCOPED_TRACE(std::string(c.uf) + std::to_string(c.interestadual));
        auto t = m.tela(Perfil::V3N, "CTE");
        t->Show();
        t->UF = c.uf;
        t->UfDestinatario = "MT";
        t->vPermiteTrasporteInterestadual = c.interestadual;
        t->edt_CategoriaEntrada->SetValue(3);
        linha(*t, "UN", 1);
        pesquisaCfop(*t);
        EXPECT_TRUE(t->ExisteRegraCTE);
        EXPECT_FALSE(t->ExisteRegraNFE);
        EXPECT_EQ(codigos(t->SQLRegraCFOPCTE + " ORDER BY 1"), c.lista);
    }
    shell::forms::F_PesquisaGlobal5 = nullptr;
}

TEST(XmlImportMaterial, TheDefaultLookUpsListTheMaterialsUnitsAndTheListedOrdersItemsFirst) {
    CenarioMaterial m;
    m.ordem(15, 0);
    m.item(15, 60, 1);
    ui::Freed<shell::forms::TF_PesquisaGlobal5> dialogo(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr));
    shell::forms::F_PesquisaGlobal5 = dialogo.get();
    auto t = m.tela(Perfil::V2);
    // A line that is no year/number never reaches the list's text.
    t->Memo_OrdemCompra->SetText("2025/15\r\n2025/15') OR (1=1");
    linha(*t, "UN", 2, "10");
    std::vector<std::string> codigos;
    auto escolhe = [&](const char* codigo) {
        return [&codigos, codigo](ui::Form& d) {
            auto& p = static_cast<shell::forms::TF_PesquisaGlobal5&>(d);
            codigos.clear();
            for (p.Query.First(); !p.Query.Eof(); p.Query.Next()) codigos.push_back(p.Query.Fields(0).AsString());
            ASSERT_TRUE(p.Query.Locate("Código", data::Variant(std::string(codigo))));
            ui::user::press(d, "B_OK");
        };
    };
    t->Show();
    m.agente.expectForm("TF_PesquisaGlobal5", escolhe("CX"));
    ui::user::cellButton(*t, "cxGrid1", 1, "UnidadeMaterial");
    EXPECT_EQ(campo(*t, "UnidadeMaterial"), "CX");
    EXPECT_EQ(codigos, (std::vector<std::string>{"CX", "UN"})) << "the units the material converts to";
    m.agente.expectForm("TF_PesquisaGlobal5", escolhe("60"));
    ui::user::cellButton(*t, "cxGrid1", 1, "ProdutoPara");
    EXPECT_EQ(campo(*t, "ProdutoPara"), "60");
    ASSERT_EQ(codigos.size(), 7u) << "six materials in use and the order item";
    EXPECT_EQ(codigos[0], "60") << "the listed order's item first";
    EXPECT_TRUE(m.agente.done()) << testing::PrintToString(m.agente.pending());
    shell::forms::F_PesquisaGlobal5 = nullptr;
}

}  // namespace
