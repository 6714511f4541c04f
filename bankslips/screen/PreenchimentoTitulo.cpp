// The filling of the slip object from the current row of the slip query: which column feeds which
// slip property, the rules per bank and per billing method, the payment instructions, the bank's
// observation with its placeholders, and the eight 70-character lines stored with the slip.
#include <string>

#include "bankslips/engine/CodigoBarras.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"

namespace bankslips::screen {

namespace {

// The first n characters (code points) of a UTF-8 text.
std::string Primeiros(const std::string& texto, std::size_t n) {
    // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never falls
    // inside one. For "APÓS" and n = 3 the loop stops at the S and returns "APÓ", which is four
    // bytes. A text of n characters or fewer comes back whole.
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) == 0x80) continue;
        if (caracteres++ == n) return texto.substr(0, i);
    }
    return texto;
}

// Positions count from 1, as the payee's contract fields are described.
std::string Copia(const std::string& texto, std::size_t inicio, std::size_t tamanho) {
    // A start past the end gives an empty text instead of the exception substr would throw. A
    // start of 0 wraps to the largest size_t and gives an empty text too.
    return inicio - 1 < texto.size() ? texto.substr(inicio - 1, tamanho) : std::string();
}

// Breaks are dropped without a blank in their place, so "a", break, "b" becomes "ab".
std::string SemQuebras(const std::string& texto) {
    std::string s;
    for (char c : texto)
        if (c != '\r' && c != '\n') s += c;
    return s;
}

// The eight stored lines of an observation: one sentence each, up to and including its full stop.
std::array<std::string, 8> LinhasDaObservacao(std::string texto) {
    // The parameter is a copy because the loop eats it from the front. "A. B. C" gives "A.", "B."
    // and six empty lines: text after the last full stop is not stored, nor is any sentence after
    // the eighth. Each sentence is trimmed before it is cut to 70 characters.
    std::array<std::string, 8> linhas;
    texto = SemQuebras(texto);
    for (auto& linha : linhas) {
        const auto ponto = texto.find('.');
        if (ponto == std::string::npos) continue;
        linha = Primeiros(shell::AparaTexto(texto.substr(0, ponto + 1)), 70);
        texto.erase(0, ponto + 1);
    }
    return linhas;
}

Currency Dinheiro(double v) { return Currency::DeDouble(v); }

}  // namespace

// Must run for the current row before PreencheBoleto, which relies on Codigo_Banco,
// Banco_Correspondente and Seq_Titulo set here. The first half clears what the previous title left
// behind, so a title without an observation does not inherit one.
void TF_eDocImpressaoBoleto::PreparaTitulo() {
    auto& R = Q_Impressao_Boleto_Laser;
    V_DadosAgenciaBoleto.clear();
    V_PostoAgencia.clear();
    V_ObservacaoBoleto.clear();
    ObservacaoTitulo.clear();
    ObservacaoValorAbatimento = 0;
    ObservacaoDiasProtesto = 0;
    Seq_Titulo = R.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
    Codigo_Banco = R.FieldByName("CODIGO_BANCO").AsFloat();
    // The correspondent fields stay Variants because null has a meaning: the title has no
    // correspondent, and PreencheBoleto tests for it with IsNull.
    Banco_Correspondente = R.FieldByName("BANCO_CORRESPONDENTE").Value();
    conta_correspondente = R.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value();
    AbreAgenciaBoleto();
}

