#pragma once
// Registration of the stored routines, one function per package.
namespace database::routines {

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
void registerPkgNotaFiscal();             // KORVA_NFE.PKG_NOTA_FISCAL
void registerFuncoesImpressao();          // the note's nature, IPI and ICMS rate the invoice layouts print

}  // namespace database::routines
