// The first-generation invoice forms walked through every failure point: an open invoice changed and
// saved from the first-generation list, one of its items changed and saved in the item form, and the
// titles its add writes at once.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "CenarioFinanceiro.h"
#include "CenarioNotaEntrada.h"
#include "Caminhos.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/Application.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"
#include "DigitacaoAbas.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe;

namespace saves_teste {

namespace {

// The first-generation list on the demo database, every status shown; `turno` runs in the header
// opened by Altera on the invoice, which is then closed without saving if the turn left it open.
void alteraPrimeiraGeracao(invoices_teste::Cenario& c, double sequencial, const std::function<void(TF_Nota_Entrada_Detalhe&)>& turno) {
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    // The header and its item form as the invoices area registers them.
    invoices_teste::AreaDoModulo area;
    struct Devolve {
        invoices::TF_Nota_Entrada* lista;
        ~Devolve() {
            lista->Free();
            invoices::F_Nota_Entrada = nullptr;
        }
    } devolve{invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr)};
    invoices::TF_Nota_Entrada& lista = *devolve.lista;
    lista.Show();
    for (ui::CheckBox* b : {lista.CkbAbertas, lista.CkbAdvertencia, lista.CkbDivergentes, lista.CkbCanceladas, lista.CkbDenegadas,
                            lista.CkbFechadas})
        if (!b->Checked()) ui::user::press(lista, b->Name());
    ui::user::type(lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(c.s().now() - 400)}));
    ui::user::press(lista, "b_executa");
    if (!lista.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) return;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
        TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
        // "Altera" put the invoice in edit.
        ASSERT_EQ(lista.Q_Nota_Entrada.State(), data::DataSetState::Edit);
        turno(f);
        if (f.ModalResult() != ui::mrNone) return;
        data::Query& r = lista.Q_Nota_Entrada;
        if (r.State() != data::DataSetState::Browse) r.Cancel();
        if (r.UpdatesPending()) r.CancelUpdates();
        ui::user::press(f, "B_Sair");
    });
    ui::user::press(lista, "B_Altera");
}

}  // namespace

WalkReport cabecalhoPrimeiraGeracao(const Variant& v) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        std::unique_ptr<invoices_teste::Cenario> cenario = v.onFile ? std::make_unique<invoices_teste::Cenario>(arquivo.path, false)
                                                                    : std::make_unique<invoices_teste::Cenario>();
        invoices_teste::Cenario& c = *cenario;
        // The walk is about the save's own transaction: the closing, which the save runs first on an
        // invoice whose divergences are not written off, has its own tests.
        c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET DATA_BAIXA_DIVERGENCIA = SYSDATE WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
        alteraPrimeiraGeracao(c, 1, [&](TF_Nota_Entrada_Detalhe& f) {
            data::Query& r = f.RegistroNota();
            digitaCabecalho(r);
            Attempt a;
            a.session = &c.s();
            a.save = [&] { ui::user::press(f, "B_Grava"); };
            a.saved = [&] { return f.ModalResult() != ui::mrNone; };
            a.screen = [&] { return cabecalhoNaTela(r); };
            a.stored = [&] { return cabecalhoGravado(c.s()); };
            body(a);
        });
    });
}

