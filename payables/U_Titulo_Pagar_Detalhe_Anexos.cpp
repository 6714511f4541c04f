// The attachments tab of the payable-title detail form: the list (never the files), adding, changing
// and removing through the record form, the file stored in the row's BLOB together with the row, and
// opening a stored file from the tab or from the attachments of the title's incoming invoice.
#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "payables/AuxiliaresTitulo.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Session.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA.h"

namespace payables {

namespace {

// Runs the attachments tab of a title: listing, adding, changing, removing and opening files. The
// tab's buttons go through the dialog registered by InstalaAnexos, whose adapter passes the detail
// form's attachment query to the record form. On a save, the query's handlers fill the keys, check
// the row and read the chosen file into memory, and the record form's callback then stores those
// bytes in the row just written. Opening goes the other way: AbreAnexo reads the BLOB, writes it
// to a private temporary folder and hands the path to the shell. The invoice list shares that last
// step.
const char* const kSqlNotaEntradaAnexos =
    "SELECT /*PRG #4044*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO, A.DESCRICAO, A.NOME_ARQUIVO\n"
    "  FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS A\n"
    " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "UNION ALL\n"
    "SELECT 'T' TIPO, 'Título - ' || T.NUMERO_TITULO ORIGEM, X.ID_TITULO_PAGAR_ANEXOS ID_ANEXO, X.DESCRICAO, X.NOME_ARQUIVO\n"
    "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS X, KORVA_FIN.TITULO_PAGAR T\n"
    " WHERE T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR\n"
    "   AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_PEC.ACERTO_FORMA_PAGAMENTO F WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
    "UNION ALL\n"
    "SELECT 'T' TIPO, 'Título - ' || T.NUMERO_TITULO ORIGEM, X.ID_TITULO_PAGAR_ANEXOS ID_ANEXO, X.DESCRICAO, X.NOME_ARQUIVO\n"
    "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS X, KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.VENCIMENTOS_NOTA V\n"
    " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR\n"
    "   AND X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "UNION ALL\n"
    "SELECT 'T' TIPO, 'Título - ' || T.NUMERO_TITULO ORIGEM, X.ID_TITULO_PAGAR_ANEXOS ID_ANEXO, X.DESCRICAO, X.NOME_ARQUIVO\n"
    "  FROM KORVA_FIN.TITULO_PAGAR_ANEXOS X, KORVA_FIN.TITULO_PAGAR T, KORVA_PEC.ACERTO_FORMA_PAGAMENTO F,\n"
    "       KORVA_PEC.ACERTO A, KORVA_PEC.ACERTO_NOTA_FISCAL N\n"
    " WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR\n"
    "   AND A.ID_ACERTO = F.ID_ACERTO\n"
    "   AND N.ID_ACERTO = A.ID_ACERTO\n"
    "   AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
    "   AND X.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR";

// The file part of a stored name, whichever separator it was written with, without control
// characters; a name that leaves nothing usable becomes "anexo".
std::string NomeSeguro(const std::string& nome) {
    // Both separators count, so a name stored as C:\docs\nota.pdf gives nota.pdf, while a name
    // ending in a separator leaves an empty part and falls through to the default below.
    const auto barra = nome.find_last_of("/\\");
    std::string base = barra == std::string::npos ? nome : nome.substr(barra + 1);
    std::string limpo;
    for (char c : base)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) limpo += c;
    // The two dot names are refused because they denote folders, so appending them to a path would
    // not name a file.
    if (limpo.empty() || limpo == "." || limpo == "..") return "anexo";
    return limpo;
}

// Makes sure the folder exists and belongs to the running user before a document is written there.
// Mode 0700 gives access to the owner alone.
void CriaPastaPropria(const std::string& pasta) {
    // EEXIST is accepted because opening the same attachment a second time finds its folder
    // already there; the check below then decides whether that folder can be used.
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Não foi possível criar a pasta " + pasta + ": " + std::strerror(errno));
    // lstat does not follow symbolic links, so a link standing under this name fails the directory
    // test instead of leading the write somewhere else.
    struct stat st {};
    if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        throw std::runtime_error("A pasta " + pasta + " não pertence ao usuário.");
}

// Adapts the record form to the DialogoTituloPagar interface, so the detail form can start an
// insert, a change or a removal without knowing the concrete form class.
class DialogoAnexos : public DialogoTituloPagar {
public:
    explicit DialogoAnexos(TF_Titulo_Pagar_Detalhe& detalhe)
        : tela_(ui::createForm<TF_Titulo_Pagar_Detalhe_Anexos>(&ui::application(), detalhe)) {}
    ui::Form* Tela() override { return tela_.get(); }
    void NovoRegistro(data::Query& q) override { tela_->NovoRegistro(q); }
    void AlteraRegistro(data::Query& q) override { tela_->AlteraRegistro(q); }
    void ExcluiRegistro(data::Query& q) override { tela_->ExcluiRegistro(q, true); }

private:
    // The adapter holds the form for its own lifetime; the pointer that Tela returns is borrowed
    // and must not outlive the adapter.
    ui::Freed<TF_Titulo_Pagar_Detalhe_Anexos> tela_;
};

// Gets from the detail form's dialog slot back to the concrete form. The result is null when there
// is no dialog or when its form is of another class, so callers must test it.
TF_Titulo_Pagar_Detalhe_Anexos* FormaAnexos(TF_Titulo_Pagar_Detalhe& d) {
    DialogoTituloPagar* dialogo = d.Dialogo(DialogoTitulo::Anexos);
    return dialogo ? dynamic_cast<TF_Titulo_Pagar_Detalhe_Anexos*>(dialogo->Tela()) : nullptr;
}

}  // namespace

