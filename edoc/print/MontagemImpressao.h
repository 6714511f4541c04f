#pragma once
// The print side of the manager built onto a new TF_eDoc: the Imprime and Preview buttons, the
// conference reports with their queries and band events, the server-printer preference controls and
// the access-key popup. Run once per form by TF_eDoc::LigaEventosNFSeImpressao.
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/print/Report.h"

namespace edoc::manager {
class TF_eDoc;
// The company's logo into a report image, once while its tag is 0; a company without one (or any
// failure) leaves the image empty and the report prints without it.
void carregaLogo(print::Element* imagem, int& tag);
}

namespace edoc::impressao {

// An A4 report over a query, its data source kept with the form.
std::unique_ptr<print::Report> relatorio(manager::TF_eDoc& f, const std::string& nome, const std::string& titulo,
                                         data::Query& dados);
// A child report over a query, drawn inside a band of its master; its data source kept with the form.
std::shared_ptr<print::Report> filho(manager::TF_eDoc& f, const std::string& nome, data::Query& dados);

void montarImpressao(manager::TF_eDoc& f);
// The preference controls and queries of the form and its close step (part of montarImpressao).
void montarPreferencias(manager::TF_eDoc& f);
// The hooks of the manager this folder answers: the user's printer preference and its loading at
// the showing, and the closed slaughter tally of a cattle order.
void registraImpressao();

}  // namespace edoc::impressao
