// The slip screen's generation run: per title the stored slip is reused, or a nosso número is drawn,
// the range is checked, the slip is filled, written as a PDF and stored, and its e-mail queued; at the
// end the listed slips are merged into one file that is printed or opened.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "bankslips/output/Saida.h"
#include "bankslips/run/Gerenciador.h"
#include "bankslips/run/Recusa.h"
#include "bankslips/run/U_Rel_DivergenciaHomologacao.h"
#include "bankslips/run/U_ValidacaoHomologacaoBoleto.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "bankslips/screen/U_MensagemNossoNumero.h"
#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/Caracteres.h"
#include "shell/U_KORVA_Arquivos.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Macros.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/U_KORVA_Sistema.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/C_Global_Form.h"

namespace bankslips::run {

// Refuses the run and must not return: callers go on to read the current row right after it.
// Started from the receivables screen, it throws the text for that caller to handle; otherwise it
// shows a box and aborts.
void Recusa(const screen::TF_eDocImpressaoBoleto& Tela, const std::string& Texto) {
    if (Tela.ImpressaoBoletoPelaTelaTituloReceber) {
        // Trailing blanks are cut from the thrown text; the box shows the text as it came.
        std::string t = Texto;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        throw std::runtime_error(t);
    }
    ui::MessageDlg(Texto, ui::mtError, {ui::mbOK});
    ui::Abort();
}

}  // namespace bankslips::run

