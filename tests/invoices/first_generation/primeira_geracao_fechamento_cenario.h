/*
 * Builds a scenario database, opens the list form over it, and runs a test's callback inside the
 * header that the list brings up. altera and novo queue an expected form on the agent before
 * pressing the list's button, so the callback runs while the header is showing, and fecha then
 * closes whatever it left open. The forms are held in the globals F_Nota_Entrada and
 * F_Nota_Entrada_Detalhe, so two scenarios alive at once would overwrite each other.
 * ChamadasRotinas is independent of this: it swaps entries in the global routine registry and puts
 * them back when destroyed.
 */
#pragma once
// The first-generation list and header on the demo database, for the closing, conference and SEFAZ
// tests: opening an invoice in its header, the calls the header makes of chosen stored routines, and
// the small fixtures these tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/invoices/CenarioNotaEntrada.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/db/Routines.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

namespace invoices_teste {

using TurnoV1 = std::function<void(invoices::TF_Nota_Entrada_Detalhe&)>;

struct CenarioV1 {
    std::unique_ptr<Cenario> base;
    // Must stay declared after base: members are initialised in declaration order, and this
    // reference is bound to *base.
    Cenario& c;
    // Null until abre runs. The destructor frees it, so a test must not.
    invoices::TF_Nota_Entrada* lista = nullptr;
    explicit CenarioV1(const std::string& arquivo = "")
        : base(arquivo.empty() ? std::make_unique<Cenario>() : std::make_unique<Cenario>(arquivo, false)), c(*base) {
        // Set before any form exists. Tests change other configuration the same way, after
        // construction and before the altera or novo that depends on it.
        s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    }
    // The body runs before base is destroyed, so the list is freed while its session still exists.
    // Both hooks are then handed an empty value, so that one installed by a test does not reach
    // the next.
    ~CenarioV1() {
        if (lista) lista->Free();
        invoices::InstalaFabricaCabecalhoDetalhe({});
        invoices::InstalaPostReclassificacao({});
    }
    db::Session& s() { return c.s(); }
    // Meant to run once per scenario: each call creates another form, while the destructor frees
    // only the one last stored in lista. altera and novo therefore call it only when lista is
    // null.
    invoices::TF_Nota_Entrada& abre() {
        invoices::RegistraArea();
        lista = invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr);
        lista->Show();
        // Only unticked boxes are pressed, because pressing a ticked one would clear it and hide
        // that situation from the list.
        for (ui::CheckBox* b : {lista->CkbAbertas, lista->CkbAdvertencia, lista->CkbDivergentes, lista->CkbCanceladas,
                                lista->CkbDenegadas, lista->CkbFechadas})
            if (!b->Checked()) ui::user::press(*lista, b->Name());
        // Dates count in days, so 45000.75 becomes 44600.75 and floor leaves 44600, midnight 400
        // days back. Invoices dated before that stay off the list, and altera would not find them.
        ui::user::type(*lista, "DataInicialEd", data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(s().now() - 400)}));
        ui::user::press(*lista, "b_executa");
        return *lista;
    }
    // Usable only while a header exists, which in practice means inside a turn.
    invoices::TF_Nota_Entrada_Detalhe& cab() { return *invoices::F_Nota_Entrada_Detalhe; }
    data::Query& r() { return lista->Q_Nota_Entrada; }
    // Closes a header the turn left open, giving up its changes.
    void fecha(invoices::TF_Nota_Entrada_Detalhe& f) {
        // A turn may close the header itself or finish with a modal result; then there is nothing
        // left to cancel or close.
        if (!f.Visible() || f.ModalResult() != ui::mrNone) return;
        // The edit of the current row is abandoned first, then the posted rows still waiting in
        // the cache. A test that wants its changes kept must save them within the turn.
        if (r().State() != data::DataSetState::Browse) r().Cancel();
        if (r().UpdatesPending()) r().CancelUpdates();
        // Read after the cancelling, so it is the stored situation that decides. The answer has to
        // be queued before Close, which raises the question, and only for "D", as otherwise it
        // would stay pending on the agent.
        if (r().FieldByName("SITUACAO").AsString() == "D")
            c.agente.expectMessage(ui::mtConfirmation, "Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?",
                                   {ui::mrYes, ui::mrNo}, ui::mrYes);
        f.Close();
    }
    // Searches again on each call, so the row shows what SQL changed since the last one. If the
    // invoice is not listed, the assertion leaves only this method: the turn never runs and the
    // calling test carries on, marked as failed.
    void altera(double sequencial, const TurnoV1& turno) {
        if (!lista) abre();
        ui::user::press(*lista, "b_executa");
        ASSERT_TRUE(lista->Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) << sequencial;
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            turno(cab());
            fecha(cab());
        });
        ui::user::press(*lista, "B_Altera");
    }
    // Needs no search or Locate, since there is no existing row to stand on.
    void novo(const TurnoV1& turno) {
        if (!lista) abre();
        c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
            turno(cab());
            fecha(cab());
        });
        ui::user::press(*lista, "B_Novo");
    }
    std::string situacao(double seq) { return coluna(seq, "SITUACAO").asString(); }
    // The column name is joined into the statement because a bind parameter cannot stand for an
    // identifier; the key is bound.
    db::Value coluna(double seq, const std::string& col) {
        return s().scalar("SELECT " + col + " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", seq}});
    }
    // One item of the invoice worth its products' total, so that the validation finds nothing.
    void itemDoTotal(double nota, int material = 9001) {
        // The NOT EXISTS lets several invoices share the same material without inserting it twice.
        s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO) SELECT :M, 'PARAFUSO SEXTAVADO' FROM DUAL"
                    " WHERE NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :M)",
                    {{"M", material}});
        // Copies TOTAL_PRODUTOS as it is now, so change the invoice's total before calling this,
        // not after. An unknown invoice selects no row and adds no item.
        s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
                    " QUANTIDADE, VALOR_TOTAL) SELECT KORVA_MAT.SQ_ITEM_ENTRADA.NEXTVAL, :N, :M, 1, TOTAL_PRODUTOS"
                    " FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                    {{"N", nota}, {"M", material}});
    }
    // The webhook integration configured and a composed item of the EFD on the invoice, so that its
    // closing and reopening post the stock reclassification.
    void webhookComItemComposto(double nota) {
        // The ids here and below are fixed, so call this once per database.
        s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'ZarventoWebhooks', 'http://127.0.0.1:9')");
        s().execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Reclassificacao')");
        s().execute("INSERT INTO KORVA_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (1, '00', 'MERCADORIA')");
        s().execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, ID_TIPO_ITEM_EFD) VALUES (10, 'CARCACA', 1), (11, 'TRASEIRO', 1)");
        s().execute("INSERT INTO KORVA_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, DESCRICAO) VALUES (10, 10, 'CARCACA'), (11, 11, 'TRASEIRO')");
        // The item takes id 1 because the composed row below refers to it by that number. Its
        // value is a copy of the invoice's total, so a later change to one must be made to the
        // other.
        s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE,"
                    " VALOR_TOTAL) SELECT 1, :N, 10, 1, TOTAL_PRODUTOS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N",
                    {{"N", nota}});
        s().execute("INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_MATERIAL, QUANTIDADE) VALUES (1, 11, 1)");
        s().execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_COMPOSTO (ID_ITEM_ENTRADA_COMPOSTO, SEQUENCIAL_NOTA_ENTRADA,"
                    " SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, SEQUENCIAL_ESTOQUE, QUANTIDADE) VALUES (1, :N, 1, 11, 1, 1)",
                    {{"N", nota}});
    }
};

