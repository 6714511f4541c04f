#pragma once
// TF_eDocCancelamento ("Cancelamento"): the details of cancelling the documents selected in the
// manager. The justification always; when the manager works on a shipping manifest ("Romaneio"
// page), the reason and its consequence for each invoice's sales order: "Desistência da Venda" (the
// goods came back through a closed physical reception) or "Novo Faturamento" (the boxes expedited for
// the cancelled invoice's order move to a destination order through TF_ExportacaoProdutosExpedidos).
// The dialog validates, runs the transfers, undoes them unless the user confirms, and hands the result
// to the manager through dadosCancelamento; it never cancels anything itself.
#include <string>

#include "edoc/dialogs/PortaGerenciador.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_Form5.h"

namespace edoc::dialogs {

class TF_eDocCancelamento : public shell::forms::TF_Single_Form5 {
public:
    TF_eDocCancelamento(ui::Component* owner, PortaGerenciador& porta);

    void FormShow(ui::Component* sender);
    void FormClose(ui::Component* sender, ui::CloseAction& action);
    void validaReimpressao(const std::string& tipo);
    void validaJustificativa(const std::string& justificativa);
    void ValidarRecepcaoFisica();
    void ValidaPedidoDestino();
    bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
    void ConfiguraPaineis();
    void AjustaMotivo();
    void AjustaBotaoTransferencia();
    bool VerificaTransferenciaConcluida();
    bool DesfazerTransferencias();
    bool DesfazerTransferenciaAnterior(double ADestino, double AOrigem);
    void ColetaDadosCancelamento();

    void edtRecepcaoFisicaExit(ui::Component* sender);
    void edtPedidoDestinoExit(ui::Component* sender);
    void spBtnPesquisaRecepFisicaClick(ui::Component* sender);
    void spBtnPesquisaPedidoDestinoClick(ui::Component* sender);
    void btnTranferenciaExpedicaoClick(ui::Component* sender);
    void rdbDesistenciaVendaClick(ui::Component* sender);
    void rdbNovoFaturamentoClick(ui::Component* sender);
    // The grid's button column: the transfer of the focused row.
    void TransferenciaDaLinha();
    // Enter in the grid's editor on the reason's column.
    void GradeEnter(const data::Variant& valorAnterior);
    void SpeedButton3Click(ui::Component* sender);  // confirm ("&OK")
    void B_SairClick(ui::Component* sender);        // abandon ("&Sair")

    int imprime = 0;
    bool vNotaFaturamento = false;
    bool vExigeRecepcaoFisicaDesistencia = false;
    bool vRecepcaoAutomatica = false;
    bool vVariosDocumentosComLeitor = false;

    ui::Label* lblJustificativa;
    ui::Memo* MemoJustificativaCancelamento;
    ui::Panel *pnlMotivoCancelamento, *pnlRecepcaoFisica, *pnlPedidoDestino, *pnlRealizouTransferencia,
        *pnlDocumentosItensLeitor;
    ui::RadioButton *rdbDesistenciaVenda, *rdbNovoFaturamento;
    ui::Edit *edtRecepcaoFisica, *edtPedidoDestino;
    ui::SpeedButton *spBtnPesquisaRecepFisica, *spBtnPesquisaPedidoDestino;
    ui::Button* btnTranferenciaExpedicao;
    ui::CheckBox* ckbRealizaTransferencia;
    ui::GroupBox* grpBoxVariasNotasSelecionadas;
    ui::DBGrid* cxGrid2Level1NotasFat;
    ui::SpeedButton* SpeedButton3;
    data::DataSource dtsDocumentosComLeitor{"dtsDocumentosComLeitor"};

    // State read by the tests and by whoever opened the dialog.
    double OldPedido() const { return oldPedido; }
    const std::string& MotivoCancelamento() const { return vMotivoCancelamento; }
    bool Confirmado() const { return vConfirma; }

private:
    data::Query& notas() { return porta_.Q_NFeSelecionada(); }
    int coluna(const char* campo) const;
    void VerificaPedidoItensLeitor();
    void LimpaDocumentosComLeitor();
    // The destination order's manifest figures: TOTAL, EXPEDIDO, EXPEDIDO_PEDIDO, EXPEDIDO_PEDIDO_ATUAL.
    struct Romaneio {
        long long total = 0, expedido = 0, expedidoPedido = 0, expedidoPedidoAtual = 0;
    };
    Romaneio ConsultaPedido(double pedido);
    bool TransferenciaFeita();
    // Runs the transfer form; vFinalizadaTransferencia.
    bool Transfere(double origem, double destino);
    bool Desfaz(double origem, double destino);
    double codigoEmpresa();

    PortaGerenciador& porta_;
    bool vExistePedidoItensLeitor = false;
    int vQtdNfeSelecComLeitor = 0;
    std::string vMotivoCancelamento = "D";
    int vRecepcaoFisica = 0, vPedidoDestino = 0;
    bool vConfirma = false;
    double oldPedido = 0, newPedido = 0;
};

// Installs the manager's hook that opens the dialog.
void RegistraCancelamento();

}  // namespace edoc::dialogs
