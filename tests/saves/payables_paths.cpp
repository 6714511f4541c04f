// The payables' registers walked through every failure point: a payment modality row of a title
// (normal and return mode) and a new bank in the bank register.
#include "../payables/CenarioModalidade.h"
#include "Caminhos.h"
#include "payables/U_Banco_Tela.h"
#include "shell/forms/C_PesquisaGlobal.h"
#include "shell/forms/C_PesquisaGlobal5.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;

namespace saves_teste {

// A PIX transfer by random key (Banrisul, code 45, key type 05) of 100 on a stored title; in return
// mode the form posts and applies the row itself.
WalkReport modalidadePagamento(const Variant& v, bool devolucao) {
    // The scenario is built inside the callback, so each call starts with its own title and form.
    // The checks below capture these locals by reference, so they are valid only until the
    // callback returns.
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        payables_teste::CenarioModalidade c;
        // These two values come back in the checks below: 41 as CODIGO_BANCO_MODALIDADE and "45"
        // as MODALIDADE_PAGAMENTO.
        c.nova(41, "45");
        auto& m = c.m();
        m.FieldByName("TIPO_CHAVE").SetAsString("05");
        m.FieldByName("CHAVE_PIX").Clear();
        if (devolucao) c.browse->utiliza_devolucao = 1;
        Attempt a;
        a.session = &c.s();
        a.save = [&] {
            try {
                ui::user::press(c.f(), "B_Grava");
            } catch (const std::exception&) {
                // The error dialog's part.
            }
        };
        // Both conditions are needed: a posted row is already back in Browse while its cached
        // change may still wait to be applied.
        a.saved = [&] { return m.State() == data::DataSetState::Browse && !m.UpdatesPending(); };
        a.screen = [&]() -> std::string {
            // A failed save must leave the row open for typing; a row that was posted but not
            // stored counts as lost, even with its values intact.
            if (m.State() != data::DataSetState::Edit && m.State() != data::DataSetState::Insert) return "the row is no longer in edit";
            if (m.FieldByName("CODIGO_BANCO_MODALIDADE").AsFloat() != 41 || m.FieldByName("MODALIDADE_PAGAMENTO").AsString() != "45" ||
                m.FieldByName("TIPO_CHAVE").AsString() != "05")
                return "the typed values are gone";
            return "";
        };
        a.stored = [&]() -> std::string {
            faults::Pause quiet;
            const auto r = c.s().query("SELECT CODIGO_BANCO_MODALIDADE, MODALIDADE_PAGAMENTO, TIPO_CHAVE, VALOR"
                                       " FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE");
            // The row count is tested first because an empty result has no rows[0] to read. It
            // also catches a second row, such as a repeated save could leave.
            if (r.rows.size() != 1 || r.rows[0][0].asDouble() != 41 || r.rows[0][1].asString() != "45" ||
                r.rows[0][2].asString() != "05" || r.rows[0][3].asDouble() != 100)
                return "the modality row";
            // The session sees its own uncommitted rows, so a correct row proves nothing until the
            // transaction has ended.
            return c.s().inTransaction() ? "the end of its transaction" : "";
        };
        body(a);
    });
}

// Bank 901 typed whole in the register's record form.
WalkReport bancoNovo(const Variant& v) {
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        payables_teste::Cenario c;
        ui::Freed<shell::forms::TF_PesquisaGlobal> p1(ui::createForm<shell::forms::TF_PesquisaGlobal>(nullptr));
        ui::Freed<shell::forms::TF_PesquisaGlobal5> p5(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr));
        shell::forms::F_PesquisaGlobal = p1.get();
        shell::forms::F_PesquisaGlobal5 = p5.get();
        // Declared after p1 and p5 and before banco, so on any exit the bank form goes first, then
        // the global pointers are cleared, and only then are the search forms they pointed to
        // freed.
        struct Devolve {
            ~Devolve() {
                shell::forms::F_PesquisaGlobal = nullptr;
                shell::forms::F_PesquisaGlobal5 = nullptr;
            }
        } devolve;
        ui::Freed<payables::TF_Banco> banco(ui::createForm<payables::TF_Banco>(nullptr));
        data::Query& q = banco->Q_Banco;
        // Registered before B_Novo is pressed, since that press opens the record form; the whole
        // attempt runs inside this handler.
        c.agente.expectForm("TF_Banco_Detalhe", [&](ui::Form& f) {
            payables::TF_Banco_Detalhe& d = *banco->Detalhe();
            for (auto [campo, texto] : {std::pair{"DBEdit1", "901"}, {"DBEdit2", "BANCO NOVO"}, {"edtRemessaInicial", "5"}}) {
                ui::user::type(f, campo, texto);
                // Leaving the control with Tab hands the typed text over to its field before the
                // next one is typed.
                ui::user::key(f, "Tab");
            }
            Attempt a = gravaRegistro(
                c.s(), d, q,
                [&]() -> std::string {
                    return q.FieldByName("CODIGO_BANCO").AsFloat() == 901 && q.FieldByName("NOME").AsString() == "BANCO NOVO"
                               ? ""
                               : "the typed values are gone";
                },
                [&]() -> std::string {
                    const auto r = c.s().query("SELECT NOME, NUMERO_INICIAL_REMESSA_PAGFOR FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = 901");
                    // The 5 typed in edtRemessaInicial must arrive in
                    // NUMERO_INICIAL_REMESSA_PAGFOR.
                    if (r.rows.size() != 1 || r.rows[0][0].asString() != "BANCO NOVO" || r.rows[0][1].asDouble() != 5) return "the bank";
                    return "";
                });
            body(a);
            fechaSemGravar(d);
        });
        ui::user::press(*banco, "B_Novo");
    });
}

}  // namespace saves_teste
