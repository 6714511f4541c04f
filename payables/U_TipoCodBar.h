#pragma once
// The bar-code types of a bank and their slip field layouts (KORVA_FIN.TIPO_CODBAR and
// KORVA_FIN.CONFIG_BOLETO): the rules of the types tab of the bank record form, of the type form, of
// the field dialog and of the copy dialog, as routines the forms call.
#include <string>

#include "platform/data/DataSet.h"

namespace payables {

// Whether the bank has a stored default type other than `idTipo`.
bool ExisteTipoCodBarPadrao(double banco, double idTipo);
// Before a type is posted: a second default of the bank is refused (message, silent abort); a checked
// "Padrão" stores 1, an unchecked one 0.
void ConfereTipoCodBar(data::DataSet& tipo, bool padrao);
// New type: key from KORVA_FIN.SQ_TIPO_CODBAR, the bank, not the default.
void NovoTipoCodBar(data::DataSet& tipo, double banco);

// A layout field names a column of KORVA_FIN.TITULO_PAGAR_MODALIDADE exactly as the catalogue
// spells it (upper case); a failed query makes it invalid.
bool NomeCampoValido(const std::string& nome);
// Leaving "Campo": an invalid name shows "Nome de Campo Inválido!"; a valid one on a new row without
// a description becomes the description.
void SaidaNomeCampo(data::DataSet& campo);
// Before a field is posted: an invalid name is refused (message, silent abort).
void ConfereCampoConfigBoleto(data::DataSet& campo);
// New field: key, type, kind (empty reads 0) and the next order of the type's stored fields of that kind.
void NovoCampoConfigBoleto(data::DataSet& campo, double idTipo);

// "Exclui" of the types tab: asks about the type's fields (when it has any) and then about the type,
// and deletes fields and type together in one transaction only when both are answered Yes. Answers
// whether the type was deleted. An empty list shows its warning and aborts silently.
bool ExcluiTipoCodBar(data::DataSet& tipos);

// The copy dialog's "&OK": the destination is looked up ("Banco Destino informado (...) não
// encontrado !" and false when it is unknown); otherwise the block copies the type and its fields to
// it. Only a transaction the copy started is committed (or rolled back on an error, with its message).
bool CopiaTipoCodBar(double idTipoCodBarOrigem, const std::string& bancoDestino);

}  // namespace payables
