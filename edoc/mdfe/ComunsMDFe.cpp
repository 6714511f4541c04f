/*
 * Turns database values and server replies into the plain text the MDF-e flows work with, and
 * describes three server look-ups by access key. Replies are cut into lines by linhas, which uses
 * apara to drop blank ones, while texto and inteiroTexto turn Null into empty text so callers can
 * compare and join without testing. The look-ups are constants built on first use and returned by
 * reference.
 */
#include "edoc/mdfe/ComunsMDFe.h"

#include <cctype>

#include "platform/data/Field.h"
#include "platform/ui/Dialogs.h"

namespace edoc::mdfe {

std::string maiusculas(std::string s) {
    // The cast matters: std::toupper is undefined for negative values, which a plain char may hold
    // for accented letters.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    // A non-blank character exists here, so the second search cannot fail: for "  ab " the first
    // is at 2, the last at 3, and two characters are kept.
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

bool contem(const std::string& s, const std::string& parte) { return s.find(parte) != std::string::npos; }

std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        auto fim = texto.find('\n', inicio);
        if (fim == std::string::npos) fim = texto.size();
        std::string l = texto.substr(inicio, fim - inicio);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (!apara(l).empty()) r.push_back(l);
        inicio = fim + 1;
    }
    return r;
}

std::string texto(data::DataSet& q, const char* campo) {
    const data::Field& f = q.FieldByName(campo);
    return f.IsNull() ? "" : f.AsString();
}

void aviso(const std::string& t) { ui::MessageDlg(t, ui::mtWarning, {ui::mbOK}); }

std::string inteiroTexto(const data::Variant& v) {
    if (v.IsNull()) return "";
    try {
        const double d = v.AsFloat();
        const long long i = static_cast<long long>(d);
        // 12.0 becomes "12"; 12.5 fails the comparison, and a value that cannot be read as a
        // number throws, so both end in the value's own text below.
        if (double(i) == d) return std::to_string(i);
    } catch (const std::exception&) {
    }
    return v.AsString();
}

std::string inteiroTexto(const data::Field& f) { return f.IsNull() ? "" : inteiroTexto(f.Value()); }

const server::Endpoint& consultaMDFe() {
    static const server::Endpoint e{
        "mdfe.consulta.unica", "MDFe", server::Metodo::Get,
        "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,"
        "dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,dtencerramento,nprotenc&Filtro=chave={chave}",
        ""};
    return e;
}

const server::Endpoint& xmlMDFe() {
    static const server::Endpoint e{"mdfe.consulta.xml", "MDFe", server::Metodo::Get,
                                    "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave={chave}",
                                    ""};
    return e;
}

const server::Endpoint& xmlCancelamentoMDFe() {
    static const server::Endpoint e{
        "mdfe.consulta.xmlcancelamento", "MDFe", server::Metodo::Get,
        "/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave={chave}", ""};
    return e;
}

}  // namespace edoc::mdfe
