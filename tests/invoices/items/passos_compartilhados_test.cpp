// Steps both item forms share, run under each generation's profile from one table: the CFOP's exit
// (its credits, its kind and the name it writes) and the F3 look-up wiring.
#include <gtest/gtest.h>

#include <string>

#include "CenarioItem.h"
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

// F3 on a control clicks its look-up button only when that is enabled and, where the form asks for it,
// only when the button has a click handler; other keys do nothing.
TEST(ItensPassosCompartilhados, F3ClicksTheLookUpButton) {
    ui::Form* form = ui::createForm<ui::Form>(nullptr, "TelaF3");
    auto* edit = ui::make<ui::Edit>(form, "edit", form);
    auto* botao = ui::make<ui::Button>(form, "botao", form);
    form->Show();
    int cliques = 0;
    const struct {
        bool soComAcao, habilitado, comAcao;
        int tecla, cliques;
    } casos[] = {{false, true, true, 114, 1}, {false, false, true, 114, 0}, {false, true, true, 113, 0},
                 {true, true, true, 114, 1},  {true, true, false, 114, 0},  {true, false, true, 114, 0}};
    for (const auto& k : casos) {
        cliques = 0;
        botao->SetEnabled(k.habilitado);
        botao->OnClick = nullptr;
        if (k.comAcao) botao->OnClick = [&cliques](ui::Component*) { ++cliques; };
        invoices::F3Clica(edit, botao, k.soComAcao);
        tecla(*form, "edit", k.tecla == 114 ? "F3" : "F2");
        EXPECT_EQ(cliques, k.cliques) << k.soComAcao << k.habilitado << k.comAcao << k.tecla;
    }
    form->Free();
}
