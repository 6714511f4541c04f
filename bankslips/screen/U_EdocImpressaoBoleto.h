#pragma once
// TF_eDocImpressaoBoleto ("Detalhe Nota Faturada"), the slip screen's data side: its settings, the slip
// query over the titles or notes the document manager staged, the company and account look-ups, the
// filling of one slip object from a row of the slip query, and the duplicate report. The document
// manager creates it without showing it, sets EnviaBoletoApenasSeNaoExistir, drives it and frees it.
//
//   ui::Freed<TF_eDocImpressaoBoleto> f(ui::createForm<TF_eDocImpressaoBoleto>(owner));
//   f->AbreConsultaBoletos(VarianteBoleto::Laser, Criterio::Notas, 0, hoje);   // KORVA.CLAUSULA_IN key 9
//   f->AbreParametrosDaExecucao();                                             // the first row's company
//   for (; !f->Q_Impressao_Boleto_Laser.Eof(); f->Q_Impressao_Boleto_Laser.Next()) {
//       f->AbreAgenciaBoleto();
//       f->NumeroBoletoTitulo = ...;                                           // drawn by the run
//       BoletoPreenchido b = f->PreencheBoleto(0);
//       b.LinhaDigitavel = f->LinhaDigitavel();
//   }
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bankslips/engine/Modelo.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/Variant.h"
#include "platform/print/Report.h"
#include "platform/sys/Automation.h"
#include "shell/forms/C_Filter.h"

namespace bankslips::screen {

enum class TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

// Raised by the document manager with "erro tratado" for a customer duplicate print it cannot run.
class ErroCarregandoDll : public std::runtime_error {
public:
    explicit ErroCarregandoDll(const std::string& texto) : std::runtime_error(texto) {}
};

// Set once a run has told the user that a slip e-mail was queued; each new screen clears it.
inline bool AvisoEmailRegistrado = false;

enum class VarianteBoleto { Laser, Avulsa };
// Which staged keys select the titles: titles under key 10, or notes under key 9.
enum class Criterio { Titulos, Notas };

// What the run stores with a new slip besides its PDF.
struct BoletoPreenchido {
    std::string LinhaDigitavel;
    std::string LocalPagamento;  // its first 70 characters
    std::array<std::string, 8> Linhas;
};

class TF_eDocImpressaoBoleto : public shell::forms::TFilter {
public:
    explicit TF_eDocImpressaoBoleto(ui::Component* owner);
    ~TF_eDocImpressaoBoleto() override;

    void FormCreate(ui::Component* sender);
    void FormShow(ui::Component* sender);
    void b_SairClick(ui::Component* sender);

    // 1: a title that already has a stored slip is neither listed nor printed at the end.
    void SetEnviaBoletoApenasSeNaoExistir(int Valor) { FEnviaBoletoApenasSeNaoExistir = Valor ? 1 : 0; }
    void SetEnviaBoletoApenasSeNaoExistir(bool Valor) { FEnviaBoletoApenasSeNaoExistir = Valor ? 1 : 0; }

    // The slip query with the variant's text, the other criterion's block switched off, and the binds;
    // opened on its first row.
    void AbreConsultaBoletos(VarianteBoleto Variante, Criterio Selecao, int OpcaoValor, double DataBase);
    // Q_ParametrosFinanceiro and Q_Parametros of the current row's company, Q_DadosCedente of its local
    // company: they serve every title of a run.
    void AbreParametrosDaExecucao();
    // Q_AgenciaBoleto of the current row's account and correspondent account.
    void AbreAgenciaBoleto();
    // The start of a title: its texts and flags emptied, its key, bank and correspondent read from the
    // current row, and Q_AgenciaBoleto opened for it.
    void PreparaTitulo();
    // Fills a new slip object from the current row of the slip query (see PreenchimentoTitulo.cpp)
    // and gives what is stored with it, all but the typeable line.
    BoletoPreenchido PreencheBoleto(int OpcaoValor);
    // The filled slip's typeable line, by its bank's rules (which raise on data they cannot use).
    std::string LinhaDigitavel();
    // The duplicate report over the notes staged under key 8, previewed.
    void VisualizaDuplicata();
    // The report over Q_Duplicata, built anew; the caller prints or previews it.
    print::Report& ppRpDuplicata();

    // Placeholders of the bank's observation text (the text is returned with each one replaced).
    std::string SubstituiNumeroNota(const std::string& Texto, double SequencialTitulo);
    std::string SubstituiNumeroPedido(const std::string& Texto, double SequencialTitulo);
    std::string SubstituiCodigoClienteAgente(const std::string& Texto, double SequencialTitulo);
    std::string SubstituiValorAbatimento(const std::string& Texto, int GerarPadrao, int OpcaoValor, double Valor);
    std::string SubstituiValorMulta(const std::string& Texto, double Valor);
    std::string SubstituiDiasProtesto(const std::string& Texto, int GerarPadrao, const data::Variant& Dias);
    std::string SubstituiMulta(const std::string& Texto, double Percentual, double Valor);
    std::string SubstituiMoraDiaria(const std::string& Texto, double Percentual, double Valor);
    std::string SubstituiDesconto(const std::string& Texto, double Percentual, double Valor);
    std::string SubstituiDataDesconto(const std::string& Data, const std::string& Texto);
    std::string SubstituiDataProtesto(const std::string& Data, const std::string& Texto);

    // Settings.
    int FEnviaBoletoApenasSeNaoExistir = 0;
    int Imprimir = 1;
    std::string Metodo_Faturamento, Calculo_Mora, Calculo_Multa;
    std::string sql_boleto_laser, sql_boleto_avulso;
    // The company of the run, read by the document manager.
    double Empresa = 0;

