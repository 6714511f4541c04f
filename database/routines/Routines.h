#pragma once
// Registration of the stored routines, one function per package.
namespace database::routines {

void registerKorva();                     // KORVA.SET_NLS_PARAMETERS, KORVA.SO_NUMERO
void registerPkgKorva();                  // KORVA.PKG_KORVA
void registerPkgErro();                   // KORVA.PKG_ERRO
void registerPkgRpl();                    // KORVA.PKG_RPL
void registerPkgInconsistenciaContabil();  // KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL
void registerPkgPdv();                    // KORVA_PDV.DATAVIGENCIANOTATECNICA
void registerPkgNotaFiscal();             // KORVA_NFE.PKG_NOTA_FISCAL

}  // namespace database::routines
