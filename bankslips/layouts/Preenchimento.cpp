/*
 * Writes one title into one slip layout, with the differences between banks and between the four
 * layouts decided here. The public functions check the layout type and run a Preenchimento, which
 * lives for that one fill. It first prepares the shared texts and the instruction lines, then
 * fills the delivery receipt, the payer's receipt, the registration card and the compensation
 * slip, which read what was prepared. Components are addressed by a base name plus a suffix for
 * the band, and those a layout lacks are mostly passed over, which lets one code serve all four
 * layouts. The bar code object is created on first need and shared by the bands.
 */
#include "bankslips/layouts/Preenchimento.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bankslips/engine/CodigoBarras.h"
#include "bankslips/engine/Formatacao.h"
#include "bankslips/engine/RegistroBancos.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "shell/ErroConversao.h"
#include "shell/Utf16.h"

namespace bankslips {
namespace {

constexpr const char* kMascaraCPF = "!000\\.000\\.000\\-00;0; ";
constexpr const char* kMascaraCNPJ = "!00\\.000\\.000\\/0000\\-00;0; ";
constexpr const char* kMascaraCEP = "00000-000;0; ";

// The slip's own pt-BR settings: what the process has set for its screens does not change a slip.
const data::FormatSettings& Formatos() {
    static const data::FormatSettings fs{};
    return fs;
}

std::string Data(TDateTime d) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{d}, Formatos()); }
std::string Valor(Currency v) { return data::FormatFloat("#,##0.00", v.ToDouble(), Formatos()); }
std::string ValorReais(Currency v) { return data::FormatFloat("R$ #,##0.00", v.ToDouble(), Formatos()); }
std::string Maiusculas(const std::string& s) { return shell::maiusculasUnicode(s); }

// One fill: the layout, the title and the working values of Part of the slip filling.
class Preenchimento {
public:
    // Keeps references, so title and layout must outlive the object. Bank code, correspondent bank
    // and registration state are read once here, since nearly every rule below depends on them.
    Preenchimento(TgbTitulo& t, LayoutBoleto& l) : t_(t), l_(l), tipo_(l.Tipo) {
        banco_ = t.Cedente.ContaBancaria.Banco.Codigo();
        correspondente_ = t.Cedente.ContaBancaria.BancoCorrespondente;
        naoRegistrada_ = t.CobrancaRegistrada == 0;
    }

    // The order counts: the bands at the end read textos_ and linhas_, so both must be complete
    // before the first band is filled.
    void Executa() {
        // 2: agency and payee code
        const std::string& cedente = t_.Cedente.CodigoCedente;
        // Agency 1234 and payee code 56789 give "1234/56789".
        const std::string agencia = t_.Cedente.ContaBancaria.CodigoAgencia + "/" + cedente;
        // Bank 399 shows the payee code alone: on TBoleto in every case, on TBoletoSemRegistro
        // only for an unregistered title. The other two layouts print agency and code for every
        // bank.
        if (tipo_ == TipoLayout::TBoleto) textos_.AgenciaCodigoCedente = banco_ == "399" ? cedente : agencia;
        else if (tipo_ == TipoLayout::TBoletoSemRegistro)
            textos_.AgenciaCodigoCedente = banco_ == "399" && naoRegistrada_ ? cedente : agencia;
        else textos_.AgenciaCodigoCedente = agencia;
        // 3: nothing is written into the layout before the nosso número is known to be a number
        if (t_.NossoNumero.empty() || shell::textoParaInteiro(t_.NossoNumero) == 0)
            throw std::runtime_error("Nosso Número em branco ou Inválido (" + t_.NossoNumero + ")!");
        // 4
        bool semDigito = tipo_ == TipoLayout::TBoletoSemRegistro && banco_ == "399" && naoRegistrada_;
        // The check digit needs the account's flag to be 1, and it is still left out for an
        // unregistered title of bank 399 on TBoletoSemRegistro.
        textos_.NossoNumero = t_.Cedente.ContaBancaria.ImprimirDigitoBoleto == 1 && !semDigito
                                  ? t_.NossoNumero + "-" + t_.CalcularDigitoNossoNumero()
                                  : t_.NossoNumero;
        // The payee code, the number and the portfolio are in textos_ before FormatarBoleto
        // receives it. The bands read it only afterwards, so what that call leaves there is what
        // prints.
        textos_.Carteira = t_.Carteira;
        cip_ = t_.Cedente.ContaBancaria.CIP;
        // 5
        FormatarBoleto(t_, textos_);
        // 6, 7
        Instrucoes();
        l_.Relatorio.title = tipo_ == TipoLayout::TBoletoSemRegistro
                                 ? "Cobrança - " + t_.NumeroDocumento + " - " + t_.Cedente.ContaBancaria.Banco.Nome() +
                                       " - Sacado: " + t_.Sacado.Nome
                                 : " Cobrança - " + t_.NumeroDocumento + "  " + t_.Cedente.ContaBancaria.Banco.Nome() +
                                       " - Sacado: " + t_.Sacado.Nome;
        // 8 to 11
        Entrega();
        ReciboPagador();
        FichaRegistro();
        Compensacao();
    }

private:
    enum class Parte { Recibo, Ficha, Compensacao };

