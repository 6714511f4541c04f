#include "payables/TituloPagarNota.h"

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/Application.h"

namespace payables {

namespace {

ResultadoTituloNota resultado(TF_Titulo_Pagar& browse) {
    ResultadoTituloNota r;
    r.nao_gravou = browse.Detalhe()->nao_gravou;
    data::Field* chave = browse.Q_TituloPagar.Active() ? browse.Q_TituloPagar.FindField("SEQUENCIAL_TITULO_PAGAR") : nullptr;
    if (chave && !browse.Q_TituloPagar.IsEmpty() && !chave->IsNull()) r.chave = chave->AsFloat();
    return r;
}

}  // namespace

ResultadoTituloNota AdicionaTituloNota(bool v_nota_entrada_fechado, const std::function<void(data::DataSet&)>& preenche) {
    ui::Freed<TF_Titulo_Pagar> browse(F_Titulo_Pagar = ui::createForm<TF_Titulo_Pagar>(&ui::application()));
    browse->AbreNaChave(1);
    browse->titulo = true;
    browse->Detalhe()->AtivaOuDesativa = true;
    browse->Detalhe()->v_nota_entrada_fechado = v_nota_entrada_fechado;
    browse->Q_TituloPagar.Insert();
    if (preenche) preenche(browse->Q_TituloPagar);
    browse->Detalhe()->ExibeNovo();
    return resultado(*browse);
}

ResultadoTituloNota AlteraTituloNota(double chave, bool v_nota_entrada_fechado) {
    ui::Freed<TF_Titulo_Pagar> browse(F_Titulo_Pagar = ui::createForm<TF_Titulo_Pagar>(&ui::application()));
    browse->AbreNaChave(chave);
    browse->Detalhe()->v_nota_entrada_fechado = v_nota_entrada_fechado;
    browse->B_AlteraClick(browse->B_Altera);
    return resultado(*browse);
}

}  // namespace payables
