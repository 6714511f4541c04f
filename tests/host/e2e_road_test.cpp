// One invoice along the whole road, as a person takes it at the console on a fresh demo database: a new
// invoice, its header, one item with its taxes through the item form, a payable title, the save, the
// closing and the reopening; then a print of it to PDF. The same commands, run inside this program
// over the module, show that every field a person types into on that road is named by a label.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "HostRun.h"
#include "database/Database.h"
#include "database/demo/DemoData.h"
#include "module/Exports.h"
#include "module/Modulo.h"
#include "platform/ui/ConsoleAgent.h"
#include "platform/ui/Form.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

using hosttest::has;
using hosttest::HostRun;
using hosttest::runHost;
using hosttest::runScript;

// What a person types: the list's "Novo", the header of a purchase of consumables from supplier 102,
// one item of packaging boxes with ICMS, IPI and PIS/COFINS, one due date, the save, then the invoice
// opened again from the list by its number, closed and reopened.
const char* const kEstrada = R"(press B_Novo
type DBEdit28 4
type edtCodigoFornecedor 102
type edtNotaEntrada 8801
type edtTotalProdutos 1500
type edtValorIpi 75
type edtValorTotal 1575
press b_add_item
type DBEdit1 2001
type DBEdit13 60
type DBEdit3 25
type DBEdit18 2556
type DBEdit20 000
type DBEdit4 12
tab TS_IPI
type DBEdit38 00
type DBEdit5 5
tab TS_PISCOFINS
type DBEdit51 50
press B_Grava
press B_Sair
tab TabSheetCusto
press b_add_vencimento
press B_Grava
press B_Grava
answer Sim
type Word_Search 8801
press btnLocaliza
pick grd_NotasEntrada 1
press B_Altera
press b_conferir_nota
press b_conferir_nota
answer Sim
press B_Sair
close
)";

std::string nota(db::Session& s, const std::string& coluna) {
    return s.scalar("SELECT " + coluna + " FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 8801")
        .asString();
}

TEST(EstradaNotaEntrada, OneInvoiceFromNewToClosedAndReopenedAtTheConsole) {
    shell::teste::PastaTemporaria pasta;
    HostRun r = runScript(pasta.caminho, "estrada", kEstrada);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_FALSE(has(r.output, "não cadastrado")) << r.output;
    EXPECT_FALSE(has(r.output, "não possui almoxarifado")) << r.output;
    EXPECT_FALSE(has(r.output, "não permitida para o usuário")) << r.output;

    auto s = database::openOrCreate((pasta.caminho / "estrada.db").string());
    const std::string chave = nota(*s, "SEQUENCIAL_NOTA_ENTRADA");
    ASSERT_FALSE(chave.empty()) << "the invoice was stored\n" << r.output;
    auto itens = s->query("SELECT CODIGO_MATERIAL, QUANTIDADE_CONVERSAO, VALOR_UNITARIO_ITEM, CODIGO_ALMOXARIFADO,"
                          " CODIGO_SITUACAO_TRIBUTARIA, ICMS, SITUACAO_TRIBUTARIA_IPI, IPI, SITUACAO_TRIBUTARIA_PIS"
                          " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = " + chave);
    ASSERT_EQ(itens.rows.size(), 1u) << r.output;
    EXPECT_EQ(itens.rows[0][0].asInt(), 2001);
    EXPECT_EQ(itens.rows[0][1].asDouble(), 60);
    EXPECT_EQ(itens.rows[0][2].asDouble(), 25);
    EXPECT_EQ(itens.rows[0][3].asInt(), 2) << "the material's stock room";
    EXPECT_EQ(itens.rows[0][4].asString(), "000");
    EXPECT_EQ(itens.rows[0][5].asDouble(), 12);
    EXPECT_EQ(itens.rows[0][6].asString(), "00");
    EXPECT_EQ(itens.rows[0][7].asDouble(), 5);
    EXPECT_EQ(itens.rows[0][8].asString(), "50");
    auto titulos = s->query("SELECT VALOR, SEQUENCIAL_ESPECIE_TITULO FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = " +
                            chave);
    ASSERT_EQ(titulos.rows.size(), 1u) << r.output;
    EXPECT_EQ(titulos.rows[0][0].asDouble(), 1575);
    // Closed by "Fechar Nota" with every check passed, then reopened: open again, and the closing's
    // mark of the closed state was written on the way.
    EXPECT_EQ(nota(*s, "SITUACAO"), "A") << r.output;
    EXPECT_TRUE(has(r.output, "Reabrir Nota")) << "the closed invoice offers its reopening\n" << r.output;

    // The stored invoice prints by its key.
    const std::string pdf = (pasta.caminho / "nota.pdf").string();
    r = runHost("--db " + (pasta.caminho / "estrada.db").string() + " print imprime_nota_entrada_quelmar " + chave +
                " --out " + pdf);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(has(r.output, "impresso: 1 página(s)")) << r.output;
    EXPECT_TRUE(std::filesystem::file_size(pdf) > 0);
}