    // Gives null for a component the layout does not have, and the four helpers below then do
    // nothing. A misspelt name is passed over in the same way, so check new names against the
    // table.
    print::Element* Acha(const std::string& nome) { return l_.Procura(nome); }
    void Poe(const std::string& nome, const std::string& texto) {
        if (auto* e = Acha(nome)) e->text = texto;
    }
    void Mostra(const std::string& nome, bool visivel) {
        if (auto* e = Acha(nome)) e->visible = visivel;
    }
    void Corpo(const std::string& nome, double pontos) {
        if (auto* e = Acha(nome)) e->font.size = pontos;
    }
    // A negative x means "leave the left edge alone"; the top is set in any case.
    void Move(const std::string& nome, double x, double y) {
        if (auto* e = Acha(nome)) {
            if (x >= 0) e->left = x;
            e->top = y;
        }
    }

    // Creates the bar code object on the first call and keeps it, so the digit line, the key and
    // the bars all come from the same one.
    TgbCobCodBar& Barras() {
        if (!barras_) barras_ = t_.CodigoBarra();
        return *barras_;
    }

    // Collects the lines for the instructions box: those derived from the title's values, the
    // title's own, and the notice of correspondent bank 320.
    void Instrucoes() {
        linhas_.clear();
        // On TBoleto, bank 329 has the title's own lines ahead of the derived ones; everywhere
        // else they follow them. The two inserts exclude each other, so the lines are never
        // doubled.
        bool regra329 = tipo_ == TipoLayout::TBoleto && banco_ == "329";
        if (regra329) linhas_.insert(linhas_.end(), t_.Instrucoes.begin(), t_.Instrucoes.end());
        // The derived lines are written only on request, and each one only if its date or amount
        // is not zero.
        if (t_.GeraObsevacaoPadraoVariaveis == 1) {
            if (t_.DataProtesto != 0) linhas_.push_back("Protestar em " + Data(t_.DataProtesto));
            // An abatement without a limit date takes the due date as its limit. A discount
            // without one, further down, simply names no date.
            if (t_.ValorAbatimento.ToDouble() != 0)
                linhas_.push_back("Conceder abatimento de " + ValorReais(t_.ValorAbatimento) + " para pagamento até " +
                                  Data(t_.DataAbatimento != 0 ? t_.DataAbatimento : t_.DataVencimento));
            if (t_.ValorDesconto.ToDouble() != 0) {
                std::string s = "Conceder desconto de " + ValorReais(t_.ValorDesconto);
                if (t_.DataDesconto != 0) s += " para pagamento até " + Data(t_.DataDesconto);
                linhas_.push_back(s);
            }
            if (t_.ValorMoraJuros.ToDouble() != 0) {
                // With a start date the sentence ends in "a partir de" and that date; without it,
                // the sentence stops after "por dia de atraso".
                std::string s = "Cobrar juros de " + ValorReais(t_.ValorMoraJuros);
                s += t_.DataMoraJuros != 0 ? " por dia de atraso para pagamento a partir de " + Data(t_.DataMoraJuros)
                                           : std::string(" por dia de atraso");
                linhas_.push_back(s);
            }
        }
        if (!regra329) linhas_.insert(linhas_.end(), t_.Instrucoes.begin(), t_.Instrucoes.end());
        // The payee's identification goes last, after the title's own lines. TBoletoSemRegistro
        // gets it without the warning sentence, and TBoleto021 gets none of it.
        if (correspondente_ == "320" && tipo_ != TipoLayout::TBoleto021) {
            const TgbCedente& c = t_.Cedente;
            const TgbEndereco& e = c.Endereco;
            if (tipo_ != TipoLayout::TBoletoSemRegistro)
                linhas_.push_back("Titulo cedido fiduciariamente, não pagar diretamente a " + c.RazaoSocial);
            linhas_.push_back(c.RazaoSocial + " CNPJ: " + c.NumeroCPFCGC);
            linhas_.push_back(e.Rua + ", " + e.Numero + " - " + e.CEP.str() + " " + e.Bairro + " " + e.Cidade + " " +
                              e.Estado.str());
        }
    }

