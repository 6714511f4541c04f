// The item's batches (tab "Lote Validade") on the shared batch tab: its grid and buttons, the writing of
// the batches by the invoice's origin, and the tab's opening, when the database proposes the batches of
// an item without any.
#include "invoices/ApoioTela.h"
#include "invoices/CriaControle.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"

namespace invoices {

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventosLotes() {
    DBGrid2 = cria<ui::DBGrid>(this, "DBGrid2", TS_LoteValidade);
    b_AdicionaLote = cria<ui::SpeedButton>(this, "b_AdicionaLote", TS_LoteValidade, "Adiciona");
    b_ModificaLote = cria<ui::SpeedButton>(this, "b_ModificaLote", TS_LoteValidade, "Modifica");
    b_ExcluiLote = cria<ui::SpeedButton>(this, "b_ExcluiLote", TS_LoteValidade, "Exclui   ");
    PreparaLotes(*this, TS_LoteValidade, DBGrid2, b_AdicionaLote, b_ModificaLote, b_ExcluiLote);
    Slots["AbreLoteValidade"] = [this] { AbreLoteValidade(); };
    Slots["ConfiguraLotePorOrigem"] = [this] { ConfiguraLotePorOrigem(); };
}

void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraLotePorOrigem() {
    const bool retorno = nota().FieldByName("ORIGEM").AsString() == "R";
    if (retorno)
        Upd_LoteValidade.ModifySQL.SetText(
            "UPDATE KORVA_MAT.LOTE_VALIDADE SET DATA_VALIDADE = :DATA_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    else
        Upd_LoteValidade.ModifySQL.SetText(
            "UPDATE KORVA_MAT.LOTE_VALIDADE SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE,"
            " DATA_VALIDADE = :DATA_VALIDADE, NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA, DOCUMENTO = :DOCUMENTO,"
            " REFERENCIA = :REFERENCIA, REFERENCIA2 = :REFERENCIA2 WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE");
    b_AdicionaLote->SetEnabled(!retorno);
    b_ExcluiLote->SetEnabled(!retorno);
    b_ModificaLote->SetEnabled(true);
    for (ui::GridColumn& c : DBGrid2->Columns)
        if (c.Caption != "Validade" && c.FieldName != "ID_LOTE_VALIDADE" && c.FieldName != "CODIGO_PRODUTO" &&
            c.FieldName != "DESCRICAO" && c.FieldName != "DESCRICAO_UNIDADE_MEDIDA")
            c.ReadOnly = retorno;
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
