#pragma once
// The design-time SQL texts of the invoice header form.
#include <string>

namespace invoices::sql_cabecalho {

std::string ItemEntrada();
std::string TituloPagar();
std::string Parametros();
std::string OrdemCompraEntregue();
std::string DistribuicaoCusto();
std::string TotalCusto();
std::string DocumentosRelacionados();
std::string VerificaNotasReferenciadas();
std::string TipoLigacao();
std::string GrupoTensao();
std::string EspecieSerie();
std::string Estados();
std::string TiposFrete();
std::string ModalidadeTransporte();
std::string GridTributacao();
// The order items of the bulletins an invoice covers, with their shipping mode.
std::string ItemPedidoBO();
// The queries of themes other screens' areas fill: open on the invoice with no row until then.
std::string SemLinhas(const std::string& colunas);
std::string CategoriaPermitida();
std::string CategoriaAplicada();
std::string FlagsCategoria();
std::string Workflow();
std::string ItemEntradaComposto();
std::string NaturezaOperacao();
std::string PesquisaCategoria();
std::string PesquisaNatureza(const std::string& tipoNatureza);

}  // namespace invoices::sql_cabecalho
