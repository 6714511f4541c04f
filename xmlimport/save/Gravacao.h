#pragma once
// The save of a mapped document (the screens' B_GravaClick): an ordered list of named steps per
// profile. The checks run first and write nothing; the writes run in one transaction on the module's
// "Data_Base" session (a transaction a caller left open is joined and committed); each profile wraps
// a failure its own way; what runs after the commit comes last.
//
// Steps that other parts of the import fill in are slots: a slot is the hook registered under its
// name for the profile (engine::RegistraGancho), and a slot with no hook does nothing. A part adds its
// step by registering the hook of the slot's name from its own registration, e.g.
//
//   engine::RegistraGancho(Perfil::V3N, save::kPassoItens, [](const engine::EventoMapeamento& e) { ... });
//
// The slots, in the order the writes run: kPassoItens (material-supplier pairs, merging of the rows
// into items, unit conversions, learned mappings, the item rows with their taxes; a CT-e item calls
// GravaParametrosCte and every item AlmoxarifadoPermitido), kPassoCustos (cost objects, purchase
// orders delivered), kPassoTitulos (payable titles), kPassoAntesCommit (what runs last inside the
// transaction: the transfer orders' box quantities), kPassoConclusao (after the commit: the list
// refreshed, the new note closed and shown, the screen closed) and kPassoCustoMedio (the
// first-generation screens' average-cost refresh after the commit).
#include <string>

#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::save {

using engine::TF_Mapeamento;

inline constexpr const char* kPassoItens = "Gravacao.Itens";
inline constexpr const char* kPassoCustos = "Gravacao.Custos";
inline constexpr const char* kPassoTitulos = "Gravacao.Titulos";
inline constexpr const char* kPassoAntesCommit = "Gravacao.AntesCommit";
inline constexpr const char* kPassoConclusao = "Gravacao.Conclusao";
inline constexpr const char* kPassoCustoMedio = "Gravacao.CustoMedio";

// Registers the save (engine::kGrava) of the five profiles; the area's entry calls it once.
void RegistraGravacao();

// The save of a screen of any profile.
void B_GravaClick(TF_Mapeamento& tela);

// The names of a profile's steps in the order they run (the slots among them).
std::vector<std::string> PassosGravacao(engine::Perfil perfil);

// The category asks for a purchase order (OBRIGATORIO_ORDEM_COMPRA = 1).
bool CategoriaExigeOrdemCompra(double Categoria);

// The stock room is allowed for the material (a KORVA_MAT.ESTOQUE row). When it is not: raised in the
// Multi CT-e batch (current NF-e 4.00 screen), otherwise shown in a dialog, and false; the item step
// then stops the save with a silent abort.
bool AlmoxarifadoPermitido(TF_Mapeamento& tela, double CodigoAlmoxarifado, double CodigoMaterial);

// What an item row of a CT-e was written with, for learning the category's CT-e parameter of the
// item's own component.
struct ItemCte {
    std::string descricao;  // ProdutoDescricao of the component the item was made from
    data::Variant codigoMaterial, unidade, cstIcms, aliquotaIcms, cstIpi, aliquotaIpi, cstPisCofins, aliquotaPis,
        aliquotaCofins;
};
// Learns the CT-e import parameter of the item's category and component when none is known yet
// (letter case ignored), inside the save's transaction; true when a row was written.
bool GravaParametrosCte(TF_Mapeamento& tela, const ItemCte& item);

// The invoice header row (KORVA_MAT.NOTA_ENTRADA) of the screen under the new sequence, as the
// profile writes it; the first-generation NF-e 2.00 screen reuses the NF-e 3.10 one (V2).
void GravaCabecalhoNota(TF_Mapeamento& tela, double SequencialNotaEntrada, engine::Perfil comoPerfil);
// The document's text, whole, into the header row (ARQUIVO_XML), inside the caller's transaction.
void GravaArquivoXML(TF_Mapeamento& tela, double SequencialNotaEntrada);

// The issuer as supplier (codFornec, codigo_fornecedor) or, for a return category, as customer
// (CodigoClienteNota); refused with the profile's text. The first-generation NF-e 2.00 screen reads
// IdEntidade the same way.
void VerificaEntidade(TF_Mapeamento& tela);
void VerificaEntidadeAtiva(TF_Mapeamento& tela);

}  // namespace xmlimport::save
