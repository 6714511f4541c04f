// The MDF-e tab before and during a send: the entry point and its mode list, the selection of the
// marked manifests, the checks of a send or resolve, the server's MDF-e service status and the batch
// send with the emission mode and processing state written on each manifest.
#include <algorithm>

#include "edoc/mdfe/ComunsMDFe.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/mdfe/tx2/TextoMDFe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/DbValues.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

using mdfe::apara;
using mdfe::aviso;
using mdfe::contem;
using mdfe::maiusculas;
using mdfe::texto;

namespace {

// Every column the flows read of the manifests staged under key 1.
constexpr const char* kMDFeSelecionado =
    "SELECT /*PRG #9160*/ M.ID_MDFE, M.CODIGO_EMPRESA, M.NUMERO_MDFE, M.SERIE, M.SITUACAO_MDFE, M.FORMA_EMISSAO,"
    " M.CHAVE_ACESSO, M.EMITENTE_CNPJ, M.DATA_EMISSAO, M.SEQUENCIAL_ROMANEIO, M.ID_CTE_VIAGEM, M.PROTOCOLO,"
    " M.NUMERO_PROTOCOLO, M.DATA_AUTORIZACAO, M.USUARIO_TRANSMISSAO, M.CONTINGENCIA_DATA,"
    " M.CONTINGENCIA_JUSTIFICATIVA, M.INFORMACAO_COMPLEMENTAR,"
    " REPLACE(TO_CHAR(M.DATA_AUTORIZACAO, 'YYYY-MM-DD HH24:MI:SS'), ' ', 'T') DATA_HORA_EVENTO"
    " FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
    " ORDER BY M.NUMERO_MDFE";

// The first note of a manifest's shipment that is neither authorised, cancelled, typed nor in
// contingency (a note in typing emitted in contingency counts as sent).
constexpr const char* kNotaNaoAutorizada =
    "SELECT /*PRG #9161*/ M.ID_MDFE, M.NUMERO_MDFE, F.NUMERO_DOCUMENTO, F.SITUACAO"
    " FROM KORVA_FIS.MDFE M, KORVA_MAT.NOTA_SAIDA N, KORVA_NFE.NOTA_FISCAL F"
    " WHERE N.SEQUENCIAL_ROMANEIO = M.SEQUENCIAL_ROMANEIO AND F.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    " AND M.ID_MDFE = :ID_MDFE AND M.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
    " AND NVL(F.SITUACAO, ' ') NOT IN ('A', 'T', 'C')"
    " AND NOT (NVL(F.SITUACAO, ' ') = 'D' AND NVL(F.FORMA_EMISSAO, 0) = 2)";

// The grid's field name is upper-cased but campo is not, so callers must pass it in capitals. The
// result is a position in Columns, or -1 when the grid has no such column.
int coluna(const ui::DBGrid& g, const std::string& campo) {
    for (size_t c = 0; c < g.Columns.size(); ++c)
        if (maiusculas(g.Columns[c].FieldName) == campo) return int(c);
    return -1;
}

// Every line gets a CRLF, the last one included, so the text sent ends with a line break.
std::string juntaTexto(const TStringList& l) {
    std::string t;
    for (const std::string& s : l) t += s + "\r\n";
    return t;
}

// A piece of the status as a label shows it: "|" and ";" become blanks, the whole trimmed.
std::string limpa(std::string s) {
    for (char& c : s)
        if (c == '|' || c == ';') c = ' ';
    return apara(s);
}

// Removes everything up to and including the marker, plus salto characters after it. With
// "NORMAL=" and salto 4, "xNORMAL=1234ok" becomes "ok". A missing marker leaves the text as it
// was, and a skip past the end leaves it empty.
void removeAte(std::string& s, const std::string& marcador, std::size_t salto = 0) {
    const auto p = s.find(marcador);
    if (p == std::string::npos) return;
    s.erase(0, std::min(s.size(), p + marcador.size() + salto));
}

// When fim is not found, find gives npos and the whole text is returned.
std::string antesDe(const std::string& s, const std::string& fim) { return s.substr(0, s.find(fim)); }

}  // namespace