// An id alone does not say which table it belongs to, so daNota picks both the query and the
// folder prefix: invoice attachment 7 and title attachment 7 end up in different folders.
std::string AbreAnexo(double id, bool daNota) {
    db::ResultSet r = db::database("Data_Base")
                          .query(daNota ? "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO"
                                        : "SELECT NOME_ARQUIVO, ARQUIVO FROM KORVA_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO",
                                 {{"ID_ANEXO", id}});
    // A missing row ends here, before a folder is created or the shell is called.
    if (r.rows.empty()) return "";
    const auto& l = r.rows.front();
    // One folder per attachment, so two stored files of the same name never overwrite each other.
    const std::string pasta = sys::privateTempFolder() + (daNota ? "anexo-nota-" : "anexo-titulo-") + db::oracleNumberText(id);
    CriaPastaPropria(pasta);
    const std::string caminho = pasta + "/" + NomeSeguro(l[0].isNull() ? "" : l[0].asString());
    {
        // Truncating makes a repeated opening replace the earlier copy, and binary mode keeps the
        // stored bytes unchanged. The enclosing block closes the stream before the shell call, so
        // buffered bytes are in the file when another program reads it.
        std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("Não foi possível criar o arquivo " + caminho);
        if (!l[1].isNull()) {
            const db::Blob& bytes = l[1].asBlob();
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + caminho);
    }
    shell::AbreArquivo(caminho);
    return caminho;
}

// --- the attachment form ---

TF_Titulo_Pagar_Detalhe_Anexos::TF_Titulo_Pagar_Detalhe_Anexos(ui::Component* owner, TF_Titulo_Pagar_Detalhe& detalhe)
    : TF_DialogoAnexo(owner, "TF_Titulo_Pagar_Detalhe_Anexos", &detalhe.DS_TituloPagarAnexos, detalhe.Q_TituloPagarAnexos,
                      {"Título Pagar Detalhe Anexos", "Label1", "Label2", "OpenDialogAnexo", true}) {
    SetName("F_Titulo_Pagar_Detalhe_Anexos");
    // The file's bytes go into the row the save has just written, inside the save's transaction.
    gravaArquivo = [this](data::Query& a, const std::string&) {
        // The string argument is ignored because the content was already read into bytes_ by
        // LeArquivo, which therefore has to run first. Using the dataset's own session is what
        // keeps this update in the same transaction as the row.
        a.Session().execute(
            "UPDATE KORVA_FIN.TITULO_PAGAR_ANEXOS\n   SET ARQUIVO = :ARQUIVO\nWHERE ID_TITULO_PAGAR_ANEXOS = :ID_TITULO_PAGAR_ANEXOS",
            {{"ARQUIVO", db::Value::blob(bytes_)}, {"ID_TITULO_PAGAR_ANEXOS", num(a.FieldByName("ID_TITULO_PAGAR_ANEXOS").Value())}});
    };
}