    // The bank's logo pictures of a band, set aside and emptied; the header puts back the one
    // that belongs to the bank.
    struct Logos {
        // Holds pointers into the band's element list, so no element may be added to that band
        // while this object is in use.
        std::vector<std::pair<print::Element*, std::string>> guardadas;
        // Does not stop at the first match, so a bank with several pictures in the band gets them
        // all back. The result tells the header whether the logo can replace the name.
        bool Restaura(const std::string& codigo) {
            bool achou = false;
            for (auto& [e, bytes] : guardadas)
                if (e->text == codigo) {
                    e->picture = bytes;
                    achou = true;
                }
            return achou;
        }
    };

    // Only pictures whose name begins with "img" are taken; other pictures in the band keep their
    // image. What is not put back later stays empty on this slip.
    Logos SeparaLogos(const std::string& banda) {
        Logos logos;
        for (auto& e : l_.Banda(banda).elements)
            if (e.kind == print::ElementKind::Picture && e.name.rfind("img", 0) == 0) {
                logos.guardadas.emplace_back(&e, e.picture);
                e.picture.clear();
            }
        return logos;
    }

    std::string CodigoComDigito() {
        return banco_ + "-" + t_.Cedente.ContaBancaria.Banco.Digito();
    }

    // Fills the bank's name, code and payment heading of one band. TBoleto021 and TBoleto104 have
    // short rules of their own and return early; the rest of the method is for TBoleto and
    // TBoletoSemRegistro.
    void Cabecalho(const std::string& banda, const std::string& sufixo, bool entrega) {
        const std::string nome = "txtNomeBanco" + sufixo, titulo = "lblLocalPagamento" + sufixo,
                          codigo = "txtCodigoBanco" + sufixo, local = "txtLocalPagamento" + sufixo;
        TgbBanco& b = t_.Cedente.ContaBancaria.Banco;
        if (tipo_ == TipoLayout::TBoleto021) {
            Poe(codigo, CodigoComDigito());
            Corpo(local, 8);
            return;
        }
        if (tipo_ == TipoLayout::TBoleto104) {
            Poe(nome, b.Nome());
            // The layout's own bank shows no name here; every other bank gets its name in size 10.
            if (banco_ == "104") {
                Corpo(nome, 15);
                Poe(nome, "");
            } else {
                Corpo(nome, 10);
            }
            Poe(titulo, "Local de Pagamento");
            Poe(codigo, CodigoComDigito());
            if (!entrega) Corpo(local, banco_ == "001" ? 7 : 8);
            return;
        }
        // The name is written before the logos are handled, because a restored logo may blank it
        // again.
        Poe(nome, b.Nome());
        Logos logos = SeparaLogos(banda);
        // On this layout only banks 399 and 356 get their logo back, and the name stays beside it.
        if (tipo_ == TipoLayout::TBoletoSemRegistro) {
            if (banco_ == "033") Corpo(nome, 15);
            else if (banco_ == "399" || banco_ == "356") logos.Restaura(banco_);
            else if (banco_ == "004") Corpo(nome, 8);
            else if (banco_ == "748") {
                auto* e = Acha(nome);
                if (e) {
                    e->font.size = 10;
                    e->font.family = "Arial";
                    e->font.bold = true;
                }
            } else {
                Corpo(nome, 10);
            }
        } else if (banco_ == "033" || banco_ == "246" || banco_ == "212") {
            // The size is set first so that the name reads well if the band has no logo for the
            // bank. When there is one, the picture replaces the name.
            Corpo(nome, 15);
            if (logos.Restaura(banco_)) Poe(nome, "");
        } else if (banco_ == "399" || banco_ == "356") {
            // For these two the logo and the name are printed together, so the result of Restaura
            // is not needed.
            logos.Restaura(banco_);
        } else if (banco_ == "748" || banco_ == "341" || banco_ == "653" || banco_ == "707" || banco_ == "224" ||
                   banco_ == "756" || banco_ == "643" || banco_ == "329" || banco_ == "604" || banco_ == "457" ||
                   banco_ == "094") {
            if (logos.Restaura(banco_)) Poe(nome, "");
        } else if (banco_ == "004") {
            Corpo(nome, 8);
        } else {
            Corpo(nome, 10);
        }
        // The heading reads the name label as the logo step left it.
        std::string h;
        if (banco_ == "341") h = "Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)";
        else if (banco_ == "399") h = "Local de Pagamento (Pagar preferencialmente em agência do HSBC)";
        else if (banco_ == "409") h = "Local de Pagamento:   Até o vencimento pagável em qualquer Banco.";
        else if (banco_ == "001" || banco_ == "329" ||
                 (banco_ == "237" && (correspondente_ == "229" || correspondente_ == "707")))
            h = "Local de Pagamento";
        else {
            auto* e = Acha(nome);
            h = "Local de Pagamento (Pagável preferencialmente em qualquer Agência " + (e ? e->text : std::string()) + ")";
        }
        Poe(titulo, h);
        // These banks print a fixed code and digit instead of the registered digit. For bank 237
        // the correspondent decides: 229 gives 237-2, 707 gives 237-4, and with neither it falls
        // through to the last branch.
        if (banco_ == "237" && correspondente_ == "229") Poe(codigo, "237-2");
        else if (banco_ == "094") Poe(codigo, "094-1");
        else if (banco_ == "237" && correspondente_ == "707") Poe(codigo, "237-4");
        else if (banco_ == "748") Poe(codigo, "748-X");
        else if (banco_ == "329") Poe(codigo, "329-8");
        else Poe(codigo, CodigoComDigito());
        // Only TBoleto changes the size here; on TBoletoSemRegistro the table's size stays.
        if (!entrega && tipo_ == TipoLayout::TBoleto) Corpo(local, banco_ == "001" ? 7 : 8);
    }

