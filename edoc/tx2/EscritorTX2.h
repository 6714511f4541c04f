#pragma once
// The document server's TX2 text: NAME=value lines between group markers. Every document kind writes
// its parts from query rows through one writer, whose column aliases are the field names.
//
//   LinhasTX2 l{marcadorTX2::INCLUIR};
//   adicionarTagsTX2(l, Q_TagsNFe);      // CUF_B02=35, ... (the last column is the row key)
//   l.push_back(marcadorTX2::SALVAR);
#include <string>

#include "edoc/Registros.h"
#include "platform/data/DataSet.h"

namespace edoc::tx2 {

// The lines of one document or of a batch, in order (the record's own list, TNFe::NFe).
using LinhasTX2 = TStringList;

namespace marcadorTX2 {
inline constexpr const char* INCLUIR = "INCLUIR";
inline constexpr const char* SALVAR = "SALVAR";
inline constexpr const char* INCLUIRITEM = "INCLUIRITEM";
inline constexpr const char* SALVARITEM = "SALVARITEM";
inline constexpr const char* INCLUIRCOBRANCA = "INCLUIRCOBRANCA";
inline constexpr const char* SALVARCOBRANCA = "SALVARCOBRANCA";
inline constexpr const char* FORMATO = "Formato=tx2";
inline constexpr const char* IGNORAR_MODO = "ignorarmodo=true";
// "INCLUIRPARTE=" + part and "SALVARPARTE=" + part (Nref, DI, ADI, AUTXML, YA, detExport, ExportInd).
std::string incluirParte(const std::string& parte);
std::string salvarParte(const std::string& parte);
}  // namespace marcadorTX2

// A value as a TX2 field carries it: its lines trimmed and joined by one blank, the whole trimmed, so
// that no value can start a line of its own.
std::string valorTX2(const std::string& valor);
// NAME=value with the value folded as above.
std::string linhaTX2(const std::string& nome, const std::string& valor);

// The current row of Query: for every column but the last (the row key), when not null, the line
// column name + "=" + the folded value. A query of fewer than two columns writes nothing.
void adicionarTagsTX2(LinhasTX2& Lista, data::DataSet& Query);

// The next number of the NF-e batch sequence; appends "NumLote=" + the number (no decimals for a
// whole number).
double gerarNumeroLoteNFe(LinhasTX2& Lista);

}  // namespace edoc::tx2
