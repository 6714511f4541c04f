// "Documentos" and "Certificados" of the selected documents, Imprime and Preview, and the DANFE
// conference report's per-note data.
#include "edoc/documents/Documentos.h"

#include <algorithm>
#include <memory>
#include <string>

#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/dialogs/U_eDocImpressaoDocumentos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/print/MontagemImpressao.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "prints/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "shell/RegistroLayouts.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/Utf16.h"
#include "shell/forms/U_Preview.h"

namespace edoc::manager {

namespace {

// A null setting becomes an empty string, which imprimirDuplicatas takes as no duplicate layout
// configured.
std::string textoConfiguracao(const char* coluna) {
    const data::Variant v = shell::LerConfiguracao(coluna);
    return v.IsNull() ? "" : shell::AparaTexto(v.AsString());
}

bool paisDaEmpresa5860() {
    const data::Variant v = shell::LerConfiguracao("CODIGO_PAIS_EMPRESA");
    return !v.IsNull() && v.AsInteger() == 5860;
}

// Key 7 feeds the financial papers and the vouchers, key 8 the duplicate queries, and key 9 holds
// the notes that are not in-house collection. Key 14 is left alone, so the list of pending
// receipts can still be opened after this call.
void limpaChavesDocumentos() {
    for (int chave : {7, 8, 9}) shell::LimpaClausulaIn(chave);
}

void visualiza(TF_eDoc& f, print::Report& r) {
    ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(&f));
    previa->Execute(r);
}

}  // namespace

// The queries and reports are set up before the click handlers, so no handler can reach a query
// without its SQL. btnDesfazer is created here, while the other four buttons must already exist.
void TF_eDoc::LigaEventosDocumentos() {
    documents::montarDocumentos(*this);
    btnDocumentos->OnClick = [this](ui::Component* s) { btnDocumentosClick(s); };
    BtnCertificados->OnClick = [this](ui::Component* s) { BtnCertificadosClick(s); };
    btnImprime->OnClick = [this](ui::Component* s) { btnImprimeClick(s); };
    btnPreview->OnClick = [this](ui::Component* s) { btnPreviewClick(s); };
    btnDesfazer = botao(TabSheetRomaneio, "btnDesfazer", "Desfazer Faturamento");
    btnDesfazer->OnClick = [this](ui::Component* s) { btnDesfazerClick(s); };
}

void TF_eDoc::btnImprimeClick(ui::Component*) { imprimeFacade(); }
void TF_eDoc::btnPreviewClick(ui::Component*) { previewFacade(); }

// The remittance type of the account decides the path. PM and PA only register the slips and
// return, a type other than SM does nothing at all, and SM goes on to the papers: the document
// models on the MDF-e and CT-e tabs, the notes' papers elsewhere.
void TF_eDoc::btnDocumentosClick(ui::Component*) {
    std::string remessa;
    shipment::tipoRemessaContaPlugBoleto(*this, remessa);
    if (remessa == "PM" || remessa == "PA") {
        shipment::registrarBoletosPlugBoleto(*this);
        return;
    }
    if (remessa != "SM") return;

    // Read once and copied into the lambda, so the controls are enabled again by the same route
    // that disabled them.
    const bool painelImpressao = paisDaEmpresa5860();
    auto habilita = [this, painelImpressao](bool habilitar) {
        if (painelImpressao)
            habilitaControlesImpressao(habilitar, false);
        else
            habilitaBotoes(habilitar);
    };
    habilita(false);
    try {
        if (abaMDFeAtiva() || abaCTeAtiva()) {
            shell::LimpaClausulaIn(16);
            try {
                data::Query& ctes = selecionarCTe();
                for (ctes.First(); !ctes.Eof(); ctes.Next())
                    shell::InsereClausulaIn(16, data::Variant(ctes.FieldByName("ID_CTE").AsFloat()));
            } catch (const ui::AgentFailure&) {
                // Has its own handler ahead of the general one, which would otherwise be able to
                // swallow it.
                throw;
            } catch (const std::exception&) {
                // The documents form lists what could be staged.
            }
            {
                // The inner block makes sure the dialog and its port are destroyed before
                // geraNotaEntradaCartaFrete runs. The port is declared first because the dialog is
                // given a reference to it, and locals are destroyed in reverse order.
                std::unique_ptr<dialogs::PortaGerenciador> porta = dialogs::portaDe(*this);
                ui::Freed<dialogs::TF_eDocImpressaoDocumentos> d(
                    ui::createForm<dialogs::TF_eDocImpressaoDocumentos>(this, *porta));
                d->ShowModal();
            }
            geraNotaEntradaCartaFrete();
        } else {
            imprimirDocumentosNotas();
        }
    } catch (...) {
        habilita(true);
        throw;
    }
    habilita(true);
}

