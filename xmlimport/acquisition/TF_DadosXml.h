#pragma once
// The XML acquisition dialog of both generations, one screen on two profiles: TF_Dados_XML_Novo,
// which the current incoming-invoice list creates with itself, and TF_Dados_XML, which the first-
// generation list opens for each import of a company. It fetches a supplier's NF-e by its access key
// from the company's document server (or, in developer mode, reads it from a local file) or reads a
// CT-e from a file or from the file of a folder whose name holds a key, tells the layout version,
// creates the mapping screen of that version owned by itself, refuses booked keys, documents of
// another company and unknown suppliers, and shows the screen. After a folder CT-e was saved it moves
// the file into the backup folder.
//
// While an import runs the dialog is the import context's acquisition dialog: the screens read its
// kind and company, hand it the recipient's tax id and ask it to move the file.
#include <memory>
#include <string>

#include "platform/data/Query.h"
#include "platform/data/Variant.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/xml/bind/BoundDocument.h"
#include "shell/forms/C_Form5.h"
#include "xmlimport/engine/ContextoImportacao.h"
#include "xmlimport/engine/Perfil.h"

namespace xmlimport::engine {
class TF_Mapeamento;
}

namespace xmlimport::acquisition {

enum class GeracaoDialogo {
    Novo,             // TF_Dados_XML_Novo
    PrimeiraGeracao,  // TF_Dados_XML
};

// How the two dialogs differ.
struct PerfilDadosXml {
    GeracaoDialogo geracao;
    const char* classe;
    const char* componente;
    // The mapping screen of each layout.
    engine::Perfil nfe200, nfe310, nfe400;
    engine::Perfil cte104, cte300, cteOutras;
    // The screens of the current generation take the kind, company, state and key from the dialog.
    // An NF-e "2.0" counts as 2.00.
    bool versao20;
    // FNotaEntradaNovo fixes the dialog to CT-e.
    bool somenteCTe;
    // The document text goes to the screens through UTF-8 and back: a text that is no UTF-8 is taken
    // in the workstations' code page.
    bool idaVoltaUtf8;
    // FormShow selects "NFe".
    bool mostraSelecionaNFe;
    // The party that pays a CT-e's freight must be the company.
    bool confereTomador;
    // The notice before the mapping screen shows.
    bool avisoAntesDaTela;
};

const PerfilDadosXml& DadosPerfil(GeracaoDialogo g);

class TF_DadosXml;
// The dialog behind the import context's acquisition dialog, nullptr when it is another one.
TF_DadosXml* DialogoDe(engine::DialogoDadosXml* dialogo);

class TF_DadosXml : public shell::forms::TF_Single_Form5 {
public:
    TF_DadosXml(ui::Component* owner, GeracaoDialogo geracao,
                engine::ContextoImportacao& contexto = engine::ContextoAtual());
    ~TF_DadosXml() override;

    const PerfilDadosXml& perfil() const { return perfil_; }

    // Reads the company's document-server parameters, refuses a missing one, prepares the HTTP
    // client and shows the dialog modally.
    void ImportaXML(ui::Component* Sender, const data::Variant& CodigoEmpresa);
    void B_ImportaClick(ui::Component* sender);
    void Importar1Click(ui::Component* sender);
    // The layout version of a document: a CT-e's cteProc versao, an NF-e's by its text.
    std::string retornaVersao(const std::string& sfile, const std::string& retorno);
    // Creates and loads the mapping screen of a CT-e.
    void inicializaDePara(const std::string& sXML, const std::string& sEspecie = "CTE");
    // After a save: a CT-e taken from a folder is written into the backup folder and deleted.
    void moverXML();
    void salvarRegistro(const std::string& dir, const std::string& campo);
    std::string carregarRegistro(const std::string& campo);
    // The document server's reply check (verificaRetorno in the first generation).
    void verificaErroRetorno(const std::string& texto);
    void verificaRetorno(const std::string& texto) { verificaErroRetorno(texto); }
    // The current dialog's public text cleaner (RetiraCaracteres.h); nothing of the module calls it.
    std::string retiraCaracteres(const std::string& retorno) const;

