// Every save of the module through every failure point: after a failed run the database is what it
// was and the screen still holds what the user typed; the run without a fault saves once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "../invoices/items/ValoresReais.h"
#include "platform/data/FormatSettings.h"
#include "../payables/CenarioTitulo.h"
#include "CenarioCabecalho.h"
#include "CenarioGeracao.h"
#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "Caminhos.h"
#include "Conferencias.h"
#include "SaveWalk.h"
#include "edoc/cancel/U_Inutilizacao.h"
#include "PeerReclassificacao.h"
#include "payables/RegistroArea.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar_Detalhe_Custo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "tests/edoc/CenarioEdoc.h"
#include "tests/edoc/cte_Cenario.h"
#include "tests/edoc/mdfe_aba_Cenario.h"
#include "tests/edoc/nfe_Cenario.h"
#include "tests/edoc/nfse_Cenario.h"
#include "tests/support/LoopbackServer.h"

namespace fs = std::filesystem;
using namespace zvtest::faults;
namespace faults = zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

using saves_teste::Arquivo;
using saves_teste::Variant;

const Variant kVariants[] = {
    {"Lock", Fault::Lock, kStatements, false},
    {"Unique", Fault::Unique, kStatements, false},
    {"NoSpace", Fault::NoSpace, kStatements, false},
    {"DiskIoStatement", Fault::DiskIo, kStatements, false},
    {"DiskIoFile", Fault::DiskIo, kDisk, true},
    {"PowerLoss", Fault::PowerLoss, kDisk, true},
};

std::string textoCampo(data::DataSet& d, const char* campo) { return d.FieldByName(campo).AsString(); }

// ---- The header's save: an open invoice changed and saved, with or without the webhook. ----

WalkReport salvaCabecalho(const Variant& v, bool webhook) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        // The webhook is the module's client, which opens a connection of its own: that scene is on the
        // peer's database file whatever the variant.
        std::unique_ptr<invoices_teste::PeerReclassificacao> peer =
            webhook ? std::make_unique<invoices_teste::PeerReclassificacao>() : nullptr;
        std::unique_ptr<invoices_teste::CenarioCabecalho> cenario =
            peer       ? std::make_unique<invoices_teste::CenarioCabecalho>(peer->arquivo(), false)
            : v.onFile ? std::make_unique<invoices_teste::CenarioCabecalho>(arquivo.path, false)
                       : std::make_unique<invoices_teste::CenarioCabecalho>();
        auto& k = *cenario;
        const auto posts = [&] { return peer ? peer->posts().size() : 0u; };
        if (webhook) {
            k.itemCompostoComWebhook();
            peer->habilita(k.s(), 1);
        }
        // Invoice 1's items add up to its products total: the save's validation closes it without a
        // word, as the clerk's save does.
        k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 'PARAFUSO SEXTAVADO')");
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                      " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT 9001, 1, 9001, 1, TOTAL_PRODUTOS, TOTAL_PRODUTOS"
                      " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        // With the webhook the invoice is closed: the clerk reopens it first ("Reabrir Nota" posts its
        // own webhook), and the save's validation closes it again, which posts the reopening's operation.
        if (webhook) k.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            if (webhook) {
                ui::user::press(f, "b_conferir_nota");
                ASSERT_EQ(posts(), 1u) << "the reopening's post";
                ASSERT_EQ(k.situacao(1), "A");
                peer->peer.clearRequests();
            }
            saves_teste::digitaCabecalho(f.Registro());
            Attempt a;
            a.session = &k.s();
            faults::Snapshot antes;
            a.save = [&] {
                if (webhook) antes = faults::snapshot(k.s());
                ui::user::press(f, "B_Grava");
            };
            // The client's log of the exchange outlives a failed save by design (it tells the refused or
            // broken post); all else is what it was.
            if (webhook)
                a.consistent = [&]() -> std::string {
                    faults::Snapshot depois = faults::snapshot(k.s());
                    for (faults::Snapshot* x : {&antes, &depois})
                        for (const char* t : {"KORVA_MAT.INTEGRACAO_LOG", "KORVA_MAT.INTEGRACAO_RECURSO"}) x->tables.erase(t);
                    return faults::differences(antes, depois);
                };
            a.saved = [&] { return f.ModalResult() != ui::mrNone; };
            a.screen = [&]() -> std::string { return f.Visible() ? saves_teste::cabecalhoNaTela(f.Registro()) : "the header closed"; };
            a.stored = [&]() -> std::string {
                if (std::string r = saves_teste::cabecalhoGravado(k.s()); !r.empty()) return r;
                faults::Pause quiet;
                if (k.situacao(1) != "F") return "the validation's closed status";
                return webhook && posts() == 0 ? "the webhook's post" : "";
            };
            body(a);
        });
    });
}

// ---- Closing and reopening an invoice: its status, its divergences, its titles' item list and the
// save, all of it or none. ----

