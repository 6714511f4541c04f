/*
 * Takes a fiscal document from the user's input to an open mapping screen, in one of two dialog
 * generations told apart by a constant profile. ImportaXML loads the company's settings, prepares
 * the HTTP client and shows the dialog; the import button then validates the input, gets the XML
 * from the server, a file or a folder, picks a mapping screen by the document's version and checks
 * the result against the company. The new screen is held in tela_ until the checks pass and is
 * freed on a refusal. While an import runs, the screen reaches back to the dialog through a bridge
 * in the shared context.
 */
#include "xmlimport/acquisition/TF_DadosXml.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "fiscalxml/cte200.h"
#include "invoices/list/ConferenciaDocumento.h"
#include "invoices/list/VersaoXml.h"
#include "invoices/rules/CriaControle.h"
#include "platform/net/Url.h"
#include "platform/sys/CodePage1252.h"
#include "platform/sys/Log.h"
#include "platform/sys/Preferences.h"
#include "platform/ui/Abort.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/C_Global_Form.h"
#include "xmlimport/acquisition/RetiraCaracteres.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::acquisition {

namespace fs = std::filesystem;
using engine::Perfil;
using invoices::cria;

namespace {

// The values are positional and must keep the order in which PerfilDadosXml declares its fields;
// the flag names noted here apply to kPrimeira in the same order.
const PerfilDadosXml kNovo{GeracaoDialogo::Novo, "TF_Dados_XML_Novo", "F_Dados_XML_Novo",
                           Perfil::V1, Perfil::V2N, Perfil::V3N, Perfil::V1, Perfil::V3N, Perfil::V2N,
                           /*versao20*/ true, /*somenteCTe*/ true, /*idaVoltaUtf8*/ true,
                           /*mostraSelecionaNFe*/ false, /*confereTomador*/ false, /*avisoAntesDaTela*/ false};
// The opposite of kNovo in all six flags: it accepts no "2.0" as a version, does not re-decode
// text, and does compare the CT-e's CNPJ and show the notice before the screen opens.
const PerfilDadosXml kPrimeira{GeracaoDialogo::PrimeiraGeracao, "TF_Dados_XML", "F_Dados_XML",
                               Perfil::V1, Perfil::V2, Perfil::V3, Perfil::V1, Perfil::V3, Perfil::V2,
                               false, false, false, true, true, true};

// An inner join: a company without a row in either table gives an empty result, which ImportaXML
// treats like missing settings.
constexpr const char* kSqlParametros =
    "SELECT P.XML_USUARIO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA, P.EDOC_SERIE_SCAN,\n"
    "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, KORVA.SO_NUMERO(E.CGC) CNPJ,\n"
    "       P.IDENTIFICACAO_AMBIENTE_NFE, E.UF\n"
    "FROM KORVA_NFE.PARAMETROS P, KORVA_FIS.EMPRESA E\n"
    "WHERE P.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
    "  AND P.CODIGO_EMPRESA = :codigo_empresa";
// Finds an entry already stored for the same company and key; the same key under another company
// does not count.
constexpr const char* kSqlConsultaNota =
    "SELECT * FROM KORVA_MAT.NOTA_ENTRADA\n"
    "WHERE CODIGO_EMPRESA = :codigo_empresa\n"
    "  AND CHAVE_ACESSO_NFE = :chave_acesso";
constexpr const char* kSqlCnpjDestinatario = "SELECT CGC FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :codigo_empresa";
// The CNPJ is looked up in the entity table, and the supplier is reached from there through
// ID_ENTIDADE.
constexpr const char* kSqlFornecedor =
    "SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, E.UF\n"
    "FROM KORVA_MAT.FORNECEDOR F, KORVA_VEN.ENTIDADE E\n"
    "WHERE F.ID_ENTIDADE = E.ID_ENTIDADE\n"
    "  AND E.CPF_CNPJ = :CGC";

std::string apara(const std::string& s) { return shell::AparaTexto(s); }

// The run-time library's UpperCase: ASCII letters only.
std::string maiusculas(std::string s) {
    // The bytes of accented letters lie outside a to z and pass unchanged, so UTF-8 text is not
    // damaged.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Whatever follows the last dot of the name counts as an extension: "nota" has none, "nota.v1" has
// ".v1".
bool semExtensao(const std::string& caminho) { return fs::path(caminho).extension().empty(); }

// "nota" becomes "nota.xml"; a name with some extension, even another one, is kept.
std::string comXml(const std::string& caminho) { return semExtensao(caminho) ? caminho + ".xml" : caminho; }

// Binary mode keeps the bytes as they are in the file, which the encoding test and the backup copy
// in moverXML depend on. An empty file gives an empty text.
std::string leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir o arquivo \"" + caminho + "\".");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Checks the form of the sequences: the lead byte sets the length and the rest must be
// continuation bytes. C3 A9 passes as a two-byte letter; a single E9 followed by "<" fails,
// because E9 announces three bytes. Plain ASCII and an empty text pass.
bool utf8Valido(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

// The CNPJ with its marks; a text that is no CNPJ stays as it is.
std::string cnpjFormatado(const std::string& cnpj) {
    try {
        return shell::FormataCNPJ(cnpj);
    } catch (const std::exception&) {
        return cnpj;
    }
}

// Compares without punctuation, so a CNPJ stored with its marks equals the same one stored as
// digits.
bool mesmoCnpj(const std::string& a, const std::string& b) { return shell::SoNumeros(a) == shell::SoNumeros(b); }

// Reads a null column as an empty text.
std::string texto(data::Query& q, const char* campo) {
    const data::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

}  // namespace

// Both profiles are constants of this unit, so the reference stays valid for the whole run.
const PerfilDadosXml& DadosPerfil(GeracaoDialogo g) { return g == GeracaoDialogo::Novo ? kNovo : kPrimeira; }

// The dialog as the mapping screens see it.
class TF_DadosXml::Ponte : public engine::DialogoDadosXml {
public:
    explicit Ponte(TF_DadosXml& d) : d_(d) {}
    int RGPTIPO() const override { return d_.RGPTIPO->ItemIndex(); }
    data::Variant codEmpresa() const override { return d_.codEmpresa; }
    void SetCNPJDestinatario(const std::string& cnpj) override { d_.SetCNPJDestinatario(cnpj); }
    void LimpaChaveAcesso() override { d_.edt_ChaveAcesso->SetText(""); }
    void moverXML() override { d_.moverXML(); }
    TF_DadosXml& dialogo() { return d_; }

private:
    // The dialog owns the bridge through ponte_, so this reference lives at least as long as the
    // bridge.
    TF_DadosXml& d_;
};

// The dialog is the context's acquisition dialog while an import runs.
struct TF_DadosXml::Escopo {
    engine::ContextoImportacao& ctx;
    engine::DialogoDadosXml* antes;
    // Remembers the dialog registered before, so that an import started inside another one gives
    // the context back as it found it.
    Escopo(engine::ContextoImportacao& c, engine::DialogoDadosXml* d) : ctx(c), antes(c.dialogo) { ctx.dialogo = d; }
    // Runs on a refusal or an exception too, so the context does not keep a dialog whose import
    // has ended.
    ~Escopo() { ctx.dialogo = antes; }
};

// Returns null for a null pointer and for a dialog that is not one of this unit's bridges.
TF_DadosXml* DialogoDe(engine::DialogoDadosXml* dialogo) {
    auto* p = dynamic_cast<TF_DadosXml::Ponte*>(dialogo);
    return p ? &p->dialogo() : nullptr;
}

namespace {
net::HttpOptions opcoesHttp() {
    net::HttpOptions o;
    // The document server speaks HTTP 1.0; a redirect is not followed.
    o.httpVersion = net::HttpVersion::Http10;
    o.followRedirects = false;
    o.log = [](std::string_view linha) { sys::log("Dados XML: " + std::string(linha)); };
    return o;
}
}  // namespace

TF_DadosXml::TF_DadosXml(ui::Component* owner, GeracaoDialogo geracao, engine::ContextoImportacao& contexto)
    : TF_Single_Form5(owner, DadosPerfil(geracao).classe),
      IdHTTP1(opcoesHttp()),
      perfil_(DadosPerfil(geracao)),
      contexto_(contexto),
      ponte_(std::make_unique<Ponte>(*this)) {
    SetName(perfil_.componente);
    SetCaption("Dados XML");
    // The controls have to exist before the form's handlers are set, since FormCreate and FormShow
    // write to them.
    criaTela();
    // The statements are set once; each import only closes them, binds the parameters and opens
    // them again.
    Q_ParametrosEDoc.SQL().SetText(kSqlParametros);
    Q_ConsultaNota.SQL().SetText(kSqlConsultaNota);
    Q_CNPJDestinatario.SQL().SetText(kSqlCnpjDestinatario);
    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { FormKeyDown(s, k, sh); };
}

TF_DadosXml::~TF_DadosXml() {
    // Without this, a dialog destroyed while still registered would leave the context pointing at
    // a freed bridge. Another dialog's registration is left alone.
    if (contexto_.dialogo == ponte_.get()) contexto_.dialogo = nullptr;
}

void TF_DadosXml::criaTela() {
    auto* painel = cria<ui::Panel>(this, "Panel1", this);
    lblTipoDocumento = cria<ui::Label>(this, "lblTipoDocumento", painel, "Tipo Documento");
    RGPTIPO = cria<ui::RadioGroup>(this, "RGPTIPO", painel);
    RGPTIPO->Items = {"NFe", "CTe"};
    RGPTIPO->Columns = 2;
    RGPTIPO->SetItemIndex(0);
    lblTipoImportacao = cria<ui::Label>(this, "lblTipoImportacao", painel, "Tipo Importação");
    RGTipoImportacao = cria<ui::RadioGroup>(this, "RGTipoImportacao", painel);
    RGTipoImportacao->Items = {"Arquivo", "Pasta"};
    RGTipoImportacao->Columns = 2;
    RGTipoImportacao->SetItemIndex(0);
    // The choice between file and folder exists for CT-e only, and the dialog starts on NFe;
    // rdgTipoDocumentoClick enables it.
    RGTipoImportacao->SetEnabled(false);
    lblComando = cria<ui::Label>(this, "lblComando", painel, "Chave de Acesso");
    // The main input, whose meaning follows the mode: the access key for an NF-e, a file path for
    // a CT-e from a file, the source folder for a CT-e from a folder.
    edt_ChaveAcesso = cria<ui::Edit>(this, "edt_ChaveAcesso", painel);
    b_arquivo = cria<ui::SpeedButton>(this, "b_arquivo", painel);
    btnImportacaoPasta = cria<ui::SpeedButton>(this, "btnImportacaoPasta", painel);
    lblChaveAcesso = cria<ui::Label>(this, "lblChaveAcesso", painel, "Chave de Acesso");
    // Used in folder mode only: the key searched for in the file names, not to be confused with
    // edt_ChaveAcesso.
    edtChaveAcesso = cria<ui::Edit>(this, "edtChaveAcesso", painel);
    lblCaminhoBackup = cria<ui::Label>(this, "lblCaminhoBackup", painel, "Mover para");
    edtCaminhoBackup = cria<ui::Edit>(this, "edtCaminhoBackup", painel);
    btnCaminhoBackup = cria<ui::SpeedButton>(this, "btnCaminhoBackup", painel);
    // The length of an access key; what the pick buttons put in is not limited.
    for (ui::Edit* e : {edt_ChaveAcesso, edtChaveAcesso, edtCaminhoBackup}) {
        e->MaxLength = 44;
        e->TabStop = true;
    }
    lblTipoDocumento->FocusControl = RGPTIPO;
    lblTipoImportacao->FocusControl = RGTipoImportacao;
    lblComando->FocusControl = edt_ChaveAcesso;
    lblChaveAcesso->FocusControl = edtChaveAcesso;
    lblCaminhoBackup->FocusControl = edtCaminhoBackup;
    b_arquivo->SetVisible(false);
    btnImportacaoPasta->SetVisible(false);
    mostraControlesPasta(false);

    B_Importa = shell::forms::BotaoBarra(this, ToolBar1, "B_Importa", "&Importa", "Importar arquivo");
    Importar1 = PopupMenu3->AddItem(this, "Importar1", "Importa", "", [this](ui::Component* s) { Importar1Click(s); });
    OpenDialog1 = ui::make<ui::OpenDialog>(this, "OpenDialog1");
    OpenDialog1->Filter = "xml|*.xml";

    // Connected after every control exists and the first selections are made, so those selections
    // cannot run a handler that touches a control not yet created.
    RGPTIPO->OnClick = [this](ui::Component* s) { rdgTipoDocumentoClick(s); };
    RGTipoImportacao->OnClick = [this](ui::Component* s) { RGTipoImportacaoClick(s); };
    b_arquivo->OnClick = [this](ui::Component* s) { b_arquivoClick(s); };
    btnImportacaoPasta->OnClick = [this](ui::Component* s) { btnImportacaoPastaClick(s); };
    btnCaminhoBackup->OnClick = [this](ui::Component* s) { btnCaminhoBackupClick(s); };
    B_Importa->OnClick = [this](ui::Component* s) { B_ImportaClick(s); };
    // Both fields share the handlers, but the exit handler works on edt_ChaveAcesso whichever of
    // the two was left.
    for (ui::Edit* e : {edt_ChaveAcesso, edtChaveAcesso}) {
        e->OnExit = [this](ui::Component* s) { edt_ChaveAcessoExit(s); };
        e->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { edt_ChaveAcessoKeyDown(s, k, sh); };
    }
    edtCaminhoBackup->OnExit = [this](ui::Component* s) { edtCaminhoBackupExit(s); };
    edtCaminhoBackup->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { edtCaminhoBackupKeyDown(s, k, sh); };
}

// Covers the fields that folder mode adds. The two pick buttons of the main input are not among
// them, so callers switch b_arquivo and btnImportacaoPasta themselves.
void TF_DadosXml::mostraControlesPasta(bool mostra) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{lblChaveAcesso, edtChaveAcesso, lblCaminhoBackup,
                                                              edtCaminhoBackup, btnCaminhoBackup})
        c->SetVisible(mostra);
}