// Key 7 must be filled before the financial query opens, since that query finds the notes through
// it. Its rows are then split over keys 8 and 9, and the papers follow in a fixed order:
// duplicates, slips, vouchers, pending receipts. Every way out of the first block clears the keys,
// so the next run does not pick up old notes.
void TF_eDoc::imprimirDocumentosNotas() {
    shell::LimpaClausulaIn(7);
    data::Query& selecionadas = selecionarNFe();
    for (selecionadas.First(); !selecionadas.Eof(); selecionadas.Next())
        shell::InsereClausulaIn(7, data::Variant(selecionadas.FieldByName("ID_NOTA_FISCAL").AsFloat()));

    try {
        data::Query& docs = Q_Documentos_Financeiros;
        docs.Close();
        docs.Open();
        // Needs the query open, as it reads the first row. It leaves the cursor there, and the
        // loop below starts again from First.
        escolherConsultaDuplicata();

        shell::LimpaClausulaIn(8);
        shell::LimpaClausulaIn(9);
        int duplicatas = 0, boletos = 0;
        double empresa = 0;
        for (docs.First(); !docs.Eof(); docs.Next()) {
            // Overwritten on each row, so the boleto screen gets the company of the last row, or 0
            // when the query is empty.
            empresa = docs.FieldByName("CODIGO_EMPRESA").AsFloat();
            const data::Variant saida(docs.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat());
            // Each row goes to exactly one key. Flags S, N, S put two notes in key 8 and one in
            // key 9, leaving duplicatas at 2 and boletos at 1.
            if (docs.FieldByName("DUPLICATA").AsString() == "S") {
                shell::InsereClausulaIn(8, saida);
                ++duplicatas;
            } else {
                shell::InsereClausulaIn(9, saida);
                ++boletos;
            }
        }

        std::unique_ptr<shipment::TelaBoletos> tela = shipment::criaTelaBoletos(*this);
        tela->setEmpresa(empresa);
        tela->setEnviaBoletoApenasSeNaoExistir(false);

        // False comes back only for a layout name the manager does not know, and it ends the whole
        // run: no slips, vouchers or receipt list follow.
        if (duplicatas > 0 && !imprimirDuplicatas(*tela)) {
            limpaChavesDocumentos();
            return;
        }

        // The duplicates have been handled by now, so this check guards only what comes after. If
        // it throws, the handler below clears the keys and passes the exception on.
        verificaSelecaoAutorizada(selecionadas);

        if (boletos > 0) {
            if (semTitulosReceberEmAberto())
                ui::MessageDlg("Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito "
                               "direto no programa de Títulos a Receber.",
                               ui::mtWarning, {ui::mbOK});
            else if (shipment::verificarContasBoleto(*this))
                tela->GerenciarGeracaoBoleto(shipment::TOperacaoBoleto::opVisualizar, true, false);
        }

        // The vouchers of every selected note, not only of the one the check left current.
        QVoucher.Close();
        // Reads key 7, so it has to run before the keys are cleared.
        QVoucher.Open();
        if (!QVoucher.IsEmpty()) visualiza(*this, *ppVoucher);
    } catch (...) {
        limpaChavesDocumentos();
        throw;
    }
    limpaChavesDocumentos();

    try {
        Q_Relatorio.Close();
        Q_Relatorio.Open();
        if (!Q_Relatorio.IsEmpty()) visualiza(*this, *ppRelatorio);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The other papers are printed already; the list is only missed, and the log says why.
        exibirLog("", corLogVermelho);
        exibirLog("Não foi possível imprimir a Relação de Canhotos: " + std::string(e.what()), corLogVermelho);
    }
}

