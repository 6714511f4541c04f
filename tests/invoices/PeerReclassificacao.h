#pragma once
// The stock-reclassification webhook of the invoice headers as the module's load installs it (the
// integrations' client), with its peer on a loopback server. The client opens a connection of its
// own, so the scene's company database is a file (arquivo()); the settings hold the role's password.
//
//   PeerReclassificacao peer;
//   CenarioCabecalho k(peer.arquivo(), false);
//   k.itemCompostoComWebhook();
//   peer.habilita(k.s(), 1);                 // the API's rows point at the peer; note 1 is a reclassification
//   peer.responde(PeerReclassificacao::falha("timeout"));
//   ... the clerk saves ...
//   peer.recebidos()[0].body
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "integrations/console/ConexaoPropria.h"
#include "invoices/rules/ReclassificacaoWebhook.h"
#include "module/RegistroAreas.h"
#include "platform/db/Session.h"
#include "platform/sys/Settings.h"
#include "tests/support/LoopbackServer.h"

namespace invoices_teste {

class PeerReclassificacao {
public:
    PeerReclassificacao() {
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-reclassificacao-XXXXXX").string();
        pasta_ = ::mkdtemp(modelo.data());
        arquivo_ = (pasta_ / "empresa.db").string();
        const auto conf = pasta_ / "settings.conf";
        std::ofstream(conf) << "role_password=segredo\n";
        ::chmod(conf.c_str(), 0600);
        ::unsetenv("ZARVENTO_ROLE_PASSWORD");
        integrations::console::DefineConfiguracoes(sys::Settings(conf));
        module::InstalaPostReclassificacao();
        responde(aceita());
    }
    ~PeerReclassificacao() {
        invoices::InstalaPostReclassificacao({});
        integrations::console::DefineConfiguracoes(sys::Settings(pasta_ / "nenhum.conf"));
        std::error_code ignorado;
        std::filesystem::remove_all(pasta_, ignorado);
    }
    PeerReclassificacao(const PeerReclassificacao&) = delete;
    PeerReclassificacao& operator=(const PeerReclassificacao&) = delete;

    const std::string& arquivo() const { return arquivo_; }

    // The webhook API's URL is the peer's, its resource's service is "Reclassificacao", and note `nota` (whose items hold material 10, product 10,
    // the parent of product 11) received product 11: the client finds it a reclassification to post.
    void habilita(db::Session& s, double nota) {
        s.execute("UPDATE KORVA_MAT.INTEGRACAO_API SET URL = :U WHERE NOME = 'ZarventoWebhooks'", {{"U", peer.url()}});
        s.execute("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = 'Reclassificacao'"
                  " WHERE NOME_RECURSO = 'Reclassificacao'");
        s.execute("UPDATE KORVA_MAT.FORNECEDOR SET ID_ENTIDADE = 9700 + CODIGO_FORNECEDOR WHERE ID_ENTIDADE IS NULL"
                  " AND CODIGO_FORNECEDOR = (SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N)",
                  {{"N", nota}});
        s.execute("INSERT INTO KORVA_VEN.COMPOSICAO (ID_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE)"
                  " SELECT 9700, 10, 11, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVA_VEN.COMPOSICAO WHERE ID_COMPOSICAO = 9700)");
        s.execute("INSERT INTO KORVA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE)"
                  " SELECT 9700 + n.SEQUENCIAL_NOTA_ENTRADA, n.NOTA_ENTRADA, n.SERIE, f.ID_ENTIDADE"
                  " FROM KORVA_MAT.NOTA_ENTRADA n, KORVA_MAT.FORNECEDOR f"
                  " WHERE n.SEQUENCIAL_NOTA_ENTRADA = :N AND f.CODIGO_FORNECEDOR = n.CODIGO_FORNECEDOR",
                  {{"N", nota}});
        s.execute("INSERT INTO KORVA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO,"
                  " CODIGO_ALMOXARIFADO, QUANTIDADE, PESO) VALUES (9700 + :N, 9700 + :N, 11, 1, 1, 2.5)",
                  {{"N", nota}});
    }

    static zvtest::Reply aceita() { return {200, R"({"status":"OK","message":""})", "application/json"}; }
    // The peer's refusal: the client's answer is its message.
    static zvtest::Reply falha(const std::string& mensagem) {
        return {200, R"({"status":"ERRO","message":")" + mensagem + R"("})", "application/json"};
    }
    void responde(zvtest::Reply r) { peer.reply("POST", "/Reclassificacao", std::move(r)); }

    std::vector<zvtest::Request> recebidos() const { return peer.requests(); }
    // What each post said: "<method> <path> <id_integracao>:<operacao> <documento>", from its body.
    std::vector<std::string> posts() const {
        std::vector<std::string> r;
        for (const auto& q : peer.requests()) r.push_back(q.method + " " + q.path + " " + campo(q.body, "id_integracao") + ":" +
                                                          campo(q.body, "operacao") + " " + campo(q.body, "documento", 1));
        return r;
    }

    zvtest::LoopbackServer peer;

private:
    // The n-th value of a key in the document's text (strings without their quotes).
    static std::string campo(const std::string& corpo, const std::string& chave, int n = 0) {
        std::size_t i = 0;
        for (int k = 0; k <= n; ++k) {
            i = corpo.find("\"" + chave + "\":", i);
            if (i == std::string::npos) return "?";
            i += chave.size() + 3;
        }
        std::size_t fim = corpo.find_first_of(",}", i);
        std::string v = corpo.substr(i, fim - i);
        if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
        return v;
    }

    std::filesystem::path pasta_;
    std::string arquivo_;
};

}  // namespace invoices_teste
