#pragma once
// The after-invoicing steps on a manager form that is not shown: customers with their billing
// addresses and expedition layouts, the expedition rows of notes, loads with their exit notes and
// carriers, the data the module's own slip screen reads (`dadosBoleto`), and the outside clients
// the tests fake (trip monitoring, traceability, webhook, document print).
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "edoc/cancel/PassosCancelamento.h"
#include "edoc/shipment/Expedicao.h"
#include "platform/sys/TempFolder.h"
#include "tests/edoc/DadosBoleto.h"
#include "tests/edoc/nfe_Cenario.h"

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
        boletos.reset();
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
    // The slip data, made by the tests of the slip step.
    void dadosBoleto() { boletos = std::make_unique<DadosBoleto>(s()); }
    std::unique_ptr<DadosBoleto> boletos;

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

    data::Query camposLayout{"camposLayout"};
    data::Query dadosLayout{"dadosLayout"};
};

}  // namespace edoctest
