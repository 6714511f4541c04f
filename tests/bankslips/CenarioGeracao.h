#pragma once
// The slip run over the slip scenario: a private temporary folder of the test (where the slips and
// the merge are written), the shell's recorder emptied, the document manager closed (the runs the
// manager drives are tested on the manager itself, tests/edoc), and helpers for the e-mail
// configuration and the stored slips.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "CenarioTela.h"
#include "bankslips/run/Gerenciador.h"
#include "platform/print/PdfDevice.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "tests/shell/PastaTemporaria.h"

namespace bankslips::teste {

class CenarioGeracao {
public:
    explicit CenarioGeracao(const std::string& arquivo = "") : c(arquivo) {
        sys::setTempFolder(pasta.caminho.string() + "/");
        sys::shellRecorder().clear();
        run::DefineGerenciador(nullptr);
    }
    ~CenarioGeracao() {
        sys::shellRecorder().clear();
        sys::setTempFolder("");
    }

    // The notes of the run staged as the document manager stages them (origin "A": key 9).
    void EstagiaNota(double nota = 500) {
        shell::LimpaClausulaIn(9);
        c.Estagia(9, nota);
    }
    // A second and third title of note 500.
    void MaisTitulos(int quantos = 1) {
        for (int i = 1; i <= quantos; ++i) c.boleto.titulo(100 + i, {{"NUMERO_TITULO", "1234/" + std::to_string(i + 1)}}).relaciona(100 + i, 500);
    }
    // The company e-mails its slips: template 5 of process 1, the customer's entity 900 with two
    // financial addresses (and one of another kind).
    void ConfiguraEmail(bool comRemetente = true) {
        c.Atualiza("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 5");
        c.fx.row("KORVA.PROCESSO_NOTIFICACAO",
                 {{"ID_PROCESSO_NOTIFICACAO", 1},
                  {"REMETENTE_DEFAULT", comRemetente ? db::Value("cobranca@frigorifico.example") : db::Value()}});
        c.fx.row("KORVA.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 5},
                                      {"ID_PROCESSO_NOTIFICACAO", 1},
                                      {"ASSUNTO", "Boleto <EMPRESA_RAZAO_SOCIAL>"},
                                      {"MENSAGEM", "Segue <LISTA_ANEXO> da nota <TITULO_NUMERO_NOTA>."}});
        c.Atualiza("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 900");
        c.fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 900}, {"RAZAO_SOCIAL", "MERCADO BOM PRECO LTDA"}});
        c.fx.row("KORVA_VEN.ENTIDADE_EMAIL", {{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 900}, {"EMAIL", "a@x.com.br"}, {"TIPO_MAIL", "FI"}});
        c.fx.row("KORVA_VEN.ENTIDADE_EMAIL", {{"ID_ENTIDADE_EMAIL", 2}, {"ID_ENTIDADE", 900}, {"EMAIL", "c@z.com.br"}, {"TIPO_MAIL", "CO"}});
        c.fx.row("KORVA_VEN.ENTIDADE_EMAIL", {{"ID_ENTIDADE_EMAIL", 3}, {"ID_ENTIDADE", 900}, {"EMAIL", "b@y.com.br"}});
    }
    // A one-page PDF with the text, as a stored slip's bytes.
    std::string Pdf(const std::string& texto) {
        const std::string caminho = (pasta.caminho / (texto + ".pdf")).string();
        print::PdfDevice pdf(caminho);
        print::Page pagina;
        pagina.number = 1;
        pagina.items.push_back(print::TextItem{50, 50, 400, 20, texto, print::Font{}, print::Align::Left, false});
        pdf.AddPage(pagina);
        pdf.Finish();
        std::ifstream in(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A stored slip of the title; a higher `ordem` is a newer one. Its key stays clear of the ones
    // the run draws.
    void Guarda(double titulo, const std::string& bytes, const db::Value& nome, int ordem) {
        c.fx.row("KORVA_FIN.TITULO_RECEBER_BOLETO",
                 {{"ID_TITULO_RECEBER_BOLETO", 900 + ordem},
                  {"SEQUENCIAL_TITULO_RECEBER", titulo},
                  {"NOME_ARQUIVO", nome},
                  {"BOLETO_IMPRESSO", db::Value::blob(db::Blob(bytes.begin(), bytes.end()))},
                  {"DATA_CRIACAO", db::Value::dateTime(shell::CodificaDataHora(2024, 4, 1) + ordem / 1000.0)},
                  {"ORIGEM", "A"}});
    }
    long long Conta(const std::string& sql) { return c.s().scalar(sql).asInt(); }
    // Raw SQLite for faults the dialect does not write (triggers, dropped tables).
    void Sqlite(const std::string& sql) {
        char* erro = nullptr;
        sqlite3_exec(c.s().handle(), sql.c_str(), nullptr, nullptr, &erro);
        if (erro) {
            ADD_FAILURE() << erro;
            sqlite3_free(erro);
        }
    }
    // The first merge of a run in the user's own folder.
    std::string MergePdf() const { return sys::privateTempFolder() + "Merge.pdf"; }

    CenarioTela c;
    shell::teste::PastaTemporaria pasta;
};

}  // namespace bankslips::teste
