// The delivery receipts of the selected notes (a page per `linhas` item lines, the totals and the
// receipt sentence on the note's last page, the slaughter traceability of their orders after them)
// and the list of their delivery stubs.
#include <string>

#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "edoc/freight/MontagemFrete.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

using freight::numero;
using freight::texto;

namespace {

// Closing first makes the query run again for the new note instead of keeping the rows of the last
// one.
void reabre(data::Query& q, const data::Variant& id) {
    q.Close();
    q.ParamByName("ID_NOTA_FISCAL").SetValue(id);
    q.Open();
}

std::string valor(double v, const char* formato = "#,##0.00") { return data::FormatFloat(formato, v); }

}  // namespace

// MAX without a GROUP BY gives one row even when nothing matches, with a null in it, so a note
// without a category comes back as 0, the same as a category without the flag.
int TF_eDoc::geraDocSemValidadeFiscal(int id_nota_fiscal) {
    const db::ResultSet r = db::database("Data_Base").query(
        "SELECT MAX(NVL(C.GERA_DOC_SEM_VALIDADE_FISCAL, 0)) GERA FROM KORVA_MAT.NOTA_SAIDA S,"
        " KORVA_VEN.CATEGORIA_PEDIDO C WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
        " AND C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO",
        {{"ID_NOTA_FISCAL", id_nota_fiscal}});
    return r.rows.empty() || r.at(0, "GERA").isNull() ? 0 : int(r.at(0, "GERA").asInt());
}

// The check is all or nothing: one refused note stops the whole selection, unlike the freight
// letters, where a refused CT-e is skipped and the others go on.
void TF_eDoc::btnComprovanteClick(ui::Component*) {
    try {
        data::Query& q = selecionarNFe();
        if (q.IsEmpty()) {
            ui::MessageDlg("Nenhum Documento Selecionado para Impressão do Comprovante!", ui::mtWarning, {ui::mbOK});
            return;
        }
        std::string recusados;
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string s = texto(q, "SITUACAO");
            // A note passes with situation "A" or "C", with a FORMA_EMISSAO other than 1, or with
            // a flagged order category. The category comes last so that the database is asked just
            // for notes that failed the cheaper tests.
            if (s == "A" || s == "C" || numero(q, "FORMA_EMISSAO") != 1 ||
                geraDocSemValidadeFiscal(int(numero(q, "ID_NOTA_FISCAL"))) != 0)
                continue;
            recusados += (recusados.empty() ? "" : ", ") + data::FormatFloat("0", numero(q, "NUMERO_DOCUMENTO"));
        }
        if (!recusados.empty()) {
            ui::MessageDlg("Os Documentos " + recusados +
                               " não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!",
                           ui::mtWarning, {ui::mbOK});
            return;
        }
        // imprimeComprovante does not clear list 13 itself. It has to be empty here, because the
        // detail band adds the orders to it page by page and the traceability is read at the end.
        shell::LimpaClausulaIn(13);
        ui::Freed<dialogs::TF_eDoc_Impressao_Comprovantes> opcoes(
            ui::createForm<dialogs::TF_eDoc_Impressao_Comprovantes>(this));
        if (opcoes->ShowModal() != ui::mrOk) return;
        const bool visualiza = opcoes->vVisualiza;
        // This 13 is the number of item lines a page and has nothing to do with clause list 13.
        // The receipts must come before the stubs, which empty that list and refill it with note
        // ids.
        if (opcoes->cbxComprovanteEntrega->Checked()) imprimeComprovante(13, visualiza);
        if (opcoes->cbxRelacaoCanhotos->Checked()) imprimeRelacaoCanhotos(visualiza);
    } catch (const ui::AgentFailure&) {
        // Handlers are tried in order, so this one stands before the broader ones, which could
        // otherwise swallow the failure instead of letting it leave the click.
        throw;
    } catch (const ui::EAbort&) {
        // Stopped by a message already shown.
    } catch (const std::exception& e) {
        // The receipt's failure is told, not lost.
        exibirLog(e.what(), corLogVermelho);
    }
}