// Prepares the tab once: query texts first, then the events, the grid's columns and the buttons.
// Nothing is opened here, so the SQL is in place before any handler can run.
void TF_eDoc::LigaEventosMDFe() {
    Q_MDFeSelecionado.SQL().SetText(kMDFeSelecionado);
    mdfe::montaConsultasMDFe(*this);
    Q_MDFe.AfterOpen = [this](data::DataSet& d) { Q_MDFeAfterOpen(d); };
    Q_Viagem.AfterScroll = [this](data::DataSet& d) { Q_ViagemAfterScroll(d); };
    auto col = [](const char* caption, const char* campo, bool visivel = true) {
        ui::GridColumn c;
        c.Caption = caption;
        c.FieldName = campo;
        c.Visible = visivel;
        return c;
    };
    // ID_MDFE is hidden but must stay: selecionarMDFe reads each marked manifest's id from this
    // column's cell text, and without it no row would be staged.
    cxGridMDFe->Columns = {colunaMarcacao(),
                           col("ID", "ID_MDFE", false),
                           col("Documento", "NUMERO_DOCUMENTO"),
                           col("Série", "SERIE"),
                           col("Situação", "DESCRICAO_SITUACAO"),
                           col("Modo", "MODO"),
                           col("Emissão", "DATA_EMISSAO"),
                           col("Tipo Emitente", "DESCRICAO_TIPO_EMITENTE"),
                           col("Chave de Acesso", "CHAVE_ACESSO"),
                           col("Qtde. Documentos", "TOTAL_QUANTIDADE_DOC"),
                           col("Valor Mercadoria", "TOTAL_VALOR_MERCADORIA_TRANSP"),
                           col("Placa", "VEICULO1_PLACA"),
                           col("Protocolo", "PROTOCOLO")};
    btnObservacaoMDFe = botao(TabSheetMDFe, "btnObservacaoMDFe", "Observações");
    btnObservacaoMDFe->OnClick = [this](ui::Component* s) { btnObservacaoMDFeClick(s); };
    btnEncerra->OnClick = [this](ui::Component* s) { btnEncerraClick(s); };
    btnInserirCondutor->OnClick = [this](ui::Component* s) { btnInserirCondutorClick(s); };
}

// ---------------------------------------------------------------------------------------------------
// Entry point and modes

void TF_eDoc::gerenciarMDFe() {
    // Turns the shared form into the MDF-e one: the other document tabs go, and the buttons are
    // shown, hidden and moved to suit manifests.
    PageControl1->SetActivePage(TabSheetMDFe);
    for (ui::TabSheet* t :
         {TabSheetCTe, TabSheetNFSe, TabSheetOrdemCompra, TabSheetRomaneio, TabSheetNFe, TabSheetViagem})
        t->TabVisible = false;
    TabSheetMDFe->TabVisible = true;
    btnExportaRomaneioExcel->SetVisible(false);
    Panel4->SetVisible(true);
    for (ui::Button* b : {btnEncerra, btnPreview, btnExporta}) b->SetVisible(true);
    for (ui::Button* b : {btnInserirCondutor, btnComprovante, btnInutiliza, btnDocumentos, btnTermoCompromisso,
                          BtnCertificados})
        b->SetVisible(false);
    LblDanfeDacte->SetCaption("DAMDFE");
    LblDanfeDacte->Left = 350;
    btnPreview->Left = 351;
    btnImprime->Left = 429;

    // Reopening reads the list staged under key 16, so the caller must have staged its manifests
    // before calling this method.
    Q_MDFe.Close();
    Q_MDFe.Open();
    // With nothing to manage, the method ends before parameters, certificate or client are
    // touched, and the form is not shown.
    if (Q_MDFe.IsEmpty()) {
        aviso("Nenhum documento eletrônico (Próprio) a ser gerenciado");
        return;
    }
    // The order matters from here on: the company is found first, its parameters are opened and
    // handed to the client, and then the contingency reasons are read from those parameters.
    // Company and issuer CNPJ come from the grid's current row and serve for the whole session of
    // the form.
    const data::Variant empresa = parametroEmpresa(&Q_MDFe);
    abreParametros(empresa);
    cliente_->setarParametrosEDoc(empresa.IsNull() ? 0 : empresa.AsFloat(), texto(Q_MDFe, "EMITENTE_CNPJ"));
    VerificaVencimentoCertificado("mdfe");
    carregarMotivosContingencia(cliente_->parametros().edoc_motivos_contingencia);
    carregarModosMDFe();
    // The form is shown last, once its modes and reasons are filled in.
    ShowModal();
}

