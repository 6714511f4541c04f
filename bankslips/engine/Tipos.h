#pragma once
// The value types of the slip set: its enumerations (their order is the order the slip files and
// screens number them by), the two fixed-capacity texts and the four-decimal money type.
#include <cstdint>
#include <string>

namespace bankslips {

using TDateTime = double;  // days since 1899-12-30, fraction = time of day; 0 = not set

enum class TTipoInscricao { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum class TAceiteDocumento { adSim, adNao };
enum class TImprimeComprovanteEntrega { aSim, aNao };
enum class TImprimeFichaRegistro { tSim, tNao };
enum class TEmissaoBoleto { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };

enum class TEspecieDocumento {
    edAluguel, edApoliceSeguro, edCheque, edContrato, edContribuicaoConfederativa, edCosseguros,
    edDividaAtivaEstado, edDividaAtivaMunicipio, edDividaAtivaUniao, edDuplicataMercantil,
    edDuplicataMercantialIndicacao, edDuplicataRural, edDuplicataServico, edDuplicataServicoIndicacao,
    edFatura, edLetraCambio, edMensalidadeEscolar, edNotaCreditoComercial, edNotaCreditoExportacao,
    edNotaCreditoIndustrial, edNotaCreditoRural, edNotaDebito, edNotaPromissoria, edNotaPromissoriaRural,
    edNotaSeguro, edOutros, edParcelaConsorcio, edRecibo, edTriplicataMercantil, edTriplicataServico,
    edWarrant,
};
inline constexpr int kEspeciesDocumento = 31;

// The commands sent to the bank come first, then the events the bank reports back.
enum class TTipoOcorrencia {
    toRemessaRegistrar, toRemessaBaixar, toRemessaDebitarEmConta, toRemessaConcederAbatimento,
    toRemessaCancelarAbatimento, toRemessaConcederDesconto, toRemessaCancelarDesconto,
    toRemessaAlterarVencimento, toRemessaProtestar, toRemessaCancelarInstrucaoProtesto,
    toRemessaDispensarJuros, toRemessaAlterarNomeEnderecoSacado, toRemessaAlterarNumeroControle,
    toRemessaOutrasOcorrencias,
    toRetornoRegistroConfirmado, toRetornoRegistroRecusado, toRetornoComandoRecusado, toRetornoLiquidado,
    toRetornoLiquidadoEmCartorio, toRetornoLiquidadoParcialmente, toRetornoLiquidadoSaldoRestante,
    toRetornoLiquidadoSemRegistro, toRetornoLiquidadoPorConta, toRetornoBaixaSolicitada, toRetornoBaixado,
    toRetornoBaixadoPorDevolucao, toRetornoBaixadoFrancoPagamento, toRetornoBaixaPorProtesto,
    toRetornoRecebimentoInstrucaoBaixar, toRetornoBaixaOuLiquidacaoEstornada, toRetornoTituloEmSer,
    toRetornoRecebimentoInstrucaoConcederAbatimento, toRetornoAbatimentoConcedido,
    toRetornoRecebimentoInstrucaoCancelarAbatimento, toRetornoAbatimentoCancelado,
    toRetornoRecebimentoInstrucaoConcederDesconto, toRetornoDescontoConcedido,
    toRetornoRecebimentoInstrucaoCancelarDesconto, toRetornoDescontoCancelado,
    toRetornoRecebimentoInstrucaoAlterarDados, toRetornoDadosAlterados,
    toRetornoRecebimentoInstrucaoAlterarVencimento, toRetornoVencimentoAlterado,
    toRetornoAlteracaoDadosNovaEntrada, toRetornoAlteracaoDadosBaixa, toRetornoRecebimentoInstrucaoProtestar,
    toRetornoProtestado, toRetornoRecebimentoInstrucaoSustarProtesto, toRetornoProtestoSustado,
    toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente, toRetornoDebitoEmConta,
    toRetornoRecebimentoInstrucaoAlterarNomeSacado, toRetornoNomeSacadoAlterado,
    toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, toRetornoEnderecoSacadoAlterado,
    toRetornoEncaminhadoACartorio, toRetornoRetiradoDeCartorio, toRetornoRecebimentoInstrucaoDispensarJuros,
    toRetornoJurosDispensados, toRetornoManutencaoTituloVencido,
    toRetornoRecebimentoInstrucaoAlterarTipoCobranca, toRetornoTipoCobrancaAlterado,
    toRetornoDespesasProtesto, toRetornoDespesasSustacaoProtesto, toRetornoDebitoCustasAntecipadas,
    toRetornoCustasCartorioDistribuidor, toRetornoCustasEdital, toRetornoProtestoOuSustacaoEstornado,
    toRetornoDebitoTarifas, toRetornoAcertoDepositaria, toRetornoOutrasOcorrencias,
};
inline constexpr int kTiposOcorrencia = 71;

// A text of at most N characters (UTF-8 code points); a longer one keeps its first N.
template <std::size_t N>
class TextoLimitado {
public:
    TextoLimitado() = default;
    TextoLimitado(const std::string& texto) : texto_(corta(texto)) {}  // NOLINT: assigned like a text
    TextoLimitado(const char* texto) : texto_(corta(texto)) {}         // NOLINT
    const std::string& str() const { return texto_; }
    operator const std::string&() const { return texto_; }  // NOLINT
    bool operator==(const TextoLimitado&) const = default;

private:
    static std::string corta(const std::string& texto) {
        std::size_t caracteres = 0;
        for (std::size_t i = 0; i < texto.size(); ++i) {
            if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
            if (caracteres++ == N) return texto.substr(0, i);
        }
        return texto;
    }
    std::string texto_;
};

using TEstado = TextoLimitado<2>;
using TCEP = TextoLimitado<8>;

// Money as the slips keep it: a whole number of ten-thousandths, so that sums and the cents of the
// bar code never meet a binary fraction.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency DezMilesimos(std::int64_t v) { Currency c; c.v_ = v; return c; }
    // Rounded to four decimals, half away from zero.
    static Currency DeDouble(double valor);
    double ToDouble() const { return double(v_) / 10000.0; }
    constexpr std::int64_t DezMilesimos() const { return v_; }
    // Whole cents, a fraction of a cent rounded half away from zero.
    std::int64_t Centavos() const;
    bool operator==(const Currency&) const = default;
    auto operator<=>(const Currency&) const = default;

private:
    std::int64_t v_ = 0;
};

}  // namespace bankslips
