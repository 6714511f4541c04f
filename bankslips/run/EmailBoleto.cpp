// The slip e-mail: one notification per title with the slip's PDF attached, handed to the module's
// notification queue (KORVA.NOTIFICACAO), which an outside service delivers.
#include <filesystem>
#include <memory>

#include "bankslips/run/Gerenciador.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Texto.h"
#include "shell/forms/U_Notify.h"

namespace bankslips::screen {

namespace {

// Reads a null column as empty text, so the tags and the sender check below need no null test of
// their own.
std::string Texto(data::Field& f) { return f.IsNull() ? std::string() : f.AsString(); }

}  // namespace

// Without a path the slip comes from the database: the empty Caminho makes the other overload
// fetch it through carregarBoleto, so the slip must already be stored when this one is called.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar) {
    return GerarNotificacaoEnvioBoleto(SequencialTitulo, "", Enviar);
}

// Answers true whenever there is nothing to send: Enviar is off, the company has slip e-mails
// switched off, or the e-mail query has no row. False comes either from notificar or from the
// branch that logs a missing sender or recipient. GerarBoleto takes false as a reason not to print
// at the end.
bool TF_eDocImpressaoBoleto::GerarNotificacaoEnvioBoleto(double SequencialTitulo, const std::string& Caminho,
                                                         bool Enviar) {
    bool Result = true;
    if (!Enviar) return Result;

    db::Session& s = qryDadosEmail.Session();
    const db::ResultSet envia = s.query(
        "SELECT /*PRG# 9070*/ 1 FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.PARAMETROS P\n"
        " WHERE P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "   AND P.ENVIAR_EMAIL_BOLETO = 1\n"
        "   AND T.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER",
        {{"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)}});
    // The title's company does not have ENVIAR_EMAIL_BOLETO = 1, which is a normal setting, so it
    // ends quietly, unlike the warning further down.
    if (envia.empty()) return true;

    auto& q = qryDadosEmail;
    q.Close();
    q.ParamByName("SEQUENCIAL_TITULO_RECEBER").SetAsFloat(SequencialTitulo);
    q.Open();
    // Runs before the Eof test below, so it checks Eof itself; a client without an entity simply
    // gets an empty recipient list.
    const std::string Destinatarios =
        q.Eof() || q.FieldByName("ID_ENTIDADE").IsNull() ? std::string()
                                                         : EmailsFinanceirosEntidade(q.FieldByName("ID_ENTIDADE").AsFloat());
    run::GerenciadorDocumentos* gerenciador = run::F_eDoc();

    // The parameter is on, yet the row can still be missing: qryDadosEmail also inner-joins the
    // client, the company and the auto-text, so a company without an auto-text lands here. The
    // user is told, but the title does not count as failed.
    if (q.Eof()) {
        if (gerenciador)
            gerenciador->exibirLog("Esta empresa não está com parâmetros de Notificação configurados.", ui::clRed);
        else
            ui::MessageDlg("ATENÇÃO! Esta empresa não está com parâmetros de Notificação configurados.", ui::mtWarning,
                           {ui::mbOK});
        q.Close();
        return Result;
    }

    // The form, the notification and the list go with this scope, also when the queue fails.
    ui::Freed<shell::forms::TF_Notify> notify(ui::createForm<shell::forms::TF_Notify>(this));
    auto n = std::make_shared<shell::forms::TNotificacoes>();
    n->chave = q.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value();
    n->tabela = std::string("KORVA_FIN.TITULO_RECEBER");
    n->remetente = q.FieldByName("REMETENTE_DEFAULT").Value();
    n->destinatario = Destinatarios;
    n->assunto = q.FieldByName("ASSUNTO").Value();
    n->mensagem = q.FieldByName("MENSAGEM").Value();
    n->nome = q.FieldByName("RAZAO_SOCIAL").Value();
    n->codigoEmpresa = q.FieldByName("CODIGO_EMPRESA").Value();
    n->idProcesso = q.FieldByName("ID_PROCESSO_NOTIFICACAO").Value();
    n->Entidade->idEntidade = q.FieldByName("ID_ENTIDADE").Value();
    auto& e = *n->Entidade;
    // Each column doubles as its tag name: EMPRESA_UF becomes <EMPRESA_UF>. A column added here
    // must therefore exist in qryDadosEmail under exactly the tag's name.
    for (const char* coluna : {"EMPRESA_CNPJ", "EMPRESA_RAZAO_SOCIAL", "EMPRESA_ENDERECO", "EMPRESA_CEP", "EMPRESA_UF",
                               "EMPRESA_CIDADE", "CLIENTE_CNPJ"})
        e.adicionarTag(std::string("<") + coluna + ">", Texto(q.FieldByName(coluna)));
    // Set apart from the loop because the query returns the client's name as RAZAO_SOCIAL, without
    // the CLIENTE_ prefix.
    e.adicionarTag(std::string("<CLIENTE_RAZAO_SOCIAL>"), Texto(q.FieldByName("RAZAO_SOCIAL")));
    // These tags have no source column in qryDadosEmail, so they are registered with empty text.
    for (const char* tag : {"<CLIENTE_LISTA_ATRASADOS>", "<CLIENTE_TOTAL_ATRASADOS>", "<CLIENTE_LISTA_VENCER>",
                            "<CLIENTE_TOTAL_VENCER>", "<CLIENTE_LISTA_ABERTOS>", "<CLIENTE_TOTAL_ABERTOS>",
                            "<CLIENTE_LIMITE_CREDITO>", "<CLIENTE_SALDO_LIMITE_CREDITO>"})
        e.adicionarTag(std::string(tag), std::string());
    e.adicionarTag(std::string("<TITULO_DATA_VENCIMENTO>"), Texto(q.FieldByName("DATA_VENCIMENTO")));
    e.adicionarTag(std::string("<TITULO_NUMERO_NOTA>"), Texto(q.FieldByName("NOTA_SAIDA")));

    // Copied out before the query closes, because the sender is tested again after the attachment
    // has been dealt with.
    const std::string remetente = Texto(q.FieldByName("REMETENTE_DEFAULT"));
    q.Close();

    // A path from the caller wins; otherwise the newest stored slip is written to a temporary
    // file. An empty result adds neither an attachment nor the <LISTA_ANEXO> tag.
    const std::string anexo = Caminho.empty() ? carregarBoleto(SequencialTitulo) : Caminho;
    if (!anexo.empty()) {
        auto a = std::make_shared<shell::forms::TAnexo>();
        const std::string nome = std::filesystem::path(anexo).filename().string();
        a->nomeArquivo = nome;
        a->caminhoArquivo = anexo;
        a->tamanhoArquivo = shell::forms::TF_Notify::getTamanhoArquivoFormatado(anexo);
        a->idEntidade = data::Variant();
        n->ListaAnexos.emplace_back(nome, a);
        e.adicionarTag(std::string("<LISTA_ANEXO>"), nome);
    }

    // Both sides are trimmed first, so an address made of blanks counts as missing.
    if (!shell::AparaTexto(Destinatarios).empty() && !shell::AparaTexto(remetente).empty()) {
        shell::forms::ListaNotificacoes lista{n};
        Result = notify->notificar(lista);
    } else if (!AvisoEmailRegistrado && gerenciador) {
        // Looked up just to name the invoice in the log lines; a title without a matching note
        // still gets them, with number and series left blank.
        const db::ResultSet nf = s.query(
            "SELECT /*PRG# 9070*/ NF.NUMERO_DOCUMENTO, NF.SERIE\n"
            "  FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
            "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
            "  JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
            " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
            "   AND NS.SITUACAO = 'I'\n"
            "   AND NF.SITUACAO = 'A'",
            {{"SEQUENCIAL_TITULO_RECEBER", db::Value(SequencialTitulo)}});
        auto valor = [&nf](const char* coluna) {
            if (nf.empty() || nf.at(0, coluna).isNull()) return std::string();
            return data::Variant(nf.at(0, coluna).asDouble()).AsString();
        };
        const std::string numero = valor("NUMERO_DOCUMENTO"), serie = valor("SERIE");
        // Two separate tests, not an else: when sender and recipient are both missing, both lines
        // are logged.
        if (shell::AparaTexto(remetente).empty())
            gerenciador->exibirLog("É necessário informar o email do remetente(Processo Notificação 1) para a NFe " +
                                       numero + " série " + serie,
                                   ui::clRed);
        if (shell::AparaTexto(Destinatarios).empty())
            gerenciador->exibirLog(
                "É necessário informar o email do destinatário(Grupo Financeiro dos emails da Entidade) para a NFe " +
                    numero + " série " + serie,
                ui::clRed);
        AvisoEmailRegistrado = true;
        Result = false;
    }
    return Result;
}

// Joins the entity's addresses with semicolons in the order of ID_ENTIDADE_EMAIL: rows A, B and C
// give "A;B;C", and no row gives an empty string. The query keeps the rows of type FI and those
// without a type.
std::string TF_eDocImpressaoBoleto::EmailsFinanceirosEntidade(double IdEntidade) {
    auto& q = qryEntidade;
    q.Close();
    q.ParamByName("ID_ENTIDADE").SetAsFloat(IdEntidade);
    q.Open();
    std::string emails;
    bool primeiro = true;
    for (q.First(); !q.Eof(); q.Next()) {
        if (!primeiro) emails += ';';
        emails += Texto(q.FieldByName("EMAIL"));
        primeiro = false;
    }
    q.Close();
    return emails;
}

}  // namespace bankslips::screen