WalkReport fechaOuReabre(const Variant& v, bool reabrir) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        std::unique_ptr<invoices_teste::CenarioCabecalho> cenario =
            v.onFile ? std::make_unique<invoices_teste::CenarioCabecalho>(arquivo.path, false)
                     : std::make_unique<invoices_teste::CenarioCabecalho>();
        auto& k = *cenario;
        // Note 3 with one item of its whole products' value (so it closes clean) and one title.
        k.s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) VALUES (9001, 'PARAFUSO SEXTAVADO')");
        k.s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                      " QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, 3, 9001, 1,"
                      " TOTAL_PRODUTOS, TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3");
        k.s().execute("INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, SEQUENCIAL_NOTA_ENTRADA, VALOR,"
                      " OBSERVACAO, ORIGEM, SITUACAO_APROVACAO) VALUES (9100, 1, 3, 10, 'Parcela única', 'N', 'P')");
        const char* const comItens = "Parcela única Itens: 9001 - PARAFUSO SEXTAVADO";
        if (reabrir) {
            // Closed beforehand; the reopening checks the payables' approval.
            k.altera(3, [](TF_Nota_Entrada_Detalhe_Novo& f) { ui::user::press(f, "b_conferir_nota"); });
            k.s().execute("UPDATE KORVA.CONFIG_KORVA SET APROVACAO_PAGAMENTO = 1");
        }
        const std::string antes = reabrir ? "F" : "A", depois = reabrir ? "A" : "F";
        k.altera(3, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            const std::string botao = f.b_conferir_nota->Caption();
            Attempt a;
            a.session = &k.s();
            a.save = [&] { ui::user::press(f, "b_conferir_nota"); };
            a.saved = [&] {
                faults::Pause quiet;
                return k.situacao(3) == depois;
            };
            a.screen = [&]() -> std::string {
                if (!f.Visible()) return "the header closed";
                if (f.b_conferir_nota->Caption() != botao) return "the button no longer offers the action";
                if (textoCampo(f.Registro(), "SITUACAO") != antes) return "the screen shows a status that is not stored";
                return "";
            };
            a.stored = [&]() -> std::string {
                faults::Pause quiet;
                const std::string obs =
                    k.s().scalar("SELECT OBSERVACAO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9100").asString();
                if (obs != (reabrir ? "Parcela única" : comItens)) return "the titles' item list (" + obs + ")";
                if (textoCampo(f.Registro(), "SITUACAO") != depois) return "the status on screen";
                if (k.s().inTransaction()) return "the end of its transaction";
                return "";
            };
            body(a);
        });
    });
}

// ---- The item form's save: a new item of open invoice 1, typed in the form the header's "Adiciona" opens. ----

WalkReport salvaItem(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioItensReais k;
        k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
        // Taxes typed by hand: no automatic entry-tax rule to look up.
        k.s().execute("UPDATE KORVA.CONFIG_KORVA SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
        k.cadastrosFiscais();
        auto count = [&] {
            faults::Pause quiet;
            return k.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asInt();
        };
        valores_reais::noNovo(k, [&](TF_Nota_Entrada_Detalhe_Novo& f, invoices::TF_Nota_Entrada_Detalhe_Item_Novo& it) {
            using teste_digitacao::escreve;
            // Material 1 in stock room 1, 3 units at 12,50, CFOP 2102 (the supplier is of another state), ICMS 12 %
            // on CST 000 over the goods value, IPI 03.
            escreve(it, "DBEdit1", "1");
            escreve(it, "DBEdit11", "1");
            escreve(it, "DBEdit13", "3");
            escreve(it, "DBEdit3", data::FloatToStr(12.5));
            escreve(it, "DBEdit18", "2102");
            escreve(it, "DBEdit20", "000");
            escreve(it, "DBEdit4", "12");
            escreve(it, "DBEdit43", data::FloatToStr(37.5));
            escreve(it, "DBEdit44", data::FloatToStr(4.5));
            escreve(it, "DBEdit38", "03");
            data::Query& q = f.Q_Item_Entrada();
            Attempt a;
            a.session = &k.s();
            a.save = [&] {
                try {
                    ui::user::press(it, "B_Grava");
                } catch (const std::exception&) {
                    // The error dialog's part: the message reached the user.
                }
            };
            a.saved = [&] {
                return it.ModalResult() != ui::mrNone && q.State() == data::DataSetState::Browse && !q.UpdatesPending();
            };
            a.screen = [&]() -> std::string {
                if (q.State() == data::DataSetState::Browse && !q.UpdatesPending()) return "the new item left the screen";
                if (!it.Visible() || it.ModalResult() != ui::mrNone) return "the item form closed";
                if (q.FieldByName("CODIGO_MATERIAL").AsFloat() != 1 || q.FieldByName("QUANTIDADE_CONVERSAO").AsFloat() != 3 ||
                    q.FieldByName("VALOR_UNITARIO_ITEM").AsFloat() != 12.5)
                    return "the typed values are gone";
                return "";
            };
            a.stored = [&]() -> std::string {
                faults::Pause quiet;
                if (count() != 1) return "its one item row";
                const auto r = k.s().query("SELECT CODIGO_MATERIAL, QUANTIDADE_CONVERSAO, VALOR_UNITARIO_ITEM FROM KORVA_MAT.ITEM_ENTRADA"
                                           " WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
                if (r.rows[0][0].asDouble() != 1 || r.rows[0][1].asDouble() != 3 || r.rows[0][2].asDouble() != 12.5)
                    return "the typed values";
                if (k.s().inTransaction()) return "the end of its transaction";
                return "";
            };
            body(a);
        });
    });
}

