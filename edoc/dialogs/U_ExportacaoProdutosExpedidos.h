#pragma once
// TF_ExportacaoProdutosExpedidos ("Exportação de Produtos Expedidos"): moves expedited boxes
// (KORVA_VEN.ITEM_PEDIDO_LOTE rows) from one sales order to another. Each order lives in the local
// database ('LOCAL') or in the master database reached through the link MASTER ('REMOTO'); a box is
// re-pointed to an item of the target order that carries its product (directly or as a child or
// grandchild of the item's product in KORVA_VEN.COMPOSICAO), the items' quantities are refreshed
// through korva_ven.pkg_item_pedido_lote, the box's reception-consistency rows go and every box that
// moved is recorded in KORVA_VEN.CONTROLE_ETIQUETA. One button press is one transaction.
//
// The cancellation dialog is its user: SetarPedidoOrigemDestino (cancellation mode: moves the boxes
// of the cancelled invoice's order to the order invoiced instead and reports in
// vFinalizadaTransferencia whether the origin was emptied) and DesfazerTransferenciaPedidoOrigemDestino
// (moves them back without showing the form).
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form.h"
#include "shell/forms/NumEdit.h"

namespace edoc::dialogs {

class TF_ExportacaoProdutosExpedidos : public shell::forms::TF_Single_Form {
public:
    explicit TF_ExportacaoProdutosExpedidos(ui::Component* owner);
    ~TF_ExportacaoProdutosExpedidos() override;

    void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);

    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void nedtPedOrigemExit(ui::Component* sender);
    void nedtPedDestinoExit(ui::Component* sender);
    void Edt_ItemOrigemExit(ui::Component* sender);
    void Edt_ItemDestinoExit(ui::Component* sender);
    void btnPsqPedOrigemClick(ui::Component* sender);
    void btnPsqPedDestinoClick(ui::Component* sender);
    void b_item_origemClick(ui::Component* sender);
    void b_item_destinoClick(ui::Component* sender);
    void btnOrigemDestinoClick(ui::Component* sender);
    void btnOrigemDestinoTodosClick(ui::Component* sender);
    void btnDestinoOrigemClick(ui::Component* sender);
    void btnDestinoOrigemTodosClick(ui::Component* sender);
    void HabilitaBotoes();

    bool executandoCancelamentoNFe = false;
    bool executandoDevolucao = false;
    bool vFinalizadaTransferencia = false;

    ui::GroupBox *grpOrigem, *grpDestino;
    ui::Panel *pnlOrigem, *pnlDestino, *pnlBotoes;
    shell::forms::TNumEdit *nedtPedOrigem, *nedtPedDestino, *Edt_ItemOrigem, *Edt_ItemDestino;
    ui::Label *lblPedidoOrigem, *lblPedidoDestino, *lb_ItemOrigem, *Lb_ItemDestino;
    ui::SpeedButton *btnPsqPedOrigem, *b_item_origem, *btnPsqPedDestino, *b_item_destino;
    ui::SpeedButton *btnOrigemDestino, *btnOrigemDestinoTodos, *btnDestinoOrigem, *btnDestinoOrigemTodos;
    ui::DBGrid *grdOrigem, *grdDestino;

    data::Query Q_Origem{"Q_Origem"}, Q_Destino{"Q_Destino"};
    data::DataSource DS_Origem{"DS_Origem", &Q_Origem}, DS_Destino{"DS_Destino", &Q_Destino};
    data::Query Q_Pedido_Normal{"Q_Pedido_Normal"}, Q_Pedido_DBLink{"Q_Pedido_DBLink"};
    data::Query Q_Item_Pedido_DestinoLocal{"Q_Item_Pedido_DestinoLocal"},
        Q_Item_Pedido_DestinoRemoto{"Q_Item_Pedido_DestinoRemoto"}, Q_Item_Pedido_Destino{"Q_Item_Pedido_Destino"};

    // What the form holds between actions (read by tests and by the cancellation dialog's checks).
    const std::string& LinkOrigem() const { return link_PedidoOrigem; }
    const std::string& LinkDestino() const { return link_PedidoDestino; }
    bool SimilarComposicao() const { return vSimilarComposicao; }

private:
    enum class Lado { Origem, Destino };
    // Looks an order up locally, then through MASTER; the customer's name or nothing.
    bool LocalizaPedido(double pedido, bool destino, std::string& link, std::string& cliente);
    void SaiPedido(Lado lado);
    void SaiItem(Lado lado);
    // The composite and similar checks of an order on its side.
    bool VerificaComposto(double pedido, const std::string& link);
    bool VerificaSimilar(double pedido, const std::string& link);
    void AbreLista(data::Query& lista, const std::string& link, double pedido, double codigoProduto);
    void TransferirCaixas(data::Query& origem, ui::DBGrid& grade, data::Query& destino, bool todos,
                          const std::string& linkDestino, const std::string& linkOrigem, double itemDestino,
                          double pedidoDestino, double pedidoOrigem);
    void ExcluiControleEtiqueta(db::Session& s, const std::string& caixa, double pedidoOrigem, double pedidoDestino);
    void ReabreListas();

    double pedidoOrigemAntigo = 0, pedidoDestinoAntigo = 0;
    double nSeqItemPedidoOrigem = 0, nSeqItemPedidoDestino = 0;
    double nTodos = 0;
    std::string link_PedidoOrigem, link_PedidoDestino;
    bool vSimilarComposicao = true;
    bool vDesfazerTransferenciaPedido = false;
    // The product code each list was opened for.
    double produtoOrigem = 0, produtoDestino = 0;
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;

}  // namespace edoc::dialogs
