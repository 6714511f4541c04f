#pragma once
// Parts of the NF-e text written apart from the header and item writers: the readers allowed to
// download the XML ("AUTXML"), the series check of an issuer that is a natural person and the export
// detail of an item ("detExport" with its "ExportInd" rows).
//
//   validarSeriePessoaFisica(serie, tipoPessoa == "F");   // raises on a refused series
//   incluirAutXMLNFe(linhas, id_nota);
//   incluirExportacaoItemNFe(linhas, id_item_nota);       // inside the item, before "SALVARITEM"
#include <string>

#include "edoc/tx2/EscritorTX2.h"

namespace edoc::tx2 {

// Per reader of the note: "INCLUIRPARTE=AUTXML", CNPJ_GA02 (a 14-character document) or CPF_GA03
// (a shorter one), "SALVARPARTE=AUTXML".
void incluirAutXMLNFe(LinhasTX2& Lista, int id_nota);

// A natural-person issuer may only use the series 920 to 969; any other raises "Atenção! Série <n>
// não permitida para emitente Pessoa Física. Para este tipo de emitente utilize série entre 920 e
// 969". A company issuer passes with any series.
void validarSeriePessoaFisica(int serie, bool pessoaFisica);

// The item's export rows, each "INCLUIRPARTE=detExport" [nDraw_I51] "INCLUIRPARTE=ExportInd" row
// "SALVARPARTE=ExportInd" "SALVARPARTE=detExport"; without rows, only a drawback number gives
// "INCLUIRPARTE=detExport", "nDraw_I51=" + the number, "SALVARPARTE=detExport".
void incluirExportacaoItemNFe(LinhasTX2& Lista, int id_item_nota);

}  // namespace edoc::tx2
