// The inbox's recipient manifest event walked through every failure point: the event sent for a
// marked key is recorded in its history once, or not at all and the key is still there to send again.
#include "CenarioNotaEntrada.h"
#include "Caminhos.h"
#include "invoices/list/U_Notas_Destinadas_Mde.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

// The "Ciência da Operação" of the first authorised NF-e of the inbox without a manifest.
WalkReport eventoManifesto(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
        invoices::TF_Nota_Entrada_Novo* f = c.abre();
        ui::user::tab(*f, "tsImportacaoXML");
        data::Query& q = f->Q_ImportaXML;
        std::string chave;
        for (q.First(); !q.Eof() && chave.empty(); q.Next())
            if (q.FieldByName("ESPECIE").AsString() == "NFE" && q.FieldByName("MDE").AsString() == "Não" &&
                q.FieldByName("SITUACAO").AsString() == "AUTORIZADA")
                chave = q.FieldByName("CHAVE").AsString();
        if (chave.empty()) return;
        auto eventos = [&] {
            faults::Pause quiet;
            return c.s()
                .scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :K", {{"K", chave}})
                .asInt();
        };
        Usuario usuario;
        usuario.tela = [](ui::Form& d) { ui::user::press(d, "SpeedButton2"); };
        Attempt a;
        a.session = &c.s();
        a.save = [&] {
            // The key ticked, as its check box does.
            for (q.First(); !q.Eof(); q.Next()) {
                q.Edit();
                q.FieldByName("check").SetAsInteger(q.FieldByName("CHAVE").AsString() == chave ? 1 : 0);
                q.Post();
            }
            try {
                ui::user::press(*f, "b_mde");
            } catch (const std::exception&) {
                // The error dialog's part.
            }
        };
        a.saved = [&] { return eventos() == 1; };
        a.screen = [&]() -> std::string {
            return q.Locate("CHAVE", data::Variant(chave)) ? "" : "the key left the inbox";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = c.s().query("SELECT EVENTO, USUARIO FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :K", {{"K", chave}});
            if (r.rows.size() != 1 || r.rows[0][0].asString() != "2" || r.rows[0][1].asString() != c.s().user())
                return "the event of the key, once";
            return c.s().inTransaction() ? "the end of its transaction" : "";
        };
        body(a);
    });
}

}  // namespace saves_teste
