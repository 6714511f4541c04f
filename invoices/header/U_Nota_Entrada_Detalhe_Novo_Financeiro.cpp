// The header's payable titles: the title list of the "Fin&anceiro" tab, adding the invoice's titles
// (the carrier's instalments, or one title completed in the payables forms), changing and removing
// them, and the states of the due-date buttons. The header stands for the open invoice the payables
// forms read while it exists.
#include <cmath>
#include <stdexcept>

#include "invoices/rules/FormulariosTituloPagar.h"
#include "invoices/rules/TitulosNota.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/rules/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "payables/CabecalhoNotaAberta.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {

// What the payables forms read of the header while it is open.
class NotaAbertaPagar final : public payables::CabecalhoNotaAberta {
public:
    explicit NotaAbertaPagar(TF_Nota_Entrada_Detalhe_Novo& f) : f_(f), registro_(payables::GeracaoCabecalho::Atual, *this) {}
    data::DataSet& RegistroNota() override { return f_.Registro(); }
    bool TemRegistroNota() const override { return f_.RegistroAtual() != nullptr; }
    std::string flag() const override { return f_.flag; }
    std::string InsereDataVencimentoTitulo() const override { return f_.InsereDataVencimentoTitulo; }

private:
    TF_Nota_Entrada_Detalhe_Novo& f_;
    payables::RegistroCabecalhoNotaAberta registro_;
};

}  // namespace

void TF_Nota_Entrada_Detalhe_Novo::LigaEventosFinanceiro() {
    CabecalhoAbertoPagar = std::make_shared<NotaAbertaPagar>(*this);

    titulos::PreparaConsultas(Q_Titulo_Pagar, Upd_Titulo_Pagar, Q_VerificaTransportadora, Q_Empenho, titulos::PerfilTitulosNovo());
    Q_Titulo_Pagar.AfterOpen = [this](data::DataSet& ds) { Q_Titulo_PagarAfterOpen(ds); };
    Q_Titulo_Pagar.AfterScroll = [this](data::DataSet& ds) { Q_Titulo_PagarAfterScroll(ds); };

    grdTitulos->Columns = titulos::Colunas();
    grdTitulos->Footer = {{"VALOR_TITULO", ui::SummaryKind::Sum, ",0.00"}};
    b_add_vencimento->Hint = "Adiciona um novo registro";
    b_modifica_vencimento->Hint = "Edita o registro corrente";
    b_exclui_vencimento->Hint = "Exclui o registro corrente";
    b_add_vencimento->OnClick = [this](ui::Component* s) { b_add_vencimentoClick(s); };
    b_modifica_vencimento->OnClick = [this](ui::Component* s) { b_modifica_vencimentoClick(s); };
    b_exclui_vencimento->OnClick = [this](ui::Component* s) { b_exclui_vencimentoClick(s); };
    grdTitulos->OnDblClick = [this](ui::Component* s) { view_Titulo_PagarDblClick(s); };
    // The titles grid has a menu of its own, whose entries the category and the title states enable and
    // disable; they click the buttons, and only while those are enabled.
    auto* menuTitulos = ui::make<ui::PopupMenu>(this, "PopupMenu3");
    AdicionaVencimento1 = menuTitulos->AddItem(this, "Adiciona2", "Adiciona", "Ins",
                                               [this](ui::Component*) { ClicaBotao(b_add_vencimento, true); });
    ModificaVencimento1 = menuTitulos->AddItem(this, "Modifica2", "Modifica", "Enter",
                                               [this](ui::Component*) { ClicaBotao(b_modifica_vencimento, true); });
    ExcluiVencimento1 = menuTitulos->AddItem(this, "Exclui2", "Exclui", "Ctrl+Del",
                                             [this](ui::Component*) { ClicaBotao(b_exclui_vencimento, true); });
    grdTitulos->PopupMenu = menuTitulos;
    Ganchos.controlaBotoesTitulosPagar = [](TF_Nota_Entrada_Detalhe_Novo& f) { f.controlaBotoesTitulosPagar(); };

    LigaEventosCusto();
    LigaEventosContrato();
}

titulos::TelaTitulos TF_Nota_Entrada_Detalhe_Novo::TelaDosTitulos() {
    return {Registro(), TF_DetailGrid2::MainTable, Q_Titulo_Pagar, Q_VerificaTransportadora, Q_Empenho, Q_BO, Q_Ordem_Compra_Entregue,
            b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento, ModificaVencimento1, ExcluiVencimento1, flag,
            InsereDataVencimentoTitulo, nao_gravou_detalhe, v_credito_icms_ativo_permanente, edtCodigoFornecedor->Text(),
            [this] { verificaDivergenciaRateioItem(); }, [this] { SalvaRegistroEmEdicao(); }, [this] { habilitaDesabilitaCampos(); },
            [this](bool h) { BotoesVencimento(*this, h); }, [this](double chave) { RemoveTituloGuardado(chave); },
            [] { ModoImportacaoXML() = false; }};
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterScroll(data::DataSet& ds) {
    if (RegistroAtual() && Registro().FieldByName("SITUACAO").AsString() != "F")
        titulos::BotoesAposRolagem(TelaDosTitulos(), ds, v_credito_icms_ativo_permanente == 0);
}

void TF_Nota_Entrada_Detalhe_Novo::VencimentoCondicaoPagamento(int Origem, std::string& Vencimento) {
    Vencimento = titulos::VencimentoCondicao(Registro(), Origem == 1, titulos::PerfilTitulosNovo());
}

// The list's removal without the question, in one transaction, for a title the user never saved.
void TF_Nota_Entrada_Detalhe_Novo::RemoveTituloGuardado(double chave) {
    db::Session& s = Registro().Session();
    ReabreDaNota(Q_Titulo_Pagar);
    if (!Q_Titulo_Pagar.Locate("SEQUENCIAL_TITULO_PAGAR", {data::Variant(chave)})) return;
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        s.execute("DELETE FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :T", {{"T", chave}});
        Q_Titulo_Pagar.Delete();
        Q_Titulo_Pagar.ApplyUpdates();
        if (OnCommit) OnCommit(true);
        if (propria && s.inTransaction()) s.commit();
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        Q_Titulo_Pagar.CancelUpdates();
        throw;
    }
    Q_Titulo_Pagar.CommitUpdates();
}

void TF_Nota_Entrada_Detalhe_Novo::view_Titulo_PagarDblClick(ui::Component* Sender) {
    if (b_modifica_vencimento->Enabled()) b_modifica_vencimentoClick(Sender);
}

}  // namespace invoices