// The item order is a contract: formaEmissaoMDFe and tratarStatusMDFe work by position, 0 for
// normal and 1 for contingency.
void TF_eDoc::carregarModosMDFe() {
    comboModo->Items = {"Normal", "Contingência"};
    for (int i = 0; i < int(comboModo->Items.size()); ++i) comboModo->SetItemMarker(i, 0);
    comboModo->SetItemIndex(0);
}

// Any position other than 1, including no selection, counts as normal emission.
TFormaEmissao TF_eDoc::formaEmissaoMDFe() const {
    TFormaEmissao f;
    if (comboModo->ItemIndex() == 1) {
        f.codigo = 2;
        f.descricao = "CONTINGENCIA";
    } else {
        f.codigo = 1;
        f.descricao = "NORMAL";
    }
    return f;
}

// Asks the server to change the mode and adjusts the form once the reply has passed both checks.
// On failure the status is consulted again, and tratarStatusMDFe then sets the combo from the mode
// the server reports, not the one the user picked.
void TF_eDoc::alterarModoMDFe(const std::string& Modo) {
    try {
        RichProgresso->Clear();
        exibirLog("Solicitando alteração de modo ...", corLogPreto);
        const std::string r = cliente().chamar(server::endpoint("mdfe.modo.altera"), {{"modo", Modo}});
        exibirLog("recuperando retorno ...", corLogPreto);
        server::validaException(r, cliente().delimitador());
        validarModo(r);
        // The comparison ignores case, and every mode other than normal opens the box for the
        // contingency reason, which a send in contingency requires.
        if (maiusculas(Modo) != "NORMAL") {
            GroupBoxMotivoContingencia->SetVisible(true);
            ui::MessageDlg("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência.",
                           ui::mtInformation, {ui::mbOK});
        } else {
            GroupBoxMotivoContingencia->SetVisible(false);
            ui::MessageDlg("Modo de Emissão alterado com sucesso para Normal", ui::mtInformation, {ui::mbOK});
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r") +
                           e.what(),
                       ui::mtError, {ui::mbOK});
        consultarStatusMDFe();
    }
}

// ---------------------------------------------------------------------------------------------------
// Selection

data::Query& TF_eDoc::selecionarMDFe() {
    // Key 1 is emptied first; otherwise manifests from an earlier selection would be sent or
    // checked along with the new ones.
    shell::LimpaClausulaIn(1);
    const int sel = coluna(*cxGridMDFe, "SEL");
    const int id = coluna(*cxGridMDFe, "ID_MDFE");
    if (sel >= 0 && id >= 0)
        for (int r : cxGridMDFe->ShownRows()) {
            // The loop covers the rows the grid shows, and the mark is read from the cell's text,
            // so a marked row that is not shown is not staged.
            if (cxGridMDFe->CellText(r, sel) != "1") continue;
            shell::InsereClausulaIn(1, data::Variant(std::stod(cxGridMDFe->CellText(r, id))));
        }
    // The query reads key 1, so it must be reopened after staging. With no row marked it opens
    // empty, and the callers are left to test for that. The reference is to the form's own query,
    // which the next call reopens.
    Q_MDFeSelecionado.Close();
    Q_MDFeSelecionado.Open();
    Q_MDFeSelecionado.First();
    return Q_MDFeSelecionado;
}

