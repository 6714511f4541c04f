// Two clerks on one invoice: one has the item form open on it while the other, at another
// workstation (zarvento-host on the same database file), changes the invoice and saves it. The item's
// save, which also writes its invoice, is refused whole: the item as it was, the other clerk's
// change kept, the item form still open with what was typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CenarioCabecalho.h"
#include "Caminhos.h"
#include "invoices/ItemEntradaFormulario.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"

namespace {

using invoices::TF_Nota_Entrada_Detalhe_Novo;

// The other workstation: the host running `script` on the database file to its end.
std::string outroBalcao(const std::string& db, const std::string& script) {
    const std::string arquivo = db + ".script";
    std::ofstream(arquivo) << script;
    const std::string cmd = std::string(ZV_BINARY_DIR) + "/zarvento-host --db " + db + " --script " + arquivo + " 2>&1 </dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::string() : out;
}

TEST(TwoClerks, AnItemSavedOverAnInvoiceChangedMeanwhileIsRefusedWhole) {
    saves_teste::Arquivo arquivo;
    invoices_teste::AreaDoModulo area;
    invoices_teste::CenarioCabecalho k(arquivo.path, false);
    saves_teste::preparaItemCabecalho(k, false);
    bool recusado = false;
    k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
        ui::user::tab(f, "TabSheetItens");
        data::Query& q = f.Q_Item_Entrada();
        ASSERT_TRUE(q.Locate("SEQUENCIAL_ITEM_ENTRADA", data::Variant(8701.0)));
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& tela) {
            auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(tela);
            for (const char* campo : {"QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM"}) q.FieldByName(campo).SetAsFloat(10);
            q.FieldByName("VALOR_MERCADORIA").SetAsFloat(100);
            q.FieldByName("DETALHES").SetAsString("SACOS DE 25 KG");
            // Meanwhile the other clerk opens the invoice, types its expenses and saves it.
            EXPECT_EQ(outroBalcao(arquivo.path, "type Word_Search 1017\npress btnLocaliza\npress B_Altera\n"
                                                "type edtDespesas 30\npress B_Grava\nclose\n"),
                      "");
            EXPECT_EQ(k.s().scalar("SELECT DESPESAS_ACESSORIAS FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1").asDouble(),
                      30);
            ui::user::press(it, "B_Grava");
            for (const std::string& e : k.c.erros)
                recusado = recusado ||
                           e.find("O registro foi alterado por outro usuário depois de aberto; abra-o de novo para ver a alteração.") !=
                               std::string::npos;
            EXPECT_TRUE(recusado) << (k.c.erros.empty() ? std::string("no error") : k.c.erros.back());
            EXPECT_EQ(it.ModalResult(), ui::mrNone) << "the item form stays open";
            EXPECT_EQ(q.FieldByName("DETALHES").AsString(), "SACOS DE 25 KG");
            EXPECT_TRUE(q.State() == data::DataSetState::Edit) << "the item stays in edit";
            q.Cancel();
            if (q.UpdatesPending()) q.CancelUpdates();
            it.Close();
        });
        f.F_Nota_Entrada_Detalhe_Item_Novo->AlteraRegistro(q);
        k.c.erros.clear();
    });
    EXPECT_TRUE(recusado);
    const auto r = k.s().query("SELECT N.DESPESAS_ACESSORIAS, I.DETALHES FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.ITEM_ENTRADA I"
                               " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1 AND I.SEQUENCIAL_ITEM_ENTRADA = 8701");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asDouble(), 30) << "the other clerk's save stays";
    EXPECT_TRUE(r.rows[0][1].isNull()) << "nothing of the refused save is stored";
}

}  // namespace
