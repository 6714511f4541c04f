// A material put into a row by its button or checked before it is stored: the direct application the
// register or the listed orders' purchase requests give. The cost split of a directly applied material
// is the distribution part's (the screen's rateio hook).
#include <vector>

#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "shell/Rotinas.h"
#include "shell/ValorBanco.h"
#include "xmlimport/material/Comum.h"
#include "xmlimport/material/Consultas.h"
#include "xmlimport/material/Material.h"

namespace xmlimport::material {

using engine::TF_Mapeamento;

namespace {

// aplicacao_direta of the register (Null when the code is no material).
data::Variant aplicacaoDireta(double codigo) {
    const db::Value v = shell::BancoDados().scalar(kAplicacaoDireta, {{"CODIGO_MATERIAL", codigo}});
    return shell::paraVariant(v);
}

// A purchase request of kind 2 for the material in the purchase process of one of the listed orders
// of the supplier.
bool solicitacaoDireta(TF_Mapeamento& t, double codigo) {
    const std::vector<std::string> ordens = OrdensListadas(t);
    if (ordens.empty()) return false;
    OrdensEmClausula lista(ordens);
    data::Query q("Q_SolicitacaoDireta");
    q.SQL().SetText(std::string("SELECT 1 FROM KORVA_MAT.ORDEM_COMPRA O, KORVA_MAT.SOLICITACAO_COMPRA S\n"
                                "WHERE O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN ") +
                    kSubconsultaOrdens +
                    "\n"
                    "  AND O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR\n"
                    "  AND S.ANO_PROCESSO = O.ANO_PROCESSO\n"
                    "  AND S.NUMERO_PROCESSO = O.NUMERO_PROCESSO\n"
                    "  AND S.TIPO = 2\n"
                    "  AND S.CODIGO_MATERIAL = :CODIGO_MATERIAL");
    q.ParamByName("CODIGO_FORNECEDOR").SetAsFloat(t.codFornec);
    q.ParamByName("CODIGO_MATERIAL").SetAsFloat(codigo);
    q.Open();
    return !q.IsEmpty();
}

bool temOrdens(const TF_Mapeamento& t) {
    return t.RxMemoryOrdemCompra && t.RxMemoryOrdemCompra->Active() && !t.RxMemoryOrdemCompra->IsEmpty();
}

}  // namespace

void MaterialEscolhido(TF_Mapeamento& tela, const std::string& C) {
    const PerfilMaterial& p = Regras(tela);
    data::MemTable& d = *tela.RxMemoryData;
    d.Edit();
    d.FieldByName("ProdutoPara").SetAsString(C);  // the row's refresh runs as the field changes
    // A material the refresh refused (and cleared) is not chosen: nothing more is read for it.
    if (d.FieldByName("ProdutoPara").TextIsEmpty()) return;
    const std::string codigo = p.botaoMaterialPelaLinha ? d.FieldByName("ProdutoPara").AsString() : C;
    const double numero = data::StrToFloat(codigo);  // a code that is no number is refused here
    Edita(d);
    data::Field& aplicacao = d.FieldByName("AplicacaoDireta");
    aplicacao.SetValue(aplicacaoDireta(numero));
    if (aplicacao.AsInteger() == 0 && temOrdens(tela) && solicitacaoDireta(tela, numero)) aplicacao.SetAsInteger(1);
    if (aplicacao.AsInteger() == 1) {
        if (p.botaoMaterialPelaLinha) {
            // The orders of the memo become the order table's rows when it has none.
            data::MemTable* ordens = tela.RxMemoryOrdemCompra;
            if (ordens && ordens->IsEmpty())
                for (const std::string& linha : OrdensListadas(tela)) {
                    ordens->Append();
                    ordens->FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(linha);
                    ordens->Post();
                }
            tela.Dispara(p.ganchoRateio, &d.FieldByName("ProdutoPara"), &d);
        } else if (temOrdens(tela)) {
            tela.Dispara(p.ganchoRateio, &d.FieldByName("ProdutoPara"), &d);
        }
    }
    // The row stays in edit; the box shows the material's distribution or goes.
    tela.MostraDistribuicaoMaterial();
}

// The current NF-e 4.00 screen, before a material is stored: its direct application and the box.
void ValidaProdutoPara(TF_Mapeamento& tela, const data::Field& campo) {
    if (campo.TextIsEmpty()) return;
    const double codigo = campo.AsFloat();  // a code that is no number is refused, the old one kept
    data::MemTable& d = *tela.RxMemoryData;
    d.FieldByName("AplicacaoDireta").SetValue(aplicacaoDireta(codigo));
    tela.MostraDistribuicaoMaterial();
}

}  // namespace xmlimport::material
