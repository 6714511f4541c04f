// The banks whose rules branch on the title: each is the table engine with the branching operations
// of its own, written in the same pieces as the rows.
#include "bankslips/engine/BancoTabela.h"
#include "bankslips/engine/Digitos.h"
#include "bankslips/engine/Formatacao.h"
#include "bankslips/files/Layouts.h"

namespace bankslips {

namespace {

using namespace receitas;

// Aliases that let a recipe read as a list of fields and widths, so the widths can be added up by
// eye: a free field must come to 25 positions, since the other parts of the 44-digit code take 19.
constexpr Membro NN = Membro::NossoNumero, Cart = Membro::Carteira, Ag = Membro::CodigoAgencia,
                 Conta = Membro::NumeroConta, DigConta = Membro::DigitoConta,
                 Ced = Membro::CodigoCedente, DigCed = Membro::DigitoCodigoCedente;

// The one place these classes read the correspondent bank, so 237 and 399 compare the same text.
std::string correspondente(const TgbTitulo& t) { return Aparado(t.Cedente.ContaBancaria.BancoCorrespondente); }

// The free field's length rule of 001: a seven-character convention takes the 17-digit number.
class TgbBanco001 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;
    // Counts the characters as stored, leading zeros included: "0123456" is a seven-character
    // convention, "123456" is not. The check digit, the free field and the slip number all ask
    // this, so they agree on 17 or 11 positions.
    static bool convenio7(const TgbTitulo& t) { return t.Cedente.CodigoConvenio.size() == 7; }

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        return DigitoModulo11(Campo(t.NossoNumero, convenio7(t) ? 17 : 11), 9, false);
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        // 6 + 17 + 2 = 25 positions here and 11 + 4 + 8 + 2 = 25 below. The recipes are static
        // because the title only chooses between them.
        static const Receita com7 = {T("000000"), M(NN, 17), M(Cart, 2)};
        static const Receita outros = {M(NN, 11), M(Ag, 4), M(Ced, 8), M(Cart, 2)};
        return Monta(convenio7(t) ? com7 : outros, t);
    }
    void FormatarBoleto(TgbTitulo& t, TextosBoleto& Textos) override {
        // A copy, because the row is const and serves every object of this bank. Only the number
        // recipe is replaced; formata takes the other texts from the row as they are.
        LinhaBanco linha = this->linha();
        linha.nossoNumero = Receita{M(NN, convenio7(t) ? 17 : 11), DVSeImprime()};
        formata(t, Textos, linha);
    }
};

// The ASBACE key: the free field is the key and its two digits.
class TgbBanco021 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        const std::string nosso = Campo(t.NossoNumero, 8);
        const std::string d1 = DigitoModulo11(nosso, 9, false);
        // The second digit covers the first as well, with weights up to 10. For "00000001": 1 x 2
        // = 2 gives 9, then 9 x 2 + 1 x 3 = 21 has remainder 10 and gives 1, so the result is
        // "91".
        return d1 + DigitoModulo11(nosso + d1, 10, false);
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        // The key is 8 + 11 + 1 + 3 = 23 positions, and its two digits complete the 25. Account
        // and digit are joined and cut to their first 11 characters before Campo sets the width,
        // so an overlong pair loses its end.
        const std::string chave =
            Campo(t.NossoNumero, 8) + Campo((conta.NumeroConta + conta.DigitoConta).substr(0, 11), 11) + "4" + "021";
        return chave + DigitosChaveAsbace(chave);
    }
};

// 033 by the length of the nosso número (and of the payee code in its slip text).
class TgbBanco033 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;
    // Eight characters or more are long. The nosso número and the payee code are tested
    // separately, so a long code may be printed beside a short number.
    static bool longo(const std::string& v) { return v.size() > 7; }

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        return DigitoModulo11(Campo(t.NossoNumero, longo(t.NossoNumero) ? 12 : 7), 9, false);
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        // 1 + 7 + 12 + 1 + 1 + 3 = 25. The short recipe below puts "00000" before its 7 positions,
        // so the check digit and the portfolio stay in the same place.
        static const Receita longa = {T("9"), M(Ced, 7), M(NN, 12), DV(), T("0"), M(Cart, 3)};
        static const Receita curta = {T("9"), M(Ced, 7), T("00000"), M(NN, 7), DV(), T("0"), M(Cart, 3)};
        return Monta(longo(t.NossoNumero) ? longa : curta, t);
    }
    void FormatarBoleto(TgbTitulo& t, TextosBoleto& Textos) override {
        LinhaBanco linha = this->linha();
        linha.agenciaCodigoCedente = Receita{M(Ag, 4), T("/"), M(Ced, longo(t.Cedente.CodigoCedente) ? 9 : 7)};
        // The width must be the one CalcularDigitoNossoNumero uses, or the printed number and its
        // digit would not belong together.
        linha.nossoNumero = Receita{M(NN, longo(t.NossoNumero) ? 12 : 7), T("-"), DV()};
        formata(t, Textos, linha);
    }
};