void TF_Titulo_Pagar_Detalhe_Anexos::LeArquivo() {
    if (arquivoAnexado.empty()) return;
    std::ifstream in(arquivoAnexado, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + arquivoAnexado);
    // The whole file is held in memory, and assign replaces whatever an earlier attachment left in
    // the buffer.
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- the invoice's attachments ---

TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(ui::Component* owner)
    : TF_Single_Form5(owner, "TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada") {
    SetName("F_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada");
    SetCaption("Titulo Pagar Detalhe Anexos Nota Entrada");
    // The query joins four sources: the invoice's own attachments, titles that carry the invoice
    // number, titles reached through VENCIMENTOS_NOTA and titles reached through ACERTO. UNION ALL
    // keeps duplicates, so the second source is switched off when the invoice has VENCIMENTOS_NOTA
    // rows and skips titles found in ACERTO_FORMA_PAGAMENTO, which the later sources cover. TIPO
    // records which table ID_ANEXO belongs to.
    Q_NotaEntradaAnexos.SQL().SetText(kSqlNotaEntradaAnexos);
    DS_NotaEntradaAnexos.SetDataSet(&Q_NotaEntradaAnexos);
    cxGridAnexos = cria<ui::DBGrid>(this, "cxGridAnexos", this);
    cxGridAnexos->SetDataSource(&DS_NotaEntradaAnexos);
    cxGridAnexos->ReadOnly = true;
    cxGridAnexos->Columns = {{"Origem", "ORIGEM", true, 120}, {"Descrição", "DESCRICAO", true, 250}, {"Arquivo", "NOME_ARQUIVO", true, 200}};
    // Column indexes start at zero, so 2 is NOME_ARQUIVO in the list above; reordering the columns
    // means changing this number too.
    cxGridAnexos->OnCellClick = [this](ui::DBGrid&, int, int coluna) {
        if (coluna == 2) cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(cxGridAnexos);
    };
}

void TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::Component*) {
    if (!Q_NotaEntradaAnexos.Active() || Q_NotaEntradaAnexos.IsEmpty()) return;
    // TIPO N selects the invoice table and T the title table. Passing the wrong flag would look
    // the id up among unrelated attachments.
    AbreAnexo(num(Q_NotaEntradaAnexos.FieldByName("ID_ANEXO").Value()), Q_NotaEntradaAnexos.FieldByName("TIPO").AsString() == "N");
}

// --- the detail form's tab ---

void TF_Titulo_Pagar_Detalhe::ReabreAnexos() {
    // The query is closed before its parameter changes, so that Open runs it again for the title
    // now current in the browse form.
    Q_TituloPagarAnexos.Close();
    Q_TituloPagarAnexos.ParamByName("SEQUENCIAL_TITULO_PAGAR")
        .SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
    Q_TituloPagarAnexos.Open();
}

