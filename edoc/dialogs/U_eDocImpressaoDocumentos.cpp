/*
 * Prints or previews the documents that belong to the CT-e staged under key 16. FormShow finds
 * which kinds exist and which office program is present; B_VisualizaClick then goes through the
 * rows, staging one CT-e at a time under key 17. Each model brings its own SQL commands, from
 * which CriaFonteDados builds named components; a report template or an office document is filled
 * from them, and they are freed before the next row. Freight letters and fuellings go to the
 * manager instead. The counter cont ties a row to its slot in the lists of open documents.
 */
#include "edoc/dialogs/U_eDocImpressaoDocumentos.h"

#include <stdlib.h>

#include <fstream>

#include "edoc/dialogs/ModeloOffice.h"
#include "platform/db/Session.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/print/TemplateStorage.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/ClausulasSql.h"
#include "shell/forms/U_Preview.h"

namespace edoc::dialogs {

// Points to the most recently constructed form, or is null. The constructor sets it, and the
// destructor clears it only if it still points to the form being destroyed.
TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos = nullptr;

// The manager's reports are not in every port.
void PortaGerenciador::imprimeCartaFrete(bool) {
    // Where this version runs, the error leaves B_VisualizaClick after the contracts and
    // declarations have been handled, so the closing message is not shown.
    throw ui::Error("A impressão da carta frete não faz parte desta versão do módulo.");
}
void PortaGerenciador::previewAbastecimentoViagem(bool) {
    throw ui::Error("A impressão do abastecimento de viagem não faz parte desta versão do módulo.");
}

namespace {

constexpr const char* kAdvertencia = ".:: Advertência ::.";

db::Session& banco() { return db::database("Data_Base"); }

// Quotes a text for use inside a SQL statement, doubling each apostrophe: O'Neil becomes
// 'O''Neil'. consultaTipos needs it because the user name is put into the query text rather than
// bound.
std::string literal(const std::string& s) {
    std::string r = "'";
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

// A column that is missing and one that is null both read as an empty text, so callers can compare
// the result directly.
std::string textoCampo(const data::DataSet& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : "";
}

// Keeps only what follows the last slash or backslash, so "a/b\\c.doc" gives "c.doc". An empty
// result, "." or ".." is replaced by a fixed name, since GravaModelo needs a real file name inside
// its folder.
std::string soNomeArquivo(const std::string& nome) {
    const auto barra = nome.find_last_of("/\\");
    std::string n = barra == std::string::npos ? nome : nome.substr(barra + 1);
    if (n.empty() || n == "." || n == "..") n = "modelo";
    return n;
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa". The test for an empty search
// text ends the loop at once; without it find would keep matching at the same place forever.
int ocorrencias(const std::string& texto, const std::string& de) {
    int n = 0;
    for (auto p = texto.find(de); !de.empty() && p != std::string::npos; p = texto.find(de, p + de.size())) ++n;
    return n;
}

// One data command of a model. An empty master means that the command stands on its own; otherwise
// it names the command whose rows drive this one.
struct Comando {
    std::string nome, sql, master;
};

// Commands without a master come first, because CriaFonteDados links a detail to its master's data
// source by looking up a component that must already exist. Commands flagged as PESQUISA are left
// out, and null texts become empty ones.
std::vector<Comando> comandosDados(double idModelo) {
    const db::ResultSet r = banco().query(
        "SELECT /*PRG #7730*/ Q.NOME, Q.COMANDO_SQL, (SELECT M.NOME FROM KORVA.MODELO_DOCUMENTO_QUERY M"
        " WHERE M.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER) NOME_MASTER FROM KORVA.MODELO_DOCUMENTO_QUERY Q"
        " WHERE Q.ID_MODELO_DOCUMENTO = :ID AND NVL(Q.PESQUISA, 0) = 0"
        " ORDER BY NVL(Q.ID_QUERY_MASTER, 0), Q.ID_MODELO_DOCUMENTO_QUERY",
        {{"ID", idModelo}});
    std::vector<Comando> cs;
    for (std::size_t i = 0; i < r.rows.size(); ++i)
        cs.push_back({r.at(i, "NOME").isNull() ? "" : r.at(i, "NOME").asString(),
                      r.at(i, "COMANDO_SQL").isNull() ? "" : r.at(i, "COMANDO_SQL").asString(),
                      r.at(i, "NOME_MASTER").isNull() ? "" : r.at(i, "NOME_MASTER").asString()});
    return cs;
}

// The kinds of document of the staged CT-e: contract (trip subcontracted to a carrier that is none of
// the companies), declaration (a CT-e no other replaces), freight letters and fuellings.
std::string consultaTipos(const std::string& usuario) {
    // The CT-e must be staged under key 16 before the form is shown; with nothing staged, the
    // query returns no rows and every check box stays disabled.
    const std::string staged = "C.ID_CTE IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 16)";
    const std::string tipoCte = "NVL(C.TIPO_CTE, 0) IN (0, 3)";
    // True when the subcontracted entity is a registered carrier whose CPF_CNPJ matches the CGC of
    // none of the companies. Contracts and freight letters both depend on it.
    const std::string terceiro =
        "EXISTS (SELECT 1 FROM KORVA_VEN.ENTIDADE E, KORVA_VEN.TRANSPORTADORA T WHERE E.CODIGO_ENTIDADE ="
        " C.SUBCONTRATADO_ID_ENTIDADE AND T.ID_ENTIDADE = E.ID_ENTIDADE AND NOT EXISTS (SELECT 1 FROM"
        " KORVA_FIS.EMPRESA EM WHERE EM.CGC = E.CPF_CNPJ))";
    // Limits contracts and declarations to models in a folder that one of the user's document
    // groups may use. Freight letters and fuellings have no model, so this condition is not
    // applied to them.
    const std::string acesso =
        "M.ID_GRUPO_DOCUMENTO_PASTA IN (SELECT GP.ID_GRUPO_DOCUMENTO_PASTA FROM KORVA.GRUPO_DOCUMENTO_PASTA GP,"
        " KORVA.GRUPO_DOCUMENTO_USUARIO GU WHERE GU.ID_GRUPO_DOCUMENTO = GP.ID_GRUPO_DOCUMENTO AND GU.USUARIO = " +
        literal(usuario) + ")";
    // Shared by the four branches of the UNION ALL, whose columns have to agree in number and
    // order. A column added here reaches all of them at once.
    const std::string colunas = " C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO";
    // The declaration branch picks the entity according to TOMADOR_PAPEL, 0 to 4; another value
    // yields null and so no declaration. The last two branches return model 0 because the manager
    // prints them. Sorting by ID_CTE and then TIPO keeps the documents of one CT-e together: AB,
    // CA, CO, DE.
    return "SELECT * FROM ("
           "SELECT M.ID_MODELO_DOCUMENTO, 'CO' TIPO, M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO, M.MODELO,"
           " M.TIPO TIPO_DOCUMENTO," + colunas +
           " FROM KORVA_FIS.CTE C, KORVA_VEN.PARAMETROS PV, KORVA.MODELO_DOCUMENTO M WHERE " + staged + " AND " +
           tipoCte +
           " AND EXISTS (SELECT 1 FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP, KORVA_FIS.CTE_VIAGEM V WHERE VP.ID_CTE ="
           " C.ID_CTE AND V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM AND NVL(V.SUBCONTRATACAO, 0) = 1) AND " + terceiro +
           " AND PV.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND M.ID_MODELO_DOCUMENTO = PV.ID_MODELO_DOCUMENTO_CONTRATO AND " +
           acesso +
           " UNION ALL "
           "SELECT M.ID_MODELO_DOCUMENTO, 'DE' TIPO, M.NOME_ARQUIVO || '-' || C.ID_CTE NOME_ARQUIVO, M.MODELO,"
           " M.TIPO TIPO_DOCUMENTO," + colunas +
           " FROM KORVA_FIS.CTE C, KORVA_VEN.DOCUMENTOS_TRANSPORTADORA DT, KORVA.MODELO_DOCUMENTO M WHERE " + staged +
           " AND " + tipoCte +
           " AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.CTE S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)"
           " AND DT.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND DT.ID_ENTIDADE = CASE C.TOMADOR_PAPEL"
           " WHEN 0 THEN C.REMETENTE_ID_ENTIDADE WHEN 1 THEN C.EXPEDIDOR_ID_ENTIDADE WHEN 2 THEN C.RECEBEDOR_ID_ENTIDADE"
           " WHEN 3 THEN C.DESTINATARIO_ID_ENTIDADE WHEN 4 THEN C.TOMADOR_ID_ENTIDADE END"
           " AND M.ID_MODELO_DOCUMENTO = DT.ID_MODELO_DOCUMENTO AND " + acesso +
           " UNION ALL "
           "SELECT 0 ID_MODELO_DOCUMENTO, 'CA' TIPO, NULL NOME_ARQUIVO, NULL MODELO, NULL TIPO_DOCUMENTO," + colunas +
           " FROM KORVA_FIS.CTE C, KORVA_FIS.CTE_CARTA_FRETE CF WHERE CF.ID_CTE = C.ID_CTE AND " + staged + " AND " +
           tipoCte + " AND " + terceiro +
           " UNION ALL "
           "SELECT 0 ID_MODELO_DOCUMENTO, 'AB' TIPO, NULL NOME_ARQUIVO, NULL MODELO, NULL TIPO_DOCUMENTO," + colunas +
           " FROM KORVA_FIS.CTE C, KORVA_FIS.CTE_VIAGEM_PEDIDO VP, KORVA_FIS.CTE_VIAGEM_ABASTECIMENTO A"
           " WHERE VP.ID_CTE = C.ID_CTE AND A.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM AND " + staged +
           ") ORDER BY ID_CTE, TIPO";
}

void aviso(const std::string& texto, unsigned icone) { ui::MessageBox(texto, kAdvertencia, ui::MB_OK | icone); }

}  // namespace

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(ui::Component* owner, PortaGerenciador& gerenciador)
    : TF_Print_Form5(owner, "TF_eDocImpressaoDocumentos"), gerenciador_(gerenciador) {
    SetName("F_eDocImpressaoDocumentos");
    SetCaption("Impressão de Documentos");
    auto caixa = [this](const char* nome, const char* texto) {
        auto* c = ui::make<ui::CheckBox>(this, nome, this);
        c->SetCaption(texto);
        return c;
    };
    chkContrato = caixa("chkContrato", "Contrato Prestação Serviço");
    chkDeclaracao = caixa("chkDeclaracao", "Declaração");
    chkCartaFrete = caixa("chkCartaFrete", "Carta Frete");
    chkAbastecimento = caixa("chkAbastecimento", "Abastecimento Viagem");
    // Both buttons share one handler, which tells preview from printing by comparing the sender
    // with B_Visualiza.
    B_Visualiza->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    F_eDocImpressaoDocumentos = this;
}

TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos() {
    if (F_eDocImpressaoDocumentos == this) F_eDocImpressaoDocumentos = nullptr;
}

void TF_eDocImpressaoDocumentos::FormCreate(ui::Component* sender) {
    TF_Print_Form5::FormCreate(sender);
    DiretorioTemp = sys::tempFolder();
}

// Runs the query for the current user, then enables and checks only the kinds that have at least
// one row. The office program is detected again at each showing.
void TF_eDocImpressaoDocumentos::FormShow(ui::Component*) {
    ppQ_Reports.Close();
    std::string usuario = shell::UsuarioBanco();
    // Spaces are trimmed on both sides. For a name made only of spaces, the first erase empties
    // the text; the second then starts at npos + 1, which is 0, and has nothing left to remove.
    usuario.erase(0, usuario.find_first_not_of(' '));
    usuario.erase(usuario.find_last_not_of(' ') + 1);
    ppQ_Reports.SQL().SetText(consultaTipos(usuario));
    ppQ_Reports.Open();
    for (ui::CheckBox* c : {chkContrato, chkDeclaracao, chkCartaFrete, chkAbastecimento}) {
        c->SetEnabled(false);
        c->SetChecked(false);
    }
    for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next()) {
        const std::string tipo = textoCampo(ppQ_Reports, "TIPO");
        ui::CheckBox* c = tipo == "CO" ? chkContrato : tipo == "DE" ? chkDeclaracao : tipo == "CA" ? chkCartaFrete
                          : tipo == "AB" ? chkAbastecimento : nullptr;
        if (c) {
            c->SetEnabled(true);
            c->SetChecked(true);
        }
    }
    Software = DetectaSoftware();
}

// Everything is validated before the first document is produced. Contracts and declarations are
// handled row by row, and afterwards the manager is called once for each of the other two kinds.
void TF_eDocImpressaoDocumentos::B_VisualizaClick(ui::Component* Sender) {
    sender_ = Sender;
    const bool visualiza = Sender == B_Visualiza;
    if (!chkContrato->Checked() && !chkDeclaracao->Checked() && !chkCartaFrete->Checked() &&
        !chkAbastecimento->Checked()) {
        ui::MessageDlg("É Necessário Informar um Tipo de Documento!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // All rows are checked, including those of kinds the user has unchecked. A CT-e outside
    // situation 'A' stops the run only when its emission form is 1; other forms go ahead without
    // authorization.
    for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next())
        if (textoCampo(ppQ_Reports, "SITUACAO") != "A" && textoCampo(ppQ_Reports, "FORMA_EMISSAO") == "1") {
            ui::MessageDlg("O CT-e " + textoCampo(ppQ_Reports, "NUMERO_DOCUMENTO") +
                               " Não esta com situação Autorizada! Por favor Verifique.",
                           ui::mtWarning, {ui::mbOK});
            ui::Abort();
        }
    if (chkContrato->Checked() || chkDeclaracao->Checked()) {
        // The counter restarts together with the document lists, which IniciaWord and
        // IniciaOpenOffice empty through FechaDocumentos. With neither program available, nothing
        // is started, but report models still work.
        cont = 0;
        if (Software == "WORD") IniciaWord();
        else if (Software == "OPENOFFICE") IniciaOpenOffice();
        for (ppQ_Reports.First(); !ppQ_Reports.Eof(); ppQ_Reports.Next()) {
            const std::string tipo = textoCampo(ppQ_Reports, "TIPO");
            if (!((tipo == "CO" && chkContrato->Checked()) || (tipo == "DE" && chkDeclaracao->Checked()))) continue;
            // Key 17 is emptied for every row, so it holds just the CT-e being produced when the
            // model's commands run.
            shell::LimpaClausulaIn(17);
            shell::InsereClausulaIn(17, data::Variant(static_cast<long long>(ppQ_Reports.FieldByName("ID_CTE").AsFloat())));
            // Counted before the model is checked, so skipped rows and report models also use up a
            // number. Their slots in the document lists stay null, which is why the lists are
            // tested entry by entry.
            ++cont;
            const double id = ppQ_Reports.FieldByName("ID_MODELO_DOCUMENTO").AsFloat();
            const std::string tipoDocumento = textoCampo(ppQ_Reports, "TIPO_DOCUMENTO");
            if (id <= 0) {
                // A row without its model is skipped.
                aviso("Problemas ao buscar o modelo. Verifique o cadastro de modelos!", ui::MB_ICONERROR);
                continue;
            }
            // Frees the model's components at the end of the row, whatever happened in it. The
            // next CT-e often uses the same model and creates components with the same names.
            // Errors are swallowed because an exception leaving a destructor would end the
            // program.
            struct Descarta {
                TF_eDocImpressaoDocumentos& f;
                double id;
                ~Descarta() {
                    try {
                        f.DescartaFonteDados(id);
                    } catch (...) {
                    }
                }
            } descarta{*this, id};
            if (visualiza) {
                if (tipoDocumento == "R") VisualizaRelatorio(id);
                else VisualizaDocumentoOffice(Sender, id);
            } else {
                if (tipoDocumento == "R") ImprimeRelatorio(id);
                else ImprimeDocumentoOffice(Sender, id);
            }
        }
        // Word stays hidden while the fields are filled and appears once, with all documents
        // ready. After printing there is nothing to leave open, so the programs are closed.
        if (visualiza && Software == "WORD" && MSWord) MSWord->put("Visible", true);
        else if (!visualiza) FechaDocumentos();
    }
    if (chkCartaFrete->Checked()) gerenciador_.imprimeCartaFrete(Sender == B_Imprime);
    if (chkAbastecimento->Checked()) gerenciador_.previewAbastecimentoViagem(Sender == B_Imprime);
    ui::MessageBox("Processo Concluído!", ".:: Aviso ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
}

// Tries to create each program and returns the first that answers, so Word wins when both are
// installed. An error while quitting the test instance is ignored: creating it already proved that
// Word is there.
std::string TF_eDocImpressaoDocumentos::DetectaSoftware() {
    try {
        auto w = sys::Automation::create(kProgIdWord);
        try {
            w->call("Quit", {false});
        } catch (const std::exception&) {
        }
        return "WORD";
    } catch (const std::exception&) {
    }
    try {
        sys::Automation::create(kProgIdOpenOffice);
        return "OPENOFFICE";
    } catch (const std::exception&) {
    }
    return "NENHUM";
}

// Any earlier session is closed first. If Word cannot be started, both references are left null,
// which makes Prepara return false for every office document of the run.
void TF_eDocImpressaoDocumentos::IniciaWord() {
    FechaDocumentos();
    try {
        MSWord = sys::Automation::create(kProgIdWord);
        MSWord->put("Visible", false);
        DocsWord = MSWord->getObject("Documents");
    } catch (const std::exception&) {
        MSWord.reset();
        DocsWord.reset();
        aviso("Não foi possível iniciar o Microsoft Word.\r\nVerifique se este software está instalado!", ui::MB_ICONWARNING);
    }
}

// Needs both the service manager and the desktop object; if the second step fails, the first is
// released too, so Prepara never sees only half of the pair.
void TF_eDocImpressaoDocumentos::IniciaOpenOffice() {
    FechaDocumentos();
    try {
        OpenOffice = sys::Automation::create(kProgIdOpenOffice);
        OpenDesktop = OpenOffice->callObject("createInstance", {std::string("com.sun.star.frame.Desktop")});
    } catch (const std::exception&) {
        OpenOffice.reset();
        OpenDesktop.reset();
        aviso("Não foi possível iniciar o OpenOffice.\r\nVerifique se este software está instalado!", ui::MB_ICONWARNING);
    }
}

// Releases both programs whichever one was in use, and may be called when nothing is open. Errors
// are ignored call by call, so one document that does not answer does not keep the others from
// being released.
void TF_eDocImpressaoDocumentos::FechaDocumentos() {
    if (MSWord) {
        try {
            // The false argument tells Word to quit without saving the documents that are still
            // open.
            MSWord->call("Quit", {false});
        } catch (const std::exception&) {
        }
    }
    MSWord.reset();
    DocsWord.reset();
    DocWord.clear();
    // Documents are disposed before the desktop and service manager they came from are let go.
    // Null entries belong to rows that opened no document.
    for (auto& d : DocOpenOffice)
        if (d) {
            try {
                d->call("Dispose", {});
            } catch (const std::exception&) {
            }
        }
    DocOpenOffice.clear();
    OpenDesktop.reset();
    OpenOffice.reset();
}

// Undoes CriaFonteDados by name: for each command the pipeline goes first, then the data source,
// then the query, so nothing is freed while a component of the same command still points to it.
// Names that do not exist are skipped, which allows a call before anything was created.
void TF_eDocImpressaoDocumentos::DescartaFonteDados(double idModelo) {
    for (const Comando& c : comandosDados(idModelo))
        for (const std::string prefixo : {"RBpp_", "RBds_", "RBspd_"}) {
            // Taken out of the Pipelines list before the component is freed, so the list does not
            // keep an entry whose source is gone.
            if (prefixo == "RBpp_") Pipelines.Remove("RBpp_" + c.nome);
            if (ui::Component* x = FindComponent(prefixo + c.nome)) x->Free();
        }
}

// Builds a chain for each command: a query RBspd_, a data source RBds_ on it and, only for type
// 'R', a pipeline RBpp_ for the report. A command called Itens gives RBspd_Itens, RBds_Itens and
// RBpp_Itens. The names are the only link the other methods have to these components. The queries
// are not opened here.
void TF_eDocImpressaoDocumentos::CriaFonteDados(char tipo, double idModelo) {
    for (const Comando& c : comandosDados(idModelo)) {
        auto* q = ui::make<TRBQuery>(this, "RBspd_" + c.nome);
        q->Q.DatabaseName = "data_base";
        q->Q.SQL().SetText(c.sql);
        if (!c.master.empty()) {
            // Linking to the master's data source is what lets a detail follow the master's
            // current row.
            if (auto* m = dynamic_cast<TRBDataSource*>(FindComponent("RBds_" + c.master))) q->Q.SetDataSource(&m->DS);
        } else {
            // Only commands without a master get this handler, so moving through their rows is
            // what refreshes the details beneath them.
            q->Q.AfterScroll = [this](data::DataSet& ds) { AtualizaDetalhes(ds); };
        }
        auto* ds = ui::make<TRBDataSource>(this, "RBds_" + c.nome);
        ds->DS.SetDataSet(&q->Q);
        if (tipo == 'R') {
            auto* pp = ui::make<TppDBPipeline>(this, "RBpp_" + c.nome);
            pp->UserName = c.nome;
            pp->SetDataSource(&ds->DS);
        }
    }
}

// Called when a master query scrolls; it finds the commands that name this one as master and
// refreshes them for the new row.
void TF_eDocImpressaoDocumentos::AtualizaDetalhes(data::DataSet& ds) {
    // The event gives only the dataset, so the owner is found by comparing addresses. The
    // substr(6) drops the "RBspd_" prefix: RBspd_Itens gives Itens.
    const auto* dono = dynamic_cast<const TRBQuery*>(FindComponent("RBspd_" + [&] {
        for (ui::Component* c : Components())
            if (auto* q = dynamic_cast<TRBQuery*>(c); q && &q->Q == &ds) return q->Name().substr(6);
        return std::string();
    }()));
    if (!dono) return;
    const std::string mestre = dono->Name().substr(6);
    // The search goes by the master's name and not by the model, so it may also bring names from
    // other models. Those without a component in this form are passed over by the cast below.
    const db::ResultSet r = banco().query(
        "SELECT /*PRG #7730*/ DISTINCT Q.NOME FROM KORVA.MODELO_DOCUMENTO_QUERY Q, KORVA.MODELO_DOCUMENTO_QUERY M"
        " WHERE M.ID_MODELO_DOCUMENTO_QUERY = Q.ID_QUERY_MASTER AND M.NOME = :M AND NVL(Q.PESQUISA, 0) = 0",
        {{"M", mestre}});
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        // Each detail has its own try block, so one whose SQL fails does not stop the refresh of
        // the rest.
        try {
            if (auto* q = dynamic_cast<TRBQuery*>(FindComponent("RBspd_" + r.at(i, "NOME").asString()))) {
                if (!q->Q.Active()) q->Q.Open();
                q->Q.Refresh();
            }
        } catch (const std::exception&) {
        }
    }
}

// Writes the model of the current ppQ_Reports row to disk, because the office programs open it by
// path. It returns that path, or throws when there is no model or the writing fails; Prepara turns
// the error into a warning.
std::string TF_eDocImpressaoDocumentos::GravaModelo() {
    std::string pasta = sys::processTempFolder() + "cte-XXXXXX";
    // mkdtemp replaces the six X characters in place with a unique suffix, so pasta then holds the
    // real folder name. A folder per document keeps two files with the same name apart.
    if (!mkdtemp(pasta.data())) throw ui::Error("Não foi possível criar a pasta temporária do documento.");
    const std::string caminho = pasta + "/" + soNomeArquivo(textoCampo(ppQ_Reports, "NOME_ARQUIVO"));
    const data::Field& modelo = ppQ_Reports.FieldByName("MODELO");
    if (modelo.IsNull()) throw ui::Error("O modelo não tem arquivo cadastrado.");
    // Binary mode keeps the stored bytes unchanged, with no conversion of line ends.
    std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
    const std::string bytes = modelo.AsString();
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw ui::Error("Não foi possível gravar o arquivo " + caminho + ".");
    return caminho;
}

// Returns false without a message when the program never started, since IniciaWord or
// IniciaOpenOffice has already warned about it. Leftover components are discarded before new ones
// are created under the same names.
bool TF_eDocImpressaoDocumentos::Prepara(ui::Component* Sender, double idModelo) {
    const bool word = Software == "WORD";
    if (word ? !MSWord : (!OpenOffice || !OpenDesktop)) return false;
    try {
        DescartaFonteDados(idModelo);
        CriaFonteDados('D', idModelo);
        PreencheDocumentos(GravaModelo(), Sender, idModelo);
        // An abort has to pass through and end the whole run, so it is caught ahead of the general
        // handler. Other errors become a warning and a false result, and the caller goes on to the
        // next row.
        return true;
    } catch (const ui::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (word)
            aviso(e.what(), ui::MB_ICONWARNING);
        else
            aviso("Não foi possível acessar o modelo do OpenOffice.\r\nVerifique se existe layout do modelo cadastrado "
                  "ou se o mesmo não está sendo visualizado!",
                  ui::MB_ICONWARNING);
        return false;
    }
}

void TF_eDocImpressaoDocumentos::PreencheDocumentos(const std::string& caminho, ui::Component* Sender,
                                                     double idModelo) {
    // Slots are numbered from 0 while cont starts at 1, so the third document uses entry 2. The
    // resize only ever grows the list, filling numbers taken by skipped rows or reports with null
    // entries.
    const bool word = Software == "WORD";
    const std::size_t entrada = std::size_t(cont - 1);
    if (word) DocWord.resize(std::max(DocWord.size(), std::size_t(cont)));
    else DocOpenOffice.resize(std::max(DocOpenOffice.size(), std::size_t(cont)));
    for (const Comando& c : comandosDados(idModelo)) {
        // Only commands without a master supply the markers of an office document.
        if (!c.master.empty()) continue;
        auto* q = dynamic_cast<TRBQuery*>(FindComponent("RBspd_" + c.nome));
        if (!q) continue;
        // Reopened so that the SQL runs with the CT-e now staged under key 17.
        q->Q.Close();
        q->Q.Open();
        for (q->Q.First(); !q->Q.Eof(); q->Q.Next()) {
            std::shared_ptr<sys::AutomationObject> doc;
            std::string conteudo;
            if (word) {
                if (cont >= 2 && DocWord[entrada]) {
                    try {
                        DocWord[entrada]->call("SaveAs", {caminho + std::to_string(cont - 1) + ".doc"});
                    } catch (const std::exception&) {
                    }
                }
                DocWord[entrada] = DocsWord->callObject("Open", {caminho});
                doc = DocWord[entrada];
                conteudo = sys::automationText(doc->get("Content.Text"));
            } else {
                sys::AutomationArgs a;
                a.values = {std::string("file:///") + caminho, std::string("_blank"), std::int64_t(0)};
                // When printing, the Hidden property makes OpenOffice load the document without
                // showing a window; in a preview it is left out.
                if (Sender == B_Imprime) {
                    auto p = OpenOffice->callObject("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
                    p->put("Name", std::string("Hidden"));
                    p->put("Value", true);
                    a.objects.push_back(p);
                }
                DocOpenOffice[entrada] = OpenDesktop->invoke("LoadComponentFromURL", a).object;
                doc = DocOpenOffice[entrada];
                conteudo = sys::automationText(doc->get("Text.String"));
            }
            std::shared_ptr<sys::AutomationObject> descritor;
            if (!word) {
                // One descriptor serves all the markers of the document. With whole words and
                // regular expressions switched off, the marker is searched for as literal text.
                descritor = doc->callObject("createReplaceDescriptor");
                descritor->put("SearchWords", false);
                descritor->put("SearchCaseSensitive", false);
                descritor->put("SearchRegularExpression", false);
            }
            for (int i = 0; i < q->Q.FieldCount(); ++i) {
                const data::Field& f = q->Q.Fields(i);
                // A field called nome_cliente fills the marker <<NOME_CLIENTE>>. A null value
                // becomes an empty text, so the marker is removed instead of staying in the
                // document.
                const std::string marca = "<<" + shell::forms::Maiusculas(f.FieldName()) + ">>";
                const std::string valor = f.IsNull() ? "" : f.AsString();
                // The number of tries is the count of markers in the text plus one: two
                // occurrences allow at most three. This bounds the loop even if the program keeps
                // reporting success, and a marker not seen in the text read above still gets one
                // try.
                for (int tentativas = ocorrencias(conteudo, marca) + 1; tentativas > 0; --tentativas) {
                    if (word) {
                        sys::AutomationArgs a;
                        a.named = {{"FindText", marca}, {"ReplaceWith", valor}};
                        if (sys::automationText(doc->invoke("Content.Find.Execute", a).value) != "True") break;
                    } else {
                        descritor->put("SearchString", marca);
                        descritor->put("ReplaceString", valor);
                        sys::AutomationArgs a;
                        a.objects = {descritor};
                        if (sys::automationText(doc->invoke("replaceAll", a).value) != "-1") break;
                    }
                }
            }
        }
    }
}

void TF_eDocImpressaoDocumentos::VisualizaDocumentoOffice(ui::Component* Sender, double idModelo) {
    if (Software == "NENHUM") {
        aviso("Não existe nenhum Software necessário para visualizar o documento!\r\nVerifique a instalação do "
              "Microsoft Office ou OpenOffice",
              ui::MB_ICONERROR);
        return;
    }
    // The result is not needed: a failure has already been reported, and a filled document simply
    // stays open for the user.
    Prepara(Sender, idModelo);
}

void TF_eDocImpressaoDocumentos::ImprimeDocumentoOffice(ui::Component* Sender, double idModelo) {
    if (Software == "NENHUM") {
        aviso("Não existe nenhum Software necessário para visualizar o documento!\r\nVerifique a instalação do "
              "Microsoft Office ou OpenOffice",
              ui::MB_ICONERROR);
        return;
    }
    if (!Prepara(Sender, idModelo)) return;
    const std::string impressora = print::PrinterCatalog::Instance().Default();
    const std::size_t entrada = std::size_t(cont - 1);
    try {
        if (Software == "WORD") {
            // The slot is empty when the model's commands returned no row, as no document was
            // opened; there is nothing to print then.
            if (entrada >= DocWord.size() || !DocWord[entrada]) return;
            MSWord->put("ActivePrinter", impressora);
            sys::AutomationArgs a;
            a.values = {true};
            a.named = {{"Copies", std::int64_t(1)}};
            DocWord[entrada]->invoke("PrintOut", a);
            DocWord[entrada]->call("Close", {true});
            // The entry is released once the document is closed, so the list does not keep a
            // reference to it.
            DocWord[entrada].reset();
        } else {
            for (auto& d : DocOpenOffice) {
                if (!d) continue;
                auto p = OpenOffice->callObject("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
                p->put("Name", std::string("Name"));
                p->put("Value", impressora);
                auto n = OpenOffice->callObject("Bridge_GetStruct", {std::string("com.sun.star.beans.PropertyValue")});
                n->put("Name", std::string("CopyCount"));
                n->put("Value", std::int64_t(1));
                sys::AutomationArgs a1, a2;
                a1.objects = {p};
                a2.objects = {n};
                d->invoke("setPrinter", a1);
                d->invoke("print", a2);
            }
        }
    } catch (const std::exception& e) {
        // The message gives the document's number in the run, and the loop in B_VisualizaClick
        // continues with the next one.
        aviso("Não foi possível imprimir o documento " + std::to_string(cont) + ": " + e.what(), ui::MB_ICONWARNING);
    }
}

// Builds the data sources, loads the template, joins the two through Pipelines and then previews
// or prints. The caller frees the components afterwards, so the report must be finished with them
// when this returns.
void TF_eDocImpressaoDocumentos::Relatorio(double idModelo, bool visualiza) {
    DescartaFonteDados(idModelo);
    CurrentReport = std::make_unique<print::Report>();
    CriaFonteDados('R', idModelo);
    // The template is found by the model's id, as the model form finds it.
    data::Query modelo("", "Data_Base");
    modelo.SQL().SetText("SELECT * FROM KORVA.MODELO_DOCUMENTO WHERE ID_MODELO_DOCUMENTO = :ID");
    modelo.ParamByName("ID").SetAsFloat(idModelo);
    modelo.Open();
    // The template is read through the open query, so modelo has to stay open until Load has run.
    print::TemplateDatabase t;
    t.pipeline = &modelo;
    t.templateField = "MODELO";
    t.name = textoCampo(modelo, "DESCRICAO");
    print::TemplateHeader cabecalho;
    // Unlike the errors Prepara handles, this one is not caught by the calling methods: a model
    // without a layout ends the run instead of moving on to the next row.
    if (!t.Load(*CurrentReport, &cabecalho)) throw ui::Error("O modelo " + t.name + " não tem layout cadastrado.");
    // The pipelines are added under their component names, prefix included, the same ones
    // DescartaFonteDados later uses to remove them.
    for (const Comando& c : comandosDados(idModelo))
        if (auto* pp = dynamic_cast<TppDBPipeline*>(FindComponent("RBpp_" + c.nome))) Pipelines.Add(pp->Name(), pp->Source());
    CurrentReport->data = &Pipelines;
    // The template header says which pipeline drives the detail band, so this is set only after
    // the template has been loaded and the pipelines added.
    Pipelines.SetDetail(cabecalho.dataPipeline);
    if (visualiza) {
        ui::Freed<shell::forms::TF_Preview> p(ui::createForm<shell::forms::TF_Preview>(this));
        p->Execute(*CurrentReport);
    } else {
        print::PrinterSettings s;
        s.printer = print::PrinterCatalog::Instance().Default();
        s.title = t.name;
        print::PrinterDevice dev(s);
        print::RenderReport(*CurrentReport, dev);
    }
}

void TF_eDocImpressaoDocumentos::VisualizaRelatorio(double idModelo) { Relatorio(idModelo, true); }
void TF_eDocImpressaoDocumentos::ImprimeRelatorio(double idModelo) { Relatorio(idModelo, false); }

}  // namespace edoc::dialogs