// On open invoice 1 (total 100) of the walk's own category, which moves stock: stored item 8701 (10 kg
// at 10.00) gets its quantity and details typed and is saved, or a new item, typed whole, is saved
// (the rows are the header walk's). The item form is opened as the clerk opens it: the items tab, the
// item's row picked and "Modifica", or "Adiciona".
WalkReport itemPrimeiraGeracao(const Variant& v, bool novo) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        std::unique_ptr<invoices_teste::Cenario> cenario = v.onFile ? std::make_unique<invoices_teste::Cenario>(arquivo.path, false)
                                                                    : std::make_unique<invoices_teste::Cenario>();
        invoices_teste::Cenario& c = *cenario;
        struct Devolve {
            ~Devolve() { invoices::InstalaPostReclassificacao({}); }
        } devolve;
        preparaItemNota(c.s(), novo);
        alteraPrimeiraGeracao(c, 1, [&](TF_Nota_Entrada_Detalhe& f) {
            data::Query& q = f.Q_Item_Entrada;
            // The items tab shown afresh reads the invoice's items; the stored item's row is picked.
            ui::user::tab(f, "TabSheetDados");
            ui::user::tab(f, "TabSheetItens");
            if (!novo) {
                const int linha = linhaDoItem(q, 8701);
                if (linha == 0) return;
                ui::user::pick(f, "DBGrid3", linha);
            }
            c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item", [&](ui::Form& tela) {
                auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item&>(tela);
                if (novo) {
                    teste_digitacao::escreve(it, "DBEdit1", "8701");
                    teste_digitacao::escreve(it, "DBEdit11", "8701");
                    teste_digitacao::escreve(it, "DBEdit3", data::FloatToStr(10));
                }
                teste_digitacao::escreve(it, "DBEdit13", "10");
                teste_digitacao::escreve(it, "DBMemo1", "SACOS DE 25 KG");
                Attempt a = gravacaoItem(c.s(), it, q);
                body(a);
                if (!it.Visible() || it.ModalResult() != ui::mrNone) return;
                // A walk that found a loss leaves the form: the clerk goes without saving.
                c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                       {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(it, "B_Sair");
            });
            ui::user::press(f, novo ? "b_add_item" : "b_modifica_item");
        });
    });
}

namespace {

// The clerk on the payables' detail form of the invoice's title (the one the header stored at once,
// or opened again with "Modifica"): he types its due dates and presses "Grava"; when the save fails he
// leaves the form without saving (No to "Dados alterados"). Every other question gets Yes, every box
// its only button.
struct ClerkNoTitulo : RespondeSim {
    double vencimento = 0;
    int message(const ui::MessageRequest& r) override {
        if (r.text == "Dados alterados. Deseja gravar o registro?") return ui::mrNo;
        return RespondeSim::message(r);
    }
    bool modalTurn(ui::Form& form) override {
        auto* d = dynamic_cast<payables::TF_Titulo_Pagar_Detalhe*>(&form);
        if (!d) return false;
        const std::string data = data::FormatDateTime("dd/mm/yyyy", data::DateTime{vencimento});
        try {
            ui::user::type(*d, "DBDateEdit2", data);
            ui::user::type(*d, "DBDateEdit3", data);
            ui::user::press(*d, "B_Grava");
        } catch (const std::exception&) {
            // The error dialog's part.
        }
        if (d->Visible() && d->ModalResult() == ui::mrNone) d->Close();
        return true;
    }
};

}  // namespace