// ---- A payable title saved from its detail form. ----

WalkReport salvaTitulo(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        payables_teste::Cenario c;
        c.novo();
        const double chave = c.q().FieldByName("SEQUENCIAL_TITULO_PAGAR").AsFloat();
        Attempt a;
        a.session = &c.s();
        a.save = [&] {
            try {
                c.grava();
            } catch (const std::exception&) {
            }
        };
        a.saved = [&] { return c.q().State() == data::DataSetState::Browse && !c.q().UpdatesPending(); };
        a.screen = [&]() -> std::string {
            auto& q = c.q();
            if (q.State() == data::DataSetState::Browse && !q.UpdatesPending()) return "the new title left the screen";
            if (textoCampo(q, "NUMERO_TITULO") != "NF-1" || q.FieldByName("VALOR").AsFloat() != 300) return "the typed values are gone";
            return "";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            if (c.coluna(chave, "NUMERO_TITULO") != "NF-1" || c.coluna(chave, "VALOR") != "300") return "the title";
            if (c.s().inTransaction()) return "the end of its transaction";
            return "";
        };
        body(a);
    });
}

// ---- The instalments of a payable title: three copies with their costs, all of them or none. ----

using saves_teste::RespondeSim;

// Yes to every question, while the screens' modal turns stay the scripted clerk's.
struct SimComTelas : RespondeSim {
    bool modalTurn(ui::Form& f) override { return antes->modalTurn(f); }
};

WalkReport salvaParcelas(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        payables::RegistraArea();
        struct Devolve {
            ~Devolve() { payables::InstalaFabricaDialogoTitulo({}); }
        } devolve;
        payables_teste::Cenario c;
        SimComTelas sim;
        c.fx().row("KORVA_GER.EMPENHO", {{"CODIGO_EMPENHO", 11}, {"DESCRICAO", "DESPESAS"}});
        const double chave = c.titulo({{"NUMERO_TITULO", "1234-1"}, {"VALOR", 100.0}});
        for (int i : {1, 2})
            c.fx().row("KORVA_FIN.CUSTO_TITULO_PAGAR", {{"ID_CUSTO_TITULO_PAGAR", 900 + i},
                                                        {"SEQUENCIAL_TITULO_PAGAR", chave},
                                                        {"CODIGO_EMPENHO", 11},
                                                        {"VALOR", i == 1 ? 60.0 : 40.0}});
        c.abre(chave);
        // "Gerar Parcelas" on the title opens the generator on the title's first due date; the clerk types
        // the count.
        c.agente.expectForm("TF_GerarParcelasContasPagar", [&](ui::Form& tela) {
            auto* g = dynamic_cast<payables::TF_GerarParcelasContasPagar*>(&tela);
            ui::user::type(*g, "Edit1", "3");
            ui::user::type(*g, "AdrockRadioGroup1", "Projeção Dias");
            Attempt a;
            a.session = &c.s();
            a.save = [&] {
                try {
                    ui::user::press(*g, "B_OK");
                } catch (const std::exception&) {
                }
            };
            a.saved = [&] { return g->v_new_sequencial != 0; };
            a.screen = [&]() -> std::string {
                if (g->Edit1->Text() != "3") return "the count typed is gone";
                return "";
            };
            a.stored = [&]() -> std::string {
                faults::Pause quiet;
                if (c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO IN ('1234-2','1234-3','1234-4')").asInt() != 3)
                    return "the instalments";
                if (c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR").asInt() != 8) return "their costs";
                if (c.s().inTransaction()) return "the end of its transaction";
                return "";
            };
            body(a);
            if (g->Visible()) g->Close();
        });
        ui::user::press(c.detalhe(), "b_parcela");
    });
}

// ---- The XML import's save: a mapped document becomes a note with its item and titles, or nothing. ----

// The rows the user mapped and the titles kept, as the screen holds them.
std::string telaMapeamento(xmlimport::engine::TF_Mapeamento& f, const std::string& material, int titulos) {
    data::MemTable& t = *f.RxMemoryData;
    if (t.IsEmpty()) return "the mapped rows are gone";
    t.First();
    if (t.FieldByName("ProdutoPara").AsString() != material) return "the mapped material is gone";
    if (f.RxMTitulos->RecordCount() != titulos) return "the titles are gone";
    return "";
}