void TF_eDoc::imprimeComprovante(int linhas, bool Visualiza) {
    Q_ComprovanteQuebra.Close();
    Q_ComprovanteQuebra.ParamByName("LINHAS").SetValue(data::Variant(linhas));
    Q_ComprovanteQuebra.Open();
    if (Q_ComprovanteQuebra.IsEmpty()) return;
    contadorDetalheComprovante = 0;
    // carregaLogo reads the logo just while the tag is 0, so the reset has to come before that
    // call for each print to load it once.
    tagLogoComprovante = 0;
    idNotaComprovante = data::Variant();
    freight::carregaLogo(ppComprovante->Find("ppImageComprovante"), tagLogoComprovante);
    freight::enviaRelatorio(*this, *ppComprovante, !Visualiza);
}

void TF_eDoc::ppDetailBand1BeforePrintComprovante() {
    data::Query& p = Q_ComprovanteQuebra;
    const data::Variant id = p.FieldByName("ID_NOTA_FISCAL").Value();
    // The group footer takes its note from this copy and not from the query's current row, so it
    // still closes the right note if the cursor has moved on.
    idNotaComprovante = id;
    Q_Comprovante.Close();
    Q_Comprovante.ParamByName("ID_NOTA_FISCAL").SetValue(id);
    Q_Comprovante.ParamByName("INICIO").SetValue(p.FieldByName("INICIO_SELECAO").Value());
    Q_Comprovante.ParamByName("FIM").SetValue(p.FieldByName("FIM_SELECAO").Value());
    Q_Comprovante.Open();
    // The summary or the traceability title of an earlier print may have hidden this footer, and
    // the report object is kept.
    ppComprovante->FindBand("ppFooterBand1")->visible = true;
    if (!p.FieldByName("SEQUENCIAL_PEDIDO").IsNull())
        shell::InsereClausulaIn(13, data::Variant(numero(p, "SEQUENCIAL_PEDIDO")));
    reabre(Q_ComprovanteTitulos, id);

    // With QUEBRA_FINAL 3, pages 1 and 2 show the filler dots and page 3 the totals. Both sit at
    // the same height in the layout, so exactly one of the two may be visible.
    const bool ultima = numero(p, "QUEBRA_FINAL") == numero(p, "QUEBRA");
    ppComprovante->Find("ppLblPreenchimento")->visible = !ultima;
    for (const char* nome : {"ppLblItens", "ppLblQtdItensPagina", "VALOR_TOTAL_GERAL", "ppLblSomaPeso", "ppLblSomaVolumes"})
        ppComprovante->Find(nome)->visible = ultima;
    if (ultima) {
        reabre(Q_ComprovanteTotal, id);
        ppComprovante->Find("ppLblQtdItensPagina")->text = valor(numero(Q_ComprovanteTotal, "QTD_ITENS"), "0");
        ppComprovante->Find("VALOR_TOTAL_GERAL")->text = valor(numero(Q_ComprovanteTotal, "VALOR_TOTAL_GERAL"));
        ppComprovante->Find("ppLblSomaPeso")->text = valor(numero(Q_ComprovanteTotal, "PESO"), "#,##0.000");
        ppComprovante->Find("ppLblSomaVolumes")->text = valor(numero(Q_ComprovanteTotal, "QUANTIDADE_VOLUMES"), "#,##0");
    }
    ppComprovante->Find("lblVia")->text = contadorDetalheComprovante == 0 ? "1a. Via" : "2a. Via";
    ++contadorDetalheComprovante;
    // Restores the full height before this page's items print, since each item line then takes its
    // own height off the footer.
    ppComprovante->FindBand("ppGroupFooterBand1")->height = freight::kAlturaRodapeNota;
}