    // Bank 409 keeps the text as entered on the two general layouts; all other cases are printed
    // in capitals.
    std::string LocalPagamento() {
        if (banco_ == "409" && (tipo_ == TipoLayout::TBoleto || tipo_ == TipoLayout::TBoletoSemRegistro))
            return t_.LocalPagamento;
        return Maiusculas(t_.LocalPagamento);
    }

    // Bank 399 spells the currency out on the two general layouts; every other slip shows the
    // symbol.
    std::string EspecieMoeda() {
        bool real = banco_ == "399" && (tipo_ == TipoLayout::TBoleto || tipo_ == TipoLayout::TBoletoSemRegistro);
        return real ? "REAL" : "R$";
    }

    // The correspondent bank may add to the payee's name: 707 a bank name, 637 the payee's CNPJ as
    // stored, if there is one.
    std::string NomeCedenteComum() {
        std::string nome = Maiusculas(t_.Cedente.Nome);
        if (correspondente_ == "707") return nome + " / BANCO DAYCOVAL S.A";
        if (correspondente_ == "637" && !t_.Cedente.NumeroCPFCGC.empty())
            return nome + "      CNPJ: " + t_.Cedente.NumeroCPFCGC;
        return nome;
    }

    // TBoletoSemRegistro adds the CNPJ whenever the payee has one, except under correspondent 707.
    // On TBoleto021 only the registration card may carry an addition.
    std::string NomeCedente(Parte parte) {
        std::string nome = Maiusculas(t_.Cedente.Nome);
        if (tipo_ == TipoLayout::TBoletoSemRegistro) {
            if (correspondente_ == "707") return NomeCedenteComum();
            return t_.Cedente.NumeroCPFCGC.empty() ? nome : nome + "      CNPJ: " + t_.Cedente.NumeroCPFCGC;
        }
        if (tipo_ == TipoLayout::TBoleto021 && parte != Parte::Ficha) return nome;
        return NomeCedenteComum();
    }

