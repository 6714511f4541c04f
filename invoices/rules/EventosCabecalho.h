#pragma once
// The handlers both invoice headers run alike, written once: each takes the control's event to the
// shared rule over the header it belongs to. A header derives from EventosCabecalhoNota under its own
// type, wires its controls to these handlers as to its own, and keeps only the handlers it runs its
// own way.
#include <string>

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/rules/TitulosNota.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Component.h"

namespace invoices {

template <class Cabecalho>
class EventosCabecalhoNota {
public:
    // -- the freight invoice's cities --
    void DBEdit19Exit(ui::Component*) { campos::NomeiaCidade(eu().Registro(), "ORIGEM_FRETE", "CID_ORIG_DESC"); }
    void DBEdit22Exit(ui::Component*) { campos::NomeiaCidade(eu().Registro(), "DESTINO_FRETE", "CID_DEST_DESC"); }

    // -- the access key's status at the tax authority --
    void sincronizaSefaz() { eu().VerificadorChave->sincronizaSefaz(); }
    void consultaSituacaoSefaz() { eu().VerificadorChave->consultaSituacaoSefaz(); }
    void TimerSefazTimer(ui::Component*) { eu().VerificadorChave->TimerSefazTimer(); }
    // Each button does what its hint says: the first queries the key's status, the second synchronises.
    void SBConsultaSEFAZClick(ui::Component*) {
        LimpaResultadoSefaz(eu());
        eu().consultaSituacaoSefaz();
    }
    void SBSinconizaSEFAZClick(ui::Component*) {
        LimpaResultadoSefaz(eu());
        eu().sincronizaSefaz();
    }

    // -- attachments, asset history and related documents --
    void Q_NotaEntradaAnexosAfterInsert(data::DataSet& ds) { PaginaAnexos::AposInserir(eu().Registro(), ds); }
    void Q_NotaEntradaAnexosBeforePost(data::DataSet& ds) { PaginaAnexos::AntesGravar(ds); }
    void Q_HistoricoEquipAfterInsert(data::DataSet& ds) { PaginaHistoricoBem::AposInserir(eu().Registro(), ds); }
    void q_DocumentosRelacionadosAfterOpen(data::DataSet& ds) { RegrasDocumentosRelacionados::AposAbrir(ds); }

    // -- the items' search: a new search column clears the text and puts the cursor in it --
    void cbCampoPesqClick(ui::Component*) {
        eu().edtPesq->SetText("");
        if (eu().edtPesq->CanFocus()) eu().edtPesq->SetFocus();
    }

    // -- the invoice-level tax lines --
    void Q_Grid_TributacaoAfterInsert(data::DataSet& q) { NovaLinhaTributacao(q, eu().Registro()); }

    // -- payables --
    void Q_Titulo_PagarAfterOpen(data::DataSet& ds) { titulos::FormataValores(ds); }
    bool Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada) {
        return titulos::ValidaImpostosRetidos(eu().Registro(), Sequencial_Nota_Entrada);
    }

    // -- the distribution from an apportionment table typed on the data page --
    void Edit2Exit(ui::Component*) { SaiDaTabelaRateio(eu().Edit2, eu().Label39); }

    // -- the contract-expense instalment, commission and current-account closings --
    void btnContratoClick(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::ClicaContrato); }
    void edtContratoExit(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::SaiContrato); }
    void btnParcelaClick(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::ClicaParcela); }
    void edtParcelaExit(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::SaiParcela); }
    void edtDataVencimentoExit(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::SaiVencimento); }
    void b_comissaoentidadeClick(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::ClicaComissaoEntidade); }
    void DBE_ComissaoEntidadeExit(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::SaiComissaoEntidade); }
    void SbtContaCorrenteClick(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::ClicaContaCorrente); }
    void DBContaCorrenteExit(ui::Component*) { passos::contrato::Passo(eu(), passos::contrato::SaiContaCorrente); }

    // -- the divergences' release and its warnings --
    int FormaBaixarDivergencia() { return passos::divergencia::FormaBaixar(eu().Registro()); }
    void verificaAdvertencia() {
        Cabecalho& f = eu();
        passos::divergencia::AdvertenciaPeloWorkflow(
            f.Registro(), [](std::string& j) { return PedeJustificativa(j); }, [&f] { f.Grava(); });
    }
    void verificaAdvertenciaObrigatoria() { passos::divergencia::AdvertenciaObrigatoria(eu().Registro()); }
    void b_reabrirClick(ui::Component*) {
        passos::divergencia::ValidaNota(eu().Registro().Session(),
                                        eu().Registro().FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat());
        eu().verificaWorkflow();
    }

private:
    Cabecalho& eu() { return static_cast<Cabecalho&>(*this); }
};

}  // namespace invoices
