#pragma once
// The homologation check of a checking account's slip configuration: while an account and collection
// kind are in homologation every slip records the configuration key of that moment (scrambled, with
// a history row); once homologated every slip's key is compared with the recorded one, field by
// field, and each difference is written to KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO.
#include <string>
#include <vector>

#include "platform/data/Variant.h"

namespace bankslips::screen {

class TF_eDocImpressaoBoleto;

struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0;
    data::Variant Homologado;  // the column's text
    std::string Chave_boleto;  // as stored: scrambled
    std::string Data_chave_boleto, Usuario_chave_boleto, Versao_chave_boleto, Descricao_conta;
    double Sequencial_titulo_receber = 0, Id_especie_cobranca = 0, sequencial_conta_corrente = 0;
};

// Filled during one check and cleared before and after it, on every path.
extern THomologacaoBoleto HomologacaoBoletoAtual;

// The label of each of the 58 positions of a version-1 key.
const std::vector<std::string>& RotulosChaveHomologacao();

// Runs the check for the current row of the form's slip query.
void ValidaHomologacaoBoleto(TF_eDocImpressaoBoleto& Form);
// KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO holds a row.
bool ExisteDivergenciaHomologacao();

// The steps behind the check.
std::string MontaChaveHomologacao(TF_eDocImpressaoBoleto& Form);
THomologacaoBoleto LeHomologacaoBoleto(double SequencialContaCorrente, double IdEspecieCobranca);
void LimpaHomologacaoAtual();
void LimpaDivergenciasHomologacao();
void GravaChaveHomologacao(const std::string& ChaveEmbaralhada);
void ComparaChaveHomologada(const std::string& ChaveAtual);
void ComparaCamposChave(const std::vector<std::string>& Gravada, const std::vector<std::string>& Atual);
void GravaDivergenciaHomologacao(const std::string& Campo, const std::string& ValorAntigo, const std::string& ValorNovo);

}  // namespace bankslips::screen
