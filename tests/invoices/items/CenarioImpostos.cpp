/*
 * Widens the item scene for the tax tabs by giving the header's two queries new SQL while the
 * query objects, and the form built over them, stay the same. It also creates the two shared
 * look-up forms, which escolhe scripts an answer for. Call escolhe before the action that opens
 * the look-up.
 */
#include "CenarioImpostos.h"

#include "platform/ui/Actions.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_ItensSql.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace itens_teste {

CenarioImpostos::CenarioImpostos() {
    // The customer's columns of the list's invoice row.
    s().execute("CREATE TABLE KORVA_MAT.TESTE_CLIENTE (SUFRAMA VARCHAR2(20), VALIDADE_SUFRAMA DATE, ORGAO_PUBLICO NUMBER(1))");
    // The invoice query joins this table without a condition, so exactly one row is needed: none
    // would hide the invoice, two would double it.
    fixture.row("KORVA_MAT.TESTE_CLIENTE", {{"ORGAO_PUBLICO", 0}});
    cabecalho.nota.Close();
    cabecalho.nota.SQL().SetText(
        "SELECT N.*, X.UF_EMPRESA, X.UF_CLIENTE_FORNECEDOR, X.NATUREZA_ESTABELECIMENTO, X.ENQUADRAMENTO,\n"
        "       X.TRANSFERENCIA, X.CODIGO_PAIS, X.NOME_CATEGORIA, X.RAZAO_SOCIAL_FORNECEDOR, X.EH_FRETE, X.CREDITO_CIAP,\n"
        "       X.CATEGORIA_NOTA_COMPLEMENTO, C.SUFRAMA, C.VALIDADE_SUFRAMA, C.ORGAO_PUBLICO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.TESTE_CABECALHO X, KORVA_MAT.TESTE_CLIENTE C\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = 1");
    cabecalho.nota.Open();
    cabecalho.itens.Close();
    cabecalho.itens.SQL().SetText(invoices::sql_itens::ItemEntrada());
    // This SQL takes the invoice as a parameter, so it is set before opening.
    cabecalho.itens.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(1);
    cabecalho.itens.Open();
    fixture.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "EMPRESA UM"}});
    shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
    shell::forms::F_PesquisaGlobal5 = ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr);
}

CenarioImpostos::~CenarioImpostos() {
    // The item form goes first, while the look-up forms still exist; the base destructor then
    // finds the pointer empty.
    formulario.reset();
    shell::forms::F_PesquisaGlobal2->Free();
    shell::forms::F_PesquisaGlobal2 = nullptr;
    shell::forms::F_PesquisaGlobal5->Free();
    shell::forms::F_PesquisaGlobal5 = nullptr;
}

void CenarioImpostos::abre(const db::Params& valores) { abreItem(itemGravado(valores)); }

void CenarioImpostos::escolhe(const std::string& escolha, std::vector<std::string>* linhas, bool cinco) {
    // `escolha` is copied because the turn runs later, but `linhas` is a bare pointer and must
    // outlive the dialog.
    agente.expectForm(cinco ? "TF_PesquisaGlobal5" : "TF_PesquisaGlobal2", [escolha, linhas, cinco](ui::Form& tela) {
        shell::forms::PesquisaGlobalBase* p = cinco ? static_cast<shell::forms::PesquisaGlobalBase*>(shell::forms::F_PesquisaGlobal5)
                                                    : shell::forms::F_PesquisaGlobal2;
        data::Query& q = p->Query;
        bool achou = false;
        // This pass runs to the end even after a match, so `linhas` gets every row.
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string v = q.Fields(0).AsString();
            if (linhas) linhas->push_back(v);
            if (!achou && v == escolha) achou = true;
        }
        if (achou) {
            // The first pass left the cursor at the end, so a second one stops on the match before
            // OK: with 000, 040, 040 and "040" it rests on the second row.
            for (q.First(); !q.Eof() && q.Fields(0).AsString() != escolha; q.Next()) {
            }
            ui::user::press(tela, "B_OK");
        } else {
            ui::user::press(tela, "B_Cancela");
        }
    });
}

}  // namespace itens_teste
