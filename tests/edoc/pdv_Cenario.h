/*
 * Builds and tears down the surroundings a point-of-sale test runs in. SetUp opens a fresh
 * database file twice, registers both sessions by name, installs the recording shell and the HTTP
 * options, writes the company's rows and then creates the form, because the form works on what was
 * registered before it. A test then calls conecta() to load the parameters, drives the form and
 * checks the scripted server's requests, the tape and the stored coupon. TearDown undoes the
 * set-up from the form outwards.
 */
#pragma once
// A point of sale driving a manager form that is not shown: the database on a file with "Data_Base"
// and a second session on it as the point-of-sale connection, company 1 with two points of sale
// (7 and 9) whose document-server parameters point at a scripted server, and helpers for coupons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/TestDatabase.h"
#include "edoc/manager/Ganchos.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/pos/PontoDeVenda.h"
#include "edoc/server/RetornoManager.h"
#include "edoc/tx2/PagamentoTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/db/Dates.h"
#include "platform/db/Session.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/ConexaoFireDAC.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/FakeDocServer.h"

namespace edoctest {

// The name carries the process id, so test programs running side by side do not share a folder.
// The folder is created on each call because TearDown removes it once it is empty.
inline std::string pastaPDV() {
    static const std::string p =
        (std::filesystem::temp_directory_path() / ("zv_pdv_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(p);
    return p;
}

struct CenarioPDV : ::testing::Test {
    std::string arquivo;
    std::unique_ptr<database::TestDatabase> t;
    std::unique_ptr<db::Session> pdv;
    ui::ScriptedAgent agente;
    FakeDocServer manager;
    sys::RecordingShell shell;
    // The module as the host composes it: the point of sale's look-ups are the area's own.
    std::unique_ptr<AreaEdoc> area;
    ui::Freed<edoc::manager::TF_eDoc> f;
    ui::RichLog fita;
    std::vector<std::string> logHttp;

    // Checks read through this session and not through pdv, so what pdv has not committed stays
    // invisible to them.
    db::Session& s() { return t->session(); }

    void SetUp() override {
        static int n = 0;
        // The counter lives as long as the process, so successive tests get pdv1.db, pdv2.db and
        // so on, and no test opens another's rows.
        arquivo = pastaPDV() + "/pdv" + std::to_string(++n) + ".db";
        t = std::make_unique<database::TestDatabase>(arquivo, db::SessionOptions{});
        db::registerDatabase("Data_Base", s());
        pdv = std::make_unique<db::Session>(arquivo);
        db::registerDatabase(shell::kNomeConexaoFireDAC, *pdv);
        sys::setShell(&shell);
        // Short limits let a request that gets no answer fail within seconds instead of stalling
        // the run.
        net::HttpOptions o;
        o.connectTimeoutMs = 2000;
        o.timeoutMs = 5000;
        // The lambda holds this fixture's address, which is why TearDown clears the options before
        // the fixture goes away.
        o.log = [this](std::string_view linha) { logHttp.emplace_back(linha); };
        edoc::manager::TF_eDoc::defineOpcoesHttp(o);
        area = std::make_unique<AreaEdoc>();
        empresa();
        f.reset(ui::createForm<edoc::manager::TF_eDoc>(nullptr));
    }
    void TearDown() override {
        // The form goes first, while the sessions it works on are still registered and open. The
        // names are then unregistered before the sessions behind them are destroyed.
        f.reset();
        area.reset();
        edoc::manager::TF_eDoc::defineOpcoesHttp(std::nullopt);
        sys::setShell(nullptr);
        db::unregisterDatabase(shell::kNomeConexaoFireDAC);
        db::unregisterDatabase("Data_Base");
        pdv.reset();
        t.reset();
        std::error_code ec;
        // The side files next to the database go with it. Passing ec makes a failed removal a
        // value to ignore instead of an exception out of TearDown.
        for (const char* sufixo : {"", "-seq", "-journal", "-wal", "-shm"}) std::filesystem::remove(arquivo + sufixo, ec);
        std::filesystem::remove(pastaPDV(), ec);  // only once it is empty
    }

    // Company 1 with its city, parameters (pointing at the scripted server) and points of sale 7 and 9.
    void empresa(const std::string& senha = "s3nha") {
        s().execute("INSERT INTO KORVA_PDV.CIDADE (CODIGO_CIDADE, NOME, UF, CODIGO_IBGE) VALUES (1, 'BIRIGUI', 'SP', '3506508')");
        s().execute("INSERT INTO KORVA_PDV.EMPRESA (CODIGO_EMPRESA, CGC, RAZAO_SOCIAL, NOME_FANTASIA, ENDERECO, NUMERO,"
                    " BAIRRO, CEP, CODIGO_CIDADE, TELEFONE, INSCRICAO_ESTADUAL, REGIME_TRIBUTARIO)"
                    " VALUES (1, '12.345.678/0001-90', 'FRIGORIFICO BIRIGUI LTDA', 'FRIGOBI', 'RUA A', '100', 'CENTRO',"
                    " '16200-000', 1, '(18) 3642-0000', '123.456.789.110', 3)");
        // The contingency reasons hold a blank entry and a trailing separator on purpose: a reader
        // has to reduce the text to two reasons.
        s().execute("INSERT INTO KORVA_PDV.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO,"
                    " EDOC_SENHA, EDOC_DELIMITADOR, EDOC_MOTIVOS_CONTINGENCIA, VERSAO_XML_NFCE, VERSAO_XML,"
                    " IDENTIFICACAO_AMBIENTE_NFCE, TIPO_EMISSAO_NFCE)"
                    " VALUES (1, 'caixa', :H, :P, 'LOJAS', :S, '|', 'Sem internet; ;Queda do servidor;', '4.00', '4.00', 1, 1)",
                    {{"H", manager.host()}, {"P", std::to_string(manager.port())}, {"S", senha}});
        s().execute("INSERT INTO KORVA_PDV.PARAMETROS_VENDA (CODIGO_EMPRESA, SERIE) VALUES (1, '2')");
        pontoDeVenda(7, "E", "P1");
        pontoDeVenda(9, "L", "P9");
    }
    void pontoDeVenda(int seq, const std::string& forma, const std::string& impressora) {
        s().execute("INSERT INTO KORVA_PDV.PDV (CODIGO_EMPRESA, SEQUENCIAL_PDV, ATIVO, MODO_INTEGRACAO, TIPO_EMISSAO,"
                    " FORMA_IMPRESSAO, NFCE_IMPRESSORA, SERIE_NOTA) VALUES (1, :Q, 1, 'ONLINE', 1, :F, :I, '1')",
                    {{"Q", seq}, {"F", forma}, {"I", impressora}});
    }
    // Point of sale 0 stands for no particular one and ends up on the first row. Calling this
    // again reloads the parameters, which a test needs after changing them in the table.
    void conecta(double seq = 7, edoc::TOrigemEnvio_Log origem = edoc::TOrigemEnvio_Log::oePDV) {
        f->setarParametrosEDocNFCe(1, edoc::TTipoConexao::tcDBE, seq, origem);
    }
    std::vector<RequisicaoDoc> pedidos(const std::string& metodo, const std::string& caminho) const {
        std::vector<RequisicaoDoc> r;
        // Method and path must match exactly. The result holds copies in the order the server
        // lists them.
        for (const RequisicaoDoc& q : manager.requests())
            if (q.method == metodo && q.path == caminho) r.push_back(q);
        return r;
    }
    std::vector<std::string> linhasFita() const {
        std::vector<std::string> r;
        for (const auto& l : fita.Lines()) r.push_back(l.text);
        return r;
    }
    db::Value cupom(const char* coluna, int id) {
        // The column name is pasted into the statement, so pass a literal; the id is bound as a
        // parameter.
        return s().scalar(std::string("SELECT ") + coluna + " FROM KORVA_PDV.CUPOM WHERE ID_CUPOM = :I", {{"I", id}});
    }
    std::string situacao(int id) {
        // A null situation reads as empty text, so a comparison with a letter fails cleanly
        // instead of converting a null.
        const db::Value v = cupom("SITUACAO", id);
        return v.isNull() ? "" : v.asString();
    }
    // A mode as the point of sale hands it over.
    static edoc::TFormaEmissao forma(int codigo, const std::string& descricao = "", const std::string& motivo = "") {
        edoc::TFormaEmissao m;
        m.codigo = static_cast<std::int16_t>(codigo);
        m.descricao = descricao;
        m.MotivoContingencia = motivo;
        return m;
    }
};

}  // namespace edoctest