    // Run state.
    double Seq_Titulo = 0, Codigo_Banco = 0;
    data::Variant Banco_Correspondente, conta_correspondente;
    double banco_NN = 0, sequencial_conta = 0;
    std::string NumeroBoletoTitulo;
    int ObservacaoValorAbatimento = 0, ObservacaoDiasProtesto = 0;
    std::string V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto;
    // The observation text of the current title after its placeholders; empty when it has none.
    std::string ObservacaoTitulo;
    bool VDivergenciaHomologacao = false;
    data::Variant CobreBemX, CaminhoExe;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;

    data::Query Q_Impressao_Boleto_Laser{"Q_Impressao_Boleto_Laser"};
    data::Query Q_Impressao_Boleto_Avulsa_Laser{"Q_Impressao_Boleto_Avulsa_Laser"};
    data::Query Q_Parametros{"Q_Parametros"};
    data::Query Q_ParametrosFinanceiro{"Q_ParametrosFinanceiro"};
    data::Query Q_DadosCedente{"Q_DadosCedente"};
    data::Query Q_Observacao_Banco{"Q_Observacao_Banco"};
    data::Query Q_AgenciaBoleto{"Q_AgenciaBoleto"};
    data::Query Q_Duplicata{"Q_Duplicata"};
    data::DataSource DS_Duplicata;
    // The note and order numbers of the observation's placeholders, kept from one title to the next
    // so that a run of slips prepares each statement once.
    data::Query Q_NumeroNota{"Q_Substituicao"};
    data::Query Q_NumeroPedido{"Q_Substituicao"};

    // The slip object, made anew for each title so that nothing of one customer's slip reaches the
    // next one's.
    std::unique_ptr<TgbTitulo> gbBoleto;

    ui::SpeedButton* b_Sair;

    // -- generation run --
    // Creates the run's button and sets its queries' texts (called once by the constructor).
    void LigaGeracaoBoleto();
    // The document manager's one call: GerarBoleto with today's date, value option 0, no
    // justification and no regeneration; origin and operation by the operation and the manager's state.
    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
    // The run over the titles the caller staged (KORVA.CLAUSULA_IN key 9 for origin "A", else key 10).
    // Operacao "N" e-mails stored slips again; refusals show their box and abort silently.
    bool GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor, double DataBase,
                     const std::string& Justificativa, bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
    // The newest stored slip of the title written into the module's private temporary folder; its
    // path, or "" when there is none or it cannot be written.
    std::string carregarBoleto(double SequencialTitulo);
    bool ExisteBoletoGerado(double SequencialTitulo);
    // "Tit" + key + the date and time digits + ".pdf".
    std::string NomeArquivoBoletoPadrao(double SequencialTitulo);
    // The listed PDFs merged into "Merge.pdf", then opened (view mode or Imprimir 0) or printed.
    bool ImprimeBoletosGerados(const std::vector<std::string>& Boletos);
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
    // Draws the title's nosso número in the database and returns it, committed at once (also a
    // transaction the caller had open): a drawn number stays drawn.
    std::string GeraNossoNumero();
    // The stored slip row and the title's typeable line, in one transaction.
    bool GravaBoletoGerado(const std::string& Arquivo, const std::string& Origem,
                           const std::vector<std::string>& MensagemInstrucao, const BoletoPreenchido& Boleto,
                           const std::string& Justificativa, double Valor, double SequencialTitulo);
    // The homologation check of the title about to be built (only under
    // ImpressaoBoletoPelaTelaTituloReceber), and its follow-up on divergences.
    void VerificaHomologacaoTitulo();
    void TrataDivergenciaHomologacao();
    // The older run of the tool button "&Impressão": prints each title's slip directly.
    void B_ImpressaoLaserClick(ui::Component* Sender);
    ui::SpeedButton* B_ImpressaoLaser;
    // True while B_ImpressaoLaserClick fills a slip: its older filling rules apply.
    bool PreenchimentoImpressaoLaser = false;

    // The slip e-mail of one title through the notification queue; Caminho "" attaches the stored slip.
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);
    // The entity's financial ('FI') addresses joined by ";".
    std::string EmailsFinanceirosEntidade(double IdEntidade);
    data::Query qryDadosEmail{"qryDadosEmail"};
    data::Query qryEntidade{"qryEntidade"};

    // The CobreBemX route of an account with UTILIZA_COBREBEMX = 1.
    void GerarBoletoCobreBemX();
    void ConfigurarContaCobreBemX();
    void PreencherDocumentoCobreBemX();
    std::string HtmlBoletoCobreBemX(double CodigoBanco);
    // The component's account object (CobreBemX names its ProgID once created); the module's own
    // object when no component is installed, which prints through ImprimeBoletoPeloLayoutDoModulo.
    std::shared_ptr<sys::AutomationObject> ContaCobreBemX;
    // The title's slip filled from the current row and written as a PDF page that is printed, the
    // stand-in for the component's print.
    void ImprimeBoletoPeloLayoutDoModulo();
    // The nosso número as drawn for the title, before the CobreBemX route shortens bank 104's.
    std::string NossoNumeroSorteado;

private:
    std::unique_ptr<print::RecordSource> fonteDuplicata_;
    std::unique_ptr<print::Report> relatorioDuplicata_;
};

// The digits of the text as a number of at least 14 digits; fifteen zeros when it has no digit.
std::string SoNumerosDocumento(const std::string& Texto);

}  // namespace bankslips::screen