std::string notaGravada(db::Session& s, double titulos) {
    faults::Pause quiet;
    if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt() != 1) return "the note";
    if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA").asInt() != 1) return "its item";
    if (s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR").asDouble() != titulos) return "its titles";
    if (s.inTransaction()) return "the end of its transaction";
    return "";
}

void salvaMapeamento(xmlimport::engine::TF_Mapeamento& f, Attempt& a) {
    a.save = [&f] {
        try {
            ui::user::press(f, "B_Grava");
        } catch (const std::exception&) {
            // The error dialog's part: the message reached the user.
        }
    };
}

// An NF-e 4.00 screen (the current one, or the first generation's) with an NF-e of one mapped row
// and one title, taken through the acquisition dialog: the category maps the row, the document's
// instalment is the title.
WalkReport salvaXmlNfe(const Variant& v, xmlimport::engine::Perfil perfil) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        xmlimport_teste::CenarioItens c;
        c.esperaSucesso = false;  // the yes-sayer answers the first generation's box
        const std::string nfe = xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")},
                                                     xmlimport_teste::kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
        c.abreNoDialogo(perfil, nfe, [&](xmlimport::engine::TF_Mapeamento& f) {
            RespondeSim sim;
            Attempt a;
            a.session = &c.s();
            salvaMapeamento(f, a);
            a.saved = [&] {
                faults::Pause quiet;
                return c.notas() == 1;
            };
            a.screen = [&] { return telaMapeamento(f, "10", 1); };
            a.stored = [&] { return notaGravada(c.s(), 1); };
            body(a);
        });
    });
}

// The NF-e 2.00 / CT-e 1.04 screen with a CT-e of one row and two titles, one approved, taken
// through the acquisition dialog: the clerk maps the freight row, the carrier's rules make the titles.
// The item learns its CT-e parameter, the entry-tax routine runs, each title gets its costs.
WalkReport salvaXmlCteComTitulos(const Variant& v) {
    using xmlimport_teste::CenarioItens;
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        CenarioItens c;
        c.fx.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", 123}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
        // The issuer is a carrier whose freight titles the category makes by its instalment rules:
        // 60 % in 120 days, approved as the first of several, and 40 % in 80.
        c.fx.config({{"UTILIZA_FECHAMENTO_FIN_FRETE", 1}});
        c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET FRETE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 3");
        c.fx.row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 1}, {"RAZAO_SOCIAL", "TRANSPORTES GOIANOS"},
                                              {"ID_ENTIDADE", 7}, {"ID_TRANSP_PARAMETROS_REGRAS", 5}});
        for (auto [numero, percentual, dias] : {std::tuple{1, 60.0, 120}, {2, 40.0, 80}})
            c.fx.row("KORVA_VEN.TRANSP_PARAMETROS_PARCELAS",
                     {{"ID_TRANSP_PARAMETROS_PARCELAS", numero}, {"ID_TRANSP_PARAMETROS_REGRAS", 5}, {"NUMERO", numero},
                      {"PERCENTUAL", percentual}, {"DIAS_VENCIMENTO", dias}});
        const std::string cte = xmlimport_teste::cteCom(
            {{"FRETE PESO", "200.00"}}, "200.00",
            "<ICMS00><CST>00</CST><vBC>200.00</vBC><pICMS>12.00</pICMS><vICMS>24.00</vICMS></ICMS00>");
        c.abreNoDialogo(xmlimport::engine::Perfil::V1, cte, [&](xmlimport::engine::TF_Mapeamento& f) {
            // The freight row: each code the screen left empty typed in its cell.
            for (auto [campo, texto] : std::vector<std::pair<const char*, const char*>>{
                     {"ProdutoPara", "123"}, {"CfopPara", "2353"}, {"IcmsPara", "000"}, {"IpiPara", "049"},
                     {"CofinsPara", "50"}, {"UnidadeMaterial", "UN"}, {"CodigoAlmoxarifado", "1"}})
                if (CenarioItens::coluna(f, campo) != std::vector<std::string>{texto})
                    CenarioItens::mapeia(f, 1, {{campo, texto}});
            // This screen finds no conversion for the document's unit: the clerk types the factor.
            CenarioItens::mapeia(f, 1, {{"FatorConversao", "1"}});
            EXPECT_TRUE(c.erros.empty()) << testing::PrintToString(c.erros);
            RespondeSim sim;
            Attempt a;
            a.session = &c.s();
            salvaMapeamento(f, a);
            a.saved = [&] {
                faults::Pause quiet;
                return c.notas() == 1;
            };
            a.screen = [&] { return telaMapeamento(f, "123", 2); };
            a.stored = [&]() -> std::string {
                const std::string r = notaGravada(c.s(), 2);
                if (!r.empty()) return r;
                faults::Pause quiet;
                if (c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE SITUACAO_APROVACAO = 'A'").asInt() != 1)
                    return "the approval";
                if (c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.PARAMETRO_IMPORT_XML_CTE").asInt() != 1)
                    return "the CT-e parameter";
                return "";
            };
            body(a);
        }, 3, true);
    });
}