    void Entrega() {
        print::Band& banda = l_.Banda("QRBandComprovanteEntrega");
        if (t_.ImprimeComprovanteEntrega == TImprimeComprovanteEntrega::aNao) {
            // A hidden band is not filled, so its components keep the texts of the table.
            banda.visible = false;
            return;
        }
        banda.visible = true;
        Cabecalho("QRBandComprovanteEntrega", "Entrega", true);
        Poe("txtLocalPagamentoEntrega", LocalPagamento());
        Poe("txtDataVencimentoEntrega", Data(t_.DataVencimento));
        std::string nome = Maiusculas(t_.Cedente.Nome);
        // Only correspondent 707 adds to the name here; the CNPJ rules of the other bands do not
        // apply to the delivery receipt.
        if (correspondente_ == "707" && tipo_ != TipoLayout::TBoleto021) nome += " / BANCO DAYCOVAL S.A";
        Poe("txtNomeCedenteEntrega", nome);
        Poe("txtAgenciaCodigoCedenteEntrega", textos_.AgenciaCodigoCedente);
        Poe("txtNumeroDocumentoEntrega", t_.NumeroDocumento);
        // The processing date is the day of the fill, not a date from the title.
        Poe("txtDataProcessamentoEntrega", Data(sys::clock().now()));
        Poe("txtNossoNumeroEntrega", textos_.NossoNumero);
        Poe("txtEspecieMoedaEntrega", EspecieMoeda());
        Poe("txtValorDocumentoEntrega", Valor(t_.ValorDocumento));
        Poe("txtSacadoNomeEntrega", Maiusculas(t_.Sacado.Nome));
    }

    // Component names repeat in the three bands: txtCarteira on the receipt, txtCarteira2 on the
    // card, txtCarteira3 on the compensation slip.
    std::string Sufixo(Parte p) { return p == Parte::Recibo ? "" : p == Parte::Ficha ? "2" : "3"; }