// The query is reopened before the marks are set, since reopening gives SEL back the value of the
// query's text.
void TF_eDoc::marcarTodosMDFe(int valor) {
    Q_MDFe.Close();
    Q_MDFe.Open();
    marcaLinhas(*cxGridMDFe, Q_MDFe, valor, false, -1);
}

// Does not reopen the query, because the current marks are what gets inverted and a reopening
// would lose them.
void TF_eDoc::inverterSelecaoMDFe() { marcaLinhas(*cxGridMDFe, Q_MDFe, 0, true, -1); }

// ---------------------------------------------------------------------------------------------------
// Checks

bool TF_eDoc::validarOperacaoMDFe(const std::string& operacao) {
    // An empty selection does not end the method at once; it is kept in this flag, and the later
    // checks still run.
    bool resultado = true;
    if (!Q_MDFeSelecionado.Active() || Q_MDFeSelecionado.IsEmpty()) {
        aviso("Atenção! Selecione um MDFe para prosseguir! ");
        resultado = false;
    }
    // Status is read from the table and not from the open dataset, so a change made since the
    // selection was opened counts. Operation "E" requires every staged manifest to be D, any other
    // operation P, and a Null status counts as wrong. With D, D and P staged for a send the count
    // is 1 and the send is refused.
    const db::Value fora = db::database("Data_Base").scalar(
        "SELECT COUNT(*) FROM KORVA_FIS.MDFE WHERE ID_MDFE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " AND NVL(SITUACAO_MDFE, ' ') <> :S",
        {{"S", operacao == "E" ? "D" : "P"}});
    if (!fora.isNull() && fora.asInt() > 0) {
        aviso(operacao == "E"
                  ? "Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe "
                    "em Processamento."
                  : "Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso tenha "
                    "MDFe em Digitação.");
        return false;
    }
    // A reason made of blanks counts as missing. The same text is later written to each manifest
    // by setarFormaEmissaoMDFe.
    if (operacao == "E" && formaEmissaoMDFe().codigo == 2 && apara(motivoContingencia()).empty()) {
        aviso("Atenção! Informe o motivo da Contingência para prosseguir! ");
        return false;
    }
    return resultado;
}

// ---------------------------------------------------------------------------------------------------
// Service status

void TF_eDoc::consultarStatusMDFe() {
    // The button's state doubles as the guard: while it is disabled, calls from alterarModoMDFe
    // and transmitirMDFe also return at once, leaving the labels and the mode as they are.
    if (!btnAtualizaStatus->Enabled()) return;
    btnAtualizaStatus->SetEnabled(false);
    try {
        exibirLog("Consultando Status do Serviço...", corLogPreto);
        const std::string r = cliente().chamar(server::endpoint("mdfe.status"));
        // An expired certificate is recognised before the general check of the reply, and the call
        // then ends without an exception and without reading the status.
        if (verificarCertificadoVencido(r)) return;
        server::validaException(r, cliente().delimitador());
        tratarStatusMDFe(r);
        RichProgresso->Clear();
        TimerAtualizaStatus->SetEnabled(true);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // The error goes on to the caller; in transmitirMDFe it stops the send before the batch is
        // built.
        throw ui::Error(e.what());
    }
}