// Fills a new slip in gbBoleto and returns only the texts that are stored with it. OpcaoValor has
// the meaning it has in the slip query: 0 the title's own value, 1 the open value, 2 the value
// updated to the base date. Option 2 leaves out discount, rebate and interest. NumeroBoletoTitulo
// and Q_DadosCedente must be ready before the call.
BoletoPreenchido TF_eDocImpressaoBoleto::PreencheBoleto(int OpcaoValor) {
    auto& R = Q_Impressao_Boleto_Laser;
    auto f = [&R](const char* coluna) -> data::Field& { return R.FieldByName(coluna); };
    auto texto = [&f](const char* coluna) { return f(coluna).AsString(); };
    auto numero = [&f](const char* coluna) { return f(coluna).AsFloat(); };
    auto inteiro = [&f](const char* coluna) { return int(f(coluna).AsFloat()); };

    // A fresh object each time, so a property that the rules below skip keeps its default and not
    // the value of the previous slip.
    gbBoleto = std::make_unique<TgbTitulo>();
    TgbTitulo& b = *gbBoleto;
    TgbCedente& cedente = b.Cedente;
    TgbContaBancaria& conta = cedente.ContaBancaria;
    const int banco = int(Codigo_Banco);
    // Cleared here as well as in PreparaTitulo, so filling the same title twice starts from the
    // same state. The rebate and protest flags are read again after the observation step.
    ObservacaoTitulo.clear();
    ObservacaoValorAbatimento = 0;
    ObservacaoDiasProtesto = 0;

    // 1-2: place of payment, due date and the bank's identifiers of the slip.
    if (!f("LOCAL_PAGAMENTO").IsNull())
        b.LocalPagamento = texto("LOCAL_PAGAMENTO");
    else if (banco == 341)
        b.LocalPagamento = "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ";
    else
        b.LocalPagamento = texto("CIDADE");
    cedente.LinhaDigitavelRecibPagador = texto("LINHA_DIGITAVEL_RECIB_PAGADOR");
    // A null date is passed as serial 0; the issue and discount dates below follow the same rule.
    b.DataVencimento = f("DATA_VENCIMENTO").IsNull() ? 0 : f("DATA_VENCIMENTO").AsDateTime().serial;
    b.DataJuliana = texto("VENCIMENTO_JULIANO");
    b.Parcela = texto("PARCELA");
    b.TipoIdentificadorBoleto = inteiro("TIPO_IDENTIFICADOR_BOLETO");
    b.CobrancaRegistrada = inteiro("COBRANCA_REGISTRADA");

    // 3: the correspondents 107 and 741 issue through 237.
    const int bancoLinha = inteiro("CODIGO_BANCO");
    // Only the slip's bank is remapped. `banco` keeps the title's code, so the later rules still
    // see 107 or 741, such as wallet "19" for 741.
    conta.Banco.SetCodigo(bancoLinha == 107 || bancoLinha == 741 ? "237" : std::to_string(bancoLinha));

    // 4-5: payee.
    cedente.Nome = !texto("NOME_CEDENTE").empty() ? texto("NOME_CEDENTE") : Q_DadosCedente.FieldByName("CEDENTE").AsString();
    // Comes after the general rule because it overrides it: bank 604 takes the beneficiary's name
    // even when NOME_CEDENTE is filled, except in the laser print.
    if (banco == 604 && !PreenchimentoImpressaoLaser) cedente.Nome = texto("NOME_BENEFICIARIO");
    if (inteiro("IMPRIME_ENDERECO_CEDENTE") == 1) cedente.EnderecoCedente = texto("ENDERECO_CEDENTE");
    cedente.IdentificacaoEmpresa = texto("IDENTIFICACAO_EMPRESA_COBRANCA");
    cedente.CodigoEmpresaBanco = texto("CODIGO_EMPRESA_BANCO");

    // 6-7: payee code.
    const std::string codigo = texto("CODIGO_CEDENTE");
    if (PreenchimentoImpressaoLaser) {
        // The older direct print knows no payee rules per bank.
        cedente.CodigoCedente = "000000000";
        cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE");
        cedente.CodigoConvenio = texto("CODIGO_EMPRESA_BANCO");
    } else if (banco == 707) {
        // The mask fills with zeros to nine digits: 12345 becomes "000012345". Bank 707 takes
        // code, digit and agreement from the separate _DAYCOVAL columns.
        cedente.CodigoCedente = data::FormatFloat("000000000", numero("CODIGO_CEDENTE_DAYCOVAL"));
        cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE_DAYCOVAL");
        cedente.CodigoConvenio = texto("OPERACAO_DAYCOVAL");
    } else if (banco == 224) {
        // Bank 224 mixes the sources: the ordinary payee code and digit, but the agreement from
        // OPERACAO_DAYCOVAL.
        cedente.CodigoCedente = data::FormatFloat("000000000", numero("CODIGO_CEDENTE"));
        cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE");
        cedente.CodigoConvenio = texto("OPERACAO_DAYCOVAL");
    } else {
        // Bank 33 uses seven digits when the code has at most seven characters: "12345" becomes
        // "0012345". A longer code, or another bank, gets the nine-digit mask.
        const bool sete = banco == 33 && codigo.size() <= 7;
        cedente.CodigoCedente = data::FormatFloat(sete ? "0000000" : "000000000", numero("CODIGO_CEDENTE"));
        cedente.DigitoCodigoCedente = texto("DIGITO_CEDENTE");
        cedente.CodigoConvenio = texto("CODIGO_EMPRESA_BANCO");
    }
    // The test looks at the column's raw text, since CodigoCedente has already been padded to nine
    // digits and no longer shows the original length.
    cedente.Cedente7posicoes = banco == 104 && codigo.size() == 7;

    // 8-9: account.
    conta.NumeroConta = texto("CONTA_CORRENTE_DEFAULT");
    conta.DigitoConta = texto("DIGITO_CONTA_CORRENTE_DEFAULT");
    conta.TipoConta = texto("TIPO_CONTA");
    // An empty text means that there is no correspondent. The choice of the observation's bank and
    // the rules for "320" below rest on this.
    conta.BancoCorrespondente = Banco_Correspondente.IsNull() ? std::string() : data::FloatToStr(Banco_Correspondente.AsFloat());
    conta.UsoBanco = texto("USO_BANCO_COBRANCA");
    conta.ImprimirDigitoBoleto = inteiro("IMPRIME_DIGITO_VERIFICADOR");
    conta.CIP = texto("CIP");
    conta.NossoNumeroRegraPadrao = inteiro("NOSSO_NUMERO_REGRA_PADRAO");
    // The query supplies 'B' only for the title's own account; for a correspondent account the
    // column can arrive null, and the default is applied here.
    conta.BoletoResponsabilidade = f("BOLETO_RESPONSABILIDADE").IsNull() ? "B" : texto("BOLETO_RESPONSABILIDADE");
    b.AceiteDocumento = texto("ACEITE_COBRANCA") == "S" ? TAceiteDocumento::adSim : TAceiteDocumento::adNao;

    // 10-13: agreements, contracts and legal data of some banks.
    if (banco == 246 || banco == 643) cedente.CodigoConvenio = texto("CODIGO_CONVENIO_PAGAMENTO");
    if (banco == 453) {
        // The three contract parts sit at fixed positions of the company identification.
        // "ABCD121234567X" gives type "12", number "1234567" and digit "X"; a shorter text leaves
        // the missing parts empty.
        const std::string t = texto("IDENTIFICACAO_EMPRESA_COBRANCA");
        conta.TipoContrato = Copia(t, 5, 2);
        conta.NumeroContrato = Copia(t, 7, 7);
        conta.DigitoContrato = Copia(t, 14, 1);
    }
    if (conta.BancoCorrespondente == "320") {
        // With correspondent 320 the slip also carries the payee's legal name, number and address,
        // read from the company row in Q_DadosCedente and not from the slip query.
        auto d = [this](const char* c) { return Q_DadosCedente.FieldByName(c).AsString(); };
        cedente.RazaoSocial = d("CEDENTE");
        cedente.NumeroCPFCGC = shell::SoNumeros15(d("CGC"));
        cedente.Endereco.Rua = d("ENDERECO");
        cedente.Endereco.CEP = d("CEP");
        cedente.Endereco.Bairro = d("BAIRRO");
        cedente.Endereco.Cidade = d("CIDADE");
        cedente.Endereco.Estado = d("UF");
    }
    // Tests the slip's bank code after the remapping, as text. COMPLEMENTO_CEDENTE brings postal
    // code, city and state already joined by the query.
    if (conta.Banco.Codigo() == "399" && inteiro("COBRANCA_REGISTRADA") == 0) {
        cedente.Endereco.Rua = texto("ENDERECO_CEDENTE");
        cedente.Endereco.Complemento = texto("COMPLEMENTO_CEDENTE");
    }

    // 14: branch data of the account and of the correspondent account.
    if (!Q_AgenciaBoleto.Active()) AbreAgenciaBoleto();
    {
        auto a = [this](const char* c) { return Q_AgenciaBoleto.FieldByName(c).AsString(); };
        conta.CodigoAgencia = a("CODIGO_AGENCIA_DEFAULT");
        conta.DigitoAgencia = a("DIGITO_AGENCIA_DEFAULT");
        conta.CodigoAgenciaCorrespondente = a("CODIGO_AGENCIA_CORRESPONDENTE");
        conta.DigitoAgenciaCorrespondente = a("DIGITO_AGENCIA_CORRESPONDENTE");
        conta.NumeroContaCorrespondente = a("NUMERO_CONTA_CORRESPONDENTE");
        conta.DigitoContaCorrespondente = a("DIGITO_CONTA_CORRESPONDENTE");
        conta.PostoAgencia = a("POSTO_AGENCIA");
        V_PostoAgencia = conta.PostoAgencia;
        // Six values joined by five bars in a fixed order, with empty ones kept in place: an
        // account with branch 1234-5 and no correspondent gives "1234|5||||". A reader can
        // therefore split it by position.
        V_DadosAgenciaBoleto = conta.CodigoAgencia + "|" + conta.DigitoAgencia + "|" + conta.CodigoAgenciaCorrespondente +
                               "|" + conta.DigitoAgenciaCorrespondente + "|" + conta.NumeroContaCorrespondente + "|" +
                               conta.DigitoContaCorrespondente;
        // Closed after use so that the next filling opens it again through AbreAgenciaBoleto and
        // cannot read this title's branch.
        Q_AgenciaBoleto.Close();
    }

    // 15: the document.
    b.DataDocumento = f("DATA_EMISSAO").IsNull() ? 0 : f("DATA_EMISSAO").AsDateTime().serial;
    b.NumeroDocumento = shell::NomeArquivoValido(texto("NUMERO_TITULO"));
    b.DataProcessamento = sys::clock().now();
    // The number is only copied; it must have been put in NumeroBoletoTitulo before this call.
    b.NossoNumero = NumeroBoletoTitulo;

    // 16: wallet.
    const bool registrada = inteiro("COBRANCA_REGISTRADA") == 1;
    if (f("CARTEIRA_IMPRESSAO").IsNull()) {
        // Without a printing wallet the bank decides, and only banks with no rule here fall back
        // to the wallet code of the collection kind. The "02" of bank 422 also needs billing
        // METODO_H.
        if (banco == 453)
            b.Carteira = "CS-46";
        else if (banco == 422 && Metodo_Faturamento == "METODO_H")
            b.Carteira = "02";
        else if (banco == 399)
            b.Carteira = registrada ? "CSB" : "CNR";
        else if (banco == 741)
            b.Carteira = "19";
        else
            b.Carteira = texto("CARTEIRA");
    } else {
        // The query turns a null wallet type into 0, so an unset type also counts as "no type".
        // For bank 399 it then lets the registration flag choose CSB or CNR over the wallet's own
        // text.
        const bool semTipo = inteiro("TIPO_COBRANCA_CARTEIRA") == 0;
        if (banco == 741)
            b.Carteira = "19";
        else if (banco == 399 && semTipo && inteiro("COBRANCA_REGISTRADA") == 1)
            b.Carteira = "CSB";
        else if (banco == 399 && semTipo && inteiro("COBRANCA_REGISTRADA") == 0)
            b.Carteira = "CNR";
        else
            b.Carteira = texto("CARTEIRA_IMPRESSAO");
    }

    // 17-19: values, discount and interest.
    b.ValorDocumento = Dinheiro(numero("VALOR"));
    // Under these three methods the discount goes on the slip as a rebate instead of a dated
    // discount. Of them only METODO_E also passes the date.
    const bool metodoAbatimento =
        Metodo_Faturamento == "METODO_C" || Metodo_Faturamento == "METODO_H" || Metodo_Faturamento == "METODO_E";
    if (OpcaoValor != 2) {
        const double dataDesconto = f("DATA_DESCONTO").IsNull() ? 0 : f("DATA_DESCONTO").AsDateTime().serial;
        if (metodoAbatimento) {
            b.ValorAbatimento = Dinheiro(numero("VALOR_DESCONTO"));
            if (Metodo_Faturamento == "METODO_E") b.DataAbatimento = dataDesconto;
        } else {
            b.DataDesconto = dataDesconto;
            b.ValorDesconto = Dinheiro(numero("VALOR_DESCONTO"));
        }
        // Under Calculo_Mora METODO_C the column is a daily percentage: a value of 1000 with 0.2
        // gives 2.00 a day. Otherwise it is already an amount and is used as it is.
        b.ValorMoraJuros = Dinheiro(Calculo_Mora == "METODO_C" ? numero("VALOR") * numero("MORA_DIARIA") / 100
                                                               : numero("MORA_DIARIA"));
    }
    b.GeraObsevacaoPadraoVariaveis = 0;
    b.Instrucoes.clear();

    // 21: the bank's (or the account's) observation with its placeholders.
    bool comObservacao = false;
    Q_Observacao_Banco.Close();
    // The observation belongs to the bank that issues: the correspondent when there is one, else
    // the title's bank. The account is passed too, because its own text can take precedence.
    Q_Observacao_Banco.ParamByName("BANCO").SetAsFloat(conta.BancoCorrespondente.empty() ? Codigo_Banco
                                                                                       : Banco_Correspondente.AsFloat());
    Q_Observacao_Banco.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(f("SEQ_CONTA_CORRENTE_DEFAULT").Value());
    Q_Observacao_Banco.Open();
    const bool temLinha = !Q_Observacao_Banco.Eof();
    if (temLinha && !Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").IsNull()) {
        // A blank first line precedes the observation, except for correspondent 320, whose
        // instructions start with the text itself.
        if (conta.BancoCorrespondente != "320") b.Instrucoes.push_back("  ");
        const int gerarPadrao = int(Q_Observacao_Banco.FieldByName("GERAR_OBS_PADRAO_VARIAVEIS").AsFloat());
        b.GeraObsevacaoPadraoVariaveis = gerarPadrao;
        // Each step works on the result of the one before, so the text is complete only after the
        // last. The rebate and protest steps also receive gerarPadrao, which is nonzero only when
        // the account's own text is used.
        std::string t = Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").AsString();
        t = SubstituiNumeroNota(t, Seq_Titulo);
        t = SubstituiNumeroPedido(t, Seq_Titulo);
        t = SubstituiCodigoClienteAgente(t, Seq_Titulo);
        t = SubstituiValorAbatimento(t, gerarPadrao, OpcaoValor, numero("DESCONTO_ABATIMENTO"));
        t = SubstituiValorMulta(t, numero("VALOR_MULTA"));
        t = SubstituiDiasProtesto(t, gerarPadrao, f("DIAS_PROTESTO").Value());
        t = SubstituiMulta(t, numero("MULTA"), numero("VALOR_MULTA"));
        t = SubstituiMoraDiaria(t, numero("PERCENTUAL_MORA_DIARIA"), numero("MORA_DIARIA"));
        t = SubstituiDesconto(t, numero("DESCONTO"), numero("VALOR_DESCONTO"));
        t = SubstituiDataDesconto(texto("DATA_DESCONTO"), t);
        t = SubstituiDataProtesto(texto("DATA_PROTESTO"), t);
        b.Instrucoes.push_back(t);
        // Keeps the text with its placeholders filled, from which the stored lines are cut at the
        // end. V_ObservacaoBoleto below keeps the raw text of the table.
        ObservacaoTitulo = t;
        comObservacao = true;
    }
    V_ObservacaoBoleto = temLinha ? Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").AsString() : std::string();
    Q_Observacao_Banco.Close();

    // 22: kind of document.
    const std::string especie = shell::AparaTexto(texto("ESPECIE_BOLETO"));
    if (especie == "DM") b.EspecieDocumento = TEspecieDocumento::edDuplicataMercantil;
    if (especie == "DMI") b.EspecieDocumento = TEspecieDocumento::edDuplicataMercantialIndicacao;

    // 23-24: instructions of the billing method and of the value option.
    auto& ins = b.Instrucoes;
    if (Metodo_Faturamento == "METODO_B" && inteiro("EMPRESA_LOCAL") == 1) {
        ins.push_back("  ");
        // The limit itself belongs to the longer term: 300.00 gives 20 days and 300.01 gives 5.
        // The laser print leaves the sentence out.
        if (!PreenchimentoImpressaoLaser)
            ins.push_back(numero("VALOR") > 300 ? "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO"
                                                : "PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO");
        ins.push_back("  ");
        ins.push_back("C.N.P.J./CEDENTE - " + Q_DadosCedente.FieldByName("CGC").AsString());
        ins.push_back("  ");
        // These two blanks match in number the blank line and the text that an observation would
        // have added, so the instruction count comes out the same either way (correspondent 320
        // aside, which has no leading blank).
        if (!comObservacao) {
            ins.push_back("  ");
            ins.push_back("  ");
        }
        ins.push_back("(" + texto("CODIGO_CLIENTE_REPRESENTANTE") + ") (NF: " + data::FloatToStr(numero("NOTA_SAIDA")) +
                      ")");
    } else if (Metodo_Faturamento != "METODO_E" || comObservacao) {
        // This branch takes every remaining case but METODO_E without an observation, and adds
        // text just for METODO_H at bank 107. The default sentences in the branches after it are
        // thus reached only by METODO_E titles that have no observation.
        if (Metodo_Faturamento == "METODO_H" && banco == 107) {
            b.EspecieDocumento = TEspecieDocumento::edFatura;
            if (OpcaoValor != 2)
                ins.push_back("Após o vencimento cobrar R$" + data::FormatFloat(",0.00", numero("MULTA") * numero("VALOR")) +
                              " diários, referentes a mora.");
            ins.push_back("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
        }
    } else if (banco == 453) {
        b.EspecieDocumento = TEspecieDocumento::edFatura;
        if (OpcaoValor != 2) ins.push_back("Apos o vencimento cobrar " + data::FloatToStr(numero("MULTA")) + "%");
        ins.push_back("Sujeito a protesto apos 05 dias do vencimento");
    } else if (conta.BancoCorrespondente != "320" && PreenchimentoImpressaoLaser) {
        // The laser print adds the fine sentence without looking at OpcaoValor, unlike the branch
        // below.
        b.EspecieDocumento = TEspecieDocumento::edFatura;
        ins.push_back("Apos o vencimento cobrar " + data::FloatToStr(numero("MULTA")) + "%");
        if (ObservacaoDiasProtesto == 0) ins.push_back("Sujeito a protesto apos 03 dias do vencimento");
        ins.push_back("***Ordem de pagamento nao quita o boleto***");
    } else if (conta.BancoCorrespondente != "320") {
        b.EspecieDocumento = TEspecieDocumento::edFatura;
        // Bank 1 gets the document kind but none of the default sentences. Correspondent 320
        // reaches neither this branch nor the one above and so keeps its kind and its instructions
        // unchanged.
        if (banco != 1) {
            if (OpcaoValor != 2) ins.push_back("Apos o vencimento cobrar " + data::FloatToStr(numero("MULTA")) + "%");
            ins.push_back("***Ordem de pagamento nao quita o boleto***");
            if (ObservacaoDiasProtesto == 0) ins.push_back("Sujeito a protesto apos 03 dias do vencimento");
        }
    }
    // Under option 2 the query returns the base date as the due date, so the slip's amount holds
    // only up to that day; these sentences tell the payer so. They come last, after the texts of
    // any method.
    if (OpcaoValor == 2 && !PreenchimentoImpressaoLaser) {
        ins.push_back("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.");
        ins.push_back("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    }

    // 25: payer.
    TgbPessoa& sacado = b.Sacado;
    sacado.Nome = texto("NOME_CLIENTE");
    // Only "F" marks a natural person, whose number is copied as the query gives it. Any other
    // value, an empty one included, is treated as a company and goes through SoNumeros15.
    if (texto("TIPO_INSCRICAO") == "F") {
        sacado.TipoInscricao = TTipoInscricao::tiPessoaFisica;
        sacado.NumeroCPFCGC = texto("CNPJ_CLIENTE");
    } else {
        sacado.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
        sacado.NumeroCPFCGC = shell::SoNumeros15(texto("CNPJ_CLIENTE"));
    }
    sacado.Endereco.Rua = texto("ENDERECO");
    sacado.Endereco.CEP = texto("CEP");
    sacado.Endereco.Bairro = texto("BAIRRO");
    sacado.Endereco.Cidade = texto("CIDADE");
    sacado.Endereco.Estado = texto("UF");

    // 26-28: rebate, guarantor, delivery receipt.
    const bool descontoNoBoleto =
        Q_Parametros.Active() && !Q_Parametros.Eof() && int(Q_Parametros.FieldByName("DESCONTO_ABATIMENTO_BOLETO").AsFloat()) == 1;
    // The rebate appears in its own field only when the company's parameter asks for it and the
    // observation flag is not 1; otherwise the field is zero. This must stay after the observation
    // step, whose result the flag holds.
    b.DescontoAbatimento =
        !descontoNoBoleto || ObservacaoValorAbatimento == 1 ? Currency() : Dinheiro(numero("DESCONTO_ABATIMENTO"));
    // A correspondent always brings the guarantor along; without one the account's print flag
    // decides.
    if (!Banco_Correspondente.IsNull() || inteiro("IMPRIME_SACADOR_AVALISTA") == 1) {
        b.SacadoAvalista.Nome = texto("SACADOR_AVALISTA");
        b.SacadoAvalista.NumeroCPFCGC = SoNumerosDocumento(texto("SACADOR_AVALISTA_CNPJ"));
    }
    // With the parameter query closed or empty the slip keeps its own default for the receipt.
    if (Q_ParametrosFinanceiro.Active() && !Q_ParametrosFinanceiro.Eof())
        b.ImprimeComprovanteEntrega = int(Q_ParametrosFinanceiro.FieldByName("IMPRIME_COMPROVANTE_ENTREGA").AsFloat()) == 1
                                          ? TImprimeComprovanteEntrega::aSim
                                          : TImprimeComprovanteEntrega::aNao;

    // 29-30: what is stored with the slip (the typeable line comes from LinhaDigitavel).
    BoletoPreenchido r;
    r.LocalPagamento = Primeiros(b.LocalPagamento, 70);
    // A non-blank observation supplies the stored lines alone, split into sentences, and the
    // instructions added after it are not stored. Without one the first eight instructions are
    // stored, blank ones included, each cut to 70 characters.
    if (!shell::AparaTexto(ObservacaoTitulo).empty())
        r.Linhas = LinhasDaObservacao(ObservacaoTitulo);
    else
        for (std::size_t i = 0; i < r.Linhas.size() && i < ins.size(); ++i) r.Linhas[i] = Primeiros(ins[i], 70);
    return r;
}

// Reads the slip that PreencheBoleto left in gbBoleto, so it can be called only after it.
std::string TF_eDocImpressaoBoleto::LinhaDigitavel() { return gbBoleto->CodigoBarra()->LinhaDigitavel(); }

}  // namespace bankslips::screen
