// Saves killed at random points: a child process saves and dies with SIGKILL at its Nth statement,
// commit, file write or sync; the database it leaves must pass SQLite's integrity check and hold the
// whole save or none of it. A header save, an XML import's save and a slip run, each killed at every
// point it runs (at 200 of them, none twice, when it runs more).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <random>
#include <vector>
#include <string>

#include "CenarioCabecalho.h"
#include "CenarioGeracao.h"
#include "CenarioGravacao.h"
#include "CenarioItens.h"
#include "Conferencias.h"
#include "DbFaults.h"
#include "KillRuns.h"
#include "database/TestDatabase.h"
#include "platform/ui/Actions.h"

namespace fs = std::filesystem;
using namespace zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace {

using namespace saves_teste;

TEST(HeaderSaveKilled, TwoHundredKillsLeaveTheWholeInvoiceOrNone) {
    KillFolder folder("header");
    const std::string model = folder.file("model.db"), run = folder.file("run.db");
    {
        // The demo database with own-issue returns numbered by the category's series.
        invoices_teste::Cenario c(model, false);
        c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = 1, SERIE_MATERIA_PRIMA = '9', ESPECIE_MATERIA_PRIMA = 'NFE'");
    }
    // What a process makes once (forms' tables, fonts) made here, so each child starts warm.
    { invoices_teste::CenarioCabecalho warm; }
    // The save, in the child: an own-issue return of a customer, numbered by its category.
    auto child = [&](int at, const std::string& counted) {
        int code = 2;
        invoices_teste::CenarioCabecalho k(run, true);
        k.lista->utiliza_nfe = 0;
        k.novo([&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::type(f, "DBEdit28", "3");
            ui::user::key(f, "Tab");
            f.ChaveAcessoHabilitada_ = false;
            f.Registro().FieldByName("CODIGO_CLIENTE").SetAsFloat(501);
            f.Registro().FieldByName("CGC_CLIENTE").SetAsString("67890123000116");
            f.Registro().FieldByName("OBSERVACOES").SetAsString("inteira");
            killAt(at, counted, [&] { ui::user::press(f, "B_Grava"); });
            if (f.ModalResult() != ui::mrNone) code = 0;
        });
        return k.c.erros.empty() ? code : 3;
    };
    const char* sql = "SELECT CODIGO_CLIENTE, OBSERVACOES, NOTA_ENTRADA, SERIE FROM KORVA_MAT.NOTA_ENTRADA WHERE ORIGEM = 'D' AND SERIE = '9'";
    const KillReport r = killTwoHundred(
        folder, run, [&] { copyAll(model, run); }, child,
        [&](db::Session& s) -> std::string {
            const auto rows = s.query(sql);
            if (rows.rows.empty()) return "";
            const bool whole = rows.rows.size() == 1 && rows.rows[0][0].asDouble() == 501 &&
                               rows.rows[0][1].asString() == "inteira" && rows.rows[0][2].asDouble() == 1;
            return whole ? "" : "a partial invoice";
        },
        [&](db::Session& s) { return !s.query(sql).rows.empty(); });
    report("header save", r);
}

TEST(XmlImportKilled, TwoHundredKillsLeaveTheWholeInvoiceOrNone) {
    KillFolder folder("xml");
    const std::string run = folder.file("run.db");
    // The supplier's NF-e of one item and one instalment, taken through the acquisition dialog onto
    // the current NF-e 4.00 screen, whose category maps the row.
    const std::string documento = xmlimport_teste::nfe({xmlimport_teste::item(10, "200.00")},
                                                       xmlimport_teste::kCnpjFornecedor, {{"001", "2025-12-20", "200.00"}});
    // The schema's image, the forms' tables and the rules a process reads once, made here before
    // the children fork, so each starts warm.
    {
        xmlimport_teste::CenarioItens warm;
        warm.abreNoDialogo(xmlimport::engine::Perfil::V3N, documento, [](xmlimport::engine::TF_Mapeamento& f) {
            saves_teste::RespondeSim sim;
            xmlimport_teste::CenarioGravacao::grava(f);
        });
    }
    // Each child writes its database afresh and maps the document before the save it is killed in.
    auto child = [&](int at, const std::string& counted) {
        xmlimport_teste::CenarioItens c(xmlimport_teste::Aprendido::Tudo, run);
        c.abreNoDialogo(xmlimport::engine::Perfil::V3N, documento, [&](xmlimport::engine::TF_Mapeamento& f) {
            saves_teste::RespondeSim sim;
            killAt(at, counted, [&] { xmlimport_teste::CenarioGravacao::grava(f); });
        });
        return c.notas() == 1 ? 0 : 2;
    };
    const KillReport r = killTwoHundred(
        folder, run, [&] { removeAll(run); }, child,
        [](db::Session& s) { return saves_teste::notaInteira(s, 1, false); },
        [](db::Session& s) { return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA").asInt() == 1; });
    report("XML import", r);
}

TEST(SlipRunKilled, TwoHundredKillsLeaveNoSlipWithoutItsNumberNorANumberTwice) {
    KillFolder folder("slips");
    const std::string run = folder.file("run.db");
    // The schema's image, the layouts and the fonts of a first slip made here: the children start warm.
    {
        bankslips::teste::CenarioGeracao warm;
        warm.EstagiaNota();
        warm.c.Tela().GerenciarGeracaoBoleto(bankslips::screen::TOperacaoBoleto::opVisualizar, false, false);
    }
    // One note's three titles, each child on a database written afresh.
    auto child = [&](int at, const std::string& counted) {
        bankslips::teste::CenarioGeracao g(run);
        g.MaisTitulos(2);
        g.EstagiaNota();
        auto& tela = g.c.Tela();
        bool ok = false;
        killAt(at, counted, [&] {
            try {
                ok = tela.GerenciarGeracaoBoleto(bankslips::screen::TOperacaoBoleto::opVisualizar, false, false);
            } catch (const std::exception&) {
            }
        });
        return ok && g.Conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO") == 3 ? 0 : 2;
    };
    const KillReport r = killTwoHundred(
        folder, run, [&] { removeAll(run); }, child, [](db::Session& s) { return saves_teste::boletosInteiros(s); },
        [](db::Session& s) { return s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO").asInt() == 3; });
    report("slip run", r);
}

}  // namespace
