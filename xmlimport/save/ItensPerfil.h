#pragma once
// How the profiles differ in the item steps: one row of flags each.
#include <string>

#include "platform/data/MemTable.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save::itens {

using engine::Perfil;
using engine::TF_Mapeamento;

enum class AvisoQuantidade { Levanta, Caixa, CaixaTraco };
enum class FormatoSt { Nenhum, Corrente, PrimeiraGeracao };

struct PerfilItens {
    // The item's key holds the outgoing note besides the material.
    bool chaveNotaSaida;
    // A return category also accepts rows without quantity (a complementary one always does).
    bool devolucaoSemQuantidade;
    AvisoQuantidade aviso;
    // The grid rows carry the ICMS ST retained earlier in the chain, the boxes and the outgoing note.
    bool retidoSt;
    FormatoSt formato;
    // A PIS or COFINS value of 0 with a rate is derived from the base while merging.
    bool completaPisCofins;
    // QUANTIDADE and QUANTIDADE_UND 0 for an item without own quantity (else the quantities as they
    // are, QUANTIDADE_UND from retornaQtd).
    bool quantidadeSoComConversao;
    // VALOR_TOTAL adds the IPI; DESTACA_IPI_BASE_CALCULO_ICMS comes from the material.
    bool totalComIpi;
    bool destacaDoMaterial;
    // The IPI, PIS and COFINS values are derived from the stored base and rate when there is a rate.
    bool valoresPorAliquota;
    // CREDITA_ICMS and CREDITA_IPI are the category's; the other three credits 0.
    bool creditosDaCategoria;
    // A missing unit conversion stops the save (else it is inserted); the unit is taken in upper case.
    bool conversaoObrigatoria;
    bool unidadeMaiuscula;
};

const PerfilItens& Regras(const TF_Mapeamento& tela);

// Field helpers over a memory table: a number (empty or no number 0), a text, a mark.
double Num(data::DataSet& t, const char* campo);
std::string Txt(data::DataSet& t, const char* campo);
// The same of a field already looked up (nullptr: a field the table lacks).
double NumDe(data::Field* f);
std::string TxtDe(data::Field* f);
bool Tem(data::DataSet& t, const char* campo);
bool MarcadaAgrupar(data::DataSet& t);
void Poe(data::DataSet& t, const char* campo, const data::Variant& v);
// A code left-padded with "0" to three characters (a longer one is kept).
std::string Tres(const std::string& codigo);

}  // namespace xmlimport::save::itens
