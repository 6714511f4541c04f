// An NF-e cancelled through the document server, walked through every failure point: the package's
// work and the cancelled state with its protocol are kept only together, and a note left in
// processing is resolved into its cancelled state.
#include "Caminhos.h"
#include "Conferencias.h"
#include "edoc/cancel/PassosCancelamento.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/edoc/nfe_Cenario.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

namespace {

// Note 11 authorised; the server cancels it with protocol 135240000077 and answers its consults so.
struct Cancelamento : edoctest::CenarioNFe {
    // The area as the host composes it, with its own cancellation dialog.
    edoctest::AreaEdoc area;
    // TestBody is pure virtual in googletest's Test, so an empty one allows the fixture to be
    // created as a plain local. SetUp and TearDown are therefore called by hand in cancelaNFe.
    void TestBody() override {}
    void SetUp() override {
        prepara();
        // This data is reached through a function and outlives the fixture, so it is emptied
        // before each run as well as after it.
        edoc::cancel::dadosCancelamento() = {};
        const std::string chave = edoctest::chaveNFe(11);
        // The answer is chosen by the request's query. porChave is read when a request arrives,
        // not now, so the row put in it further down is the one returned.
        manager.handle("GET", "/ManagerAPIWeb/nfe/consulta", [this, chave](const edoctest::RequisicaoDoc& r) {
            zvtest::Reply rep;
            if (r.consulta("Campos") == "xmlcancdestinatario") rep.body = "XXXXXXXXX<procCancNFe><n>11</n></procCancNFe>";
            else if (r.consulta("Filtro") == "chave=" + chave) rep.body = porChave[chave];
            return rep;
        });
        manager.reply("POST", "/ManagerAPIWeb/nfe/cancela", "135240000077|101|Cancelamento de NF-e homologado");
        // The consult gives the same protocol as the cancellation's own reply, so a note whose
        // first try stopped halfway can still be resolved to the protocol that the stored check
        // expects.
        porChave[chave] = linhaChave({{"chave", chave},
                                      {"situacao", "CANCELADA"},
                                      {"nprotcanc", "135240000077"},
                                      {"dtCancelamento", "06/03/2024 09:10:11"},
                                      {"numero", "11"}});
        nota(11, "A");
        mostra();
    }
    void TearDown() override {
        CenarioNFe::TearDown();
        edoc::cancel::passosCancelamento() = {};
        edoc::cancel::dadosCancelamento() = {};
    }
    void cancela() {
        // The query is closed, given note 11 and opened again, so the button acts on the note's
        // state as now stored.
        f->Q_NFe.Close();
        f->Q_NFe.ParamByName("ID_NOTA_FISCAL").SetValue(data::Variant(11.0));
        f->Q_NFe.Open();
        ui::user::press(*f, "btnCancela");
    }
};

}  // namespace

// The save depends on the state it finds: 'A' is cancelled through the screen, 'P' is resolved by
// consulting the server, and 'C' is left alone, so a repeated save does not cancel twice.
WalkReport cancelaNFe(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Cancelamento e;
        e.SetUp();
        // Yes to every question; the cancellation dialog filled and confirmed.
        Usuario sim;
        // An unexpected form raises an error instead of being answered blindly.
        sim.tela = [](ui::Form& d) {
            if (d.ClassName() != "TF_eDocCancelamento") throw std::runtime_error("tela inesperada: " + d.ClassName());
            ui::user::type(d, "MemoJustificativaCancelamento", "Erro na emissao da nota");
            ui::user::press(d, "B_Sair");
        };
        // Read afresh on each call. The checks use the columns by position: 0 state, 1 protocol, 2
        // date, 4 the number of cancellation calls recorded for the note.
        auto linha = [&] {
            faults::Pause quiet;
            return e.c.s().query("SELECT SITUACAO, NUMERO_PROTOCOLO_CANCELAMENTO, DATA_CANCELAMENTO, XML_CANCELAMENTO,"
                                 " (SELECT COUNT(*) FROM KORVA_NFE.CHAMADA_CANCELAR_NFE C WHERE C.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL)"
                                 " FROM KORVA_NFE.NOTA_FISCAL N WHERE ID_NOTA_FISCAL = 11");
        };
        Attempt a;
        a.session = &e.c.s();
        a.save = [&] {
            try {
                const std::string antes = linha().rows[0][0].asString();
                if (antes == "A") e.cancela();
                else if (antes == "P") e.f->resolverNFeFacade(e.seleciona({11}));
            } catch (const std::exception&) {
                // The manager's log and its dialog show it.
            }
        };
        // Since the save swallows exceptions, the stored state is the only sign of whether it
        // worked.
        a.saved = [&] { return linha().rows[0][0].asString() == "C"; };
        a.screen = [] { return std::string(); };
        a.consistent = [&]() -> std::string {
            faults::Pause quiet;
            if (e.c.s().inTransaction()) return "a transaction still open";
            const auto r = linha();
            const std::string sit = r.rows[0][0].asString();
            if (sit != "A" && sit != "P" && sit != "C") return "the note left in state " + sit;
            if (sit == "C" && (r.rows[0][1].isNull() || r.rows[0][2].isNull())) return "the note cancelled without its protocol";
            // Both sides must be true or both false: a cancelled note with no call or with two
            // fails, and so does a note in 'A' or 'P' that already has one.
            if ((sit == "C") != (r.rows[0][4].asInt() == 1)) return "the cancellation's database work apart from the cancelled state";
            return "";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = linha();
            // Compares the protocol itself, where the consistency check only asks that there is
            // one.
            if (r.rows[0][1].asString() != "135240000077" || r.rows[0][2].isNull()) return "the cancellation's protocol and date";
            if (r.rows[0][4].asInt() != 1) return "the cancellation's database work, once";
            if (e.c.s().inTransaction()) return "the end of its transaction";
            return "";
        };
        body(a);
        e.TearDown();
    });
}

}  // namespace saves_teste
