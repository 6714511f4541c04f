// The first-generation invoice header walked through every failure point: an open invoice changed
// and saved from the first-generation list.
#include <memory>

#include "CenarioNotaEntrada.h"
#include "Caminhos.h"
#include "invoices/U_Nota_Entrada.h"
#include "invoices/first_generation/U_Nota_Entrada_Detalhe.h"
#include "platform/ui/Application.h"

using namespace zvtest::faults;
namespace faults = zvtest::faults;
using invoices::TF_Nota_Entrada_Detalhe;

namespace saves_teste {

namespace {

// The first-generation list on the demo database, every status shown; `turno` runs in the header
// opened by Altera on the invoice, which is then closed without saving if the turn left it open.
void alteraPrimeiraGeracao(invoices_teste::Cenario& c, double sequencial, const std::function<void(TF_Nota_Entrada_Detalhe&)>& turno) {
    c.s().execute("UPDATE KORVA.CONFIG_KORVA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 0");
    invoices::InstalaFabricaCabecalhoDetalhe(invoices::CriaCabecalhoNotaEntradaDetalhe);
    struct Devolve {
        invoices::TF_Nota_Entrada* lista;
        ~Devolve() {
            lista->Free();
            invoices::F_Nota_Entrada = nullptr;
            invoices::InstalaFabricaCabecalhoDetalhe({});
        }
    } devolve{invoices::F_Nota_Entrada = ui::createForm<invoices::TF_Nota_Entrada>(nullptr)};
    invoices::TF_Nota_Entrada& lista = *devolve.lista;
    lista.Show();
    for (ui::CheckBox* b : {lista.CkbAbertas, lista.CkbAdvertencia, lista.CkbDivergentes, lista.CkbCanceladas, lista.CkbDenegadas,
                            lista.CkbFechadas})
        b->SetChecked(true);
    lista.DataInicialEd->SetDate(c.s().now() - 400);
    lista.b_executaClick(nullptr);
    if (!lista.Q_Nota_Entrada.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(sequencial))) return;
    c.agente.expectForm("TF_Nota_Entrada_Detalhe", [&](ui::Form&) {
        TF_Nota_Entrada_Detalhe& f = *invoices::F_Nota_Entrada_Detalhe;
        turno(f);
        if (f.ModalResult() != ui::mrNone) return;
        data::Query& r = lista.Q_Nota_Entrada;
        if (r.State() != data::DataSetState::Browse) r.Cancel();
        if (r.UpdatesPending()) r.CancelUpdates();
        f.Close();
    });
    ui::application().Dispatch(lista.B_Altera, [&] { lista.B_Altera->Click(); });
}

}  // namespace

WalkReport cabecalhoPrimeiraGeracao(const Variant& v) {
    if (v.onFile) installDiskShim();
    return walk(v.fault, v.where, [&](const std::function<void(Attempt&)>& body) {
        Arquivo arquivo;
        std::unique_ptr<invoices_teste::Cenario> cenario = v.onFile ? std::make_unique<invoices_teste::Cenario>(arquivo.path, false, false)
                                                                    : std::make_unique<invoices_teste::Cenario>(false);
        invoices_teste::Cenario& c = *cenario;
        alteraPrimeiraGeracao(c, 1, [&](TF_Nota_Entrada_Detalhe& f) {
            // The walk is about the save's own transaction: the closing, which the save runs first,
            // has its own tests.
            f.Ganchos.ConfereNota = [](TF_Nota_Entrada_Detalhe&) {};
            data::Query& r = f.RegistroNota();
            r.FieldByName("OBSERVACOES").SetAsString("digitada");
            r.FieldByName("VALOR_TOTAL").SetAsFloat(1234.5);
            Attempt a;
            a.session = &c.s();
            a.save = [&] { ui::user::press(f, "B_Grava"); };
            a.saved = [&] { return f.ModalResult() != ui::mrNone; };
            a.screen = [&]() -> std::string {
                if (r.State() != data::DataSetState::Edit) return "the invoice is no longer in edit";
                if (r.FieldByName("OBSERVACOES").AsString() != "digitada" || r.FieldByName("VALOR_TOTAL").AsFloat() != 1234.5)
                    return "the typed values are gone";
                return "";
            };
            a.stored = [&]() -> std::string {
                faults::Pause quiet;
                const auto q = c.s().query("SELECT OBSERVACOES, VALOR_TOTAL FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
                if (q.rows[0][0].asString() != "digitada" || q.rows[0][1].asDouble() != 1234.5) return "the typed values";
                return c.s().inTransaction() ? "the end of its transaction" : "";
            };
            body(a);
        });
    });
}

}  // namespace saves_teste
