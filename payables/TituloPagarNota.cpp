/*
 * Runs the title forms on behalf of an invoice header: each public call creates a browse, opens it
 * on a key, drives its detail form and returns a small result. The browse is held in a local
 * ui::Freed, so what the caller needs is copied into ResultadoTituloNota before the function ends.
 * Each call also points the global F_Titulo_Pagar at its new browse.
 */
#include "payables/TituloPagarNota.h"

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/ui/Application.h"

namespace payables {

namespace {

// The key stays 0 when the dataset is closed, lacks the column, is empty or holds a null key, as
// after a new title that was never stored.
ResultadoTituloNota resultado(TF_Titulo_Pagar& browse) {
    ResultadoTituloNota r;
    r.nao_gravou = browse.Detalhe()->nao_gravou;
    data::Field* chave = browse.Q_TituloPagar.Active() ? browse.Q_TituloPagar.FindField("SEQUENCIAL_TITULO_PAGAR") : nullptr;
    if (chave && !browse.Q_TituloPagar.IsEmpty() && !chave->IsNull()) r.chave = chave->AsFloat();
    return r;
}

// A title of an invoice keeps its origin, and the detail form offers no second new title.
void TravaNovoEOrigem(TF_Titulo_Pagar& browse) {
    TF_Titulo_Pagar_Detalhe* d = browse.Detalhe();
    d->B_Novo->SetVisible(false);
    d->B_Novo->SetEnabled(false);
    d->Novo1->Visible = false;
    d->Novo1->Enabled = false;
    // The menu item's shortcut is removed too, so the keyboard offers no way round the hidden
    // button.
    d->Novo1->ShortCut_ = 0;
    d->RG_Origem->ReadOnly = true;
    d->RG_Origem->SetEnabled(false);
}

bool TemTitulo(TF_Titulo_Pagar& browse) { return browse.Q_TituloPagar.Active() && !browse.Q_TituloPagar.IsEmpty(); }

}  // namespace

ResultadoTituloNota AdicionaTituloNota(bool v_nota_entrada_fechado, const std::function<void(data::DataSet&)>& preenche,
                                       bool travaNovo) {
    ui::Freed<TF_Titulo_Pagar> browse(F_Titulo_Pagar = ui::createForm<TF_Titulo_Pagar>(&ui::application()));
    browse->AbreNaChave(1);
    browse->titulo = true;
    browse->Detalhe()->AtivaOuDesativa = true;
    browse->Detalhe()->v_nota_entrada_fechado = v_nota_entrada_fechado;
    browse->Q_TituloPagar.Insert();
    // The fill runs after Insert, because it writes into the new row; an empty function leaves
    // that row as Insert made it.
    if (preenche) preenche(browse->Q_TituloPagar);
    if (travaNovo) TravaNovoEOrigem(*browse);
    browse->Detalhe()->ExibeNovo();
    return resultado(*browse);
}

ResultadoTituloNota AlteraTituloNota(double chave, bool v_nota_entrada_fechado, bool travaNovo) {
    ui::Freed<TF_Titulo_Pagar> browse(F_Titulo_Pagar = ui::createForm<TF_Titulo_Pagar>(&ui::application()));
    browse->AbreNaChave(chave);
    // Without a title the detail form is not opened, and the caller learns of it through
    // encontrado.
    if (!TemTitulo(*browse)) {
        ResultadoTituloNota r;
        r.encontrado = false;
        return r;
    }
    if (travaNovo) TravaNovoEOrigem(*browse);
    browse->Detalhe()->v_nota_entrada_fechado = v_nota_entrada_fechado;
    browse->B_AlteraClick(browse->B_Altera);
    return resultado(*browse);
}

ResultadoTituloNota ExcluiTituloNota(double chave, data::Query& lista) {
    ui::Freed<TF_Titulo_Pagar> browse(F_Titulo_Pagar = ui::createForm<TF_Titulo_Pagar>(&ui::application()));
    browse->AbreNaChave(chave);
    ResultadoTituloNota r;
    r.encontrado = TemTitulo(*browse);
    if (r.encontrado) {
        r.chave = chave;
        // The deletion works on the current row of `lista`, while `chave` serves only for the
        // look-up above, so both must name the same title.
        browse->Detalhe()->ExcluiRegistro(lista);
    }
    return r;
}

}  // namespace payables
