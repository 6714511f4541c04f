#pragma once
// The card checkout of sales orders: payment links, the payments seen through them, capture and void,
// each through one checkout connection, recorded in the order's card columns and in the
// card-transaction history.
//
//   TCieloCheckout checkout;
//   std::string retorno;
//   std::string r = checkout.CapturarTransacao("77", retorno);   // "OK" or the failure's text
//
// No operation raises. A resource switched off in the integration console sends nothing, records
// nothing and gives "OK".
#include <string>

namespace integrations::console {

// The order as the operations read it: amounts in cents and the weight in thousandths as digit texts.
struct TPedido {
    std::string NUMERO_PEDIDO, SEQUENCIAL_PEDIDO, ID_LINK, ORDER_NUMBER_LINK, SITUACAO, CARTAO_SITUACAO;
    double TIPO_INTEGRACAO_API = 0;
    std::string ID_INTEGRACAO_API;
    std::string VALOR_TOTAL, VALOR_ENVIADO, VALOR_TOTAL_NOTA, PESO;
    std::string DESCRICAO_PRODUTOS;
};

class TCieloCheckout {
public:
    std::string CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);
    std::string CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno);

    enum class Operacao { Criar, Atualizar, ConsultarLink, Excluir, PagamentoIDLink, PagamentoOrderNumber, Capturar, Cancelar };

private:
    std::string Executa(Operacao op, const std::string& AIdPedido, std::string& AJsonRetorno);
};

// The status text of a reply as a code: capitals made of a to z only, then the checkout's words.
int RetornaStatusTransacao(const std::string& AStatus);
// The text of the first pair named AValue (trimmed, any case), searched into objects and the first
// element of arrays; "" when there is none or the text is no JSON object.
std::string getCamposJsonString(const std::string& AJson, const std::string& AValue);
// The order's entries of DESCRICAO_PRODUTOS texts: the number formats '9G999D000' and 'L999G999D00'.
std::string FormataQuantidadeKg(double AValor);
std::string FormataValorMoeda(double AValor);

}  // namespace integrations::console