    // Writes the fields that receipt, card and compensation slip share. A rule changed here
    // changes all three, unless it tests the part.
    void CamposDaBanda(Parte parte) {
        const std::string s = Sufixo(parte);
        const bool sr = tipo_ == TipoLayout::TBoletoSemRegistro;
        const bool geral = tipo_ == TipoLayout::TBoleto;
        // An unregistered title of bank 341 on TBoleto leaves portfolio, deductions and additions
        // blank, along with two of their labels.
        const bool regra341 = geral && banco_ == "341" && naoRegistrada_;
        const TgbContaBancaria& conta = t_.Cedente.ContaBancaria;
        Poe("txtLocalPagamento" + s, LocalPagamento());
        Poe("txtDataVencimento" + s, Data(t_.DataVencimento));
        Poe("txtNomeCedente" + s, NomeCedente(parte));
        Poe("txtAgenciaCodigoCedente" + s, textos_.AgenciaCodigoCedente);
        if (tipo_ == TipoLayout::TBoleto104) {
            bool sacador = conta.BoletoResponsabilidade == "S";
            Poe("lblInstrucoes" + s, sacador ? (parte == Parte::Ficha
                                                    ? "Instruções (Texto de Responsabilidade do Sacador/Avalista.)"
                                                    : "Instruções (Texto de Responsabilidade do Sacador/Avalista)")
                                             : "Instruções (Texto de Responsabilidade do Beneficiário)");
        } else {
            Poe("lblInstrucoes" + s,
                conta.BoletoResponsabilidade == "S"
                    ? "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do Sacador/Avalista.)"
                    : "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do beneficiário.)");
        }
        Poe("txtDataDocumento" + s, Data(t_.DataDocumento));
        Poe("txtNumeroDocumento" + s, t_.NumeroDocumento);
        // Spelled out because the card's component is written txtCip2, so base name plus suffix
        // would miss it.
        Poe(parte == Parte::Ficha ? "txtCip2" : parte == Parte::Compensacao ? "txtCIP3" : "txtCIP", cip_);
        std::string aceite = t_.AceiteDocumento == TAceiteDocumento::adSim ? "S" : "N";
        std::string processamento = Data(sys::clock().now());
        std::string especie = textos_.EspecieDocumento;
        if ((geral || sr) && banco_ == "399") especie = "PD";
        // Has to come after the line above: the unregistered case blanks the "PD" just set,
        // together with acceptance and processing date.
        if (sr && banco_ == "399" && naoRegistrada_) especie = aceite = processamento = "";
        Poe("txtEspecieDocumento" + s, especie);
        Poe("txtAceite" + s, aceite);
        Poe("txtDataProcessamento" + s, processamento);
        Poe("txtNossoNumero" + s, textos_.NossoNumero);
        Poe("txtUsoBanco" + s, textos_.UsoBanco);
        std::string carteira = textos_.Carteira;
        if ((geral || sr) && banco_ == "033" && carteira == "101") carteira = "RCR";
        if (regra341) carteira = "";
        Poe("txtCarteira" + s, carteira);
        Poe("txtEspecieMoeda" + s, EspecieMoeda());
        // Written as empty on purpose of the result: an element starts with its table text, which
        // would otherwise print.
        Poe("txtQuantidadeMoeda" + s, "");
        Poe("txtValorMoeda" + s, "");
        Poe("txtValorDocumento" + s, Valor(t_.ValorDocumento));
        std::string instrucoes;
        // Breaks go between the lines and not after the last, so two lines A and B become "A\nB".
        for (std::size_t i = 0; i < linhas_.size(); ++i) instrucoes += (i ? "\n" : "") + linhas_[i];
        Poe("txtInstrucoes" + s, instrucoes);
        // Gives a formatted amount only when it is above zero, and an empty text under the bank
        // 341 rule.
        auto acima = [&](Currency v) { return !regra341 && v.ToDouble() > 0 ? Valor(v) : std::string(); };
        Poe("txtValorDescontoAbatimento" + s, acima(t_.DescontoAbatimento));
        Poe("txtValorCobrado" + s, acima(t_.ValorCobrado));
        Poe("txtValorMoraMultaB" + s, acima(t_.ValorOutrosCreditos));
        if (regra341) {
            Poe("lblOutrasDeducoes" + s, "");
            Poe("lblOutrosAcrescimos" + s, "");
        }
        Poe("txtValorDescontoAbatimentoB" + s, "");
        Poe("txtValorMoraMulta" + s, "");
        const TgbPessoa& sacado = t_.Sacado;
        Poe("txtSacadoNome" + s, Maiusculas(sacado.Nome));
        switch (sacado.TipoInscricao) {
            case TTipoInscricao::tiPessoaFisica:
                Poe("txtSacadoCPFCGC" + s, "CPF: " + FormatarComMascara(kMascaraCPF, sacado.NumeroCPFCGC));
                break;
            case TTipoInscricao::tiPessoaJuridica:
                Poe("txtSacadoCPFCGC" + s, "CNPJ: " + FormatarComMascara(kMascaraCNPJ, sacado.NumeroCPFCGC));
                break;
            // A registration of another kind has no mask and no prefix.
            case TTipoInscricao::tiOutro: Poe("txtSacadoCPFCGC" + s, sacado.NumeroCPFCGC); break;
        }
        const TgbEndereco& e = sacado.Endereco;
        Poe("txtSacadoRuaNumeroComplemento" + s, Maiusculas(e.Rua + ", " + e.Numero + "   " + e.Complemento));
        Poe("txtSacadoCEPBairroCidadeEstado" + s, Maiusculas(FormatarComMascara(kMascaraCEP, e.CEP) + "    " + e.Bairro +
                                                             "    " + e.Cidade + "    " + e.Estado.str()));
        bool baixaVazia = (geral || sr) && banco_ == "399" && naoRegistrada_;
        Poe("txtCodigoBaixa" + s, baixaVazia ? std::string() : textos_.NossoNumero);
        if (sr) Poe("txtParcela" + s, t_.Parcela);
        // The comma runs Barras() before ChaveASBACE is read, so the key printed is the one the
        // title holds once its bar code exists. The receipt's component ends in 1 instead of
        // having no suffix.
        if (tipo_ == TipoLayout::TBoleto021)
            Poe(parte == Parte::Recibo ? "txtChaveASBACE1" : "txtChaveASBACE" + s,
                "CHAVE ASBACE: " + (Barras(), t_.ChaveASBACE));
        EnderecoCedente(parte);
    }

