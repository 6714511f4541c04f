// The look-ups of the detail form's header and favoured party, over the shared look-up dialogs.
#include <gtest/gtest.h>

#include <functional>

#include "CenarioTitulo.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace payables_teste;
using payables::TF_Titulo_Pagar_Detalhe;

namespace {

// Holds the two shared look-up dialogs for the length of a test. They are created without an
// owner, so the destructor has to free them, and it clears the global pointers so that later code
// does not find a freed form. Declared after the scenario, the object goes away before it.
struct Dialogos {
    Dialogos() {
        shell::forms::F_PesquisaGlobal = ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr);
        shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
    }
    ~Dialogos() {
        shell::forms::F_PesquisaGlobal->Free();
        shell::forms::F_PesquisaGlobal5->Free();
        shell::forms::F_PesquisaGlobal = nullptr;
        shell::forms::F_PesquisaGlobal5 = nullptr;
    }
};

// Accepts just the two look-up forms: whatever is not the first is taken as the second without a
// check, so a third kind of dialog needs a branch of its own.
int linhas(ui::Form& f) {
    if (auto* p = dynamic_cast<shell::forms::TF_PesquisaGlobal*>(&f)) return p->Query.RecordCount();
    return static_cast<shell::forms::TF_PesquisaGlobal5&>(f).Query.RecordCount();
}

}  // namespace

