/*
 * Finds the date a technical note takes effect, tests whether that day has come, and reads the
 * automatic numbering setting out of the document server's configuration reply. The "Data_Base"
 * and point-of-sale readers share one statement and differ in the session alone. The MDF-e reader
 * first asks an installed look-up for company and model; that look-up is shared by the process,
 * guarded by a mutex, and must be installed before MDF-e dates can be anything but neutral.
 */
#include "edoc/server/VigenciaNotaTecnica.h"

#include <cctype>
#include <cmath>
#include <mutex>

#include "edoc/server/Endpoints.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::server {

namespace {

constexpr const char* kSqlVigencia =
    "SELECT korva_pdv.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE)"
    " AS DATA_VIGENCIA FROM DUAL";

TDateTime vigencia(db::Session& s, const std::string& CodTecnico, const std::string& Modelo,
                   const std::string& Ambiente, double Versao, double Empresa) {
    const db::Value v = s.scalar(kSqlVigencia, {{"CODTECNICO", CodTecnico},
                                                {"EMPRESA", Empresa},
                                                {"MODELO_DOCUMENTO", Modelo},
                                                {"VERSAO", Versao},
                                                {"AMBIENTE", Ambiente}});
    // NULL becomes the neutral date, which notaTecnicaEmVigor refuses by its strict comparison, so
    // callers need no separate test for a note without a date.
    return v.isNull() ? kVigenciaNeutra : v.asDateTime();
}

// A function-local static is built on first use, so a look-up can be installed during static
// initialisation whatever the order of the units.
std::mutex& buscaMutex() {
    static std::mutex m;
    return m;
}
BuscaEmpresaModeloMDFe& busca() {
    static BuscaEmpresaModeloMDFe b;
    return b;
}

bool mesmoNome(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::string letraAmbiente(const std::string& rotuloAmbiente) {
    const std::string r = shell::AparaTexto(rotuloAmbiente);
    return r.empty() ? "P" : r.substr(0, 1);
}

TDateTime consultarVigenciaNotaTecnica(const std::string& CodTecnico, const std::string& Modelo,
                                       const std::string& Ambiente, double Versao, double Empresa) {
    return vigencia(db::database("Data_Base"), CodTecnico, Modelo, Ambiente, Versao, Empresa);
}

TDateTime dataVigenciaNotaTecnicaPDV(db::Session& pdv, const std::string& CodTecnico, const std::string& Modelo,
                                     const std::string& Ambiente, double Versao, double Empresa) {
    return vigencia(pdv, CodTecnico, Modelo, Ambiente, Versao, Empresa);
}

void instalaBuscaEmpresaModeloMDFe(BuscaEmpresaModeloMDFe b) {
    std::lock_guard lock(buscaMutex());
    busca() = std::move(b);
}

std::optional<EmpresaModeloMDFe> buscarEmpresaModeloMDFe(double idMDFe) {
    BuscaEmpresaModeloMDFe b;
    {
        // The look-up is copied under the lock and called after it is released, so a slow one
        // holds up no other thread and one that installs another cannot deadlock.
        std::lock_guard lock(buscaMutex());
        b = busca();
    }
    return b ? b(idMDFe) : std::nullopt;
}

TDateTime dataVigenciaNotaTecnica(const std::string& Nota, double Versao, double IdMDFe,
                                  const std::string& rotuloAmbiente) {
    const auto mdfe = buscarEmpresaModeloMDFe(IdMDFe);
    if (!mdfe) return kVigenciaNeutra;
    return consultarVigenciaNotaTecnica(Nota, mdfe->modelo.empty() ? "58" : mdfe->modelo,
                                        letraAmbiente(rotuloAmbiente), Versao, mdfe->empresa);
}

bool notaTecnicaEmVigor(TDateTime vigencia, TDateTime dataHoraServidor) {
    // Whole days are compared: with the server at 45000.3, a date of 45000.9 is already in force,
    // while exactly 44197.0 is not.
    return vigencia > kVigenciaNeutra && std::floor(vigencia) <= std::floor(dataHoraServidor);
}

bool notaTecnicaEmVigor(TDateTime vigencia) { return notaTecnicaEmVigor(vigencia, shell::DataHoraServidor()); }

void numeracaoAutomaticaManager(DocServerClient& cliente, const std::string& Tipo, std::string& Valor) {
    // Cleared before the server is asked, so a failing call cannot leave an earlier value behind.
    Valor.clear();
    const char* id = Tipo == "NFCE"   ? "nfce.modo.config"
                     : Tipo == "NFE"  ? "nfe.modo.config"
                     : Tipo == "MDFE" ? "mdfe.modo.config"
                     : Tipo == "CTE"  ? "cte.modo.config"
                                      : nullptr;
    if (!id) return;
    const std::string resposta = cliente.chamar(endpoint(id));
    std::size_t inicio = 0;
    // The last line sets inicio to size + 1, which ends the loop; an empty reply makes one pass
    // over an empty line.
    while (inicio <= resposta.size()) {
        auto fim = resposta.find('\n', inicio);
        if (fim == std::string::npos) fim = resposta.size();
        std::string linha = resposta.substr(inicio, fim - inicio);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const auto igual = linha.find('=');
        // The first line with this name wins, in any case: "numeroautomatico=S" gives "S", and a
        // later "=" stays in the value.
        if (igual != std::string::npos && mesmoNome(shell::AparaTexto(linha.substr(0, igual)), "NumeroAutomatico")) {
            Valor = linha.substr(igual + 1);
            return;
        }
        inicio = fim + 1;
    }
}

}  // namespace edoc::server
