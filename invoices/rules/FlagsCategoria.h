#pragma once
// What applying an entry category sets on an invoice header form, read by the themes of the header
// (payables, orders, bulletins, items, taxes) and by the item form. Both header generations carry it.
#include <string>

namespace invoices {

struct FlagsCategoria {
    bool v_atualiza_boletim = false;
    double NFE_transferenciaICMS = 0, NFeEstorno = 0;
    double FsolicitarBoletimOcorrencia_ = 0;
    int vInformarQtdeAuxMovEstoque_ = 0;
    int vNFE_Produtor_Rural_ = 0;
    int utiliza_registroc100 = 0;
    int vObrigatorioTituloPagar = 0;
    int vRealizaApontamentoRetornoNotaRemessa_ = 0;
    int utilizaQuantidadeCaixa = 0;
    int Estoque_ = 0;
    int v_credito_icms_ativo_permanente = 0;
    bool valida_comissao = false, valida_comissao_compra = false, valida_fechamento_frete_compra = false;
    int solicita_boletim_ocorrencia_ = 0;
    int exige_ordem_abastecimento = 0;
    int contrato_despesa_ = 0;
    bool v_nf_importacao_cat108 = false;
    int obriga_ordem_compra = 1;
    int utiliza_workflow = 0;
    // The category and model last applied: the transport modality is not re-applied while neither changed.
    std::string v_codigo_modelo_documento_old;
    double v_sequencial_categoria_entrada_old = 0;
};

}  // namespace invoices