// Runs one table of look-ups through the same steps: click, count the rows offered, confirm, then
// compare the code written and a column that the field's exit fills. The row count matters because
// a wrong filter could still offer the right row first.
TEST(PayablesPesquisas, EachLookUpWritesItsCodeAndRunsTheExit) {
    struct Caso {
        const char* nome;
        const char* dialogo;
        int linhas;
        std::function<void(TF_Titulo_Pagar_Detalhe&)> clica;
        const char* campo;
        const char* valor;
        const char* descricao;  // a column the exit fills, and its value
        const char* textoDescricao;
        // Stays null for the look-ups that list their rows unasked; a case that sets it types the
        // pattern and searches before counting.
        const char* procura = nullptr;
    };
    const std::vector<Caso> casos = {
        {"empresa", "TF_PesquisaGlobal5", 2, [](TF_Titulo_Pagar_Detalhe& d) { ui::user::press(d, "b_Empresa"); }, "CODIGO_EMPRESA", "1",
         "RAZAO_SOCIAL_EMPRESA", "EMPRESA 1"},
        {"local", "TF_PesquisaGlobal5", 2, [](TF_Titulo_Pagar_Detalhe& d) { ui::user::press(d, "B_Local"); }, "CODIGO_EMPRESA_LOCAL", "1",
         "RAZAO_SOCIAL_LOCAL", "EMPRESA 1"},
        {"espécie", "TF_PesquisaGlobal", 3, [](TF_Titulo_Pagar_Detalhe& d) { ui::user::press(d, "B_Especie"); }, "CODIGO_ESPECIE", "DUP",
         "DESCRICAO_ESPECIE_TITULO", "DUPLICATA"},
        {"fornecedor por F3", "TF_PesquisaGlobal5", 1,
         [](TF_Titulo_Pagar_Detalhe& d) {
             // F3 goes to the focused control, so the supplier field is pressed first to bring the
             // focus there.
             ui::user::press(d, "DBEdit2");
             ui::user::key(d, "F3");
         },
         "CODIGO_FORNECEDOR", "100", "RAZAO_SOCIAL_FORNECEDOR", "FRIGORIFICO BOI GORDO"},
        {"moeda", "TF_PesquisaGlobal", 2, [](TF_Titulo_Pagar_Detalhe& d) { ui::user::press(d, "b_indice"); }, "CODIGO_INDICE", "1",
         "CODIGO_INDICE", "1"},
        {"banco", "TF_PesquisaGlobal", 1, [](TF_Titulo_Pagar_Detalhe& d) { ui::user::press(d, "b_Banco"); }, "CODIGO_BANCO", "237", "NOME_BANCO",
         "BRADESCO", "BRAD%"},
        {"favorecido", "TF_PesquisaGlobal5", 1, [](TF_Titulo_Pagar_Detalhe& d) {
             // The button sits on the favoured party's tab, which has to be in front before it can
             // be pressed.
             ui::user::tab(d, "tbFavorecido");
             ui::user::press(d, "btnFavorecido");
         }, "CODIGO_FAVORECIDO",
         "200", "RAZAO_FAVORECIDO", "JOSE DA SILVA"},
    };
    for (const Caso& k : casos) {
        Cenario c;
        Dialogos dialogos;
        c.fx().row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 20}, {"RAZAO_SOCIAL", "JOSE DA SILVA"}, {"ATIVA", 1}});
        // This supplier is inactive, so the supplier look-up must still offer one row. The
        // favoured party look-up does offer it, by way of the account row below that joins entity
        // 10 to entity 20.
        c.fx().row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 200}, {"RAZAO_SOCIAL", "JOSE DA SILVA"}, {"SITUACAO", "I"}, {"ID_ENTIDADE", 20}});
        // Two banks are stored so that the search has something to leave out: "BRAD%" fits
        // BRADESCO and not BANCO DO BRASIL.
        c.fx().row("KORVA_FIN.BANCO", {{"CODIGO_BANCO", 237}, {"NOME", "BRADESCO"}});
        c.fx().row("KORVA_FIN.BANCO", {{"CODIGO_BANCO", 1}, {"NOME", "BANCO DO BRASIL"}});
        c.fx().row("KORVA_FIN.CONTA_CORRENTE_ENTIDADE", {{"ID_CONTA_CORRENTE_ENTIDADE", 8}, {"ID_ENTIDADE", 10}, {"ID_ENTIDADE_FAVORECIDO", 20},
                                                         {"CODIGO_BANCO", 237}, {"AGENCIA", "1"}, {"CONTA", "2"}});
        // No dialog can report -1 rows, so a look-up whose dialog never opened fails the count at
        // the end.
        int vistas = -1;
        c.novoNaTela([&](TF_Titulo_Pagar_Detalhe& d) {
            // The starting values are moved away from the expected ones. Company 2 must become 1,
            // and the cleared species and supplier name must be filled, so these checks cannot
            // pass on what was there before.
            c.q().FieldByName("CODIGO_EMPRESA").SetAsFloat(2);
            c.q().FieldByName("CODIGO_ESPECIE").Clear();
            c.q().FieldByName("RAZAO_SOCIAL_FORNECEDOR").Clear();
            c.agente.expectForm(k.dialogo, [&](ui::Form& f) {
                if (k.procura) {
                    ui::user::type(f, "Word_Search", k.procura);
                    ui::user::press(f, "B_Pesquisa");
                }
                vistas = linhas(f);
                ui::user::press(f, "B_OK");
            });
            k.clica(d);
            EXPECT_EQ(c.q().FieldByName(k.campo).AsString(), k.valor) << k.nome;
            EXPECT_EQ(c.q().FieldByName(k.descricao).AsString(), k.textoDescricao) << k.nome;
        });
        EXPECT_TRUE(c.agente.done()) << k.nome << ": " << testing::PrintToString(c.agente.failures());
        EXPECT_EQ(vistas, k.linhas) << k.nome;
    }
}

// Cancelling must leave the company at the 1 the new title opened with, although the dialog had
// rows to offer.
TEST(PayablesPesquisas, ACancelledLookUpChangesNothing) {
    Cenario c;
    Dialogos dialogos;
    c.novo();
    c.agente.expectForm("TF_PesquisaGlobal5", [](ui::Form& f) { ui::user::press(f, "B_Cancela"); });
    ui::user::press(c.detalhe(), "b_Empresa");
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(c.q().FieldByName("CODIGO_EMPRESA").AsFloat(), 1);
}