// 104 interleaves the nosso número with the payee code; a payee code of 7 positions has no digit.
class TgbBanco104 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        const std::string n = Campo(t.NossoNumero, 17);
        // Seven positions either way, 7 or 6 + 1, so the pieces that follow keep their places.
        const std::string c = t.Cedente.Cedente7posicoes ? Campo(t.Cedente.CodigoCedente, 7)
                                                         : Campo(t.Cedente.CodigoCedente, 6) +
                                                               Campo(t.Cedente.DigitoCodigoCedente, 1);
        // The first two positions of the number are moved in between its groups of three. With n =
        // "14123456789012345" the code is followed by "123", "1", "456", "4" and "789012345".
        const std::string campo = c + n.substr(2, 3) + n.substr(0, 1) + n.substr(5, 3) + n.substr(1, 1) + n.substr(8, 9);
        // The digit is taken over the 24 positions built so far and becomes the 25th.
        return campo + DigitoModulo11(campo, 9, false);
    }
    void FormatarBoleto(TgbTitulo& t, TextosBoleto& Textos) override {
        LinhaBanco linha = this->linha();
        linha.agenciaCodigoCedente =
            Receita{M(Ag, 4), T("/"), M(Ced, t.Cedente.Cedente7posicoes ? 7 : 6), T("-"), M(DigCed)};
        formata(t, Textos, linha);
    }

    bool GerarRemessa(TgbCobranca& ACobranca, std::vector<std::string>& Remessa) override {
        // The override does not consult the row's file setting; the layout routine alone decides
        // the result.
        return arquivos::GerarRemessa104(ACobranca, Remessa);
    }
    bool LerRetorno(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno) override {
        return arquivos::LerRetorno104(ACobranca, Retorno);
    }
};

// 341 and 653 share their CNAB400 files; the row gives the code and the name of the messages.
class TgbBancoCnab400 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    bool GerarRemessa(TgbCobranca& ACobranca, std::vector<std::string>& Remessa) override {
        // The row's code and name go along as arguments, which lets one routine serve both banks.
        return arquivos::GerarRemessaCnab400Itau(ACobranca, Remessa, linha().codigo, linha().nome);
    }
    bool LerRetorno(TgbCobranca& ACobranca, const std::vector<std::string>& Retorno) override {
        return arquivos::LerRetornoCnab400Itau(ACobranca, Retorno, linha().codigo, linha().nome);
    }
};

// 237 by its correspondent bank: 320 and 422 take other check-digit inputs, 229, 707 and 422 other
// free fields, and 422 puts the current year in both.
class TgbBanco237 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        // Two positions of the correspondent's branch stand between the portfolio and a 9-position
        // number: 2 + 2 + 9 = 13, the same length as the default's 2 + 11.
        static const Receita c320 = {RegraP({M(Cart, 2), M(Membro::CodigoAgenciaCorrespondente, 2), M(NN, 9)})};
        // Year, 8 positions and the Safra digit take the place of the 11-position number. The free
        // field for 422 holds the same three pieces, so the two recipes must change together.
        static const Receita c422 = {RegraP({M(Cart, 2), AnoAtual(), M(NN, 8), Safra(9, {M(NN, 8)})})};
        static const Receita outros = {RegraP({M(Cart, 2), M(NN, 11)})};
        const std::string corr = correspondente(t);
        // 229 and 707 take the default input here, although their free field is not the default
        // one.
        return Monta(corr == "320" ? c320 : corr == "422" ? c422 : outros, t);
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        // 4 + 2 + 11 + 7 + 1 = 25. This recipe carries the payee code where the other two carry
        // the account.
        static const Receita cedente = {M(Ag, 4), M(Cart, 2), M(NN, 11), M(Ced, 7), T("0")};
        static const Receita c422 = {M(Ag, 4), M(Cart, 2), AnoAtual(), M(NN, 8), Safra(9, {M(NN, 8)}),
                                     M(Conta, 7), T("0")};
        static const Receita conta = {M(Ag, 4), M(Cart, 2), M(NN, 11), M(Conta, 7), T("0")};
        const std::string corr = correspondente(t);
        return Monta(corr == "229" || corr == "707" ? cedente : corr == "422" ? c422 : conta, t);
    }
    void FormatarBoleto(TgbTitulo& t, TextosBoleto& Textos) override {
        LinhaBanco linha = this->linha();
        const std::string corr = correspondente(t);
        // The special rule counts only without a correspondent. A blank correspondent with another
        // rule value goes on to the next branch, as do 229, 320 and 707, because none of them
        // equals "422".
        if (corr.empty() && t.Cedente.ContaBancaria.NossoNumeroRegraPadrao == 1) {
            linha.nossoNumero = Receita{M(Cart, 3), T("/"), Trecho(NN, 1, 4, 4), T("/"), M(NN, 7), T("-"), DV()};
            linha.carteira = Receita{M(Cart, 3)};
            linha.usoBanco = Receita{UsoSeDado(7)};
        } else if (corr != "422") {
            linha.nossoNumero = Receita{M(Cart, 2), T("/"), M(NN, 11), T("-"), DV()};
            linha.carteira = Receita{M(Cart, 2)};
            linha.usoBanco = Receita{UsoInalterado()};
        } else {
            linha.nossoNumero = Receita{M(Cart, 2), T("/"), AnoAtual(), M(NN, 8), Safra(9, {M(NN)}), T("-"), DV()};
            linha.carteira = Receita{M(Cart, 2)};
            // The bank-use text of the account wins, and "CIP130" is printed only when there is
            // none. The lambda captures nothing and reads the title from the context, so it
            // depends on no local of this method.
            linha.usoBanco = Receita{[](const Contexto& c) {
                const std::string uso = Aparado(c.Titulo.Cedente.ContaBancaria.UsoBanco);
                return uso.empty() ? std::string("CIP130") : uso;
            }};
        }
        formata(t, Textos, linha);
    }
};

