#pragma once
// Registration of the stored routines, one function per package.
namespace db {
class Session;
}

namespace database::routines {

// Runs the statements that make the triggers called `name` on the schema; a failure names them.
void createTriggers(db::Session& session, const char* name, const char* sql);

void registerKorva();                     // KORVA.SET_NLS_PARAMETERS, KORVA.SO_NUMERO
void registerPkgKorva();                  // KORVA.PKG_KORVA
void registerPkgErro();                   // KORVA.PKG_ERRO
void registerPkgRpl();                    // KORVA.PKG_RPL
void registerPkgInconsistenciaContabil();  // KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL
void registerPkgPdv();                    // KORVA_PDV.DATAVIGENCIANOTATECNICA
void registerPkgTituloPagar();  // KORVA_FIN.PKG_TITULO_PAGAR, DESCRICAO_TITULO
void registerPkgTabelaRateioItem();  // KORVA_GER.PKG_TABELA_RATEIO_ITEM
void registerPkgItemEntrada();  // item generation, freight cost line, referenced invoices (invoice header)
void registerUnidadeCompra();             // KORVA_MAT.F_UNIDADE_COMPRA, F_FATOR_CONVERSAO_COMPRA
void registerFuncoesNfe();                // the access key, IBGE codes and totals the NF-e text file reads, VALOR_INDICE
void registerPkgAdiantamentoFornecedor();  // advance titles: compensation and reimbursement
void registerPkgNotaFiscal();             // KORVA_NFE.PKG_NOTA_FISCAL
void registerDocumentoTx2();              // KORVA.VALIDA_GTIN, KORVA_FRO.PKG_EQUIPAMENTO.UF_PLACA
void registerItensNotaEntrada();  // tax-line generation, cost-object move, stock quantity and costs of the header's items
void registerPkgTituloReceber();          // KORVA_FIN.PKG_TITULO_RECEBER, KORVA_FIN.PARCELA
void registerPkgRemessa();                // KORVA_FIN.PKG_REMESSA
void registerKorvaTextos();               // KORVA.FORMATA_CNPJ, KORVA.EXTENSO
void registerPkgItemEntradaImpostos();    // KORVA_MAT.PKG_ITEM_ENTRADA: DIFAL base and value, social-security retentions
// The trigger that keeps an item's assets with it as it is written (made with the schema).
void createItemAssetTrigger(db::Session& session);
void registerPkgContaContabil();          // KORVA_FIS.PKG_CONTA_CONTABIL
void registerTitulosNota();  // an invoice's titles: COMPLEMENTO_TITULO, GERA_CUSTO_TITULO_PAGAR, advance values
// The trigger that links an advance or contract title to the invoice taking its key (made with the schema).
void createAdvanceLinkTrigger(db::Session& session);
void registerPkgOcorrenciaPagar();  // KORVA_FIN.PKG_OCORRENCIA_PAGAR
void createOccurrenceTrigger(db::Session& session);
void registerFuncoesImpressao();          // the note's nature, IPI and ICMS rate the invoice layouts print
void registerPkgOrdemCompra();            // KORVA_MAT.PKG_ORDEM_COMPRA.CONCATENA_FORMA_PAGAMENTO
void registerPkgTituloPagarDetalhe();      // due-term release, paid value, PROCURA_CONTA_EMPENHO, CONCATENA_ORDEM_COMPRA
// An invoice's closing: VALIDAR_NOTA, PPL_DIVERGENCIA_NOTA, the titles' item list, FN_SITUACAO_CHAVE,
// INCLUIR_NOTA_ENTRADA_CUSTO.
void registerFechamentoNotaEntrada();
void registerFilhosItemEntrada();  // an item's batches, apportionment-table cost lines and CIAP instalments
void registerPkgSupplierPay();           // KORVA_VEN.PKG_SUPPLIER_PAY (recorded calls, failures on demand)
void registerPkgCte();                    // KORVA_FIS.PKG_CTE: GERAR_NOTA_ENTRADA_CARTA_FRETE, DESCRICAO_SITUACAO, DESCRICAO_FORMA_EMISSAO
// NF-e regeneration (GERAR_NFE, GERAR_ITEM_NFE), RETORNA_TITULOS_COMPROVANTE, KORVA.EXTENSO_ESPANHOL
void registerDialogosDocumentos();
void registerPkgProduto();  // KORVA_VEN.PKG_PRODUTO.PPL_COMPOSICAO
void registerFrota();  // KORVA_FRO.DESCRICAO_EQUIPAMENTO
// SET_USUARIO, CANCELAR_NFE, VALOR_RECEBIDO_TODOS, DESFATURAR_CTE and DESFATURAR_CTE_ROMANEIO
void registerCancelamentos();
// KORVA_VEN.PKG_ITEM_PEDIDO_LOTE (box transfers, recorded calls with their side), KORVA_MAT.COMPOSICAO_VIRTUAL
void registerPkgItemPedidoLote();
void registerPkgEntidade();  // KORVA_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE
// AtualizaOrdemCompra and the transfer orders' box quantities of an invoice (recorded calls)
void registerOrdensNotaEntrada();
// KORVA_FIS.PKG_MDFE: DESCRICAO_SITUACAO, MODO and DESCRICAO_TIPO_EMITENTE of the MDF-e grids
void registerPkgMdfe();

void registerEmpenhoSolicitacao();  // KORVA_MAT.F_EMPENHO_SOLICITACAO
void registerAlcadaOrdemCompra();   // KORVA_MAT.TIPO_ALCADA, KORVA_MAT.SEQUENCIAL_ALCADA
// KORVA_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO (recorded calls, failures on demand, no commit)
void registerPkgNotaSaida();
}  // namespace database::routines
