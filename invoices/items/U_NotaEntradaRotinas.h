#pragma once
// The checks every screen that edits an incoming-invoice item runs on its CFOP and tax situation codes
// (CST) before it accepts them, the rules that open, close and colour its tax edits, and the DIFAL
// routines; published for the item forms and the header forms of both generations.
//
// Edits are data-aware edits on the item row: a routine reads a value through the edit's field (empty
// is not greater than zero) and zeroes it through the same field. A check box may be nil. A refusal
// shows one message and returns false; the caller decides where the focus goes.
#include <string>

#include "invoices/items/engine/AparenciaImposto.h"
#include "platform/data/Variant.h"
#include "platform/ui/DBChoices.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBText.h"

namespace invoices {

// The edit released when the box is checked, not released when not; nothing without a box.
bool habilitaCampoLiberado(ui::DBEdit& edit, ui::DBCheckBox* libera,
                           const motor::AparenciaImposto& aparencia = motor::AparenciaPadrao());
// The box usable only while both edits hold a value above zero (else disabled and unchecked); the
// governed edit released when the box is checked and both values are above zero.
bool habilitaLiberacao(ui::DBEdit& primeiro, ui::DBEdit& segundo, ui::DBEdit& governado, ui::DBCheckBox* libera,
                       const motor::AparenciaImposto& aparencia = motor::AparenciaPadrao());

bool validaSituacaoTributariaIcms(const std::string& cst, bool obrigatorio, ui::DBEdit& aliquota,
                                  double notaTransferenciaIcms, ui::DBEdit& valor, ui::DBCheckBox* libera,
                                  const std::string& categoria, double possuiRegimeEspecial,
                                  const motor::AparenciaImposto& aparencia = motor::AparenciaPadrao());
bool validaSituacaoTributariaIpi(const std::string& cst, bool obrigatorio, ui::DBEdit& aliquota, ui::DBEdit& valor,
                                 ui::DBCheckBox* libera,
                                 const motor::AparenciaImposto& aparencia = motor::AparenciaPadrao());
bool validaSituacaoTributariaPisCofins(const std::string& cst, bool obrigatorio, ui::DBEdit& aliquotaPis,
                                       ui::DBEdit& valorPis, ui::DBEdit& aliquotaCofins, ui::DBEdit& valorCofins,
                                       ui::DBCheckBox* liberaPis, ui::DBCheckBox* liberaCofins,
                                       const motor::AparenciaImposto& aparencia = motor::AparenciaPadrao());
bool validaCfopEntrada(double cfop);
// The description of the credit type / base allowed for the CFOP goes into the field behind the label
// (empty text when refused).
bool validaTipoCreditoPisCofins(ui::DBText& descricao, double cfop, const data::Variant& tipoCredito);
bool validaBaseCreditoPisCofins(ui::DBText& descricao, double cfop, const data::Variant& baseCredito);
bool validaCstPessoaFisica(const std::string& cst, double fornecedor);
// Tax on the reduced base and the released tax, each rounded to cents with ties to even.
void calculaReducaoBase(double& impostoReduzido, double& impostoLiberado, double valor, double aliquota,
                        double reducao);

// DIFAL. The calculation form of the item ("U" single base when nothing matches): a rule of the ICMS
// entry taxes first (only while automatic taxes are on), then the fiscal classification's exception,
// then the supplier's.
std::string formaCalculoDifal(const std::string& cstIcms, const std::string& ufOrigem, const std::string& ufDestino,
                              double fornecedor, double material, double categoria, double naturezaEstabelecimento,
                              double enquadramento, double classificacaoFiscal, double cfop, double dataEntrada,
                              std::string& forma);
double diferencialAliquota(double aliquotaIcms, double aliquotaOrigem);
double calculaBaseDifAliquota(const std::string& forma, double valorMercadoria, double diferencial,
                              double aliquotaOrigem, double aliquotaInterno, double libera, double baseDigitada);
double calculaValorDifAliquota(const std::string& forma, double valorMercadoria, double diferencial,
                               double aliquotaOrigem, double aliquotaInterno, double base);
void calculaDifal(const std::string& forma, double& valor, double& base, double valorMercadoria, double diferencial,
                  double aliquotaOrigem, double aliquotaInterno, double libera, double baseDigitada);

}  // namespace invoices