// ---- The slip run of one note's three titles: each slip stored with the nosso número it carries. ----

// A slip stored before the failure stays (the run commits title by title); what is stored must be
// whole, and the run made again builds the rest.
WalkReport salvaBoletos(const Variant& v) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        bankslips::teste::CenarioGeracao g(v.onFile ? arquivo.path : "");
        g.MaisTitulos(2);
        g.EstagiaNota();
        auto& tela = g.c.Tela();
        bool ok = false;
        Attempt a;
        a.session = &g.c.s();
        a.save = [&] {
            try {
                ok = tela.GerenciarGeracaoBoleto(bankslips::screen::TOperacaoBoleto::opVisualizar, false, false);
            } catch (const std::exception&) {
                // The document manager's log shows the error.
                ok = false;
            }
        };
        a.saved = [&] { return ok; };
        // Nothing typed: the document manager starts the run for the staged note, which stays staged.
        a.screen = [&]() -> std::string {
            faults::Pause quiet;
            return g.Conta("SELECT COUNT(*) FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9") == 1 ? "" : "the staged note is gone";
        };
        a.consistent = [&] { return saves_teste::boletosInteiros(g.c.s()); };
        a.stored = [&] { return saves_teste::boletosInteiros(g.c.s(), 3); };
        body(a);
    });
}

// ---- A number range voided at the document server: the range stored with the protocol it got, the
// range sent once. ----

WalkReport inutilizaFaixa(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        edoctest::CenarioEdoc c;
        zvtest::LoopbackServer server;
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        edoc::cancel::InutilizacaoBase::defineOpcoesHttp(o);
        struct Devolve {
            ~Devolve() { edoc::cancel::InutilizacaoBase::defineOpcoesHttp(std::nullopt); }
        } devolve;
        edoctest::ParametrosEmpresa p;
        p.host = "127.0.0.1";
        p.porta = server.port();
        c.empresa(1, p);
        c.s().setCompany(1);
        // As the tax authority does, the server voids a range once: a second send of it is refused, so
        // a retry must store the protocol it gave the first time.
        int envios = 0;
        server.handle("POST", "/ManagerAPIWeb/nfe/inutiliza", [&](const zvtest::Request&) -> zvtest::Reply {
            if (envios++ == 0) return {200, "135240000012345|102|Inutilizacao homologada, ok"};
            return {200, "0|256|Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ"};
        });
        RespondeSim sim;
        ui::Freed<edoc::cancel::TF_Inutilizacao_eDoc> f(ui::createForm<edoc::cancel::TF_Inutilizacao_eDoc>(nullptr));
        f->setarTipoInutilizacao(0);
        f->Show();
        for (auto [campo, texto] : {std::pair{"edtSerie", "1"}, {"edtFaixaInicial", "10"}, {"edtFaixaFinal", "20"},
                                   {"edtMotivo", "Numeracao pulada no sistema"}})
            ui::user::type(*f, campo, texto);
        auto linhas = [&] {
            faults::Pause quiet;
            return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.INUTILIZACAO_NFE").asInt();
        };
        Attempt a;
        a.session = &c.s();
        a.save = [&] {
            try {
                ui::user::press(*f, "B_Grava");
            } catch (const std::exception&) {
            }
        };
        a.saved = [&] { return linhas() == 1; };
        a.screen = [&]() -> std::string {
            auto& q = f->Q_inutilizacaoEdoc;
            if (!q.Active() || q.IsEmpty()) return "the typed range is gone";
            if (textoCampo(q, "SERIE") != "1" || q.FieldByName("NUMERO_INICIAL").AsFloat() != 10 ||
                q.FieldByName("NUMERO_FINAL").AsFloat() != 20)
                return "the typed range is gone";
            return "";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = c.s().query("SELECT NUMERO_PROTOCOLO, SERIE, NUMERO_INICIAL, NUMERO_FINAL FROM KORVA_MAT.INUTILIZACAO_NFE");
            if (r.rows.size() != 1 || r.rows[0][0].asString() != "135240000012345") return "the range with its protocol";
            if (r.rows[0][2].asInt() != 10 || r.rows[0][3].asInt() != 20) return "the typed range";
            if (c.s().inTransaction()) return "the end of its transaction";
            return "";
        };
        body(a);
        f->Close();
    });
}

// ---- An NF-e or a CT-e sent, and its state written from the document server's reply. ----

