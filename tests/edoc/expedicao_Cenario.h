#pragma once
// The after-invoicing steps on a manager form that is not shown: customers with their billing
// addresses and expedition layouts, the expedition rows of notes, loads with their exit notes and
// carriers, and fakes of every outside client (slip screen, slip registration, trip monitoring,
// traceability, webhook, document print).
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "bankslips/RegistroArea.h"
#include "database/Fixture.h"
#include "database/FixtureBoleto.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/print/PdfDevice.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "tests/edoc/nfe_Cenario.h"
#include "tests/shell/PastaTemporaria.h"

namespace edoctest {

struct CenarioExpedicao : CenarioNFe {
    void SetUp() override {
        prepara();
        edoc::shipment::RegistraExpedicao();
    }
    void TearDown() override {
        edoc::shipment::clientesExpedicao() = {};
        edoc::cancel::passosCancelamento() = {};
        CenarioNFe::TearDown();
        if (pasta) {
            sys::shellRecorder().clear();
            sys::removeProcessTempFolder();
            sys::setTempFolder("");
            pasta.reset();
        }
    }

    db::Session& s() { return c.s(); }
    long long conta(const std::string& sql, const db::Params& p = {}) { return s().scalar(sql, p).asInt(); }

    // A field the expedition offers, and a layout with its fields in order.
    void campoDisponivel(const std::string& campo, const std::string& descricao) {
        s().execute("DELETE FROM KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP WHERE CAMPO = :C", {{"C", campo}});
        s().execute("INSERT INTO KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP (CAMPO, DESCRICAO) VALUES (:C, :D)",
                    {{"C", campo}, {"D", descricao}});
    }
    void layout(int id, const std::string& formato, int ativo = 1, const std::string& tipo = "E") {
        s().execute("INSERT INTO KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC (ID_LAYOUT_ARQUIVO_EXP_REC, FORMATO, ATIVO, TIPO)"
                    " VALUES (:I, :F, :A, :T)",
                    {{"I", id}, {"F", formato}, {"A", ativo}, {"T", tipo}});
    }
    void campo(int layout, int ordem, const std::string& campo, const std::string& descricao, const std::string& formato) {
        campoDisponivel(campo, descricao);
        s().execute("INSERT INTO KORVA_VEN.LAYOUT_EXP_REC_CAMPOS (ID_LAYOUT_EXP_REC_CAMPOS, ID_LAYOUT_ARQUIVO_EXP_REC,"
                    " CAMPO, FORMATO, ORDEM) VALUES (:I, :L, :C, :F, :O)",
                    {{"I", layout * 100 + ordem}, {"L", layout}, {"C", campo}, {"F", formato}, {"O", ordem}});
    }
    // The layout's fields as the expedition loop reads them.
    data::Query& campos(int idLayout) {
        camposLayout.Close();
        camposLayout.SQL().SetText(
            "SELECT A.CAMPO, D.DESCRICAO, A.FORMATO FROM KORVA_VEN.V_ARQUIVO_EXPEDICAO A,"
            " KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D WHERE D.CAMPO = A.CAMPO AND A.ID_LAYOUT_ARQUIVO_EXP_REC = :L"
            " ORDER BY A.ORDEM");
        camposLayout.ParamByName("L").SetValue(data::Variant(double(idLayout)));
        camposLayout.Open();
        return camposLayout;
    }
    // The data query of a layout for a note, open on its first row.
    data::Query& dados(int idLayout, int idNota) {
        dadosLayout.Close();
        dadosLayout.SQL().SetText(edoc::shipment::consultaDadosExpedicao(campos(idLayout)));
        dadosLayout.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(double(idNota)));
        dadosLayout.Open();
        return dadosLayout;
    }
    // The customer of an entity: its expedition setting and billing addresses.
    void cliente(int codigo, int entidade, int enviar, std::optional<int> idLayout) {
        s().execute("INSERT INTO KORVA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ID_ENTIDADE,"
                    " ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, ID_LAYOUT_ARQUIVO_EXP_REC) VALUES (:C, 'CLIENTE ' || :C, :E, :X, :L)",
                    {{"C", codigo}, {"E", entidade}, {"X", enviar}, {"L", idLayout ? db::Value(*idLayout) : db::Value()}});
    }
    void email(int id, int entidade, const std::string& endereco, const std::string& tipo = "FA") {
        s().execute("INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, EMAIL, TIPO_MAIL)"
                    " VALUES (:I, :E, :M, :T)",
                    {{"I", id}, {"E", entidade}, {"M", endereco}, {"T", tipo}});
    }
    // The expedition auto text of company 1 (process 7, sender "expedicao@empresa").
    void autoTextoExpedicao(const std::string& assunto, const std::string& mensagem) {
        s().execute("INSERT INTO KORVA.PROCESSO_NOTIFICACAO (ID_PROCESSO_NOTIFICACAO, REMETENTE_DEFAULT)"
                    " VALUES (7, 'expedicao@empresa')");
        s().execute("INSERT INTO KORVA.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM)"
                    " VALUES (70, 7, :A, :M)",
                    {{"A", assunto}, {"M", mensagem}});
        s().execute("UPDATE KORVA_VEN.PARAMETROS SET ID_AUTO_TEXTO_EXPED_FAT_EMAIL = 70 WHERE CODIGO_EMPRESA = 1");
    }
    // An exit note of an order (number `pedido`) on a load.
    void notaSaida(int seq, int idNota, int pedido, std::optional<int> romaneio = std::nullopt,
                   const std::string& situacao = "I", int cliente = 0) {
        s().execute("INSERT INTO KORVA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO)"
                    " VALUES (:P, :N, 1, :R)",
                    {{"P", seq}, {"N", pedido}, {"R", romaneio ? db::Value(*romaneio) : db::Value()}});
        s().execute("INSERT INTO KORVA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO,"
                    " CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, SITUACAO, CODIGO_CLIENTE, PESO_BRUTO)"
                    " VALUES (:S, :S, :I, :S, 1, :R, :T, :C, 10.5)",
                    {{"S", seq}, {"I", idNota}, {"R", romaneio ? db::Value(*romaneio) : db::Value()}, {"T", situacao},
                     {"C", cliente ? db::Value(cliente) : db::Value()}});
    }
    void romaneio(int seq, int transportadora = 0, const std::string& status = "", int transbordo = 0, int mestre = 0) {
        s().execute("INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA,"
                    " PLACA_VEICULO, STATUS_MONITORAMENTO, TRANSBORDO_CARGA, SEQUENCIAL_ROMANEIO_MESTRE)"
                    " VALUES (:R, 1, :T, 'ABC1234', :S, :X, :M)",
                    {{"R", seq}, {"T", transportadora ? db::Value(transportadora) : db::Value()},
                     {"S", status.empty() ? db::Value() : db::Value(status)}, {"X", transbordo},
                     {"M", mestre ? db::Value(mestre) : db::Value()}});
    }
    // What the module's own slip screen reads to make a slip: the payee (company 1), bank 341 numbering
    // its slips per bank from 500, branch 10 with the accounts 9 and 8, wallet 109 of the collection
    // kinds 3 (slip) and 4 (card), customer 40 "MERCADO BOM PRECO LTDA".
    // The slip screen writes its slips and their merge into a folder of the test; the shell only
    // records what it is asked. The bank classes are registered as the module's load registers them.
    void dadosBoleto() {
        bankslips::RegistraArea();
        pasta = std::make_unique<shell::teste::PastaTemporaria>();
        sys::setTempFolder(pasta->caminho.string() + "/");
        sys::shellRecorder().clear();
        s().execute("UPDATE KORVA_FIS.EMPRESA SET RAZAO_SOCIAL = 'FRIGORIFICO MODELO LTDA',"
                    " INSCRICAO_ESTADUAL = '123.456.789.110', ENDERECO = 'RODOVIA BR 153', NUMERO = '1000',"
                    " BAIRRO = 'DISTRITO INDUSTRIAL', CEP = '15400000', TELEFONE = '(17) 3281-0000'"
                    " WHERE CODIGO_EMPRESA = 1");
        s().execute("UPDATE KORVA_VEN.PARAMETROS SET DESCONTO_ABATIMENTO_BOLETO = 1 WHERE CODIGO_EMPRESA = 1");
        fx.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"IMPRIME_COMPROVANTE_ENTREGA", 0}});
        fxBoleto.banco(341, 9, {{"NOME", "ITAU"}, {"TIPO_NUMERACAO_BOLETO", "B"}, {"NUMERO_BOLETO", 500}});
        fxBoleto.agencia(10, 341);
        fxBoleto.conta(9, 10, 1, {{"NUMERO_CONTA", "1234"}, {"DIGITO", "5"}});
        fxBoleto.conta(8, 10, 1, {{"NUMERO_CONTA", "9999"}, {"DIGITO", "1"}});
        fxBoleto.carteira("109");
        fxBoleto.especie(3, "109");
        fxBoleto.especie(4, "109", {{"DESCRICAO", "CARTAO"}, {"TIPO", "CA"}});
        fxBoleto.cliente(40);
        // The user may work for company 1 (the duplicate report lists only companies the user may).
        fx.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", s().user()}, {"CODIGO_EMPRESA", 1}});
    }
    // A receivable title of 100,00 of customer 40, issued on the clock's day and due a month later, of
    // the exit note `notaSaida`.
    void tituloReceber(int titulo, int notaSaida, int especie, int contaCorrente, int banco = 341,
                       const std::string& nossoNumero = "") {
        fxBoleto.titulo(titulo, {{"NUMERO_TITULO", std::to_string(titulo) + "/1"},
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
    // The company e-mails its slips: template 5 of process 1 (with or without its sender), the
    // customer's entity 900 with one financial address.
    void emailBoletos(bool comRemetente = true) {
        s().execute("UPDATE KORVA_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1, ID_AUTO_TEXTO = 5 WHERE CODIGO_EMPRESA = 1");
        fx.row("KORVA.PROCESSO_NOTIFICACAO",
               {{"ID_PROCESSO_NOTIFICACAO", 1},
                {"REMETENTE_DEFAULT", comRemetente ? db::Value("cobranca@frigorifico.example") : db::Value()}});
        fx.row("KORVA.AUTO_TEXTO", {{"ID_AUTO_TEXTO", 5},
                                    {"ID_PROCESSO_NOTIFICACAO", 1},
                                    {"ASSUNTO", "Boleto <EMPRESA_RAZAO_SOCIAL>"},
                                    {"MENSAGEM", "Segue <LISTA_ANEXO> da nota <TITULO_NUMERO_NOTA>."}});
        s().execute("UPDATE KORVA_FIN.CLIENTE SET ID_ENTIDADE = 900 WHERE CODIGO_CLIENTE = 40");
        fx.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 900}, {"RAZAO_SOCIAL", "MERCADO BOM PRECO LTDA"}});
        fx.row("KORVA_VEN.ENTIDADE_EMAIL",
               {{"ID_ENTIDADE_EMAIL", 1}, {"ID_ENTIDADE", 900}, {"EMAIL", "a@x.com.br"}, {"TIPO_MAIL", "FI"}});
    }
    // A one-page PDF with the text, as a stored slip's bytes.
    std::string pdf(const std::string& texto) {
        const std::string caminho = (pasta->caminho / (texto + ".pdf")).string();
        print::PdfDevice dispositivo(caminho);
        print::Page pagina;
        pagina.number = 1;
        pagina.items.push_back(print::TextItem{50, 50, 400, 20, texto, print::Font{}, print::Align::Left, false});
        dispositivo.AddPage(pagina);
        dispositivo.Finish();
        return le(caminho);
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
        for (const auto& l : s().query("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVA_FIN.TITULO_RECEBER_BOLETO"
                                       " ORDER BY SEQUENCIAL_TITULO_RECEBER")
                 .rows)
            r.push_back(l[0].asDouble());
        return r;
    }
    std::vector<std::string> titulosNotificados() {
        std::vector<std::string> r;
        for (const auto& l : s().query("SELECT CHAVE FROM KORVA.NOTIFICACAO ORDER BY CHAVE").rows)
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

    std::string le(const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Files of the expedition left in the process's temporary folder.
    std::vector<std::string> arquivosExpedicao() {
        std::vector<std::string> r;
        for (const auto& e : std::filesystem::directory_iterator(sys::processTempFolder()))
            if (e.path().filename().string().rfind("EXPEDICAO_NF", 0) == 0) r.push_back(e.path().string());
        return r;
    }
    std::vector<std::pair<std::string, ui::Color>> linhas() const {
        std::vector<std::pair<std::string, ui::Color>> r;
        for (const auto& l : f->RichProgresso->Lines()) r.emplace_back(l.text, l.color);
        return r;
    }

    std::unique_ptr<shell::teste::PastaTemporaria> pasta;
    database::Fixture fx{c.s()};
    database::FixtureBoleto fxBoleto{fx};
    data::Query camposLayout{"camposLayout"};
    data::Query dadosLayout{"dadosLayout"};
};

}  // namespace edoctest
