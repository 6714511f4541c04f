// The current invoice header's items list walked through every failure point: an item of open
// invoice 1 retyped in the real item form, or a new one typed there, and saved; the item, the
// invoice's values and its tax summary are written in the item's one transaction.
#include <memory>

#include "CenarioCabecalho.h"
#include "Caminhos.h"
#include "invoices/ItemEntradaFormulario.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/Actions.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe_Novo;

namespace saves_teste {

void preparaItemCabecalho(invoices_teste::CenarioCabecalho& k, bool novo) {
    for (const char* sql :
         {"UPDATE KORVA_MAT.NOTA_ENTRADA SET SITUACAO = 'A', IMPORTADA = 0, SEQUENCIAL_CATEGORIA_ENTRADA = 1, TOTAL_PRODUTOS = 100,"
          " DESCONTOS = 0, FRETE = 0, DESPESAS_ACESSORIAS = 0, VALOR_IPI = 0, SUBSTITUICAO_ICMS = 0, VALOR_SERVICO = 0,"
          " VALOR_TOTAL = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 1",
          "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (8701, 'SAL GROSSO', 'KG', 'A')",
          "INSERT INTO KORVA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8701, 'CENTRAL', NULL)",
          "INSERT INTO KORVA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (8701, 8701, '1')",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO,"
          " TRIBUTADO_ALIQUOTA_ZERO) VALUES ('003', 'OUTRAS', 'E', 2, 0), ('49', 'OUTRAS', 'E', 2, 0)",
          "INSERT INTO KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO,"
          " CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'SEM CREDITO', 'E', 2, 0, 1)"})
        k.s().execute(sql);
    if (!novo)
        k.s().execute(
            "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO,"
            " QUANTIDADE, QUANTIDADE_CONVERSAO, QUANTIDADE_UND, VALOR_UNITARIO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL)"
            " VALUES (8701, 1, 8701, 8701, 10, 10, 10, 10, 10, 100, 100)");
}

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
            if (!novo && !q.Locate("SEQUENCIAL_ITEM_ENTRADA", data::Variant(8701.0))) return;
            k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Item_Novo", [&](ui::Form& tela) {
                auto& it = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Item_Novo&>(tela);
                if (novo)
                    for (const char* campo : {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO"}) q.FieldByName(campo).SetAsFloat(8701);
                for (const char* campo : {"QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM"}) q.FieldByName(campo).SetAsFloat(10);
                q.FieldByName("VALOR_MERCADORIA").SetAsFloat(100);
                q.FieldByName("DETALHES").SetAsString("SACOS DE 25 KG");
                Attempt a = gravacaoItem(k.s(), it, q);
                body(a);
                if (it.ModalResult() != ui::mrNone) return;
                q.Cancel();
                if (q.UpdatesPending()) q.CancelUpdates();
                it.Close();
            });
            if (novo) f.F_Nota_Entrada_Detalhe_Item_Novo->NovoRegistro(q);
            else f.F_Nota_Entrada_Detalhe_Item_Novo->AlteraRegistro(q);
        });
    });
}

}  // namespace saves_teste