namespace bankslips::screen {

namespace {

std::string Aparado(const std::string& t) { return shell::AparaTexto(t); }

// The name part of a stored file name: whatever folder a row names, the file is written only into
// the module's own temporary folder.
std::string SoNomeArquivo(const std::string& nome) {
    // Both separators count, whichever comes last: "a/b\c.pdf" gives "c.pdf". A name ending in a
    // separator gives an empty string.
    const auto barra = nome.find_last_of("/\\");
    std::string n = barra == std::string::npos ? nome : nome.substr(barra + 1);
    // The two folder names are turned into an empty string, which makes carregarBoleto fall back
    // to its default file name.
    return n == "." || n == ".." ? std::string() : n;
}

// Makes sure both PDF libraries load and tries to install them if either does not. A failed
// installation is only reported: the run carries on, and a later step that needs them may fail
// instead.
void VerificaBibliotecasPDF() {
    if (shell::DLLCarregavel("PDFSplitMerge.DLL") && shell::DLLCarregavel("pdfkit.dll")) return;
    try {
        shell::InstalaPDFSplitMerge(false);
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        ui::MessageDlg("É necessário Registrar as Dlls PDFSplitMerge.DLL e pdfkit.dll! Por favor, contacte o Setor de "
                       "T.I. ",
                       ui::mtError, {ui::mbOK});
    }
}

// Reads the whole file in binary mode, so no byte of the PDF is translated. A file that cannot be
// opened raises an error instead of yielding an empty slip.
db::Blob LeArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível ler o arquivo do boleto " + caminho);
    return db::Blob(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Sets the texts of the two e-mail queries and creates the hidden laser button. It has to run
// before the first GerarNotificacaoEnvioBoleto, which only fills in the parameters and opens them.
void TF_eDocImpressaoBoleto::LigaGeracaoBoleto() {
    B_ImpressaoLaser = shell::forms::BotaoBarra(this, ToolBar1, "B_ImpressaoLaser", "&Impressão", "");
    B_ImpressaoLaser->SetVisible(false);
    B_ImpressaoLaser->OnClick = [this](ui::Component* s) { B_ImpressaoLaserClick(s); };
    // The inner joins decide whether a title can be mailed at all, while the left joins keep a
    // title that has no outgoing note or no notification process; those columns are then null.
    qryDadosEmail.SQL().SetText(
        "SELECT /*PRG# 9070*/ P.ENVIAR_EMAIL_BOLETO, P.ID_AUTO_TEXTO, A.ASSUNTO, A.MENSAGEM, PN.REMETENTE_DEFAULT,\n"
        "       C.ID_ENTIDADE, C.RAZAO_SOCIAL, C.CGC CLIENTE_CNPJ, A.ID_PROCESSO_NOTIFICACAO, T.CODIGO_EMPRESA,\n"
        "       T.SEQUENCIAL_TITULO_RECEBER, E.CGC EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL,\n"
        "       E.ENDERECO EMPRESA_ENDERECO, E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE,\n"
        "       NS.NOTA_SAIDA, T.DATA_VENCIMENTO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  JOIN KORVA.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO\n"
        "  LEFT JOIN KORVA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO\n"
        "  LEFT JOIN KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
        " WHERE P.ENVIAR_EMAIL_BOLETO = 1\n"
        "   AND T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER");
    // NVL treats an address without a type as FI, so it is used for the slip e-mail as well.
    qryEntidade.SQL().SetText(
        "SELECT /*PRG# 9070*/ M.ID_ENTIDADE CODIGO_ENTIDADE, E.RAZAO_SOCIAL NOME, M.EMAIL, NVL(M.TIPO_MAIL, 'FI') TIPO_MAIL\n"
        "  FROM KORVA_VEN.ENTIDADE_EMAIL M\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = M.ID_ENTIDADE\n"
        " WHERE M.ID_ENTIDADE = :ID_ENTIDADE\n"
        "   AND NVL(M.TIPO_MAIL, 'FI') = 'FI'\n"
        " ORDER BY M.ID_ENTIDADE_EMAIL");
}

// Translates the screen's operation into the codes GerarBoleto works with. Viewing passes "I",
// which reuses a stored slip without queuing its e-mail; other operations pass "N". Origin "M" is
// chosen only for viewing with the manager and its NFSe tab visible. Regeneration is never
// requested from here.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel) {
    std::string origem = "A", operacao = "N";
    if (Operacao == TOperacaoBoleto::opVisualizar) {
        run::GerenciadorDocumentos* g = run::F_eDoc();
        origem = g && g->Visivel() && g->AbaNFSeVisivel() ? "M" : "A";
        operacao = "I";
    }
    // Drops the time of day, since the integer part of the value is the day: 100.75 becomes 100.
    const double hoje = std::floor(sys::clock().now());
    return GerarBoleto(origem, operacao, 0, hoje, "", false, Enviar, SomenteLinhaDigitavel);
}

// Handles each title in one of two ways: a stored slip is reused, or a new one is numbered,
// filled, checked, written and stored. Either way the file may join Gerados, which is merged once
// at the end. Recusa and ui::Abort leave the method midway, so slips stored for earlier titles
// stay stored but are not merged or printed.
bool TF_eDocImpressaoBoleto::GerarBoleto(const std::string& Origem, const std::string& Operacao, int OpcaoValor,
                                         double DataBase, const std::string& Justificativa, bool regerar, bool Enviar,
                                         bool SomenteLinhaDigitavel) {
    bool Result = true;
    std::vector<std::string> Gerados;
    std::vector<std::string> MensagemInstrucao;
    bool ImprimirNoFim = false;
    // The flag is a member and keeps its value between runs, so a divergence left from an earlier
    // run has to be cleared before the loop tests it.
    VDivergenciaHomologacao = false;

    // 2-4: the slip query of the variant, the criterion of the origin, the first row.
    run::GerenciadorDocumentos* g = run::F_eDoc();
    const bool avulsa = g && g->Visivel() && (g->AbaNFeVisivel() || g->AbaNFSeVisivel());
    // Origin "A" selects by notes, any other by titles. The loop below starts from the row this
    // call leaves current; there is no First() in between.
    AbreConsultaBoletos(avulsa ? VarianteBoleto::Avulsa : VarianteBoleto::Laser,
                        Origem == "A" ? Criterio::Notas : Criterio::Titulos, OpcaoValor, DataBase);
    auto& R = Q_Impressao_Boleto_Laser;
    if (R.Eof()) run::Recusa(*this, "Não há boletos a serem impressos!");

    // 5: the first title must name a bank and an account, unless the supplier authorised it.
    if (Aparado(R.FieldByName("SUPPLIER_CODIGO_AUTORIZACAO").AsString()).empty()) {
        if (R.FieldByName("CODIGO_BANCO").IsNull())
            run::Recusa(*this, "O título referente a nota " + R.FieldByName("NOTA_SAIDA").AsString() +
                                   " não esta relacionado a nenhum banco!");
        if (R.FieldByName("CONTA_CORRENTE_DEFAULT").IsNull())
            run::Recusa(*this, "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
    }

    // 6-7.
    VerificaBibliotecasPDF();
    AbreParametrosDaExecucao();

    // 8: the titles in query order.
    for (; !R.Eof(); R.Next()) {
        // One title that is not approved stops the whole run, not just that title. Runs that want
        // just the typeable line are exempt.
        if (R.FieldByName("SITUACAO_APROVACAO").AsString() != "A" && !SomenteLinhaDigitavel)
            run::Recusa(*this, "Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída "
                               "não autorizada!");

        const double titulo = R.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat();
        // Per-title switches: EnviarEste narrows Enviar for this title, Listar decides whether its
        // file joins the merge, and ImprimirNoFim whether there is a merge at all.
        bool EnviarEste = Enviar, Listar = true;
        // For origin "A" with e-mail on, this client setting suppresses the e-mail and the
        // listing. The slip itself is still loaded or generated and stored.
        if (Origem == "A" && Enviar && int(R.FieldByName("NAO_EMITE_BOLETO_FATURAMENTO").AsFloat()) == 1) {
            EnviarEste = false;
            Listar = false;
        } else if (FEnviaBoletoApenasSeNaoExistir == 1) {
            // Must be asked before the slip is generated: GravaBoletoGerado inserts a row, after
            // which the count would no longer be zero.
            const bool existe = ExisteBoletoGerado(titulo);
            Listar = !existe;
            ImprimirNoFim = !existe;
        } else {
            ImprimirNoFim = true;
        }

        // These members outlive the pass, so without the reset one title's notes, agency data or
        // protest days could carry over to the next slip.
        V_DadosAgenciaBoleto.clear();
        V_PostoAgencia.clear();
        V_ObservacaoBoleto.clear();
        ObservacaoTitulo.clear();
        ObservacaoValorAbatimento = 0;
        ObservacaoDiasProtesto = 0;

        // A title with a supplier authorisation code is never regenerated, even when asked: its
        // stored slip is looked up first, and a new one is made only if none can be loaded.
        const bool regenera = regerar && Aparado(R.FieldByName("SUPPLIER_CODIGO_AUTORIZACAO").AsString()).empty();
        std::string Arquivo;
        bool guardado = false;
        if (!regenera) {
            Arquivo = carregarBoleto(titulo);
            guardado = !Arquivo.empty();
            // Only operation "N" queues the e-mail of a stored slip again; a view ("I") just uses
            // the file.
            if (guardado && Operacao == "N") {
                if (!GerarNotificacaoEnvioBoleto(titulo, EnviarEste)) {
                    ImprimirNoFim = false;
                    Result = false;
                } else {
                    Result = true;
                }
            } else if (guardado) {
                Result = true;
            }
        }

        if (!guardado) {
            // Keep this ahead of the draw: GeraNossoNumero works on Seq_Titulo, a member this loop
            // does not assign itself.
            PreparaTitulo();
            // The nosso número is committed as soon as it is drawn, so that no write transaction
            // stays open across the range warning (a box) or the PDF: every other session writes
            // meanwhile. A run that fails before its slip is stored leaves that number unused, a gap
            // the bank does not mind; the slip and its typeable line go in together, so there is
            // never a slip without its number, nor two titles with one number.
            NumeroBoletoTitulo = GeraNossoNumero();
            // The number range checked next is that of the correspondent bank when the title has
            // one, otherwise that of its own bank and default account. A correspondent without an
            // account is checked as account 0.
            if (!Banco_Correspondente.IsNull()) {
                banco_NN = Banco_Correspondente.AsFloat();
                sequencial_conta = conta_correspondente.IsNull() ? 0 : conta_correspondente.AsFloat();
            } else {
                banco_NN = Codigo_Banco;
                sequencial_conta = R.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat();
            }
            VerificaFaixaNossoNumero(banco_NN, sequencial_conta);

            if (int(R.FieldByName("UTILIZA_COBREBEMX").AsFloat()) == 1) {
                // The number is kept whole here before the next line may shorten it. For bank 104
                // the first character is dropped, so "14012" is used as "4012" while
                // NossoNumeroSorteado stays "14012".
                NossoNumeroSorteado = NumeroBoletoTitulo;
                if (int(Codigo_Banco) == 104 && !NumeroBoletoTitulo.empty()) NumeroBoletoTitulo.erase(0, 1);
                GerarBoletoCobreBemX();
                // The component printed this title; the run ends here.
                ui::Abort();
            }

            try {
                // The order matters: the typeable line is added to the filled slip before it is
                // stored, and the homologation check comes before any PDF or table row exists, so
                // a divergence leaves neither behind.
                BoletoPreenchido b = PreencheBoleto(OpcaoValor);
                b.LinhaDigitavel = LinhaDigitavel();
                VerificaHomologacaoTitulo();
                if (!VDivergenciaHomologacao) {
                    Arquivo = bankslips::GerarPDF(*gbBoleto, "X", Origem, MensagemInstrucao);
                    // Has to precede the notification: for origin "A" the two-argument overload
                    // reads the slip back from the table.
                    GravaBoletoGerado(Arquivo, Origem, MensagemInstrucao, b, Justificativa,
                                      R.FieldByName("VALOR").AsFloat(), titulo);
                    Result = true;
                    // Other origins attach the PDF just written, and a failed e-mail does not
                    // change their result. For origin "A" a failed e-mail makes the result false
                    // and cancels the printing.
                    if (Origem != "A") {
                        GerarNotificacaoEnvioBoleto(titulo, Arquivo, EnviarEste);
                        Result = true;
                    } else if (!GerarNotificacaoEnvioBoleto(titulo, EnviarEste)) {
                        ImprimirNoFim = false;
                        Result = false;
                    }
                }
            } catch (...) {
                Result = false;
                throw;
            }
        }

        // A title whose slip was not written (a homologation divergence) has nothing to list.
        if (Listar && !Arquivo.empty()) Gerados.push_back(Arquivo);
    }

    // When the merge runs, its outcome becomes the result; when it is skipped, the result set by
    // the titles stands.
    if (ImprimirNoFim) Result = ImprimeBoletosGerados(Gerados);
    return Result;
}

// Writes the title's newest stored slip to the private temporary folder and returns its path. An
// empty string stands for no row, no bytes, a path that is too long or a failed write, and
// GerarBoleto answers it by making a new slip. The query sits outside the try, so a database error
// there still reaches the caller.
std::string TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo) {
    const db::ResultSet r = Q_Impressao_Boleto_Laser.Session().query(
        "SELECT /*PRG# 9070*/ BOLETO_IMPRESSO, NOME_ARQUIVO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER_BOLETO\n"
        " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
        " ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC",
        {{"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)}});
    if (r.empty()) return {};
    try {
        // Cells are read by position: 0 is BOLETO_IMPRESSO and 1 is NOME_ARQUIVO, so the SELECT
        // list must keep that order.
        const db::Value& bytes = r.rows[0][0];
        if (bytes.isNull()) return {};
        std::string nome = SoNomeArquivo(Aparado(r.rows[0][1].isNull() ? std::string() : r.rows[0][1].asString()));
        if (nome.empty()) nome = NomeArquivoBoletoPadrao(SequencialTitulo);
        const std::string caminho = sys::privateTempFolder() + nome;
        // Counts characters, not bytes, and includes the folder; a longer path is treated as if
        // there were no slip.
        if (shell::contaCaracteres(caminho) > 260) return {};
        // A file of the same name left by an earlier load is overwritten, so loading a title twice
        // leaves one file.
        std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
        if (!out) return {};
        const db::Blob& b = bytes.asBlob();
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        out.close();
        // Tested after close(), because buffered bytes may be flushed only then; a full disk can
        // surface here and not at write().
        return out ? caminho : std::string();
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

// Counts rows without looking at their content, so a row whose bytes are null counts here although
// carregarBoleto returns nothing for it.
bool TF_eDocImpressaoBoleto::ExisteBoletoGerado(double SequencialTitulo) {
    const db::Value n = Q_Impressao_Boleto_Laser.Session().scalar(
        "SELECT /*PRG# 9070*/ COUNT(1) QTDE FROM KORVA_FIN.TITULO_RECEBER_BOLETO"
        " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
        {{"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)}});
    return !n.isNull() && n.asDouble() > 0;
}

// Builds a name from the title and the current date and time, keeping just the digits because
// separators such as / and : are not allowed in Windows file names. A time of 14:07:09 contributes
// 140709. The digit order follows the application's format settings.
std::string TF_eDocImpressaoBoleto::NomeArquivoBoletoPadrao(double SequencialTitulo) {
    const data::FormatSettings& fs = data::AppFormatSettings();
    const std::string quando =
        data::FormatDateTime(fs.ShortDateFormat + " " + fs.LongTimeFormat, data::DateTime{sys::clock().now()});
    std::string digitos;
    for (char c : quando)
        if (c >= '0' && c <= '9') digitos += c;
    return "Tit" + data::FloatToStr(SequencialTitulo) + digitos + ".pdf";
}

// Merges the slips into one file, then opens or prints it. An empty list shows a message and still
// returns true; false means an exception was caught, so the caller learns of the failure but not
// its cause.
bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const std::vector<std::string>& Boletos) {
    try {
        const db::Value modo = Q_Impressao_Boleto_Laser.Session().scalar(
            "SELECT /*PRG# 9070*/ F.MODO_EMISSAO_DOCUMENTO_EDOC FROM KORVA_RH.FUNCIONARIO F"
            " WHERE TRIM(F.USERNAME) = TRIM(USER)");
        std::string caminho;
        // Each run's batch is a file of its own in the user's folder.
        if (!Boletos.empty()) shell::MesclaPDFs(Boletos, "Merge.pdf", caminho, true);
        if (caminho.empty()) {
            ui::MessageDlg("Nenhum Boleto a Ser Impresso!", ui::mtInformation, {ui::mbOK});
        } else if ((!modo.isNull() && modo.asString() == "V") || Imprimir == 0) {
            shell::AbreArquivo(caminho);
        } else {
            shell::ImprimeArquivo(caminho);
        }
        return true;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// Opens or prints the stored slip of a single title without generating one: it returns false if
// there is none to load or if opening or printing fails.
bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar) {
    try {
        const std::string arquivo = carregarBoleto(SequencialTitulo);
        if (arquivo.empty()) return false;
        if (Visualizar)
            shell::AbreArquivo(arquivo);
        else
            shell::ImprimeArquivo(arquivo);
        return true;
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

// The package procedure draws the number and has no output parameter, so the number is read back
// from the title's row. The commit and the rollback both act on a transaction the caller may have
// opened, so call this with no pending work that must stay undecided.
std::string TF_eDocImpressaoBoleto::GeraNossoNumero() {
    db::Session& s = Q_Impressao_Boleto_Laser.Session();
    if (!s.inTransaction()) s.startTransaction();
    try {
        s.execute("begin\n"
                  "korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);\n"
                  "end;",
                  {{"p_sequencial_titulo_receber", db::Value(Seq_Titulo)}});
        // Committed also when the transaction was the caller's: a drawn number stays drawn.
        if (s.inTransaction()) s.commit();
    } catch (...) {
        if (s.inTransaction()) s.rollback();
        throw;
    }
    const data::Variant n =
        shell::BuscaValorTabela("KORVA_FIN.TITULO_RECEBER", "NUMERO_TITULO_BANCO", "SEQUENCIAL_TITULO_RECEBER", Seq_Titulo);
    return n.IsNull() ? std::string() : n.AsString();
}

// Stores the PDF with its lines and texts, and the typeable line on the title. Failure is reported
// by exception, never by the return value, which is always true.
bool TF_eDocImpressaoBoleto::GravaBoletoGerado(const std::string& Arquivo, const std::string& Origem,
                                               const std::vector<std::string>& MensagemInstrucao,
                                               const BoletoPreenchido& Boleto, const std::string& Justificativa,
                                               double Valor, double SequencialTitulo) {
    db::Session& s = Q_Impressao_Boleto_Laser.Session();
    // Read before any transaction is opened here, so an unreadable file fails with nothing to
    // undo.
    db::Blob bytes = LeArquivo(Arquivo);
    std::string mensagem;
    // The line break goes between entries, not after the last: "a" and "b" give "a\r\nb", and an
    // empty list gives an empty text.
    for (std::size_t i = 0; i < MensagemInstrucao.size(); ++i) {
        if (i) mensagem += "\r\n";
        mensagem += MensagemInstrucao[i];
    }
    db::Params p = {{"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)},
                    {"NOME_ARQUIVO", db::Value(std::filesystem::path(Arquivo).filename().string())},
                    {"BOLETO_IMPRESSO", db::Value::blob(std::move(bytes))},
                    {"ORIGEM", db::Value(Origem)},
                    {"VALOR_BOLETO", db::Value(Valor)},
                    {"MENSAGEM_COMPLETA", db::Value(mensagem)},
                    {"JUSTIFICATIVA", db::Value(Justificativa)}};
    // Parameter names start at 1, so Linhas[0] fills LINHA_INSTRUCAO_1. The INSERT names eight of
    // them, so Linhas has to supply eight entries.
    for (std::size_t i = 0; i < Boleto.Linhas.size(); ++i)
        p.push_back({"LINHA_INSTRUCAO_" + std::to_string(i + 1), db::Value(Boleto.Linhas[i])});

    // The slip and its typeable line go in together: a failed update leaves no slip behind.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        s.execute("INSERT INTO KORVA_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER,\n"
                  "  NOME_ARQUIVO, BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO,\n"
                  "  LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5,\n"
                  "  LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8, MENSAGEM_COMPLETA, JUSTIFICATIVA)\n"
                  "VALUES (KORVA_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :SEQUENCIAL_TITULO_RECEBER, :NOME_ARQUIVO,\n"
                  "  :BOLETO_IMPRESSO, USER, SYSDATE, :ORIGEM, :VALOR_BOLETO, :LINHA_INSTRUCAO_1, :LINHA_INSTRUCAO_2,\n"
                  "  :LINHA_INSTRUCAO_3, :LINHA_INSTRUCAO_4, :LINHA_INSTRUCAO_5, :LINHA_INSTRUCAO_6, :LINHA_INSTRUCAO_7,\n"
                  "  :LINHA_INSTRUCAO_8, :MENSAGEM_COMPLETA, :JUSTIFICATIVA)",
                  p);
        s.execute("UPDATE KORVA_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA_DIGITAVEL_BOLETO\n"
                  " WHERE SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
                  {{"LINHA_DIGITAVEL_BOLETO", db::Value(Boleto.LinhaDigitavel)},
                   {"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)}});
        if (propria) s.commit();
    } catch (...) {
        if (propria && s.inTransaction()) s.rollback();
        throw;
    }
    return true;
}

void TF_eDocImpressaoBoleto::VerificaHomologacaoTitulo() {
    if (!ImpressaoBoletoPelaTelaTituloReceber) return;
    ValidaHomologacaoBoleto(*this);
    TrataDivergenciaHomologacao();
}

void TF_eDocImpressaoBoleto::TrataDivergenciaHomologacao() {
    if (!ExisteDivergenciaHomologacao() || ImpressaoBoletoPelaTelaTituloReceber) return;
    ui::MessageDlg("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!",
                   ui::mtError, {ui::mbOK});
    ui::Freed<TF_Rel_DivergenciaHomologacao> r(ui::createForm<TF_Rel_DivergenciaHomologacao>(this));
    r->Pr_ImprimeDivergenciaHomologacao();
    VDivergenciaHomologacao = true;
}

// Prints or previews each title directly from the filled slip. Unlike GerarBoleto, it does not
// look for a stored slip, draws a number for every title, and neither stores a PDF nor queues an
// e-mail.
void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(ui::Component*) {
    auto& R = Q_Impressao_Boleto_Laser;
    run::GerenciadorDocumentos* g = run::F_eDoc();
    R.Close();
    R.SQL().SetText(g && g->AbaNFeVisivel() ? sql_boleto_avulso : sql_boleto_laser);
    shell::AplicaMacrosSQL(R, {"CRITERIO-00", "CRITERIO-01"}, false);
    shell::AplicaMacrosSQL(R, {"CRITERIO-01"}, true);
    // Added last, since an ORDER BY has to follow the complete WHERE clause.
    R.SQL().Add(" ORDER BY t.nota_saida ");
    R.ParamByName("DATA_BASE").SetAsDateTime(data::DateTime{shell::DataHoraServidor()});
    R.ParamByName("OPCAO_VALOR").SetAsInteger(0);
    R.Open();
    R.First();
    if (R.Eof()) run::Recusa(*this, "Não há boletos a serem impressos!");
    if (R.FieldByName("CODIGO_BANCO").IsNull())
        run::Recusa(*this, "O título referente a nota " + R.FieldByName("NOTA_SAIDA").AsString() +
                               " não esta relacionado a nenhum banco!");
    if (R.FieldByName("CONTA_CORRENTE_DEFAULT").IsNull())
        run::Recusa(*this, "Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!");
    VerificaBibliotecasPDF();
    AbreParametrosDaExecucao();
    for (; !R.Eof(); R.Next()) {
        PreparaTitulo();
        NumeroBoletoTitulo = GeraNossoNumero();
        if (!Banco_Correspondente.IsNull()) {
            banco_NN = Banco_Correspondente.AsFloat();
            sequencial_conta = conta_correspondente.IsNull() ? 0 : conta_correspondente.AsFloat();
        } else {
            banco_NN = Codigo_Banco;
            sequencial_conta = R.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat();
        }
        VerificaFaixaNossoNumero(banco_NN, sequencial_conta);
        if (int(R.FieldByName("UTILIZA_COBREBEMX").AsFloat()) == 1) {
            // Same handling as in GerarBoleto: the whole number is kept before bank 104 loses its
            // first character.
            NossoNumeroSorteado = NumeroBoletoTitulo;
            if (int(Codigo_Banco) == 104 && !NumeroBoletoTitulo.empty()) NumeroBoletoTitulo.erase(0, 1);
            // This older run's own filling rules also serve the module's stand-in for the component.
            PreenchimentoImpressaoLaser = true;
            // The flag is a member, so it is cleared on failure too; otherwise a later GerarBoleto
            // would fill its slips by this run's rules.
            try {
                GerarBoletoCobreBemX();
            } catch (...) {
                PreenchimentoImpressaoLaser = false;
                throw;
            }
            // Cleared before the abort, which does not come back to this point.
            PreenchimentoImpressaoLaser = false;
            ui::Abort();
        }
        PreenchimentoImpressaoLaser = true;
        try {
            PreencheBoleto(0);
        } catch (...) {
            PreenchimentoImpressaoLaser = false;
            throw;
        }
        PreenchimentoImpressaoLaser = false;
        // The member Imprimir hides the function of the same name, hence the qualified call. Only
        // 1 prints; any other value shows the slip on screen.
        if (Imprimir == 1)
            bankslips::Imprimir(*gbBoleto);
        else
            bankslips::Visualizar(*gbBoleto);
    }
}

}  // namespace bankslips::screen