// Takes its own copy of the reply because it eats it from the front, so the markers must be
// handled in the order in which they come. In "AMBIENTE=X|MODOATUAL=Normal|" the environment label
// becomes X and the rest begins at "Normal".
void TF_eDoc::tratarStatusMDFe(std::string retorno) {
    removeAte(retorno, "AMBIENTE=");
    lblAmbiente->SetCaption(limpa(antesDe(retorno, "MODOATUAL")));
    removeAte(retorno, "MODOATUAL=");
    const std::string dez = retorno.substr(0, std::min<std::size_t>(10, retorno.size()));
    const std::string modo = apara(contem(maiusculas(dez), "NORMAL") ? retorno.substr(0, std::min<std::size_t>(6, retorno.size()))
                                                                    : retorno.substr(0, std::min<std::size_t>(12, retorno.size())));
    // The match is exact: anything other than "Normal" selects contingency. The reason box follows
    // the combo, so this assignment comes first.
    comboModo->SetItemIndex(modo == "Normal" ? 0 : 1);
    GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() == 1);
    // Drops the four characters after the marker as well. The search respects case, so the
    // "Normal" of the current mode is not taken for it.
    removeAte(retorno, "NORMAL=", 4);
    lblSefaz->SetCaption(limpa(antesDe(retorno, "[Estatística]")));
}

// ---------------------------------------------------------------------------------------------------
// Sending

void TF_eDoc::transmitirMDFe(data::Query& Q_MDFes) {
    // Every selected manifest's shipment notes are checked before any manifest is sent.
    for (Q_MDFes.First(); !Q_MDFes.Eof(); Q_MDFes.Next()) {
        // A manifest without a shipment passes this check, because comparing with a Null shipment
        // returns no notes.
        const db::ResultSet notas =
            db::database("Data_Base")
                .query(kNotaNaoAutorizada, {{"ID_MDFE", data::ToDbValue(Q_MDFes.FieldByName("ID_MDFE").Value())},
                                            {"SEQUENCIAL_ROMANEIO",
                                             data::ToDbValue(Q_MDFes.FieldByName("SEQUENCIAL_ROMANEIO").Value())}});
        // One manifest with an unfinished note stops the whole send, before any status is changed.
        // The dataset is rewound so the caller finds it on the first row.
        if (!notas.rows.empty()) {
            aviso("Atenção! Não foi possível transmitir MDFe: Documento " + texto(Q_MDFes, "NUMERO_MDFE") + "\r" +
                  "Possui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência.");
            Q_MDFes.First();
            return;
        }
    }
    Q_MDFes.First();
    // This check reads Q_MDFeSelecionado and key 1 rather than the dataset passed in, so
    // selecionarMDFe must have run for the same manifests.
    if (!validarOperacaoMDFe("E")) return;
    try {
        // The status is refreshed first because it sets two things the batch reads from the form:
        // the environment label and the emission mode.
        if (Q_MDFes.Active() && Q_MDFes.RecordCount() > 0) consultarStatusMDFe();
        RichProgresso->Clear();
        TRetornoManager retorno;
        // The return object is reused for each manifest in the batch, so afterwards it holds the
        // last one read.
        enviarLoteMDFe(Q_MDFes, retorno);
        exibirLog("", corLogPreto);
        reselecionarMDFe(Q_MDFes);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        // Runs after a failure too, since manifests may already have been put in processing by
        // then. The message is logged after it.
        reselecionarMDFe(Q_MDFes);
        exibirLog(e.what(), corLogVermelho);
    }
}

// One number is drawn per batch and shared by all its manifests. A batch that fails later does not
// give its number back, so gaps are normal.
double TF_eDoc::gerarNumeroLoteMDFe() { return shell::ProximoSequencial("korva_fis.sq_mdfe_numero_lote"); }

