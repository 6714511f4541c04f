#pragma once
// The five mapping screens of the supplier XML import are one screen run on five profiles. A profile
// is data: the class and component names, the caption, the document models it binds and one flag per
// way the screens differ. The caller picks the profile from the document's layout; no profile looks
// at a document's version itself.
#include <string>
#include <vector>

namespace xmlimport::engine {

enum class Perfil {
    V3N,  // TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo: NF-e 4.00, CT-e 3.00 and 4.00
    V3,   // TF_Nota_Entrada_DE_PARA_Produtos_V3: the same layouts, first generation
    V2N,  // TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo: NF-e 3.10, CT-e 2.00
    V2,   // TF_Nota_Entrada_DE_PARA_Produtos_V2: the same layouts, first generation
    V1,   // TF_Nota_Entrada_DE_PARA_Produtos: NF-e 2.00, CT-e 1.04 (both generations)
};

// The document models a profile binds.
enum class ModeloNFe { Nfe400, Nfe310, Nfe200 };
enum class ModeloCTe { Cte200, Cte104 };

// What FormShow lays out before the document is loaded.
enum class QuadroAbertura {
    Carga,        // the current generation: the load itself lays the screen out
    GradeTitulos, // item grid height and the titles' side panel by the document kind
    PaginasItens, // the page control pgcItens by the document kind, and its "Itens Compra" page
};

struct PerfilMapeamento {
    Perfil perfil;
    const char* sigla;       // "V3N"
    const char* classe;      // the form class
    const char* componente;  // the form's component name, which is also its global instance's
    const char* caption;
    ModeloNFe nfe;
    ModeloCTe cte;
    // Current generation: driven by the inbox, the Multi-CTe batch and the current acquisition dialog.
    bool geracaoAtual;
    // A refusal of a handler is raised (and shown by the error dialog); otherwise it is boxed and the
    // handler ends with a silent abort. In batch mode every refusal is raised.
    bool recusaLevanta;
    // Several refusal texts of the screen begin with " - ".
    bool prefixoTraco;
    // The "ICMS ST" band of the retained ICMS ST and its format list Q_FormatoST.
    bool bandaStRetido;
    // The right-hand header boxes: occurrence reports, purchase orders, cattle orders, contracts.
    bool caixasCabecalho;
    // FormCreate lowers the Multi-CTe batch flag.
    bool baixaModoMultiCte;
    // FormCreate creates the entry-tax rule viewer, with no owner.
    bool criaVisualizadorRegras;
    // Closing frees the form (otherwise the default close action stays).
    bool fechaLibera;
    // FormDestroy clears the profile's global instance.
    bool destroiLimpaInstancia;
    QuadroAbertura abertura;
    // A new item row starts with its five rates at 0, and the opened item table formats the rates.
    bool aliquotasIniciais;
    bool formatosAliquotas;
    // The financial distribution of the cost (GBDistribuicao) and the purchase-order table.
    bool distribuicaoCusto;
    bool ordensCompra;
    // The stored strings UrlWebService, UsuarioInvoice, SenhaInvoice and ChaveNFe.
    bool propriedadesInvoice;
};

const PerfilMapeamento& DadosPerfil(Perfil perfil);
const std::vector<Perfil>& TodosPerfis();

}  // namespace xmlimport::engine
