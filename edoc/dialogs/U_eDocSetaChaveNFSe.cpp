/*
 * Records by hand the verification key of a rejected service invoice in the document server's
 * database. The OK handler checks both fields, builds a protocol text from the key and today's
 * date, and updates the matching rows. The connection is opened on first use and kept by the form.
 * The count of updated rows decides between success, which closes with OK, and a warning that
 * leaves the dialog open.
 */
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"

#include <cmath>

#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"

namespace edoc::dialogs {

namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx): É takes
// two bytes and counts as one.
std::size_t caracteres(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(ui::Component* owner) : TFilter(owner, "TF_eDocSetaChaveNFSe") {
    SetName("F_eDocSetaChaveNFSe");
    SetCaption("Informe Chave NFSe");
    Label1 = ui::make<ui::Label>(this, "Label1", this);
    Label1->SetCaption("NFSe");
    edNFSe = ui::make<ui::Edit>(this, "edNFSe", this);
    edNFSe->SetEnabled(false);
    Label2 = ui::make<ui::Label>(this, "Label2", this);
    Label2->SetCaption("Informe Chave Consultada na Prefeitura");
    edChave = ui::make<ui::Edit>(this, "edChave", this);
    edChave->CharCase_ = ui::ecUpperCase;
    Label2->FocusControl = edChave;
    lblExplicacao = ui::make<ui::Label>(this, "lblExplicacao", this);
    lblExplicacao->SetCaption(
        "É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum motivo a "
        "prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um hifen, por "
        "exemplo: ABCD-XYZW");
    lblExplicacao->Font_.color = ui::clRed;
    B_OK->OnClick = [this](ui::Component* s) { B_OKClick(s); };
}

// A missing file name throws before database1_ is set, so a later call reads the settings again
// and retries.
db::Session& TF_eDocSetaChaveNFSe::Database1() {
    if (!database1_) {
        const sys::Settings settings;
        const std::string arquivo = settings.get("edoc_nfse_banco");
        if (arquivo.empty())
            throw ui::Error("O banco de dados do Manager eDoc (EdocNFSe) não está configurado (edoc_nfse_banco).");
        db::SessionOptions o;
        o.user = settings.get("edoc_nfse_usuario", "EDOC");
        const sys::Secret senha = settings.secret("edoc_nfse_senha");
        // With no secret stored, the password keeps the default of SessionOptions.
        if (!senha.empty()) o.password = senha.reveal();
        o.create = false;
        database1_ = std::make_unique<db::Session>(arquivo, o);
    }
    return *database1_;
}

void TF_eDocSetaChaveNFSe::B_OKClick(ui::Component* sender) {
    const std::string chave = edChave->Text();
    const std::string nfse = edNFSe->Text();
    // The hyphen counts: ABCD-XYZW has 9 characters and passes, ABCD-XY has 7 and is refused.
    if (caracteres(chave) < 8 || nfse.empty()) {
        ui::MessageDlg("Informe a chave!", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    db::Session& banco = Database1();
    // Drops the time of day (45000.75 becomes 45000), in keeping with the fixed 00:00:00 in the
    // protocol text.
    const double hoje = std::floor(sys::clock().now());
    const std::string codigo = sys::Settings().get("edoc_nfse_codigo_protocolo", "0000000");
    // Key ABCD-XYZW with the default code gives ABCD-XYZW_, the day, then 00:00:00_1_0000000.
    const std::string protocolo =
        chave + "_" + data::FormatDateTime("dd/mm/yyyy", data::DateTime{hoje}) + " 00:00:00_1_" + codigo;
    // The invoice number is matched against nrps, and only rejected rows qualify; once a row is
    // moved to ENVIADA, a second run for the same number no longer finds it.
    const long long aplicadas = banco.execute(
        "UPDATE TspdNFSe SET nprotocolo = :NPROTOCOLO, dtautorizacao = :DTAUTORIZACAO, nnota = :NNOTA,"
        " codverificacao = :CODVERIFICACAO, situacao = :SITUACAO_NOVA"
        " WHERE nrps = :NRPS AND situacao = :SITUACAO_ATUAL",
        {{"NPROTOCOLO", protocolo},
         {"DTAUTORIZACAO", db::Value::dateTime(hoje)},
         {"NNOTA", nfse},
         {"CODVERIFICACAO", std::string()},
         {"SITUACAO_NOVA", "ENVIADA"},
         {"NRPS", nfse},
         {"SITUACAO_ATUAL", "REJEITADA"}});
    if (aplicadas == 0) {
        // Nothing was rejected under that number: saying the key was applied would hide it.
        ui::MessageDlg("Nenhuma NFS-e rejeitada com o número " + nfse + " foi encontrada. A chave não foi aplicada!",
                       ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    ui::MessageDlg("Ok, chave aplicada!", ui::mtInformation, {ui::mbOK});
    TFilter::B_OKClick(sender);
    // The base closes; the caller tells an applied key by the result.
    if (Modal()) SetModalResult(ui::mrOk);
}

}  // namespace edoc::dialogs
