// The inbox of documents addressed to the company: selection, ignore and undo, row colours, the
// download loop through the database and the document-server parameter check.
#include <algorithm>

#include "invoices/list/LeituraXmlCaixa.h"
#include "invoices/list/MarcacaoLinhas.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/sefaz/ParametrosEdoc.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices {

namespace {
// The cast to unsigned char is needed because toupper is undefined for negative values, which
// accented bytes can be where char is signed.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}
}  // namespace

// Processing messages lets the log repaint during long loops. Waiting clicks can run their
// handlers here too, so a caller should not assume that nothing changed while it logged.
void TF_Nota_Entrada_Novo::Log(const std::string& texto, ui::Color cor, bool negrito) {
    redtResultado->AddLine(texto, cor, negrito);
    ui::application().ProcessMessages();
}

void TF_Nota_Entrada_Novo::Q_ImportaXMLBeforeOpen(data::DataSet&) {
    // Read at each opening, so changing the box takes effect only when the search reopens the
    // query. The values 1 and 0 are the ones marcaIgnorada writes.
    Q_ImportaXML.ParamByName("IGNORAR_IMPORTACAO").SetAsInteger(cbExibiDocumentosImportacaoXmllgnorada->Checked() ? 1 : 0);
}

// Each stored document is read for its own row: a CT-e's issuer and service total come from it, and a
// document the reader refuses says so, with the reader's reason, in its row's "XML" column; the other
// rows list as before. The text is dropped from the row once read.
void TF_Nota_Entrada_Novo::Q_ImportaXMLAfterOpen(data::DataSet&) {
    auto& q = Q_ImportaXML;
    if (q.IsEmpty()) return;
    PercorreLinhas(q, [&] {
        data::Field& arquivo = q.FieldByName("ARQUIVO_XML");
        // A row without a stored document keeps what the query returned.
        if (arquivo.IsNull()) return;
        const LeituraXmlCaixa l = LeXmlCaixa(arquivo.AsString(), q.FieldByName("ESPECIE").AsString());
        q.Edit();
        if (!l.motivo.empty()) {
            // The prefix is a contract with b_importa_notaClick, which recognises it at the start
            // of the column and cuts it off to log the reason alone.
            q.FieldByName("XML").SetAsString(kXmlIlegivel + l.motivo);
        } else if (q.FieldByName("ESPECIE").AsString() == "CTE") {
            // A value missing from the document empties the field, so the row does not keep an
            // issuer that the XML does not confirm.
            auto poe = [&](const char* campo, const std::optional<std::string>& v) {
                if (v) q.FieldByName(campo).SetAsString(*v);
                else q.FieldByName(campo).Clear();
            };
            poe("CNPJ", l.cnpj);
            poe("NOMEEMITENTE", l.nome);
            // The document's total only fills a gap; a total the query already returned stays.
            if (q.FieldByName("VALORTOTAL").IsNull() && l.valor) q.FieldByName("VALORTOTAL").SetAsFloat(*l.valor);
        }
        arquivo.Clear();
        q.Post();
    });
}

// The search runs again so the query sees the new state of the box. Of the two buttons only the
// one that fits the rows shown stays visible: ignore for the normal list, undo for the ignored
// ones.
void TF_Nota_Entrada_Novo::cbExibiDocumentosImportacaoXmllgnoradaClick(ui::Component* sender) {
    btnLocalizaClick(sender);
    btnIgnorarImportacao->SetVisible(!cbExibiDocumentosImportacaoXmllgnorada->Checked());
    btnDesfazerIgnorarImportacao->SetVisible(cbExibiDocumentosImportacaoXmllgnorada->Checked());
}

namespace {
// Writes straight to the table by the current row's id and leaves the dataset as it is, which is
// why both callers repeat the search afterwards.
void marcaIgnorada(data::Query& q, int valor) {
    db::database("Data_Base").execute(
        "UPDATE KORVA_FIS.MDE_CONSULTARETORNO SET IGNORAR_IMPORTACAO = :V WHERE ID_MDECONSULTARETORNO = :I",
        {{"V", valor}, {"I", q.FieldByName("ID_MDECONSULTARETORNO").AsFloat()}});
}
}  // namespace

