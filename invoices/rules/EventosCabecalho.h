#pragma once
// The handlers both invoice headers run alike, written once: each takes the control's event to the
// shared rule over the header it belongs to. A header derives from EventosCabecalhoNota under its own
// type, wires its controls to these handlers as to its own, and keeps only the handlers it runs its
// own way.
#include <string>

#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/CamposCabecalho.h"
#include "invoices/rules/ControlesCabecalho.h"
#include "invoices/rules/DialogosTributacao.h"
#include "invoices/rules/DistribuicaoNota.h"
#include "invoices/rules/DocumentosNota.h"
#include "invoices/rules/LinhasNota.h"
#include "invoices/rules/PassosCabecalho.h"
#include "invoices/rules/TitulosNota.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "invoices/sefaz/VerificadorChaveSefaz.h"
#include "platform/data/DataSet.h"
#include "platform/data/Variant.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Component.h"

namespace invoices {

// The profiles a header gives the handlers below: its field rules', its tax lines', its export
// invoices' and its payables' profiles, and whether the invoice's weight puts the record in edit
// before it is written.
struct PerfisCabecalhoNota {
    const campos::PerfilCampos& perfilCampos;
    const dialogos_tributacao::PerfilImpostos& perfilImpostos;
    const linhas::PerfilInvoices& perfilInvoices;
    const titulos::PerfilTitulos& perfilTitulos;
    bool pesoEditaNota;
};
inline const PerfisCabecalhoNota& PerfisCabecalhoPrimeiraGeracao() {
    static const PerfisCabecalhoNota p{campos::PerfilCamposPrimeiraGeracao(),
                                       dialogos_tributacao::PerfilImpostosPrimeiraGeracao(),
                                       linhas::PerfilInvoicesPrimeiraGeracao(), titulos::PerfilTitulosPrimeiraGeracao(), true};
    return p;
}
inline const PerfisCabecalhoNota& PerfisCabecalhoNovo() {
    static const PerfisCabecalhoNota p{campos::PerfilCamposNovo(), dialogos_tributacao::PerfilImpostosNovo(),
                                       linhas::PerfilInvoicesNovo(), titulos::PerfilTitulosNovo(), false};
    return p;
}
// Each header names its own, beside its class.
template <class Cabecalho>
const PerfisCabecalhoNota& PerfisDoCabecalho();

template <class Cabecalho>
class EventosCabecalhoNota {
public:
    // -- the rural property typed on the identity page --
    void DBEdit32Exit(ui::Component*) { campos::SaiDaPropriedade(eu().Registro(), Perfis().perfilCampos); }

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

    // -- attachments, asset history and related documents, over the pages and rules the header gives --
    void B_AdicionaAnexosClick(ui::Component*) { eu().PaginaDosAnexos().Adiciona(); }
    void B_ModificaAnexosClick(ui::Component*) { eu().PaginaDosAnexos().Modifica(); }
    void B_ExcluiAnexosClick(ui::Component*) { eu().PaginaDosAnexos().Exclui(); }
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::Component*) {
        eu().PaginaDosAnexos().Abre(eu().Registro());
    }
    void b_ModificaHistClick(ui::Component*) { eu().PaginaDoHistorico().Modifica(); }
    void b_ExcluiHistoricoClick(ui::Component*) { eu().PaginaDoHistorico().Exclui(); }
    void b_addDocumentosRelacionadosClick(ui::Component*) {
        eu().AcoesDosDocumentos().Adiciona(*eu().b_addDocumentosRelacionados);
    }
    void B_modificaRefClick(ui::Component*) { eu().AcoesDosDocumentos().Modifica(*eu().B_modificaRef); }
    void b_delDocumentosRelacionadosClick(ui::Component*) {
        eu().AcoesDosDocumentos().Exclui(*eu().b_delDocumentosRelacionados);
    }
    void q_DocumentosRelacionadosAfterInsert(data::DataSet& ds) {
        Cabecalho& f = eu();
        f.RegrasDosDocumentos().AposInserir(ds, [&f] { return f.retornaValorPendenteRel(); });
    }
    // The note typed in the dialog's row (tipo_nota 0 incoming, 1 outgoing); -1 after its message.
    double sequencial_nota(int tipo_nota) { return eu().RegrasDosDocumentos().SequencialNota(tipo_nota); }
    bool verificaNotaRelacionada(const data::Variant& nota_relacionada) {
        return eu().RegrasDosDocumentos().VerificaNotaRelacionada(nota_relacionada);
    }
    bool verificaRomaneioRelacionado(const data::Variant& nota_relacionada, const data::Variant& romaneio) {
        return eu().RegrasDosDocumentos().VerificaRomaneioRelacionado(nota_relacionada, romaneio);
    }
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
    data::Variant Observacao_Imposto(double CFOP, double Tipo_Imposto, double Tipo_Tributacao, double Codigo_empresa) {
        return dialogos_tributacao::ObservacaoImposto(eu().Registro().Session(), Perfis().perfilImpostos, CFOP, Tipo_Imposto,
                                                      Tipo_Tributacao, Codigo_empresa);
    }