// 399, registered or not; the registered free field and slip text carry an account part that
// depends on the correspondent 637.
class TgbBanco399 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    // The account part of the free field. Under 637 a one-character digit leaves six positions to
    // the account, 6 + 1 = 7; without 637 the split is 5 + 2 = 7. contaSeparada makes the same
    // choice for the slip, so a change to one belongs in the other.
    static Receita parteConta(const TgbTitulo& t) {
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        if (correspondente(t) == "637")
            return conta.DigitoConta.size() == 1 ? Receita{M(Conta, 6), M(DigConta)} : Receita{M(Conta, 5), M(DigConta)};
        return {M(Conta, 5), M(DigConta, 2)};
    }
    // Under 637, account "123456" with digit "7" gives "123456-7"; without it, account "12345"
    // with digit "67" gives "12345-67".
    static std::string contaSeparada(const TgbTitulo& t) {
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        if (correspondente(t) == "637" && conta.DigitoConta.size() == 1)
            return Campo(conta.NumeroConta, 6) + "-" + conta.DigitoConta;
        return Campo(conta.NumeroConta, 5) + "-" + Campo(conta.DigitoConta, 2);
    }

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        // A registered number is brought to 10 positions and weighted 2 to 7. An unregistered one
        // goes in at its own length with weights 2 to 9.
        if (t.CobrancaRegistrada != 0) return DigitoModulo11(Campo(t.NossoNumero, 10), 7, false);
        return DigitoModulo11(t.NossoNumero, 9, false);
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        if (t.CobrancaRegistrada != 0) {
            // Built on each call, because the account part depends on the title: 10 + 1 + 4 + 7 +
            // 3 = 25 positions. The digit uses the same base 7 and width as the registered branch
            // of CalcularDigitoNossoNumero.
            Receita r = {M(NN, 10), Mod11(7, {M(NN, 10)}), M(Ag, 4)};
            // The temporary recipe lives until the loop ends, so its pieces can be moved out
            // instead of copied.
            for (Peca& p : parteConta(t)) r.push_back(std::move(p));
            r.push_back(T("001"));
            return Monta(r, t);
        }
        const std::string& nosso = t.NossoNumero;
        // The last three characters stay out of the bar code: "1234567890123" leaves "1234567890".
        // The size test keeps the unsigned subtraction from wrapping; three characters or fewer
        // leave nothing.
        const std::string semFinal = nosso.size() > 3 ? nosso.substr(0, nosso.size() - 3) : std::string();
        return Campo(t.Cedente.CodigoCedente, 7) + Campo(semFinal, 13) + Campo(t.DataJuliana, 4) + "2";
    }
    void FormatarBoleto(TgbTitulo& t, TextosBoleto& Textos) override {
        LinhaBanco linha = this->linha();
        // Only this value replaces texts; with another one the slip is printed from the row alone.
        if (t.CobrancaRegistrada == 1) {
            linha.agenciaCodigoCedente =
                Receita{M(Ag, 4), T("/"), [](const Contexto& c) { return contaSeparada(c.Titulo); }};
            linha.nossoNumero = Receita{M(NN, 10), T("-"), DV()};
            linha.usoBanco = Receita{UsoAparado()};
        }
        formata(t, Textos, linha);
    }
};

