// The current invoice header's items list walked through every failure point: an item of open
// invoice 1 retyped in the real item form, or a new one typed there, and saved; the item, the
// invoice's values and its tax summary are written in the item's one transaction.
#include <memory>

#include "CenarioCabecalho.h"
#include "Caminhos.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "DigitacaoAbas.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Dialogs.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace saves_teste {

// The walk's own rows: a purchase category that moves stock (its items take quantities and unit
// prices), as the register stores a category; open invoice 1 of that category with its products
// total of 100; material 8701 in its stock room; the IPI and PIS/COFINS codes the item takes. A stored
// item's details stay open to the clerk only on a service: with a stored item (`novo` false) the
// material is the bagging of salt, a service, and the item's cost is split whole to one line of the
// invoice's distribution; a new item is of coarse salt.
void preparaItemNota(db::Session& s, bool novo) {
    for (const char* sql :
         {"INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ATIVA, DEVOLUCAO,"
          " IMPRIME_NOTA_DEVOLUCAO, NOTA_COMPLEMENTO, UTILIZA_PERMISSAO_USUARIO, ID_MODELO_DOCUMENTO_EFD, ESTOQUE)"
          " VALUES (8701, 'COMPRA DE SAL', 1, 0, 0, 0, 0, 55, 1)",
          "UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 8701, TOTAL_PRODUTOS = 100,"
          " DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0, SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0,"
          " VALOR_TOTAL = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
          "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8701, 'CENTRAL', NULL)",
          "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8701, 8701, '1')",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
          " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('003', 'OUTRAS', 'E', 2, 0), ('49', 'OUTRAS', 'E', 2, 0)",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
          " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)"})
        s.execute(sql);
    if (novo) {
        s.execute("INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, TIPO_MATERIAL)"
                  " VALUES (8701, 'SAL GROSSO', 'KG', 'A', 'P')");
        return;
    }
    for (const char* sql :
         {"INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO, TIPO_MATERIAL)"
          " VALUES (8701, 'ENSACAMENTO DE SAL', 'KG', 'A', 'S')",
          "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
          " QUANTIDADE, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, VALOR_UNITARIO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL)"
          " VALUES (8701, 1, 8701, 8701, 10, 10, 10, 10, 10, 100, 100)",
          "INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
          " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (8701, 1, 8701, 8701, 100)"})
        s.execute(sql);
}

void preparaItemCabecalho(invoices_teste::CenarioCabecalho& k, bool novo) { preparaItemNota(k.s(), novo); }

WalkReport itemCabecalho(const Variant& v, bool novo) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        // The real item form, from the invoices area's own registration.
        invoices_teste::AreaDoModulo area;
        std::unique_ptr<invoices_teste::CenarioCabecalho> cenario =
            v.onFile ? std::make_unique<invoices_teste::CenarioCabecalho>(arquivo.path, false)
                     : std::make_unique<invoices_teste::CenarioCabecalho>();
        invoices_teste::CenarioCabecalho& k = *cenario;
        preparaItemCabecalho(k, novo);
        k.altera(1, [&](TF_Nota_Entrada_Detalhe_Novo& f) {
            ui::user::tab(f, "TabSheetItens");
            data::Query& q = f.Q_Item_Entrada();
            // The clerk picks the stored item's row in the items grid.
            if (!novo) {
                const int linha = linhaDoItem(q, 8701);
                if (linha == 0) return;
                ui::user::pick(f, "grdItens", linha);
            }
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& tela) {
                auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(tela);
                // The material typed whole on a new item; the stored one retyped: 10 kg at 10.00 and its details.
                if (novo) {
                    teste_digitacao::escreve(it, "DBEdit1", "8701");
                    teste_digitacao::escreve(it, "DBEdit11", "8701");
                }
                teste_digitacao::escreve(it, "DBEdit13", "10");
                teste_digitacao::escreve(it, "DBEdit3", data::FloatToStr(10));
                teste_digitacao::escreve(it, "DBMemo1", "SACOS DE 25 KG");
                Attempt a = gravacaoItem(k.s(), it, q);
                body(a);
                if (!it.Visible() || it.ModalResult() != ui::mrNone) return;
                // A walk that found a loss leaves the form: the clerk goes without saving.
                k.c.agente.expectMessage(ui::mtConfirmation, "Dados alterados. Deseja gravar o registro?",
                                         {ui::mrYes, ui::mrNo, ui::mrCancel}, ui::mrNo);
                ui::user::press(it, "B_Sair");
            });
            ui::user::press(f, novo ? "b_add_item" : "b_modifica_item");
        });
    });
}

}  // namespace saves_teste
