// The NFS-e tab of the manager: its entry point, the RPS text in the document server's TX2 format
// (the generic layout and the one of Birigui), the batch send with its reply lines, the two-step
// consult of the resolve, the discard and how a reply becomes a state of the note.
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/nfse/PassosNFSe.h"
#include "edoc/nfse/tx2/ConsultasNFSe.h"
#include "edoc/server/Endpoints.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/tx2/EmailsTX2.h"
#include "edoc/tx2/EscritorTX2.h"
#include "platform/data/DbValues.h"
#include "platform/db/Session.h"
#include "platform/net/Url.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"

namespace edoc::manager {

namespace {

// The fields every NFS-e consult asks for, in the order of the reply.
constexpr const char* kCampos =
    "nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc";

// Changes byte by byte, so the length and the positions stay those of the original; entre() relies
// on that. The cast is needed because toupper is undefined for negative char values.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The early return for blank text also keeps substr from being called with npos, which would
// throw.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A whole number as written in the texts (no decimals); other values as the field gives them.
std::string numeroTexto(const data::Field& f) {
    if (f.IsNull()) return "";
    const double v = f.AsFloat();
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : f.AsString();
}

// Gives "1500" for 1500.0. The batch uses this text as the key of its notes, so it has to look
// like the integration id in the server's records.
std::string numeroTexto(double v) {
    const long long i = static_cast<long long>(v);
    return double(i) == v ? std::to_string(i) : std::to_string(v);
}

void aviso(const std::string& texto) { ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK}); }