// The console agent that, before each turn of a form, notes the fields a person can type into on what
// the form shows that no label names.
class AgenteRotulos : public ui::ConsoleAgent {
public:
    using ui::ConsoleAgent::ConsoleAgent;
    bool modalTurn(ui::Form& form) override {
        confere(form, form);
        return ui::ConsoleAgent::modalTurn(form);
    }
    std::set<std::string> semRotulo;
    std::set<std::string> formularios;

private:
    static bool nomeado(const ui::Control& raiz, const ui::Control* campo) {
        for (const ui::Control* c : raiz.Controls()) {
            if (auto* l = dynamic_cast<const ui::Label*>(c); l && l->FocusControl == campo && !l->Caption().empty()) return true;
            if (nomeado(*c, campo)) return true;
        }
        return false;
    }
    void confere(ui::Form& form, const ui::Control& painel) {
        formularios.insert(form.ClassName());
        for (const ui::Control* c : painel.Controls()) {
            if (!c->Showing()) continue;
            if (auto* t = dynamic_cast<const ui::TabSheet*>(c); t && !t->TabVisible) continue;
            if (c->Editable() && c->Enabled() && !c->ReadOnly && !nomeado(form, c))
                semRotulo.insert(form.ClassName() + "." + c->Name());
            confere(form, *c);
        }
    }
};

TEST(EstradaNotaEntrada, EveryFieldTypedIntoOnTheRoadIsNamedByALabel) {
    shell::teste::PastaTemporaria pasta;
    const std::string arquivo = (pasta.caminho / "rotulos.db").string();
    {
        bool nova = false;
        auto s = database::openOrCreate(arquivo, {}, &nova);
        database::loadDemoData(*s);
        database::loadDemoRoad(*s);
    }
    database::registerRoutines();
    db::Session host(arquivo);
    host.execute("INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*SERVER NAME', :A, 1),"
                 " ('*BDE*USER NAME', USER, 2), ('*BDE*DEFAULT COMPANY', '1', 3), ('*BDE*LANGUAGE', '0', 4)",
                 {{"A", arquivo}});
    std::istringstream entrada(kEstrada);
    std::ostringstream saida;
    module::IniciaModulo();
    {
        AgenteRotulos agente(entrada, saida);
        DBSync(nullptr, host.handle(), nullptr);
        Ex_F_Nota_Entrada_Novo(nullptr, true);
        for (const char* f : {"TF_Nota_Entrada_Novo", "TF_Nota_Entrada_Detalhe_Novo", "TF_Nota_Entrada_Detalhe_Item_Novo"})
            EXPECT_TRUE(agente.formularios.count(f)) << f << " was on the road\n" << saida.str();
        std::string lista;
        for (const std::string& c : agente.semRotulo) lista += "  " + c + "\n";
        EXPECT_TRUE(agente.semRotulo.empty()) << "fields without a label:\n" << lista;
    }
    module::EncerraModulo();
    module::DescarregaModulo();
}

}  // namespace