// The document's state is written step by step by design (in processing before the send, then what
// the server says): after a failure it must be in a state the user can go on from (typing, or in
// processing for the resolve) or authorised with its protocol; the user's next step is the send
// again for a document in typing, the resolve for one in processing. Each step is the clerk's: the
// manager opened on the document as its list opens it, its row ticked and the button pressed; a
// fault during the opening is one more way the step fails.
template <class Cenario>
struct Documento {
    const char* tabela;  // its table and key column
    const char* chave;
    int id;
    std::function<void(Cenario&)> prepara;  // the document in typing, its list's key and the server's replies
    std::function<void(Cenario&)> abre;     // the list's call of the manager's entry point
    std::function<void(Cenario&, edoc::manager::TF_eDoc&)> marca;  // the clerk's tick of the document's row
    // The buttons pressed in turn for a document in typing and for one in processing.
    std::vector<const char*> envia, resolve;
    std::function<void(Cenario&)> antesDoResolve = {};  // what the server answers a resolve, where it differs
    // What the server's authorisation carries.
    const char* protocolo = "135240000005";
    const char* autorizacao = "05/03/2024 10:15:30";
    // The column of the authorised XML, for a document stored with it in the same write as its status.
    const char* xml = nullptr;
};

template <class Cenario>
WalkReport enviaDocumento(const Variant& v, const Documento<Cenario>& d) {
    struct Local : Cenario {
        void TestBody() override {}
    };
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Local e;
        e.SetUp();
        d.prepara(e);
        saves_teste::Usuario clerk;
        const std::string onde = std::string(" FROM ") + d.tabela + " WHERE " + d.chave + " = " + std::to_string(d.id);
        // A manifest keeps its state in a column of its own name.
        const std::string situacao = std::string(d.tabela) == "KORVA_FIS.MDFE" ? "SITUACAO_MDFE" : "SITUACAO";
        auto estado = [&]() -> std::string {
            faults::Pause quiet;
            return e.c.s().scalar("SELECT " + situacao + onde).asString();
        };
        // A manager of its own for each opening, as each caller creates one.
        auto naTela = [&](const std::vector<const char*>& botoes) {
            clerk.tela = [&](ui::Form& t) {
                if (t.ClassName() != "TF_eDoc") throw std::runtime_error("tela inesperada: " + t.ClassName());
                auto& m = static_cast<edoc::manager::TF_eDoc&>(t);
                for (const char* b : botoes) {
                    d.marca(e, m);
                    ui::user::press(m, b);
                }
                t.Close();
            };
            e.f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
            d.abre(e);
        };
        Attempt a;
        a.session = &e.c.s();
        a.save = [&] {
            try {
                const std::string antes = estado();
                if (antes == "D") {
                    naTela(d.envia);
                } else if (antes == "P") {
                    if (d.antesDoResolve) d.antesDoResolve(e);
                    naTela(d.resolve);
                }
            } catch (const std::exception&) {
                // The manager's log shows it.
            }
        };
        a.saved = [&] { return estado() == "A"; };
        a.screen = [] { return std::string(); };
        a.consistent = [&]() -> std::string {
            faults::Pause quiet;
            if (e.c.s().inTransaction()) return "a transaction still open";
            const auto r = e.c.s().query("SELECT " + situacao + ", NUMERO_PROTOCOLO, DATA_AUTORIZACAO" + onde);
            const std::string sit = r.rows[0][0].asString();
            if (sit != "D" && sit != "P" && sit != "A") return "the document left in state " + sit;
            if (sit == "A" && (r.rows[0][1].isNull() || r.rows[0][2].isNull())) return "the document authorised without its protocol";
            if (sit == "A" && d.xml && e.c.s().scalar(std::string("SELECT COUNT(*)") + onde + " AND " + d.xml + " IS NOT NULL").asInt() == 0)
                return "the document authorised without its XML";
            return "";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = e.c.s().query("SELECT NUMERO_PROTOCOLO, TO_CHAR(DATA_AUTORIZACAO, 'DD/MM/YYYY HH24:MI:SS')" + onde);
            if (r.rows[0][0].asString() != d.protocolo || r.rows[0][1].asString() != d.autorizacao)
                return "the protocol and the authorisation's date";
            if (d.xml && e.c.s().scalar(std::string("SELECT COUNT(*)") + onde + " AND " + d.xml + " IS NOT NULL").asInt() == 0)
                return "the authorised XML";
            if (e.c.s().inTransaction()) return "the end of its transaction";
            return "";
        };
        body(a);
        e.TearDown();
    });
}

// The server's lines for a document authorised with protocol 135240000005: the batch consult's (with
// the document's XML) and the key consult's.
std::map<std::string, std::string> autorizada(const std::string& chave, const char* numero, const char* campoNumero) {
    return {{"nprotenvio", "135240000005"}, {"chave", chave}, {"cstat", "100"}, {"situacao", "AUTORIZADA"},
            {"dtAutorizacao", "05/03/2024 10:15:30"}, {campoNumero, numero}};
}

