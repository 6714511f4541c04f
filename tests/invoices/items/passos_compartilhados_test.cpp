// Steps both item forms share, run under each generation's profile from one table: the CFOP's exit
// (its credits, its kind and the name it writes) and the F3 look-up wiring.
#include <gtest/gtest.h>

#include <string>

#include "CenarioItem.h"
#include "ItemNoCabecalho.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "tests/invoices/DigitacaoAbas.h"
#include "invoices/items/PassosItem.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Form.h"

using namespace itens_teste;

namespace {

struct CenarioCfop : CenarioItem {
    CenarioCfop() {
        const struct {
            double cfop;
            const char* tipo;
            bool credito;
        } cfops[] = {{1102, "DE", true}, {1103, "DE", false}, {2102, "FE", true}};
        fixture.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 1}, {"DESCRICAO", "BASE UM"}});
        fixture.row("KORVA_FIS.BASE_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 2}, {"DESCRICAO", "BASE DOIS"}});
        fixture.row("KORVA_FIS.TIPO_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 3}, {"DESCRICAO", "TIPO TRES"}});
        fixture.row("KORVA_FIS.TIPO_CREDITO_PIS_COFINS", {{"CODIGO_CREDITO", 4}, {"DESCRICAO", "TIPO QUATRO"}});
        for (const auto& k : cfops) {
            fixture.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", k.cfop}, {"OPERACAO", "E"},
                                                        {"TIPO_NATUREZA", k.tipo}, {"NOME", std::string("COMPRA ") + k.tipo}});
            if (!k.credito) continue;
            for (double b : {2, 1})
                fixture.row("KORVA_FIS.BASE_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", k.cfop}, {"CODIGO_BASE_CREDITO", b}});
            for (double t : {4, 3})
                fixture.row("KORVA_FIS.TIPO_CREDITO_CFOP", {{"CODIGO_NATUREZA_OPERACAO", k.cfop}, {"CODIGO_TIPO_CREDITO", t}});
        }
        itemGravado({{"CODIGO_NATUREZA_OPERACAO", 1102}, {"DESCRICAO_NATUREZA_OPERACAO", "ANTIGA"}});
        // A refused CFOP focuses the edit it came from.
        cabecalho.form->Show();
    }
};

}  // namespace

// Every case runs under both profiles. At home the CFOP's smallest credit base and type are taken and
// the item is put into editing, so the name follows in both; abroad only the current generation puts
// the item into editing for the name, the first generation leaves an item that is not edited as it is.
// A CFOP without credits, or of the wrong kind for the states, is refused alike.
TEST(ItensPassosCompartilhados, CfopExitUnderEachGeneration) {
    const struct {
        const char* geracao;
        const invoices::PerfilCfopItem& perfil;
    } perfis[] = {{"primeira", invoices::kCfopPrimeiraGeracao}, {"atual", invoices::kCfopAtual}};
    const struct {
        const char* caso;
        double cfop;
        bool estrangeira;
        const char* recusa;
        bool editaPrimeira, editaAtual;
        const char* nomePrimeira;
        const char* nomeAtual;
        double base, tipo;
    } casos[] = {
        {"em casa", 1102, false, nullptr, true, true, "COMPRA DE", "COMPRA DE", 1, 3},
        {"no exterior", 1102, true, nullptr, false, true, "ANTIGA", "COMPRA DE", 0, 0},
        {"sem creditos", 1103, false,
         "É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de Operação, para o "
         "CFOP 1.103! Por favor, verifique!",
         true, true, "ANTIGA", "ANTIGA", 0, 0},
        {"fora do estado", 2102, false, "Não pode utilizar este CFOP, pois não é de Dentro do Estado!", true, true,
         "ANTIGA", "ANTIGA", 1, 3},
    };
    for (const auto& p : perfis)
        for (const auto& k : casos) {
            const std::string onde = std::string(p.geracao) + ", " + k.caso;
            CenarioCfop c;
            data::Query& i = c.cabecalho.itens;
            const std::string texto = k.cfop == 1103 ? "1.103" : std::to_string(int(k.cfop));
            if (k.recusa) {
                c.agente.expectMessage(ui::mtError, k.recusa, {ui::mrOk}, ui::mrOk);
                EXPECT_THROW(invoices::ConfereCfopItem(i, c.cabecalho.nota, c.cabecalho.DBEdit8, p.perfil, k.cfop, texto,
                                                       false, k.estrangeira),
                             ui::EAbort)
                    << onde;
                EXPECT_TRUE(c.agente.done()) << onde;
            } else {
                invoices::ConfereCfopItem(i, c.cabecalho.nota, c.cabecalho.DBEdit8, p.perfil, k.cfop, texto, false,
                                          k.estrangeira);
            }
            const bool primeira = &p.perfil == &invoices::kCfopPrimeiraGeracao;
            EXPECT_EQ(i.State() == data::DataSetState::Edit, primeira ? k.editaPrimeira : k.editaAtual) << onde;
            EXPECT_EQ(i.FieldByName("DESCRICAO_NATUREZA_OPERACAO").AsString(), primeira ? k.nomePrimeira : k.nomeAtual)
                << onde;
            EXPECT_DOUBLE_EQ(i.FieldByName("CODIGO_BASE_CREDITO").AsFloat(), k.base) << onde;
            EXPECT_DOUBLE_EQ(i.FieldByName("CODIGO_TIPO_CREDITO").AsFloat(), k.tipo) << onde;
            if (i.State() == data::DataSetState::Edit) i.Cancel();
        }
}

// F3 in the item's ICMS CST clicks its look-up button, which opens the CST look-up; another key opens nothing.
// Kept out: F3 over a disabled button or one without a click handler (the shared step's guard): no road of
// the item form to such an edit was found.
TEST(ItensPassosCompartilhados, F3ClicksTheLookUpButton) {
    invoices_teste::CenarioItensReais k;
    k.s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
    k.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ESTOQUE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1");
    k.cadastrosFiscais();
    k.insereItem(901, 1, invoices_teste::DadosItens::tributacaoQuePassa());
    // The shell's global search, which the host creates at its start.
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    int pesquisas = 0;
    itens_no_cabecalho::modifica(k, [&](itens_no_cabecalho::Item& f, data::DataSet&) {
        ASSERT_TRUE(teste_digitacao::entra(f, "DBEdit20"));
        k.c.agente.expectForm("TF_PesquisaGlobal2", [&](ui::Form& p) {
            ++pesquisas;
            ui::user::press(p, "B_Cancela");
        });
        ui::user::key(f, "F3");
        EXPECT_EQ(pesquisas, 1);
        ui::user::key(f, "F2");
        EXPECT_EQ(pesquisas, 1);
        EXPECT_TRUE(k.c.agente.done()) << testing::PrintToString(k.c.agente.failures());
    });
    shell::forms::F_PesquisaGlobal2->Free();
    shell::forms::F_PesquisaGlobal2 = nullptr;
}
