#pragma once
// The inbox's documents taken to the mapping screen as the module wires it: the invoices and import
// areas registered, the list as the module opens it, and what the tests read of the demo's inbox.
#include <cmath>
#include <functional>
#include <string>

#include "../invoices/CenarioNotaEntrada.h"
#include "invoices/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include <gtest/gtest.h>
#include "xmlimport/RegistroArea.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport_teste {

struct CaixaEntrada {
    CaixaEntrada() {
        invoices::RegistraArea();
        xmlimport::RegistraArea();
        hoje = std::floor(c.s().now());
    }
    ~CaixaEntrada() {
        invoices::F_Nota_Entrada_Novo = nullptr;
        c.fecha();
        xmlimport::engine::RemoveGanchos();
        invoices::InstalaFabricaTelaMapeamentoXml({});
        invoices::InstalaFabricaCabecalho({});
        // The area's item form as well: a test after this one opens no item form unless it asks.
        invoices::InstalaFabricaFormularioItem({});
        invoices::ModoImportacaoXML() = false;
    }

    std::string chave(long long numero) {
        return c.s().scalar("SELECT CHAVE FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE NNF = :N", {{"N", numero}}).asString();
    }
    std::string xml(const std::string& k) {
        return c.s().scalar("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :K", {{"K", k}}).asString();
    }
    long long notas(const std::string& k) {
        return c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", k}}).asInt();
    }
    // What the user does on the screen, each action as a control's handler runs it.
    static void faz(xmlimport::engine::TF_Mapeamento& t, const std::function<void()>& acao) {
        ui::application().Dispatch(&t, acao);
    }
    static void categoria(xmlimport::engine::TF_Mapeamento& t, double data, int categoria) {
        faz(t, [&] { t.edt_Data->SetDate(data); });
        // Typed, then left with Tab.
        ui::user::type(t, "edt_CategoriaEntrada", std::to_string(categoria));
        ui::user::key(t, "Tab");
    }

    // What the clerk does with the demo's NF-e 50003 on its mapping screen: the entry date and category
    // 1, the unmapped vacuum bags mapped to 8102, the save; then the success box, and `cabecalho` on
    // the header the import opens. `mostrou` tells whether the screen came up.
    void importa50003(const std::function<void(ui::Form&)>& cabecalho, bool* mostrou = nullptr) {
        c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [this, mostrou](ui::Form& form) {
            auto& t = dynamic_cast<xmlimport::engine::TF_Mapeamento&>(form);
            if (mostrou) *mostrou = true;
            categoria(t, hoje, 1);
            data::MemTable& d = *t.RxMemoryData;
            ASSERT_TRUE(d.Locate("ProdutoDe", data::Variant(std::string("EMB-3040"))));
            faz(t, [&] {
                d.Edit();
                d.FieldByName("ProdutoPara").SetAsString("8102");
                d.Post();
            });
            ui::user::press(t, "B_Grava");
        });
        c.agente.expectMessage(ui::mtInformation, "Documento 50003 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                               "Informação");
        c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", cabecalho);
    }

    invoices_teste::Cenario c{invoices_teste::ModoCabecalho::DoModulo};
    double hoje = 0;
};

}  // namespace xmlimport_teste
