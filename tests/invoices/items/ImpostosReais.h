#pragma once
// The item form's tax tabs as the clerk works them: invoice 1 of the demo opened in the real header, its
// stored item picked in the items grid and opened with "Modifica" in the header's own item form, the
// fields typed and the boxes clicked there, and the form left with "Sair" (the edit not saved) unless
// the turn closed it itself.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "tests/invoices/CenarioItensCabecalho.h"
#include "tests/invoices/DigitacaoAbas.h"

namespace impostos_reais {

using FormItemImpostos = invoices::TF_Nota_Entrada_Detalhe_Item_Novo;
using Colunas = std::map<std::string, db::Value>;
using teste_digitacao::digita;
using teste_digitacao::sai;

inline constexpr double kItemImpostos = 901;

// The module's start creates the shared look-up forms the tax tabs' buttons open; the invoices area
// alone does not, so the scene creates them as the start does and frees them as its end does.
struct PesquisasDoModulo {
    PesquisasDoModulo() {
        shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
        shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
    }
    ~PesquisasDoModulo() {
        shell::forms::F_PesquisaGlobal2->Free();
        shell::forms::F_PesquisaGlobal2 = nullptr;
        shell::forms::F_PesquisaGlobal5->Free();
        shell::forms::F_PesquisaGlobal5 = nullptr;
    }
};

class ImpostosReais : private PesquisasDoModulo, public invoices_teste::CenarioItensReais {
public:
    // Invoice 1 Brazilian, the fiscal codes of an item that passes the save's checks, and the codes the
    // tax tabs' tests type: ICMS 000 and 040, IPI 50, PIS/COFINS 50.
    ImpostosReais() {
        s().execute("UPDATE KORVA_FIS.PAIS SET CODIGO_PAIS = 55");
        cadastrosFiscais();
        s().execute("UPDATE KORVA_FIS.SITUACAO_TRIBUTARIA SET DESCRICAO = 'TRIBUTADA INTEGRALMENTE', DIFERIMENTO = 0"
                    " WHERE CODIGO_SITUACAO_TRIBUTARIA = '000'");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO,"
                    " SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO, DIFERIMENTO) VALUES ('040', 'ISENTA', 2, 0, 0, 0)");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO,"
                    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) SELECT '50', 'SAIDA TRIBUTADA', 'E', 1, 0 FROM DUAL"
                    " WHERE NOT EXISTS (SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = '50')");
        s().execute("INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
                    " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA, INCIDE_CUSTO_MEDIO)"
                    " SELECT '50', 'CREDITO VINCULADO', 'E', 1, 0, 1, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM"
                    " KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = '50')");
    }

    // Stores item 901 of invoice 1: 10 units (KG) of material 1 in stock room 1, with `colunas` over them.
    void item(const Colunas& colunas, double sequencial = kItemImpostos) {
        Colunas c = {{"QUANTIDADE_CONVERSAO", 10}, {"QUANTIDADE_UND", 10}, {"CODIGO_UNIDADE_MEDIDA", "KG"}};
        for (const auto& [k, v] : colunas) c[k] = v;
        insereItem(sequencial, 1, c);
    }

    // Opens invoice 1 with "Altera", picks the item on the items tab and presses "Modifica"; the turn
    // runs in the item form, which is then left with "Sair" and No to the save question if still open.
    // `abertura` states what the opening itself shows, before the form's turn.
    void modifica(const std::function<void(FormItemImpostos&)>& turno, const std::function<void()>& abertura = {},
                  double sequencial = kItemImpostos) {
        bool aberto = false;
        altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
            if (abertura) abertura();
            c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
                aberto = true;
                turno(dynamic_cast<FormItemImpostos&>(d));
                saiSemGravar(dynamic_cast<FormItemImpostos&>(d));
            });
            ui::user::tab(f, "TabSheetItens");
            // A closed invoice locks its grid: the clerk opens the item it stands on.
            if (ui::user::reachable(f.grdItens)) ui::user::pick(f, "grdItens", linhaDoItem(f.Q_Item_Entrada(), sequencial));
            ASSERT_DOUBLE_EQ(f.Q_Item_Entrada().FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat(), sequencial);
            ui::user::press(f, "b_modifica_item");
        });
        EXPECT_TRUE(aberto) << "the item form did not open";
    }

    // Opens invoice 1 with "Altera" and presses "Adiciona" on the items tab; the turn runs in the item
    // form on the new item, which is then left with "Sair" and No to the save question if still open.
    void adiciona(const std::function<void(FormItemImpostos&)>& turno) {
        bool aberto = false;
        altera(1, [&](invoices::TF_Nota_Entrada_Detalhe_Novo& f) {
            c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& d) {
                aberto = true;
                turno(dynamic_cast<FormItemImpostos&>(d));
                saiSemGravar(dynamic_cast<FormItemImpostos&>(d));
            });
            ui::user::tab(f, "TabSheetItens");
            ui::user::press(f, "b_add_item");
        });
        EXPECT_TRUE(aberto) << "the item form did not open";
    }

    // The grid row (1-based) that shows the stored item, as the clerk finds it in the items grid.
    static int linhaDoItem(data::Query& itens, double sequencial) {
        int linha = 0;
        for (itens.First(); !itens.Eof(); itens.Next()) {
            ++linha;
            if (itens.FieldByName("SEQUENCIAL_ITEM_ENTRADA").AsFloat() == sequencial) return linha;
        }
        ADD_FAILURE() << "no item " << sequencial << " in the grid";
        return 1;
    }

    // Leaves the item form with "Sair", answering No to the save question an item in edit asks.
    void saiSemGravar(FormItemImpostos& d) {
        if (!d.Visible() || d.ModalResult() != ui::mrNone) return;
        data::DataSet& q = cab().Q_Item_Entrada();
        if (q.State() != data::DataSetState::Browse || q.UpdatesPending())
            c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                   {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
        ui::user::press(d, "B_Sair");
    }

    // The column of the item row the form edits (the header's item query).
    data::Field& campo(const char* nome) { return cab().Q_Item_Entrada().FieldByName(nome); }
    double gravado(const std::string& coluna) { return valorItem(kItemImpostos, coluna); }
    ui::ScriptedAgent& agente() { return c.agente; }

    // The next look-up (TF_PesquisaGlobal2, or TF_PesquisaGlobal5 with cinco) answers the row whose first
    // column reads `escolha`, or cancels with an empty one; `linhas` receives what it offered.
    void escolhe(const std::string& escolha, std::vector<std::string>* linhas = nullptr, bool cinco = false) {
        c.agente.expectForm(cinco ? "TF_PesquisaGlobal5" : "TF_PesquisaGlobal2", [escolha, linhas, cinco](ui::Form& tela) {
            shell::forms::PesquisaGlobalBase* p =
                cinco ? static_cast<shell::forms::PesquisaGlobalBase*>(shell::forms::F_PesquisaGlobal5)
                      : shell::forms::F_PesquisaGlobal2;
            data::Query& q = p->Query;
            int linha = 0, achada = 0;
            for (q.First(); !q.Eof(); q.Next()) {
                ++linha;
                const std::string v = q.Fields(0).AsString();
                if (linhas) linhas->push_back(v);
                if (!achada && !escolha.empty() && v == escolha) achada = linha;
            }
            if (achada) {
                ui::user::pick(tela, "DBGrid1", achada);
                ui::user::press(tela, "B_OK");
            } else {
                ui::user::press(tela, "B_Cancela");
            }
        });
    }
};

}  // namespace impostos_reais
