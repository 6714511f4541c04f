// The item's batches (tab "Lote Validade") on the shared batch tab: its grid and buttons, the writing of
// the batches by the invoice's origin, and the tab's opening, when the database proposes the batches of
// an item without any.
#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"

namespace invoices {

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosLotes() {
    DBGrid2 = cria<ui::DBGrid>(this, "DBGrid2", TabLoteValidade);
    b_AdicionaLote = cria<ui::SpeedButton>(this, "b_AdicionaLote", TabLoteValidade, "Adiciona");
    b_ModificaLote = cria<ui::SpeedButton>(this, "b_ModificaLote", TabLoteValidade, "Modifica");
    b_ExcluiLote = cria<ui::SpeedButton>(this, "b_ExcluiLote", TabLoteValidade, "Exclui   ");
    PreparaLotes(*this, TabLoteValidade, DBGrid2, b_AdicionaLote, b_ModificaLote, b_ExcluiLote);
    Slots["AbreLoteValidade"] = [this] { AbreLoteValidade(); };
    Slots["ConfiguraLotePorOrigem"] = [this] { ConfiguraLotePorOrigem(); };
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraLotePorOrigem() {
    LotesPorOrigem(nota().FieldByName("ORIGEM").AsString() == "R");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AbreLoteValidade() {
    DBGrid2->SetEnabled(true);
    if (nota().FieldByName("ORIGEM").AsString() != "R")
        for (ui::Control* c : {b_AdicionaLote, b_ModificaLote, b_ExcluiLote}) c->SetEnabled(true);
    if (!AbreLotesDoItem()) return;
    if (!Q_LoteValidade.IsEmpty()) {
        apoio::focaVisivel(DBGrid2);
        DBGrid2->SetFocusedColumn(0);
    }
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::DBGrid2ColExit(const std::string& coluna) { return SaiColunaLote(coluna); }

void TF_Nota_Entrada_Detalhe_Item_Novo::GravaAntesDoLote() {
    Grava();
    Altera();
}

}  // namespace invoices
