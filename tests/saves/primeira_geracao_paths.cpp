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
#include "invoices/U_Nota_Entrada.h"
#include "invoices/ReclassificacaoWebhook.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "invoices/first_generation/item/U_Nota_Entrada_Detalhe_Item.h"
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

// Invoice 1's add of titles from the first-generation header's payables tab, where it writes them at
// once: the carrier's rule of three instalments (30/30/40 of 100.01, the first approved), or the
// automatic insert of one title of 1000 with the cost row of the invoice's purchase order.
WalkReport titulosPrimeiraGeracao(const Variant& v, bool transportadora) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::CenarioFinanceiro k(transportadora ? 100.01 : 1000);
        invoices_teste::FormulariosFalsos formularios;
        formularios.resposta.nao_gravou = false;
        if (transportadora) {
            k.regraTransportadora({30, 30, 40}, "S");
        } else {
            for (const char* sql :
                 {"UPDATE KORVA.CONFIG_KORVA SET INSERE_TITULO_AUTOMATICO_NF = 1, DATA_SISTEMA_CUSTO_NE = TO_DATE('2000-01-01', 'YYYY-MM-DD')",
                  "UPDATE KORVA_FIS.EMPRESA SET CODIGO_OBJETO_CUSTO = 9 WHERE CODIGO_EMPRESA = 1",
                  "INSERT INTO KORVA_MAT.ORDEM_COMPRA (NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA, CODIGO_FORNECEDOR, CODIGO_EMPENHO,"
                  " VALOR_TOTAL, CODIGO_INDICE) VALUES (501, 2026, 102, 3101, 500, 1)",
                  "INSERT INTO KORVA_MAT.ORDEM_COMPRA_ENTREGUE (ID_ORDEM_COMPRA_ENTREGUE, SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA,"
                  " NUMERO_ORDEM_COMPRA) VALUES (9501, 1, 2026, 501)",
                  "INSERT INTO KORVA_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, VALOR, ORIGEM)"
                  " VALUES (9502, 1, 1000, 'M')"})
                k.s().execute(sql);
        }
        const std::vector<double> valores = transportadora ? std::vector<double>{30, 30, 40.01} : std::vector<double>{1000};
        auto gravados = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = k.s().query(
                "SELECT T.VALOR, NVL(T.SITUACAO_APROVACAO, ' '), (SELECT SUM(C.VALOR) FROM KORVA_FIN.CUSTO_TITULO_PAGAR C"
                " WHERE C.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) FROM KORVA_FIN.TITULO_PAGAR T"
                " WHERE T.SEQUENCIAL_NOTA_ENTRADA = 1 ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR");
            if (r.rows.size() != valores.size()) return "its " + std::to_string(valores.size()) + " titles";
            for (std::size_t i = 0; i < valores.size(); ++i)
                if (std::round(r.rows[i][0].asDouble() * 100) != std::round(valores[i] * 100)) return "the titles' values";
            if (transportadora && r.rows[0][1].asString() != "A") return "the first instalment's approval";
            if (!transportadora && (r.rows[0][2].isNull() || r.rows[0][2].asDouble() != 500)) return "the title's cost row";
            return "";
        };
        alteraPrimeiraGeracao(k.c, 1, [&](TF_Nota_Entrada_Detalhe& f) {
            ui::user::tab(f, "TabSheetCusto");
            Attempt a;
            a.session = &k.s();
            a.save = [&] {
                try {
                    ui::user::press(f, "b_add_vencimento");
                } catch (const std::exception&) {
                    // The error dialog's part.
                }
            };
            a.saved = [&] {
                faults::Pause quiet;
                return k.contaTitulos() == static_cast<long long>(valores.size());
            };
            a.screen = [&]() -> std::string { return f.Visible() ? "" : "the header closed"; };
            a.stored = [&]() -> std::string {
                if (std::string r = gravados(); !r.empty()) return r;
                return k.s().inTransaction() ? "the end of its transaction" : "";
            };
            body(a);
        });
    });
}

}  // namespace saves_teste