// The reply's lines, CR LF or LF separated; a last empty line is no line.
std::vector<std::string> linhasDe(const std::string& texto) {
    // Empty lines in the middle are kept: "a\r\n\r\nb" gives "a", "" and "b". The batch send takes
    // such an empty line as the end of the reply.
    std::vector<std::string> linhas;
    std::string atual;
    for (char c : texto) {
        if (c == '\n') {
            if (!atual.empty() && atual.back() == '\r') atual.pop_back();
            linhas.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) linhas.push_back(atual);
    return linhas;
}

// The text between `abre` and the next ")" (case-insensitive search of the opening).
std::string entre(const std::string& linha, const std::string& abre) {
    // The position is found in the uppercase copy, but the text is cut from the original.
    // "RPS(123) ok" with "rps(" gives "123"; without a closing bracket the rest of the line is
    // taken, and without the opening the result is empty.
    const std::string m = maiusculas(linha);
    const auto i = m.find(maiusculas(abre));
    if (i == std::string::npos) return "";
    const auto inicio = i + abre.size();
    const auto fim = linha.find(')', inicio);
    return linha.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

std::vector<std::string> partes(const std::string& linha, const std::string& d) {
    std::vector<std::string> r;
    // An empty delimiter would be found at the same place forever, so the whole line is returned
    // as one part. Otherwise empty parts are kept: "a|b||c" with "|" gives four.
    if (d.empty()) return {linha};
    std::size_t i = 0;
    for (;;) {
        const auto p = linha.find(d, i);
        r.push_back(linha.substr(i, p == std::string::npos ? std::string::npos : p - i));
        if (p == std::string::npos) break;
        i = p + d.size();
    }
    return r;
}

std::string textoLote(const TStringList& linhas) {
    std::string t;
    for (const std::string& l : linhas) t += l + "\r\n";
    return t;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Entry point, modes and status

void TF_eDoc::gerenciarNFSe(int id_nota_fiscal) {
    // Shows one note on this tab alone. The note is loaded first, because its company decides
    // which parameters and which panels the form gets; ShowModal comes last, so a note that is not
    // found ends with the warning and the form is not shown.
    for (ui::TabSheet* t : PageControl1->Pages()) t->TabVisible = t == TabSheetNFSe;
    PageControl1->SetActivePage(TabSheetNFSe);
    btnExportaRomaneioExcel->SetVisible(false);
    btnComprovante->SetVisible(false);

    Q_NFSe.Close();
    Q_NFSe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(static_cast<long long>(id_nota_fiscal)));
    Q_NFSe.Open();
    Panel4->SetVisible(true);
    if (Q_NFSe.IsEmpty()) {
        aviso("Nenhum documento eletrônico (Próprio) a ser gerenciado");
        return;
    }
    // The parameters are those of the company on the note's row. The server client must receive
    // them before the certificate check and the contingency reasons, which are read from the
    // client's parameters.
    const data::Variant empresa = Q_NFSe.FieldByName("CODIGO_EMPRESA").Value();
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    Q_Parametros.Open();
    Q_ParametrosVendas.Close();
    Q_ParametrosVendas.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    Q_ParametrosVendas.Open();
    cliente().setarParametrosEDoc(empresa.IsNull() ? 0 : empresa.AsFloat());
    VerificaVencimentoCertificado("nfse");
    carregarMotivosContingencia(cliente().parametros().edoc_motivos_contingencia);

    // A missing parameter row, a null or a value other than 1 all count as a company without NF-e:
    // Panel1 is hidden, the print panel takes its place, and the form shrinks by Panel1's height.
    const db::Value utiliza = db::database("Data_Base").scalar(
        "SELECT UTILIZA_NFE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :E", {{"E", data::ToDbValue(empresa)}});
    if (utiliza.isNull() || utiliza.asInt() != 1) {
        Panel1->SetVisible(false);
        Pnl_Impressao->SetVisible(true);
        Height = 607 - Panel1->Height;
        BtnCancelaFormulario->SetEnabled(false);
    } else {
        Panel1->SetVisible(true);
        Pnl_Impressao->SetVisible(false);
        Height = 600;
    }
    ShowModal();
}

void TF_eDoc::carregarModosNFSe() {
    comboModo->Items = {"Normal"};
    comboModo->SetItemIndex(0);
}

// Asks no server: the tab shows fixed values. The refresh button doubles as a guard, for it is
// disabled here and not enabled again by this method, so a further call returns at once while it
// stays disabled. The timer is stopped too.
void TF_eDoc::exibirStatusNFSe() {
    if (!btnAtualizaStatus->Enabled()) return;
    try {
        btnAtualizaStatus->SetEnabled(false);
        pnlStatusComunicacaoManager->SetVisible(false);
        lblAmbiente->SetCaption("Produção");
        // An empty list has no item 0, so -1 selects nothing.
        comboModo->SetItemIndex(comboModo->Items.empty() ? -1 : 0);
        comboModo->SetEnabled(false);
        GroupBoxMotivoContingencia->SetVisible(false);
        lblSefaz->SetCaption("-");
        lblScan->SetCaption("-");
        TimerAtualizaStatus->SetEnabled(false);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(e.what());
    }
}

// Turns the grid's marks into key 1 of the KORVA.CLAUSULA_IN list and reopens both selection
// queries. The list is cleared first, or notes of an earlier selection would stay in it.
data::Query& TF_eDoc::selecionarNFSe() {
    shell::LimpaClausulaIn(1);
    int sel = -1, id = -1;
    for (std::size_t c = 0; c < cxGridNFSe->Columns.size(); ++c) {
        // Columns are found by field name, so their order in the grid does not matter.
        const std::string campo = maiusculas(cxGridNFSe->Columns[c].FieldName);
        if (campo == "SEL") sel = int(c);
        if (campo == "ID_NOTA_FISCAL") id = int(c);
    }
    if (sel >= 0 && id >= 0 && Q_NFSe.Active()) {
        // Only rows currently shown are read, and only those whose mark is the text "1".
        for (int r : cxGridNFSe->ShownRows()) {
            if (cxGridNFSe->CellText(r, sel) != "1") continue;
            const std::string t = cxGridNFSe->CellText(r, id);
            if (!t.empty()) shell::InsereClausulaIn(1, data::Variant(std::stod(t)));
        }
    }
    // Opened after the marks are written. The facades work on Q_NFeSelecionada, the form's own
    // query, so the returned reference shows other rows after the next call.
    Q_NFeSelecionada.Close();
    Q_NFeSelecionada.Open();
    Q_NFeSelecionada.First();
    Q_NFSeSelecionada.Close();
    Q_NFSeSelecionada.Open();
    return Q_NFeSelecionada;
}

// ---------------------------------------------------------------------------------------------------
// RPS text

void TF_eDoc::gerarNFSe(TNFe& rNFe) {
    // Writes one RPS as TX2 lines. In the generic layout everything lies between INCLUIRRPS and
    // SALVARRPS; for Birigui the instalments, services and e-mail follow after SALVARRPS. The city
    // is compared trimmed and in capitals, so " Birigui " matches as well.
    const bool birigui = maiusculas(apara(cliente().parametros().cidade)) == "BIRIGUI";
    rNFe.NFe = {"INCLUIRRPS"};
    const data::Variant id(static_cast<long long>(rNFe.id_nota));
    // Read before the tags, because the print data is a parameter of the tags query.
    Q_DadosImpressaoNFSe.Close();
    Q_DadosImpressaoNFSe.ParamByName("ID_NOTA_FISCAL").SetValue(id);
    Q_DadosImpressaoNFSe.Open();
    const bool semDados = Q_DadosImpressaoNFSe.IsEmpty() || Q_DadosImpressaoNFSe.FieldByName("DADOSIMPRESSAO").IsNull();
    const std::string dados = semDados ? "" : Q_DadosImpressaoNFSe.FieldByName("DADOSIMPRESSAO").AsString();
    Q_DadosImpressaoNFSe.Close();

    data::Query& tags = birigui ? Q_TagsNFSeBirigui : Q_TagsNFSe;
    tags.Close();
    tags.ParamByName("ID_NOTA_FISCAL").SetValue(id);
    // A note without titles has no print data; the generic query then gets a single space, the
    // Birigui one an empty text.
    tags.ParamByName("DADOS_IMPRESSAO").SetAsString(semDados && !birigui ? " " : dados);
    tags.Open();
    if (!tags.IsEmpty()) tx2::adicionarTagsTX2(rNFe.NFe, tags);
    tags.Close();
    incluirImpressoraTX2(rNFe);
    if (!birigui) {
        tx2::incluirEmailNFSe(rNFe);
        rNFe.NFe.push_back("SALVARRPS");
    } else {
        rNFe.NFe.push_back("SALVARRPS");
        Q_FaturaNFSe.Close();
        Q_FaturaNFSe.ParamByName("ID_NOTA_FISCAL").SetValue(id);
        Q_FaturaNFSe.Open();
        // CONT is the same on each row, so the first row is enough. A note with one title gets no
        // instalment block, a note with three gets three.
        if (!Q_FaturaNFSe.IsEmpty() && Q_FaturaNFSe.FieldByName("CONT").AsInteger() > 1) {
            for (Q_FaturaNFSe.First(); !Q_FaturaNFSe.Eof(); Q_FaturaNFSe.Next()) {
                rNFe.NFe.push_back("INCLUIRFATURA");
                rNFe.NFe.push_back(tx2::linhaTX2("NumFatura", Q_FaturaNFSe.FieldByName("NUMERO_TITULO").AsString()));
                rNFe.NFe.push_back(
                    tx2::linhaTX2("VencimentoFatura", Q_FaturaNFSe.FieldByName("DATA_VENCIMENTO").AsString()));
                rNFe.NFe.push_back(tx2::linhaTX2("ValorFatura", Q_FaturaNFSe.FieldByName("VALOR").AsString()));
                rNFe.NFe.push_back("SALVARFATURA");
            }
        }
        Q_FaturaNFSe.Close();
        Q_ItensNFSeBirigui.Close();
        Q_ItensNFSeBirigui.ParamByName("ID_NOTA_FISCAL").SetValue(id);
        Q_ItensNFSeBirigui.Open();
        for (Q_ItensNFSeBirigui.First(); !Q_ItensNFSeBirigui.Eof(); Q_ItensNFSeBirigui.Next()) {
            rNFe.NFe.push_back("INCLUIRSERVICO");
            tx2::adicionarTagsTX2(rNFe.NFe, Q_ItensNFSeBirigui);
            rNFe.NFe.push_back("SALVARSERVICO");
        }
        Q_ItensNFSeBirigui.Close();
        tx2::incluirEmailNFSe(rNFe);
    }
    // Stored last, when the text is complete.
    gravarTX2NFe(rNFe);
}

// ---------------------------------------------------------------------------------------------------
// Sending

void TF_eDoc::enviarNFSeFacade(data::Query& Q) {
    // Failures of single reply lines are dealt with inside enviarLoteNFSe. What reaches the catch
    // below stopped the whole batch, such as an error while building or posting it, and then
    // neither the bank-slip step nor the remarking runs.
    if (!verificarSelecaoNFe("E")) return;
    try {
        if (Q.Active() && !Q.IsEmpty()) exibirStatusNFSe();
        RichProgresso->Clear();
        enviarLoteNFSe(Q);
        exibirLog("", corLogPreto);
        // The step is optional. The batch loop left the cursor at the end, so it is moved back
        // before the step reads the notes.
        if (nfse::passosNFSe().processarBoletosAposEnvio) {
            Q.First();
            nfse::passosNFSe().processarBoletosAposEnvio(*this, Q);
        }
        remarcarSelecao(Q);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        // An abort was already explained to the user, so it passes on without a red line.
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
}

// All notes go out in one request, and the reply is then worked through line by line. The header
// lines must stand before the first RPS.
void TF_eDoc::enviarLoteNFSe(data::Query& Q) {
    const server::ParametrosEDoc& p = cliente().parametros();
    const std::string& d = cliente().delimitador();
    exibirLog("Montando lote de envio NFSe...", corLogPreto);
    TStringList lote{"formato=tx2"};
    if (maiusculas(apara(p.cidade)) != "BIRIGUI") lote.push_back("padrao=TecnoNFSe");
    lote.push_back("nomecidade=" + p.cidade);
    // The batch's notes by their integration id (the note's id), for the reply lines.
    std::map<std::string, std::string> numeroPorId;
    std::string ultimoNumero;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        const double id = Q.FieldByName("ID_NOTA_FISCAL").AsFloat();
        // Set before the text is built and sent, so a note whose reply gets lost stays in
        // processing and does not look unsent.
        setarSituacaoNFeProcessamento(id);
        atualizarNumeracaoNFe(Q);
        TNFe n;
        n.id_nota = std::int32_t(id);
        gerarNFSe(n);
        lote.insert(lote.end(), n.NFe.begin(), n.NFe.end());
        ultimoNumero = numeroTexto(Q.FieldByName("NUMERO_DOCUMENTO"));
        // The key is the note's id as text: note 1500 with number 87 is stored as "1500" to "87".
        numeroPorId[numeroTexto(id)] = ultimoNumero;
        exibirLog("NFSe " + ultimoNumero + " adicionada ao lote.", corLogPreto);
    }
    exibirLog("Enviando Lote...aguardando retorno...", corLogPreto);
    // A failure of the call itself leaves the method, as no line has a result yet.
    const std::string resposta = cliente().chamar(server::endpoint("nfse.envia"), {{"arquivo", textoLote(lote)}});
    for (const std::string& linha : linhasDe(resposta)) {
        bool fim = false;
        // One try for each line: a line that fails gives a red line, and the next one is still
        // read.
        try {
            std::string retorno = linha;
            // The server already has this RPS. The case must be caught before validaException sees
            // the line; the stored record is fetched and then handled like a normal reply.
            if (maiusculas(linha).find("ESPDMANNFSEJAEXISTE") != std::string::npos) {
                consultarNFSeExistente(linha, retorno);
            } else {
                // The handle is the first field: with "|" as delimiter, "987|1500" gives "987".
                // Without a delimiter in the line, the whole line is the handle.
                const std::string handle = apara(d.empty() ? linha : linha.substr(0, linha.find(d)));
                if (handle.empty()) {
                    // An empty first field ends the reading of the reply; the loop is left after
                    // the try.
                    fim = true;
                } else {
                    server::validaException(linha, d);
                    // The note of this line by its integration id: the server's record of the handle
                    // names it; else a field of the line itself; else the batch's last note.
                    std::string numero;
                    std::string porHandle;
                    consultarNFSePorHandle(handle, porHandle);
                    // An error in this reply is tolerated, because the lookup just helps to find
                    // the number and two fallbacks follow.
                    if (!server::validaExceptionSemRetornarExcecao(porHandle)) {
                        TRetornoManager r;
                        lerRetornoNFSe(porHandle, r);
                        // For NFS-e the record's chaveAcesso carries the integration id, the same
                        // text used as the key when the batch was built.
                        const auto i = numeroPorId.find(apara(r.chaveAcesso));
                        if (i != numeroPorId.end()) numero = i->second;
                    }
                    if (numero.empty())
                        for (const std::string& campo : partes(linha, d))
                            if (auto i = numeroPorId.find(apara(campo)); i != numeroPorId.end()) {
                                numero = i->second;
                                break;
                            }
                    if (numero.empty()) numero = ultimoNumero;
                    {
                        // The inner block destroys the dialog before the server is called. The
                        // number is only put in front of the user; the dialog's result is not read
                        // here.
                        ui::Freed<dialogs::TF_eDocSetaChaveNFSe> chave(
                            ui::createForm<dialogs::TF_eDocSetaChaveNFSe>(this));
                        chave->edNFSe->SetText(numero);
                        chave->ShowModal();
                    }
                    cliente().postForm("/ManagerAPIWeb/nfse/resolve", {{"NomeCidade", "BiriguiSP"}, {"Handle", handle}});
                    // Read again after the resolve request, so the state handled below is the one
                    // the server holds now.
                    consultarNFSePorHandle(handle, retorno);
                }
            }
            if (!fim) {
                server::validaException(retorno, d);
                TRetornoManager r;
                lerRetornoNFSe(retorno, r);
                // The note's state is stored first and shown afterwards, so an error while storing
                // does not leave a success line in the log.
                tratarRetornoNFSe(r);
                exibirRetornoDocumento(r, "NFS-e");
            }
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            exibirLog(e.what(), corLogVermelho);
            remarcarSelecao(Q);
        }
        if (fim) break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Consults

void TF_eDoc::consultarNFSePorHandle(const std::string& handle, std::string& retorno) {
    // The fields are requested in the order of kCampos, and lerRetornoNFSe assigns them by the
    // same list. Changing the list changes both sides together.
    retorno = cliente().get(std::string("/ManagerAPIWeb/nfse/consulta?Campos=") + kCampos +
                            "&visao=TspdNFSe&Filtro=handle=" + net::urlEncode(handle));
}

void TF_eDoc::consultarNFSePorIntegracao(const std::string& id, std::string& retorno) {
    retorno = cliente().get(std::string("/ManagerAPIWeb/nfse/consulta?Campos=") + kCampos +
                            "&visao=TspdNFSe&Filtro=idintegracao=" + net::urlEncode(id));
}

// Number and series are trimmed and encoded one by one; the "+and+" between the conditions stays
// outside the encoding, as its plus signs stand for spaces in the URL.
void TF_eDoc::consultarNFSePorRps(const std::string& cnpj, const std::string& nrps, std::string& retorno,
                                  const std::string& serie) {
    retorno = cliente().get(std::string("/ManagerAPIWeb/nfse/consulta?Campos=") + kCampos +
                            "&Visao=TspdNFSe&Filtro=cnpj=" + net::urlEncode(cnpj) + "+and+nrps=" +
                            net::urlEncode(apara(nrps)) + "+and+serie=" + net::urlEncode(apara(serie)));
}

// Takes the number and series from the message itself: "rps(45)" and "série(1)" lead to a consult
// for nrps 45 and serie 1 under the company's CNPJ.
void TF_eDoc::consultarNFSeExistente(const std::string& linha, std::string& retorno) {
    const std::string nrps = entre(linha, "rps(");
    const std::string serie = entre(linha, "série(");
    consultarNFSePorRps(cliente().parametros().cnpj, nrps, retorno, serie);
}

// Only the handle is requested and at most one record, so the trimmed reply is the handle itself.
void TF_eDoc::buscarHandleNFSe(std::string& handle, double id) {
    const std::string cnpj = cliente().parametros().cnpj;
    const std::string r = cliente().get("/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=" +
                                        net::urlEncode(cnpj) + "+and+idintegracao=" + numeroTexto(id));
    // Tested before validaException, so a missing note gives a message with its CNPJ and id.
    if (!nfseLocalizada(r))
        throw ui::Error("NFSe não encontrada no Manager e-Doc! CNPJ " + cnpj + "Código Integração: " + numeroTexto(id));
    server::validaException(r, cliente().delimitador());
    handle = apara(r);
}

bool TF_eDoc::nfseLocalizada(const std::string& retorno) {
    return maiusculas(retorno).find("NENHUM") == std::string::npos;
}

// Besides reading the fields, it sets the two values that tratarRetornoNFSe works with: the note's
// id and a one-letter situation.
void TF_eDoc::lerRetornoNFSe(const std::string& retorno, TRetornoManager& r) {
    const server::LeituraRetorno leitura(cliente().delimitador(),
                                         server::camposDaConsulta(std::string("?Campos=") + kCampos), server::Aba::NFSe);
    server::lerRetornoManager(retorno, 0, leitura, r);
    const std::string chave = apara(r.chaveAcesso);
    if (!chave.empty()) {
        try {
            std::size_t usados = 0;
            const long long v = std::stoll(chave, &usados);
            // The whole text must be a number: "1500" becomes document 1500, while in "1500A" only
            // four of five characters are used and the id is not taken.
            if (usados == chave.size()) r.id_documento = double(v);
        } catch (const std::exception&) {
            // Not an integration id: the record keeps no document.
        }
    }
    const std::string s = maiusculas(r.situacao);
    // The server keeps a registered or pending RPS that the town hall has not accepted: the note goes
    // back to typing.
    if (s == "REGISTRADA" || s == "PENDENTE") r.situacao = "D";
    // Keeps the log line from lacking a text when the server sends no reason.
    if (r.descricaoRetorno.empty()) r.descricaoRetorno = r.descricaoSituacao;
}

// A situation other than these five letters changes nothing on the note.
void TF_eDoc::tratarRetornoNFSe(const TRetornoManager& r) {
    const double id = r.id_documento;
    if (r.situacao == "A") {
        setarSituacaoNFeAutorizada(r);
    } else if (r.situacao == "G") {
        setarSituacaoNFeDenegada(id);
    } else if (r.situacao == "C") {
        setarSituacaoNFeCancelada(id, r.chaveAcesso, r.protocoloCancelamento, r.dataCancelamento);
    } else if (r.situacao == "P") {
        setarSituacaoNFeProcessamento(id);
    } else if (r.situacao == "D") {
        // Discarded on the server first. If that fails, descartarNFSe throws and the note does not
        // go back to typing while the server still holds its old RPS.
        descartarNFSe(id);
        setarSituacaoNFeDigitacao(id);
    }
}

// ---------------------------------------------------------------------------------------------------
// Resolving and discarding

void TF_eDoc::resolverNFSeFacade(data::Query& Q) {
    // Runs like the send, but consults the server instead of posting a batch, and has no bank-slip
    // step.
    if (!verificarSelecaoNFe("R")) return;
    try {
        if (Q.Active() && !Q.IsEmpty()) exibirStatusNFSe();
        RichProgresso->Clear();
        resolverNFSe(Q);
        exibirLog("", corLogPreto);
        remarcarSelecao(Q);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        exibirLog(e.what(), corLogVermelho);
    }
}

void TF_eDoc::resolverNFSe(data::Query& Q) {
    const std::string& d = cliente().delimitador();
    exibirLog("Resolvendo...", corLogPreto);
    // The rows are copied first, so the loop does not depend on the cursor of Q, which
    // remarcarSelecao also receives along the way.
    std::vector<std::pair<double, std::pair<std::string, std::string>>> linhas;
    for (Q.First(); !Q.Eof(); Q.Next())
        linhas.push_back({Q.FieldByName("ID_NOTA_FISCAL").AsFloat(),
                          {numeroTexto(Q.FieldByName("NUMERO_DOCUMENTO")), numeroTexto(Q.FieldByName("SERIE"))}});
    for (const auto& [id, ns] : linhas) {
        const auto& [numero, serie] = ns;
        try {
            exibirLog("NFSe " + numero, corLogPreto);
            exibirLog("Consultando primeira tentativa...", corLogPreto);
            std::string retorno;
            // First attempt by the note's id, the integration id the RPS was sent with.
            consultarNFSePorIntegracao(numeroTexto(id), retorno);
            server::validaException(retorno, d);
            if (!nfseLocalizada(retorno)) {
                exibirLog("  NFSe não localizada...", corLogPreto);
                exibirLog("Consultando segunda tentativa......", corLogPreto);
                // The second attempt uses what identifies the RPS itself: CNPJ, number and series.
                // It overwrites the first reply, so the test below judges the latest answer.
                consultarNFSePorRps(cliente().parametros().cnpj, numero, retorno, serie);
                server::validaException(retorno, d);
            }
            if (nfseLocalizada(retorno)) {
                exibirLog("Resolvendo NFSe...", corLogPreto);
                TRetornoManager r;
                lerRetornoNFSe(retorno, r);
                tratarRetornoNFSe(r);
                exibirRetornoDocumento(r, "NFS-e");
            } else {
                // Neither attempt found it, so there is nothing to discard on the server and the
                // note can simply return to typing.
                setarSituacaoNFeDigitacao(id);
                exibirLog("  NFSe não localizada, envie-a novamente...", corLogPreto);
            }
        } catch (const ui::AgentFailure&) {
            throw;
        } catch (const std::exception& e) {
            // Reported for this note alone; the loop goes on with the others.
            exibirLog(e.what(), corLogVermelho);
            remarcarSelecao(Q);
        }
    }
}

// Every ordinary failure, including a handle that is not found, leaves as one ui::Error with a
// common prefix. The throw matters: it stops tratarRetornoNFSe before the note changes state.
void TF_eDoc::descartarNFSe(double id) {
    try {
        std::string handle;
        buscarHandleNFSe(handle, id);
        const std::string r = cliente().postForm("/ManagerAPIWeb/nfse/descarta", {{"NomeCidade", "Birigui"}, {"handle", handle}});
        // The discard counts as done only when the reply's text carries no error.
        server::validaException(r, cliente().delimitador());
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw ui::Error(std::string("Problemas ao descartar NFse do Manager e-Doc!") + e.what());
    }
}

}  // namespace edoc::manager
