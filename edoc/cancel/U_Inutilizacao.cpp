/*
 * Voids ranges of document numbers on the document server and stores each accepted range with its
 * protocol. InutilizacaoBase holds what the two forms share: field checks, the HTTP post, reply
 * parsing and the transactional save. A run goes from inutiliza to EnviaInutilizacao, which hands
 * enviaEGrava one lambda that posts and one that stores. The accepted reply is kept in a map
 * between the two, so a failed save can be repeated without a second post. That map, the NFS-e
 * switch, the last results and the HTTP options are statics and outlive the form objects.
 */
#include "edoc/cancel/U_Inutilizacao.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "edoc/server/DocServerClient.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "shell/Caracteres.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace edoc::cancel {

namespace {

// The NFS-e switch survives between uses of the NF-e form; the caller sets it before each use.
double& tipoNFSe() {
    static double t = 0;
    return t;
}
// The last protocol and reply text are kept per form, so a CT-e voiding does not overwrite what
// the NF-e form's ultima() returns.
UltimaInutilizacao& ultimaEDoc() {
    static UltimaInutilizacao u;
    return u;
}
UltimaInutilizacao& ultimaCTe() {
    static UltimaInutilizacao u;
    return u;
}
// No value means no override was set, and opcoesHttp then builds its own defaults.
std::optional<net::HttpOptions>& opcoes() {
    static std::optional<net::HttpOptions> o;
    return o;
}
// The server's accepted replies whose rows are not stored yet, by the range they voided.
std::map<std::string, std::string>& aceitasNaoGravadas() {
    // The key is the text EnviaInutilizacao builds and the value is the raw reply. Entries live in
    // memory only, so they are gone when the process ends; gravaAceita erases one once its row is
    // committed.
    static std::map<std::string, std::string> m;
    return m;
}

const char* const kErroEnvio = "Problemas ao inutilizar faixa de numeração!\r";

std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// Removes everything up to and including the first comma.
std::string aposVirgula(const std::string& s) {
    // "a,b,c" gives "b,c"; a text without a comma comes back whole.
    const auto p = s.find(',');
    return p == std::string::npos ? s : s.substr(p + 1);
}

ui::GridColumn coluna(const std::string& caption, const std::string& campo, int largura) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.Width = largura;
    c.ReadOnly = true;
    c.Options.Editing = false;
    return c;
}

// Carries a text meant for the user: enviaEGrava catches it as a std::exception and shows it below
// kErroEnvio.
struct FalhaEnvio : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

// -- shared ------------------------------------------------------------------------------------------

void InutilizacaoBase::defineOpcoesHttp(std::optional<net::HttpOptions> o) { opcoes() = std::move(o); }

net::HttpOptions InutilizacaoBase::opcoesHttp() {
    if (opcoes()) return *opcoes();
    net::HttpOptions o;
    o.connectTimeoutMs = 15000;
    o.timeoutMs = 60000;
    return o;
}

