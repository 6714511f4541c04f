#pragma once
// What the incoming-invoice list needs of the XML mapping screens it drives from the inbox and the
// Multi CT-e batch: TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo (NF-e 4.00, CT-e 3.00 and 4.00) and
// TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo (NF-e 3.10, CT-e 2.00). The import area installs the
// screens; until then creating one refuses with a Portuguese error. Releasing the object frees the
// screen and clears its global instance.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Form.h"

namespace invoices {

enum class GeracaoMapeamento { V3_Novo, V2_Novo };

class TelaMapeamentoXml {
public:
    virtual ~TelaMapeamentoXml() = default;
    // The screen itself, owned by the component the list passed (held in its global instance).
    virtual ui::Form* Tela() = 0;

    // Public fields of the screen.
    virtual void SetCodigoEmpresa(double codigo) = 0;
    virtual void SetUfEmpresa(const std::string& uf) = 0;
    virtual void SetnChaveAcesso(const std::string& chave) = 0;
    virtual void SetnEspecie(const std::string& especie) = 0;  // "NFE" or "CTE"
    virtual void Setcodigo_fornecedor(double codigo) = 0;
    virtual std::string CNPJEmitente() const = 0;
    // V3_Novo: the batch's accounting account and cost object for the cost distribution.
    virtual void SetMultiCte(double conta, double objetoCusto, const std::string& descricaoConta,
                             const std::string& descricaoObjeto) = 0;

    // The document: XMLDocument1 inactive, emptied, the text added as one string.
    virtual void CarregaXml(const std::string& texto) = 0;
    virtual void ExecutaWS(const std::string& sEspecie) = 0;  // "NFE" or "CTE"
    // The loads a driven screen runs in place of being shown (V3_Novo; V2_Novo has FormShow).
    virtual void HabilitaDesabilitaImpostoEntradaAutomatico() = 0;
    virtual void CarregaDadosNotaFiscal() = 0;
    virtual void FormShow() = 0;
    // The header edits a driven import fills, the category's exit and the import button.
    virtual void SetDatas(double dataEmissao, double dataEntrada) = 0;
    virtual void SetCategoriaEntrada(double categoria) = 0;
    virtual void edt_CategoriaEntradaExit() = 0;
    virtual void B_GravaClick() = 0;
    virtual int ShowModal() = 0;
};

using FabricaTelaMapeamentoXml =
    std::function<std::unique_ptr<TelaMapeamentoXml>(GeracaoMapeamento geracao, ui::Component* owner)>;
// An empty function takes the installed screens away again.
void InstalaFabricaTelaMapeamentoXml(FabricaTelaMapeamentoXml fabrica);
std::unique_ptr<TelaMapeamentoXml> CriaTelaMapeamentoXml(GeracaoMapeamento geracao, ui::Component* owner);

// Raised while the Multi CT-e batch drives a mapping screen without the user: the screens' checks
// then raise their texts instead of showing them.
bool& ModoImportacaoMultiCTe();

inline constexpr const char* kTelaMapeamentoIndisponivel =
    "A tela de mapeamento do XML do fornecedor (TF_Nota_Entrada_DE_PARA_Produtos) não faz parte desta versão do módulo.";

}  // namespace invoices
