#pragma once
// When a technical note's fields may be sent, and whether the document server numbers documents
// itself.
//
//   TDateTime d = consultarVigenciaNotaTecnica("2021.001", "55", letraAmbiente(lblAmbiente), 4.0, empresa);
//   if (notaTecnicaEmVigor(d, shell::DataHoraServidor())) ...
#include <functional>
#include <optional>
#include <string>

#include "edoc/server/DocServerClient.h"
#include "platform/db/Session.h"
#include "shell/Rotinas.h"

namespace edoc::server {

using shell::TDateTime;

// 01/01/2021: the date every reader gives when no note date applies; never in force.
constexpr TDateTime kVigenciaNeutra = 44197.0;

// The first letter of the environment shown on the status display; "P" when it shows none.
std::string letraAmbiente(const std::string& rotuloAmbiente);

// KORVA_PDV.DATAVIGENCIANOTATECNICA on "Data_Base".
TDateTime consultarVigenciaNotaTecnica(const std::string& CodTecnico, const std::string& Modelo,
                                       const std::string& Ambiente, double Versao, double Empresa);
// The same on the point-of-sale session.
TDateTime dataVigenciaNotaTecnicaPDV(db::Session& pdv, const std::string& CodTecnico, const std::string& Modelo,
                                     const std::string& Ambiente, double Versao, double Empresa);

// The company and document model of an MDF-e; none when the MDF-e does not exist.
struct EmpresaModeloMDFe {
    double empresa = 0;
    std::string modelo = "58";
};
using BuscaEmpresaModeloMDFe = std::function<std::optional<EmpresaModeloMDFe>(double idMDFe)>;
// The look-up the MDF-e tab provides; until one is installed no MDF-e is known.
void instalaBuscaEmpresaModeloMDFe(BuscaEmpresaModeloMDFe busca);
std::optional<EmpresaModeloMDFe> buscarEmpresaModeloMDFe(double idMDFe);

// For an MDF-e: the neutral date when it does not exist, else the note's date for its company and model.
TDateTime dataVigenciaNotaTecnica(const std::string& Nota, double Versao, double IdMDFe,
                                  const std::string& rotuloAmbiente);

// A note is in force after 01/01/2021 and not after the server's date.
bool notaTecnicaEmVigor(TDateTime vigencia, TDateTime dataHoraServidor);
// The same against the clock of "Data_Base".
bool notaTecnicaEmVigor(TDateTime vigencia);

// "NumeroAutomatico" of the server's configuration for the kind ("NFCE", "NFE", "MDFE", "CTE");
// empty when the reply has none. Any other kind asks nothing and gives an empty value.
void numeracaoAutomaticaManager(DocServerClient& cliente, const std::string& Tipo, std::string& Valor);

}  // namespace edoc::server
