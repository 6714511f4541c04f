#pragma once
// What the module's own slip screen reads to make a slip, for the manager's slip steps: the payee
// (company 1, its empty address fields filled), bank 341 numbering its slips per bank from 500, branch
// 10 with the accounts 9 ("1234"-"5") and 8 ("9999"-"1"), wallet 109 of the collection kinds 3 (slip)
// and 4 (card), customer 40 "MERCADO BOM PRECO LTDA", the user allowed company 1. The bank classes are
// registered as the module's load registers them. The slips and their merge are written into a folder
// of the test; the shell only records what it is asked. What the run left is read back here.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bankslips/RegistroArea.h"
#include "database/Fixture.h"
#include "database/FixtureBoleto.h"
#include "platform/db/Session.h"
#include "platform/print/PdfDevice.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "tests/shell/PastaTemporaria.h"

namespace edoctest {

class DadosBoleto {
public:
    explicit DadosBoleto(db::Session& s) : s_(s), fx(s), fxBoleto(fx) {
        bankslips::RegistraArea();
        sys::setTempFolder(pasta.caminho.string() + "/");
        sys::shellRecorder().clear();
        s_.execute("UPDATE KORVA_FIS.EMPRESA SET RAZAO_SOCIAL = 'FRIGORIFICO MODELO LTDA',"
                   " INSCRICAO_ESTADUAL = NVL(INSCRICAO_ESTADUAL, '123.456.789.110'),"
                   " ENDERECO = NVL(ENDERECO, 'RODOVIA BR 153'), NUMERO = NVL(NUMERO, '1000'),"
                   " BAIRRO = NVL(BAIRRO, 'DISTRITO INDUSTRIAL'), CEP = NVL(CEP, '15400000'),"
                   " TELEFONE = NVL(TELEFONE, '(17) 3281-0000') WHERE CODIGO_EMPRESA = 1");
        s_.execute("UPDATE KORVA_VEN.PARAMETROS SET DESCONTO_ABATIMENTO_BOLETO = 1 WHERE CODIGO_EMPRESA = 1");
        fx.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"IMPRIME_COMPROVANTE_ENTREGA", 0}});
        fxBoleto.banco(341, 9, {{"NOME", "ITAU"}, {"TIPO_NUMERACAO_BOLETO", "B"}, {"NUMERO_BOLETO", 500}});
        fxBoleto.agencia(10, 341);
        fxBoleto.conta(9, 10, 1, {{"NUMERO_CONTA", "1234"}, {"DIGITO", "5"}});
        fxBoleto.conta(8, 10, 1, {{"NUMERO_CONTA", "9999"}, {"DIGITO", "1"}});
        fxBoleto.carteira("109");
        fxBoleto.especie(3, "109");
        fxBoleto.especie(4, "109", {{"DESCRICAO", "CARTAO"}, {"TIPO", "CA"}});
        fxBoleto.cliente(40);
        // The duplicate report lists only the companies the user may work for.
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s_.user()}, {"CODIGO_EMPRESA", 1}});
    }
    ~DadosBoleto() {
        sys::shellRecorder().clear();
        sys::removeProcessTempFolder();
        sys::setTempFolder("");
    }
    DadosBoleto(const DadosBoleto&) = delete;
    DadosBoleto& operator=(const DadosBoleto&) = delete;

    // A receivable title of 100,00 of the customer, issued on 15/12/2025 and due a month later, of the
    // exit note `notaSaida`.
    void tituloReceber(int titulo, int notaSaida, int especie, int contaCorrente, int banco = 341,
                       const std::string& nossoNumero = "", int cliente = 40) {
        fxBoleto.titulo(titulo, {{"NUMERO_TITULO", std::to_string(titulo) + "/1"},
                                 {"CODIGO_CLIENTE", cliente},
                                 {"VALOR", 100.0},
                                 {"DATA_EMISSAO", db::Value::dateTime(46005)},
                                 {"DATA_VENCIMENTO", db::Value::dateTime(46035)},
                                 {"DATA_VENCIMENTO_ORIGINAL", db::Value::dateTime(46035)},
                                 {"ID_ESPECIE_COBRANCA", especie},
                                 {"CODIGO_BANCO", banco ? db::Value(banco) : db::Value()},
                                 {"SEQUENCIAL_CONTA_CORRENTE", contaCorrente},
                                 {"NUMERO_TITULO_BANCO", nossoNumero.empty() ? db::Value() : db::Value(nossoNumero)}});
        fxBoleto.relaciona(titulo, notaSaida);
    }
    // The account may print slips of the collection kind.
    void homologa(int contaCorrente, int especie) {
        fx.row("KORVA_FIN.HOMOLOGACAO_BOLETO", {{"ID_HOMOLOGACAO_BOLETO", contaCorrente * 10 + especie},
                                               {"ID_ESPECIE_COBRANCA", especie},
                                               {"SEQUENCIAL_CONTA_CORRENTE", contaCorrente},
                                               {"HOMOLOGADO", 1}});
    }
    // The company e-mails its slips: template 5 of process 1 (with or without its sender), the
    // customer's entity 900 with one financial address.
    void emailBoletos(bool comRemetente = true) {
        s_.execute("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 5 WHERE CODIGO_EMPRESA = 1");
        fx.row("KORVA.PROCESSO_NOTIFICACAO",
               {{"ID_PROCESSO_NOTIFICACAO", 1},
                {"REMETENTE_DEFAULT", comRemetente ? db::Value("cobranca@frigorifico.example") : db::Value()}});
        fx.row("KORVA.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 5},
                                    {"ID_PROCESSO_NOTIFICACAO", 1},
                                    {"ASSUNTO", "Boleto <EMPRESA_RAZAO_SOCIAL>"},
                                    {"MENSAGEM", "Segue <LISTA_ANEXO> da nota <TITULO_NUMERO_NOTA>."}});
        s_.execute("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 900 WHERE CODIGO_CLIENTE = 40");
        fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 900}, {"RAZAO_SOCIAL", "MERCADO BOM PRECO LTDA"}});
        fx.row("KORVA_VEN.ENTIDADE_EMAIL",
               {{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 900}, {"EMAIL", "a@x.com.br"}, {"TIPO_MAIL", "FI"}});
    }
    // A one-page PDF with the text, as a stored slip's bytes.
    std::string pdf(const std::string& texto) {
        const std::string caminho = (pasta.caminho / (texto + ".pdf")).string();
        print::PdfDevice dispositivo(caminho);
        print::Page pagina;
        pagina.number = 1;
        pagina.items.push_back(print::TextItem{50, 50, 400, 20, texto, print::Font{}, print::Align::Left, false});
        dispositivo.AddPage(pagina);
        dispositivo.Finish();
        std::ifstream in(caminho, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A slip stored for the title before the run, under the file name `nome`.
    void boletoGuardado(int titulo, const std::string& bytes, const std::string& nome) {
        fx.row("KORVA_FIN.TITULO_RECEBER_BOLETO",
               {{"ID_TITULO_RECEBER_BOLETO", 900 + titulo % 100},
                {"SEQUENCIAL_TITULO_RECEBER", titulo},
                {"NOME_ARQUIVO", nome},
                {"BOLETO_IMPRESSO", db::Value::blob(db::Blob(bytes.begin(), bytes.end()))},
                {"DATA_CRIACAO", db::Value::dateTime(46000)},
                {"ORIGEM", "A"}});
    }
    // The titles that have a stored slip, and those whose slip e-mail was queued, in key order.
    std::vector<double> titulosComBoleto() {
        std::vector<double> r;
        for (const auto& l : s_.query("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER_BOLETO"
                                      " ORDER BY SEQUENCIAL_TITULO_RECEBER")
                 .rows)
            r.push_back(l[0].asDouble());
        return r;
    }
    std::vector<std::string> titulosNotificados() {
        std::vector<std::string> r;
        for (const auto& l : s_.query("SELECT CHAVE FROM KORVA.NOTIFICACAO ORDER BY CHAVE").rows)
            r.push_back(l[0].asString());
        return r;
    }
    // What the shell was asked: verb and file name.
    std::vector<std::string> pedidosAoShell() {
        std::vector<std::string> r;
        for (const auto& p : sys::shellRecorder().requests())
            r.push_back(p.verb + " " + std::filesystem::path(p.file).filename().string());
        return r;
    }

private:
    db::Session& s_;
    shell::teste::PastaTemporaria pasta;

public:
    database::Fixture fx;
    database::FixtureBoleto fxBoleto;
};

}  // namespace edoctest