    // -- the invoice's totals and weight --
    void Valor_Total(ui::Component*) {
        // An import invoice under CAT 108/2013 keeps the total that was typed.
        if (!eu().v_nf_importacao_cat108) linhas::CalculaValorTotal(eu().Registro());
    }
    void PesoNota() { linhas::PesoNota(eu().Registro(), Perfis().pesoEditaNota); }

    // -- the export invoices' lines --
    void Q_NotaEntradaInvoiceBeforePost(data::DataSet& q) {
        // A line that names no export invoice has nothing to split onto: it is dropped, not written, so
        // that no line the grid cannot show (its query joins the export invoice) is left stored.
        if (q.FieldByName("ID_INVOICE").IsNull()) {
            q.Cancel();
            ui::Abort();
        }
        if (eu().TabInvoice->TabVisible) linhas::RecusaInvoiceRepetida(eu().Registro(), q, Perfis().perfilInvoices);
    }

    // -- the supply orders linked to the invoice --
    void btnExcluiOrdemAbastecimentoClick(ui::Component*) {
        Cabecalho& f = eu();
        RemoveOrdemAbastecimento(f.Registro(), f.Q_OrdemAbastecimento, [&f](data::Query& q) { f.ReabreDaNota(q); });
    }

    // -- payables, through the header's titles screen and profile --
    void b_add_vencimentoClick(ui::Component*) { titulos::Adiciona(eu().TelaDosTitulos(), Perfis().perfilTitulos); }
    void b_modifica_vencimentoClick(ui::Component*) {
        titulos::Modifica(eu().TelaDosTitulos(), Perfis().perfilTitulos);
    }
    void b_exclui_vencimentoClick(ui::Component*) { titulos::Exclui(eu().TelaDosTitulos(), Perfis().perfilTitulos); }
    // The carrier's freight rule makes the invoice's titles by itself.
    bool GeraTituloFreteAutomatico() {
        return titulos::GeraTituloFreteAutomatico(eu().TelaDosTitulos(), Perfis().perfilTitulos);
    }
    void Q_Titulo_PagarAfterOpen(data::DataSet& ds) { titulos::FormataValores(ds); }
    void controlaBotoesTitulosPagar() {
        titulos::ControlaBotoes(eu().TelaDosTitulos(), eu().vObrigatorioTituloPagar, eu().contrato_despesa_);
    }
    bool Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada) {
        return titulos::ValidaImpostosRetidos(eu().Registro(), Sequencial_Nota_Entrada);
    }

    // -- the cost distribution, over the page the header gives --
    void b_AdicionaCustoClick(ui::Component*) { eu().PaginaDoCusto().Adiciona(); }
    void b_ExcluiCustoClick(ui::Component*) { eu().PaginaDoCusto().Exclui(); }
    void Q_DistribuicaoCustoAfterInsert(data::DataSet& ds) { eu().PaginaDoCusto().AposInserir(ds); }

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
    static const PerfisCabecalhoNota& Perfis() { return PerfisDoCabecalho<Cabecalho>(); }
    Cabecalho& eu() { return static_cast<Cabecalho&>(*this); }
};

}  // namespace invoices
