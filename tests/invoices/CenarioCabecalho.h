#pragma once
// The real invoice header on the list of a fresh demo database: every status shown, the area registered
// as the module registers it, and the header opened with Novo or Altera for one modal turn of the test's own.
#include <functional>

#include "CenarioNotaEntrada.h"
#include "Digitacao.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices_teste {

class CenarioCabecalho {
public:
    explicit CenarioCabecalho(const std::string& usuario = "KORVA");
    // On a database file (see Cenario).
    CenarioCabecalho(const std::string& arquivo, bool reusa, const std::string& usuario = "KORVA");
    db::Session& s() { return c.s(); }
    invoices::TF_Nota_Entrada_Detalhe_Novo& cab() { return *invoices::F_Nota_Entrada_Detalhe_Novo; }
    // The clerk closes the list and opens it again (it reads the company's settings at its showing).
    void reabre();
    // The list again, all statuses and dates, standing on the invoice.
    void posiciona(double sequencial);
    // Altera on the stored invoice; the turn runs while the header is shown (it closes the header
    // itself, or the scenario closes it without saving afterwards).
    void altera(double sequencial, const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno);
    void novo(const std::function<void(invoices::TF_Nota_Entrada_Detalhe_Novo&)>& turno);
    // Closes a header left open by a turn without saving, answering Yes to the close questions.
    void fechaSemGravar(invoices::TF_Nota_Entrada_Detalhe_Novo& f);
    std::string situacao(double sequencial);
    // Invoice 1 with a composite item reclassified in stock, and the webhook integration configured
    // (its post is what a test installs).
    void itemCompostoComWebhook();

    Cenario c;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
};

// Closes a header left open by a turn without saving, answering Yes to the close questions.
void fechaSemGravar(Cenario& c, invoices::TF_Nota_Entrada_Detalhe_Novo& f);

// As the clerk does it: the control takes the focus (its enter runs), the text is typed, and the focus
// leaves it (its exit runs; a refusal keeps the focus on it).
using teste_digitacao::digita;
// A new invoice 8809 of supplier 102 in category 4 typed on the header, as at the console, with its
// products total and invoice value.
void cabecalhoNovo(invoices::TF_Nota_Entrada_Detalhe_Novo& f, const char* totalProdutos = "1500");
// The focus comes to the control (its enter runs).
void entra(ui::Form& f, const std::string& controle);
// The focus leaves the control that has it, to none of the screen's.
using teste_digitacao::sai;
// Whether the focus stayed on the control after a refused exit.
bool focado(ui::Form& f, const std::string& controle);

// The global search form 5 for one test: installed as the global instance and freed afterwards.
struct Pesquisa5 {
    Pesquisa5() : d(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr)) { shell::forms::F_PesquisaGlobal5 = d; }
    ~Pesquisa5() {
        shell::forms::F_PesquisaGlobal5 = nullptr;
        d->Free();
    }
    shell::forms::TF_PesquisaGlobal5* d;
};

// A company in Paraguay on the demo road: material 2001 carries IVA parameters, 2002 none.
db::Session& empresaNoParaguai(CenarioCabecalho& k);

// The module's own registration, for a test that holds it over more than one scene (every scene
// registers the area itself).
using AreaDoModulo = AreaRegistrada;

}  // namespace invoices_teste