// Sets the buttons when the tab appears, counting a query that is not open as an empty list.
// Q_TituloPagarAnexosAfterOpen applies the same rule after each reload.
void TF_Titulo_Pagar_Detalhe::tabAnexosShow(ui::Component*) {
    B_AdicionaAnexos->SetEnabled(true);
    const bool tem = Q_TituloPagarAnexos.Active() && !Q_TituloPagarAnexos.IsEmpty();
    B_ModificaAnexos->SetEnabled(tem);
    B_ExcluiAnexos->SetEnabled(tem);
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterOpen(data::DataSet& ds) {
    B_ModificaAnexos->SetEnabled(!ds.IsEmpty());
    B_ExcluiAnexos->SetEnabled(!ds.IsEmpty());
}

void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick(ui::Component*) {
    if (!B_AdicionaAnexos->Enabled()) return;
    data::Query& t = browse_.Q_TituloPagar;
    // Outside edit or insert no attachment is added, and the click merely reloads the list.
    if (emEdicao(t)) {
        // A title still being inserted is saved first, so the attachment refers to a title already
        // written. Edit then puts the title back into the state the user was working in.
        if (t.State() == data::DataSetState::Insert) {
            Grava();
            t.Edit();
        }
        Dialogo(DialogoTitulo::Anexos)->NovoRegistro(Q_TituloPagarAnexos);
        // The title may have left edit state while the record form was in use; it is reopened
        // unless v_nota_entrada_fechado is set.
        if (!v_nota_entrada_fechado && !emEdicao(t)) t.Edit();
    }
    ReabreAnexos();
}

void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick(ui::Component*) {
    if (!B_ModificaAnexos->Enabled() || !Q_TituloPagarAnexos.Active() || Q_TituloPagarAnexos.IsEmpty()) return;
    data::Query& t = browse_.Q_TituloPagar;
    // Only an unsaved new title is written first. Unlike adding, changing does not ask for the
    // title to be in edit, and the list is not reloaded afterwards.
    if (t.State() == data::DataSetState::Insert) {
        Grava();
        t.Edit();
    }
    Dialogo(DialogoTitulo::Anexos)->AlteraRegistro(Q_TituloPagarAnexos);
}

// Removal acts on the current row of the list, and the reload afterwards also brings the change
// and remove buttons up to date.
void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick(ui::Component*) {
    if (!B_ExcluiAnexos->Enabled() || !Q_TituloPagarAnexos.Active() || Q_TituloPagarAnexos.IsEmpty()) return;
    Dialogo(DialogoTitulo::Anexos)->ExcluiRegistro(Q_TituloPagarAnexos);
    ReabreAnexos();
}

void TF_Titulo_Pagar_Detalhe::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(ui::Component*) {
    if (!Q_TituloPagarAnexos.Active() || Q_TituloPagarAnexos.IsEmpty()) return;
    // This list holds rows of TITULO_PAGAR_ANEXOS alone, hence the fixed false.
    AbreAnexo(num(Q_TituloPagarAnexos.FieldByName("ID_TITULO_PAGAR_ANEXOS").Value()), false);
}

void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick(ui::Component*) {
    if (!Q_NotaEntrada.Active() || Q_NotaEntrada.IsEmpty()) return;
    // The holder frees the modal form on both ways out, the early return for an empty list and the
    // normal close.
    ui::Freed<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada> d(
        ui::createForm<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>(&ui::application()));
    d->Q_NotaEntradaAnexos.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(Q_NotaEntrada.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    d->Q_NotaEntradaAnexos.Open();
    if (d->Q_NotaEntradaAnexos.IsEmpty()) {
        ui::MessageDlg("ATENÇÃO! A Nota Fiscal selecionada não possue anexos.", ui::mtWarning, {ui::mbOK});
        return;
    }
    d->ShowModal();
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert(data::DataSet& ds) {
    // The key is drawn at insert time, not left to the database, because the later BLOB update
    // finds the row by this id.
    ds.FieldByName("ID_TITULO_PAGAR_ANEXOS").SetAsFloat(shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR_ANEXOS"));
    ds.FieldByName("SEQUENCIAL_TITULO_PAGAR").SetValue(browse_.Q_TituloPagar.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value());
}

// The file name is tested before the description, so a row lacking both reports the missing file
// first.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost(data::DataSet& ds) {
    if (ds.FieldByName("NOME_ARQUIVO").AsString().empty())
        recusa("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.", ui::mtError);
    if (ds.FieldByName("DESCRICAO").AsString().empty())
        recusa("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.", ui::mtError);
}

// The chosen file is read when the row is posted, so a file that cannot be read stores nothing; the
// record form's save writes the row and then its bytes in one transaction.
void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterPost(data::DataSet&) {
    if (TF_Titulo_Pagar_Detalhe_Anexos* forma = FormaAnexos(*this)) forma->LeArquivo();
}

// The factory builds a new adapter for the detail form that asks for it and passes ownership to
// that form through the unique_ptr.
void InstalaAnexos() {
    InstalaFabricaDialogoTitulo(DialogoTitulo::Anexos, [](DialogoTitulo, TF_Titulo_Pagar_Detalhe& detalhe) {
        return std::unique_ptr<DialogoTituloPagar>(new DialogoAnexos(detalhe));
    });
}

}  // namespace payables
