#pragma once
// The two sides of the item screen of an incoming invoice, so that the header form and the item form
// can be built and tested apart.
//
// FormularioItemEntrada: what the header form uses of the item form TF_Nota_Entrada_Detalhe_Item_Novo.
// CabecalhoItemEntrada: what the item form uses of the header form TF_Nota_Entrada_Detalhe_Novo.
//
// The header creates the item form once (no owner) through CriaFormularioItem and frees it when it is
// destroyed; the item form keeps its fields and control states between showings. The item unit installs
// its factory; until then the placeholder refuses to open with a Portuguese error.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/Form.h"

namespace invoices {

class FormularioItemEntrada {
public:
    virtual ~FormularioItemEntrada() = default;

    // The form; the header reaches the controls it enables, focuses or reads by their names
    // (DBEdit1, b_fornecedor, DBEdit11, b_almoxarifado, Edit1, DBEdit13, DBEdit18, DBEdit12, DBEdit17,
    // edtNotaRemessa, DBEdit29, SpeedButton8, PageControl1, TS_Importacao, ...) through FindComponent.
    virtual ui::Form* Tela() = 0;

    // Record-form calls on the header's Q_Item_Entrada.
    virtual void NovoRegistro(data::Query& MTable) = 0;
    virtual void AlteraRegistro(data::Query& MTable) = 0;
    virtual data::Query* MainTable() = 0;

    // Public fields the header reads or sets.
    virtual bool& ClickAdiciona() = 0;
    virtual int& controle_patrimonial() = 0;
    virtual char& vOperacaoControlePatrimonial() = 0;

    // Queries the header reads: Q_Categoria, Q_TotalLote, Q_Bem, Q_SeriePlaca, Q_Objeto_Custo_Empenho.
    virtual data::Query& Consulta(const std::string& nome) = 0;

    // Calls from the header.
    virtual bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item,
                                         const std::string& gravar_valor) = 0;
    virtual void Valor_Unitario() = 0;
    virtual void verifica_situacao(const std::string& cst_icms, const std::string& cst_ipi,
                                   const std::string& cst_pis_cofins, int pergunta, int atualiza) = 0;
    virtual bool GerarBem() = 0;
    virtual void atualizaDadosBemPatrimonio() = 0;
    virtual bool validaSomaParcelaCIAPBem() = 0;
    virtual void excluirCiapItem(double sequencialItemEntrada) = 0;
    virtual void DBEdit18Exit() = 0;
    // 3: ALIQUOTA_PIS, 4: ALIQUOTA_COFINS.
    virtual void BuscaAliquotaPisCofins(int imposto) = 0;

    // The item tax validators the header's item save runs for a Brazilian invoice. Each shows its own
    // message (and the description in the form's own label) and answers False to stop the save; until
    // the item tax unit provides them every value passes.
    virtual bool validaCfopEntrada(double /*cfop*/) { return true; }
    virtual bool validaBaseCreditoPisCofins(double /*cfop*/, const data::Variant& /*baseCredito*/) { return true; }
    virtual bool validaTipoCreditoPisCofins(double /*cfop*/, const data::Variant& /*tipoCredito*/) { return true; }
    virtual bool validaSituacaoTributariaIcms(const std::string& /*cst*/, bool /*obrigatorio*/, double /*categoria*/,
                                              double /*transferenciaIcms*/) {
        return true;
    }
    virtual bool validaSituacaoTributariaIpi(const std::string& /*cst*/, bool /*obrigatorio*/) { return true; }
    virtual bool validaSituacaoTributariaPisCofins(const std::string& /*cst*/, bool /*obrigatorio*/) { return true; }
    virtual bool validaCstPessoaFisica(const std::string& /*cst*/, double /*fornecedor*/) { return true; }
};

class CabecalhoItemEntrada {
public:
    virtual ~CabecalhoItemEntrada() = default;

    virtual ui::Form* Tela() = 0;
    // The invoice row being edited (the same row as the list form's Q_Nota_Entrada).
    virtual data::Query& MainTable() = 0;
    // The invoice's items: cached updates, update object Upd_Item_Entrada on KORVA_MAT.ITEM_ENTRADA.
    virtual data::Query& Q_Item_Entrada() = 0;
    virtual data::DataSource& DS_Item_Entrada() = 0;
    // Q_BO, Q_Ordem_Compra_Entregue, Q_ItemPedidoBO, Q_Total_Custo, Q_VerificaNotasReferenciadas.
    virtual data::Query& Consulta(const std::string& nome) = 0;

    // Public fields.
    virtual int& solicita_boletim_ocorrencia() = 0;
    virtual int& Estoque() = 0;
    virtual int& vInformarQtdeAuxMovEstoque() = 0;
    virtual int& vRealizaApontamentoRetornoNotaRemessa() = 0;
    virtual double& FsolicitarBoletimOcorrencia() = 0;

    // The stock room's name when it belongs to the company and holds the material, else "" after the
    // message.
    virtual std::string ValidaAlmoxarifado(double almoxarifado, double empresa, double material) = 0;
    virtual bool Verifica_RateioItem() = 0;
    // The header's checks and conversions of the item row before it is posted; raises or aborts.
    virtual void BeforePostItemEntrada() = 0;
};

using FabricaFormularioItem = std::function<std::unique_ptr<FormularioItemEntrada>(CabecalhoItemEntrada& cabecalho)>;
void InstalaFabricaFormularioItem(FabricaFormularioItem fabrica);
std::unique_ptr<FormularioItemEntrada> CriaFormularioItem(CabecalhoItemEntrada& cabecalho);

inline constexpr const char* kFormularioItemIndisponivel =
    "A tela de itens da Nota de Entrada (TF_Nota_Entrada_Detalhe_Item_Novo) não faz parte desta versão do módulo.";

}  // namespace invoices
