// The maps as data: one row per key, in the order the service receives them.
#include "bankslips/registration/U_MapeamentoDadosPlugBoleto.h"

#include <array>

namespace bankslips::registration {

namespace {

// The key comes first here and the column second, the reverse of the TDeDadosParaJSON constructor;
// Monta swaps them. Both pointers must be non-null, since Monta builds strings from them.
struct Linha {
    const char* chave;
    const char* coluna;  // "" : no column feeds the key
    TJSONTipoCampo tipo;
};

// A short alias that keeps the table rows narrow.
constexpr TJSONTipoCampo S = TJSONTipoCampo::tpString;

// Row order is the order of the keys in the JSON object. Dates are typed S as well, so they go out
// as the field's own text and not in the tpDate form; TituloValor is the one row with another
// type. A row with an empty column sends "". No column is named twice, and that should stay so,
// because ObjetoDaLinha lets the first entry of a column decide the key. The declared size must
// match the rows: one too many does not compile, and one too few leaves a row of null pointers at
// the end.
constexpr std::array<Linha, 58> kBoletos{{
    {"TituloLocalPagamento", "LOCAL_PAGAMENTO", S},
    {"CedenteContaNumero", "CONTA_CORRENTE_DEFAULT", S},
    {"CedenteContaNumeroDV", "DIGITO_CONTA_CORRENTE_DEFAULT", S},
    {"CedenteConvenioNumero", "ID_ESPECIE_COBRANCA", S},
    {"CedenteContaCodigoBanco", "CODIGO_BANCO", S},
    {"SacadoCPFCNPJ", "CNPJ_CLIENTE", S},
    {"SacadoEmail", "EMAIL_FINANCEIRO", S},
    {"SacadoEnderecoNumero", "ENDERECO_NUMERO_PLUGBOLETO", S},
    {"SacadoEnderecoBairro", "BAIRRO", S},
    {"SacadoEnderecoCep", "CEP", S},
    {"SacadoEnderecoCidade", "CIDADE", S},
    {"SacadoEnderecoComplemento", "COMPLEMENTO_CEDENTE", S},
    {"SacadoEnderecoLogradouro", "ENDERECO", S},
    {"SacadoEnderecoPais", "SacadoEnderecoPais", S},
    {"SacadoEnderecoUf", "UF", S},
    {"SacadoNome", "NOME_CLIENTE", S},
    {"SacadoTelefone", "SacadoTelefone", S},
    {"SacadoCelular", "SacadoCelular", S},
    {"TituloDataEmissao", "DATA_EMISSAO", S},
    {"TituloDataVencimento", "DATA_VENCIMENTO", S},
    {"TituloNossoNumero", "NUMERO_TITULO_BANCO", S},
    {"TituloNumeroDocumento", "NUMERO_TITULO", S},
    {"TituloValor", "VALOR", TJSONTipoCampo::tpMoney},
    {"TituloAceite", "ACEITE_COBRANCA", S},
    {"TituloDocEspecie", "TituloDocEspecie", S},
    {"TituloCodDesconto", "", S},
    {"TituloDataDesconto", "DATA_DESCONTO", S},
    {"TituloValorDescontoTaxa", "DESCONTO", S},
    {"TituloCodDesconto2", "", S},
    {"TituloDataDesconto2", "", S},
    {"TituloValorDescontoTaxa2", "", S},
    {"TituloCodigoJuros", "", S},
    {"TituloDataJuros", "", S},
    {"TituloValorJuros", "", S},
    {"TituloCodigoMulta", "TituloCodigoMulta", S},
    {"TituloDataMulta", "TituloDataMulta", S},
    {"TituloValorMultaTaxa", "MULTA", S},
    {"TituloCodProtesto", "TituloCodProtesto", S},
    {"TituloPrazoProtesto", "DIAS_PROTESTO", S},
    {"TituloCodBaixaDevolucao", "", S},
    {"TituloPrazoBaixa", "", S},
    {"TituloSacadorAvalista", "", S},
    {"TituloSacadorAvalistaEndereco", "", S},
    {"TituloSacadorAvalistaCidade", "", S},
    {"TituloSacadorAvalistaCEP", "", S},
    {"TituloSacadorAvalistaUF", "", S},
    {"TituloInscricaoSacadorAvalista", "", S},
    {"TituloEmissaoBoleto", "", S},
    {"TituloCategoria", "", S},
    {"TituloPostagemBoleto", "", S},
    {"TituloCodEmissaoBloqueto", "", S},
    {"TituloOutrosAcrescimos", "", S},
    {"TituloInformacoesAdicionais", "", S},
    {"TituloInstrucoes", "", S},
    {"TituloParcela", "", S},
    {"TituloVariacaoCarteira", "", S},
    {"TituloCodigoReferencia", "", S},
    {"TituloTipoCobranca", "", S},
}};
// Adding or dropping a key means changing the array's size and this number together.
static_assert(kBoletos.size() == 58, "the slip map has 58 keys");

// Turns a table of any length into a map, keeping the row order. The size is known from the type,
// so one reservation covers all the entries.
template <std::size_t N>
TMapaJSON Monta(const std::array<Linha, N>& linhas) {
    TMapaJSON m;
    m.reserve(N);
    // The constructor takes the column before the key, hence the swapped arguments; both are
    // copied into strings the entry owns.
    for (const Linha& l : linhas) m.emplace_back(l.coluna, l.chave, l.tipo);
    return m;
}

// Built during the module's load, before any caller runs.
const TMapaJSON gBoletos = Monta(kBoletos);
// The temporary array lasts until Monta returns, which is enough because the map holds its own
// copies. As a tpInteger entry, the key gets 0 when the data set has no such column.
const TMapaJSON gImpressao = Monta(std::array<Linha, 1>{{{"TipoImpressao", "TIPO_IMPRESSAO_PLUGBOLETO",
                                                          TJSONTipoCampo::tpInteger}}});

}  // namespace

// Hands out a reference to the shared constant map, so nothing is copied and callers cannot alter
// it.
const TMapaJSON& MapaBoletosPlugBoleto() { return gBoletos; }
const TMapaJSON& MapaImpressaoPlugBoleto() { return gImpressao; }

}  // namespace bankslips::registration
