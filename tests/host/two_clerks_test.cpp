// Two clerks at two workstations on one demo database, each a zarvento-host at a terminal: both
// open the same invoice (or the same payable title) with "Altera", one saves, and the other's later
// save is refused with the record named, nothing of it stored and what was typed still on its
// screen; opened again, the record shows the first clerk's change.
#include <gtest/gtest.h>

#include <string>

#include "Balcao.h"
#include "HostRun.h"
#include "Terminal.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::Terminal;

const char* const kLista = "TF_Nota_Entrada_Novo> ";
const char* const kCabecalho = "TF_Nota_Entrada_Detalhe_Novo> ";
const char* const kTitulo = "TF_Titulo_Pagar_Detalhe> ";
const char* const kRecusa = "O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.";

using hosttest::consulta;
using hosttest::digita;

struct DoisBalcoes {
    shell::teste::PastaTemporaria pasta;
    std::string db = (pasta.caminho / "demo.db").string();
    DoisBalcoes() { consulta(db, "SELECT 1 FROM DUAL"); }  // the demo database, made once
    void abre(Terminal& t, const char* nota) {
        ASSERT_TRUE(t.waitFor(kLista)) << t.output();
        digita(t, std::string("type Word_Search ") + nota, kLista);
        digita(t, "press btnLocaliza", kLista);
        digita(t, "press B_Altera", kCabecalho);
    }
};

TEST(TwoClerks, TheLaterSaveOfAnInvoiceChangedMeanwhileIsRefusedAndTheFirstClerksValueStays) {
    DoisBalcoes b;
    // The second workstation starts once the first is up (two starting at once meet in the session
    // hand-over's write, and the later one is refused at once).
    Terminal um({"--db", b.db}, 200);
    b.abre(um, "1017");
    Terminal outro({"--db", b.db}, 200);
    b.abre(outro, "1017");
    digita(um, "type DBEdit8 10", kCabecalho);
    digita(um, "press B_Grava", kLista);
    digita(outro, "type edtDespesas 20", kCabecalho);
    outro.type("press B_Grava");
    ASSERT_TRUE(outro.waitFor(kRecusa)) << outro.output();
    ASSERT_TRUE(outro.waitFor("SEQUENCIAL_NOTA_ENTRADA = 1)")) << outro.output();
    const std::string guardada = consulta(b.db, "SELECT SITUACAO, DESCONTOS, NVL(DESPESAS_ACESSORIAS, 0) DESPESAS, VALOR_TOTAL"
                                                " FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 1017");
    EXPECT_NE(guardada.find("F        | 10        | 0        | 1225.06"), std::string::npos) << guardada;
    // Past the error the header is still in edit with the 20 typed.
    digita(outro, "press SpeedButton1", kCabecalho);
    digita(outro, "show", kCabecalho);
    EXPECT_TRUE(hosttest::has(outro.sinceMark(0).substr(outro.output().rfind("=== TF_Nota_Entrada_Detalhe_Novo")),
                              "campo Despesas Acessórias [edtDespesas]: \"20")) << outro.output();
    // Left without saving and opened again, it shows the first clerk's discount.
    outro.type("press B_Sair");
    ASSERT_TRUE(outro.waitFor("Dados alterados. Deseja gravar o registro?")) << outro.output();
    digita(outro, "answer No", kLista);
    digita(outro, "press CkbFechadas", kLista);
    digita(outro, "press btnLocaliza", kLista);
    digita(outro, "press B_Altera", kCabecalho);
    EXPECT_TRUE(hosttest::has(outro.output().substr(outro.output().rfind("press B_Altera")), "campo Descontos [DBEdit8]: \"10,00\""))
        << outro.output();
}

TEST(TwoClerks, TheLaterSaveOfAPayableTitleChangedMeanwhileIsRefused) {
    DoisBalcoes b;
    auto abreTitulo = [&b](Terminal& t) {
        b.abre(t, "7701");
        digita(t, "tab TabSheetCusto", kCabecalho);
        digita(t, "press b_modifica_vencimento", kTitulo);
    };
    Terminal um({"--db", b.db}, 200);
    abreTitulo(um);
    Terminal outro({"--db", b.db}, 200);
    abreTitulo(outro);
    digita(um, "type DBEdit8 5", kTitulo);
    digita(um, "press B_Grava", kCabecalho);
    digita(outro, "type DBEdit14 3", kTitulo);
    outro.type("press B_Grava");
    ASSERT_TRUE(outro.waitFor(kRecusa)) << outro.output();
    ASSERT_TRUE(outro.waitFor("KORVA_FIN.TITULO_PAGAR")) << outro.output();
    const std::string guardado = consulta(b.db, "SELECT MULTA, NVL(DESPESAS, 0) DESPESAS FROM KORVA_FIN.TITULO_PAGAR"
                                                " WHERE NUMERO_TITULO = '7701/1'");
    EXPECT_NE(guardado.find("5     | 0"), std::string::npos) << guardado;
}

}  // namespace