// Looks only at the first row, which is the highest exit note sequence, and its answer serves the
// whole selection. Branches other than FRIG and SOAP, and an empty result, keep the default query.
// Within those two, a MARCHANT count above zero or DISTRIBUIR 'C' takes the single-duplicate
// query; otherwise it is MetodoC, unless Q_VerificaMarchant counts an order, and then the
// instalment query.
void TF_eDoc::escolherConsultaDuplicata() {
    data::Query& docs = Q_Documentos_Financeiros;
    docs.First();
    data::Query* escolhida = &Q_Impressao_Duplicata;
    const std::string ramo =
        docs.IsEmpty() ? "" : shell::RamoAtividadeEmpresa(docs.FieldByName("CODIGO_EMPRESA").AsFloat());
    if (!docs.IsEmpty() && (ramo == "FRIG" || ramo == "SOAP")) {
        if (docs.FieldByName("MARCHANT").AsInteger() > 0 || docs.FieldByName("DISTRIBUIR").AsString() == "C") {
            escolhida = &Q_Duplicata_Marchant;
        } else {
            escolhida = &Q_Impressao_Duplicata_MetodoC;
            Q_VerificaMarchant.Close();
            Q_VerificaMarchant.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(docs.FieldByName("SEQUENCIAL_ROMANEIO").Value());
            Q_VerificaMarchant.Open();
            if (Q_VerificaMarchant.FieldByName("QUANTIDADE").AsInteger() > 0) escolhida = &Q_DuplicataSemTitulo;
            Q_VerificaMarchant.Close();
        }
    }
    // Only the text is passed on. Whoever runs it must do so while key 8 is still filled.
    sql_impressao_duplicata = escolhida->SQL().Text();
}

// The result says whether the caller may go on, not whether something was printed: an empty
// setting gives true with no output.
bool TF_eDoc::imprimirDuplicatas(shipment::TelaBoletos& tela) {
    const std::string layout = shell::maiusculas(textoConfiguracao("IMPRIME_DUPLICATA"));
    if (layout.empty()) return true;
    if (layout == "PADRAO") {
        tela.visualizarDuplicatas();
        return true;
    }
    if (std::find(std::begin(documents::kLayoutsDuplicata), std::end(documents::kLayoutsDuplicata), layout) ==
        std::end(documents::kLayoutsDuplicata)) {
        ui::MessageDlg("Layout de Duplicata (" + layout +
                           ") não homologado para o eDoc! Verifique os parametros de configuração do sistema.",
                       ui::mtWarning, {ui::mbOK});
        return false;
    }
    // A layout has to be in kLayoutsDuplicata and also registered as a routine. A listed name
    // without a routine shows an error but still returns true, so slips and vouchers go ahead.
    if (const shell::RotinaFormulario* rotina = shell::RotinaFormularioRegistrada(layout)) {
        ui::Form* form = this;
        (*rotina)(form);
    } else {
        ui::MessageDlg("Não foi possível executar a impressão da(s) duplicata(s)!", ui::mtError, {ui::mbOK});
    }
    return true;
}

void TF_eDoc::BtnCertificadosClick(ui::Component*) {
    data::Query& selecionadas = selecionarNFe();
    verificaSelecaoAutorizada(selecionadas);
    std::unique_ptr<dialogs::PortaGerenciador> porta = dialogs::portaDe(*this);
    // The print call takes no note as argument, so the cursor moved by this loop is what sets one
    // pass apart from the next.
    for (selecionadas.First(); !selecionadas.Eof(); selecionadas.Next())
        prints::ImprimeCertificadoGuiaNFeSelecionada(*porta);
}

void TF_eDoc::RelatorioBeforePrint(print::Report& report) { carregaLogo(report.Find("ppImage2"), tagImagemDanfe); }

// Closes first so that the new note takes effect when the query opens again; otherwise the items
// of the previous note would be printed under this one.
void TF_eDoc::ppDetailBand2BeforePrint(print::Band&) {
    Q_DanfeConferenciaItem.Close();
    Q_DanfeConferenciaItem.ParamByName("ID_NOTA_FISCAL").SetValue(Q_DanfeConferencia.FieldByName("ID_NOTA_FISCAL").Value());
    Q_DanfeConferenciaItem.Open();
}

// The same refill for the instalments, but tied to the group header, so it follows the change of
// note and not each detail row.
void TF_eDoc::ppGroupHeaderBand2BeforePrint(print::Band&) {
    Q_DanfeConferenciaFatura.Close();
    Q_DanfeConferenciaFatura.ParamByName("ID_NOTA_FISCAL")
        .SetValue(Q_DanfeConferencia.FieldByName("ID_NOTA_FISCAL").Value());
    Q_DanfeConferenciaFatura.Open();
}

}  // namespace edoc::manager