    void EnderecoCedente(Parte parte) {
        const std::string s = Sufixo(parte);
        // This layout shows a payee address only on the receipt, in components of its own, and
        // none of the moves below apply to it.
        if (tipo_ == TipoLayout::TBoletoSemRegistro) {
            if (parte == Parte::Recibo) {
                Poe("txtCedenteRuaNumeroComplementoBairro", t_.Cedente.Endereco.Rua);
                Poe("txtCedenteCEPEstado", t_.Cedente.Endereco.Complemento);
            }
            return;
        }
        auto* endereco = Acha("txtEnderecoCedente" + s);
        // The compensation slip of TBoleto021 is treated as having no address, even when the payee
        // has one.
        bool com = !t_.Cedente.EnderecoCedente.empty() &&
                   !(tipo_ == TipoLayout::TBoleto021 && parte == Parte::Compensacao);
        // Position of the part in the coordinate tables below: receipt 0, card 1, compensation
        // slip 2.
        const int i = parte == Parte::Recibo ? 0 : parte == Parte::Ficha ? 1 : 2;
        if (com) {
            // With an address the name moves up and right to make room. On the receipt it sits at
            // 48, 61 with the address under it at 74.
            static constexpr double yEndereco[] = {74, 72, 76}, yNome[] = {61, 59, 63}, yTitulo[] = {63, 61, 65};
            if (endereco) {
                endereco->text = t_.Cedente.EnderecoCedente;
                endereco->visible = true;
                endereco->top = yEndereco[i];
            }
            Move("txtNomeCedente" + s, 48, yNome[i]);
            Move("lblNomeCedente" + s, -1, yTitulo[i]);
        } else {
            // Without an address the name goes back to the left and down, 8, 71 on the receipt.
            // Both branches set the positions, so filling the same layout again does not depend on
            // the previous title.
            static constexpr double yNome[] = {71, 68, 72}, yTitulo[] = {61, 59, 61};
            if (endereco) {
                endereco->text.clear();
                endereco->visible = false;
            }
            Move("txtNomeCedente" + s, 8, yNome[i]);
            // On this one slip the label keeps its place from the table.
            if (!(tipo_ == TipoLayout::TBoleto021 && parte == Parte::Compensacao))
                Move("lblNomeCedente" + s, -1, yTitulo[i]);
        }
    }

    // Fills the guarantor's lines on the receipt and the compensation slip. Without a name the
    // label is emptied too, so no heading is left over nothing.
    void Sacador(const std::string& s) {
        const TgbPessoa& a = t_.SacadoAvalista;
        if (!a.Nome.empty()) {
            Poe("txtSacadoAvalistaNome" + s, Maiusculas(a.Nome));
            Poe("txtSacadoAvalistaCPFCGC" + s, "CNPJ: " + FormatarComMascara(kMascaraCNPJ, a.NumeroCPFCGC));
        } else {
            Poe("lblSacadoAvalista" + s, "");
            Poe("txtSacadoAvalistaNome" + s, "");
            Poe("txtSacadoAvalistaCPFCGC" + s, "");
        }
    }