WalkReport enviaNFe(const Variant& v) {
    using edoctest::CenarioNFe;
    return enviaDocumento<CenarioNFe>(
        v, {.tabela = "KORVA_NFE.NOTA_FISCAL",
            .chave = "ID_NOTA_FISCAL",
            .id = 5,
            .prepara =
                [](CenarioNFe& e) {
                    e.servidorDaAbertura();
                    e.nota(5, "D");
                    auto lote = autorizada(edoctest::chaveNFe(5), "5", "nnf");
                    lote["xmldestinatario"] = "XXXXXXXXX<nfeProc versao=\"4.00\"><NFe/></nfeProc>";
                    e.lote = {e.linhaLote(lote)};
                    e.porChave[edoctest::chaveNFe(5)] = e.linhaChave(autorizada(edoctest::chaveNFe(5), "5", "numero"));
                    // The key consult carries no XML: the resolve asks for it.
                    e.manager.reply("GET", "/ManagerAPIWeb/nfe/xml", "<nfeProc versao=\"4.00\"><NFe/></nfeProc>");
                },
            .abre = [](CenarioNFe& e) { e.f->gerenciarNFe(5); },
            // The invoice screen's note comes ticked.
            .marca = [](CenarioNFe&, edoc::manager::TF_eDoc&) {},
            .envia = {"btnEnvia"},
            .resolve = {"btnResolve"},
            .xml = "ARQUIVO_NFE"});
}

WalkReport enviaCTe(const Variant& v) {
    using edoctest::CenarioCTe;
    return enviaDocumento<CenarioCTe>(
        v, {.tabela = "KORVA_FIS.CTE",
            .chave = "ID_CTE",
            .id = 5,
            .prepara =
                [](CenarioCTe& e) {
                    e.ctes({5});
                    shell::LimpaClausulaIn(15);
                    shell::InsereClausulaIn(15, data::Variant(5.0));
                    e.manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
                    auto lote = autorizada(CenarioCTe::chave(5), "5", "nct");
                    lote["xmlcteautorizado"] = "XXXXXXXXX<cteProc versao=\"3.00\"><CTe/></cteProc>";
                    e.lote = {e.linhaLote(lote)};
                    e.porChave[CenarioCTe::chave(5)] = e.linhaChave(autorizada(CenarioCTe::chave(5), "5", "numero"));
                },
            .abre = [](CenarioCTe& e) { e.f->gerenciarCTe(); },
            .marca = [](CenarioCTe&, edoc::manager::TF_eDoc& m) { CenarioCTe::marca(m, {5}); },
            .envia = {"btnEnvia"},
            .resolve = {"btnResolve"}});
}

WalkReport enviaMDFe(const Variant& v) {
    using edoctest::AbaMDFe;
    return enviaDocumento<AbaMDFe>(
        v, {.tabela = "KORVA_FIS.MDFE",
            .chave = "ID_MDFE",
            .id = 5,
            .prepara =
                [](AbaMDFe& e) {
                    e.mdfe(5);
                    e.manager.reply("GET", "/ManagerAPIWeb/nfe/modo", "NORMAL");
                    e.porChave[edoctest::chave(5)] = {e.linhaLote(5, "AUTORIZADA", "135240000005", "05/03/2024 10:15:30")};
                    e.xmlPorChave[edoctest::chave(5)] = "<mdfeProc>5</mdfeProc>";
                },
            .abre = [](AbaMDFe& e) { e.f->gerenciarMDFe(); },
            .marca = [](AbaMDFe&, edoc::manager::TF_eDoc& m) { AbaMDFe::marcaSo(m, {5}); },
            .envia = {"btnEnvia"},
            .resolve = {"btnResolve"},
            // The resolve's key consult asks for fields of its own.
            .antesDoResolve =
                [](AbaMDFe& e) {
                    e.porChave[edoctest::chave(5)] = {e.linha(5, "AUTORIZADA", "135240000005", "05/03/2024 10:15:30")};
                }});
}

// The batch's reply names no handle, so the note waits in processing; the clerk then resolves it, and
// the resolve finds it by its RPS.
WalkReport enviaNFSe(const Variant& v) {
    using edoctest::CicloNFSe;
    return enviaDocumento<CicloNFSe>(
        v, {.tabela = "KORVA_NFE.NOTA_FISCAL",
            .chave = "ID_NOTA_FISCAL",
            .id = 45,
            .prepara =
                [](CicloNFSe& e) {
                    e.nota(45, "D");
                    e.respostaEnvio = "|sem handle\r\n";
                    e.porRps["45/1"] = e.linha("45", "AUTORIZADA");
                },
            .abre = [](CicloNFSe& e) { e.f->gerenciarNFSe(30); },
            .marca = [](CicloNFSe& e, edoc::manager::TF_eDoc& m) { e.marca(m, {45}); },
            .envia = {"btnEnvia", "btnResolve"},
            .resolve = {"btnResolve"},
            .protocolo = "PROT45",
            .autorizacao = "05/03/2024 14:31:00"});
}