// Records the calls of chosen stored routines (by their last name), around their real bodies, for
// the life of the object.
class ChamadasRotinas {
public:
    // Give each name once: a repeated one would save the wrapper as if it were the original.
    explicit ChamadasRotinas(std::initializer_list<const char*> nomes) {
        for (const char* n : nomes) envolve(n);
    }
    ~ChamadasRotinas() {
        // Table functions are told apart first because they are registered with their columns and
        // a table body instead of the ordinary one.
        for (const db::Routine& r : originais_) {
            if (r.isTable()) db::Routines::global().addTableFunction(r.name, r.params, r.tableColumns, r.table);
            else if (r.returnsValue) db::Routines::global().addFunction(r.name, r.params, r.body);
            else db::Routines::global().addProcedure(r.name, r.params, r.body);
        }
    }
    // Short names in call order, repeats included. A name is added before the real body runs, so a
    // call that throws is recorded too, and a nested call comes after its caller.
    std::vector<std::string> feitas;

private:
    void envolve(const char* nome) {
        // A copy, because registering the wrapper under the same name replaces the entry. The
        // routine must already be registered, as the result of find is dereferenced unchecked.
        const db::Routine original = *db::Routines::global().find(nome);
        originais_.push_back(original);
        std::string curto = nome;
        // "A.B.C" gives "C". With no dot, rfind returns npos, and adding one wraps to zero, which
        // keeps the whole name.
        curto = curto.substr(curto.rfind('.') + 1);
        // Holds this, so the object must stay alive and in place for as long as the wrappers are
        // registered; the destructor ends that by restoring the originals.
        auto corpo = [this, original, curto](db::Session& s, std::vector<db::Value>& a) {
            feitas.push_back(curto);
            return original.body(s, a);
        };
        if (original.returnsValue) db::Routines::global().addFunction(nome, original.params, corpo);
        else db::Routines::global().addProcedure(nome, original.params, corpo);
    }
    std::vector<db::Routine> originais_;
};

}  // namespace invoices_teste
