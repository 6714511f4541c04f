#pragma once
// The demo inbox on the list the module opens, the invoices and XML import areas registered as the
// module's load registers them: a clerk ticks a document and presses "&Gerar Nota Entrada", and maps
// it on the real mapping screen.
#include <cmath>
#include <functional>
#include <string>

#include "../invoices/CenarioNotaEntrada.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/rules/TelaMapeamentoXml.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport_teste {

struct Caixa {
    Caixa() { registra(); }
    // On a database file (a new one gets the schema and the demo data).
    explicit Caixa(const std::string& arquivo) : c(arquivo, false) { registra(); }
    ~Caixa() {
        invoices::F_Nota_Entrada_Novo = nullptr;
        c.fecha();
        xmlimport::engine::RemoveGanchos();
        invoices::InstalaFabricaTelaMapeamentoXml({});
        invoices::InstalaFabricaCabecalho({});
        // The area's item form as well: a test after this one opens no item form unless it asks.
        invoices::InstalaFabricaFormularioItem({});
        invoices::ModoImportacaoXML() = false;
    }
    Caixa(const Caixa&) = delete;
    Caixa& operator=(const Caixa&) = delete;

    std::string chave(long long numero) {
        return c.s().scalar("SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = :N", {{"N", numero}}).asString();
    }
    std::string xml(const std::string& k) {
        return c.s().scalar("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", k}}).asString();
    }
    // The list, opened once, in its global instance as the module opens it: the import closes the
    // note through it.
    invoices::TF_Nota_Entrada_Novo* lista() {
        if (!c.lista) invoices::F_Nota_Entrada_Novo = c.abre();
        return c.lista;
    }
    // The inbox searched again, as the clerk presses "Localizar" on its tab.
    void localiza() {
        auto* f = lista();
        f->pgPrincipal->SelectTab(f->tsImportacaoXML);
        ui::user::press(*f, "btnLocaliza");
    }
    // Ticks the document in the inbox and presses "&Gerar Nota Entrada".
    void gera(const std::string& k) {
        auto* f = lista();
        f->pgPrincipal->SelectTab(f->tsImportacaoXML);
        auto& q = f->Q_ImportaXML;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName("check").SetAsInteger(q.FieldByName("CHAVE").AsString() == k ? 1 : 0);
            q.Post();
        }
        ui::user::press(*f, "b_importa_nota");
    }
    // What the user does on the screen, each action as a control's handler runs it.
    static void faz(xmlimport::engine::TF_Mapeamento& t, const std::function<void()>& acao) { ui::application().Dispatch(&t, acao); }
    static void categoria(xmlimport::engine::TF_Mapeamento& t, double data, int categoria) {
        faz(t, [&] { t.edt_Data->SetDate(data); });
        // Typed, then left with Tab.
        ui::user::type(t, "edt_CategoriaEntrada", std::to_string(categoria));
        ui::user::key(t, "Tab");
    }
    // NF-e 50003 of the demo into category 1, its vacuum bags (never bought from the supplier) given
    // the demo's material 8102.
    void mapeia50003(xmlimport::engine::TF_Mapeamento& t) {
        categoria(t, hoje, 1);
        data::MemTable& d = *t.RxMemoryData;
        if (!d.Locate("ProdutoDe", data::Variant(std::string("EMB-3040")))) return;
        faz(t, [&] {
            d.Edit();
            d.FieldByName("ProdutoPara").SetAsString("8102");
            d.Post();
        });
    }
    long long notas(const std::string& k) {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", k}}).asInt();
    }
    // What the clerk does with NF-e 50003 on its mapping screen (mapeia50003, then the save); then the
    // success box, and `cabecalho` on the header the import opens. `mostrou` tells whether the screen
    // came up.
    void importa50003(const std::function<void(ui::Form&)>& cabecalho, bool* mostrou = nullptr) {
        c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [this, mostrou](ui::Form& form) {
            auto& t = dynamic_cast<xmlimport::engine::TF_Mapeamento&>(form);
            if (mostrou) *mostrou = true;
            mapeia50003(t);
            ui::user::press(t, "B_Grava");
        });
        c.agente.expectMessage(ui::mtInformation, "Documento 50003 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                               "Informação");
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", cabecalho);
    }

    invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
    double hoje = 0;

private:
    void registra() {
        invoices::RegistraArea();
        xmlimport::RegistraArea();
        hoje = std::floor(c.s().now());
    }
};

}  // namespace xmlimport_teste
