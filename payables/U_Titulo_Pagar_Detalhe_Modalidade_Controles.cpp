// The modality form's controls, declared from one table: kind, name, parent, field, caption. Kinds:
// P page control, T tab sheet, N panel, L label, E data-aware edit, M data-aware memo, R data-aware
// radio group, G radio group, K data-aware check box, C data-aware drop-down list, U look-up list,
// B speed button, e plain edit, X data-aware text, H time-of-day edit. A parent "-" is the form; a
// field starting with "@" is a column of the payable title instead of the modality row.
#include <sstream>
#include <stdexcept>

#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/ExtControls.h"

namespace payables {

namespace {

// Per bank tab: kind|name|parent|field|caption, one control per line.
const char* const kControles = R"(
N|pnlBanco|-||Banco
L|lblBanco|pnlBanco||Banco
E|DBEdit2|pnlBanco|CODIGO_BANCO_MODALIDADE|
B|SpeedButton6|pnlBanco||
B|SpeedButton7|pnlBanco||
X|DBText1|pnlBanco|BANCO_MODALIDADE|
P|PageControl1|-||
T|TabBrasil|PageControl1||Banco do Brasil
T|TabSantander|PageControl1||Santander
T|tabBanrisul|PageControl1||Banrisul
T|TabBradesco|PageControl1||Bradesco
T|TabBradescoCNAB240|PageControl1||Bradesco
T|TabItau|PageControl1||Itaú
T|TabReal|PageControl1||Banco Real
T|TabHSBC|PageControl1||HSBC
T|TabUnibanco|PageControl1||Unibanco
T|tabSafra|PageControl1||Safra
T|tabSofisa|PageControl1||Sofisa
T|TabCitibank|PageControl1||CitiBank
T|TbSSicoob|PageControl1||SICOOB
C|dbFormaLancamento|TabBrasil|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorBB|TabBrasil|VALOR|Valor
N|pnlFavorecidoBB|TabBrasil||
E|dbeRazaoFavBB|pnlFavorecidoBB|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoBB|TabBrasil||
R|rgTipoPessoaBB|pnlDadosFavorecidoBB|TIPO_PESSOA_FAVORECIDO|Tipo Pessoa
E|dbeCnpjFavBB|pnlDadosFavorecidoBB|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgFormaLancBB|TabBrasil||
T|TabCreditoCCBB|pgFormaLancBB||Crédito em Conta
T|TabDupBancariaBB|pgFormaLancBB||Liquidação de Títulos
T|TabTributoBB|pgFormaLancBB||Tributos
E|dbeCodBancoForn|TabCreditoCCBB|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoBB1|TabCreditoCCBB||
E|dbAgFornBB|TabCreditoCCBB|CODIGO_AGENCIA_FORNECEDOR|Agência
E|dbDigAgFornBB|TabCreditoCCBB|DIGITO_AGENCIA_FORNECEDOR|Dígito
E|dbCcFornBB|TabCreditoCCBB|CONTA_CORRENTE_FORNECEDOR|Conta
E|dbDigCcFornBB|TabCreditoCCBB|DIGITO_CONTA_FORNECEDOR|Dígito
N|pnlTipoServPagBB|TabCreditoCCBB||
R|rgTipoServicoBB|pnlTipoServPagBB|FINALIDADE_DOC|Tipo de Serviço
e|edtCodBarBB|TabDupBancariaBB||
G|rgTipoLayoutBB|TabDupBancariaBB||Layout
R|rgTipoServicoDupBB|TabDupBancariaBB|FINALIDADE_DOC|Tipo de Serviço
K|ckPagFGTSBB|TabDupBancariaBB|PAGAMENTO_FGTS|Pagamento de FGTS
R|rgTipoContribuinteBB|TabTributoBB|TIPO_CONTRIBUINTE|Tipo Contribuinte
C|dbFormaLancamentoSantander|TabSantander|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorSantander|TabSantander|VALOR|Valor
N|pnlFavorecidoSantander|TabSantander||
E|dbeRazaoFavSantander|pnlFavorecidoSantander|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoSantander|TabSantander||
E|dbeCnpjFavSantander|pnlDadosFavorecidoSantander|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
N|pnlObservacao|TabSantander||
M|dbmObservacaoPagfor|pnlObservacao|@OBSERVACAO_PAGFOR|Observação
P|pgFormaLancSantander|TabSantander||
T|TabCreditoCCSantander|pgFormaLancSantander||Crédito em Conta
T|TabDupBancariaSantander|pgFormaLancSantander||Liquidação de Títulos
T|TabTributoSantander|pgFormaLancSantander||Tributos
T|TabIpvaSantander|pgFormaLancSantander||IPVA
T|TabContasTributosComCodigoBarrasSantander|pgFormaLancSantander||Contas e Tributos
E|dbeCodBancoFornSantander|TabCreditoCCSantander|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoSantander1|TabCreditoCCSantander||
E|dbAgFornSantander|TabCreditoCCSantander|CODIGO_AGENCIA_FORNECEDOR|Agência
E|dbCcFornSantander|TabCreditoCCSantander|CONTA_CORRENTE_FORNECEDOR|Conta
N|pnlTipoContaSantander|TabCreditoCCSantander||
N|pnlCamaraCompensacaoSantander|TabCreditoCCSantander||
R|rgCamaraCompensacaoSantander|pnlCamaraCompensacaoSantander|CODIGO_COMPENSACAO|Câmara de Compensação
N|pnlTipoServicoSantander|TabCreditoCCSantander||
e|edtCodBarSantander|TabDupBancariaSantander||
G|rgTipoLayoutSantander|TabDupBancariaSantander||Layout
R|rgTipoContribuinteSantander|TabTributoSantander|TIPO_CONTRIBUINTE|Tipo Contribuinte
L|lblReferenciaTributoSantander|TabTributoSantander||Número Referência
E|dbeReferenciaTributoSantander|TabTributoSantander|NUMERO_REFERENCIA_TRIBUTO|
R|rgTipoContribuinteIpvaSantander|TabIpvaSantander|TIPO_CONTRIBUINTE|Tipo Contribuinte
E|edtCodBarraSantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander|CODIGO_BARRA_BOLETO|
G|rgTipoLayoutSantanderCtaTriComCodigoBarra|TabContasTributosComCodigoBarrasSantander||Layout
B|SpeedButton24|TabContasTributosComCodigoBarrasSantander||
B|SpeedButton28|TabContasTributosComCodigoBarrasSantander||
C|dbFormaLancamentoItau|TabItau|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorItau|TabItau|VALOR|Valor
N|pnlFavorecidoItau|TabItau||
E|dbeRazaoFavItau|pnlFavorecidoItau|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoItau|TabItau||
E|dbeCnpjFavItau|pnlDadosFavorecidoItau|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
N|pnlPagadorItau|TabItau||
P|pgFormaLancItau|TabItau||
T|TabCreditoCCItau|pgFormaLancItau||Crédito em Conta
T|TabDupBancariaItau|pgFormaLancItau||Liquidação de Títulos
T|TabTributoItau|pgFormaLancItau||Tributos
T|TabIpvaItau|pgFormaLancItau||IPVA
T|tbPIX|pgFormaLancItau||PIX
E|dbeCodBancoFornItau|TabCreditoCCItau|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoItau1|TabCreditoCCItau||
L|lblAgFornItau|TabCreditoCCItau||Agência
E|dbAgFornItau|TabCreditoCCItau|CODIGO_AGENCIA_FORNECEDOR|
L|lblDigAgFornItau|TabCreditoCCItau||Dígito
E|dbDigAgFornItau|TabCreditoCCItau|DIGITO_AGENCIA_FORNECEDOR|
L|lblContaFornItau|TabCreditoCCItau||Conta
E|dbCcFornItau|TabCreditoCCItau|CONTA_CORRENTE_FORNECEDOR|
L|lblDigContaFornItau|TabCreditoCCItau||Dígito
E|dbDigCcFornItau|TabCreditoCCItau|DIGITO_CONTA_FORNECEDOR|
R|rgTipoServicoItau|TabCreditoCCItau|FINALIDADE_DOC|Tipo de Serviço
e|edtCodBarItau|TabDupBancariaItau||
G|rgTipoLayoutItau|TabDupBancariaItau||Layout
B|SpeedButton22|TabDupBancariaItau||
R|rgTipoServicoDupItau|TabDupBancariaItau|FINALIDADE_DOC|Tipo de Serviço
R|rgTipoContribuinteItau|TabTributoItau|TIPO_CONTRIBUINTE|Tipo Contribuinte
N|pnlHonorarioItau|TabTributoItau||
N|pnlCodigoPagamento|TabTributoItau||
L|lblCodigoPagamentoItau|pnlCodigoPagamento||Código Pagamento
E|dbtCodigoPagamentoItau|pnlCodigoPagamento|CODIGO_PARAMETRO_PAG_INSS|
B|psqCodigoPagamentoItau|pnlCodigoPagamento||
X|dbtDescricaoPagamentoItau|pnlCodigoPagamento|DESCRICAO_PARAMETRO_PAG_INSS|
N|pnlNumReferenciaItau|TabTributoItau||
R|rgTipoContribuinteIpvaItau|TabIpvaItau|TIPO_CONTRIBUINTE|Tipo Contribuinte
M|memoQRCode|tbPIX|PIX_QRCODE|Pix QRCode
R|cxTipoChave|tbPIX|TIPO_CHAVE|Tipo Chave
M|memoChave|tbPIX|CHAVE_PIX|Chave Pix
R|cxDBRG_itau_pix|tbPIX|FINALIDADE_DOC|Tipo do Serviço / Tipo do Pagamento
C|dbFormaLancamentoReal|TabReal|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorReal|TabReal|VALOR|Valor
N|pnlFavorecidoReal|TabReal||
E|dbeRazaoFavReal|pnlFavorecidoReal|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoReal|TabReal||
R|rgTipoPessoaReal|pnlDadosFavorecidoReal|TIPO_PESSOA_FAVORECIDO|Tipo Pessoa
E|dbeCnpjFavReal|pnlDadosFavorecidoReal|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgFormaLancReal|TabReal||
T|TabCreditoCCReal|pgFormaLancReal||Crédito em Conta
T|TabDupBancariaReal|pgFormaLancReal||Liquidação de Títulos
T|TabTributoReal|pgFormaLancReal||Tributos
T|TabIpvaReal|pgFormaLancReal||IPVA
E|dbeCodBancoFornReal|TabCreditoCCReal|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoReal1|TabCreditoCCReal||
E|dbCcFornReal|TabCreditoCCReal|CONTA_CORRENTE_FORNECEDOR|Conta
E|dbDigCcFornReal|TabCreditoCCReal|DIGITO_CONTA_FORNECEDOR|Dígito
R|rgCamaraCompensacaoReal|TabCreditoCCReal|CODIGO_COMPENSACAO|Câmara de Compensação
R|rgTipoServicoReal|TabCreditoCCReal|FINALIDADE_DOC|Tipo de Serviço
e|edtCodBarReal|TabDupBancariaReal||
G|rgTipoLayoutReal|TabDupBancariaReal||Layout
R|rgTipoServicoDupReal|TabDupBancariaReal|FINALIDADE_DOC|Tipo de Serviço
K|ckPagFGTSReal|TabDupBancariaReal|PAGAMENTO_FGTS|Pagamento de FGTS
B|SpeedButton16|TabDupBancariaReal||
R|rgTipoContribuinteReal|TabTributoReal|TIPO_CONTRIBUINTE|Tipo Contribuinte
L|lblReferenciaTributo|TabTributoReal||Número Referência
E|dbeReferenciaTributo|TabTributoReal|NUMERO_REFERENCIA_TRIBUTO|
R|rgTipoContribuinteIpvaReal|TabIpvaReal|TIPO_CONTRIBUINTE|Tipo Contribuinte
N|pnlParcelaIpvaReal|TabIpvaReal||
C|dbFormaLancamentoUnb|TabUnibanco|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorUnb|TabUnibanco|VALOR|Valor
N|pnlFavorecidoUnb|TabUnibanco||
E|dbeRazaoFavUnb|pnlFavorecidoUnb|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoUnb|TabUnibanco||
E|dbeCnpjFavUnb|pnlDadosFavorecidoUnb|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgFormaLancUnb|TabUnibanco||
T|TabCreditoCCUnb|pgFormaLancUnb||Crédito em Conta
T|TabDupBancariaUnb|pgFormaLancUnb||Liquidação de Títulos
T|TabTributoUnb|pgFormaLancUnb||Tributos
E|dbeCodBancoFornUnb|TabCreditoCCUnb|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoUnb1|TabCreditoCCUnb||
R|rgCamaraCompensacaoUnb|TabCreditoCCUnb|CODIGO_COMPENSACAO|Câmara de Compensação
R|rgTipoServicoUnb|TabCreditoCCUnb|FINALIDADE_DOC|Tipo de Serviço
e|edtCodBarUnb|TabDupBancariaUnb||
G|rgTipoLayoutUnb|TabDupBancariaUnb||Layout
B|SpeedButton18|TabDupBancariaUnb||
R|rgTipoContribuinteUnb|TabTributoUnb|TIPO_CONTRIBUINTE|Tipo Contribuinte
N|pnlTipoDocumentoTribUnb|TabTributoUnb||
E|dbeTipoDocUnb|pnlTipoDocumentoTribUnb|TIPO_DOCUMENTO|Tipo Documento
B|psqTipoDocUnb|pnlTipoDocumentoTribUnb||
L|lblReferenciaTributoUnb|TabTributoUnb||Número Referência
E|dbeReferenciaTributoUnb|TabTributoUnb|NUMERO_REFERENCIA_TRIBUTO|
E|dbeCodReceitaUnb|TabTributoUnb|CODIGO_RECEITA_TRIBUTO|Código Receita
B|psqCodPagGPSUnb|TabTributoUnb||
C|DBComboBox1|TabBradesco|DESCRICAO_MODALIDADE|Forma de Lançamento
E|edValorBradesco|TabBradesco|VALOR|Valor
E|dbeRazaoFavBradescoPagfor|TabBradesco|RAZAO_SOCIAL_FAVORECIDO|Favorecido
E|dbeCnpjFavBradescoPagfor|TabBradesco|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|PageControl2|TabBradesco||
T|TabSheet_cc|PageControl2||Crédito em Conta Corrente
T|TabSheet_doc|PageControl2||DOC - Documento de Ordem de Crédito
T|TabSheet_terceiro|PageControl2||Título de Terceiro
T|TabSheet_ChequeOp|PageControl2||Cheque OP
T|TabDDA|PageControl2||Rastreamento de Titulos (DDA)
E|DBEdit19|TabSheet_cc|CODIGO_BANCO_FORNECEDOR|Banco
B|SpeedButton2|TabSheet_cc||
X|dbtBancoCreditoBradesco|TabSheet_cc|BANCO_CREDITO|
E|dbeInstrucaoBradesco|TabSheet_cc|INSTRUCAO|Instrução
L|Label45|TabSheet_cc||Tipo Documento
R|AdrockRadioGroup5|TabSheet_cc|TIPO_DOCUMENTO|
L|Label3|TabSheet_cc||Hora Consulta Saldo
H|AdrockDBDateTimeEdit1|TabSheet_cc|HORA_CONSULTA_SALDO|
E|dbeCodBancoFornBradescoDoc|TabSheet_doc|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoBradescoDoc|TabSheet_doc||
X|dbtBancoCreditoBradescoDoc|TabSheet_doc|BANCO_CREDITO|
R|rgTipoContaBradescoDoc|TabSheet_doc|TIPO_CONTA|Tipo Conta
R|AdrockRadioGroup2|TabSheet_doc|CAMPO_LIVRE|Tipo DOC/TED
R|AdrockRadioGroup3|TabSheet_doc|FINALIDADE_DOC|Finalidade
R|AdrockRadioGroup4|TabSheet_doc|FINALIDADE_DOC|Finalidade
L|Label2|TabSheet_doc||Hora Consulta Saldo
H|AdrockDBDateTimeEdit4|TabSheet_doc|HORA_CONSULTA_SALDO|
e|ed_Codigo_Barra|TabSheet_terceiro||
G|rg_Linha_Barra|TabSheet_terceiro||Layout
B|SpeedButton1|TabSheet_terceiro||
B|SpeedButton5|TabSheet_terceiro||
E|dbeCodBancoFornBradescoDDA|TabDDA|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoBradescoDDA|TabDDA||
X|dbtBancoCreditoBradescoDDA|TabDDA|BANCO_CREDITO|
R|rgTipoContaBradescoDDA|TabDDA|TIPO_CONTA|Tipo Conta
R|rgTipoDocumentoBradescoDDA|TabDDA|TIPO_DOCUMENTO|Tipo Documento
N|Panel14|TabDDA||
E|dbeMoedaBradescoDDA|Panel14|MOEDA|Moeda
E|dbeCampoLivreBradescoDDA|Panel14|CAMPO_LIVRE|Campo Livre
E|dbeDigitoCodBarBradescoDDA|Panel14|DIGITO_CODIGO_BARRA|Dígito Código Barra
E|dbeReconhecimentoDividaBradescoDDA|Panel14|RECONHECIMENTO_DIVIDA|Reconhecimento Dívida
E|dbeMotivoAlegacaoBradescoDDA|Panel14|CODIGO_MOTIVO_ALEGACAO|Motivo Alegação
C|DBCBFormaLancamentoBradesco|TabBradescoCNAB240|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorBradesco|TabBradescoCNAB240|VALOR|Valor
N|pnlFavorecidoBradesco|TabBradescoCNAB240||
E|dbeRazaoFavBradesco|pnlFavorecidoBradesco|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoBradesco|TabBradescoCNAB240||
E|dbeCnpjFavBradesco|pnlDadosFavorecidoBradesco|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgFormaLancBradesco|TabBradescoCNAB240||
T|TabCreditoCCBradesco|pgFormaLancBradesco||Crédito em Conta
T|TabDupBancariaBradesco|pgFormaLancBradesco||Liquidação de Títulos
T|TabTributoBradesco|pgFormaLancBradesco||Tributos
T|TabIpvaBradeco|pgFormaLancBradesco||IPVA
T|TabContasTributosComCodigoBarras|pgFormaLancBradesco||Contas e Tributos
T|TabPix|pgFormaLancBradesco||PIX
E|dbeCodBancoFornBradesco|TabCreditoCCBradesco|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoBradesco|TabCreditoCCBradesco||
L|lblAgFornBradesco|TabCreditoCCBradesco||Agência
E|dbAgFornBradesco|TabCreditoCCBradesco|CODIGO_AGENCIA_FORNECEDOR|
L|lblDigAgFornBradesco|TabCreditoCCBradesco||Dígito
E|dbDigAgFornBradesco|TabCreditoCCBradesco|DIGITO_AGENCIA_FORNECEDOR|
L|lblContaFornBradesco|TabCreditoCCBradesco||Conta
E|dbCcFornBradesco|TabCreditoCCBradesco|CONTA_CORRENTE_FORNECEDOR|
L|lblDigContaFornBradesco|TabCreditoCCBradesco||Dígito
E|dbDigCcFornBradesco|TabCreditoCCBradesco|DIGITO_CONTA_FORNECEDOR|
R|rgTipoServicoBradesco|TabCreditoCCBradesco|FINALIDADE_DOC|Finalidade
e|edtCodBarBradesco|TabDupBancariaBradesco||
G|rgTipoLayoutBradesco|TabDupBancariaBradesco||Layout
R|rgTipoServicoDupBradesco|TabDupBancariaBradesco|FINALIDADE_DOC|Tipo de Serviço
R|rgTipoContribuinteBradesco|TabTributoBradesco|TIPO_CONTRIBUINTE|Tipo Contribuinte
N|pnlHonorarioBradesco|TabTributoBradesco||
N|pnlCodigoPagamentoBradesco|TabTributoBradesco||
L|lblCodigoPagamentoBradesco|pnlCodigoPagamentoBradesco||Código Pagamento
E|dbtCodigoPagamentoBradesco|pnlCodigoPagamentoBradesco|CODIGO_PARAMETRO_PAG_INSS|
B|psqCodigoPagamentoBradesco|pnlCodigoPagamentoBradesco||
X|dbtDescricaoPagamentoBradesco|pnlCodigoPagamentoBradesco|DESCRICAO_PARAMETRO_PAG_INSS|
N|pnlNumReferenciaBradesco|TabTributoBradesco||
R|rgTipoContribuinteIpvaBradesco|TabIpvaBradeco|TIPO_CONTRIBUINTE|Tipo Contribuinte
G|rgTipoLayoutBradescoCtaTriComCodigoBarra|TabContasTributosComCodigoBarras||Layout
R|cxDBRG_tipo_chave_pix|TabPix|TIPO_CHAVE|Tipo Chave
M|DBM_chave_pix|TabPix|CHAVE_PIX|Chave Pix
M|DBM_pix_qrcode|TabPix|PIX_QRCODE|Pix QRCode
R|cxDBRG_tipo_do_pagamento|TabPix|FINALIDADE_DOC|Tipo do Serviço / Tipo do Pagamento
C|DBComboBox2|TabHSBC|DESCRICAO_MODALIDADE|Forma de Lançamento
E|DBEdit3|TabHSBC|VALOR|Valor
E|dbeRazaoFavHSBC|TabHSBC|RAZAO_SOCIAL_FAVORECIDO|Favorecido
E|dbeCnpjFavHSBC|TabHSBC|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|PageControl3|TabHSBC||
T|TabSheet1|PageControl3||Crédito em Conta Corrente
T|TabSheet2|PageControl3||Liquidação de Títulos
E|DBEdit6|TabSheet1|CODIGO_BANCO_FORNECEDOR|Banco
B|SpeedButton8|TabSheet1||
E|DBEdit7|TabSheet1|CODIGO_AGENCIA_FORNECEDOR|Agência
E|DBEdit9|TabSheet1|DIGITO_AGENCIA_FORNECEDOR|Dígito
E|DBEdit8|TabSheet1|CONTA_CORRENTE_FORNECEDOR|Conta
E|DBEdit10|TabSheet1|DIGITO_CONTA_FORNECEDOR|Dígito
R|AdrockDBRadioGroup12|TabSheet1|FINALIDADE_DOC|Tipo de Serviço
R|rgCompensacaoHSBC|TabSheet1|CODIGO_COMPENSACAO|Câmara de Compensação
R|rgTipoContaHSBC|TabSheet1|TIPO_CONTA|Tipo Conta
L|Label17|TabSheet1||Código Pagamento INSS
E|DBEdit11|TabSheet1|CODIGO_PARAMETRO_PAG_INSS|
X|DBText4|TabSheet1|DESCRICAO_PARAMETRO_PAG_INSS|
B|SpeedButton9|TabSheet1||
E|DBEdit13|TabSheet2|CODIGO_BANCO_FORNECEDOR|Banco
B|SpeedButton10|TabSheet2||
B|SpeedButton11|TabSheet2||
L|Label21|TabSheet2||
E|dbtTipoCodBarHSBC|TabSheet2|ID_TIPO_CODBAR|Tipo Código de Barras
e|edtCodBarHSBC|TabSheet2||
G|rgTipoLayoutHSBC|TabSheet2||Layout
B|SpeedButton12|TabSheet2||
C|dbFormaLancamentoCtb|TabCitibank|DESCRICAO_MODALIDADE|Forma de Lançamento
E|dbeValorCtb|TabCitibank|VALOR|Valor
N|pnlFavorecidoCtb|TabCitibank||
E|dbeRazaoFavCtb|pnlFavorecidoCtb|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|pnlDadosFavorecidoCtb|TabCitibank||
E|dbeCnpjFavCtb|pnlDadosFavorecidoCtb|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgFormaLancCtb|TabCitibank||
T|TabCreditoCCCtb|pgFormaLancCtb||Crédito em Conta
T|TabDupBancariaCtb|pgFormaLancCtb||Liquidação de Títulos
E|dbeCodBancoFornCtb|TabCreditoCCCtb|CODIGO_BANCO_FORNECEDOR|Banco
B|psqBancoCtb1|TabCreditoCCCtb||
N|pnlFilialCCCtb|TabCreditoCCCtb||
E|dbeFilialCitiBank|pnlFilialCCCtb|CODIGO_FILIAL|Filial
B|psqFilialCitiBank|pnlFilialCCCtb||
L|lblFilialCitiBank|pnlFilialCCCtb||
e|edtCodBarCtb|TabDupBancariaCtb||
G|rgTipoLayoutCtb|TabDupBancariaCtb||Layout
B|SpeedButton20|TabDupBancariaCtb||
U|cmbBanrisulModalidade|tabBanrisul|MODALIDADE_PAGAMENTO|Forma de Lançamento
E|edtBanrisulValor|tabBanrisul|VALOR|Valor
N|PnlBanrisulFavorecido|tabBanrisul||
E|edtBanrisulRazaoFav|PnlBanrisulFavorecido|RAZAO_SOCIAL_FAVORECIDO|Favorecido
E|edtBanrisulCnpjFav|PnlBanrisulFavorecido|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgBanrisul|tabBanrisul||
T|tabBanrisulContaCorrente|pgBanrisul||Crédito em Conta Corrente
T|tabBanrisulTT|pgBanrisul||Liquidação de Títulos em Carteira de Cobrança
T|tabBanrisulContasTributosComCodigoBarras|pgBanrisul||Contas e Tributos com Código de Barras
T|tabBanrisulTributo|pgBanrisul||Tributo
R|rgpBanrisulCamaraCompensacao|tabBanrisulContaCorrente|CODIGO_COMPENSACAO|Câmara de Compensação
N|pnlBanrisulPix|tabBanrisulContaCorrente||
R|ckb_Banrisul_tipo_chave_pix|pnlBanrisulPix|TIPO_CHAVE|Tipo Chave
M|edt_Banrisul_chave_pix|pnlBanrisulPix|CHAVE_PIX|Chave Pix
G|rgpBanrisulTipoLayout|tabBanrisulTT||Layout
B|SpeedButton36|tabBanrisulTT||
E|EdtCodBarraBanrisulCtaTriComCodigoBarra|tabBanrisulContasTributosComCodigoBarras|CODIGO_BARRA_BOLETO|
B|SpeedButton39|tabBanrisulContasTributosComCodigoBarras||
K|cxDBCheckBox2|tabBanrisulContasTributosComCodigoBarras|PAGAMENTO_FGTS|Pagamento de FGTS
R|rgBanrisulTipoContribuinte|tabBanrisulTributo|TIPO_CONTRIBUINTE|Tipo Contribuinte
L|lblBanrisulReferencia|tabBanrisulTributo||Número Referência
E|edtBanrisulReferencia|tabBanrisulTributo|NUMERO_REFERENCIA_TRIBUTO|
L|lblBanrisulCodPagamento|tabBanrisulTributo||Código Pagamento
E|edtBanrisulTributoCodPagamento|tabBanrisulTributo|CODIGO_PARAMETRO_PAG_INSS|
B|btnBanrisulTributoCodPagamento|tabBanrisulTributo||
X|dbtBanrisulCodPagamento|tabBanrisulTributo|DESCRICAO_PARAMETRO_PAG_INSS|
L|lblBanrisulExercicio|tabBanrisulTributo||Exercício (MMAAAA)
E|edtBanrisulExercicio|tabBanrisulTributo|EXERCICIO|
U|cmbSafraModalidade|tabSafra|MODALIDADE_PAGAMENTO|Forma de Lançamento
E|edtSafraValor|tabSafra|VALOR|Valor
N|PnlSafraFavorecido|tabSafra||
E|edtSafraRazaoFav|PnlSafraFavorecido|RAZAO_SOCIAL_FAVORECIDO|Favorecido
E|edtSafraCnpjFav|PnlSafraFavorecido|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgSafra|tabSafra||
T|tabSafraContaCorrente|pgSafra||Crédito em Conta Corrente
T|tabSafraTitulo|pgSafra||Liquidação de Títulos em Carteira de Cobrança
N|pnlSafraCamara|tabSafraContaCorrente||
R|rgpSafraCamaraCompensacao|pnlSafraCamara|CODIGO_COMPENSACAO|Câmara de Compensação
E|edtSafraAgencia|tabSafraContaCorrente|CODIGO_AGENCIA_FORNECEDOR|Agência
E|edtSafraDigAgencia|tabSafraContaCorrente|DIGITO_AGENCIA_FORNECEDOR|Dígito
E|edtSafraConta|tabSafraContaCorrente|CONTA_CORRENTE_FORNECEDOR|Conta
E|edtSafraDigConta|tabSafraContaCorrente|DIGITO_CONTA_FORNECEDOR|Dígito
R|rgpSafraTipoDocumento|tabSafraContaCorrente|TIPO_DOCUMENTO|Tipo Documento
R|rgpSafraOcorrencia|tabSafraContaCorrente|INDICATIVO_FORMA_PAGAMENTO|Ocorrência
R|rgpSafraTituloTipoDocumento|tabSafraTitulo|TIPO_DOCUMENTO|Tipo Documento
R|rgpSafraTituloOcorrencia|tabSafraTitulo|INDICATIVO_FORMA_PAGAMENTO|Ocorrência
B|btnSafraCadBanco|tabSafraTitulo||
U|cmbSofisaModalidade|tabSofisa|MODALIDADE_PAGAMENTO|Forma de Lançamento
E|edtSofisaValor|tabSofisa|VALOR|Valor
N|pnlSofisaFavorecido|tabSofisa||
E|edtSofisaRazaoFav|pnlSofisaFavorecido|RAZAO_SOCIAL_FAVORECIDO|Favorecido
E|edtSofisaCnpjFav|pnlSofisaFavorecido|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgSofisa|tabSofisa||
T|tabSofisaContaCorrente|pgSofisa||Crédito em Conta Corrente
T|tabSofisaTT|pgSofisa||Liquidação de Títulos em Carteira de Cobrança
T|tabSofisaContasTributosComCodigoBarras|pgSofisa||Contas e Tributos com Código de Barras
T|tabSofisaTributo|pgSofisa||Tributo
T|tabSofisaPIX|pgSofisa||PIX
R|rgpSofisaCamaraCompensacao|tabSofisaContaCorrente|CODIGO_COMPENSACAO|Câmara de Compensação
E|edtSofisaAgencia|tabSofisaContaCorrente|CODIGO_AGENCIA_FORNECEDOR|Agência
E|edtSofisaConta|tabSofisaContaCorrente|CONTA_CORRENTE_FORNECEDOR|Conta
G|rgpSofisaTipoLayout|tabSofisaTT||Layout
B|btnSofisaCadBanco|tabSofisaTT||
E|EdtCodBarraSofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras|CODIGO_BARRA_BOLETO|
B|btnCodBarraSofisaCtaTriComCodigoBarra|tabSofisaContasTributosComCodigoBarras||
K|cxDBCheckBox1|tabSofisaContasTributosComCodigoBarras|PAGAMENTO_FGTS|Pagamento de FGTS
R|rgSofisaTipoContribuinte|tabSofisaTributo|TIPO_CONTRIBUINTE|Tipo Contribuinte
L|lblSofisaReferencia|tabSofisaTributo||Número Referência
E|edtSofisaReferencia|tabSofisaTributo|NUMERO_REFERENCIA_TRIBUTO|
L|lblSofisaCodPagamento|tabSofisaTributo||Código Pagamento
E|edtSofisaTributoCodPagamento|tabSofisaTributo|CODIGO_PARAMETRO_PAG_INSS|
B|btnSofisaTributoCodPagamento|tabSofisaTributo||
X|dbtSofisaCodPagamento|tabSofisaTributo|DESCRICAO_PARAMETRO_PAG_INSS|
L|lblSofisaExercicio|tabSofisaTributo||Exercício (MMAAAA)
E|edtSofisaExercicio|tabSofisaTributo|EXERCICIO|
R|ckb_Sofisa_tipo_chave_pix|tabSofisaPIX|TIPO_CHAVE|Tipo Chave
M|edt_Sofisa_chave_pix|tabSofisaPIX|CHAVE_PIX|Chave Pix
M|edt_sofisa_pix_qrcode|tabSofisaPIX|PIX_QRCODE|Pix QRCode
R|cxDBRadioGroup34|tabSofisaPIX|TIPO_CONTA|Tipo Conta
R|ckb_sofisa_tipo_do_pagamento|tabSofisaPIX|FINALIDADE_DOC|Tipo do Serviço / Tipo do Pagamento
U|DBLkC_ModalidadeSicoob|TbSSicoob|MODALIDADE_PAGAMENTO|Forma de Lançamento
E|edtSicoobValor|TbSSicoob|VALOR|Valor
N|PnlFavorecidoSicoob|TbSSicoob||
E|edtSicoobRazaoFav|PnlFavorecidoSicoob|RAZAO_SOCIAL_FAVORECIDO|Favorecido
N|PnlFavorecidoCPF_CNPJSicoob|TbSSicoob||
E|edtSicoobCnpjFav|PnlFavorecidoCPF_CNPJSicoob|CNPJ_CPF_FAVORECIDO|CNPJ/CPF
P|pgSicoob|TbSSicoob||
T|TbSCreditoCCSicoob|pgSicoob||Crédito em Conta Corrente
T|TbSDupBancariaSicoob|pgSicoob||Liquidação de Títulos
T|TbSContasTributosComCodigoBarrasSicoob|pgSicoob||Contas e Tributos com Código de Barras
T|TbSTributoSicoob|pgSicoob||Tributo
R|RdGCamaraCompensacaoSicoob|TbSCreditoCCSicoob|CODIGO_COMPENSACAO|Câmara de Compensação
E|EdtBancoSicoob|TbSCreditoCCSicoob|CODIGO_BANCO_FORNECEDOR|Banco
B|SpeedButton29|TbSCreditoCCSicoob||
X|dbtBancoCreditoSicoob|TbSCreditoCCSicoob|BANCO_CREDITO|
E|EdtAgenciaSicoob|TbSCreditoCCSicoob|CODIGO_AGENCIA_FORNECEDOR|Agência
E|EdtContaSicoob|TbSCreditoCCSicoob|CONTA_CORRENTE_FORNECEDOR|Conta
G|RdGTipoLayoutSicoob|TbSDupBancariaSicoob||Layout
e|EdtCodBarraSicoob|TbSDupBancariaSicoob||
B|SpBCodigoBarraSicoob|TbSDupBancariaSicoob||
B|SpeedButton31|TbSDupBancariaSicoob||
G|RdGTipoLayoutTributosSicoob|TbSContasTributosComCodigoBarrasSicoob||Layout
E|EdtCodBarraSicoobCtaTriComCodigoBarra|TbSContasTributosComCodigoBarrasSicoob|CODIGO_BARRA_BOLETO|
B|SpeedButton30|TbSContasTributosComCodigoBarrasSicoob||
B|SpeedButton32|TbSContasTributosComCodigoBarrasSicoob||
K|CkBPgtoFGTSSicoob|TbSContasTributosComCodigoBarrasSicoob|PAGAMENTO_FGTS|Pagamento de FGTS
R|rgSicoobTipoContribuinte|TbSTributoSicoob|TIPO_CONTRIBUINTE|Tipo Contribuinte
L|lblSicoobReferencia|TbSTributoSicoob||Número Referência
E|edtSicoobReferencia|TbSTributoSicoob|NUMERO_REFERENCIA_TRIBUTO|
L|lblSicoobCodPagamento|TbSTributoSicoob||Código Pagamento
E|Edt_CodigoPagamentoSicoob|TbSTributoSicoob|CODIGO_PARAMETRO_PAG_INSS|
B|SpBCodigoPagamentoSicoob|TbSTributoSicoob||
X|dbtSicoobCodPagamento|TbSTributoSicoob|DESCRICAO_PARAMETRO_PAG_INSS|
L|lblSicoobExercicio|TbSTributoSicoob||Exercício (MMAAAA)
E|edtSicoobExercicio|TbSTributoSicoob|EXERCICIO|
)";

// The tax panels every tax sheet carries, by role, with the bank's suffix and the sheet they sit on.
const char* const kPapeisTributo[] = {"pnlDataExercicio", "pnlParcelaTributo",      "pnlReceitaTributo",
                                      "pnlValorOutrasEntidades", "pnlIeTributo", "pnlDividaAtivaTributo",
                                      "pnlTipoServicoTributo",  "pnlFGTS"};
// Each pair gives the suffix that ends the bank's control names and the tax sheet its panels sit
// on. The sheet has to be a T row of kControles, because the panels are declared after the table
// and an unknown parent throws. Six pairs times the eight roles above make 48 panels, and the same
// pairs drive the exercise label and edit loops, so a new pair extends all of them at once.
const char* const kSufixosTributo[][2] = {{"BB", "TabTributoBB"},       {"Santander", "TabTributoSantander"},
                                          {"Itau", "TabTributoItau"},   {"Real", "TabTributoReal"},
                                          {"Unb", "TabTributoUnb"},     {"Bradesco", "TabTributoBradesco"}};

// Splits one table line at its bars and keeps the empty fields, so a field's position alone tells
// its meaning. "N|pnlBanco|-||Banco" gives "N", "pnlBanco", "-", "" and "Banco". A line with n
// bars gives n + 1 parts, so even an empty line gives one empty part. There is no escape for the
// bar, so no name, field or caption may contain one.
std::vector<std::string> partes(const std::string& linha) {
    std::vector<std::string> p;
    std::string atual;
    for (char c : linha) {
        // Two bars in a row push an empty string here, which is how a missing field or caption
        // keeps its place instead of shifting the parts after it.
        if (c == '|') {
            p.push_back(atual);
            // Clearing after the copy into the list lets the next field start empty; without it
            // each part would also carry the text of the ones before it.
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last field has no bar after it, so the loop never pushes it. For
    // "B|SpeedButton6|pnlBanco||" this adds the empty caption, the fifth part that MontaControles
    // insists on.
    p.push_back(atual);
    return p;
}

}  // namespace

// Builds the whole control tree in a fixed order: the table rows, the repeated tax panels, the
// exercise labels and edits inside those panels, the label-to-edit links, and last the members and
// looks set by hand. Each stage finds the controls of earlier ones by name through Controle, which
// throws on an unknown name, so a stage cannot move ahead of what it refers to. A second run would
// create every control again and point the map at the new ones.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaControles() {
    // Default source of every data-aware control. The bank tabs each have their own controls but
    // share this one row: dbeValorBB and dbeValorItau are both bound to VALOR, so they edit the
    // same value and not one value per bank.
    data::DataSource* ds = &detalhe_.DS_Titulo_Modalidade;
    // Source for the fields marked with "@". In the table that is only dbmObservacaoPagfor, whose
    // text belongs to the payable title and not to the modality row.
    data::DataSource* dsTitulo = &Browse().DS_TituloPagar;
    // Turns a parent name into a control. Only pnlBanco and PageControl1 use "-" and sit directly
    // on the form; any other name must already be declared, so in the table a parent's row has to
    // come before the rows of its children. Moving TabBrasil below dbeValorBB, for example, would
    // make the lookup throw.
    auto pai = [this](const std::string& nome) -> ui::Control* { return nome == "-" ? this : Controle(nome); };
    // Creates, binds, captions and registers one control. The table loop and the loops for the tax
    // panels and exercise fields all go through it, so a change here reaches every control this
    // method makes. The field name is taken by value because the "@" mark is cut from this copy.
    auto declara = [&](char tipo, const std::string& nome, const std::string& paiNome, std::string campo,
                       const std::string& caption) {
        // Resolved before anything is created, so a wrong parent name throws without leaving a
        // control that is made but not registered.
        ui::Control* p = pai(paiNome);
        data::DataSource* fonte = ds;
        // The mark picks the source and is then dropped, since it is no part of the column name.
        // "@OBSERVACAO_PAGFOR" becomes the title source with the field OBSERVACAO_PAGFOR, while
        // "VALOR" keeps the modality source and is used as it stands.
        if (!campo.empty() && campo[0] == '@') {
            fonte = dsTitulo;
            campo = campo.substr(1);
        }
        // Held by the base type so that one registration at the end serves every kind. Each case
        // must assign it, because the caption step below uses it without a check.
        ui::Control* c = nullptr;
        // Binds a data-aware control to the chosen source and field. It is generic and returns the
        // same concrete pointer type it was given, so a case can go on to set properties that the
        // base control type lacks, such as the combo box's Style or the time edit's DateKind.
        auto liga = [&](auto* ctl) {
            ctl->SetDataSource(fonte);
            ctl->SetDataField(campo);
            return ctl;
        };
        // The kind letter is case-sensitive: 'E' is an edit bound to a field, 'e' a plain one. P,
        // T, N, L, B, e and G do not pass through liga, so a field written on such a row would
        // have no effect. What the clerk enters in a plain edit or picks in a G group therefore
        // reaches the row only if other code carries it there.
        switch (tipo) {
            case 'P': c = ui::make<ui::PageControl>(this, nome, p); break;
            // A tab sheet's parent is its page control, as in TabBrasil on PageControl1. Sheets
            // nest: TabBrasil holds pgFormaLancBB, which in turn holds TabCreditoCCBB and the
            // other payment-form sheets of that bank.
            case 'T': c = ui::make<ui::TabSheet>(this, nome, p); break;
            case 'N': c = ui::make<ui::Panel>(this, nome, p); break;
            case 'L': c = ui::make<ui::Label>(this, nome, p); break;
            case 'B': c = ui::make<ui::SpeedButton>(this, nome, p); break;
            case 'e': c = ui::make<ui::Edit>(this, nome, p); break;
            case 'G': c = ui::make<ui::RadioGroup>(this, nome, p); break;
            case 'E': {
                auto* e = liga(ui::make<ui::DBEdit>(this, nome, p));
                // Every data-aware edit starts with the normal window colour, whatever tab it is
                // on.
                e->Color_ = ui::clWindow;
                c = e;
                break;
            }
            case 'M': c = liga(ui::make<ui::DBMemo>(this, nome, p)); break;
            // Several radio groups may be bound to one field, even on one sheet: AdrockRadioGroup3
            // and AdrockRadioGroup4 on TabSheet_doc both use FINALIDADE_DOC. They are two views of
            // a single stored value, so a choice made in one changes what the other has to show.
            case 'R': c = liga(ui::make<ui::DBRadioGroup>(this, nome, p)); break;
            case 'K': c = liga(ui::make<ui::DBCheckBox>(this, nome, p)); break;
            case 'C': {
                auto* cb = liga(ui::make<ui::DBComboBox>(this, nome, p));
                // The clerk can only pick an item and cannot type free text. This matters because
                // every C row is bound to DESCRICAO_MODALIDADE, the payment form's description,
                // and loose typing would put arbitrary text into it.
                cb->Style = ui::csDropDownList;
                c = cb;
                break;
            }
            // Only the field of the row being edited is bound here. The table has no column for
            // the list a look-up combo chooses from, so a new U row needs its list set elsewhere.
            case 'U': c = liga(ui::make<ui::DBLookupComboBox>(this, nome, p)); break;
            case 'X': c = liga(ui::make<ui::DBText>(this, nome, p)); break;
            case 'H': {
                auto* h = liga(ui::make<ui::DBDateEdit>(this, nome, p));
                // The date edit class doubles as the time editor; without this kind it would ask
                // for a date. Both H rows are bound to HORA_CONSULTA_SALDO, one on TabSheet_cc and
                // one on TabSheet_doc.
                h->DateKind = ui::ckTime;
                c = h;
                break;
            }
            // A mistyped kind letter stops the building of the form with the control's name in the
            // message, instead of going on with a null pointer. A new kind needs a case here and,
            // if it shows its own text, its letter in the caption test below.
            default: throw std::logic_error("tipo de controle desconhecido: " + nome);
        }
        // Texts set on a data-aware edit would be its value: only other kinds take the caption; a field
        // the clerk types into is named by it as by a label beside it.
        if (!caption.empty() && (tipo == 'P' || tipo == 'T' || tipo == 'N' || tipo == 'L' || tipo == 'B' ||
                                 tipo == 'G' || tipo == 'R' || tipo == 'K')) {
            // Shown by the control itself: the tab's title, the group's heading, the label's text.
            // An R group takes this path although it is data-aware, because its caption is its
            // heading and not its value.
            c->SetCaption(caption);
        } else if (!caption.empty()) {
            // Reached by the kinds E, M, C, U, X, H and e. The row of dbeValorBB with the caption
            // "Valor" thus gets "Valor" as hint and as label text, and the amount in VALOR stays
            // as it is. A row with an empty caption, such as DBEdit2, gets neither.
            c->Hint = caption;
            c->LabelCaption = caption;
        }
        // From here on the control can be found by Controle and can serve as a parent. The map
        // keeps one control per name, so names must be unique over the whole form and not just
        // within a tab; a repeated name would leave only the later control reachable.
        controles_[nome] = c;
    };
    // The rows are read in the order they are written, which is also the order of creation, so
    // moving a row in the table changes when its control is made.
    std::istringstream linhas(kControles);
    std::string linha;
    while (std::getline(linhas, linha)) {
        // The raw string begins with a line break right after its opening parenthesis, so the
        // first line read is empty. Without this test that line would fail the five-part check
        // below. Blank lines may also be used to space the table out.
        if (linha.empty()) continue;
        const auto p = partes(linha);
        // Exactly four bars are required, even when field and caption are both empty:
        // "e|edtCodBarBB|TabDupBancariaBB||" passes with five parts, but with one closing bar less
        // it has four and throws. The one-letter test also guarantees that p[0][0] exists when it
        // is read next.
        if (p.size() != 5 || p[0].size() != 1) throw std::logic_error("linha de controle inválida: " + linha);
        declara(p[0][0], p[1], p[2], p[3], p[4]);
    }
    // Runs after the table because it needs the tax sheets as parents. For the pair BB and
    // TabTributoBB it declares pnlDataExercicioBB, pnlParcelaTributoBB and so on up to pnlFGTSBB,
    // all empty panels on that sheet. Banrisul, Sofisa and Sicoob are not in the pairs; the
    // controls of their tax sheets are rows of the table.
    for (auto& s : kSufixosTributo)
        for (const char* papel : kPapeisTributo) {
            std::string nome = std::string(papel) + s[0];
            // The exercise panel of Real goes by the bare name, while its seven other panels keep
            // the suffix, as in pnlFGTSReal. The loop below makes the same exception when it looks
            // this panel up, so the two have to change together or the lookup throws.
            if (nome == "pnlDataExercicioReal") nome = "pnlDataExercicio";
            // With no field and no caption the panel is neither bound nor titled; it only groups
            // the controls placed on it.
            declara('N', nome, s[1], "", "");
        }
    // Puts a label and an edit on each exercise panel declared just before. For Itau that is
    // lblExercicioItau and dbeExercicioItau on pnlDataExercicioItau. For Real the label and the
    // panel have no suffix, but the edit does: lblExercicio and dbeExercicioReal on
    // pnlDataExercicio.
    for (auto& s : kSufixosTributo) {
        // The suffix is turned into a std::string before the test so that the text is compared;
        // comparing two char pointers with == would compare their addresses.
        const std::string nome = std::string(s[0]) == "Real" ? "lblExercicio" : "lblExercicio" + std::string(s[0]);
        const std::string painel = std::string(s[0]) == "Real" ? "pnlDataExercicio" : "pnlDataExercicio" + std::string(s[0]);
        declara('L', nome, painel, "", "Exercício (MMAAAA)");
        // The caption is left empty on purpose of the link made below: the edit gets no hint or
        // label text of its own here and is named by its label. All six edits are bound to the
        // same EXERCICIO column of the modality row.
        declara('E', "dbeExercicio" + std::string(s[0]), painel, "EXERCICIO", "");
    }
    // The period's label changes with the tax (day or month first): the edit is named by the label
    // itself, so the field always says the format its label asks for.
    for (auto& s : kSufixosTributo) {
        const std::string sufixo = s[0];
        C<ui::Label>(sufixo == "Real" ? "lblExercicio" : "lblExercicio" + sufixo)->FocusControl = Controle("dbeExercicio" + sufixo);
    }
    // The same link for the three banks whose exercise fields are table rows. Their names carry
    // the bank in the middle, as in lblSofisaExercicio and edtSofisaExercicio, so the suffix loop
    // above cannot reach them. Renaming either row in the table makes the lookup here throw.
    for (const char* b : {"Banrisul", "Sofisa", "Sicoob"})
        C<ui::Label>(std::string("lbl") + b + "Exercicio")->FocusControl = Controle(std::string("edt") + b + "Exercicio");

    // These two members repeat the names of their table rows and are set only once the table has
    // been built, so they must not be used before this point. Renaming either row means changing
    // the name looked up here as well.
    DBEdit2 = C<ui::DBEdit>("DBEdit2");
    PageControl1 = C<ui::PageControl>("PageControl1");
    // The hints are set by hand because the table cannot give them: for a B row the caption column
    // becomes the button's own text and not its hint. Both buttons have an empty caption in their
    // rows.
    C<ui::SpeedButton>("SpeedButton6")->Hint = "Pesquisa Banco";
    C<ui::SpeedButton>("SpeedButton7")->Hint = "Cadastrar Bancos";
    // This text shows BANCO_MODALIDADE beside the bank code in DBEdit2. Font settings have no
    // column in the table, so they are made here on the finished control.
    auto* nomeBanco = C<ui::DBText>("DBText1");
    nomeBanco->Font_.color = ui::clNavy;
    nomeBanco->Font_.bold = true;
    // Called last, when every control declared in this method is already registered and can be
    // found by name.
    ChoiceGroups();
}

// Finds a control by its exact, case-sensitive name; the table mixes forms such as TabSantander
// and tabSafra, so the spelling must be copied from the row. An unknown name throws a logic_error
// that carries the name, so a typing mistake shows at once and callers need no test for a missing
// entry. While MontaControles is still running, only the controls declared so far are found.
ui::Control* TF_Titulo_Pagar_Detalhe_Modalidade::Controle(const std::string& nome) const {
    auto it = controles_.find(nome);
    if (it == controles_.end()) throw std::logic_error("controle desconhecido na tela de modalidade: " + nome);
    return it->second;
}

// Adds a control created outside the table to the same map, after which Controle finds it like any
// other. Only the lookup entry is written; the control's parent and binding are left alone. An
// existing entry of that name is replaced, and the pointer is stored unchecked, so pass a valid
// control and a name not yet in use unless replacing is the aim.
void TF_Titulo_Pagar_Detalhe_Modalidade::RegistraControle(const std::string& nome, ui::Control* c) { controles_[nome] = c; }

}  // namespace payables