    // Screen handlers.
    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void FormKeyDown(ui::Component* sender, int& key, unsigned shift);
    void rdgTipoDocumentoClick(ui::Component* sender);
    void RGTipoImportacaoClick(ui::Component* sender);
    void b_arquivoClick(ui::Component* sender);
    void btnImportacaoPastaClick(ui::Component* sender);
    void btnCaminhoBackupClick(ui::Component* sender);
    void edt_ChaveAcessoExit(ui::Component* sender);
    void edt_ChaveAcessoKeyDown(ui::Component* sender, int& key, unsigned shift);
    void edtCaminhoBackupExit(ui::Component* sender);
    void edtCaminhoBackupKeyDown(ui::Component* sender, int& key, unsigned shift);

    // Write-only properties.
    void SetErro(const std::string& v) { FErro = v; }
    void SetMsgErro(const std::string& v) { FMsgErro = v; }
    void SetCNPJDestinatario(const std::string& v) { FCNPJDestinatario = v; }

    // The company of the import; the current list may fix the dialog to CT-e.
    data::Variant codEmpresa;
    bool FNotaEntradaNovo = false;

    // Controls.
    ui::Label *lblTipoDocumento, *lblTipoImportacao;
    ui::RadioGroup *RGPTIPO, *RGTipoImportacao;
    ui::Label *lblComando, *lblChaveAcesso, *lblCaminhoBackup;
    ui::Edit *edt_ChaveAcesso, *edtChaveAcesso, *edtCaminhoBackup;
    ui::SpeedButton *b_arquivo, *btnImportacaoPasta, *btnCaminhoBackup, *B_Importa;
    ui::MenuItem* Importar1;
    ui::OpenDialog* OpenDialog1;

    // The request to the document server, the CT-e version reader and the statements.
    net::HttpClient IdHTTP1;
    xml::bind::BoundDocument XMLDocument1;
    xml::bind::BoundNode* DocXMLCTe = nullptr;
    data::Query Q_ParametrosEDoc{"Q_ParametrosEDoc"};
    data::Query Q_ConsultaNota{"Q_ConsultaNota"};
    data::Query Q_CNPJDestinatario{"Q_CNPJDestinatario"};

    // State of the import.
    std::string delimitador;
    std::string ServerURL;
    std::string IdentificacaoAmbiente;
    bool vAtivaModoDesenvolvedor = false;
    // The folder CT-e: its text, the name of its file, its folder and the backup folder.
    std::string sXML;
    std::string NomeArquivo;
    std::string CaminhoChaveAcesso, CaminhoChaveAcessoBackup;
    // The mapping screen of the import under way (owned by the dialog), nullptr between imports.
    engine::TF_Mapeamento* TelaMapeamento() const { return tela_; }
    const std::string& CNPJDestinatario() const { return FCNPJDestinatario; }

private:
    friend TF_DadosXml* DialogoDe(engine::DialogoDadosXml* dialogo);
    class Ponte;
    struct Escopo;
    void criaTela();
    bool cte() const { return RGPTIPO->ItemIndex() == 1; }
    bool pasta() const { return RGTipoImportacao->ItemIndex() == 1; }
    void mostraControlesPasta(bool mostra);
    [[noreturn]] void recusa(const std::string& texto, ui::Control* foco = nullptr);
    std::string textoDocumento(const std::string& texto) const;
    std::string buscaNFe();
    engine::TF_Mapeamento* criaMapeamento(engine::Perfil perfil, const std::string& especie, const std::string& texto);
    void liberaTela();
    void importaCTePasta();

    const PerfilDadosXml& perfil_;
    engine::ContextoImportacao& contexto_;
    std::unique_ptr<Ponte> ponte_;
    engine::TF_Mapeamento* tela_ = nullptr;
    std::string FErro, FMsgErro, FCNPJDestinatario;
    std::string xml_grupo_, cnpj_, uf_;
};


// The registry key of the import's folders.
inline constexpr const char* kChaveRegistro = "Software\\Zarvento\\preferencias\\NotaEntradaImportacaoXML";

inline constexpr const char* kNotaNaoEncontrada =
    "Nota Fiscal não encontrada! \r\nPor favor, verifique estes passos:\r\n\r\n"
    "1) Integridade do XML ( Pode estar corrompido).\r\n2) Está salvo em formato ANSI.\r\n"
    "Caso afirmativo siga os seguintes passos:\r\n1) Descarte o XML enviado pelo fornecedor.\r\n"
    "2) Efetue o download do XML no site da receita federal utilizando a chave de acesso da nota e o "
    "Certificado Digital.\r\n3) Salve em formato ANSI.\r\n4) Importe novamente na pasta do edoc.\r\n5) Tente novamente.";

}  // namespace xmlimport::acquisition