// Acts on the row under the cursor, not on the marked ones, and only after a Yes.
void TF_Nota_Entrada_Novo::btnIgnorarImportacaoClick(ui::Component* sender) {
    if (!Q_ImportaXML.Active() || Q_ImportaXML.IsEmpty()) return;
    if (ui::MessageDlg("Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    marcaIgnorada(Q_ImportaXML, 1);
    btnLocalizaClick(sender);
}

void TF_Nota_Entrada_Novo::btnDesfazerIgnorarImportacaoClick(ui::Component* sender) {
    if (!Q_ImportaXML.Active() || Q_ImportaXML.IsEmpty()) return;
    if (ui::MessageDlg("Deseja realmente desmarcar esse documento como \"Importação de XML ignorada\"?", ui::mtConfirmation,
                       {ui::mbYes, ui::mbNo}) != ui::mrYes)
        return;
    marcaIgnorada(Q_ImportaXML, 0);
    btnLocalizaClick(sender);
}

// The mode is 1 to mark, 0 to clear and 2 to invert, as the three buttons below pass it.
void TF_Nota_Entrada_Novo::MarcaTodos(int modo) { MarcaTodasLinhas(Q_ImportaXML, "check", modo); }

void TF_Nota_Entrada_Novo::b_SelecionarTodosClick(ui::Component*) { MarcaTodos(1); }
void TF_Nota_Entrada_Novo::b_DesmarcarTodosClick(ui::Component*) { MarcaTodos(0); }
void TF_Nota_Entrada_Novo::b_InverterSelecaoClick(ui::Component*) { MarcaTodos(2); }

// Keeps the marked rows to one species. It looks for a marked row whose species differs from the
// current row's and, if there is one, takes the mark off the current row. b_downloadClick depends
// on this, as it sends one species for the whole run.
void TF_Nota_Entrada_Novo::view_ImportacaoXmlCheckPropertiesEditValueChanged(ui::Component*) {
    auto& q = Q_ImportaXML;
    const std::string especie = q.FieldByName("ESPECIE").AsString();
    const data::Bookmark atual = q.GetBookmark();
    bool outra = false;
    for (q.First(); !q.Eof() && !outra; q.Next())
        outra = q.FieldByName("check").AsString() == "1" && q.FieldByName("ESPECIE").AsString() != especie;
    // The cursor must be back before the edit below, because the row to unmark is the one just
    // changed and the scan has left it.
    q.GotoBookmark(atual);
    if (!outra) return;
    Log("Não é permitido selecionar NF-e e CTe simultaneamente!", ui::clRed);
    // Edit is called only from browse state; a row already being edited goes on with its open
    // edit.
    if (q.State() == data::DataSetState::Browse) q.Edit();
    q.FieldByName("check").SetAsInteger(0);
    q.Post();
}

void TF_Nota_Entrada_Novo::view_ImportacaoXmlCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    cell.Font.color = ui::clBlack;
    // The style is reset for every cell, so a strike-out or colour set here starts from plain
    // black.
    cell.Font.bold = cell.Font.italic = cell.Font.underline = cell.Font.strikeOut = false;
    // Paint positions the dataset on the row being drawn.
    data::DataSet& linha = *grid.DataSet();
    auto texto = [&](const char* campo) { return linha.FieldByName(campo).AsString(); };
    // A document that is not authorised is only struck through; the legend colours are for
    // authorised ones.
    if (maiusculas(texto("SITUACAO")) != "AUTORIZADA") {
        cell.Font.strikeOut = true;
    } else {
        const std::string mde = texto("MDE"), xml = texto("XML"), cad = texto("CADASTRADO"), ev = texto("EVENTO"),
                          ci = texto("CIENCIAOPERACAO_CONFIRMADA");
        const bool sim = mde == "Sim", conf = mde == "Sim/Confirmado";
        ui::Label* legenda = nullptr;
        // The first matching case wins. "Sim", XML "Não", not registered, event "CC" and ciência
        // "S" gives lblManifestado; with XML "Sim" the same row gives lblXmlBaixado whatever the
        // event. A row that fits no case stays black.
        if (mde == "Não" && xml == "Não" && cad == "Não" && ci == "N")
            legenda = lblPendente;
        else if (sim && xml == "Não" && cad == "Não" && (ev == "2" || ev == "CC") && ci == "S")
            legenda = lblManifestado;
        else if (conf && xml == "Não" && cad == "Não" && (ev == "1" || ev == "CO") && ci == "S")
            legenda = lblManifestadoConfirmado;
        else if (sim && xml == "Não" && cad == "Não" && (ev == "3" || ev == "4" || ev == "DO" || ev == "OR") && ci == "S")
            legenda = lblManifestadoDesconhecimento;
        else if ((sim || conf) && xml == "Sim" && cad == "Não" && ci == "S")
            legenda = lblXmlBaixado;
        else if ((sim || conf) && ci == "N")
            legenda = lblPendente;
        // The colour is read from the legend label, so grid and legend cannot differ.
        if (legenda) cell.Font.color = legenda->Font_.color;
    }
    // Comes last so that white on navy replaces the status colour; a strike-out remains.
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Background = ui::clNavy;
    }
}