struct Caminho {
    const char* name;
    std::function<WalkReport(const Variant&)> walk;
    bool fileVariant;  // whether its scenario can run on a database file
    // A loss the walk found in code another change owns: the path is skipped, saying so, until it is mended.
    const char* perde = nullptr;
};

const Caminho kCaminhos[] = {
    {"HeaderSave", [](const Variant& v) { return salvaCabecalho(v, false); }, true},
    {"HeaderSaveWithWebhook", [](const Variant& v) { return salvaCabecalho(v, true); }, true},
    {"InvoiceClosing", [](const Variant& v) { return fechaOuReabre(v, false); }, true},
    {"InvoiceReopening", [](const Variant& v) { return fechaOuReabre(v, true); }, true},
    {"ItemSave", salvaItem, false},
    {"HeaderItemSave", [](const Variant& v) { return saves_teste::itemCabecalho(v, false); }, true},
    {"HeaderNewItemSave", [](const Variant& v) { return saves_teste::itemCabecalho(v, true); }, true},
    {"PayableTitle", salvaTitulo, false},
    {"PayableInstalments", salvaParcelas, false},
    {"XmlImportNfe", [](const Variant& v) { return salvaXmlNfe(v, xmlimport::engine::Perfil::V3N); }, false},
    {"FirstGenerationXmlImportNfe", [](const Variant& v) { return salvaXmlNfe(v, xmlimport::engine::Perfil::V3); }, false},
    {"XmlImportCteWithTitles", salvaXmlCteComTitulos, false},
    {"MultiCteImportOfTwo", saves_teste::importaMultiCte, false},
    {"SlipRunOfThree", salvaBoletos, true},
    {"NumberRangeVoiding", inutilizaFaixa, false},
    {"NfeSendAndResolve", enviaNFe, false},
    {"CteSendAndResolve", enviaCTe, false},
    {"MdfeSendAndResolve", enviaMDFe, false},
    {"NfseSendAndResolve", enviaNFSe, false},
    {"NfeCancellation", saves_teste::cancelaNFe, false},
    {"DunavelPrintNumbering", saves_teste::numeraDunavel, false},
    {"FirstGenerationHeaderSave", saves_teste::cabecalhoPrimeiraGeracao, true},
    {"FirstGenerationItemSave", [](const Variant& v) { return saves_teste::itemPrimeiraGeracao(v, false); }, true},
    {"FirstGenerationNewItemSave", [](const Variant& v) { return saves_teste::itemPrimeiraGeracao(v, true); }, true},
    {"FirstGenerationCarrierInstalments", [](const Variant& v) { return saves_teste::titulosPrimeiraGeracao(v, true); }, false},
    {"FirstGenerationAutomaticTitle", [](const Variant& v) { return saves_teste::titulosPrimeiraGeracao(v, false); }, false},
    {"InvoiceAttachment", saves_teste::anexoNota, true},
    {"PayableTitleAttachment", saves_teste::anexoTitulo, false},
    {"InvoiceCostLine", saves_teste::linhaCustoNota, false},
    {"ItemCostLine", saves_teste::linhaCustoItem, false},
    {"RelatedDocument", saves_teste::documentoRelacionado, false},
    {"AdvanceLinking", saves_teste::vinculaAdiantamento, false},
    {"AdvanceUnlinking", saves_teste::desvinculaAdiantamento, false},
    {"ManifestEvent", saves_teste::eventoManifesto, false},
    {"PaymentModality", [](const Variant& v) { return saves_teste::modalidadePagamento(v, false); }, false},
    {"PaymentModalityReturnMode", [](const Variant& v) { return saves_teste::modalidadePagamento(v, true); }, false},
    {"BankRegister", saves_teste::bancoNovo, false},
    {"BulletinLinking", saves_teste::vinculaBoletim, false},
    {"BulletinUnlinking", saves_teste::desvinculaBoletim, false},
};

class SavesUnderFaults : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(SavesUnderFaults, LoseNothing) {
    const Caminho& caminho = kCaminhos[std::get<0>(GetParam())];
    const Variant& v = kVariants[std::get<1>(GetParam())];
    if (caminho.perde) GTEST_SKIP() << "loses data under a fault, mend due in invoices/: " << caminho.perde;
    if (v.onFile && !caminho.fileVariant) GTEST_SKIP() << "its scenario keeps the database in memory: no file to fail";
    const WalkReport r = caminho.walk(v);
    std::cout << caminho.name << " / " << v.name << ": " << r.points << " failure points walked, " << r.absorbed.size()
              << " got over by the save itself";
    for (int at : r.absorbed) std::cout << " " << at;
    std::cout << "\n";
    EXPECT_GT(r.points, 0);
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, SavesUnderFaults,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCaminhos))),
                                            ::testing::Range(0, int(std::size(kVariants)))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return std::string(kCaminhos[std::get<0>(i.param)].name) + "_" +
                                    kVariants[std::get<1>(i.param)].name;
                         });

}  // namespace
