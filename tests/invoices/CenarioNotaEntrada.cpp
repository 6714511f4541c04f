/*
 * Builds and tears down the scene in which tests drive the incoming-invoice list, and reads or
 * ticks its grid by field name. Both constructors open the database and then share prepara, which
 * registers the session by name, hooks the application's exception handler and settles the header
 * registration. Those three outlive the object unless undone, so the destructor takes them back
 * for the next scene.
 */
#include "CenarioNotaEntrada.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "AreaNotasRetirada.h"
#include "database/TestDemoImage.h"
#include "database/demo/DemoData.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "shell/RegistroTelas.h"

namespace invoices_teste {

namespace {
db::SessionOptions comUsuario(const std::string& usuario) {
    db::SessionOptions o;
    o.user = usuario;
    return o;
}

// A file of its own starts from the demo image; one the test prepared before is opened as it is.
db::SessionOptions comDemo(const std::string& arquivo, bool reusa, const std::string& usuario) {
    // Runs while the argument for t is evaluated, so the image is written before the database is
    // opened.
    if (!reusa) database::writeDemoImage(arquivo, comUsuario(usuario));
    return comUsuario(usuario);
}
}  // namespace

AreaRegistrada::AreaRegistrada() { invoices::RegistraArea(); }

AreaRegistrada::~AreaRegistrada() {
    invoices_teste::RetiraAreaNotas();
}

// The demo data is copied from its image, made once per process (the fault walks build a scenario for
// every point they fail).
Cenario::Cenario(ModoCabecalho cabecalho, const std::string& usuario) : t(comUsuario(usuario)) {
    database::copyDemoData(t.session(), comUsuario(usuario));
    prepara(cabecalho);
}

Cenario::Cenario(const std::string& arquivo, bool reusa, const std::string& usuario)
    : t(arquivo, comDemo(arquivo, reusa, usuario), true) {
    prepara(ModoCabecalho::DoModulo);
}

void Cenario::prepara(ModoCabecalho modo) {
    db::registerDatabase("Data_Base", t.session());
    t.session().setCompany(database::kDemoCompany);
    // EAbort is a silent cancel and is not recorded; other exceptions are kept as text. The lambda
    // holds this, so the destructor must clear the handler.
    ui::application().SetOnException([this](ui::Component*, const std::exception& e) {
        if (!dynamic_cast<const ui::EAbort*>(&e)) erros.push_back(e.what());
    });
    switch (modo) {
    case ModoCabecalho::DoModulo:
        area_ = std::make_unique<AreaRegistrada>();
        break;
    case ModoCabecalho::Nenhum:
        invoices::InstalaFabricaCabecalho({});
        break;
    }
}

Cenario::~Cenario() {
    // The list goes first, while the area and the session still exist; t is destroyed only after
    // this body ends.
    fecha();
    area_.reset();
    invoices::InstalaFabricaCabecalho({});
    ui::application().SetOnException({});
    db::unregisterDatabase("Data_Base");
}

invoices::TF_Nota_Entrada_Novo* Cenario::abre() {
    lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
    lista->Show();
    return lista;
}

void Cenario::fecha() {
    if (lista) lista->Free();
    // Cleared so that the destructor's call does not free again a list the test already closed.
    lista = nullptr;
}

int coluna(const ui::DBGrid& g, const std::string& campo) {
    for (std::size_t i = 0; i < g.Columns.size(); ++i)
        if (g.Columns[i].FieldName == campo) return int(i);
    return -1;
}

std::vector<std::string> valores(const ui::DBGrid& g, const std::string& campo) {
    std::vector<std::string> v;
    const int c = coluna(g, campo);
    for (int r = 1; r <= g.RowCount(); ++r) v.push_back(g.CellText(r, c));
    return v;
}

void marca(invoices::TF_Nota_Entrada_Novo* f, const std::vector<std::string>& chaves) {
    ui::user::press(*f, "b_DesmarcarTodos");
    for (const auto& chave : chaves) {
        const auto linhas = valores(*f->grd_ImportacaoXml, "CHAVE");
        const auto i = std::find(linhas.begin(), linhas.end(), chave);
        // A missing key ends only this function: the caller runs on, and rows already ticked stay
        // ticked.
        ASSERT_NE(i, linhas.end()) << chave;
        // Indexes start at 0 and grid rows at 1: a key found third has index 2 and is ticked at
        // row 3.
        ui::user::check(*f, "grd_ImportacaoXml", int(i - linhas.begin()) + 1, "check");
    }
    f->Q_ImportaXML.First();
}

}  // namespace invoices_teste
