/*
 * Checks a CT-e against the same query rows its TX2 text is written from, and picks facts out of
 * server replies by plain text search. The tag check opens two local queries in turn through the
 * tx2 functions, first the vehicles and then the main part, and passes its findings to the
 * caller's log. The state check serves the vehicle rows. The reply readers use no database, and
 * nothing found in one call is kept for the next.
 */
#include "edoc/cte/ValidacaoCTe.h"

#include <cctype>

#include "edoc/cte/tx2/TextoCTe.h"
#include "platform/data/Field.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::cte {

namespace {

std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Characters, not bytes.
std::size_t caracteres(const std::string& s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "ção" is 5 bytes but
    // counts as 3.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string texto(data::DataSet& q, const char* campo) {
    const data::Field& f = q.FieldByName(campo);
    return f.IsNull() ? "" : f.AsString();
}

// A null column counts as missing too, because texto turns it into the empty text.
bool vazio(data::DataSet& q, const char* campo) { return shell::AparaTexto(texto(q, campo)).empty(); }

// Closes the query on leaving the scope, also when a check throws. It holds only a reference, so
// declare it after its query.
struct Fecha {
    explicit Fecha(data::Query& q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    data::Query& q_;
};

}  // namespace

bool validarTagsCTe(const std::string& Identificacao, double IdCTe, const LogCTe& log) {
    bool valido = true;
    // The flag also marks the first failure: the empty line is logged while it is still true, so
    // it must be cleared after that test. Without a log the result still turns false.
    auto falha = [&](const std::string& mensagem) {
        if (valido && log) log("", ui::clRed);
        valido = false;
        if (log) log("ERRO TAG CTe " + Identificacao + mensagem, ui::clRed);
    };

    // The name given here selects the SQL in prepararConsultaCTe, so it must match a name in the
    // query tables.
    data::Query veiculos("Q_TagsCTeVeiculos");
    tx2::prepararConsultaCTe(veiculos);
    {
        Fecha fecha(veiculos);
        tx2::abrirConsultaCTe(veiculos, IdCTe);
        if (veiculos.IsEmpty() && log)
            log("ERRO CTE: " + Identificacao + ". É necessário informar um veículo.", ui::clBlack);
        for (veiculos.First(); !veiculos.Eof(); veiculos.Next()) {
            const std::string placa = texto(veiculos, "PLACA_334");
            if (caracteres(texto(veiculos, "CAPKG_336")) > 6)
                falha(".O campo Capacidade (KG) do Veículo " + placa + " ultrapassou 6 caracteres.");
            if (!validarUF(texto(veiculos, "UF_342"))) falha(".O campo UF Placa do Veículo " + placa + " está incorreto.");
            if (!validarUF(texto(veiculos, "UF_349")))
                falha(".O campo UF do Proprietário do Veículo " + placa + " está incorreto.");
        }
    }

    data::Query principal("Q_TagsCTe");
    tx2::prepararConsultaCTe(principal);
    Fecha fecha(principal);
    tx2::abrirConsultaCTe(principal, IdCTe);
    // With no main row there is no ICMS group to check, and the result of the vehicle checks
    // stands.
    if (principal.IsEmpty()) return valido;
    principal.First();
    const std::string base = ".O campo Base de Cálculo ICMS deverá ser preenchido.";
    const std::string aliquota = ".O campo Alíquota ICMS deverá ser preenchido.";
    const std::string valor = ".O campo Valor Imposto ICMS deverá ser preenchido.";
    // A group is checked only when its own CST column is filled; the columns of the other groups
    // may stay empty.
    if (!principal.FieldByName("CST_609").IsNull()) {
        if (vazio(principal, "VBC_610")) falha(base);
        if (vazio(principal, "PICMS_611")) falha(aliquota);
        if (vazio(principal, "VICMS_612")) falha(valor);
    }
    if (!principal.FieldByName("CST_613").IsNull()) {
        if (vazio(principal, "PREDBC_614") || shell::AparaTexto(texto(principal, "PREDBC_614")) == "0.00")
            falha(".O campo Alíquota Redução ICMS deverá ser preenchido.");
        if (vazio(principal, "VBC_615")) falha(base);
        if (vazio(principal, "PICMS_616")) falha(aliquota);
        if (vazio(principal, "VICMS_617")) falha(valor);
    }
    if (!principal.FieldByName("CST_619").IsNull()) {
        if (vazio(principal, "VBCSTRET_620")) falha(base);
        if (vazio(principal, "PICMSSTRET_622")) falha(aliquota);
        if (vazio(principal, "VICMSSTRET_621")) falha(valor);
    }
    return valido;
}

bool validarUF(const std::string& UF) {
    if (UF.empty()) return true;
    static const std::string kEstados = "SPMGRJRSSCPRESDFMTMSGOTOBASEALPBPEMARNCEPIPAAMAPFNACRRRO";
    // "sp" becomes "SP" and matches at index 0. "PM" is found only at index 1, across SP and MG,
    // and is refused.
    const std::string procurado = maiusculas(UF);
    // Only whole two-letter codes: a match must start at an odd position (1, 3, 5 ... counting from 1).
    for (std::size_t p = kEstados.find(procurado); p != std::string::npos; p = kEstados.find(procurado, p + 1))
        if (p % 2 == 0 && procurado.size() == 2) return true;
    return false;
}

bool verificarSefazParalisada(const std::string& Retorno, const LogCTe& log) {
    const bool paralisado = maiusculas(Retorno).find("PARALISADO") != std::string::npos;
    if (!paralisado) return false;
    // The word alone is not enough: 108 or 109 must also occur somewhere in the reply. 108 is
    // tried first, so it wins when both occur.
    const char* linha = nullptr;
    if (Retorno.find("108") != std::string::npos)
        linha = "SEFAZ: Serviço paralizado Momentaneamente";
    else if (Retorno.find("109") != std::string::npos)
        linha = "SEFAZ: Serviço paralizado sem Previsão";
    if (!linha) return false;
    if (log) log(linha, ui::clRed);
    return true;
}

void extrairEventoCancelamentoCTe(const std::string& Retorno, std::string& Xml) {
    // Cleared first, so an early return never leaves an older event in place. For the same reason
    // the two arguments must be different strings.
    Xml.clear();
    if (Retorno.size() <= 9) return;
    static const std::string kFim = "</procEventoCTe>";
    const std::string resto = Retorno.substr(9);
    const auto p = resto.find(kFim);
    // A reply without the closing tag holds no whole event: nothing is taken from it.
    if (p == std::string::npos) return;
    Xml = resto.substr(0, p + kFim.size());
}

}  // namespace edoc::cte