// A reply is accepted when it contains "|102|" and neither "EXCEPTION" nor, in any letter case,
// "REJEICAO". Anything else throws, which keeps a refused reply out of the map of accepted ones.
void InutilizacaoBase::validaException(const std::string& retorno) {
    std::string alto = retorno;
    std::transform(alto.begin(), alto.end(), alto.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const bool aceita = retorno.find("|102|") != std::string::npos && retorno.find("EXCEPTION") == std::string::npos &&
                        alto.find("REJEICAO") == std::string::npos;
    if (aceita) return;
    // The first two comma-separated parts are dropped from the message: "EXCEPTION,x,motivo" shows
    // "motivo".
    throw FalhaEnvio(aposVirgula(aposVirgula(retorno)));
}

// Splits a reply into the protocol, which is its first word, and the text after the first skipTo
// in the remainder. "123|102|a,Faixa ok" becomes "123 102 a,Faixa ok": the protocol is "123", and
// the text is "Faixa ok" with ',' but "a,Faixa ok" with ' '. A reply of one word is all protocol,
// and without skipTo the text stays empty.
UltimaInutilizacao InutilizacaoBase::separaRetorno(const std::string& retorno, char skipTo) {
    std::string r = apara(retorno);
    std::replace(r.begin(), r.end(), '|', ' ');
    std::replace(r.begin(), r.end(), ';', ' ');
    UltimaInutilizacao u;
    const auto b = r.find(' ');
    u.protocolo = r.substr(0, b);
    if (b == std::string::npos) return u;
    const std::string resto = r.substr(b + 1);
    const auto s = resto.find(skipTo);
    u.retorno = s == std::string::npos ? std::string() : resto.substr(s + 1);
    return u;
}

// The values go into the cookie unencoded, where '&' would start another field, ';' would end the
// cookie and a line break would end the header. A value holding one of these is therefore refused.
// The message names the parameter but not its value, so a password is not displayed.
std::string InutilizacaoBase::cookie(const std::string& cnpj, const std::string& grupo, const std::string& usuario,
                                     const std::string& senha) {
    const std::pair<const char*, const std::string*> valores[] = {
        {"cnpj", &cnpj}, {"edoc_grupo", &grupo}, {"edoc_usuario", &usuario}, {"edoc_senha", &senha}};
    for (const auto& [nome, valor] : valores)
        if (valor->find_first_of("\r\n;&") != std::string::npos)
            throw FalhaEnvio(std::string("O parâmetro ") + nome +
                             " do eDoc contém caractere não permitido (quebra de linha, \";\" ou \"&\")!");
    return "ManagerAPIWeb=cnpj=" + cnpj + "&grupo=" + grupo + "&usuario=" + usuario + "&senha=" + senha + ";";
}

InutilizacaoBase::InutilizacaoBase(ui::Component* owner, std::string className)
    : TF_DetailGrid5(owner, std::move(className)) {
    // Rows are opened by the forms themselves, so the New button and menu item are hidden. The
    // save button becomes the voiding button; each derived constructor attaches its own inutiliza
    // to it.
    B_Novo->SetVisible(false);
    Novo1->Visible = false;
    B_Grava->SetCaption("&Inutilizar");
    B_Grava->Hint = "Inutiliza faixa de numeração";
    DS_Historico.SetDataSet(&Q_Historico);
    grdHistorico = ui::make<ui::DBGrid>(this, "cxGrid1DBTableView1", this);
    grdHistorico->SetDataSource(&DS_Historico);
    // Columns bind by field name, so the history queries in both abreHistorico and atualizaGrid
    // must return these names.
    grdHistorico->Columns.push_back(coluna("Série", "SERIE", 50));
    grdHistorico->Columns.push_back(coluna("Faixa Inicial", "NUMERO_INICIAL", 80));
    grdHistorico->Columns.push_back(coluna("Faixa Final", "NUMERO_FINAL", 80));
    grdHistorico->Columns.push_back(coluna("Motivo", "MOTIVO", 250));
    grdHistorico->Columns.push_back(coluna("Data", "DATA_CRIACAO", 120));
    grdHistorico->Columns.push_back(coluna("Protocolo", "NUMERO_PROTOCOLO", 120));
    grdHistorico->Columns.push_back(coluna("Usuário", "USUARIO_CRIACAO", 90));
    OnClose = [this](ui::Component* s, ui::CloseAction& a) { FormClose(s, a); };
}

// Drops a range that was typed but not stored: first the row still being edited, then the cached
// changes. The null test covers a form on which montaCampos has not run.
void InutilizacaoBase::FormClose(ui::Component*, ui::CloseAction&) {
    if (!Q_Edicao || !Q_Edicao->Active()) return;
    const data::DataSetState st = Q_Edicao->State();
    if (st == data::DataSetState::Insert || st == data::DataSetState::Edit) Q_Edicao->Cancel();
    Q_Edicao->CancelUpdates();
}

// Ties the derived form's query to the shared editors; everything in the base that uses Q_Edicao
// depends on this call. With CachedUpdates on, Post only keeps the row in memory and ApplyUpdates
// runs the InsertSQL of UPD_Edicao, which lets gravaAceita do the insert inside its own
// transaction.
void InutilizacaoBase::montaCampos(data::Query& edicao) {
    Q_Edicao = &edicao;
    MainTable = &edicao;
    edicao.CachedUpdates = true;
    edicao.UpdateObject = &UPD_Edicao;
    DS_Edicao.SetDataSet(&edicao);
    auto edit = [this](const char* nome, const char* campo) {
        auto* e = ui::make<ui::DBEdit>(this, nome, this);
        e->SetDataSource(&DS_Edicao);
        e->SetDataField(campo);
        return e;
    };
    edtSerie = edit("edtSerie", "SERIE");
    edtFaixaInicial = edit("edtFaixaInicial", "NUMERO_INICIAL");
    edtFaixaFinal = edit("edtFaixaFinal", "NUMERO_FINAL");
    edtMotivo = edit("edtMotivo", "MOTIVO");
    // Matches the SUBSTR(MOTIVO, 1, 60) of both edit queries; change them together.
    edtMotivo->MaxLength = 60;
    FirstTabField = edtSerie;
}

// Null reads as an empty text and blanks are trimmed. The result goes into both the request and
// the range key, so " 10" and "10" name the same range.
std::string InutilizacaoBase::campo(const char* nome) const {
    data::Field& f = Q_Edicao->FieldByName(nome);
    return f.IsNull() ? std::string() : apara(f.AsString());
}

// Reports the first problem found and returns false, leaving the row open for correction. It reads
// the dataset and not the editors, so UpdateRecord must have run before it. The NF-e form passes
// exigeEmitente as false, which skips the carrier test.
bool InutilizacaoBase::confereFaixa(bool exigeEmitente, bool temEmitente) {
    auto erro = [](const char* t, ui::DialogKind k = ui::mtError) {
        ui::MessageDlg(t, k, {ui::mbOK});
        return false;
    };
    if (campo("NUMERO_INICIAL").empty()) return erro("O Campo faixa inicial deve ser preenchido!");
    if (campo("NUMERO_FINAL").empty()) return erro("O Campo faixa final deve ser preenchido!");
    if (campo("SERIE").empty()) return erro("O Campo Série deve ser preenchido!");
    if (exigeEmitente && !temEmitente) return erro("O Emitente deve ser preenchido!");
    // Compared as numbers, since as text "9" would sort after "10". Equal ends pass, so a single
    // number is voided as 10 to 10.
    if (Q_Edicao->FieldByName("NUMERO_FINAL").AsFloat() < Q_Edicao->FieldByName("NUMERO_INICIAL").AsFloat())
        return erro("O campo faixa inicial não pode ser maior que o campo faixa final!", ui::mtWarning);
    const data::Field& m = Q_Edicao->FieldByName("MOTIVO");
    // The limit is in characters as contaCaracteres counts them: 14 are refused and 15 pass.
    if (shell::contaCaracteres(m.IsNull() ? std::string() : m.AsString()) < 15)
        return erro("O Campo motivo deve ser preenchido e ter mais de 15 caracteres!");
    return true;
}

// An exception from here leaves enviaEGravaFaixa before it keeps a reply, so the next attempt
// posts the range again.
std::string InutilizacaoBase::posta(const std::string& url, const std::string& cookieValor, const std::string& corpo) {
    net::HttpClient http(opcoesHttp());
    http.setCookies(cookieValor);
    const net::HttpResponse r = http.post(url, corpo, "application/x-www-form-urlencoded");
    r.expectSuccess();
    return r.body;
}

// Stores the open row with the server's protocol in one transaction. Post must come before
// ApplyUpdates, because it moves the edited row into the cache that ApplyUpdates writes. On
// failure the transaction is rolled back and the exception goes on to enviaEGravaFaixa, which
// tells the user that the range is already voided.
void InutilizacaoBase::gravaAceita(const UltimaInutilizacao& u) {
    Q_Edicao->FieldByName("NUMERO_PROTOCOLO").SetAsString(u.protocolo);
    db::Session& banco = Q_Edicao->Session();
    try {
        if (!banco.inTransaction()) banco.startTransaction();
        Q_Edicao->Post();
        Q_Edicao->ApplyUpdates();
        banco.commit();
        // Erased right after the commit and not earlier: a failed insert must leave the reply for
        // the next attempt. The missing entry also tells enviaEGravaFaixa that a later error, say
        // in CommitUpdates, came when the row was already stored.
        aceitasNaoGravadas().erase(faixaEmGravacao_);
        Q_Edicao->CommitUpdates();
    } catch (...) {
        // The test is needed because the failure may come before the transaction starts or after
        // the commit has ended it.
        if (banco.inTransaction()) banco.rollback();
        throw;
    }
    ui::MessageDlg(u.retorno, ui::mtInformation, {ui::mbOK});
}

// Ends a run at the user: a failure in sending or storing becomes a message box, so the button's
// handler returns normally and the form keeps the typed range. AgentFailure is caught first and
// passed on, so it does not turn into a message.
void InutilizacaoBase::enviaEGrava(const std::string& faixa, const std::function<std::string()>& envia,
                                   const std::function<void(const std::string&)>& grava, char skipTo) {
    try {
        enviaEGravaFaixa(faixa, envia, grava, skipTo);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(kErroEnvio + std::string(e.what()), ui::mtError, {ui::mbOK});
    }
}

// Posts the range unless an accepted reply for the same key is still waiting, then stores it. Say
// 100 to 110 is accepted but the insert fails: the entry stays, and pressing the button again with
// the same values runs only grava, with the first protocol. A different series or range gives
// another key and is posted as new.
void InutilizacaoBase::enviaEGravaFaixa(const std::string& faixa, const std::function<std::string()>& envia,
                                        const std::function<void(const std::string&)>& grava, char skipTo) {
    auto& guardadas = aceitasNaoGravadas();
    const auto it = guardadas.find(faixa);
    std::string retorno;
    if (it != guardadas.end()) {
        retorno = it->second;
    } else {
        retorno = envia();
        // Must precede the assignment to the map: a refused reply kept there would be stored as a
        // voiding on the next attempt.
        validaException(retorno);
        // The server refuses a range voided twice: its reply is kept until the row holds its protocol.
        guardadas[faixa] = retorno;
    }
    // Tells gravaAceita, which is reached through the grava callback without the key, which entry
    // to erase.
    faixaEmGravacao_ = faixa;
    try {
        grava(retorno);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        if (!guardadas.count(faixa)) throw;  // stored: what failed came after
        // The entry is still in the map, so the row was not committed; the user gets the cause
        // together with the protocol already granted.
        throw FalhaEnvio(std::string(e.what()) + "\rA faixa já foi inutilizada no servidor (protocolo " +
                         separaRetorno(retorno, skipTo).protocolo +
                         "): Inutilizar novamente grava a faixa com esse protocolo, sem reenviá-la.");
    }
}

// -- NF-e and NFS-e ----------------------------------------------------------------------------------

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(ui::Component* owner) : InutilizacaoBase(owner, "TF_Inutilizacao_eDoc") {
    SetName("F_Inutilizacao_eDoc");
    SetCaption("Inutilização");
    // The id -1 is there to match no stored row; the query just supplies the fields for a new one.
    Q_inutilizacaoEdoc.SQL().Add(
        "SELECT ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL, DATA_CRIACAO, USUARIO_CRIACAO,"
        " SUBSTR(MOTIVO, 1, 60) MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO"
        " FROM KORVA_MAT.INUTILIZACAO_NFE WHERE ID_INUTILIZACAO_NFE = -1");
    // The database fills in the date and user through SYSDATE and USER, so the dataset's
    // DATA_CRIACAO and USUARIO_CRIACAO are not sent.
    UPD_Edicao.InsertSQL.Add(
        "INSERT INTO KORVA_MAT.INUTILIZACAO_NFE (ID_INUTILIZACAO_NFE, SERIE, NUMERO_INICIAL, NUMERO_FINAL,"
        " DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, INDICADOR_OPERACAO)"
        " VALUES (:ID_INUTILIZACAO_NFE, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER, :MOTIVO,"
        " :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :INDICADOR_OPERACAO)");
    montaCampos(Q_inutilizacaoEdoc);
    // The id is drawn when the row is opened, not when it is saved, so it is already set when
    // InsertSQL binds it.
    Q_inutilizacaoEdoc.AfterInsert = [](data::DataSet& d) {
        d.FieldByName("ID_INUTILIZACAO_NFE").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.sq_inutilizacao_nfe"));
    };
    cmbOperacao = ui::make<ui::ComboBox>(this, "cmbOperacao", this);
    cmbOperacao->Style = ui::ComboStyle::csDropDownList;
    cmbOperacao->Items = {"0 - Entrada", "1 - Saída"};
    cmbOperacao->SetItemIndex(1);
    // Typed keys are swallowed: the operation changes only with the mouse.
    cmbOperacao->OnKeyPress = [](ui::Component*, char& key) { key = 0; };
    grdHistorico->Columns.push_back(coluna("Operação", "INDICADOR_OPERACAO", 70));
    B_Grava->OnClick = [this](ui::Component*) { inutiliza(); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// A nonzero value selects NFS-e in three places: the series filter of the history, the prefix of
// the range key and the server path. Set it before showing the form, as FormShow loads the history
// with it.
void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica) {
    tipoNFSe() = pnota_servico_eletronica;
}

double TF_Inutilizacao_eDoc::tipoInutilizacao() const { return tipoNFSe(); }
const UltimaInutilizacao& TF_Inutilizacao_eDoc::ultima() { return ultimaEDoc(); }
void TF_Inutilizacao_eDoc::setarProtocolo(const std::string& p) { ultimaEDoc().protocolo = p; }
void TF_Inutilizacao_eDoc::setarRetorno(const std::string& r) { ultimaEDoc().retorno = r; }

void TF_Inutilizacao_eDoc::FormShow(ui::Component* sender) {
    TF_DetailGrid5::FormShow(sender);
    abreHistorico();
    abreEdicao();
}

// Lists the current company's ranges that have a protocol, newest first. The SQL is rebuilt on
// each call because the NFS-e switch may have changed; when on, it limits the list to the
// company's NFS-e series. The switch being off adds no series filter.
void TF_Inutilizacao_eDoc::abreHistorico() {
    Q_Historico.Close();
    Q_Historico.SQL().Clear();
    std::string sql =
        "SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO, I.DATA_CRIACAO,"
        " I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO, I.INDICADOR_OPERACAO FROM KORVA_MAT.INUTILIZACAO_NFE I"
        " WHERE I.CODIGO_EMPRESA = :EMPRESA AND I.NUMERO_PROTOCOLO IS NOT NULL";
    if (tipoNFSe() != 0)
        sql += " AND I.SERIE = (SELECT P.SERIE_NFSE FROM KORVA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :EMPRESA)";
    sql += " ORDER BY I.DATA_CRIACAO DESC, I.ID_INUTILIZACAO_NFE DESC";
    Q_Historico.SQL().Add(sql);
    Q_Historico.ParamByName("EMPRESA").SetValue(shell::EmpresaAtual());
    Q_Historico.Open();
}

// Closing and reopening takes the stored row off the form, so the next range starts from the empty
// query.
void TF_Inutilizacao_eDoc::abreEdicao() {
    Q_inutilizacaoEdoc.Close();
    Q_inutilizacaoEdoc.Open();
}

// Asks, moves the editors into the row, checks it and sends it. Errors while preparing the row
// leave as a runtime_error with their own heading. The sending stays outside the try because
// enviaEGrava already reports its failures, and they would otherwise risk a second heading.
void TF_Inutilizacao_eDoc::inutiliza() {
    if (ui::MessageDlg("Deseja realmente Inutilizar essa faixa de numeração?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    std::string ini, fin, serie, motivo, empresa;
    try {
        if (Q_inutilizacaoEdoc.State() == data::DataSetState::Browse) Q_inutilizacaoEdoc.Edit();
        // Text still in an editor reaches the dataset here; without it confereFaixa and campo
        // could read an older value.
        for (ui::DBEdit* e : {edtSerie, edtFaixaInicial, edtFaixaFinal, edtMotivo}) e->UpdateRecord();
        if (!confereFaixa(false, true)) return;
        // The operation is the one chosen when the range is sent.
        Q_inutilizacaoEdoc.FieldByName("INDICADOR_OPERACAO").SetAsFloat(cmbOperacao->ItemIndex() == 0 ? 0 : 1);
        empresa = shell::EmpresaAtual().AsString();
        Q_inutilizacaoEdoc.FieldByName("CODIGO_EMPRESA").SetAsString(empresa);
        ini = campo("NUMERO_INICIAL");
        fin = campo("NUMERO_FINAL");
        serie = campo("SERIE");
        motivo = Q_inutilizacaoEdoc.FieldByName("MOTIVO").AsString();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Problemas ao Inutilizar numeração!\r") + e.what());
    }
    EnviaInutilizacao(ini, fin, empresa, serie, motivo);
}

void TF_Inutilizacao_eDoc::EnviaInutilizacao(const std::string& faixaInicial, const std::string& faixaFinal,
                                             const std::string& empresa, const std::string& serie,
                                             const std::string& motivo) {
    // Company 1, series 2, numbers 100 to 110 give "nfe|1|2|100|110". The prefix keeps equal NF-e
    // and NFS-e ranges apart. Reason and operation are not part of the key.
    const std::string faixa =
        std::string(tipoNFSe() != 0 ? "nfse|" : "nfe|") + empresa + "|" + serie + "|" + faixaInicial + "|" + faixaFinal;
    enviaEGrava(
        faixa,
        [&] {
            db::Session& banco = Q_inutilizacaoEdoc.Session();
            const db::ResultSet p = banco.query(
                "SELECT P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA, KORVA.SO_NUMERO(E.CGC) CNPJ,"
                " TO_CHAR(SYSDATE, 'YY') ANO FROM KORVA_NFE.PARAMETROS P"
                " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA WHERE P.CODIGO_EMPRESA = :EMPRESA",
                {{"EMPRESA", empresa}});
            if (p.empty()) throw FalhaEnvio("Parâmetros não cadastrados para empresa " + empresa + "! Por Favor verifique!");
            // Columns are read by position, so the order of the SELECT matters: host, port, group,
            // user, password, CNPJ, year.
            const auto& l = p.rows.front();
            const std::string grupo = texto(l[2]), cnpj = texto(l[5]);
            // Going through a number drops a leading zero: "05" is sent as "5" and "25" stays
            // "25". A null year becomes "0".
            const std::string ano = std::to_string(std::stoi(texto(l[6]).empty() ? "0" : texto(l[6])));
            const std::string url = server::montaServerURL(texto(l[0]), texto(l[1])) +
                                    (tipoNFSe() != 0 ? "/ManagerAPIWeb/nfse/inutiliza" : "/ManagerAPIWeb/nfe/inutiliza");
            const std::string corpo = net::formEncode({{"Grupo", grupo},
                                                       {"CNPJ", cnpj},
                                                       {"Ano", ano},
                                                       {"Serie", serie},
                                                       {"NFIni", faixaInicial},
                                                       {"NFFin", faixaFinal},
                                                       {"Justificativa", motivo}});
            return posta(url, cookie(cnpj, grupo, texto(l[3]), texto(l[4])), corpo);
        },
        [this](const std::string& retorno) { validaRetornoInutilizacao(retorno); }, ',');
}

// The last result is set before the save, so ultima() has the protocol even when gravaAceita
// throws. The reloads come after it: reopening the edit query earlier would discard the row, and
// after a failure the typed range must remain for another attempt.
void TF_Inutilizacao_eDoc::validaRetornoInutilizacao(const std::string& retorno) {
    const UltimaInutilizacao u = separaRetorno(retorno, ',');
    setarProtocolo(u.protocolo);
    setarRetorno(u.retorno);
    gravaAceita(u);
    abreHistorico();
    abreEdicao();
}

// -- CT-e --------------------------------------------------------------------------------------------

TF_Inutilizacao_CTe::TF_Inutilizacao_CTe(ui::Component* owner) : InutilizacaoBase(owner, "TF_Inutilizacao_CTe") {
    SetName("F_Inutilizacao_CTe");
    SetCaption("Inutilização CTe");
    // NOME is a null placeholder that gives the dataset a field for the carrier's name; the insert
    // leaves it out because the name is not stored with the voiding.
    Q_inutilizacaoCTe.SQL().Add(
        "SELECT C.ID_CTE_INUTILIZACAO, C.SERIE, C.NUMERO_INICIAL, C.NUMERO_FINAL, C.DATA_CRIACAO, C.USUARIO_CRIACAO,"
        " SUBSTR(C.MOTIVO, 1, 60) MOTIVO, C.CODIGO_EMPRESA, C.NUMERO_PROTOCOLO, C.ID_ENTIDADE_EMIT,"
        " CAST(NULL AS VARCHAR2(100)) NOME FROM KORVA_FIS.CTE_INUTILIZACAO C WHERE C.ID_CTE_INUTILIZACAO = -1");
    UPD_Edicao.InsertSQL.Add(
        "INSERT INTO KORVA_FIS.CTE_INUTILIZACAO (ID_CTE_INUTILIZACAO, SERIE, NUMERO_INICIAL, NUMERO_FINAL,"
        " DATA_CRIACAO, USUARIO_CRIACAO, MOTIVO, CODIGO_EMPRESA, NUMERO_PROTOCOLO, ID_ENTIDADE_EMIT)"
        " VALUES (:ID_CTE_INUTILIZACAO, :SERIE, :NUMERO_INICIAL, :NUMERO_FINAL, SYSDATE, USER, :MOTIVO,"
        " :CODIGO_EMPRESA, :NUMERO_PROTOCOLO, :ID_ENTIDADE_EMIT)");
    montaCampos(Q_inutilizacaoCTe);
    Q_inutilizacaoCTe.AfterInsert = [](data::DataSet& d) {
        d.FieldByName("ID_CTE_INUTILIZACAO").SetAsFloat(shell::ProximoSequencial("KORVA_FIS.sq_cte_inutilizacao"));
    };
    // A voiding by a carrier that is not the company's own is stored without a company.
    Q_inutilizacaoCTe.BeforePost = [this](data::DataSet& d) {
        // emitenteDefault_ is 0 when setarEmitenteDefault found no issuing carrier with the
        // company's tax number. This runs at Post, after the request has been built, so the sent
        // data still used the chosen company.
        if (emitenteDefault_ == 0) d.FieldByName("CODIGO_EMPRESA").Clear();
    };
    // FormShow reads column 0 as the code and column 1 as the shown text. Company 3 appears as
    // "(03) " and its name, and the padding makes the text order follow the number for codes of up
    // to two digits.
    Q_Empresas.SQL().Add(
        "SELECT E.CODIGO_EMPRESA \"Empresa\", '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL"
        " \"Razão Social\" FROM KORVA_FIS.EMPRESA E"
        " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVA.EMPRESAS_PERMITIDAS()))"
        " ORDER BY 2");
    DBLookupComboBox1 = ui::make<ui::ComboBox>(this, "DBLookupComboBox1", this);
    DBLookupComboBox1->Style = ui::ComboStyle::csDropDownList;
    DBLookupComboBox1->OnCloseUp = [this](ui::Component*) {
        atualizaGrid();
        setarEmitenteDefault();
    };
    edtEmitente = ui::make<ui::Edit>(this, "edtEmitente", this);
    edtEmitente->OnExit = [this](ui::Component* s) { edtEmitenteExit(s); };
    edtEmitente->OnKeyDown = [this](ui::Component* s, int& key, unsigned) {
        if (key == 114) sbEmitenteClick(s);  // F3
    };
    sbEmitente = ui::make<ui::SpeedButton>(this, "sbEmitente", this);
    sbEmitente->OnClick = [this](ui::Component* s) { sbEmitenteClick(s); };
    lblEmitente = ui::make<ui::Label>(this, "lblEmitente", this);
    B_Grava->OnClick = [this](ui::Component*) { inutiliza(); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

const UltimaInutilizacao& TF_Inutilizacao_CTe::ultima() { return ultimaCTe(); }
void TF_Inutilizacao_CTe::setarProtocolo(const std::string& p) { ultimaCTe().protocolo = p; }
void TF_Inutilizacao_CTe::setarRetorno(const std::string& r) { ultimaCTe().retorno = r; }

// The combo's index points into empresas_, which FormShow fills in the same order. Without a
// selection the result is 0, not an error.
int TF_Inutilizacao_CTe::empresaEscolhida() const {
    const int i = DBLookupComboBox1->ItemIndex();
    return i >= 0 && i < int(empresas_.size()) ? empresas_[i] : 0;
}

// A company outside the permitted list leaves the selection as it was.
void TF_Inutilizacao_CTe::escolheEmpresa(int codigo) {
    const auto it = std::find(empresas_.begin(), empresas_.end(), codigo);
    if (it != empresas_.end()) DBLookupComboBox1->SetItemIndex(int(it - empresas_.begin()));
}

void TF_Inutilizacao_CTe::FormShow(ui::Component* sender) {
    TF_DetailGrid5::FormShow(sender);
    Q_inutilizacaoCTe.Close();
    Q_inutilizacaoCTe.Open();
    Q_Empresas.Close();
    Q_Empresas.Open();
    // The codes and the combo's texts are cleared and filled together, because empresaEscolhida
    // relies on their indexes matching.
    empresas_.clear();
    DBLookupComboBox1->Items.clear();
    for (Q_Empresas.First(); !Q_Empresas.Eof(); Q_Empresas.Next()) {
        empresas_.push_back(int(Q_Empresas.Fields(0).AsFloat()));
        DBLookupComboBox1->Items.push_back(Q_Empresas.Fields(1).AsString());
    }
    const data::Variant atual = shell::EmpresaAtual();
    if (!atual.IsNull()) escolheEmpresa(int(atual.AsFloat()));
    // The row must be open before setarEmitenteDefault writes the carrier into it. The refresh
    // that follows matters when no default carrier exists, as setarEmitenteDefault then returns
    // without touching the history.
    Q_inutilizacaoCTe.Insert();
    setarEmitenteDefault();
    atualizaGrid();
}

// Looks for a carrier that issues CT-e and has the same tax number digits as the chosen company;
// with several, the lowest id wins. emitenteDefault_ is reset first, so a company without such a
// carrier leaves it at 0 for the BeforePost handler.
void TF_Inutilizacao_CTe::setarEmitenteDefault() {
    emitenteDefault_ = 0;
    db::Session& banco = Q_inutilizacaoCTe.Session();
    const db::ResultSet r = banco.query(
        "SELECT EN.ID_ENTIDADE, EN.CODIGO_ENTIDADE FROM KORVA_VEN.ENTIDADE EN, KORVA_FIS.EMPRESA E"
        " WHERE E.CODIGO_EMPRESA = :EMPRESA AND KORVA.SO_NUMERO(EN.CPF_CNPJ) = KORVA.SO_NUMERO(E.CGC)"
        " AND EXISTS (SELECT 1 FROM KORVA_VEN.TRANSPORTADORA T WHERE T.ID_ENTIDADE = EN.ID_ENTIDADE"
        " AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1) ORDER BY EN.ID_ENTIDADE",
        {{"EMPRESA", empresaEscolhida()}});
    if (r.empty()) return;
    if (Q_inutilizacaoCTe.State() == data::DataSetState::Browse) Q_inutilizacaoCTe.Edit();
    const double id = r.rows[0][0].asDouble();
    Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").SetAsFloat(id);
    emitenteDefault_ = id;
    const std::string codigo = apara(edtEmitente->Text());
    // A code the user typed is kept. The call to edtEmitenteExit then resolves whatever code the
    // editor holds, so with 55 typed the row ends up with carrier 55 and not with the id set
    // above.
    if (codigo.empty() || codigo == "0") edtEmitente->SetText(texto(r.rows[0][1]));
    edtEmitenteExit(edtEmitente);
}

// Resolves the code in the editor to a carrier and brings label, row and history in line with it.
// An empty or non-numeric text counts as 0 and is not searched. When nothing is found,
// ID_ENTIDADE_EMIT is cleared, which makes confereFaixa refuse the range until a valid carrier is
// given.
void TF_Inutilizacao_CTe::edtEmitenteExit(ui::Component*) {
    const std::string codigo = apara(edtEmitente->Text());
    double valor = 0;
    try {
        valor = codigo.empty() ? 0 : std::stod(codigo);
    } catch (const std::exception&) {
        valor = 0;
    }
    db::Session& banco = Q_inutilizacaoCTe.Session();
    db::ResultSet r;
    if (valor > 0)
        r = banco.query("SELECT EN.ID_ENTIDADE, EN.NOME FROM KORVA_VEN.ENTIDADE EN WHERE EN.CODIGO_ENTIDADE = :C"
                        " AND EXISTS (SELECT 1 FROM KORVA_VEN.TRANSPORTADORA T WHERE T.ID_ENTIDADE = EN.ID_ENTIDADE"
                        " AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)",
                        {{"C", valor}});
    lblEmitente->SetCaption(r.empty() ? "" : texto(r.rows[0][1]));
    if (Q_inutilizacaoCTe.Active()) {
        if (Q_inutilizacaoCTe.State() == data::DataSetState::Browse) Q_inutilizacaoCTe.Edit();
        if (r.empty()) {
            Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").Clear();
            Q_inutilizacaoCTe.FieldByName("NOME").Clear();
        } else {
            Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").SetAsFloat(r.rows[0][0].asDouble());
            Q_inutilizacaoCTe.FieldByName("NOME").SetAsString(texto(r.rows[0][1]));
        }
    }
    atualizaGrid();
}

void TF_Inutilizacao_CTe::sbEmitenteClick(ui::Component*) {
    ui::Freed<shell::forms::TF_PesquisaGlobal5> p(ui::createForm<shell::forms::TF_PesquisaGlobal5>(this));
    const data::Variant id = p->Open(
        "SELECT EN.CODIGO_ENTIDADE \"Emitente\", EN.NOME \"Razão Social\", EN.ID_ENTIDADE id_entidade"
        " FROM KORVA_VEN.ENTIDADE EN WHERE EXISTS (SELECT 1 FROM KORVA_VEN.TRANSPORTADORA T"
        " WHERE T.ID_ENTIDADE = EN.ID_ENTIDADE AND T.GERAR_CONHECIMENTO_TRANSPORTE = 1)",
        3, 2, 3, shell::forms::pgWordSearch, "\"Razão Social\"");
    // The search yields the entity's id, but edtEmitenteExit works from the code, so the code is
    // looked up and put in the editor. A null id keeps the editor's text, which is simply resolved
    // again below.
    if (!id.IsNull()) {
        if (Q_inutilizacaoCTe.State() == data::DataSetState::Browse) Q_inutilizacaoCTe.Edit();
        Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").SetAsFloat(id.AsFloat());
        const db::Value c = Q_inutilizacaoCTe.Session().scalar(
            "SELECT CODIGO_ENTIDADE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :I", {{"I", id.AsFloat()}});
        edtEmitente->SetText(texto(c));
    }
    edtEmitenteExit(edtEmitente);
}

void TF_Inutilizacao_CTe::atualizaGrid() {
    Q_Historico.Close();
    Q_Historico.SQL().Clear();
    Q_Historico.SQL().Add(
        "SELECT C.SERIE, C.NUMERO_INICIAL, C.NUMERO_FINAL, SUBSTR(C.MOTIVO, 1, 250) MOTIVO, C.DATA_CRIACAO,"
        " C.NUMERO_PROTOCOLO, C.USUARIO_CRIACAO FROM KORVA_FIS.CTE_INUTILIZACAO C"
        " WHERE C.ID_ENTIDADE_EMIT = :EMIT AND C.NUMERO_PROTOCOLO IS NOT NULL"
        " ORDER BY C.DATA_CRIACAO DESC, C.ID_CTE_INUTILIZACAO DESC");
    const data::Field* f = Q_inutilizacaoCTe.Active() ? &Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT") : nullptr;
    // Without a carrier the parameter is null, and since an SQL comparison with null is not true,
    // the history comes out empty.
    Q_Historico.ParamByName("EMIT").SetValue(f && !f->IsNull() ? data::Variant(f->AsFloat()) : data::Variant());
    Q_Historico.Open();
}

void TF_Inutilizacao_CTe::inutiliza() {
    if (ui::MessageDlg("Deseja realmente Inutilizar essa faixa de numeração?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    std::string ini, fin, serie, motivo, empresa;
    try {
        if (Q_inutilizacaoCTe.State() == data::DataSetState::Browse) Q_inutilizacaoCTe.Edit();
        for (ui::DBEdit* e : {edtSerie, edtFaixaInicial, edtFaixaFinal, edtMotivo}) e->UpdateRecord();
        // Unlike the NF-e form, this one requires a carrier. The test uses the resolved id in the
        // row, so a code that matched nothing does not count.
        if (!confereFaixa(true, !Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").IsNull())) return;
        empresa = std::to_string(empresaEscolhida());
        Q_inutilizacaoCTe.FieldByName("CODIGO_EMPRESA").SetAsString(empresa);
        ini = campo("NUMERO_INICIAL");
        fin = campo("NUMERO_FINAL");
        serie = campo("SERIE");
        motivo = Q_inutilizacaoCTe.FieldByName("MOTIVO").AsString();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Problemas ao Inutilizar numeração!\r") + e.what());
    }
    EnviaInutilizacao(ini, fin, empresa, serie, motivo);
}

void TF_Inutilizacao_CTe::EnviaInutilizacao(const std::string& faixaInicial, const std::string& faixaFinal,
                                            const std::string& empresa, const std::string& serie,
                                            const std::string& motivo) {
    const double emitente = Q_inutilizacaoCTe.FieldByName("ID_ENTIDADE_EMIT").AsFloat();
    // The carrier is part of the key because the same series and numbers under another carrier are
    // a different range. Company 1, carrier 345, series 2, numbers 100 to 110 give
    // "cte|1|345|2|100|110".
    const std::string faixa =
        "cte|" + empresa + "|" + data::FormatFloat("0", emitente) + "|" + serie + "|" + faixaInicial + "|" + faixaFinal;
    enviaEGrava(
        faixa,
        [&] {
            db::Session& banco = Q_inutilizacaoCTe.Session();
            // The server's settings come from the company and the CNPJ from the carrier. The two
            // tables are not joined to each other, so the result is empty if either row is
            // missing.
            const db::ResultSet p = banco.query(
                "SELECT P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA,"
                " KORVA.SO_NUMERO(EN.CPF_CNPJ) CNPJ, TO_CHAR(SYSDATE, 'YY') ANO"
                " FROM KORVA_NFE.PARAMETROS P, KORVA_VEN.ENTIDADE EN"
                " WHERE P.CODIGO_EMPRESA = :EMPRESA AND EN.ID_ENTIDADE = :EMIT",
                {{"EMPRESA", empresa}, {"EMIT", emitente}});
            if (p.empty()) {
                ui::MessageDlg("Parâmetros não cadastrados para empresa " + empresa + "! Por Favor verifique!",
                               ui::mtError, {ui::mbOK});
                throw FalhaEnvio("Parâmetros não cadastrados para empresa " + empresa + "! Por Favor verifique!");
            }
            const auto& l = p.rows.front();
            const std::string grupo = texto(l[2]), cnpj = texto(l[5]);
            const std::string ano = std::to_string(std::stoi(texto(l[6]).empty() ? "0" : texto(l[6])));
            const net::FormFields linhas = {{"Ano", ano},     {"cnpj", cnpj},       {"Serie", serie},
                                            {"CTIni", faixaInicial}, {"CTFin", faixaFinal}, {"Justificativa", motivo}};
            std::string arquivo;
            // The same fields travel twice: as form fields and as name=value lines in "arquivo".
            // That text is URL-encoded here and again by formEncode with the whole form, so it is
            // still encoded once after the form is decoded.
            for (const auto& [n, v] : linhas) arquivo += n + "=" + v + "\r\n";
            net::FormFields campos = linhas;
            campos.emplace_back("arquivo", net::urlEncode(arquivo));
            const std::string url = server::montaServerURL(texto(l[0]), texto(l[1])) + "/ManagerAPIWeb/cte/inutiliza";
            return posta(url, cookie(cnpj, grupo, texto(l[3]), texto(l[4])), net::formEncode(campos));
        },
        [this](const std::string& retorno) { validaRetornoInutilizacao(retorno); }, ' ');
}

// Works as in the NF-e form, but the text starts after the next space instead of a comma. After
// the save a new row is opened and its typed fields are cleared; setarEmitenteDefault must follow
// the Insert, since the new row needs its carrier set again.
void TF_Inutilizacao_CTe::validaRetornoInutilizacao(const std::string& retorno) {
    const UltimaInutilizacao u = separaRetorno(retorno, ' ');
    setarProtocolo(u.protocolo);
    setarRetorno(u.retorno);
    gravaAceita(u);
    atualizaGrid();
    Q_inutilizacaoCTe.Insert();
    for (const char* c : {"SERIE", "NUMERO_INICIAL", "NUMERO_FINAL", "MOTIVO"}) Q_inutilizacaoCTe.FieldByName(c).Clear();
    setarEmitenteDefault();
}

}  // namespace edoc::cancel