int TF_Nota_Entrada_Novo::QuantidadeSelecionados() {
    int n = 0;
    for (int r = 1; r <= grd_ImportacaoXml->RowCount(); ++r)
        if (grd_ImportacaoXml->CellText(r, 0) == "1") ++n;
    return n;
}

// Counts from the grid's text, with rows from 1, the mark in column 0 and the status in column 2.
// These positions must follow the grid's columns, because b_importa_notaClick bases its limit of
// ten on this count.
int TF_Nota_Entrada_Novo::QuantidadeAutorizados() {
    int n = 0;
    for (int r = 1; r <= grd_ImportacaoXml->RowCount(); ++r)
        if (grd_ImportacaoXml->CellText(r, 0) == "1" && grd_ImportacaoXml->CellText(r, 2) == "AUTORIZADA") ++n;
    return n;
}

void TF_Nota_Entrada_Novo::conectaEdoc() {
    double empresa = EmpresaCombo();
    // A combo value of 0 names no company, so the current one is used.
    if (empresa == 0) empresa = shell::EmpresaAtual().AsFloat();
    const sefaz::ParametrosEdoc p = sefaz::LeParametrosEdoc(db::database("Data_Base"), empresa);
    const std::vector<std::string> faltas = p.Faltas();
    // Every missing parameter is logged before the exception, so the user sees them all at once.
    for (const std::string& texto : faltas) Log(texto, ui::clRed);
    // Set before the check for missing parameters, so a delimiter is there even when the
    // connection is refused.
    e_delimitador = p.delimitador.empty() ? "|" : p.delimitador;
    if (!faltas.empty()) throw std::runtime_error("Atenção! Host não configurado para CNPJ " + p.cnpj);
    ServerURL = sefaz::UrlServidorDocumentos(p);
    IdHTTP1.options().httpVersion = net::HttpVersion::Http10;
    // Headers of an earlier call, perhaps for another company, are dropped before the new ones are
    // set.
    IdHTTP1.clearHeaders();
    IdHTTP1.setHeader("encode", "true");
    IdHTTP1.setHeader("cnpj", p.cnpj);
    IdHTTP1.setHeader("grupo", p.grupo);
    IdHTTP1.setBasicAuth(p.usuario, p.senha);
    Log("Conectado no e-Doc (" + ServerURL + "). CNPJ: " + p.cnpj, ui::clBlack);
}

