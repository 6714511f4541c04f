// The boleto sheets and the bills-and-taxes sheets of the payment modality form: the entry edit's
// checks, the cut of a bar code or typeable line into the row by the bar-code type's stored layout,
// the field grid (an in-memory copy of the layout's fields and the row's values, written back into
// the row), the bar-code type edits and their look-ups, and the collection bar codes with their four
// blocks. Every cut computes all its pieces before it writes, so a refused or failed cut leaves the
// row as it was.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_CodigoBarras.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <map>
#include <optional>
#include <utility>
#include <sstream>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Extras.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Captions.h"
#include "platform/ui/DBCtrlGrid.h"
#include "platform/ui/Dialogs.h"
#include "shell/DigitosVerificadores.h"
#include "shell/ErroConversao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"
#include "platform/db/Session.h"
#include "shell/ValorBanco.h"
#include "shell/forms/C_PesquisaGlobal.h"

namespace payables {

using F = TF_Titulo_Pagar_Detalhe_Modalidade;

namespace {

// The field grid heads its two columns with their captions, as the layout names them.
class GradeCampoBoleto final : public ui::DBCtrlGrid {
public:
    using ui::DBCtrlGrid::DBCtrlGrid;
    // Takes one heading from each visible control, in the order of the grid's data controls, so
    // that headings and columns stay in step when a control is hidden. A control without a caption
    // is headed by its name.
    std::vector<std::string> Headers() const override {
        std::vector<std::string> h;
        for (ui::Control* c : DataControls())
            if (c->Visible()) h.push_back(ui::captionOf(*c).empty() ? c->Name() : ui::captionOf(*c));
        return h;
    }
};

const char* const kAdvertencia = ".:: Advertência ::.";
// Used for both kinds of entry, because a typeable line is also turned into its bar code and
// checked as one. The "\r" breaks the line in the dialog.
const char* const kDigitoCodigoBarra = "Atenção! Código de Barra Incorreto!\rDígito verificador do Código de Barras não confere!";
const char* const kDigitoArrecadacao = "Atenção! Dígito Verificador não confere!";
const char* const kInformeBanco = "Informe o banco do fornecedor/pagamento para continuar!";

// One boleto sheet: its entry, chooser, labels, type edit and look-up, supplier-bank edit and grid
// value edit; the codes it validates on exit ("contem": a code that occurs in the text, else one of
// the listed codes), whether it checks the supplier bank first and whether it writes the bar code.
struct FolhaBoleto {
    int banco;
    // Needed because bank 237 has two sheets. folhaDoBanco compares it with the form's payment
    // layout and ignores it when it is negative.
    int cnab240;  // bank 237: 1 the "CNAB 240" tab, 0 the older one; -1 any
    const char* aba;
    const char* entrada;
    const char* seletor;
    const char* rotulo;
    const char* tipo;
    const char* pesquisaTipo;
    const char* rotuloTipo;
    const char* bancoForn;
    // Besides naming the value edit, this serves as suffix for the grid, its caption column and
    // the due-date label, as in "grdCampoBoleto_DBEdit157". It must therefore differ from sheet to
    // sheet.
    const char* valorGrade;
    const char* codigos;
    bool contem;
    bool confereBanco;
    // On exit the checked bar code is stored even if the entry was never cut. Santander's is the
    // only row that sets it.
    bool gravaCodigoBarra;
    // Trims the entry just for the test of whether there is anything to cut; the cut itself reads
    // the text as typed.
    bool apara;
    // In SaidaTipoCodBar this decides what happens when the look-up raises: with it the error goes
    // on to the caller, without it the label keeps the caption it had. When nothing is found the
    // caption becomes empty in both cases.
    bool rotuloVazioSemTipo;  // the listed banks empty the type label when nothing is found
};

// Event handlers keep pointers to these rows, and seletorClick compares row addresses, so the
// table must stay in static storage and not be copied. The flags for code containment, the bank
// check and the type label are set together, for banks 41, 422, 637 and 756.
const FolhaBoleto kFolhas[] = {
    {1, -1, "TabDupBancariaBB", "edtCodBarBB", "rgTipoLayoutBB", "lblCodBarBB", "dbtTipoCodBarBB", "psqTipoCodBarBB",
     "lblTipoCodBarBB", "dbtCodBancoFornBB", "dbeCampoBoletoBB", "30, 31", false, false, false, false, false},
    {33, -1, "TabDupBancariaSantander", "edtCodBarSantander", "rgTipoLayoutSantander", "lblCodBarSantander",
     "dbtTipoCodBarSantander", "psqTipoCodBarSantander", "lblTipoCodBarSantander", "dbtCodBancoFornSantander",
     "dbeCampoBoletoSantander", "11, 30, 31", false, false, true, false, false},
    {41, -1, "tabBanrisulTT", "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "lblBanrisulCodBarras",
     "edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra", "LblTipoCodigoBarraBanrisul",
     "edtBanrisulBancoFornecedorTT", "edtBanrisulCampoCodBarraTT", "30, 31", true, true, false, false, true},
    {237, 0, "TabSheet_terceiro", "ed_Codigo_Barra", "rg_Linha_Barra", "lb_Linha_Barra", "dbtTipoCodBar", "psqTipoCodBar",
     "lblTipoCodBar", "edBanco", "dbeCampoBoletoBrd", "31", false, false, false, false, false},
    {237, 1, "TabDupBancariaBradesco", "edtCodBarBradesco", "rgTipoLayoutBradesco", "Label230", "dbtTipoCodBarBradesco",
     "psqTipoCodBarbradesco", "lblTipoCodBarBradesco", "dbtCodBancoFornBradesco", "DBEdit157", "19, 30, 31", false, false,
     false, false, false},
    {341, -1, "TabDupBancariaItau", "edtCodBarItau", "rgTipoLayoutItau", "lblCodBarItau", "dbtTipoCodBarItau",
     "psqTipoCodBarItau", "lblTipoCodBarItau", "dbtCodBancoFornItau", "dbeCampoBoletoItau", "13, 19, 28, 30, 31", false,
     false, false, false, false},
    {356, -1, "TabDupBancariaReal", "edtCodBarReal", "rgTipoLayoutReal", "lblCodBarReal", "dbtTipoCodBarReal",
     "psqTipoCodBarReal", "lblTipoCodBarReal", "dbtCodBancoFornReal", "dbeCampoBoletoReal", "30, 31", false, false, false,
     false, false},
    {399, -1, "TabSheet2", "edtCodBarHSBC", "rgTipoLayoutHSBC", "Label20", "dbtTipoCodBarHSBC", "psqTipoCodBarHSBC",
     "lblTipoCodBarHSBC", "DBEdit13", "dbeCampoBoletoHSBC", "31", false, false, false, false, false},
    {409, -1, "TabDupBancariaUnb", "edtCodBarUnb", "rgTipoLayoutUnb", "lblCodBarUnb", "dbtTipoCodBarUnb", "psqTipoCodBarUnb",
     "lblTipoCodBarUnb", "dbtCodBancoFornUnb", "dbeCampoBoletoUnb", "30, 31", false, false, false, false, false},
    {422, -1, "tabSafraTitulo", "edtSafraCodBarraTT", "rgpSafraTipoLayout", "lblSafraCodBarras", "edtSafraTipoCodBarraTT",
     "btnSafraTipoCodigoBarra", "LblTipoCodigoBarraSafra", "edtSafraBancoFornecedorTT", "edtSafraCampoCodBarraTT",
     "CAB, COB", true, true, false, false, true},
    {637, -1, "tabSofisaTT", "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "lblSofisaCodBarras", "edtSofisaTipoCodBarraTT",
     "btnSofisaTipoCodigoBarra", "LblTipoCodigoBarraSofisa", "edtSofisaBancoFornecedorTT", "edtSofisaCampoCodBarraTT",
     "30, 31", true, true, false, false, true},
    {745, -1, "TabDupBancariaCtb", "edtCodBarCtb", "rgTipoLayoutCtb", "lblCodBarCtb", "dbtTipoCodBarCtb", "psqTipoCodBarCtb",
     "lblTipoCodBarCtb", "dbtCodBancoFornCtb", "dbeCampoBoletouCtb", "081", false, false, false, true, false},
    {756, -1, "TbSDupBancariaSicoob", "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "Label296", "DBEdTipoCodBarSicoob",
     "SpBTipoCodigoBarraSicoob", "LblTipoCodigoBarraSicoob", "DBEdtCodBancoFornSicoob", "DBEdit184", "30, 31", true, true,
     false, false, true},
};

// One bills-and-taxes sheet.
struct FolhaTributos {
    int banco;
    const char* aba;
    const char* seletor;
    const char* codigoBarra;
    // In reading order: index i matches kBlocos[i], and the bar code is put together from the four
    // in this order.
    const char* blocos[4];
    const char* vencimento;
    const char* valor;
    const char* limpaBlocos;  // its button that empties the four blocks
};

// Looked up by bank alone, so a bank can have one row here. Handlers installed by
// InstalaCodigoBarras keep pointers to these rows as well.
const FolhaTributos kTributos[] = {
    {33, "TabContasTributosComCodigoBarrasSantander", "rgTipoLayoutSantanderCtaTriComCodigoBarra",
     "edtCodBarraSantanderCtaTriComCodigoBarra",
     {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
      "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
     "edtDataVencimentoSantanderCtaTriComCodigoBarra", "edtValorSantanderCtaTriComCodigoBarra", "SpeedButton28"},
    {41, "tabBanrisulContasTributosComCodigoBarras", "RdGTipoLayoutTributosBanrisul", "EdtCodBarraBanrisulCtaTriComCodigoBarra",
     {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
      "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
     "edtDataVencimentoBanrisulCtaTriComCodigoBarra", "edtValorBanrisulCtaTriComCodigoBarra",
     "btnBanrisulCodBrrasLimpaLinhaDigitavel"},
    {237, "TabContasTributosComCodigoBarras", "rgTipoLayoutBradescoCtaTriComCodigoBarra",
     "edtCodBarraBradescoCtaTriComCodigoBarra",
     {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
      "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
     "edtDataVencimentoCtaTriComCodigoBarra", "edtValorCtaTriComCodigoBarra", "SpeedButton13"},
    {637, "tabSofisaContasTributosComCodigoBarras", "RdGTipoLayoutTributosSofisa", "EdtCodBarraSofisaCtaTriComCodigoBarra",
     {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra", "EdtLinDig3SofisaCtaTriComCodigoBarra",
      "EdtLinDig4SofisaCtaTriComCodigoBarra"},
     "EdtDataVencimentoSofisaCtaTriComCodigoBarra", "edtValorSofisaCtaTriComCodigoBarra",
     "btnSofisaCodBrrasLimpaLinhaDigitavel"},
    {756, "TbSContasTributosComCodigoBarrasSicoob", "RdGTipoLayoutTributosSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra",
     {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra", "EdtLinDig3SicoobCtaTriComCodigoBarra",
      "EdtLinDig4SicoobCtaTriComCodigoBarra"},
     "EdtDataVencimentoSicoobCtaTriComCodigoBarra", "edtValorSicoobCtaTriComCodigoBarra", "SpeedButton32"},
};

const char* const kBlocos[4] = {"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                                "LINHA_DIGITAVEL_BLOCO4"};

// Clear buttons of the boleto entries: button, entry.
const std::pair<const char*, const char*> kLimpaEntrada[] = {
    {"btnApagaCodBarBB", "edtCodBarBB"},           {"SpeedButton23", "edtCodBarSantander"},
    {"btnBanrisulCodBarraLimpa", "edtBanrisulCodBarraTT"}, {"SpeedButton26", "edtCodBarBradesco"},
    {"btnSafraCodBarraLimpa", "edtSafraCodBarraTT"}, {"btnSofisaCodBarraLimpa", "edtSofisaCodBarraTT"}};

// Decides how a piece of text is treated: valorDoTexto parses these types as numbers, and the cut
// joins several pieces of such a field through the number, not through the raw text.
bool numerico(const data::Field& c) {
    switch (c.DataType()) {
        case data::FieldType::Float:
        case data::FieldType::Currency:
        case data::FieldType::BCD:
        case data::FieldType::SmallInt:
        case data::FieldType::Integer:
        case data::FieldType::LargeInt: return true;
        default: return false;
    }
}

bool ehData(const data::Field& c) {
    return c.DataType() == data::FieldType::Date || c.DataType() == data::FieldType::DateTime;
}

// A text as the column's value (decimal comma for numbers, dd/mm/yyyy for dates); raises a conversion
// error naming the column when the text is no value of its type.
data::Variant valorDoTexto(const data::Field& c, const std::string& texto) {
    // Empty text becomes a null value, so clearing a field in the grid empties the column whatever
    // its type.
    if (texto.empty()) return data::Variant();
    if (numerico(c)) {
        const auto v = data::TryStrToFloat(shell::AparaTexto(texto));
        if (!v) throw shell::ErroConversao("'" + texto + "' não é um valor numérico válido para " + c.FieldName());
        return data::Variant(*v);
    }
    if (ehData(c)) {
        const auto v = data::TryStrToDateTime(shell::AparaTexto(texto));
        if (!v) throw shell::ErroConversao("'" + texto + "' não é uma data válida para " + c.FieldName());
        return data::Variant(*v);
    }
    // Text columns get the piece untrimmed, so the leading zeros and blanks of a code are kept.
    return data::Variant(texto);
}

// An empty code is never a slip. With `contem` the list is handed to NoGrupo as one text;
// otherwise its items are trimmed and must equal the code in full, so "3" does not match "30, 31".
bool ehBoleto(const FolhaBoleto& fo, const std::string& codigo) {
    if (codigo.empty()) return false;
    if (fo.contem) return NoGrupo(codigo, fo.codigos);
    std::istringstream in(fo.codigos);
    std::string c;
    while (std::getline(in, c, ',')) {
        c = shell::AparaTexto(c);
        if (c == codigo) return true;
    }
    return false;
}

// The check routines raise on a character that is not a digit: such a code fails the check.
bool codigoBarraConfere(const std::string& t) {
    // Digits are tested before the check routine sees the text. The length is not tested here:
    // callers compare it themselves or leave it to the routine. The cast to unsigned char is
    // needed because isdigit is undefined for negative values, which accented characters can have.
    try {
        for (char c : t)
            if (!std::isdigit((unsigned char)c)) return false;
        return shell::ValidaCodigoBarrasBoleto(t);
    } catch (const data::ConversionError&) {
        return false;
    }
}

// The counterpart for a typeable line. It proves the line by its own digits only, so callers also
// convert the line and pass it to codigoBarraConfere.
bool linhaConfere(const std::string& t) {
    try {
        for (char c : t)
            if (!std::isdigit((unsigned char)c)) return false;
        return shell::ValidaLinhaDigitavelBoleto(t);
    } catch (const data::ConversionError&) {
        return false;
    }
}

// The typeable line of a 44-digit slip bar code: the free field in three blocks, each followed by its
// modulo-10 digit, then the general check digit, the due factor and the value.
std::string CodigoBarraParaLinhaDigitavel(const std::string& codigo) {
    // Expects 44 digits; a text too short for these positions makes substr throw. The first block
    // is made of digits 1 to 4 and 20 to 24, the other two take ten digits each.
    const std::string c1 = codigo.substr(0, 4) + codigo.substr(19, 5), c2 = codigo.substr(24, 10), c3 = codigo.substr(34, 10);
    auto dv = [](const std::string& campo) { return std::to_string(shell::Modulo10(campo, 10)); };
    // The lengths add up to the 47 of a typeable line: 9 + 1, 10 + 1 and 10 + 1 for the blocks, 1
    // for the general digit, and 14 for factor and value.
    return c1 + dv(c1) + c2 + dv(c2) + c3 + dv(c3) + codigo.substr(4, 1) + codigo.substr(5, 14);
}

// The bar code and the typeable line of an entry that is a whole slip (47 digits on layout kind 1, 44
// on kind 0) whose check digits agree; nothing for anything else.
std::optional<std::pair<std::string, std::string>> boletoCompleto(const std::string& entrada, int tipo) {
    // A line has to pass twice, by its own digits and as the bar code it converts to, before
    // either form is returned. The length must be exact: a 46-digit line or a 45-digit bar code
    // yields nothing, and the cut then stores the pieces alone.
    if (tipo == 1 && entrada.size() == 47 && linhaConfere(entrada)) {
        const std::string codigo = LinhaDigitavelParaCodigoBarra(entrada);
        if (codigoBarraConfere(codigo)) return std::pair{codigo, entrada};
    }
    if (tipo == 0 && entrada.size() == 44 && codigoBarraConfere(entrada))
        return std::pair{entrada, CodigoBarraParaLinhaDigitavel(entrada)};
    return std::nullopt;
}

void erro(const std::string& texto) { ui::MessageDlg(texto, ui::mtError, {ui::mbOK}); }

// Ends a refused exit: the focus is sent back to the control and Abort unwinds the event. It never
// returns, so the code behind a call can rely on the check having passed.
[[noreturn]] void paraNoControle(ui::Control* c) {
    focaSePuder(c);
    ui::Abort();
}

// Finds the sheet from the row's bank and, for bank 237, from the payment layout. Null means that
// the bank has no slip sheet, and each caller has to allow for it.
const FolhaBoleto* folhaDoBanco(F& f) {
    const int banco = f.BancoModalidade();
    const int cnab = f.leiaute_pagfor == "CNAB 240" ? 1 : 0;
    for (const FolhaBoleto& fo : kFolhas)
        if (fo.banco == banco && (fo.cnab240 < 0 || fo.cnab240 == cnab)) return &fo;
    return nullptr;
}

// Finds the sheet from a control's name instead of the bank, so the event of an edit is always
// handled with the sheet it lies on, even when another bank is selected.
const FolhaBoleto* folhaDoControle(const std::string& nome) {
    for (const FolhaBoleto& fo : kFolhas)
        if (nome == fo.entrada || nome == fo.tipo || nome == fo.pesquisaTipo || nome == fo.seletor || nome == fo.bancoForn)
            return &fo;
    return nullptr;
}

const FolhaTributos* tributosDoBanco(int banco) {
    for (const FolhaTributos& t : kTributos)
        if (t.banco == banco) return &t;
    return nullptr;
}

// A title without an issue date gives 0. The collection check then has no lower limit to apply,
// and vencimentoDoFator falls back on the newer cycle.
double dataEmissaoTitulo(F& f) {
    data::Field& d = f.Titulo("DATA_EMISSAO");
    return d.IsNull() ? 0 : d.AsDateTime().serial;
}

// The due date of a collection code (0 when it has none valid and not before the title's issue).
double vencimentoArrecadacao(F& f, const std::string& codigo) {
    // A '6' as second digit moves the date four places to the right. The eight digits are read as
    // year, month and day: "20250310" becomes 10/03/2025.
    const std::size_t inicio = codigo.size() > 1 && codigo[1] == '6' ? 23 : 19;
    if (codigo.size() < inicio + 8) return 0;
    const std::string t = codigo.substr(inicio, 8);
    for (char c : t)
        if (!std::isdigit((unsigned char)c)) return 0;
    // These places need not hold a date at all, so digits that form none, such as a month 13,
    // count as no due date and raise no error.
    const auto d = data::TryStrToDateTime(t.substr(6, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 4));
    if (!d) return 0;
    if (d->serial < dataEmissaoTitulo(f)) return 0;
    return d->serial;
}

// The slip's due date from its four-digit due factor: days from 07/10/1997 until the factor reached
// 9999 on 21/02/2025, then again from 1000 on 22/02/2025. A factor read in both cycles is the date of
// the cycle nearer the title's issue date. 0 when the factor is empty, zero or no number.
double vencimentoDoFator(F& f, const std::string& fator) {
    // Factor 1100 is 11/10/2000 in the first cycle and 02/06/2025 in the second. For a title
    // issued on 10/05/2025 the second lies 23 days away and the first more than 24 years, so the
    // second is taken.
    const auto n = data::TryStrToFloat(shell::AparaTexto(fator));
    if (!n || *n < 1 || *n > 9999) return 0;
    const double primeiro = data::EncodeDate(1997, 10, 7).serial + *n;
    // The second cycle starts at 1000, so a lower factor can only belong to the first.
    if (*n < 1000) return primeiro;
    const double segundo = data::EncodeDate(2025, 2, 22).serial + (*n - 1000);
    const double emissao = dataEmissaoTitulo(f);
    if (emissao <= 0) return segundo;
    // An exact tie goes to the newer cycle.
    return std::abs(segundo - emissao) <= std::abs(primeiro - emissao) ? segundo : primeiro;
}

// The third digit of a collection code selects the modulus of its check digits: 10 for '6' and
// '7', 11 for anything else and for a code too short to have one. The same routine,
// shell::Modulo10, is called with either.
int moduloDe(const std::string& codigo) { return codigo.size() > 2 && (codigo[2] == '6' || codigo[2] == '7') ? 10 : 11; }

// Anything but a digit reads as 0, so a stray character is compared as 0 and does not raise.
int digitoLido(char c) { return std::isdigit((unsigned char)c) ? c - '0' : 0; }

}  // namespace

// Lets other units ask whether a code of the current bank is paid by slip, with the same lists the
// entry's exit check uses. False when the bank has no slip sheet.
bool PagaBoleto(F& f, const std::string& codigo) {
    const FolhaBoleto* fo = folhaDoBanco(f);
    return fo && ehBoleto(*fo, codigo);
}

// --- conversions ---

std::string LinhaDigitavelParaCodigoBarra(const std::string& linha) {
    // Positions are counted from 1 and include both ends, as in the printed line. A part beyond
    // the end is empty, so a short line gives a short code, which is left to the caller's check to
    // refuse.
    auto parte = [&](std::size_t de, std::size_t ate) {
        return de - 1 < linha.size() ? linha.substr(de - 1, ate - de + 1) : std::string();
    };
    // Leaves out positions 10, 21 and 32, the digits of the three blocks, and moves the general
    // digit (33) with the factor and value (34 to 47) in front of the free field. The parts add up
    // to 3 + 1 + 1 + 14 + 5 + 10 + 10 = 44.
    return parte(1, 3) + parte(4, 4) + parte(33, 33) + parte(34, 47) + parte(5, 9) + parte(11, 20) + parte(22, 31);
}

// Splits a collection bar code into its four blocks, value and due date. It either returns a code
// whose check digit agrees or shows a message and aborts, so callers can write the result to the
// row without testing it again.
TCodBarFEBRABAN DecompoeCodigoBarraArrecadacao(F& f, const std::string& codigo) {
    TCodBarFEBRABAN r;
    if (codigo.size() > 44) {
        erro("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
        ui::Abort();
    }
    // Unlike the helper of the slip conversion, this one takes a start counted from 0 and a
    // length.
    auto parte = [&](std::size_t de, std::size_t tam) { return de < codigo.size() ? codigo.substr(de, tam) : std::string(); };
    r.codigoBarra = codigo;
    r.linhaDigitavelBloco1 = parte(0, 11);
    r.linhaDigitavelBloco2 = parte(11, 11);
    r.linhaDigitavelBloco3 = parte(22, 11);
    r.linhaDigitavelBloco4 = parte(33, 11);
    const std::string valor = parte(4, 11);
    bool digitos = !valor.empty();
    for (char c : valor) digitos = digitos && std::isdigit((unsigned char)c);
    // The eleven digits from index 4 are cents: "00000012345" gives 123.45. If one of them is no
    // digit the value is 0.
    r.Valor = digitos ? std::stod(valor) / 100 : 0;
    r.DataVencimento = vencimentoArrecadacao(f, codigo);
    const int modulo = moduloDe(codigo);
    if (!shell::ValidaCodigoBarrasArrecadacao(codigo)) {
        erro(kDigitoArrecadacao);
        ui::Abort();
    }
    // Done last, because the digits must be worked out from the bare blocks. Each block grows from
    // 11 to 12 characters, so the four together make the 48 of the typeable line.
    for (std::string* b : {&r.linhaDigitavelBloco1, &r.linhaDigitavelBloco2, &r.linhaDigitavelBloco3, &r.linhaDigitavelBloco4})
        *b += std::to_string(shell::Modulo10(*b, modulo));
    return r;
}

// Looks for a date only in a whole code of 44 digits; a partly typed one counts as having none,
// which leaves the due date open to the clerk.
bool CodigoBarraTemVencimento(F& f, const std::string& codigo) {
    return codigo.size() == 44 && vencimentoArrecadacao(f, codigo) > 0;
}

// Opens either the bar code or the four blocks for typing, never both, since each is worked out
// from the other. The due date is locked when the stored code carries one, and the value is always
// locked because it comes from the code. Banks without a bills sheet are left alone.
void HabilitaLayoutContasTributos(F& f, const std::string& tipo) {
    const FolhaTributos* t = tributosDoBanco(f.BancoModalidade());
    if (!t) return;
    const bool barra = tipo == "B";
    f.Controle(t->codigoBarra)->ReadOnly = !barra;
    for (const char* b : t->blocos) f.Controle(b)->ReadOnly = barra;
    f.Controle(t->vencimento)->ReadOnly = CodigoBarraTemVencimento(f, f.Texto("CODIGO_BARRA_BOLETO"));
    f.Controle(t->valor)->ReadOnly = true;
}

// --- the field grid ---

namespace {

std::string rotuloVencimento(const FolhaBoleto& fo) { return std::string("lblVencimentoBoleto_") + fo.valorGrade; }

// The factor alone tells the clerk nothing: the sheet shows the date it stands for beside the grid,
// whether the slip came as a bar code or as a typeable line. Shown only; the row keeps the factor.
void mostraVencimento(F& f, const FolhaBoleto& fo) {
    // A table that is closed or has no FATOR_VENCIMENTO column gives 0, which empties the label so
    // that no date of an earlier slip stays on the sheet.
    const double vencimento = f.MainTable && f.MainTable->Active() && f.MainTable->FindField("FATOR_VENCIMENTO")
                                  ? vencimentoDoFator(f, f.Texto("FATOR_VENCIMENTO"))
                                  : 0;
    f.Controle(rotuloVencimento(fo))
        ->SetCaption(vencimento > 0 ? "Data de Vencimento: " + data::FormatDateTime("dd/mm/yyyy", data::DateTime{vencimento}) : "");
}

}  // namespace

// Rebuilds the grid from the stored layout and the current row. It is called after each cut, on a
// change of bar-code type or layout kind, and by the "grid" step of the bank tables. It only reads
// the row; SetaValorCampoBoleto carries values the other way.
void F::MontaGridBoleto() {
    const FolhaBoleto* fo = folhaDoBanco(*this);
    if (!fo) return;
    struct Vencimento {
        F& f;
        const FolhaBoleto& fo;
        // The destructor refreshes the due-date label on every way out, the early returns and a
        // failed query included. It must swallow errors, because an exception leaving a destructor
        // ends the program.
        ~Vencimento() {
            try {
                mostraVencimento(f, fo);
            } catch (...) {
                // A factor that is no date shows none.
            }
        }
    } vencimento{*this, *fo};
    // Without a type there is no layout to show. The return comes before the close, so the grid
    // keeps its present rows.
    if (Vazio("ID_TIPO_CODBAR")) return;
    const int tipo = C<ui::RadioGroup>(fo->seletor)->ItemIndex();
    // The fields come in the order the bar code carries them, whichever kind was typed, so that a
    // typeable line shows the slip's value among the five rows as a bar code does.
    const db::ResultSet campos = shell::BancoDados().query(
        "SELECT /*PRG #6018 */ C.DESCRICAO, C.NOME_CAMPO\n"
        "  FROM KORVA_FIN.V_CONFIG_BOLETO C\n"
        " WHERE NVL(C.ID_TIPO_CODBAR, 0) = :ID_TIPO_CODBAR\n"
        "   AND C.TIPO = :TIPO\n"
        " GROUP BY C.DESCRICAO, C.NOME_CAMPO\n"
        " ORDER BY NVL((SELECT MIN(B.POSICAO) FROM KORVA_FIN.V_CONFIG_BOLETO B\n"
        "               WHERE NVL(B.ID_TIPO_CODBAR, 0) = :ID_TIPO_CODBAR AND B.TIPO = 0 AND B.NOME_CAMPO = C.NOME_CAMPO),\n"
        "              MIN(C.ORDEM)), MIN(C.ORDEM)",
        {{"ID_TIPO_CODBAR", db::Value(Numero("ID_TIPO_CODBAR"))}, {"TIPO", db::Value(tipo)}});
    ExtrasModalidade& x = payables::Extras(*this);
    // Closed before the test for an empty layout, so a type without fields leaves an empty grid
    // and not the rows of the previous type.
    Q_Grid.Close();
    if (campos.empty()) return;
    // The columns are defined once; later builds reuse them.
    if (Q_Grid.FieldDefs().empty()) {
        Q_Grid.AddFieldDef("DESCRICAO_CAMPO", data::FieldType::String, 100);
        Q_Grid.AddFieldDef("VALOR_CAMPO", data::FieldType::String, 100);
        Q_Grid.AddFieldDef("NOME_CAMPO", data::FieldType::String, 30);
    }
    // While this is set, the BeforeInsert handler lets the appends through and
    // SetaValorCampoBoleto returns at once. Without it the inserts would be aborted, and the
    // scroll events fired during the build would write half-filled rows back into the payment.
    x.montandoGrade = true;
    try {
        Q_Grid.Open();
        // The grouping in the query gives one grid row for a field even when the layout cuts it
        // from several places.
        for (const auto& linha : campos.rows) {
            const std::string nome = linha[1].isNull() ? "" : linha[1].asString();
            std::string valor = " ";
            if (!nome.empty() && MainTable->FindField(nome)) {
                data::Field& c = Campo(nome);
                // A null amount is shown as 0 and trailing zeros are dropped, so 150.00 appears as
                // 150. Other types show their text, or a single blank when empty.
                if (c.DataType() == data::FieldType::Float || c.DataType() == data::FieldType::BCD ||
                    c.DataType() == data::FieldType::Currency)
                    valor = data::FormatFloat("0.##", c.IsNull() ? 0 : c.AsFloat());
                else if (!c.IsNull() && !c.AsString().empty())
                    valor = c.AsString();
            }
            Q_Grid.Append();
            Q_Grid.FieldByName("DESCRICAO_CAMPO").SetAsString(linha[0].isNull() ? "" : linha[0].asString());
            Q_Grid.FieldByName("VALOR_CAMPO").SetAsString(valor);
            Q_Grid.FieldByName("NOME_CAMPO").SetAsString(nome);
            Q_Grid.Post();
        }
        Q_Grid.First();
    } catch (...) {
        // Must be reset before the error goes on; left set, it would keep write-back switched off
        // and let the clerk insert rows.
        x.montandoGrade = false;
        throw;
    }
    x.montandoGrade = false;
}

void F::SetaValorCampoBoleto(bool todosCampos) {
    if (!MainTable || !Editando() || !Q_Grid.Active() || Q_Grid.IsEmpty()) return;
    ExtrasModalidade& x = payables::Extras(*this);
    if (x.montandoGrade) return;
    // The Post and the moves below fire the scroll handlers, which call this method again; the
    // flag makes those inner calls return.
    x.montandoGrade = true;
    auto escreve = [this] {
        const std::string nome = Q_Grid.FieldByName("NOME_CAMPO").AsString();
        // Lines whose field name is empty or no column of the row are shown but never stored.
        if (nome.empty() || !MainTable->FindField(nome)) return;
        data::Field& c = Campo(nome);
        c.SetValue(valorDoTexto(c, Q_Grid.FieldByName("VALOR_CAMPO").AsString()));
    };
    try {
        // A value still being typed is posted first, so that the text read below is the new one.
        if (Q_Grid.State() != data::DataSetState::Browse) Q_Grid.Post();
        if (todosCampos) {
            Q_Grid.First();
            while (!Q_Grid.Eof()) {
                escreve();
                Q_Grid.Next();
            }
        } else {
            escreve();
        }
    } catch (...) {
        x.montandoGrade = false;
        throw;
    }
    x.montandoGrade = false;
}

// --- the cut ---

void F::SetarCodBarraBoleto() {
    // Cuts the entry into the row by the stored layout: read the layout, check the length, work
    // out all pieces, write them, then store the whole slip. Steps up to the writing loop change
    // nothing in the row, so a refusal at any of them needs no undoing.
    const FolhaBoleto* fo = folhaDoBanco(*this);
    if (!fo) return;
    const std::string entrada = C<ui::Edit>(fo->entrada)->Text();
    // A lone "!" is treated as an empty entry.
    if (entrada.empty() || entrada == "!") return;
    // Rebuilds the grid on every way out from here on, including an aborted cut, so that it shows
    // what the row really holds. Errors stop here, since they may not leave a destructor.
    struct Grade {
        F& f;
        ~Grade() {
            try {
                f.MontaGridBoleto();
            } catch (...) {
                // The grid is rebuilt from the row whatever the cut did; its own failure waits for the next build.
            }
        }
    } grade{*this};
    const int tipo = C<ui::RadioGroup>(fo->seletor)->ItemIndex();
    const db::ResultSet leiaute = shell::BancoDados().query(
        "SELECT /*PRG #6018 */ C.*\n"
        "  FROM KORVA_FIN.V_CONFIG_BOLETO C\n"
        " WHERE C.ID_TIPO_CODBAR = :ID_TIPO_CODBAR\n"
        "   AND C.TIPO = :TIPO\n"
        " ORDER BY C.ORDEM",
        {{"ID_TIPO_CODBAR", db::Value(Numero("ID_TIPO_CODBAR"))}, {"TIPO", db::Value(tipo)}});
    // With no layout for this type and kind, or a row not being edited, nothing is written and no
    // message appears.
    if (leiaute.empty() || !Editando()) return;
    // The last position the layout uses: the least length a code must have to be cut by it.
    int maxima = 0;
    // A piece at position 34 with length 11 reaches 34 + 11 - 1 = 44. The furthest end of all
    // pieces is the least length accepted; a longer entry passes, and what lies beyond is not cut.
    for (std::size_t i = 0; i < leiaute.rows.size(); ++i)
        maxima = std::max(maxima, int(leiaute.at(i, "POSICAO").asDouble() + leiaute.at(i, "TAMANHO").asDouble()) - 1);
    if (int(entrada.size()) < maxima) {
        erro("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse banco!\r"
             "Existem campos parametrizados que vão até a posição " + std::to_string(maxima) +
             " e o código de barras informado possui apenas " + std::to_string(entrada.size()) + " posições.");
        ui::Abort();
    }
    // Every piece first, in ORDEM order; the row is written only when all of them are values.
    std::vector<std::string> ordem;
    // `textos` keeps each field's raw text for joining later pieces, `valores` the converted
    // value. A map sorts by name, so `ordem` holds the sequence in which the layout first mentions
    // the fields.
    std::map<std::string, std::string> textos;
    std::map<std::string, data::Variant> valores;
    for (std::size_t i = 0; i < leiaute.rows.size(); ++i) {
        const std::string nome = leiaute.at(i, "NOME_CAMPO").asString();
        const int posicao = int(leiaute.at(i, "POSICAO").asDouble());
        const int tamanho = int(leiaute.at(i, "TAMANHO").asDouble());
        // POSICAO counts from 1. A position outside the entry or a negative length gives an empty
        // piece, which becomes null for most fields.
        const std::string peca =
            posicao >= 1 && std::size_t(posicao - 1) < entrada.size() ? entrada.substr(std::size_t(posicao - 1), std::size_t(std::max(tamanho, 0))) : "";
        data::Field& c = Campo(nome);
        if (!valores.count(nome)) {
            ordem.push_back(nome);
            if (nome == "VALOR_DOCUMENTO") {
                const auto n = data::TryStrToFloat(peca);
                if (!n) throw shell::ErroConversao("'" + peca + "' não é um valor numérico válido para " + nome);
                // The document's value is printed in cents: the piece "0000015050" is stored as
                // 150.50.
                valores[nome] = data::Variant(*n / 100);
                textos[nome] = data::FormatFloat("0.##", *n / 100);
            } else {
                valores[nome] = valorDoTexto(c, peca);
                textos[nome] = peca;
            }
        } else {
            // A field the layout names again gets the new piece added behind what it has. For a
            // number the earlier part is the formatted number, without leading zeros: "0012" then
            // "34" gives "12" + "34", stored as 1234. A text column keeps the zeros and gets
            // "001234".
            const std::string antes = numerico(c) ? data::FormatFloat("0.##", valores[nome].IsNull() ? 0 : valores[nome].AsFloat())
                                                  : textos[nome];
            textos[nome] = antes + peca;
            valores[nome] = valorDoTexto(c, textos[nome]);
        }
    }
    // Every conversion has succeeded by now, so no piece can fail for its format once the first
    // field is written.
    for (const std::string& nome : ordem) Campo(nome).SetValue(valores[nome]);
    // The slip itself goes with its pieces: a whole bar code or typeable line whose check digits agree
    // is kept in both forms, so that the payment file and a later reading see the slip the clerk read.
    if (const auto slip = boletoCompleto(entrada, tipo)) {
        // Written after the pieces, so if the layout also maps one of these two columns, the whole
        // slip prevails over the piece.
        Atribui("CODIGO_BARRA_BOLETO", slip->first);
        Atribui("LINHA_DIGITAVEL_BOLETO", slip->second);
    }
}

// --- event families ---

namespace {

// Starts the cut when there is something to cut. Key code 13 calls it for both kinds of entry, and
// leaving the entry calls it for a typeable line.
void entradaEnter(F& f, const FolhaBoleto& fo) {
    auto* e = f.C<ui::Edit>(fo.entrada);
    std::string t = e->Text();
    if (fo.apara) t = shell::AparaTexto(t);
    if (!t.empty() && t != "!") f.SetarCodBarraBoleto();
}

// Checks the entry when it is left. Each refusal shows its message, puts the focus back and
// aborts, so nothing behind it runs. The order matters: bank first, then length, then check
// digits, so the clerk is told of the simplest cause.
void entradaExit(F& f, const FolhaBoleto& fo) {
    auto* e = f.C<ui::Edit>(fo.entrada);
    const std::string entrada = e->Text();
    // An empty entry asks for no bank, so the clerk can pass through the sheet without being
    // stopped.
    if (fo.confereBanco && shell::AparaTexto(f.C<ui::Control>(fo.bancoForn)->Text()).empty() && !shell::AparaTexto(entrada).empty()) {
        ui::MessageDlgCaption(kAdvertencia, kInformeBanco, ui::mtWarning, {ui::mbOK});
        paraNoControle(f.Controle(fo.bancoForn));
    }
    const int tipo = f.C<ui::RadioGroup>(fo.seletor)->ItemIndex();
    // Digits are checked only when the payment code is one the sheet pays by slip; with another
    // code the entry may hold anything.
    if (ehBoleto(fo, f.Codigo()) && !entrada.empty()) {
        if (tipo == 1) {
            // Stops at 48 and above only. A line shorter than 47 goes on to the digit checks
            // below.
            if (entrada.size() >= 48) {
                erro("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
                paraNoControle(e);
            }
            if (!linhaConfere(entrada)) {
                erro("Atenção! Linha Digitável Incorreta!\rDac´s da Linha Digitável não conferem!");
                paraNoControle(e);
            }
            // The field digits leave the due factor and the value unchecked: the bar code's general
            // digit covers them.
            if (!codigoBarraConfere(LinhaDigitavelParaCodigoBarra(entrada))) {
                erro(kDigitoCodigoBarra);
                paraNoControle(e);
            }
        } else {
            if (entrada.size() > 44) {
                erro("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
                paraNoControle(e);
            }
            if (!codigoBarraConfere(entrada)) {
                erro(kDigitoCodigoBarra);
                paraNoControle(e);
            }
        }
        // The bar-code form is stored whichever kind was typed, so the column never receives a
        // typeable line.
        if (fo.gravaCodigoBarra) f.Atribui("CODIGO_BARRA_BOLETO", tipo == 1 ? LinhaDigitavelParaCodigoBarra(entrada) : entrada);
    }
    // A typeable line is cut on leaving the entry, even where the code was not subject to the
    // checks. A bar code is checked on exit but cut only by the key handler.
    if (tipo == 1) entradaEnter(f, fo);
}

// Renames the entry, clears what the other kind left in the row, and only then rebuilds the grid,
// which must be read from the cleared row and with the layout of the new kind.
void seletorClick(F& f, const FolhaBoleto& fo) {
    auto* g = f.C<ui::RadioGroup>(fo.seletor);
    const int i = g->ItemIndex();
    // With no choice made the index is -1 and the label keeps its text.
    if (i >= 0 && i < int(g->Items.size())) f.Controle(fo.rotulo)->SetCaption(g->Items[std::size_t(i)]);
    // The clerk switching between bar code and typeable line starts the slip again: what the other
    // kind cut into the row goes with its entry, so that only what is shown is stored. The show's own
    // reset of the chooser keeps the stored slip.
    if (!Extras(f).repondoLeiautes && folhaDoBanco(f) == &fo) f.LimpaFormaAnterior();
    // The older Bradesco sheet looks its supplier bank up again, on its own tab only.
    if (fo.banco == 237 && fo.cnab240 == 0 && folhaDoBanco(f) == &fo && !f.Vazio("CODIGO_BANCO_FORNECEDOR")) {
        // This path leaves at once, so the rebuild at the end of the method is not reached from
        // here.
        f.Encaixes.edBancoExit();
        return;
    }
    f.MontaGridBoleto();
}

void pesquisaTipoClick(F& f, const FolhaBoleto& fo) {
    focaSePuder(f.Controle(fo.tipo));
    if (f.Vazio("CODIGO_BANCO_FORNECEDOR")) {
        // Needs the supplier's bank and lets SaidaTipoCodBar give the warning once. If the type
        // edit has the focus, moving it to the bank edit already fires that routine as the exit
        // event. It is called directly only when the focus did not move or was never on the type
        // edit.
        if (f.Controle(fo.tipo)->Focused()) {
            focaSePuder(f.Controle(fo.bancoForn));
            if (!f.Controle(fo.bancoForn)->Focused()) SaidaTipoCodBar(f, fo.tipo);
        } else {
            SaidaTipoCodBar(f, fo.tipo);
        }
        return;
    }
    if (!shell::forms::F_PesquisaGlobal) return;
    auto& p = *shell::forms::F_PesquisaGlobal;
    p.Query.SQL().SetText(
        "SELECT /*PRG #6018 */ DESCRICAO \"Descrição\", ID_TIPO_CODBAR \"Código\"\n"
        "  FROM KORVA_FIN.TIPO_CODBAR\n"
        " WHERE CODIGO_BANCO = :CODIGO_BANCO\n"
        "   AND descricao    like :wordsearch ");
    // Offers only the types of the supplier's bank, the same limit SaidaTipoCodBar applies when it
    // looks up the description.
    p.Query.ParamByName("CODIGO_BANCO").SetAsFloat(f.Numero("CODIGO_BANCO_FORNECEDOR"));
    p.WordSearch = true;
    // Returns the second column of the query, the type's number, not its description.
    p.ResultField = 2;
    const data::Variant r = p.Open();
    // A null result leaves the row's type as it was.
    if (r.IsNull()) return;
    f.AtribuiNumero("ID_TIPO_CODBAR", r.AsFloat());
    // Setting the field does not fire the edit's exit event, so the label and the grid are
    // refreshed by this call.
    SaidaTipoCodBar(f, fo.tipo);
}

void tipoKeyDown(F& f, const FolhaBoleto& fo, int key) {
    // Key code 114 stands in for a click on the look-up button, except at bank 756.
    if (key != 114 || fo.banco == 756) return;
    auto* b = f.Controle(fo.pesquisaTipo);
    bool pode = b->Enabled();
    // What permits the shortcut differs by bank: the type edit being enabled at bank 1, the button
    // being visible at 41, 422 and 637, and the button being enabled at the others.
    if (fo.banco == 1) pode = f.Controle(fo.tipo)->Enabled();
    if (fo.banco == 41 || fo.banco == 422 || fo.banco == 637) pode = b->Visible();
    if (pode) b->Click();
}

// --- collection sheets ---

void codigoBarraTributosExit(F& f, const FolhaTributos& t) {
    const std::string codigo = f.Controle(t.codigoBarra)->Text();
    if (codigo.empty()) return;
    // Decomposed before the edit state is looked at, so a code that fails its check is refused on
    // a row that is merely being viewed, too.
    const TCodBarFEBRABAN r = DecompoeCodigoBarraArrecadacao(f, codigo);
    if (!f.Editando()) return;
    // Written only when the code carries a date; otherwise the date the clerk has entered stays.
    if (r.DataVencimento > 0) f.Campo("DATA_VENCIMENTO_BOLETO").SetAsDateTime(data::DateTime{r.DataVencimento});
    const std::string blocos[4] = {r.linhaDigitavelBloco1, r.linhaDigitavelBloco2, r.linhaDigitavelBloco3,
                                   r.linhaDigitavelBloco4};
    for (int i = 0; i < 4; ++i) f.Atribui(kBlocos[i], blocos[i]);
    f.Atribui("LINHA_DIGITAVEL_BOLETO", blocos[0] + blocos[1] + blocos[2] + blocos[3]);
    f.Atribui("CODIGO_BARRA_BOLETO", codigo);
    // Keeps the payment's value from before the first code. Later codes find it already set and do
    // not replace it with a value that came from a bill.
    if (!f.valorAntesDaConta) f.valorAntesDaConta = f.Campo("VALOR").Value();
    f.AtribuiNumero("VALOR", r.Valor);
    if (t.banco == 33) f.AtribuiNumero("VALOR_DOCUMENTO", r.Valor);
    // A date read from the code is locked; without one the field is opened for typing.
    f.Controle(t.vencimento)->ReadOnly = r.DataVencimento > 0;
}

// Checks one block when it is left and, once all four are complete, builds the bar code and passes
// it on. It works for the typeable kind only, because with the bar-code kind the blocks are filled
// by codigoBarraTributosExit and are not typed.
void blocoExit(F& f, const FolhaTributos& t, int bloco) {
    if (f.C<ui::RadioGroup>(t.seletor)->ItemIndex() != 1) return;
    auto* e = f.Controle(t.blocos[bloco]);
    const std::string texto = e->Text();
    if (texto.empty()) return;
    if (texto.size() != 12) {
        ui::MessageDlg("Atenção! O Bloco da Linha digitável deverá conter 12 dígitos. Por favor verifique.", ui::mtWarning,
                       {ui::mbOK});
        paraNoControle(e);
    }
    // The first block is needed whichever block is left, because its third digit selects the
    // modulus for all of them.
    const std::string primeiro = f.Controle(t.blocos[0])->Text();
    if (primeiro.size() < 12) {
        ui::MessageDlg("Atenção! O Bloco 1 deve ser preenchido antes de preencher os demais blocos. Por favor verifique.",
                       ui::mtWarning, {ui::mbOK});
        paraNoControle(e);
    }
    // The twelfth digit must equal the one computed from the eleven before it.
    if (shell::Modulo10(texto.substr(0, 11), moduloDe(primeiro)) != digitoLido(texto[11])) {
        erro("Atenção! Dígito Verificardo não confere!");
        paraNoControle(e);
    }
    std::string todos;
    for (const char* b : t.blocos) todos += f.Controle(b)->Text();
    // Until the four blocks hold 12 digits each there is nothing more to do, and the exit ends
    // without a message.
    if (todos.size() != 48) return;
    std::string codigo;
    // Takes the first 11 of every 12 digits, dropping the block digits: 4 x 11 gives the 44 of the
    // bar code.
    for (int i = 0; i < 4; ++i) codigo += todos.substr(std::size_t(i) * 12, 11);
    // Each block's digit may agree while the line is wrong: the reference digit is checked before
    // anything of the line reaches the row.
    if (!shell::ValidaCodigoBarrasArrecadacao(codigo)) {
        erro(kDigitoArrecadacao);
        paraNoControle(e);
    }
    f.Atribui("CODIGO_BARRA_BOLETO", codigo);
    // The text must be set before the call below, which reads the code from this control. From
    // there on the line takes the same path as a scanned bar code, which fills the due date, the
    // value and the blocks again.
    f.Controle(t.codigoBarra)->SetText(codigo);
    codigoBarraTributosExit(f, t);
}

// The controls of these sheets the form's table does not declare: kind, name, parent, field.
const char* const kControlesCodigoBarras = R"(
L|lblCodBarBB|TabDupBancariaBB|
E|dbtTipoCodBarBB|TabDupBancariaBB|ID_TIPO_CODBAR
B|psqTipoCodBarBB|TabDupBancariaBB|
L|lblTipoCodBarBB|TabDupBancariaBB|
E|dbtCodBancoFornBB|TabDupBancariaBB|CODIGO_BANCO_FORNECEDOR
L|lblCodBarSantander|TabDupBancariaSantander|
E|dbtTipoCodBarSantander|TabDupBancariaSantander|ID_TIPO_CODBAR
B|psqTipoCodBarSantander|TabDupBancariaSantander|
L|lblTipoCodBarSantander|TabDupBancariaSantander|
E|dbtCodBancoFornSantander|TabDupBancariaSantander|CODIGO_BANCO_FORNECEDOR
e|edtBanrisulCodBarraTT|tabBanrisulTT|
L|lblBanrisulCodBarras|tabBanrisulTT|
E|edtBanrisulTipoCodBarraTT|tabBanrisulTT|ID_TIPO_CODBAR
B|btnBanrisulTipoCodigoBarra|tabBanrisulTT|
L|LblTipoCodigoBarraBanrisul|tabBanrisulTT|
E|edtBanrisulBancoFornecedorTT|tabBanrisulTT|CODIGO_BANCO_FORNECEDOR
L|lb_Linha_Barra|TabSheet_terceiro|
E|dbtTipoCodBar|TabSheet_terceiro|ID_TIPO_CODBAR
B|psqTipoCodBar|TabSheet_terceiro|
L|lblTipoCodBar|TabSheet_terceiro|
E|edBanco|TabSheet_terceiro|CODIGO_BANCO_FORNECEDOR
L|Label230|TabDupBancariaBradesco|
E|dbtTipoCodBarBradesco|TabDupBancariaBradesco|ID_TIPO_CODBAR
B|psqTipoCodBarbradesco|TabDupBancariaBradesco|
L|lblTipoCodBarBradesco|TabDupBancariaBradesco|
E|dbtCodBancoFornBradesco|TabDupBancariaBradesco|CODIGO_BANCO_FORNECEDOR
L|lblCodBarItau|TabDupBancariaItau|
E|dbtTipoCodBarItau|TabDupBancariaItau|ID_TIPO_CODBAR
B|psqTipoCodBarItau|TabDupBancariaItau|
L|lblTipoCodBarItau|TabDupBancariaItau|
E|dbtCodBancoFornItau|TabDupBancariaItau|CODIGO_BANCO_FORNECEDOR
L|lblCodBarReal|TabDupBancariaReal|
E|dbtTipoCodBarReal|TabDupBancariaReal|ID_TIPO_CODBAR
B|psqTipoCodBarReal|TabDupBancariaReal|
L|lblTipoCodBarReal|TabDupBancariaReal|
E|dbtCodBancoFornReal|TabDupBancariaReal|CODIGO_BANCO_FORNECEDOR
L|Label20|TabSheet2|
B|psqTipoCodBarHSBC|TabSheet2|
L|lblTipoCodBarHSBC|TabSheet2|
L|lblCodBarUnb|TabDupBancariaUnb|
E|dbtTipoCodBarUnb|TabDupBancariaUnb|ID_TIPO_CODBAR
B|psqTipoCodBarUnb|TabDupBancariaUnb|
L|lblTipoCodBarUnb|TabDupBancariaUnb|
E|dbtCodBancoFornUnb|TabDupBancariaUnb|CODIGO_BANCO_FORNECEDOR
e|edtSafraCodBarraTT|tabSafraTitulo|
G|rgpSafraTipoLayout|tabSafraTitulo|
L|lblSafraCodBarras|tabSafraTitulo|
E|edtSafraTipoCodBarraTT|tabSafraTitulo|ID_TIPO_CODBAR
B|btnSafraTipoCodigoBarra|tabSafraTitulo|
L|LblTipoCodigoBarraSafra|tabSafraTitulo|
E|edtSafraBancoFornecedorTT|tabSafraTitulo|CODIGO_BANCO_FORNECEDOR
e|edtSofisaCodBarraTT|tabSofisaTT|
L|lblSofisaCodBarras|tabSofisaTT|
E|edtSofisaTipoCodBarraTT|tabSofisaTT|ID_TIPO_CODBAR
B|btnSofisaTipoCodigoBarra|tabSofisaTT|
L|LblTipoCodigoBarraSofisa|tabSofisaTT|
E|edtSofisaBancoFornecedorTT|tabSofisaTT|CODIGO_BANCO_FORNECEDOR
L|lblCodBarCtb|TabDupBancariaCtb|
E|dbtTipoCodBarCtb|TabDupBancariaCtb|ID_TIPO_CODBAR
B|psqTipoCodBarCtb|TabDupBancariaCtb|
L|lblTipoCodBarCtb|TabDupBancariaCtb|
E|dbtCodBancoFornCtb|TabDupBancariaCtb|CODIGO_BANCO_FORNECEDOR
L|Label296|TbSDupBancariaSicoob|
E|DBEdTipoCodBarSicoob|TbSDupBancariaSicoob|ID_TIPO_CODBAR
B|SpBTipoCodigoBarraSicoob|TbSDupBancariaSicoob|
L|LblTipoCodigoBarraSicoob|TbSDupBancariaSicoob|
E|DBEdtCodBancoFornSicoob|TbSDupBancariaSicoob|CODIGO_BANCO_FORNECEDOR
E|edtLinDig1SantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|LINHA_DIGITAVEL_BLOCO1
E|edtLinDig2SantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|LINHA_DIGITAVEL_BLOCO2
E|edtLinDig3SantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|LINHA_DIGITAVEL_BLOCO3
E|edtLinDig4SantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|LINHA_DIGITAVEL_BLOCO4
D|edtDataVencimentoSantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|DATA_VENCIMENTO_BOLETO
D|edtDataPagamentoSantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|DATA_PAGAMENTO_BOLETO
E|edtValorSantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|VALOR
G|RdGTipoLayoutTributosBanrisul|tabBanrisulContasTributosComCodigoBarras|
E|EdtLinDig1BanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO1
E|edtLinDig2BanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO2
E|edtLinDig3BanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO3
E|edtLinDig4BanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO4
D|edtDataVencimentoBanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|DATA_VENCIMENTO_BOLETO
D|edtDataPagamentoBanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|DATA_PAGAMENTO_BOLETO
E|edtValorBanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|VALOR
B|btnBanrisulCodBrrasLimpaLinhaDigitavel|tabBanrisulContasTributosComCodigoBarras|
E|edtCodBarraBradescoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|CODIGO_BARRA_BOLETO
E|edtLinDig1BradescoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO1
E|edtLinDig2BradescoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO2
E|edtLinDig3BradescoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO3
E|edtLinDig4BradescoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO4
D|edtDataVencimentoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|DATA_VENCIMENTO_BOLETO
D|edtDataPagamentoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|DATA_PAGAMENTO_BOLETO
E|edtValorCtaTriComCodigoBarra|TabContasTributosComCodigoBarras|VALOR
B|SpeedButton13|TabContasTributosComCodigoBarras|
B|SpeedButton27|TabContasTributosComCodigoBarras|
G|RdGTipoLayoutTributosSofisa|tabSofisaContasTributosComCodigoBarras|
E|EdtLinDig1SofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO1
E|EdtLinDig2SofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO2
E|EdtLinDig3SofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO3
E|EdtLinDig4SofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|LINHA_DIGITAVEL_BLOCO4
D|EdtDataVencimentoSofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|DATA_VENCIMENTO_BOLETO
D|EdtDataPagamentoSofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|DATA_PAGAMENTO_BOLETO
E|edtValorSofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|VALOR
B|btnSofisaCodBrrasLimpaLinhaDigitavel|tabSofisaContasTributosComCodigoBarras|
E|EdtLinDig1SicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|LINHA_DIGITAVEL_BLOCO1
E|EdtLinDig2SicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|LINHA_DIGITAVEL_BLOCO2
E|EdtLinDig3SicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|LINHA_DIGITAVEL_BLOCO3
E|EdtLinDig4SicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|LINHA_DIGITAVEL_BLOCO4
D|EdtDataVencimentoSicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|DATA_VENCIMENTO_BOLETO
D|EdtDataPagamentoSicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|DATA_PAGAMENTO_BOLETO
E|edtValorSicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|VALOR
B|btnApagaCodBarBB|TabDupBancariaBB|
B|SpeedButton23|TabDupBancariaSantander|
B|btnBanrisulCodBarraLimpa|tabBanrisulTT|
B|SpeedButton26|TabDupBancariaBradesco|
B|btnSafraCodBarraLimpa|tabSafraTitulo|
B|btnSofisaCodBarraLimpa|tabSofisaTT|
)";

}  // namespace

// Handles a change of bar-code type: it demands the supplier's bank, shows the type's description
// and rebuilds the grid for the type's fields. The sheet is found from the edit's name; a name
// that belongs to no sheet is ignored.
void SaidaTipoCodBar(F& f, const std::string& edit) {
    const FolhaBoleto* fo = folhaDoControle(edit);
    if (!fo) return;
    if (f.Vazio("CODIGO_BANCO_FORNECEDOR")) {
        ui::MessageDlgCaption(kAdvertencia, kInformeBanco, ui::mtWarning, {ui::mbOK});
        paraNoControle(f.Controle(fo->bancoForn));
    }
    auto* rotulo = f.Controle(fo->rotuloTipo);
    auto descricao = [&]() -> std::string {
        // Looks the type up within the supplier's bank, so a number that belongs to another bank
        // finds nothing and the label is emptied.
        const data::Variant v = shell::BuscaValorTabela(
            "KORVA_FIN.TIPO_CODBAR", "DESCRICAO", "ID_TIPO_CODBAR", data::Variant(f.Numero("ID_TIPO_CODBAR")),
            "CODIGO_BANCO = " + data::FormatFloat("0", f.Numero("CODIGO_BANCO_FORNECEDOR")));
        return v.IsNull() ? "" : v.AsString();
    };
    if (fo->rotuloVazioSemTipo) {
        rotulo->SetCaption(descricao());
    } else {
        try {
            rotulo->SetCaption(descricao());
        } catch (const std::exception&) {
            // The older tabs ignore a failed description look-up.
        }
    }
    f.MontaGridBoleto();
}

// Every layout chooser, of a slip's sheet or of a bill's, says the same two kinds under the same caption,
// and starts on "Código de Barra" as its entry's label does (the show resets only some of them; the
// others keep the clerk's last choice).
static void seletorDeLayout(ui::RadioGroup& g) {
    // The order is fixed: index 0 for the bar code and 1 for the typeable line are the numbers the
    // handlers compare with and the values passed as TIPO to the layout queries.
    g.Items = {"Código de Barra", "Linha Digitável"};
    g.Columns = 2;
    g.SetCaption(" Tipo Lay-Out ");
    // A choice already made is respected; only a chooser with none gets the first.
    if (g.ItemIndex() < 0) g.SetItemIndex(0);
}

// Wires the bar-code part of the form. The controls must be declared first, since everything below
// looks them up by name. The handlers hold references to the form and its extras, so those must
// live as long as the handlers can fire.
void InstalaCodigoBarras(F& f) {
    DeclaraControlesModalidade(f, kControlesCodigoBarras);
    f.DS_Grid.SetDataSet(&f.Q_Grid);
    ExtrasModalidade& x = Extras(f);
    // Stops the clerk from adding lines by moving past the last one; only the appends of
    // MontaGridBoleto pass.
    f.Q_Grid.BeforeInsert = [&x](data::DataSet&) {
        if (!x.montandoGrade) ui::Abort();
    };
    // Stores the line being left before the grid moves; the handler below does the same for the
    // line arrived at.
    f.Q_Grid.BeforeScroll = [&f](data::DataSet&) { f.SetaValorCampoBoleto(false); };
    f.Q_Grid.AfterScroll = [&f](data::DataSet&) { f.SetaValorCampoBoleto(false); };
    for (const FolhaBoleto& fo : kFolhas) {
        auto* g = f.C<ui::RadioGroup>(fo.seletor);
        seletorDeLayout(*g);
        f.Controle(fo.rotulo)->SetCaption("Código de Barra");
        // The label says what the entry takes (bar code or typeable line): it names the entry.
        if (auto* rotulo = dynamic_cast<ui::Label*>(f.Controle(fo.rotulo))) rotulo->FocusControl = f.Controle(fo.entrada);
        f.Controle(fo.pesquisaTipo)->Hint = "Pesquisa Banco";
        auto* e = f.C<ui::Edit>(fo.entrada);
        // One limit serves both kinds, so a bar code longer than 44 can be typed here and is
        // refused by entradaExit.
        e->MaxLength = 47;
        e->Color_ = ui::clInfoBk;
        // Points into the static table, so the handlers may keep it after the loop has ended.
        const FolhaBoleto* p = &fo;
        e->OnKeyDown = [&f, p](ui::Component*, int& key, unsigned) {
            if (key == 13) entradaEnter(f, *p);
        };
        e->OnExit = [&f, p](ui::Component*) { entradaExit(f, *p); };
        g->OnClick = [&f, p](ui::Component*) { seletorClick(f, *p); };
        auto* tipo = f.Controle(fo.tipo);
        tipo->OnExit = [&f, p](ui::Component*) { SaidaTipoCodBar(f, p->tipo); };
        tipo->OnKeyDown = [&f, p](ui::Component*, int& key, unsigned) { tipoKeyDown(f, *p, key); };
        f.Controle(fo.pesquisaTipo)->OnClick = [&f, p](ui::Component*) { pesquisaTipoClick(f, *p); };
        // The field grid of five rows: the field's caption and its value.
        auto* grade = ui::make<GradeCampoBoleto>(&f, std::string("grdCampoBoleto_") + fo.valorGrade, f.Controle(fo.aba));
        grade->RowCount = 5;
        // The lines mirror the stored layout, so the clerk may change values but neither add nor
        // remove lines.
        grade->AllowInsert = false;
        grade->AllowDelete = false;
        grade->SetDataSource(&f.DS_Grid);
        auto* rotulo = ui::make<ui::DBText>(&f, std::string("lblCampoBoleto_") + fo.valorGrade, grade);
        rotulo->SetDataSource(&f.DS_Grid);
        rotulo->SetDataField("DESCRICAO_CAMPO");
        rotulo->LabelCaption = "Descrição Campo";
        auto* valor = ui::make<ui::DBEdit>(&f, fo.valorGrade, grade);
        valor->SetDataSource(&f.DS_Grid);
        valor->SetDataField("VALOR_CAMPO");
        valor->LabelCaption = "Valor";
        // Leaving the value edit stores the current line at once, without waiting for a move to
        // another one.
        valor->OnExit = [&f](ui::Component*) { f.SetaValorCampoBoleto(false); };
        // Registered by name so that lookups through Controle can find controls created here and
        // not declared in a table.
        f.RegistraControle(fo.valorGrade, valor);
        f.RegistraControle(grade->Name(), grade);
        // Has to exist before the first grid build, which ends by setting this label's caption.
        f.RegistraControle(rotuloVencimento(fo), ui::make<ui::Label>(&f, rotuloVencimento(fo), f.Controle(fo.aba)));
    }
    for (auto& [botao, entrada] : kLimpaEntrada) {
        // The handler captures its own copy of the name.
        const std::string e = entrada;
        // Empties the entry only; what an earlier cut stored in the row stays there.
        f.Controle(botao)->OnClick = [&f, e](ui::Component*) {
            f.Controle(e)->SetText("");
            focaSePuder(f.Controle(e));
        };
    }
    // This entry is bound to CODIGO_BARRA_BOLETO, and the column is cleared explicitly along with
    // the text.
    f.Controle("SpeedButton27")->OnClick = [&f](ui::Component*) {
        auto* e = f.Controle("edtCodBarraBradescoCtaTriComCodigoBarra");
        e->SetText("");
        focaSePuder(e);
        f.Limpa("CODIGO_BARRA_BOLETO");
    };
    for (const FolhaTributos& t : kTributos) {
        const FolhaTributos* p = &t;
        auto* g = f.C<ui::RadioGroup>(t.seletor);
        seletorDeLayout(*g);
        // Index 1 opens the blocks; any other index, including none, opens the bar code.
        g->OnClick = [&f, g](ui::Component*) { HabilitaLayoutContasTributos(f, g->ItemIndex() == 1 ? "L" : "B"); };
        f.Controle(t.codigoBarra)->OnExit = [&f, p](ui::Component*) { codigoBarraTributosExit(f, *p); };
        for (int i = 0; i < 4; ++i) {
            auto* b = dynamic_cast<ui::Edit*>(f.Controle(t.blocos[i]));
            if (b) b->MaxLength = 12;
            // `i` is captured by value, so each handler keeps the number of its own block.
            f.Controle(t.blocos[i])->OnExit = [&f, p, i](ui::Component*) { blocoExit(f, *p, i); };
        }
        if (t.limpaBlocos)
            f.Controle(t.limpaBlocos)->OnClick = [&f, p](ui::Component*) {
                // Clears the four edits and the joined line; the bar code in the row is not
                // touched.
                for (const char* b : p->blocos) f.Controle(b)->SetText("");
                f.Limpa("LINHA_DIGITAVEL_BOLETO");
            };
    }
    // Filling these hooks is what brings the "grid" and "layoutB" steps of the bank tables to
    // life; before this point they pass without effect.
    f.Encaixes.MontaGridBoleto = [&f] { f.MontaGridBoleto(); };
    f.Encaixes.SetaValorCampoBoleto = [&f](bool todos) { f.SetaValorCampoBoleto(todos); };
    f.Encaixes.HabilitaLayoutContasTributos = [&f](const std::string& tipo) { HabilitaLayoutContasTributos(f, tipo); };
}

}  // namespace payables
