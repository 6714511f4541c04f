// The replies of the module's outside-service clients: whatever a peer answers, a client ends with
// its own result or its own error, and writes its log row. The first byte picks the client and the
// way it is called; the first field is the HTTP status the loopback peer answers with, the second
// its body (every route gets the same reply):
//   0, 1  the webhook client (reply switch "N", then the whole reply)
//   2, 3  the checkout connection (a POST, then a GET that may stand in the expired-link reply)
//   4     the slip registration's batch print (list, print request, download)
//   5     the trip-monitoring console's reply readers
// Only the clients' own refusals may leave: std::runtime_error (the layers' errors derive from it)
// and the silent abort. A JSON library error (a strict dump of bytes that are not UTF-8, say) or
// any other exception is a finding.
#include "bankslips/registration/U_PlugBoleto.h"
#include "database/Database.h"
#include "database/TestDatabase.h"
#include "fuzz/FuzzInput.h"
#include "integrations/console/ConexaoPropria.h"
#include "integrations/console/Webhooks_API_Conn.h"
#include "integrations/console/ZarventoCheckout_API_Conn.h"
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"
#include "platform/data/Errors.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/sys/HostNames.h"
#include "platform/sys/Settings.h"
#include "platform/sys/TempFolder.h"
#include "platform/ui/Abort.h"
#include "platform/ui/UserAgent.h"

#include <httplib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Refuse = zvfuzz::Refusals<std::runtime_error, data::EAbort>;

// The peer: every request gets the reply of the current input.
class Peer {
public:
  Peer() {
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request&, httplib::Response& r) { answer(r); });
    server_.Post(".*", [this](const httplib::Request&, httplib::Response& r) { answer(r); });
    server_.Put(".*", [this](const httplib::Request&, httplib::Response& r) { answer(r); });
    server_.Delete(".*", [this](const httplib::Request&, httplib::Response& r) { answer(r); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~Peer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void set(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = std::move(body);
  }

private:
  void answer(httplib::Response& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    r.status = status_;
    r.set_content(body_, "application/json");
  }
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  int port_ = 0;
};

// Dialogs are answered with their first button, so that a refusal shown in a box still ends the
// call the way it ends for a user who reads it.
class Agent : public ui::UserAgent {
public:
  int message(const ui::MessageRequest& r) override { return r.buttons.empty() ? ui::mrOk : r.buttons.front(); }
  std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
  std::optional<ui::FileAnswer> file(const ui::FileRequest&) override { return std::nullopt; }
  std::optional<std::string> printer(const ui::PrinterRequest&) override { return std::nullopt; }
  bool modalTurn(ui::Form&) override { return false; }
};

struct World {
  World() : clock(46000.5), scope(clock) {
    std::string model = (std::filesystem::temp_directory_path() / "zv-fuzz-replies-XXXXXX").string();
    folder = ::mkdtemp(model.data());
    sys::setTempFolder(folder + "/");
    const std::string file = folder + "/empresa.db";
    database::registerRoutines();
    database::TestDatabase::writeImage(file);
    session = std::make_unique<db::Session>(file, db::SessionOptions{.user = "JOAO", .create = false});
    session->setLocalClock([] { return sys::clock().now(); });
    db::registerDatabase("Data_Base", *session);
    const std::string conf = folder + "/settings.conf";
    std::ofstream(conf) << "role_password=segredo\n";
    ::chmod(conf.c_str(), 0600);
    integrations::console::DefineConfiguracoes(sys::Settings(conf));
    ui::setAgent(&agent);

    auto& s = *session;
    s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN)"
              " VALUES (1, 'ZarventoWebhooks', :U, 'user', 'secret', 'tok')",
              {{"U", peer.url()}});
    s.execute("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO,"
              " STORED_PROCEDURE) VALUES (1, 1, 'Reclassificacao', 'Reclassificacao')");
    for (const char* name : {"UrlPlugBoleto", "UrlImpressaoPlugBoleto"})
      sys::setEnvironment(sys::Settings::environmentName(name), peer.url());
    sys::setEnvironment(sys::Settings::environmentName("TokenSoftwareHouse"), std::string("token"));
    sys::setEnvironment(sys::Settings::environmentName("CnpjSoftwareHouse"), std::string("00000000000191"));
    sys::setEnvironment(sys::Settings::environmentName("CnpjCedente"), std::string("00000000000191"));
    sys::setEnvironment(sys::Settings::environmentName("PastaSaidaPlugBoleto"), folder + "/");
  }
  ~World() {
    ui::setAgent(nullptr);
    db::unregisterDatabase("Data_Base");
    session.reset();
    std::filesystem::remove_all(folder);
  }
  // Every input starts from the same rows: the logs of the last one are gone.
  void reset() {
    session->execute("DELETE FROM KORVA_MAT.INTEGRACAO_LOG");
    session->execute("DELETE FROM KORVA_FIN.TITULO_RECEBER_BOLETO");
  }

  sys::ManualClock clock;
  sys::ClockScope scope;
  std::string folder;
  Peer peer;
  Agent agent;
  std::unique_ptr<db::Session> session;
};

