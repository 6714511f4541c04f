// The MDF-e tab's other actions: the observations of a manifest in typing, the e-mail of authorised or
// cancelled manifests to the parties they carry documents for, the manifests of a shipment or a trip
// (the tab shows only when there are any), whether a note or a CT-e is carried by an active manifest,
// and the grid's display formats.
#include <tuple>
#include <vector>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/ComunsMDFe.h"
#include "edoc/server/RetornoManager.h"
#include "platform/data/Field.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"

namespace edoc::manager {

using mdfe::apara;
using mdfe::aviso;
using mdfe::texto;

// ---------------------------------------------------------------------------------------------------
// Observations

void TF_eDoc::verificaSelecaoObservacaoMDFe(data::DataSet& Selecionados) {
    // The scan runs to the end before any message is shown, so an empty selection and a selection
    // with one manifest outside typing get different warnings. Three marked rows with D, P and D
    // set both flags, and the second warning stops the action.
    bool algum = false;
    bool foraDeDigitacao = false;
    for (Selecionados.First(); !Selecionados.Eof(); Selecionados.Next()) {
        algum = true;
        if (texto(Selecionados, "SITUACAO_MDFE") != "D") foraDeDigitacao = true;
    }
    // The rewind comes before the checks because btnObservacaoMDFeClick reads ID_MDFE from the
    // current row right after this method returns; without it the dataset would still stand at its
    // end.
    Selecionados.First();
    if (!algum) {
        aviso("Selecione um mdfe para prosseguir!");
        ui::Abort();
    }
    if (foraDeDigitacao) {
        aviso("Somente é permitido alterar observações de MDFe em digitaçao!");
        ui::Abort();
    }
}

// Works on the first manifest of the selection, ordered by number, even when several are marked.
// Both warnings in the check end in Abort, so nothing below it runs for a refused selection.
void TF_eDoc::btnObservacaoMDFeClick(ui::Component*) {
    data::Query& q = selecionarMDFe();
    verificaSelecaoObservacaoMDFe(q);
    Q_Observacoes.Close();
    // The observations query also takes a note or a CT-e, so both other ids are cleared; a value
    // kept from an earlier opening would mix with the manifest's id.
    Q_Observacoes.ParamByName("ID_NOTA_FISCAL").Clear();
    Q_Observacoes.ParamByName("ID_CTE").Clear();
    Q_Observacoes.ParamByName("ID_MDFE").SetValue(q.FieldByName("ID_MDFE").Value());
    Q_Observacoes.Open();
    if (!ganchos().abreObservacoes) throw ui::Error("O diálogo de observações não faz parte desta versão do módulo.");
    ganchos().abreObservacoes(*this);
}

// ---------------------------------------------------------------------------------------------------
// E-mail

void TF_eDoc::gerenciaReenvioEmailsMDFe(data::Query& query) {
    // Keys, ids and numbers are copied out first, so the sends do not depend on the query's
    // cursor, which is already back on the first row when the first request leaves.
    std::vector<std::tuple<std::string, int, std::string>> mdfes;
    for (query.First(); !query.Eof(); query.Next())
        mdfes.emplace_back(texto(query, "CHAVE_ACESSO"), int(query.FieldByName("ID_MDFE").AsInteger()),
                           mdfe::inteiroTexto(query.FieldByName("NUMERO_MDFE")));
    query.First();
    for (const auto& [chave, id, numero] : mdfes) enviarEmailMDFe(chave, id, numero);
}

// Sends one request per address. The try block spans the whole address loop: if the second of
// three addresses fails, the first has been sent, the third is skipped and the error is logged in
// red. The error does not leave the method, so gerenciaReenvioEmailsMDFe goes on with the next
// manifest.
void TF_eDoc::enviarEmailMDFe(const std::string& Chave, int IdMdfe, const std::string& Numero) {
    try {
        exibirLog("Configurando envio de email...", corLogPreto);
        exibirLog("Carregando parâmetros...", corLogPreto);
        Q_MDFeEmail.Close();
        Q_MDFeEmail.ParamByName("ID_MDFE").SetValue(data::Variant(double(IdMdfe)));
        Q_MDFeEmail.Open();
        // The query returns distinct, non-null addresses. With none, the loop below does not run
        // and the log keeps just its two opening lines.
        std::vector<std::string> enderecos;
        for (Q_MDFeEmail.First(); !Q_MDFeEmail.Eof(); Q_MDFeEmail.Next()) enderecos.push_back(texto(Q_MDFeEmail, "EMAIL"));
        for (const std::string& endereco : enderecos) {
            // The whole name=value list as one encoded text: a stored value never adds a field.
            const std::string corpo = cancel::corpoRequisicaoEmail(
                {{"EmailDestinatario", endereco},
                 {"ChaveNota", Chave},
                 {"EmailCCo", ""},
                 {"EmailCC", ""},
                 {"Assunto", "Envio de Manifesto Eletrônico de Documentos Fiscais"},
                 {"Texto", "Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais"},
                 {"AnexaPDF", "1"}});
            exibirLog("Enviando email...", corLogPreto);
            if (!cliente().conectado())
                throw server::ErroManager("Atenção! A conexão com o Manager eDoc não está configurada!");
            const net::HttpResponse r = cliente().http().post(cliente().ServerURL() + "/ManagerAPIWeb/mdfe/email", corpo,
                                                              "application/x-www-form-urlencoded");
            // The HTTP result is checked first and the reply's text after it; the green line is
            // written when both pass.
            r.expectSuccess();
            exibirLog("Recuperando retorno...", corLogPreto);
            server::validaException(r.body, cliente().delimitador());
            exibirLog(apara(r.body) + "! MDFe: " + Numero + " ! Destinatário :" + endereco, corLogVerde);
        }
    } catch (const ui::AgentFailure&) {
        // Caught ahead of the general handler, so this failure leaves the method instead of ending
        // as a red log line.
        throw;
    } catch (const std::exception& e) {
        habilitaBotoes(true);
        exibirLog(e.what(), corLogVermelho);
    }
}

// ---------------------------------------------------------------------------------------------------
// Shipments and trips

void TF_eDoc::Q_ViagemAfterScroll(data::DataSet& ds) {
    if (TabSheetRomaneio->TabVisible) return;
    data::Field* f = ds.FindField("ID_CTE_VIAGEM");
    if (!f || ds.IsEmpty() || f->IsNull()) return;
    const int viagem = int(f->AsInteger());
    // The last trip looked up is remembered, so scroll events that stay on the same trip do not
    // query the database again.
    if (viagem == v_sequencial_viagem_selecionada) return;
    v_sequencial_viagem_selecionada = viagem;
    verificarMDFeViagem(0, viagem);
}

void TF_eDoc::verificarMDFeViagem(int sequencial_romaneio, int id_cte_viagem) {
    Q_VerificaFatVia_MDFe.Close();
    Q_VerificaFatVia_MDFe.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(data::Variant(double(sequencial_romaneio)));
    Q_VerificaFatVia_MDFe.ParamByName("ID_CTE_VIAGEM").SetValue(data::Variant(double(id_cte_viagem)));
    Q_VerificaFatVia_MDFe.Open();
    // A short query on ids decides whether the grid's much wider one is worth opening; when it
    // finds nothing, the grid is left untouched.
    if (!Q_VerificaFatVia_MDFe.IsEmpty()) habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

void TF_eDoc::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem) {
    Q_MDFe.Close();
    // The grid's query takes over the shipment and trip text, so the text must be replaced before
    // its two parameters are set. The text stays in place, and a later reopening, as in
    // marcarTodosMDFe, runs it again.
    Q_MDFe.SQL().SetText(Q_MDFeRomaneioViagem.SQL().Text());
    Q_MDFe.ParamByName("SEQUENCIAL_ROMANEIO").SetValue(data::Variant(double(sequencial_romaneio)));
    Q_MDFe.ParamByName("ID_CTE_VIAGEM").SetValue(data::Variant(double(id_cte_viagem)));
    Q_MDFe.Open();
    if (!Q_MDFe.IsEmpty()) TabSheetMDFe->TabVisible = true;
}

// ---------------------------------------------------------------------------------------------------
// Grid

void TF_eDoc::Q_MDFeAfterOpen(data::DataSet& ds) {
    // Formats belong to the field objects, so they are set after each opening; a query text
    // without one of these columns is simply passed over.
    if (data::Field* f = ds.FindField("TOTAL_VALOR_MERCADORIA_TRANSP")) f->DisplayFormat = "#,0.00";
    if (data::Field* f = ds.FindField("TOTAL_QUANTIDADE_DOC")) f->DisplayFormat = "#,0";
}

}  // namespace edoc::manager