// 748: K is the payee code, or the account when that is zero; T tells registered collection.
class TgbBanco748 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    static std::string k(const TgbTitulo& t) {
        // The width is set before the comparison, so five zeros is the one form of a zero code to
        // test. The check digit and the free field both call this and therefore use the same
        // value.
        const std::string cedente = Campo(t.Cedente.CodigoCedente, 5);
        return cedente == "00000" ? Campo(t.Cedente.ContaBancaria.NumeroConta, 5) : cedente;
    }

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        // 4 + 2 + 5 + 8 = 19 positions. Branch and post take part, so the same number can have
        // another digit at another branch.
        return DigitoModulo11(Campo(conta.CodigoAgencia, 4) + Campo(conta.PostoAgencia, 2) + k(t) +
                                  Campo(t.NossoNumero, 8),
                              9, false);
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        const TgbContaBancaria& conta = t.Cedente.ContaBancaria;
        // 1 + 1 + 9 + 4 + 2 + 5 + 2 = 24 positions, completed by a digit of their own. The number
        // and its digit are joined before the width is set, since the 9 positions hold both.
        const std::string campo = std::string(t.CobrancaRegistrada == 1 ? "1" : "3") + Campo(t.Carteira, 1) +
                                  Campo(t.NossoNumero + t.DigitoNossoNumero(), 9) + Campo(conta.CodigoAgencia, 4) +
                                  Campo(conta.PostoAgencia, 2) + k(t) + "10";
        return campo + DigitoModulo11(campo, 9, false);
    }
};

// 756: the payee code loses its leading zeros, and the instalment closes the free field left-aligned.
class TgbBanco756 : public TgbBancoTabela {
public:
    using TgbBancoTabela::TgbBancoTabela;

    std::string CalcularDigitoNossoNumero(TgbTitulo& t) override {
        // Code and digit together make the client's 10 positions, 9 + 1, the width the routine
        // weights them at.
        return DigitoModulo11Sicoob(t.Cedente.ContaBancaria.CodigoAgencia,
                                    Campo(t.Cedente.CodigoCedente, 9) + Campo(t.Cedente.DigitoCodigoCedente, 1),
                                    Campo(t.NossoNumero, 7));
    }
    std::string GetCampoLivreCodigoBarra(TgbTitulo& t) override {
        // 1 + 4 + 2 + 6 + 1 + 7 + 1 + 3 = 25. The instalment is filled on the right, so "1"
        // becomes "100".
        static const Receita r = {
            M(Cart, 1), M(Ag, 4), M(Cart, 2),
            [](const Contexto& c) { return Campo(RemoverZerosEsquerda(c.Titulo.Cedente.CodigoCedente), 6); },
            M(DigCed, 1), M(NN, 7), DV(1), Esquerda(Membro::Parcela, 3, '0')};
        return Monta(r, t);
    }
};

template <class Classe>
FabricaBanco fabrica(const LinhaBanco& linha) {
    // The capture refers to the row itself, not to the parameter, so the row must outlive the
    // factory. Each call makes a new object, which the caller owns.
    return [&linha] { return std::unique_ptr<TgbBancoClasse>(new Classe(linha)); };
}

FabricaBanco fabricaDe(const LinhaBanco& linha) {
    const std::string& c = linha.codigo;
    if (c == "001") return fabrica<TgbBanco001>(linha);
    if (c == "021") return fabrica<TgbBanco021>(linha);
    if (c == "033") return fabrica<TgbBanco033>(linha);
    if (c == "104") return fabrica<TgbBanco104>(linha);
    if (c == "237") return fabrica<TgbBanco237>(linha);
    // Two rows share one class; each factory still holds its own row, which keeps the messages
    // apart.
    if (c == "341" || c == "653") return fabrica<TgbBancoCnab400>(linha);
    if (c == "399") return fabrica<TgbBanco399>(linha);
    if (c == "748") return fabrica<TgbBanco748>(linha);
    if (c == "756") return fabrica<TgbBanco756>(linha);
    // A code not listed above needs no class: its row alone describes it.
    return fabrica<TgbBancoTabela>(linha);
}

int cargas = 0;

}  // namespace

void RegistraBancos() {
    // Only the first call gets past this line.
    if (cargas++ > 0) return;
    // The loop must bind to the table's rows by reference, because the factories keep pointing at
    // them. The registered name comes from the code: "341" becomes "TgbBanco341", although its
    // class here is TgbBancoCnab400.
    for (const LinhaBanco& linha : LinhasBancos()) RegistraClasseBanco("TgbBanco" + linha.codigo, fabricaDe(linha));
}

}  // namespace bankslips