World& world() {
  static World w;
  return w;
}

integrations::console::JsonOrdenado document() {
  integrations::console::JsonOrdenado d = integrations::console::RetornaHeadJson("Reclassificacao", "insert", "1");
  d["dados"] = {{"descricao", "Açúcar"}};
  return d;
}

void webhook(const std::string& replySwitch) {
  integrations::console::TConexao c;
  int status = 0;
  c.RequestJson("ZarventoWebhooks", "I", "Reclassificacao", "1", document(), status, "I", replySwitch);
}

void checkout(bool get) {
  integrations::console::TZarventoCheckoutConn c;
  int status = 0;
  std::string reply;
  const std::string result =
      c.RequestJson("1", get ? "G" : "I", "Reclassificacao", "Reclassificacao", "1", document(), get ? "LNK1" : "",
                    status, reply, get ? "G" : "I", integrations::console::TAutenticacao::BASIC, get, false);
  // It never raises: what it gives is "OK" or an error object, which must read back as JSON.
  if (result != "OK") zvfuzz::expect(nlohmann::json::accept(result), "the checkout's result is JSON", result);
}

void slipPrint() {
  data::Query titles("Q_SolicitaPlugBoleto");
  titles.SQL().SetText("SELECT 1 SEQUENCIAL_TITULO_RECEBER, 10 VALOR, 'ab1' ID_INTEGRACAO_PLUGBOLETO FROM DUAL");
  bankslips::registration::ImprimeBoletosPlugBoleto(nullptr, titles, "", "", nullptr);
}

void consoleReaders(const std::string& body) {
  using Console = integrations::monitoring::TF_IntegracaoMonitoramentoViagens;
  for (const char* key : {"success", "data", "id", "status", "mensagem", "error"})
    (void)Console::getCamposJsonString(body, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zvfuzz::Fields f(data, size);
  World& w = world();
  w.reset();
  const int status = f.integer(0, 100, 599);
  const std::string body = f.text(1);
  w.peer.set(status, body);
  switch (f.selector() % 6) {
    case 0: Refuse::run("webhook N", [] { webhook("N"); }); break;
    case 1: Refuse::run("webhook", [] { webhook("S"); }); break;
    case 2: Refuse::run("checkout POST", [] { checkout(false); }); break;
    case 3: Refuse::run("checkout GET", [] { checkout(true); }); break;
    case 4: Refuse::run("slip print", [] { slipPrint(); }); break;
    default: Refuse::run("console readers", [&body] { consoleReaders(body); }); break;
  }
  // A webhook or checkout exchange that reached the peer leaves its log rows, whatever the reply.
  if (f.selector() % 6 < 4) {
    const long long rows = w.session->scalar("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG").asInt();
    zvfuzz::expect(rows >= 1, "an exchange is logged", std::to_string(status) + " " + body);
  }
  return 0;
}
