// The rows of the 28 banks. A bank marked "as 212", "as 329" or "as 275" shares only those cells;
// its name, texts and files are its own. Banks whose rules branch keep here what does not branch
// and override the rest in BancosRamificados.cpp.
#include "bankslips/engine/BancoTabela.h"
#include "bankslips/engine/Formatacao.h"

namespace bankslips {

namespace {

using namespace receitas;
using E = TEspecieDocumento;
using A = ArquivosBanco;

// These short names let a row below read like a field layout. M with a width fits the member to it
// through Campo, while M without one takes the member exactly as typed.
constexpr Membro NN = Membro::NossoNumero, Cart = Membro::Carteira, Ag = Membro::CodigoAgencia,
                 DigAg = Membro::DigitoAgencia, Conta = Membro::NumeroConta, DigConta = Membro::DigitoConta,
                 Ced = Membro::CodigoCedente, DigCed = Membro::DigitoCodigoCedente,
                 Conv = Membro::CodigoConvenio;

// Gives "DM" for every title, whatever its document kind, because it reads nothing from the title.
const Receita kDM = {T("DM")};
// A recipe that yields an empty text, which is not the same cell value as the std::nullopt other
// rows carry.
const Receita kVazio = {T("")};
const Receita kUsoAparado = {UsoAparado()};
// Unlike kUsoAparado, this keeps leading and trailing blanks as they were entered.
const Receita kUsoInalterado = {UsoInalterado()};
const Receita kUso7 = {UsoSeDado(7)};

// Banks 212, 224, 246, 604, 643 and 707.
const Receita kDigito212 = {Mod10({M(Ag, 4), M(Cart, 3), M(NN, 10)})};
// 4 + 3 + 7 + 10 and a one-character digit fill the 25 positions of a free field. Changing one
// width means taking the difference from another.
const Receita kLivre212 = {M(Ag, 4), M(Cart, 3), M(Conv, 7), M(NN, 10), DV()};
// Banks 329 and 457.
const Receita kDigito329 = {RegraP({M(Cart, 2), M(NN, 11)})};
// 4 + 2 + 11 + 7 + 1 = 25. The digit is left out: RegraP may return "P", and the bar code holds
// digits only.
const Receita kLivre329 = {M(Ag, 4), M(Cart, 2), M(NN, 11), M(Conta, 7), T("0")};
// Banks 275 and 356.
const Receita kDigito275 = {Mod10({M(NN, 15), M(Ag, 4), M(Conta, 7)})};

// Agency 12, digit 3, payee 4567, digit 8 come out as "0012-3/0004567-8". Both digits are
// unfitted, so an empty one leaves its separator with nothing after it.
const Receita kAgenciaDigitoCedenteW = {M(Ag, 4), T("-"), M(DigAg), T("/"), CedenteW(), T("-"), M(DigCed)};

// Cells are positional: code, name, nosso número digit, free field, agency and payee text, nosso
// número text, carteira text, document kind, bank use, files. Each free field written out here
// adds up to 25 characters when its check digits take one each, so a new row should be counted the
// same way.
std::vector<LinhaBanco> monta() {
    std::vector<LinhaBanco> l;
    // Shares its texts' cells with nobody; the digit and free field branch on the convention's length.
    l.push_back({"001", "Banco do Brasil SA", {}, {},
                 Receita{M(Ag, 4), T("-"), M(DigAg), T("/"), M(Ced, 8), T("-"), M(DigCed)}, std::nullopt,
                 Receita{M(Cart, 2)}, kDM, kUsoAparado, A::Indisponiveis});
    // 4 + 7 + 1 + 7 + 1 + 2 + 3 = 25. The free field takes the account number, while the printed
    // text shows the payee code.
    l.push_back({"004", "BANCO DO NORDESTE", {Mod11(9, {M(NN, 7)})},
                 {M(Ag, 4), M(Conta, 7), M(DigConta, 1), M(NN, 7), DV(1), M(Cart, 2), T("000")},
                 Receita{M(Ag, 4), T("-"), M(DigAg), T("/"), M(Ced, 7), T("-"), M(DigCed)},
                 Receita{M(NN, 7), T("-"), DV()}, Receita{M(Cart, 2)}, kDM, kUsoAparado, A::Indisponiveis});
    // The free field computed for this bank has a second use: TgbTitulo::CodigoBarra also stores
    // it in ChaveASBACE.
    l.push_back({"021", "BANESTES", {}, {}, Receita{M(Ag, 4), T("/"), M(Ced, 11), T("-"), M(DigCed)},
                 Receita{M(NN, 8), T("-"), DV()}, Receita{M(Cart, 2)}, kDM, kUsoAparado, A::Indisponiveis});
    l.push_back({"033", "Santander", {}, {}, std::nullopt, std::nullopt, Receita{M(Cart, 3)}, kDM, kUsoAparado,
                 A::Indisponiveis});
    // 12 + 10 + 2 + 1 = 25, again without the digit, which RegraP may turn into "P" and which
    // therefore appears only in the printed text.
    l.push_back({"094", "Banco FINAXIS", {RegraP({M(Cart, 2), M(NN, 10)})},
                 {M(Ced, 12), M(NN, 10), M(Cart, 2), T("3")}, kAgenciaDigitoCedenteW,
                 Receita{Trecho(NN, 1, 10, 10), T("-"), DV()}, Receita{M(Cart, 2)}, kDM, kUso7, A::Nenhum});
    // Carteira is filled on the right with a blank, so "1" becomes "1 " and not "01". A document
    // kind missing from the table prints as an empty text, because the last argument of Especie is
    // false.
    l.push_back({"104", "Caixa Econ. Federal", {Mod11(9, {M(NN, 17)})}, {}, std::nullopt,
                 Receita{M(NN, 17), T("-"), DV()}, Receita{Esquerda(Cart, 2, ' ')},
                 Receita{Especie({{E::edApoliceSeguro, "AP"}, {E::edCheque, "CH"}, {E::edDuplicataMercantil, "DM"},
                                  {E::edDuplicataMercantialIndicacao, "DMI"}, {E::edDuplicataRural, "DR"},
                                  {E::edDuplicataServico, "DS"}, {E::edDuplicataServicoIndicacao, "DSI"},
                                  {E::edFatura, "FAT"}, {E::edLetraCambio, "LC"}, {E::edMensalidadeEscolar, "ME"},
                                  {E::edNotaCreditoComercial, "NCC"}, {E::edNotaCreditoExportacao, "NCE"},
                                  {E::edNotaCreditoIndustrial, "NCI"}, {E::edNotaCreditoRural, "NCR"},
                                  {E::edNotaDebito, "ND"}, {E::edNotaPromissoria, "NP"},
                                  {E::edNotaPromissoriaRural, "NPR"}, {E::edNotaSeguro, "NS"},
                                  {E::edParcelaConsorcio, "PC"}, {E::edRecibo, "RC"},
                                  {E::edTriplicataMercantil, "TM"}, {E::edTriplicataServico, "TS"}},
                                 false)},
                 kUsoAparado, A::Cnab});
    const Receita textosAgencia212 = {M(Ag, 5), T("/"), M(Ced, 8), M(DigCed)};
    // Agency 1234, digit 5, carteira 112 and number 42 give "12345/112/0000000042-" followed by
    // the check digit. The agency digit is fitted to one character, so an empty one prints as 0
    // and the text keeps its length.
    const Receita textosNosso212 = {M(Ag, 4), M(DigAg, 1), T("/"), M(Cart, 3), T("/"), M(NN, 10), T("-"), DV()};
    l.push_back({"212", " Banco Original S/A", kDigito212, kLivre212, textosAgencia212, textosNosso212,
                 Receita{M(Cart, 3)}, kDM, kUsoAparado, A::Indisponiveis});
    // Shares the calculation of 212 but prints neither the agency digit nor a hyphen before the
    // payee digit, and it widens the payee code to nine.
    l.push_back({"224", "BANCO FIBRA", kDigito212, kLivre212, Receita{M(Ag, 4), T("/"), M(Ced, 9), M(DigCed)},
                 Receita{M(Ag, 4), T("/"), M(Cart, 3), T("/"), M(NN, 10), T("-"), DV()}, Receita{M(Cart, 3)}, kDM,
                 kUsoInalterado, A::Nenhum});
    l.push_back({"237", "BRADESCO S.A.", {}, {}, kAgenciaDigitoCedenteW, std::nullopt, std::nullopt, kDM,
                 std::nullopt, A::Nenhum});
    l.push_back({"246", "ABC do Brasil", kDigito212, kLivre212, textosAgencia212, textosNosso212,
                 Receita{M(Cart, 3)}, kDM, kUsoAparado, A::Indisponiveis});
    // The digit covers 15 characters of the number but the free field holds its last 13. The first
    // two of a full-length number thus count only through the digit, which is printed and not
    // placed in the free field.
    l.push_back({"275", "Banco Real S.A.", kDigito275, {M(Ag, 4), M(Conta, 7), M(DigConta, 1), M(NN, 13)},
                 Receita{M(Ag, 4), T("/"), M(Conta, 7), T("-"), M(DigConta)}, Receita{M(NN, 15), T("-"), DV()},
                 Receita{M(Cart, 1)}, kVazio, kUsoAparado, A::Indisponiveis});
    l.push_back({"329", "QI SCD", kDigito329, kLivre329, Receita{M(Ag, 4), T("/"), CedenteW(), T("-"), M(DigCed)},
                 Receita{Trecho(NN, 1, 11, 11), T("-"), DV()}, Receita{M(Cart, 3)}, kDM, kUso7, A::Nenhum});
    // Two different digits meet here: DV() covers agency, account, carteira and number, while the
    // second Mod10 covers agency and account alone. The widths are 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25.
    l.push_back({"341", "Banco Itaú S.A.", {Mod10({M(Ag, 4), M(Conta, 5), M(Cart, 3), M(NN, 8)})},
                 {M(Cart, 3), M(NN, 8), DV(), M(Ag, 4), M(Conta, 5), Mod10({M(Ag, 4), M(Conta, 5)}), T("000")},
                 Receita{M(Ag, 4), T("/"), M(Ced, 5), T("-"), M(DigCed)},
                 Receita{M(Cart, 3), T("/"), M(NN, 8), T("-"), DV()}, Receita{M(Cart, 3)}, kDM, kUsoAparado, A::Cnab});
    // One piece serves both the free field and the agency text, so the two cannot drift apart. It
    // is not the digit DV() would give, which this row computes by modulo 11 over carteira and six
    // characters of the number.
    const Receita digito347 = {Mod10({M(NN, 13), M(Ag, 4), M(Ced, 7)})};
    // Kinds may share a code: both mercantil kinds give "01" and both serviço kinds "08". Kinds
    // outside the table give an empty text.
    l.push_back({"347", "SUDAMERIS", {Mod11(9, {M(Cart, 2), M(NN, 6)})},
                 {M(Ag, 4), M(Ced, 7), digito347[0], M(NN, 13)},
                 Receita{M(Ag, 4), T("."), M(Ced, 7), T("."), digito347[0]}, Receita{M(NN, 13)},
                 Receita{Esquerda(Cart, 2, ' ')},
                 Receita{Especie({{E::edDuplicataMercantil, "01"}, {E::edDuplicataMercantialIndicacao, "01"},
                                  {E::edDuplicataServico, "08"}, {E::edDuplicataServicoIndicacao, "08"},
                                  {E::edNotaSeguro, "03"}, {E::edRecibo, "05"}},
                                 false)},
                 kUsoAparado, A::Indisponiveis});
    // Three modulo-10 digits differ only in how much of the number they read: 15 characters for
    // the nosso número digit, 13 in the free field, 7 in the agency text. Each width belongs to
    // its own cell and should not be unified.
    l.push_back({"356", "Banco Real ABN AMRO", kDigito275,
                 {M(Ag, 4), M(Conta, 7), Mod10({M(NN, 13), M(Ag, 4), M(Conta, 7)}), M(NN, 13)},
                 Receita{M(Ag, 4), T("/"), M(Conta, 7), T("-"), Mod10({M(NN, 7), M(Ag, 4), M(Conta, 7)})},
                 Receita{M(NN, 7)}, Receita{M(Cart, 2)}, kDM, kUsoAparado, A::Indisponiveis});
    // Registered or not, with its account part: BancosRamificados.cpp.
    l.push_back({"399", "HSBC", {}, {}, std::nullopt, std::nullopt, std::nullopt, kVazio, std::nullopt,
                 A::Indisponiveis});
    // The due date is part of the free field, so changing it changes more than the due-date part
    // of the bar code. The closing digit is taken over "1", the number and the number's own digit.
    // The printed text repeats that calculation, so both copies must change together. Widths: 2 +
    // 6 + 4 + 1 + 10 + 1 + 1 = 25.
    l.push_back({"409", "UNIBANCO", {Mod11(9, {M(NN, 10)})},
                 {T("04"), VencimentoAAMMDD(), M(Ag, 4), M(DigAg, 1), M(NN, 10), DV(),
                  Mod11(9, {T("1"), M(NN, 10), DV()})},
                 Receita{Brancos(Ag, 4), T("-"), M(DigAg, 1), T("/"), M(Ced, 6), T("-"), M(DigCed, 1)},
                 Receita{T("1/"), M(NN, 10), DV(), T("/"), Mod11(9, {T("1"), M(NN, 10), DV()})},
                 Receita{Esquerda(Cart, 3, ' ')}, kDM, kUsoAparado, A::Indisponiveis});
    // 1 + 5 + 8 + 1 + 8 + 1 + 1 = 25. The account number is followed by the payee code's digit,
    // not by DigitoConta.
    l.push_back({"422", "Banco Safra", {Safra(9, {M(NN, 8)})},
                 {T("7"), M(Ag, 5), M(Conta, 8), M(DigCed, 1), M(NN, 8), DV(1), T("2")},
                 Receita{M(Ag, 5), T("/"), M(Ced, 8), T("-"), M(DigCed, 1)}, Receita{M(NN, 8), T("-"), DV()},
                 Receita{M(Cart, 2)}, kDM, kUsoAparado, A::Indisponiveis});
    // The digit reads all four characters of the agency, but the free field has room for three:
    // agency 1234 enters as 234 after the leading zero. Both use the contract members, while the
    // printed text shows the account type and number instead.
    l.push_back({"453", "BANCO RURAL",
                 {Rural({M(Ag, 4), M(Membro::TipoContrato, 2), M(Membro::NumeroContrato, 7),
                         M(Membro::DigitoContrato, 1), M(NN, 7)})},
                 {T("0"), M(Ag, 3), M(Membro::TipoContrato, 2), M(Membro::NumeroContrato, 7),
                  M(Membro::DigitoContrato, 1), M(NN, 7), DV(1), T("000")},
                 Receita{M(Ag, 4), T(" "), M(Membro::TipoConta, 2), T("."), M(Conta, 7), T("-"), M(DigConta)},
                 Receita{M(NN, 7), T("-"), DV()}, Receita{T("CV")}, kDM, Receita{M(Membro::UsoBanco, 10)},
                 A::Indisponiveis});
    // Calculates as 329 does, but prints the carteira before the number: carteira 9 and number 42
    // give "09/00000000042-" and the digit.
    l.push_back({"457", "UY3", kDigito329, kLivre329, kAgenciaDigitoCedenteW,
                 Receita{M(Cart, 2), T("/"), M(NN, 11), T("-"), DV()}, Receita{M(Cart, 2)}, kDM, kUsoInalterado,
                 A::Nenhum});
    // The digit reads only the last eight characters of the number, though the free field carries
    // fourteen. In print the number is filled with blanks where the free field has zeros.
    l.push_back({"479", "Bank Boston", {Mod11(9, {M(NN, 8)})}, {M(Ced, 9), M(NN, 14), DV(), T("8")},
                 Receita{M(Ag), T("/"), M(Ced)}, Receita{Brancos(NN, 14), T("-"), DV()},
                 Receita{Esquerda(Cart, 3, ' ')}, kDM, kUsoAparado, A::Indisponiveis});
    l.push_back({"604", "BANCO INDUSTRIAL DO BRASIL", kDigito212, kLivre212,
                 Receita{M(Ag, 4), M(DigAg, 1), T("/"), M(Ced, 8), M(DigCed, 1)}, textosNosso212,
                 Receita{M(Cart, 3)}, kDM, kUsoAparado, A::Indisponiveis});
    l.push_back({"643", "Banco Pine S/A", kDigito212, kLivre212, Receita{M(Ag, 4), T("/"), M(Ced, 7)},
                 Receita{M(Ag, 4), T("/"), M(Cart, 3), T("/"), M(NN, 10), DV()}, Receita{M(Cart, 3)}, kDM,
                 kUsoInalterado, A::Indisponiveis});
    // 5 + 8 + 8 + 4 = 25, with no check digit inside. CodigoEmpresaBanco is not copied by
    // TgbCedente::Assign, so it has to be set on the very title whose bar code is wanted; an empty
    // one enters as eight zeros.
    l.push_back({"653", "Banco Indusval S. A. - Voiter", {Mod10({M(NN, 8)})},
                 {T("30000"), M(NN, 8), M(Membro::CodigoEmpresaBanco, 8), T("0000")},
                 Receita{M(Ag, 4), T("/"), M(Ced, 9), T("-"), M(DigCed)}, Receita{M(NN, 8)}, Receita{M(Cart, 3)},
                 kDM, kUsoAparado, A::Cnab});
    l.push_back({"707", "DAYCOVAL", kDigito212, kLivre212,
                 Receita{M(Ag, 4), T("-"), M(DigAg), T("/"), M(Ced, 7), T("-"), M(DigCed)},
                 Receita{M(Ag, 4), M(DigAg), T("/"), M(Cart, 3), T("/"), M(NN, 10), T("-"), DV()},
                 Receita{M(Cart, 3)}, kDM, kUsoInalterado, A::Nenhum});
    // Digit and free field use eleven characters of the number, the printed text its last ten.
    // With true as last argument, Especie leaves the incoming text in place for kinds other than
    // these two.
    l.push_back({"745", "CITIBANK", {Mod11Base9({M(NN, 11)})}, {T("3"), M(Cart, 3), M(Conv, 9), M(NN, 11), DV()},
                 Receita{M(Ag, 4), T("/"), M(Conv, 9)}, Receita{M(NN, 10), T("-"), DV()}, std::nullopt,
                 Receita{Especie({{E::edDuplicataMercantil, "DM"}, {E::edDuplicataMercantialIndicacao, "DMI"}}, true)},
                 kUsoAparado, A::Indisponiveis});
    // K and T: BancosRamificados.cpp.
    l.push_back({"748", "SICREDI", {}, {},
                 Receita{M(Ag, 4), T("."), M(Membro::PostoAgencia), T("."), M(Ced, 5)},
                 Receita{Trecho(NN, 1, 2, 2), T("/"), Trecho(NN, 3, 8, 6), T("-"), DV()}, Receita{M(Cart, 3)}, kDM,
                 kUso7, A::Nenhum});
    // Everything before the first hyphen or digit 1-9 is dropped, then the rest is fitted to six:
    // "0012345" becomes "12345" and then "012345". DVSeImprime brings its own hyphen, so without
    // the digit the number ends cleanly.
    l.push_back({"756", "SICOOB", {}, {},
                 Receita{M(Ag, 4), T("/"),
                         [](const Contexto& c) { return Campo(RemoverZerosEsquerda(c.Titulo.Cedente.CodigoCedente), 6); },
                         M(DigCed)},
                 Receita{M(NN, 7), DVSeImprime()}, Receita{M(Cart, 1)}, kDM, kUsoAparado, A::Nenhum});
    return l;
}

}  // namespace

const std::vector<LinhaBanco>& LinhasBancos() {
    // Built once, on the first call, and kept until the program ends, so references to rows stay
    // valid. The rows copy kDM and the other recipes above, which must already be initialised; a
    // call from another file's static initialiser could come too early.
    static const std::vector<LinhaBanco> linhas = monta();
    return linhas;
}

}  // namespace bankslips
