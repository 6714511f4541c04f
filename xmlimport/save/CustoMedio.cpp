// The average-cost refresh after the save of the current NF-e 3.10 screen: when an item got a tax
// credit, each item of the saved invoice is recomputed by the item form's Valor_Unitario with the
// header on that invoice. The list is positioned on the saved invoice (its company choice stays as
// the user left it); without the list and its header nothing happens.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "shell/forms/C_DetailGrid2.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

void AtualizaDadosCustoMedioUnitario(TF_Mapeamento& tela, double SQ_NotaEntrada) {
    if (!tela.geraCustoMedio) return;
    invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo;
    if (!lista) return;
    auto* cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(&lista->Cabecalho());
    if (!cab || !cab->F_Nota_Entrada_Detalhe_Item_Novo) return;
    auto* item = dynamic_cast<shell::forms::TF_DetailGrid2*>(cab->F_Nota_Entrada_Detalhe_Item_Novo->Tela());
    if (!item) return;
    // The list on the saved invoice, of the screen's company.
    data::Query& nota = lista->Q_Nota_Entrada;
    if (nota.Active() && nota.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(SQ_NotaEntrada)) == false) nota.Close();
    if (!nota.Active()) {
        nota.ParamByName("CODIGO_EMPRESA").SetAsFloat(tela.CodigoEmpresa);
        nota.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SQ_NotaEntrada);
        nota.Open();
    }
    if (nota.IsEmpty()) return;
    data::Query& itens = cab->Q_Item_Entrada();
    itens.Close();
    itens.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SQ_NotaEntrada);
    itens.Open();
    cab->solicita_boletim_ocorrencia() = 0;
    if (itens.IsEmpty()) return;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        item->MainTable = &itens;
        static_cast<shell::forms::TF_DetailGrid2&>(*cab).MainTable = &nota;
        itens.Edit();
        cab->F_Nota_Entrada_Detalhe_Item_Novo->Valor_Unitario();
        itens.Post();
    }
}

}  // namespace xmlimport::save
