#pragma once
// Small text helpers and the server operations of the MDF-e tab that only its own flows call: the
// consult of one manifest with its status code, and the two XML look-ups.
#include <string>
#include <vector>

#include "edoc/server/Endpoints.h"
#include "platform/data/DataSet.h"

namespace edoc::manager {
class TF_eDoc;
}

namespace edoc::mdfe {

std::string maiusculas(std::string s);
std::string apara(const std::string& s);
bool contem(const std::string& s, const std::string& parte);
// The non-blank lines of a reply, without their line ends.
std::vector<std::string> linhas(const std::string& texto);
// A field as text; Null as empty.
std::string texto(data::DataSet& q, const char* campo);
void aviso(const std::string& texto);
// A number as the server takes it: an integral value without decimals; Null as empty.
std::string inteiroTexto(const data::Variant& v);
std::string inteiroTexto(const data::Field& f);

// GET the one manifest of a key with its status code.
const server::Endpoint& consultaMDFe();
// GET the authorised XML of a key.
const server::Endpoint& xmlMDFe();
// GET the cancellation XML of a key (behind a 9-character lead).
const server::Endpoint& xmlCancelamentoMDFe();

// The SQL of the tab's queries, set on the form as it is built.
void montaConsultasMDFe(manager::TF_eDoc& f);
// The manifests carrying a note (:ID_CTE 0, :ID_NOTA_FISCAL) or a CT-e (:ID_NOTA_FISCAL 0, :ID_CTE), with
// ID_MDFE, SITUACAO_MDFE and DESCRICAO_SITUACAO.
const char* sqlManifestosDoDocumento();
// The drivers the new-driver look-up offers: "Código", "CPF" and "Nome" of the employees whose
// function is the configuration's driver function.
std::string sqlPesquisaCondutor();

}  // namespace edoc::mdfe
