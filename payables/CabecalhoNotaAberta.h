#pragma once
// What the payable-title forms read of an open incoming-invoice header form, of either generation:
// its main record (the invoice a new title copies), its `flag` ("Adiciona" while a due date becomes a
// title, "AdicionaImpostoRetido" for a withheld-tax title) and `InsereDataVencimentoTitulo` (empty
// when the new title's due dates start empty).
//
// A header form registers itself here for as long as it exists and withdraws when it goes; the
// payables area never includes the invoice area. With both generations open, the current one wins
// where the title's rules say so.
#include <string>

#include "platform/data/DataSet.h"

namespace payables {

class CabecalhoNotaAberta {
public:
    virtual ~CabecalhoNotaAberta() = default;
    // The invoice record: SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, CODIGO_CLIENTE,
    // VALOR_TOTAL, NOTA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA and ESPECIE are read.
    virtual data::DataSet& RegistroNota() = 0;
    // The form holds an invoice record (a header its list created but never opened on an invoice has
    // none, and gives a new title nothing).
    virtual bool TemRegistroNota() const { return true; }
    virtual std::string flag() const = 0;
    virtual std::string InsereDataVencimentoTitulo() const = 0;
};

enum class GeracaoCabecalho {
    Atual,           // TF_Nota_Entrada_Detalhe_Novo
    PrimeiraGeracao  // TF_Nota_Entrada_Detalhe
};

// nullptr withdraws. The registration does not own the header.
void RegistraCabecalhoNotaAberta(GeracaoCabecalho geracao, CabecalhoNotaAberta* cabecalho);
// The open header of that generation, or nullptr.
CabecalhoNotaAberta* CabecalhoAberto(GeracaoCabecalho geracao);
// Either generation is open.
bool ExisteCabecalhoAberto();

// Registers for its own lifetime; what a header form holds as a member.
class RegistroCabecalhoNotaAberta {
public:
    RegistroCabecalhoNotaAberta(GeracaoCabecalho geracao, CabecalhoNotaAberta& cabecalho);
    ~RegistroCabecalhoNotaAberta();
    RegistroCabecalhoNotaAberta(const RegistroCabecalhoNotaAberta&) = delete;
    RegistroCabecalhoNotaAberta& operator=(const RegistroCabecalhoNotaAberta&) = delete;

private:
    GeracaoCabecalho geracao_;
    CabecalhoNotaAberta* cabecalho_;
};

}  // namespace payables