// Invoice 1's add of titles from the first-generation header's payables tab, on the payables forms
// the module installs: the carrier's rule of three instalments (30/30/40 of 100.01, the first
// approved), written at once with no form; or the automatic insert of one title of 1000, which the
// header stores at once with the cost row of the invoice's purchase order (9, 3101, 500) before the
// payables' detail form shows it, where the clerk types its due dates and saves it. A title the
// header stored before a failure is in its titles grid: the clerk then completes it through
// "Modifica" instead of adding a second one.
WalkReport titulosPrimeiraGeracao(const Variant& v, bool transportadora) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioFinanceiro k(transportadora ? 100.01 : 1000);
        invoices_teste::FormulariosPagar formularios;
        if (transportadora) {
            k.regraTransportadora({30, 30, 40}, "S");
        } else {
            for (const char* sql :
                 {"UPDATE KORVA.CONFIG_KORVA SET INSERE_TITULO_AUTOMATICO_NF = 1, DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')",
                  "UPDATE KORVA_FIS.EMPRESA SET CODIGO_OBJETO_CUSTO = 9 WHERE CODIGO_EMPRESA = 1",
                  // The order's commitment is a registered one, so the detail form lists the order's row.
                  "INSERT INTO KORVA_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES (3101, 'COMPRA DE GADO', 1, 1)",
                  "INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_FORNECEDOR, CODIGO_EMPENHO,"
                  " VALOR_TOTAL, CODIGO_INDICE) VALUES (501, 2026, 102, 3101, 500, 1)",
                  "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
                  " NUMERO_ORDEM_COMPRA) VALUES (9501, 1, 2026, 501)",
                  "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM)"
                  " VALUES (9502, 1, 1000, 'M')"})
                k.s().execute(sql);
        }
        const std::vector<double> valores = transportadora ? std::vector<double>{30, 30, 40.01} : std::vector<double>{1000};
        const double vencimento = std::floor(k.s().now()) + 30;
        auto gravados = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = k.s().query(
                "SELECT T.VALOR, NVL(T.SITUACAO_APROVACAO, ' '), T.DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR T"
                " WHERE T.SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR");
            if (r.rows.size() != valores.size()) return "its " + std::to_string(valores.size()) + " titles";
            for (std::size_t i = 0; i < valores.size(); ++i)
                if (std::round(r.rows[i][0].asDouble() * 100) != std::round(valores[i] * 100)) return "the titles' values";
            if (transportadora) return r.rows[0][1].asString() == "A" ? "" : "the first instalment's approval";
            if (r.rows[0][2].isNull() || std::floor(r.rows[0][2].asDateTime()) != vencimento) return "the due date the clerk typed";
            const auto custo = k.s().query(
                "SELECT C.CODIGO_OBJETO_CUSTO, C.CODIGO_EMPENHO, C.VALOR FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T"
                " WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = 1");
            if (custo.rows.size() != 1 || custo.rows[0][0].asDouble() != 9 || custo.rows[0][1].asDouble() != 3101 ||
                custo.rows[0][2].asDouble() != 500)
                return "the title's cost row of the order";
            return "";
        };
        alteraPrimeiraGeracao(k.c, 1, [&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::tab(f, "TabSheetCusto");
            ClerkNoTitulo clerk;
            clerk.vencimento = vencimento;
            Attempt a;
            a.session = &k.s();
            std::size_t errosAntes = 0;
            a.save = [&] {
                errosAntes = k.c.erros.size();
                try {
                    if (!transportadora && f.Q_Titulo_Pagar.Active() && !f.Q_Titulo_Pagar.IsEmpty()) {
                        ui::user::pick(f, "DBGrid2", 1);
                        ui::user::press(f, "b_modifica_vencimento");
                    } else {
                        ui::user::press(f, "b_add_vencimento");
                    }
                } catch (const std::exception&) {
                    // The error dialog's part.
                }
            };
            a.saved = [&] { return gravados().empty(); };
            a.screen = [&]() -> std::string {
                faults::Pause quiet;
                if (!f.Visible()) return "the header closed";
                for (ui::Form* aberta : ui::application().Forms())
                    if (dynamic_cast<payables::TF_Titulo_Pagar_Detalhe*>(aberta)) return "the payables' forms left open";
                if (k.s().inTransaction()) return "a transaction left open";
                const long long guardados = k.contaTitulos();
                // A grid whose reading failed stays closed, the error shown.
                if (!f.Q_Titulo_Pagar.Active() && k.c.erros.size() > errosAntes) return "";
                if ((f.Q_Titulo_Pagar.Active() ? f.Q_Titulo_Pagar.RecordCount() : 0) != guardados)
                    return "the titles grid shows " + std::to_string(f.Q_Titulo_Pagar.RecordCount()) + " of " +
                           std::to_string(guardados) + " stored";
                return "";
            };
            a.stored = [&]() -> std::string {
                if (std::string r = gravados(); !r.empty()) return r;
                if (std::string r = a.screen(); !r.empty()) return r;
                return k.s().inTransaction() ? "the end of its transaction" : "";
            };
            if (!transportadora) {
                // A title the header stored before a failure is whole (with its cost row) and shown in its
                // grid; or nothing of the title is stored.
                a.consistent = [&]() -> std::string {
                    faults::Pause quiet;
                    const long long guardados = k.contaTitulos();
                    if (guardados == 0)
                        return k.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C WHERE NOT EXISTS (SELECT 1 FROM"
                                            " KORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR)")
                                           .asInt() == 0
                                   ? ""
                                   : "a cost row without its title";
                    if (guardados != 1) return std::to_string(guardados) + " titles";
                    const db::Value custo = k.s().scalar(
                        "SELECT SUM(C.VALOR) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C, KORVA_FIN.TITULO_PAGAR T WHERE"
                        " T.SEQUENCIAL_TITULO_PAGAR = C.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = 1");
                    if (custo.isNull() || custo.asDouble() != 500) return "the stored title without its order's cost row";
                    return "";
                };
            }
            body(a);
        });
    });
}

}  // namespace saves_teste
