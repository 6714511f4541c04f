// The plain-text report of a collection file: the file's identification, then each title with the
// lines that apply to it, its payee and its payer.
#include <array>
#include <utility>

#include "bankslips/engine/Formatacao.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/files/Cobranca.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"

namespace bankslips {

namespace {

using O = TTipoOcorrencia;

// The occurrences the report names; every other value is "Outra ocorrência não identificada".
const std::array<std::pair<O, const char*>, 54> kOcorrencias = {{
    {O::toRemessaRegistrar, "Registrar o título no banco"},
    {O::toRemessaBaixar, "Baixar o título no banco"},
    {O::toRemessaDebitarEmConta, "Debitar em conta"},
    {O::toRemessaConcederAbatimento, "Conceder abatimento"},
    {O::toRemessaCancelarAbatimento, "Cancelar abatimento"},
    {O::toRemessaConcederDesconto, "Conceder desconto"},
    {O::toRemessaCancelarDesconto, "Cancelar desconto"},
    {O::toRemessaAlterarVencimento, "Alterar vencimento"},
    {O::toRemessaProtestar, "Protestar o título"},
    {O::toRemessaCancelarInstrucaoProtesto, "Cancelar instrução de protesto"},
    {O::toRemessaDispensarJuros, "Dispensar juros"},
    {O::toRemessaAlterarNomeEnderecoSacado, "Alterar nome e endereço do sacado"},
    {O::toRemessaOutrasOcorrencias, "Outras ocorrências de remessa"},
    {O::toRetornoRegistroConfirmado, "Registro do título foi confirmado"},
    {O::toRetornoRegistroRecusado, "Registro do título foi recusado"},
    {O::toRetornoComandoRecusado, "Comando recusado"},
    {O::toRetornoLiquidado, "O título foi liquidado"},
    {O::toRetornoBaixado, "O título foi baixado"},
    {O::toRetornoRecebimentoInstrucaoBaixar, "Recebimento de instrução para baixar título"},
    {O::toRetornoBaixaOuLiquidacaoEstornada, "Baixa / liquidação estornada"},
    {O::toRetornoTituloEmSer, "Título em ser"},
    {O::toRetornoRecebimentoInstrucaoConcederAbatimento, "Recebimento de instrução para conceder abatimento"},
    {O::toRetornoAbatimentoConcedido, "Abatimento concedido"},
    {O::toRetornoRecebimentoInstrucaoCancelarAbatimento, "Recebimento de instrução para cancelar abatimento"},
    {O::toRetornoAbatimentoCancelado, "Abatimento cancelado"},
    {O::toRetornoRecebimentoInstrucaoConcederDesconto, "Recebimento de instrução para conceder desconto"},
    {O::toRetornoDescontoConcedido, "Desconto concedido"},
    {O::toRetornoRecebimentoInstrucaoCancelarDesconto, "Recebimento de instrução para cancelar desconto"},
    {O::toRetornoDescontoCancelado, "Desconto cancelado"},
    {O::toRetornoRecebimentoInstrucaoAlterarDados, "Recebimento de instrução para alterar dados"},
    {O::toRetornoDadosAlterados, "Dados alterados"},
    {O::toRetornoRecebimentoInstrucaoAlterarVencimento, "Recebimento de instrução para alterar vencimento"},
    {O::toRetornoVencimentoAlterado, "Vencimento alterado"},
    {O::toRetornoRecebimentoInstrucaoProtestar, "Recebimento de instrução para protestar título"},
    {O::toRetornoProtestado, "Título protestado"},
    {O::toRetornoRecebimentoInstrucaoSustarProtesto, "Recebimento de instrução para sustar protesto"},
    {O::toRetornoProtestoSustado, "Protesto sustado"},
    {O::toRetornoDebitoEmConta, "Debitado em conta"},
    {O::toRetornoRecebimentoInstrucaoAlterarNomeSacado, "Recebimento de instrução para alterar nome do sacado"},
    {O::toRetornoNomeSacadoAlterado, "Nome do sacado alterado"},
    {O::toRetornoRecebimentoInstrucaoAlterarEnderecoSacado, "Recebimento instrução para alterar endereço do sacado"},
    {O::toRetornoEnderecoSacadoAlterado, "Endereço do sacado alterado"},
    {O::toRetornoEncaminhadoACartorio, "Título encaminhado para cartório"},
    {O::toRetornoRetiradoDeCartorio, "Título retirado do cartório"},
    {O::toRetornoRecebimentoInstrucaoDispensarJuros, "Recebimento de instrucão para dispensar juros"},
    {O::toRetornoJurosDispensados, "Juros dispensados"},
    {O::toRetornoManutencaoTituloVencido, "Manutenção de título vencido"},
    {O::toRetornoRecebimentoInstrucaoAlterarTipoCobranca, "Recebimento de instrução para alterar tipo de cobrança"},
    {O::toRetornoTipoCobrancaAlterado, "Tipo de cobrança alterado"},
    {O::toRetornoDespesasProtesto, "Despesas com protesto"},
    {O::toRetornoDespesasSustacaoProtesto, "Despesas com sustação de protesto"},
    {O::toRetornoProtestoOuSustacaoEstornado, "Protesto ou sustação estornado"},
    {O::toRetornoDebitoTarifas, "Débito de tarifas"},
    {O::toRetornoOutrasOcorrencias, "Outra ocorrência de retorno"},
}};

// Scans the table from the top and returns the first match. The array size must follow the list:
// with fewer entries than 54, the tail would be filled with pairs whose text is a null pointer.
std::string textoOcorrencia(O o) {
    for (const auto& [ocorrencia, texto] : kOcorrencias)
        if (ocorrencia == o) return texto;
    return "Outra ocorrência não identificada";
}

// The report's own Brazilian settings: what the process-wide ones hold is no concern of a bank file.
const data::FormatSettings& ptBR() {
    // Built on first use and then shared. Decimals take a comma and thousands a point; in the time
    // pattern minutes are nn, because mm already means the month.
    static const data::FormatSettings fs{',', '.', '/', ':', "dd/mm/yyyy", "hh:nn:ss"};
    return fs;
}

// The mask is written with neutral separators and ptBR() supplies the printed ones: 1234.5 comes
// out as "1.234,50".
std::string dinheiro(Currency v) { return data::FormatFloat("#,##0.00", v.ToDouble(), ptBR()); }
// Callers test for 0 before they come here, since 0 is how a title says it has no such date.
std::string data_(TDateTime d) { return data::FormatDateTime(ptBR().ShortDateFormat, data::DateTime{d}, ptBR()); }

// The run time's Trim: every character up to the blank goes at both ends.
std::string apara(const std::string& s) {
    // The cast matters for accented text: where char is signed, bytes above 127 are negative and
    // would count as blanks.
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    // For "  12 " a stops at 2 and b at 4, which leaves "12". In an all-blank string a reaches b,
    // the second loop does not run and the result is empty.
    return s.substr(a, b - a);
}

// Blanks alone count as empty, so a field padded with spaces gives no line in the report.
bool preenchido(const std::string& s) { return !apara(s).empty(); }

// Appends the lines of one person and serves payee and payer alike: the name with its registration
// number, then the address and the bank account when there is something to show.
void pessoa(std::vector<std::string>& r, const TgbPessoa& p) {
    // The registration type picks both the label and the mask. There is no default, so a value
    // outside these three gives no name line.
    switch (p.TipoInscricao) {
    case TTipoInscricao::tiPessoaFisica:
        r.push_back(" Nome / CPF      : " + p.Nome + " / " +
                    FormatarComMascara("!###\\.###\\.###\\.###\\-##;0; ", p.NumeroCPFCGC));
        break;
    case TTipoInscricao::tiPessoaJuridica:
        r.push_back(" Nome / CNPJ     : " + p.Nome + " / " +
                    FormatarComMascara("!##\\.###\\.###\\/####\\-##;0; ", p.NumeroCPFCGC));
        break;
    case TTipoInscricao::tiOutro:
        // A number of another kind has no fixed shape, so it goes out as stored.
        r.push_back(" Nome / Inscrição: " + p.Nome + " / " + p.NumeroCPFCGC);
        break;
    }
    const TgbEndereco& e = p.Endereco;
    const std::string cep = e.CEP;
    // The parts are joined only to learn whether one of them is filled. If so the whole line is
    // written, and blank parts still leave their separators in it.
    if (preenchido(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + e.Estado.str() + cep))
        r.push_back(" Endereço        : " + e.Rua + " " + e.Numero + " " + e.Complemento + " - " + e.Bairro + " - " +
                    e.Cidade + " - " + e.Estado.str() + " - " + FormatarComMascara("#####\\-##;0; ", cep));
    // A person with no bank (the payer of a return file) has no bank line.
    const TgbContaBancaria& c = p.ContaBancaria;
    // The bank code alone decides: an agency or account without a bank code is not printed.
    // Agency, account and digit are trimmed so that padding does not split the line.
    if (preenchido(c.Banco.Codigo()))
        r.push_back(" Banco/Ag./Conta : " + c.Banco.Codigo() + "-" + c.Banco.Digito() + " - " + c.Banco.Nome() + " / " +
                    apara(c.CodigoAgencia) + " / " + apara(c.NumeroConta) + "-" + apara(c.DigitoConta));
}

// Appends the block of one title. Occurrence, portfolio and document value are written whatever
// they hold, so a zero value reads 0,00; the other title fields get a line only when filled.
void titulo(std::vector<std::string>& r, TgbTitulo& t) {
    r.emplace_back();
    r.push_back("Tipo ocorrência  : " + textoOcorrencia(t.TipoOcorrencia));
    if (preenchido(t.MotivoRejeicaoComando)) r.push_back("Motivo rejeição  : " + t.MotivoRejeicaoComando);
    if (preenchido(t.SeuNumero)) r.push_back("Seu número       : " + t.SeuNumero);
    // The check digit follows the number only when the payee's account asks for it with a flag of
    // 1: number 123 with digit 4 prints as 123-4. The slip filling obeys the same flag.
    if (preenchido(t.NossoNumero))
        r.push_back("Nosso número     : " + t.NossoNumero +
                    (t.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 ? "-" + t.DigitoNossoNumero() : std::string()));
    r.push_back("Carteira         : " + t.Carteira);
    if (preenchido(t.NumeroDocumento)) r.push_back("Número documento : " + t.NumeroDocumento);
    // Labels paired with their dates, in print order; the loop below drops the pairs whose date is
    // 0.
    const std::pair<const char*, TDateTime> datas[] = {{"Data documento   : ", t.DataDocumento},
                                                       {"Data vencimento  : ", t.DataVencimento},
                                                       {"Data ocorrência  : ", t.DataOcorrencia},
                                                       {"Data crédito     : ", t.DataCredito}};
    for (const auto& [rotulo, d] : datas)
        if (d != 0) r.push_back(rotulo + data_(d));
    r.push_back("Valor documento  : " + dinheiro(t.ValorDocumento));
    // Amounts are compared with this as Currency and strictly, so a zero or negative amount gets
    // no line.
    const Currency zero;
    if (t.ValorDespesaCobranca > zero) r.push_back("Despesa cobrança : " + dinheiro(t.ValorDespesaCobranca));
    if (t.DataAbatimento != 0) r.push_back("Abatimento até   : " + data_(t.DataAbatimento));
    if (t.ValorAbatimento > zero) r.push_back("Valor abatimento : " + dinheiro(t.ValorAbatimento));
    // One amount, two readings: with a limit date it is labelled as a discount per day, without
    // one as a plain discount.
    if (t.ValorDesconto > zero) {
        if (t.DataDesconto != 0) {
            r.push_back("Desconto até     : " + data_(t.DataDesconto));
            r.push_back("Vr. desconto/dia : " + dinheiro(t.ValorDesconto));
        } else {
            r.push_back("Valor desconto   : " + dinheiro(t.ValorDesconto));
        }
    }
    // Interest follows the same pattern as the discount: a start date turns the amount into a
    // daily rate.
    if (t.ValorMoraJuros > zero) {
        if (t.DataMoraJuros != 0) {
            r.push_back("Juros a partir de: " + data_(t.DataMoraJuros));
            r.push_back("Valor juros/dia  : " + dinheiro(t.ValorMoraJuros));
        } else {
            r.push_back("Valor mora/juros : " + dinheiro(t.ValorMoraJuros));
        }
    }
    if (t.ValorOutrosCreditos > zero) r.push_back("Outros acréscimos: " + dinheiro(t.ValorOutrosCreditos));
    if (t.ValorIOF > zero) r.push_back("Valor IOF        : " + dinheiro(t.ValorIOF));
    // The net credit is worked out only for a title that has a credit date.
    if (t.DataCredito != 0) {
        // Summed as whole ten-thousandths in 64 bits, so no cent is lost to floating point. A
        // title of 1000,00 with a charge of 2,50 and interest of 10,00 gives 10000000 - 25000 +
        // 100000 = 10075000, printed as 1.007,50. The outside expenses are deducted here without
        // having a line of their own.
        const std::int64_t credito = t.ValorDocumento.DezMilesimos() - t.ValorDespesaCobranca.DezMilesimos() -
                                     t.ValorAbatimento.DezMilesimos() - t.ValorDesconto.DezMilesimos() +
                                     t.ValorMoraJuros.DezMilesimos() + t.ValorOutrosCreditos.DezMilesimos() -
                                     t.ValorOutrasDespesas.DezMilesimos();
        r.push_back("Valor do crédito : " + dinheiro(Currency::DezMilesimos(credito)));
    }
    if (t.DataProtesto != 0) r.push_back("Protestar em     : " + data_(t.DataProtesto));
    if (t.DataBaixa != 0) r.push_back("Baixar em        : " + data_(t.DataBaixa));

    r.push_back("CEDENTE");
    pessoa(r, t.Cedente);
    // Either half is enough for the line to appear, and the hyphen is written even if the digit is
    // blank.
    if (preenchido(t.Cedente.CodigoCedente + t.Cedente.DigitoCodigoCedente))
        r.push_back(" Código cedente  : " + apara(t.Cedente.CodigoCedente) + "-" + apara(t.Cedente.DigitoCodigoCedente));
    r.push_back("SACADO");
    pessoa(r, t.Sacado);
    std::string instrucoes;
    // The lines are joined first and trimmed as one text, so blank lines at the start and end
    // vanish while those in the middle stay.
    for (const std::string& linha : t.Instrucoes) instrucoes += linha + "\n";
    instrucoes = apara(instrucoes);
    if (!instrucoes.empty()) {
        r.push_back("<INSTRUÇÕES>     :");
        // All instructions go in as a single entry with line breaks inside it. An entry of the
        // result is therefore not always one printed line.
        r.push_back(instrucoes);
    }
    r.emplace_back();
    r.push_back(std::string(80, '-'));
}

}  // namespace

// Returns the header framed by two rules of 80 signs, then one block per title in list order.
// Without titles the nine header entries are the whole result. No line ending is added after the
// entries; joining them is up to the caller.
std::vector<std::string> TgbCobranca::GerarRelatorio() const {
    // Both tables are indexed by the integer value of the enum, so their order must follow the
    // declaration. A new enum value needs its text here, or the index runs past the end.
    static const char* const kLayouts[] = {"CNAB240", "CNAB400", "Outro"};
    static const char* const kMovimentos[] = {"Remessa", "Retorno", "Remessa - Teste", "Retorno - Teste", "Outro"};
    std::vector<std::string> r;
    r.push_back(std::string(80, '='));
    r.emplace_back();
    r.push_back("Nome do arquivo  : " + NomeArquivo);
    r.push_back("Número do arquivo: " + std::to_string(NumeroArquivo));
    // Prints date and time together, using the date and time patterns of ptBR().
    r.push_back("Data do arquivo  : " + data::DateTimeToStr(data::DateTime{DataArquivo}, ptBR()));
    r.push_back(std::string("Layout do arquivo: ") + kLayouts[int(LayoutArquivo)]);
    r.push_back(std::string("Tipo de movimento: ") + kMovimentos[int(TipoMovimento)]);
    r.emplace_back();
    r.push_back(std::string(80, '='));
    for (int i = 0; i < Titulos.Count(); ++i) titulo(r, Titulos[i]);
    return r;
}

}  // namespace bankslips