// ---- entry ------------------------------------------------------------------------------------

void TF_DadosXml::ImportaXML(ui::Component*, const data::Variant& CodigoEmpresa) {
    // Closed first, because the dialog can be called again for another company and must not go on
    // with the earlier row.
    Q_ParametrosEDoc.Close();
    Q_ParametrosEDoc.ParamByName("codigo_empresa").SetAsFloat(CodigoEmpresa.IsNull() ? 0 : CodigoEmpresa.AsFloat());
    Q_ParametrosEDoc.Open();
    codEmpresa = CodigoEmpresa;
    // An empty result counts as null in every column, so a company without a parameter row is
    // refused with the first message, the one about the host.
    auto nulo = [this](const char* c) { return Q_ParametrosEDoc.IsEmpty() || Q_ParametrosEDoc.FieldByName(c).IsNull(); };
    const std::pair<const char*, const char*> exigidos[] = {
        {"XML_HOST", "Atenção! Host não configurado!"},       {"XML_PORTA", "Atenção! Porta não configurada!"},
        {"XML_GRUPO", "Atenção! Grupo não configurado!"},     {"XML_USUARIO", "Atenção! Usuario não configurado!"},
        {"XML_SENHA", "Atenção! Senha não configurada!"},     {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"}};
    // Stops at the first missing setting, before any member below is changed and before the dialog
    // is shown.
    for (const auto& [coluna, mensagem] : exigidos)
        if (nulo(coluna)) throw std::runtime_error(mensagem);
    delimitador = texto(Q_ParametrosEDoc, "EDOC_DELIMITADOR");
    IdentificacaoAmbiente = texto(Q_ParametrosEDoc, "IDENTIFICACAO_AMBIENTE_NFE");
    xml_grupo_ = texto(Q_ParametrosEDoc, "XML_GRUPO");
    cnpj_ = texto(Q_ParametrosEDoc, "CNPJ");
    uf_ = texto(Q_ParametrosEDoc, "UF");
    const std::string host = texto(Q_ParametrosEDoc, "XML_HOST"), porta = texto(Q_ParametrosEDoc, "XML_PORTA");
    ServerURL = (apara(host).rfind("http", 0) == 0 ? "" : "http://") + host + ":" + porta;
    // Exactly the three headers, and the credentials with the first request.
    IdHTTP1.clearHeaders();
    IdHTTP1.setHeader("encode", "true");
    IdHTTP1.setHeader("cnpj", cnpj_);
    IdHTTP1.setHeader("grupo", xml_grupo_);
    IdHTTP1.setBasicAuth(texto(Q_ParametrosEDoc, "XML_USUARIO"), texto(Q_ParametrosEDoc, "XML_SENHA"));
    // Only the new dialog does this. With FNotaEntradaNovo set it is fixed on CT-e; FormShow does
    // not undo that, because this profile has mostraSelecionaNFe off.
    if (perfil_.somenteCTe) {
        if (FNotaEntradaNovo) {
            RGPTIPO->SetItemIndex(1);
            RGPTIPO->SetEnabled(false);
        } else {
            RGPTIPO->SetItemIndex(0);
        }
    }
    // The import itself starts from the button inside this modal loop, so the settings and headers
    // above must be in place first.
    ShowModal();
}

void TF_DadosXml::Importar1Click(ui::Component*) { B_ImportaClick(B_Importa); }

// ---- screen -----------------------------------------------------------------------------------

void TF_DadosXml::FormCreate(ui::Component* sender) {
    // The base form's own creation work comes first, then the fields are emptied.
    TF_Single_Form5::FormCreate(sender);
    edt_ChaveAcesso->SetText("");
    edtChaveAcesso->SetText("");
    edtCaminhoBackup->SetText("");
}

void TF_DadosXml::FormShow(ui::Component*) {
    // The first-generation dialog goes back to NFe each time it is shown.
    if (perfil_.mostraSelecionaNFe) RGPTIPO->SetItemIndex(0);
    if (edt_ChaveAcesso->CanFocus()) SetActiveControl(edt_ChaveAcesso);
    // Developer mode lasts for one showing of the dialog and has to be switched on again.
    vAtivaModoDesenvolvedor = false;
}

void TF_DadosXml::FormKeyDown(ui::Component*, int& key, unsigned shift) {
    // The modifiers must be exactly Ctrl and Shift; with Alt held as well, nothing happens.
    if (key != 77 || shift != (ui::ssCtrl | ui::ssShift)) return;
    // While the mode is on, buscaNFe reads the NF-e from a local file instead of asking the
    // server.
    vAtivaModoDesenvolvedor = !vAtivaModoDesenvolvedor;
    SetCaption(vAtivaModoDesenvolvedor ? "Dados XML - Modo Desenvolvedor Ativado" : "Dados XML");
}

void TF_DadosXml::rdgTipoDocumentoClick(ui::Component*) {
    if (cte()) {
        lblComando->SetCaption("Arquivo XML");
        b_arquivo->SetVisible(true);
        RGTipoImportacao->SetEnabled(true);
        // The file or folder choice survives a change to NFe, so coming back to CT-e can land
        // directly in folder mode, where the saved folders are loaded again.
        if (pasta()) {
            mostraControlesPasta(true);
            btnImportacaoPasta->SetVisible(true);
            b_arquivo->SetVisible(false);
            edt_ChaveAcesso->SetText(carregarRegistro("caminho"));
            edtCaminhoBackup->SetText(carregarRegistro("caminhoBackup"));
        } else {
            mostraControlesPasta(false);
            btnImportacaoPasta->SetVisible(false);
            b_arquivo->SetVisible(true);
            edt_ChaveAcesso->SetText("");
        }
    } else {
        lblComando->SetCaption("Chave de Acesso");
        b_arquivo->SetVisible(false);
        RGTipoImportacao->SetEnabled(false);
        mostraControlesPasta(false);
        btnImportacaoPasta->SetVisible(false);
        // The field changes meaning with the document type, so a path must not stay behind as a
        // key.
        edt_ChaveAcesso->SetText("");
    }
    edtChaveAcesso->SetText("");
}

void TF_DadosXml::RGTipoImportacaoClick(ui::Component* sender) {
    if (pasta()) {
        lblComando->SetCaption("Caminho");
        btnImportacaoPasta->SetVisible(true);
        b_arquivo->SetVisible(false);
        mostraControlesPasta(true);
        edt_ChaveAcesso->SetText(carregarRegistro("caminho"));
        edtCaminhoBackup->SetText(carregarRegistro("caminhoBackup"));
    } else {
        // Supplies the "Arquivo XML" caption that folder mode had replaced; pasta() is already
        // false here, so the call takes its file branch.
        rdgTipoDocumentoClick(sender);
        btnImportacaoPasta->SetVisible(false);
        mostraControlesPasta(false);
        b_arquivo->SetVisible(true);
        edt_ChaveAcesso->SetText("");
    }
    edtChaveAcesso->SetText("");
}

void TF_DadosXml::b_arquivoClick(ui::Component*) {
    if (!OpenDialog1->Execute() || pasta()) return;
    // A name chosen without an extension gets ".xml", as a typed one does when the field is left.
    edt_ChaveAcesso->SetText(comXml(OpenDialog1->FileName));
}

void TF_DadosXml::btnImportacaoPastaClick(ui::Component*) {
    // The saved folder is where the selection starts, and the same variable receives the choice.
    // Cancelling changes neither the field nor the saved value.
    std::string pastaEscolhida = carregarRegistro("caminho");
    if (!ui::SelectDirectory("Selecione uma pasta", "", pastaEscolhida)) return;
    edt_ChaveAcesso->SetText(pastaEscolhida);
    salvarRegistro(pastaEscolhida, "caminho");
}

void TF_DadosXml::btnCaminhoBackupClick(ui::Component*) {
    std::string pastaEscolhida = carregarRegistro("caminhoBackup");
    if (!ui::SelectDirectory("Selecione uma pasta", "", pastaEscolhida)) return;
    edtCaminhoBackup->SetText(pastaEscolhida);
    salvarRegistro(pastaEscolhida, "caminhoBackup");
}

void TF_DadosXml::edt_ChaveAcessoExit(ui::Component*) {
    // An NF-e key is not remembered; only CT-e paths are.
    if (edt_ChaveAcesso->Text().empty() || !cte()) return;
    // In folder mode the text is a directory, which must not get an extension.
    if (!pasta()) edt_ChaveAcesso->SetText(comXml(edt_ChaveAcesso->Text()));
    salvarRegistro(edt_ChaveAcesso->Text(), "caminho");
}

void TF_DadosXml::edt_ChaveAcessoKeyDown(ui::Component*, int& key, unsigned) {
    // The shortcut works only while the file button is visible, which keeps it out of NF-e and
    // folder mode.
    if (key == 114 && b_arquivo->Visible()) b_arquivo->Click();
}

void TF_DadosXml::edtCaminhoBackupExit(ui::Component*) {
    if (edtCaminhoBackup->Text().empty() || !cte()) return;
    salvarRegistro(edtCaminhoBackup->Text(), "caminhoBackup");
}

void TF_DadosXml::edtCaminhoBackupKeyDown(ui::Component*, int& key, unsigned) {
    // The button is visible only in folder mode, so the shortcut does nothing elsewhere.
    if (key == 114 && btnCaminhoBackup->Visible()) btnCaminhoBackup->Click();
}

// ---- registry ---------------------------------------------------------------------------------

void TF_DadosXml::salvarRegistro(const std::string& dir, const std::string& campo) {
    // Stores one text per name under the key shared by both dialog generations.
    sys::Preferences p;
    p.OpenKey(kChaveRegistro, true);
    p.WriteString(campo, dir);
    p.CloseKey();
}

// A missing key, a missing value or an exception while reading all give an empty text: a lost
// setting leaves the field blank and does not stop the dialog.
std::string TF_DadosXml::carregarRegistro(const std::string& campo) {
    try {
        sys::Preferences p;
        if (!p.OpenKey(kChaveRegistro, false)) return "";
        return p.ValueExists(campo) ? p.ReadString(campo) : "";
    } catch (const std::exception&) {
        return "";
    }
}

// ---- the import -------------------------------------------------------------------------------

void TF_DadosXml::recusa(const std::string& texto, ui::Control* foco) {
    ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
    if (foco && foco->CanFocus()) SetActiveControl(foco);
    // Does not come back to the caller. The checks in B_ImportaClick and importaCTePasta rely on
    // this and have no return after a refusal.
    ui::Abort();
}

std::string TF_DadosXml::textoDocumento(const std::string& texto) const {
    // Valid UTF-8 passes unchanged, and so does any text in the first-generation dialog. Otherwise
    // the whole text is read as Windows-1252, so a lone E9 byte becomes "é".
    if (!perfil_.idaVoltaUtf8 || utf8Valido(texto)) return texto;
    return sys::DecodeWindows1252(texto);
}

void TF_DadosXml::verificaErroRetorno(const std::string& texto) {
    // The server reports failures as text, recognised by the word "exception" in any case. A reply
    // without it returns here and is taken as the document.
    const std::string maiusculo = maiusculas(texto);
    if (maiusculo.find("EXCEPTION") == std::string::npos) return;
    // This failure gets a plain message of its own; the others pass on the server's text.
    if (maiusculo.find("ESPDMANNFEHANDLENOTFOUNDEXCEPTION") != std::string::npos) {
        ui::MessageDlg(kNotaNaoEncontrada, ui::mtWarning, {ui::mbOK});
        throw std::runtime_error(kNotaNaoEncontrada);
    }
    std::string resto = texto;
    // Drops everything up to and including the delimiter, at most twice: with ";" the text
    // "A;B;motivo" is reduced to "motivo". With fewer delimiters, what is left after the last one
    // found is used.
    for (int vez = 0; vez < 2 && !delimitador.empty(); ++vez)
        if (const std::size_t p = resto.find(delimitador); p != std::string::npos) resto.erase(0, p + delimitador.size());
    throw std::runtime_error(resto);
}

std::string TF_DadosXml::retiraCaracteres(const std::string& retorno) const { return RetiraCaracteres(retorno); }

std::string TF_DadosXml::retornaVersao(const std::string& sfile, const std::string& retorno) {
    // One reader with the inbox's generation of invoices.
    if (cte()) return invoices::VersaoXmlCTe(XMLDocument1, textoDocumento(sfile), &DocXMLCTe);
    return invoices::VersaoXmlNFe(retorno);
}

std::string TF_DadosXml::buscaNFe() {
    // In developer mode the key field is taken as a file path and no request is sent.
    if (vAtivaModoDesenvolvedor) return leArquivo(comXml(edt_ChaveAcesso->Text()));
    // Each value is one query value, whatever it holds; a 44-digit key goes as it is.
    const std::string url = ServerURL + "/ManagerAPIWeb/nfe/xml?ChaveNota=" + net::urlEncode(edt_ChaveAcesso->Text()) +
                            "&encode=true&grupo=" + net::urlEncode(xml_grupo_) + "&cnpj=" + net::urlEncode(cnpj_);
    const net::HttpResponse r = IdHTTP1.get(url);
    if (r.status < 200 || r.status > 299) {
        // The server's own error reply first; any other failure is the status.
        verificaErroRetorno(shell::SubstituiTexto(r.body, "|", ""));
        // Reached when the failed reply carried no error text of the server's own.
        r.expectSuccess();
    }
    return r.body;
}

engine::TF_Mapeamento* TF_DadosXml::criaMapeamento(Perfil perfil, const std::string& especie, const std::string& texto) {
    // The dialog holds at most one screen, so one left from before goes first.
    liberaTela();
    // Stored in tela_ at once, so that B_ImportaClick's guard can free the screen if any later
    // step here throws.
    tela_ = engine::CriaMapeamento(perfil, this, contexto_);
    const engine::PerfilMapeamento& p = tela_->perfil();
    if (p.perfil == Perfil::V1 && especie == "NFE") tela_->SetChaveNFe(apara(edt_ChaveAcesso->Text()));
    // Company, state, key and kind are set before CarregaXml and ExecutaWS, so the screen has them
    // when it processes the document.
    if (p.geracaoAtual) {
        tela_->CodigoEmpresa = codEmpresa.IsNull() ? 0 : codEmpresa.AsFloat();
        tela_->UfEmpresa = uf_;
        // A CT-e gets an empty key here, because in its modes the field holds a path.
        tela_->nChaveAcesso = especie == "NFE" ? apara(edt_ChaveAcesso->Text()) : std::string();
        tela_->nEspecie = especie;
    }
    tela_->CarregaXml(textoDocumento(texto));
    // The first-generation screens take the kind from the dialog.
    tela_->ExecutaWS(p.geracaoAtual ? especie : std::string());
    // An NF-e whose own numbers disagree, from the server or from a file, goes no further than its
    // reading, as one from the inbox: its screen is not shown, so nothing of it is stored.
    if (especie == "NFE" && tela_->DocXML) invoices::ConfereTotaisNFe(tela_->DocXML->dom());
    return tela_;
}

void TF_DadosXml::liberaTela() {
    if (!tela_) return;
    engine::TF_Mapeamento* t = tela_;
    // Cleared before the screen is freed, so a call that comes back here during Free finds nothing
    // to free again.
    tela_ = nullptr;
    t->Free();
}

void TF_DadosXml::inicializaDePara(const std::string& sXMLTexto, const std::string& sEspecie) {
    const std::string versao = retornaVersao(sXMLTexto, "");
    // Unlike the NF-e, no CT-e version is refused: one that is neither 1.04, 3.00 nor 4.00, even
    // an empty one, gets the cteOutras screen.
    const Perfil perfil = versao == "1.04"                      ? perfil_.cte104
                          : versao == "3.00" || versao == "4.00" ? perfil_.cte300
                                                                 : perfil_.cteOutras;
    criaMapeamento(perfil, sEspecie, sXMLTexto);
}

void TF_DadosXml::importaCTePasta() {
    const std::string pastaOrigem = edt_ChaveAcesso->Text();
    const std::string chave = edtChaveAcesso->Text();
    std::vector<fs::path> arquivos;
    std::error_code erro;
    // With the error code, a missing or unreadable folder does not throw; the list stays empty and
    // the user is told that no file was found.
    for (fs::directory_iterator it(pastaOrigem, erro), fim; !erro && it != fim; it.increment(erro)) {
        const fs::path& p = it->path();
        // The extension is compared in capitals, so ".xml" and ".Xml" both count.
        if (maiusculas(p.extension().string()) == ".XML") arquivos.push_back(p);
    }
    // The folder's own order, by name.
    std::sort(arquivos.begin(), arquivos.end());
    bool achou = false;
    // The loop does not stop at a match: if several names contain the key, the last one in name
    // order is the one imported and later moved.
    for (const fs::path& p : arquivos) {
        const std::string nome = p.filename().string();
        // The key may stand anywhere in the name. The second test skips a file that has gone since
        // the folder was listed.
        if (nome.find(chave) == std::string::npos || !fs::exists(p)) continue;
        sXML = leArquivo(p.string());
        NomeArquivo = nome;
        // Made before the import, so that the folder is there when moverXML writes to it.
        fs::create_directories(edtCaminhoBackup->Text());
        // moverXML uses these copies and not the fields, which may have other contents by the time
        // it runs.
        CaminhoChaveAcesso = pastaOrigem;
        CaminhoChaveAcessoBackup = edtCaminhoBackup->Text();
        achou = true;
    }
    if (!achou) recusa("Arquivo xml não encontrado!");
    inicializaDePara(sXML, "CTE");
}

void TF_DadosXml::B_ImportaClick(ui::Component*) {
    // Lives to the end of the method, so the mapping screen can also reach the dialog while it is
    // shown modally below.
    Escopo escopo(contexto_, ponte_.get());
    const bool ehCte = cte(), porPasta = pasta();
    // 1 to 3: what the user typed.
    if (apara(edt_ChaveAcesso->Text()).empty()) {
        // Each refusal leaves the method, so the three lines work as one choice between the modes.
        if (!ehCte) recusa("É necessário informar uma chave de acesso! Por favor Verifique!");
        if (porPasta) recusa("É necessário informar o caminho! Por favor Verifique!");
        recusa("É necessário informar um arquivo XML CTe válido! Por favor Verifique!");
    }
    if (ehCte && porPasta) {
        if (apara(edtCaminhoBackup->Text()).empty())
            recusa("É necessário informar o caminho de backup dos arquivos! Por favor Verifique!", edtCaminhoBackup);
        if (apara(edtChaveAcesso->Text()).empty())
            recusa("É necessário informar a chave a ser localizada! Por favor Verifique!", edtChaveAcesso);
        // Only the length is checked here; whether the key exists is settled by the search in the
        // folder.
        if (edtChaveAcesso->Text().size() != 44) recusa("Informe uma chave válida! Por favor Verifique!", edtChaveAcesso);
    }
    if (ehCte && !porPasta) {
        // The extension is added before the existence test, so "nota" is looked for as "nota.xml".
        // The Enter key or a shortcut can start the import without the field having been left.
        edt_ChaveAcesso->SetText(comXml(edt_ChaveAcesso->Text()));
        if (!fs::exists(edt_ChaveAcesso->Text())) {
            ui::MessageDlg("Arquivo Inexistente !", ui::mtError, {ui::mbOK});
            if (edt_ChaveAcesso->CanFocus()) SetActiveControl(edt_ChaveAcesso);
            ui::Abort();
        }
    }

    // A screen refused or failed after its creation goes at once.
    struct Libera {
        TF_DadosXml& d;
        // Stays false through every check and becomes true only when the screen is handed over for
        // showing.
        bool ok = false;
        ~Libera() {
            if (!ok) d.liberaTela();
        }
    } libera{*this};

    // 4: the document and its screen.
    if (!ehCte) {
        try {
            std::string retorno = shell::SubstituiTexto(buscaNFe(), "|", "");
            // A reply with a success status can still carry an error text, so it is checked here
            // as well as in buscaNFe.
            verificaErroRetorno(retorno);
            const std::string versao = retornaVersao(retorno, retorno);
            Perfil perfil;
            // The short form "2.0" is accepted only by the profile with versao20, the new
            // dialog's.
            if (versao == "2.00" || (perfil_.versao20 && versao == "2.0")) perfil = perfil_.nfe200;
            else if (versao == "3.10") perfil = perfil_.nfe310;
            else if (versao == "4.00") perfil = perfil_.nfe400;
            else {
                ui::MessageDlg("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!",
                               ui::mtWarning, {ui::mbOK});
                ui::Abort();
            }
            criaMapeamento(perfil, "NFE", retorno);
        } catch (const std::exception& e) {
            ui::MessageDlgCaption("Erro ao importar XML", e.what(), ui::mtError, {ui::mbOK});
            // The user has seen the message; rethrowing the same exception ends the import and
            // lets the guard free the screen.
            throw;
        }
    } else if (porPasta) {
        importaCTePasta();
    } else {
        try {
            // The file is read again at each import, so a change made since it was picked is
            // included.
            inicializaDePara(leArquivo(edt_ChaveAcesso->Text()), "CTE");
        } catch (const std::exception& e) {
            ui::MessageDlgCaption("Erro ao Recuperar XML do Cte! ", e.what(), ui::mtError, {ui::mbOK});
            throw;
        }
    }

    // 5 to 9: the checks against the company.
    const double empresa = codEmpresa.IsNull() ? 0 : codEmpresa.AsFloat();
    // Only an NF-e is looked up as already stored; a CT-e skips this check. The screen exists by
    // now, and a refusal frees it through the guard.
    if (!ehCte) {
        Q_ConsultaNota.Close();
        Q_ConsultaNota.ParamByName("codigo_empresa").SetAsFloat(empresa);
        Q_ConsultaNota.ParamByName("chave_acesso").SetAsString(edt_ChaveAcesso->Text());
        Q_ConsultaNota.Open();
        if (!Q_ConsultaNota.IsEmpty()) {
            ui::MessageDlg("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\rDocumento: " +
                               texto(Q_ConsultaNota, "NOTA_ENTRADA") + "\rData de Entrada: " +
                               texto(Q_ConsultaNota, "DATA_ENTRADA"),
                           ui::mtError, {ui::mbOK});
            ui::Abort();
        }
    }
    Q_CNPJDestinatario.Close();
    Q_CNPJDestinatario.ParamByName("codigo_empresa").SetAsFloat(empresa);
    Q_CNPJDestinatario.Open();
    // A company that is not found gives an empty CNPJ for the comparisons below.
    const std::string cgc = Q_CNPJDestinatario.IsEmpty() ? std::string() : texto(Q_CNPJDestinatario, "CGC");
    if (!ehCte) {
        // The recipient is compared only when the company's environment setting is "1"; with
        // another value a differing CNPJ does not stop the import.
        if (IdentificacaoAmbiente == "1" && !mesmoCnpj(FCNPJDestinatario, cgc)) {
            ui::MessageDlgCaption("Erro", "CNPJ do Destinatário da Nota não confere com a Empresa selecionada.",
                                  ui::mtError, {ui::mbOK});
            ui::Abort();
        }
        data::Query fornecedor("Q_Fornecedor");
        fornecedor.SQL().SetText(kSqlFornecedor);
        // The issuer's CNPJ is read from the screen, so this lookup has to come after
        // criaMapeamento.
        fornecedor.ParamByName("CGC").SetAsString(tela_->CNPJEmitente);
        fornecedor.Open();
        if (fornecedor.IsEmpty()) {
            ui::MessageDlgCaption("Importação XML", "Fornecedor não cadastrado", ui::mtInformation, {ui::mbOK});
            ui::Abort();
        }
        // With more than one matching supplier, the first row of the result is used.
        tela_->codigo_fornecedor = fornecedor.FieldByName("CODIGO_FORNECEDOR").AsFloat();
    } else if (perfil_.confereTomador && !mesmoCnpj(tela_->CNPJEmitenteCTe, cgc)) {
        ui::MessageDlgCaption("Erro",
                              "CNPJ do Tomador (" + cnpjFormatado(tela_->CNPJEmitenteCTe) +
                                  ") não confere com a Empresa selecionada (" + cnpjFormatado(cgc) + ")",
                              ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    if (perfil_.avisoAntesDaTela)
        ui::MessageDlg("Por favor, informe a data de entrada e a categoria de entrada da nota para que os itens sejam "
                       "exibidos!",
                       ui::mtInformation, {ui::mbOK});

    // 10: the screen, released when it closes.
    libera.ok = true;
    engine::TF_Mapeamento* t = tela_;
    tela_ = nullptr;
    struct Solta {
        engine::TF_Mapeamento* t;
        // Also runs if ShowModal throws. Being the last guard created it goes first, so the dialog
        // is still registered in the context when the screen is released.
        ~Solta() { t->Release(); }
    } solta{t};
    t->ShowModal();
    if (edt_ChaveAcesso->CanFocus()) SetActiveControl(edt_ChaveAcesso);
}

void TF_DadosXml::moverXML() {
    // An NF-e and a CT-e from a single file have no backup folder, so nothing is moved.
    if (!cte() || !pasta()) return;
    const fs::path origem = fs::path(CaminhoChaveAcesso) / NomeArquivo;
    // A second call after a successful move finds no source file and does nothing.
    if (NomeArquivo.empty() || !fs::exists(origem)) return;
    const fs::path destino = fs::path(CaminhoChaveAcessoBackup) / NomeArquivo;
    {
        std::ofstream out(destino, std::ios::binary | std::ios::trunc);
        // Writes the text that was imported, byte for byte, replacing a file of the same name in
        // the backup folder.
        out << sXML;
        // Closed before the test, since a full disk may show only when the last buffered bytes are
        // written.
        out.close();
        if (!out) throw std::runtime_error("Não foi possível gravar o arquivo \"" + destino.string() + "\".");
    }
    // Removed only after the copy is known to be written, so a failure leaves the source in place.
    // Copying and removing also works between drives, where a plain rename fails.
    fs::remove(origem);
}

}  // namespace xmlimport::acquisition