void TF_eDoc::ppGroupFooterBand1BeforePrintComprovante() {
    reabre(Q_ComprovanteTotal, idNotaComprovante);
    const std::string cliente = texto(Q_ComprovanteTotal, "NOME_CLIENTE");
    const std::string cnpj = texto(Q_ComprovanteTotal, "CNPJ_CLIENTE");
    const double total = numero(Q_ComprovanteTotal, "VALOR_TOTAL_GERAL");
    ppComprovante->Find("ppLblQtdItens")->text = "Itens: " + valor(numero(Q_ComprovanteTotal, "QTD_ITENS"), "0");
    ppComprovante->Find("ppLblTotalVolumes")->text =
        "Volumes: " + valor(numero(Q_ComprovanteTotal, "QUANTIDADE_VOLUMES"), "#,##0");
    ppComprovante->Find("ppLblTotalPeso")->text = "Peso: " + valor(numero(Q_ComprovanteTotal, "PESO"), "#,##0.000");
    ppComprovante->Find("ppLblTotalValor")->text = "Valor: " + valor(total);
    ppComprovante->Find("ppLblCliente")->text = cliente;
    ppComprovante->Find("ppLblCnpjCliente")->text = cnpj;
    ppComprovante->Find("ppLblDocumento")->text = texto(Q_ComprovanteTotal, "DOCUMENTO");
    // A null date prints as blank rather than being formatted.
    ppComprovante->Find("ppLblEmissao")->text =
        Q_ComprovanteTotal.FieldByName("DATA_EMISSAO").IsNull()
            ? ""
            : data::FormatDateTime("dd/mm/yyyy", Q_ComprovanteTotal.FieldByName("DATA_EMISSAO").AsDateTime());
    ppComprovante->Find("ppLblPedido")->text = texto(Q_ComprovanteTotal, "NUMERO_PEDIDO");
    // "." for thousands and "," for decimals, whatever the workstation's settings.
    data::FormatSettings brasil;
    brasil.DecimalSeparator = ',';
    brasil.ThousandSeparator = '.';
    // With these settings 1234.5 reads "R$ 1.234,50"; the amounts above go through `valor`, which
    // passes no settings of its own.
    ppComprovante->Find("ppMemoRecebemos")->text = "Recebemos de " + cliente + " (" + cnpj + ") a importância de " +
                                                   "R$ " + data::FormatFloat("#,##0.00", total, brasil);
}

bool TF_eDoc::ppSummaryBand1BeforePrintComprovante(print::Band& band) {
    // Opened this late because list 13 is complete once the last detail band has added its order.
    Q_ComprovanteRastreabilidade.Close();
    Q_ComprovanteRastreabilidade.Open();
    if (!Q_ComprovanteRastreabilidade.IsEmpty()) {
        // A page of its own (a band as tall as the page); the payment receipt stays on the receipt's
        // page and leaves the traceability's once it starts (its title band).
        band.height = freight::kAlturaPaginaInteira;
        return true;
    }
    // The manager's parameters as its showing opened them; the current company's otherwise.
    if (!Q_ParametrosVendas.Active()) {
        Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(shell::EmpresaAtual());
        Q_ParametrosVendas.Open();
    }
    // A null or absent parameter reads as 0, so the payment receipt shows just when the value is
    // 1.
    ppComprovante->FindBand("ppFooterBand1")->visible = numero(Q_ParametrosVendas, "IMPRIME_RECIBO_PGTO_ENTREGA") == 1;
    return false;
}

void TF_eDoc::imprimeRelacaoCanhotos(bool Visualiza) {
    // From here list 13 holds note ids instead of the orders the receipts put there, hence the
    // clearing before the refill.
    shell::LimpaClausulaIn(13);
    data::Query& q = selecionarNFe();
    for (q.First(); !q.Eof(); q.Next())
        shell::InsereClausulaIn(13, data::Variant(numero(q, "ID_NOTA_FISCAL")));
    Q_Canhotos.Close();
    Q_Canhotos.Open();
    if (Q_Canhotos.IsEmpty()) return;
    freight::enviaRelatorio(*this, *ppCanhotos, !Visualiza);
}

}  // namespace edoc::manager
