#pragma once
// The acquisition's entry: installs the two acquisition dialogs into the invoice lists' seams
// (TF_Dados_XML_Novo through invoices::InstalaFabricaDadosXml, TF_Dados_XML as the first-generation
// list's invoices::ImportacaoXml) and binds, on every mapping screen, the "&DANFE" button and the
// divergence report's layout. Running it again changes nothing.
namespace xmlimport::acquisition {

void RegistraAquisicao();

}  // namespace xmlimport::acquisition