void TF_eDoc::enviarLoteMDFe(data::Query& Q_MDFes, TRetornoManager& Retorno) {
    try {
        std::string numeracao;
        server::numeracaoAutomaticaManager(cliente(), "MDFE", numeracao);
        // Checked before any manifest is changed, so a refusal here leaves the whole selection in
        // typing.
        if (apara(numeracao) == "1")
            throw ui::Error(
                "Atenção! Operação não permitida!\r    O ducumento MDF-e está com numeração\r      automática ativa no "
                "ManagerEdoc.");
        exibirLog("Montando lote de envio MDFe...", corLogPreto);
        const double lote = gerarNumeroLoteMDFe();
        // The text opens with the format line once, and each manifest's lines are appended after
        // it in the dataset's order.
        TStringList envio{tx2::marcadorTX2::FORMATO};
        mdfe::tx2::ContextoTX2MDFe contexto;
        // The generator gets the environment as the label shows it, which is why the status must
        // be read before the batch is built.
        contexto.rotuloAmbiente = lblAmbiente->Caption();
        contexto.log = [this](const std::string& t, ui::Color c) { exibirLog(t, c); };
        mdfe::tx2::GeradorTX2MDFe gerador(contexto);
        for (Q_MDFes.First(); !Q_MDFes.Eof(); Q_MDFes.Next()) {
            TMDFe m;
            m.id_mdfe = std::int32_t(Q_MDFes.FieldByName("ID_MDFE").AsInteger());
            // Both updates commit by themselves before the manifest's text is generated. If a
            // later manifest or the send itself fails, the earlier ones stay in P, a status that
            // validarOperacaoMDFe refuses for a send and accepts for a resolve.
            setarFormaEmissaoMDFe(m);
            setarSituacaoMDFeProcessamento(m.id_mdfe);
            gerador.gerarTX2MDFe(m, lote);
            for (const std::string& l : m.MDFe) envio.push_back(l);
            exibirLog("MDFe " + texto(Q_MDFes, "NUMERO_MDFE") + " adicionado ao lote.", corLogPreto);
        }
        exibirLog("Enviando Lote...aguardando retorno da SEFAZ", corLogPreto);
        // The whole batch goes in a single request, so an error found in its reply ends the method
        // before any manifest is consulted.
        const std::string resposta = cliente().chamar(server::endpoint("mdfe.envia"), {{"arquivo", juntaTexto(envio)}});
        server::validaException(resposta, cliente().delimitador());

        const std::string& d = cliente().delimitador();
        std::string consulta;
        for (std::string linha : mdfe::linhas(resposta)) {
            // Finds where the key starts. With "|" as delimiter, "7|KEY|100" loses its first field
            // and then gives KEY, while a line with 999 or the contingency word, such as
            // "KEY|999", already starts with it. With no delimiter set, the whole line is taken as
            // the key.
            if (!contem(linha, "999") && !contem(maiusculas(linha), "CONTINGÊNCIA") && !d.empty()) {
                const auto p = linha.find(d);
                if (p != std::string::npos) linha.erase(0, p + d.size());
            }
            const std::string chave = d.empty() ? linha : linha.substr(0, linha.find(d));
            if (apara(chave).empty()) continue;
            // Each key is consulted on its own and the replies are joined; the line break added
            // after each keeps two replies from running into one line.
            consulta += cliente().chamar(server::endpoint("mdfe.consulta.chave"), {{"chave", apara(chave)}});
            consulta += "\n";
        }

        // The batch consult names its fields; each line is read by name.
        const server::LeituraRetorno leitura(d, server::camposDaConsulta(server::endpoint("mdfe.consulta.chave")),
                                             server::Aba::MDFe);
        const TFormaEmissao forma = formaEmissaoMDFe();
        for (const std::string& linha : mdfe::linhas(consulta)) {
            // In the consult's lines the key is the second field, between the first and second
            // delimiters, or up to the end if there is no second one. Lines without a delimiter
            // carry no key and are passed over.
            const auto a = d.empty() ? std::string::npos : linha.find(d);
            if (a == std::string::npos) continue;
            const auto b = linha.find(d, a + d.size());
            const std::string chave =
                linha.substr(a + d.size(), b == std::string::npos ? std::string::npos : b - a - d.size());
            // Locate does more than test: it moves the dataset to the key's manifest, and the id
            // and number read below come from that row. Keys outside the selection are skipped.
            if (chave.empty() || !Q_MDFes.Locate("CHAVE_ACESSO", data::Variant(chave))) continue;
            const double id = Q_MDFes.FieldByName("ID_MDFE").AsFloat();
            // Each manifest has its own handler, so one that fails to be read or stored is logged
            // and the rest of the batch goes on.
            try {
                Retorno = server::lerRetornoManager(linha, id, leitura);
                // Set after the parse, because the assignment above replaces the whole object,
                // including whatever the previous manifest left in it.
                Retorno.id_documento = id;
                Retorno.descricaoFormaEmissao = forma.descricao;
                // Sent in contingency, a registered manifest waits at the server for the authority.
                if (forma.codigo == 2 && contem(maiusculas(linha), "REGISTRADA")) {
                    // These values overwrite the parsed ones before processarRetornoMDFe sees
                    // them, so the manifest is handed on as still in processing.
                    Retorno.codigoRetorno = "999";
                    Retorno.situacao = "P";
                    Retorno.descricaoSituacao = "Processamento";
                    Retorno.descricaoRetorno = "MDFe emitido em Contingência";
                }
                // Without a number in the reply, the one from the located row is used for the log.
                if (Retorno.numero_documento.empty()) Retorno.numero_documento = texto(Q_MDFes, "NUMERO_MDFE");
                processarRetornoMDFe(Retorno, false);
                logRetornoMDFe(Retorno);
            } catch (const ui::AgentFailure&) {
                throw;
            } catch (const std::exception& e) {
                // The emission mode is written again for the failed manifest. An error in this
                // second write is dropped on purpose so that the first error, the one that
                // explains the failure, reaches the log.
                try {
                    TMDFe m;
                    m.id_mdfe = std::int32_t(id);
                    setarFormaEmissaoMDFe(m);
                } catch (const ui::AgentFailure&) {
                    throw;
                } catch (const std::exception&) {
                }
                exibirLog(e.what(), corLogVermelho);
            }
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        // Keeps its own type; the general handler below would turn it into a ui::Error.
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

// Writes the combo's current mode on the manifest and fills in its description. Contingency stores
// the server's time and the reason; normal emission clears both, so data from an earlier
// contingency attempt does not remain.
void TF_eDoc::setarFormaEmissaoMDFe(TMDFe& MDFe) {
    const TFormaEmissao forma = formaEmissaoMDFe();
    MDFe.descricaoFormaEmissao = forma.descricao;
    const bool contingencia = forma.codigo == 2;
    try {
        // The commit is part of the block, so the change stands even if the send fails afterwards.
        db::database("Data_Base")
            .execute("BEGIN\n  UPDATE KORVA_FIS.MDFE SET FORMA_EMISSAO = :forma_emissao,"
                     " CONTINGENCIA_DATA = CASE WHEN :forma_emissao = 2 THEN SYSDATE ELSE NULL END,"
                     " CONTINGENCIA_JUSTIFICATIVA = :justificativa WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;",
                     {{"forma_emissao", int(forma.codigo)},
                      {"justificativa", contingencia ? db::Value(motivoContingencia()) : db::Value()},
                      {"id_mdfe", MDFe.id_mdfe}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar a forma de Emissão do MDFe! ") + e.what());
    }
}

// Puts the manifest in P and records the database user as the one transmitting. The update does
// not test the current status, so validarOperacaoMDFe must have accepted the selection first.
void TF_eDoc::setarSituacaoMDFeProcessamento(double id_mdfe) {
    try {
        db::database("Data_Base")
            .execute("BEGIN\n  UPDATE KORVA_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = TRIM(USER)"
                     " WHERE ID_MDFE = :id_mdfe;\n  COMMIT;\nEND;",
                     {{"id_mdfe", id_mdfe}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao setar a MDFe em processamento\r") + e.what());
    }
}

}  // namespace edoc::manager
