/*
 * Holds the tables that translate between the program's enumerations and the codes in the bank
 * files. Writing tables go from a value to text, with any leading zero kept, and reading tables go
 * from a number to a value. The directions are kept apart because neither is one to one: several
 * values may share a written code, and several codes may be read as one value. Each table is built
 * on the first call of its function and then shared by const reference, so callers can keep the
 * reference but not change the rows.
 */
#include "bankslips/files/Codigos.h"

namespace bankslips::arquivos {

namespace {

using O = TTipoOcorrencia;
using E = TEspecieDocumento;
using I = TTipoInscricao;

// Both ends are included, so 26 to 30 adds five rows. It takes the table by value and returns it,
// which lets callers move it through several calls. Existing codes are not checked, so a range
// must not overlap rows already there.
TabelaLeitura<O> faixa(TabelaLeitura<O> t, int de, int ate, O valor) {
    for (int c = de; c <= ate; ++c) t.push_back({c, valor});
    return t;
}

}  // namespace

// A value missing here cannot be sent: the CNAB400 writer for these codes throws when it finds no
// row. Adding a row is what enables an instruction.
const TabelaEscrita<O>& OcorrenciasRemessa341() {
    static const TabelaEscrita<O> t = {
        {O::toRemessaRegistrar, "01"}, {O::toRemessaBaixar, "02"}, {O::toRemessaConcederAbatimento, "04"},
        {O::toRemessaCancelarAbatimento, "05"}, {O::toRemessaAlterarVencimento, "06"},
        {O::toRemessaAlterarNumeroControle, "08"}, {O::toRemessaProtestar, "09"},
        {O::toRemessaCancelarInstrucaoProtesto, "18"}, {O::toRemessaDispensarJuros, "47"},
    };
    return t;
}

// Several codes end in one value, such as 6 and 8, which both mean toRetornoLiquidado. Codes
// without a row are left to the default the caller passes.
const TabelaLeitura<O>& OcorrenciasRetorno341() {
    static const TabelaLeitura<O> t = [] {
        TabelaLeitura<O> r = {
            {2, O::toRetornoRegistroConfirmado}, {3, O::toRetornoRegistroRecusado}, {6, O::toRetornoLiquidado},
            {8, O::toRetornoLiquidado}, {9, O::toRetornoBaixado}, {11, O::toRetornoTituloEmSer},
            {12, O::toRetornoAbatimentoConcedido}, {13, O::toRetornoAbatimentoCancelado},
            {14, O::toRetornoVencimentoAlterado}, {16, O::toRetornoComandoRecusado}, {17, O::toRetornoComandoRecusado},
            {19, O::toRetornoRecebimentoInstrucaoProtestar}, {20, O::toRetornoRecebimentoInstrucaoSustarProtesto},
            {23, O::toRetornoEncaminhadoACartorio}, {32, O::toRetornoProtestado}, {34, O::toRetornoDespesasProtesto},
            {45, O::toRetornoDespesasProtesto}, {35, O::toRetornoDespesasSustacaoProtesto},
            {46, O::toRetornoDespesasSustacaoProtesto}, {33, O::toRetornoDebitoTarifas},
            {48, O::toRetornoDebitoTarifas},
        };
        // The three ranges add 5 + 9 + 6 = 20 codes to the single rows 33 and 48. They stop short
        // of 34, 35, 45 and 46, which stand for protest costs and would clash if a range were
        // widened.
        r = faixa(std::move(r), 26, 30, O::toRetornoDebitoTarifas);
        r = faixa(std::move(r), 36, 44, O::toRetornoDebitoTarifas);
        return faixa(std::move(r), 51, 56, O::toRetornoDebitoTarifas);
    }();
    return t;
}

// Kinds that share a code cannot be told apart on return: edNotaPromissoriaRural is written as
// "02", and 2 is read back as edNotaPromissoria. Kinds left out go out as the writer's "99".
const TabelaEscrita<E>& EspeciesRemessa341() {
    static const TabelaEscrita<E> t = {
        {E::edDuplicataMercantil, "01"}, {E::edDuplicataMercantialIndicacao, "01"}, {E::edNotaPromissoria, "02"},
        {E::edNotaPromissoriaRural, "02"}, {E::edNotaSeguro, "03"}, {E::edMensalidadeEscolar, "04"},
        {E::edRecibo, "05"}, {E::edContrato, "06"}, {E::edCosseguros, "07"}, {E::edDuplicataServico, "08"},
        {E::edDuplicataServicoIndicacao, "08"}, {E::edLetraCambio, "09"}, {E::edNotaDebito, "13"},
    };
    return t;
}

// Has one row per code, giving the plain kind where the remittance table has two for it. A 99 has
// no row, so the reader's default, edOutros, applies.
const TabelaLeitura<E>& EspeciesRetorno341() {
    static const TabelaLeitura<E> t = {
        {1, E::edDuplicataMercantil}, {2, E::edNotaPromissoria}, {3, E::edNotaSeguro}, {4, E::edMensalidadeEscolar},
        {5, E::edRecibo}, {6, E::edContrato}, {7, E::edCosseguros}, {8, E::edDuplicataServico},
        {9, E::edLetraCambio}, {13, E::edNotaDebito},
    };
    return t;
}

// These codes are not interchangeable with those of OcorrenciasRemessa341: "08" cancels a discount
// here but changes the control number there, and cancelling a protest is "10" here and "18" there.
// Two values share "31", so the code alone does not tell which one was meant.
const TabelaEscrita<O>& Movimentos104() {
    static const TabelaEscrita<O> t = {
        {O::toRemessaRegistrar, "01"}, {O::toRemessaBaixar, "02"}, {O::toRemessaConcederAbatimento, "04"},
        {O::toRemessaCancelarAbatimento, "05"}, {O::toRemessaAlterarVencimento, "06"},
        {O::toRemessaConcederDesconto, "07"}, {O::toRemessaCancelarDesconto, "08"}, {O::toRemessaProtestar, "09"},
        {O::toRemessaCancelarInstrucaoProtesto, "10"}, {O::toRemessaDispensarJuros, "31"},
        {O::toRemessaAlterarNomeEnderecoSacado, "31"},
    };
    return t;
}

// The same number can mean something else in the other return tables: 26 is a refused command
// here, a fee in OcorrenciasRetorno341 and a title sent to the registry office in
// MovimentosRetorno400. The table has to be chosen by layout and bank before the lookup.
const TabelaLeitura<O>& MovimentosRetorno240() {
    static const TabelaLeitura<O> t = {
        {2, O::toRetornoRegistroConfirmado}, {3, O::toRetornoRegistroRecusado}, {30, O::toRetornoRegistroRecusado},
        {6, O::toRetornoLiquidado}, {17, O::toRetornoLiquidado}, {9, O::toRetornoBaixado},
        {12, O::toRetornoRecebimentoInstrucaoConcederAbatimento},
        {13, O::toRetornoRecebimentoInstrucaoCancelarAbatimento},
        {14, O::toRetornoRecebimentoInstrucaoAlterarVencimento}, {19, O::toRetornoRecebimentoInstrucaoProtestar},
        {20, O::toRetornoRecebimentoInstrucaoSustarProtesto}, {23, O::toRetornoEncaminhadoACartorio},
        {24, O::toRetornoRetiradoDeCartorio}, {25, O::toRetornoProtestado}, {26, O::toRetornoComandoRecusado},
        {27, O::toRetornoRecebimentoInstrucaoAlterarDados}, {28, O::toRetornoDebitoTarifas},
        {36, O::toRetornoRecebimentoInstrucaoConcederDesconto},
        {37, O::toRetornoRecebimentoInstrucaoCancelarDesconto}, {43, O::toRetornoProtestoOuSustacaoEstornado},
        {44, O::toRetornoBaixaOuLiquidacaoEstornada}, {45, O::toRetornoDadosAlterados},
    };
    return t;
}

const TabelaLeitura<O>& MovimentosRetorno400() {
    static const TabelaLeitura<O> t = [] {
        TabelaLeitura<O> r = {
            {1, O::toRetornoRegistroConfirmado}, {2, O::toRetornoBaixado}, {23, O::toRetornoBaixado},
            {24, O::toRetornoBaixado}, {3, O::toRetornoAbatimentoConcedido}, {4, O::toRetornoAbatimentoCancelado},
            {5, O::toRetornoVencimentoAlterado}, {30, O::toRetornoDadosAlterados}, {20, O::toRetornoTituloEmSer},
            {21, O::toRetornoLiquidado}, {22, O::toRetornoLiquidado}, {25, O::toRetornoProtestado},
            {26, O::toRetornoEncaminhadoACartorio}, {27, O::toRetornoProtestoSustado},
            {28, O::toRetornoProtestoOuSustacaoEstornado}, {29, O::toRetornoProtestoOuSustacaoEstornado},
            {31, O::toRetornoDebitoTarifas}, {32, O::toRetornoDebitoTarifas},
            {33, O::toRetornoBaixaOuLiquidacaoEstornada}, {99, O::toRetornoRegistroRecusado},
        };
        // Codes 6 to 12 add seven rows with the same value as code 30. The rows above leave these
        // numbers free.
        return faixa(std::move(r), 6, 12, O::toRetornoDadosAlterados);
    }();
    return t;
}

// Here each kind has a code of its own, from "01" to "22", so the indication variants stay
// distinct, unlike in EspeciesRemessa341. The numbers differ too: edDuplicataMercantil is "02"
// here and "01" there.
const TabelaEscrita<E>& Especies104() {
    static const TabelaEscrita<E> t = {
        {E::edCheque, "01"}, {E::edDuplicataMercantil, "02"}, {E::edDuplicataMercantialIndicacao, "03"},
        {E::edDuplicataServico, "04"}, {E::edDuplicataServicoIndicacao, "05"}, {E::edDuplicataRural, "06"},
        {E::edLetraCambio, "07"}, {E::edNotaCreditoComercial, "08"}, {E::edNotaCreditoExportacao, "09"},
        {E::edNotaCreditoIndustrial, "10"}, {E::edNotaCreditoRural, "11"}, {E::edNotaPromissoria, "12"},
        {E::edNotaPromissoriaRural, "13"}, {E::edTriplicataMercantil, "14"}, {E::edTriplicataServico, "15"},
        {E::edNotaSeguro, "16"}, {E::edRecibo, "17"}, {E::edFatura, "18"}, {E::edNotaDebito, "19"},
        {E::edApoliceSeguro, "20"}, {E::edMensalidadeEscolar, "21"}, {E::edParcelaConsorcio, "22"},
    };
    return t;
}

const TabelaEscrita<TEmissaoBoleto>& EmissaoEntrega104() {
    using B = TEmissaoBoleto;
    // One value yields both digits together; ebClienteEmite, for example, gives "22".
    static const TabelaEscrita<B> t = {
        {B::ebBancoEmite, "11"}, {B::ebClienteEmite, "22"}, {B::ebBancoReemite, "41"}, {B::ebBancoNaoReemite, "52"}};
    return t;
}

// The CNAB400 writer dereferences the lookup without a test, so no row may be removed.
const TabelaEscrita<I>& Inscricoes400() {
    static const TabelaEscrita<I> t = {{I::tiPessoaFisica, "01"}, {I::tiPessoaJuridica, "02"}, {I::tiOutro, "03"}};
    return t;
}

const TabelaEscrita<I>& Inscricoes240() {
    static const TabelaEscrita<I> t = {{I::tiPessoaFisica, "1"}, {I::tiPessoaJuridica, "2"}, {I::tiOutro, "3"}};
    return t;
}

// Differs from Inscricoes240 only in tiOutro, "9" instead of "3", which is why the two cannot be
// merged.
const TabelaEscrita<I>& InscricoesSacado240() {
    static const TabelaEscrita<I> t = {{I::tiPessoaFisica, "1"}, {I::tiPessoaJuridica, "2"}, {I::tiOutro, "9"}};
    return t;
}

// The comparison is on the exact text, so the caller passes both codes at the width of its field:
// with "01" and "02", a "1" does not match and gives tiOutro. Blank or unknown codes end there
// too, without an error.
TTipoInscricao InscricaoLida(const std::string& codigo, const std::string& fisica, const std::string& juridica) {
    if (codigo == fisica) return I::tiPessoaFisica;
    if (codigo == juridica) return I::tiPessoaJuridica;
    return I::tiOutro;
}

}  // namespace bankslips::arquivos