    void ReciboPagador() {
        Cabecalho("QRSubDetail1", "", false);
        CamposDaBanda(Parte::Recibo);
        // TBoleto104 prints the digit line on every receipt, in a component of its own.
        // TBoletoSemRegistro has no such step, and for the other two the payee's setting decides.
        if (tipo_ == TipoLayout::TBoleto104) {
            Poe("txtLinhaDigitavel4", Barras().LinhaDigitavel());
        } else if (tipo_ != TipoLayout::TBoletoSemRegistro) {
            // The digit line and the old receipt label exclude each other: one is hidden when the
            // other shows, and the new receipt label goes with the digit line.
            bool linha = t_.Cedente.LinhaDigitavelRecibPagador == "1";
            // The bar code is built here only if the line is wanted; otherwise that waits for a
            // later band.
            Poe("txtLinhaDigitavel", linha ? Barras().LinhaDigitavel() : std::string());
            Mostra("txtLinhaDigitavel", linha);
            Mostra("lblReciboSacado", !linha);
            Poe("lblReciboPagador", linha ? "Recibo Pagador" : "");
            Mostra("lblReciboPagador", linha);
        }
        Sacador("");
    }

    void FichaRegistro() {
        print::Band& banda = l_.Banda("QRFichaRegistro");
        // Hidden cards are skipped entirely, as with the delivery receipt.
        if (t_.ImprimeFichaRegistro == TImprimeFichaRegistro::tNao) {
            banda.visible = false;
            return;
        }
        banda.visible = true;
        Cabecalho("QRFichaRegistro", "2", false);
        CamposDaBanda(Parte::Ficha);
    }

    // Has no switch to hide it: the compensation slip is filled for every title.
    void Compensacao() {
        Cabecalho("bandDetalhe", "3", false);
        CamposDaBanda(Parte::Compensacao);
        Sacador("3");
        Poe("txtLinhaDigitavel3", Barras().LinhaDigitavel());
        // Uses the lookup that throws, unlike the text fields: a slip must not go out without its
        // bars.
        print::Element& barras = l_.Componente("imgCodigoBarras3");
        // The pattern has to be in the text before painting, and it stays there for the print hook
        // that repaints the bars. TBoletoSemRegistro has no hook and relies on the painting done
        // here.
        barras.text = Barras().GerarPadraoBarras();
        PintaCodigoBarras(barras);
    }

    TgbTitulo& t_;
    LayoutBoleto& l_;
    TipoLayout tipo_;
    std::string banco_, correspondente_, cip_;
    bool naoRegistrada_ = false;
    TextosBoleto textos_;
    std::vector<std::string> linhas_;
    // Empty until Barras() is first called; released with this object at the end of the fill.
    std::unique_ptr<TgbCobCodBar> barras_;
};

// Throws before anything is written when a caller passes the wrong layout, so the layout is still
// as it was created.
void Confere(const LayoutBoleto& l, TipoLayout esperado) {
    if (l.Tipo != esperado) throw std::logic_error("layout " + NomeLayout(l.Tipo) + " para " + NomeLayout(esperado));
}

}  // namespace

void PreencherBoleto(TgbTitulo& Titulo, LayoutBoleto& Layout) {
    Confere(Layout, TipoLayout::TBoleto);
    Preenchimento(Titulo, Layout).Executa();
}

void PreencherBoletoSemRegistro(TgbTitulo& Titulo, LayoutBoleto& Layout) {
    Confere(Layout, TipoLayout::TBoletoSemRegistro);
    Preenchimento(Titulo, Layout).Executa();
}

void PreencherBoleto104(TgbTitulo& Titulo, LayoutBoleto& Layout) {
    Confere(Layout, TipoLayout::TBoleto104);
    Preenchimento(Titulo, Layout).Executa();
}

void PreencherBoleto021(TgbTitulo& Titulo, LayoutBoleto& Layout) {
    Confere(Layout, TipoLayout::TBoleto021);
    Preenchimento(Titulo, Layout).Executa();
}

// Takes the rules from the layout's own type, so there is nothing to compare and any of the four
// is accepted.
void Preencher(TgbTitulo& Titulo, LayoutBoleto& Layout) { Preenchimento(Titulo, Layout).Executa(); }

}  // namespace bankslips