// Copies the marked authorised keys, prepares the document server, then for each key reads its
// state, asks the database package for the XML if needed, and reads the state again to choose the
// message.
void TF_Nota_Entrada_Novo::b_downloadClick(ui::Component*) {
    ui::CursorScope cursor(ui::Cursor::crHourGlass);
    redtResultado->Clear();
    auto& q = Q_ImportaXML;
    std::vector<std::string> chaves;
    std::string especie, invalido;
    if (q.Active()) {
        const data::Bookmark atual = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("check").AsString() == "1" && q.FieldByName("SITUACAO").AsString() == "AUTORIZADA") {
                chaves.push_back(q.FieldByName("CHAVE").AsString());
                especie = q.FieldByName("ESPECIE").AsString();
                invalido = q.FieldByName("ARQUIVO_XML_INVALIDO").AsString();
            }
        if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
    }
    if (chaves.empty() || chaves.size() > 50) {
        Log("Selecione no mímino 1 chave e no máximo 50 chaves.", ui::clRed);
        return;
    }
    // Throws when parameters are missing, so no request is sent and the progress bar is never
    // shown.
    conectaEdoc();
    auto& s = db::database("Data_Base");
    const double empresa = EmpresaCombo();
    // Positions count from 0: three keys give a maximum of 2 and positions 0, 1 and 2.
    ProgressBar1->Max = int(chaves.size()) - 1;
    ProgressBar1->SetVisible(true);
    struct Esconde {
        ui::ProgressBar* b;
        // Runs on every way out, so an error in the database does not leave the bar on the screen.
        ~Esconde() { b->SetVisible(false); }
    } esconde{ProgressBar1};
    auto resultado = [&](const std::string& chave) {
        // The columns are read by position through v below, so their order must stay. The left
        // join keeps a document that has no stored XML yet.
        return s.query("SELECT MDE.XML_DOWNLOAD, MDE.XML_EXPORTADO, MDE.ARQUIVO_XML_INVALIDO, MDE.CNPJ_EMITENTE,"
                       " (SELECT MAX(H.WEBSERVICE_RETORNO) FROM KORVA_NFE.HISTORICO_MANIFESTO H WHERE H.CHAVE_ACESSO = MDE.CHAVE)"
                       " WEBSERVICE_RETORNO, X.ARQUIVO_ZIP_NOME, X.ARQUIVO_XML FROM KORVA_FIS.MDE_CONSULTARETORNO MDE"
                       " LEFT JOIN KORVA_FIS.MDE_XMLNFE X ON X.ID_MDECONSULTARETORNO = MDE.ID_MDECONSULTARETORNO"
                       " WHERE MDE.CHAVE = :CHAVE",
                       {{"CHAVE", chave}});
    };
    for (std::size_t i = 0; i < chaves.size(); ++i) {
        const std::string& chave = chaves[i];
        if (aparado(chave).empty()) continue;
        ProgressBar1->Position = int(i);
        auto r = resultado(chave);
        // Captures r by reference, so after the second query it reads the new result. No row gives
        // empty strings, which count as not exported and lead to a request.
        auto v = [&](int c) { return r.empty() ? std::string() : r.rows[0][std::size_t(c)].asString(); };
        // A document already exported or flagged invalid is not requested again; only its message
        // is logged.
        if (v(1) != "S" && v(2) != "S") {
            Log("Solicitando XML a Sefaz da chave '" + chave + "'. Aguarde...", ui::clBlue);
            // The block commits by itself, which also stores anything else pending in this
            // session.
            s.execute("Begin\n   Korva_fis.pkg_mde.pr_executar_mde(:pn_cod_empresa, :pv_tipo_consulta, :pv_chave, :pv_manifesto,"
                      " :pv_justificativa, :pv_manifesto_terc, :pv_xml_invalido_resolve);\nCOMMIT;\nEND;",
                      {{"pn_cod_empresa", std::int64_t(empresa)}, {"pv_tipo_consulta", especie}, {"pv_chave", chave},
                       {"pv_manifesto", db::Value()}, {"pv_justificativa", db::Value()}, {"pv_manifesto_terc", db::Value()},
                       {"pv_xml_invalido_resolve", invalido}});
        }
        r = resultado(chave);
        // The invalid flag is tested first and wins over the other two. Downloaded "S" with
        // exported "N" asks the user to try again later, "S" and "S" is success, and a key without
        // a row falls to the last message.
        if (v(2) == "S")
            Log("XML não disponível!" + v(4), ui::clRed);
        else if (v(0) == "N" && v(1) == "N")
            Log("XML não disponível ou com mais 6 meses de emissão.", ui::clRed);
        else if (v(0) == "S" && v(1) == "N")
            Log("XML Autorizado o uso da NF-e e importado com falha na exportação do arquivo,aguarde alguns minutos e solicite "
                "novamente.",
                ui::clPurple);
        else if (v(0) == "S" && v(1) == "S")
            Log("XML exportado com sucesso!", ui::clGreen);
        else
            Log("Nenhum documento Encontrado.", ui::clRed);
    }
}

}  // namespace invoices
