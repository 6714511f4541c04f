// The look-up buttons of the item grid's columns (F3 in a cell runs them too, through the screen):
// each opens its list and writes the chosen code into the row, under the cell's own rules.
#include "platform/ui/Abort.h"
#include "xmlimport/engine/Ganchos.h"
#include "xmlimport/material/Material.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/rules/Pesquisas.h"

namespace xmlimport::rules {

using engine::EventoMapeamento;
using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

std::string botao(const char* campo) { return std::string("cxGrid1DBBandedTableView1") + campo + "PropertiesButtonClick"; }

void emEdicao(data::DataSet& t) {
    if (t.State() != data::DataSetState::Edit && t.State() != data::DataSetState::Insert) t.Edit();
}

// Edit the row, set the code (its checks run; a refused code leaves the old one), post.
void escolhe(TF_Mapeamento& tela, int tipo, const char* campo, bool grava) {
    const std::string codigo = pesquisaGrid(tela, tipo);
    if (codigo.empty()) return;
    data::MemTable& t = *tela.RxMemoryData;
    emEdicao(t);
    t.FieldByName(campo).SetAsString(codigo);
    if (grava) t.Post();
}

// The tax codes: nothing opens while the entry tax is automatic (the current generation's screens).
void codigoImposto(TF_Mapeamento& tela, int tipo, const char* campo) {
    if (tela.perfil().geracaoAtual && tela.vImpostoEntradaAutomatico) ui::Abort();
    escolhe(tela, tipo, campo, true);
}

bool temLinhas(const data::MemTable* t) { return t && t->Active() && !t->IsEmpty(); }

// A material requested for direct application (type 2) in the purchase process of one of the listed
// orders of this supplier: each memo line is an order's year and number ("2014/37"), so an order of
// another year with the same number is not one of them.
bool solicitadoAplicacaoDireta(TF_Mapeamento& tela, const std::string& codigo) {
    const auto m = CodigoNumerico(codigo);
    if (!m || !tela.Memo_OrdemCompra) return false;
    for (const std::string& l : tela.Memo_OrdemCompra->Lines()) {
        const std::string ordem = Apara(l);
        if (ordem.empty()) continue;
        if (Banco()
                .scalar("SELECT COUNT(*) FROM KORVA_MAT.SOLICITACAO_COMPRA S, KORVA_MAT.ORDEM_COMPRA O"
                        " WHERE S.TIPO = 2 AND S.CODIGO_MATERIAL = :MATERIAL"
                        " AND S.NUMERO_PROCESSO = O.NUMERO_PROCESSO AND S.ANO_PROCESSO = O.ANO_PROCESSO"
                        " AND O.CODIGO_FORNECEDOR = :FORNECEDOR"
                        " AND O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA = :ORDEM",
                        {{"MATERIAL", *m}, {"FORNECEDOR", tela.codFornec}, {"ORDEM", ordem}})
                .asInt() > 0)
            return true;
    }
    return false;
}

// The own material (V3N, V2N): the code, the row's direct application (the register's, or the listed
// orders' request), the cost of a directly applied material split by its orders, and its distribution.
void materialProprio(TF_Mapeamento& tela) {
    const std::string codigo = pesquisaGrid(tela, 0);
    if (codigo.empty()) return;
    data::MemTable& t = *tela.RxMemoryData;
    emEdicao(t);
    data::Field& produto = t.FieldByName("ProdutoPara");
    produto.SetAsString(codigo);
    // V2N reads the material the row holds after its refresh; V3N the one chosen.
    const std::string lido = Eh(tela, Perfil::V2N) ? produto.AsString() : codigo;
    const auto m = CodigoNumerico(lido);
    const db::Value aplicacao =
        m ? Banco().scalar("SELECT APLICACAO_DIRETA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :C", {{"C", *m}})
          : db::Value();
    emEdicao(t);
    data::Field& direta = t.FieldByName("AplicacaoDireta");
    if (aplicacao.isNull()) direta.Clear();
    else direta.SetAsInteger(aplicacao.asInt());
    if (direta.AsInteger() == 0 && temLinhas(tela.RxMemoryOrdemCompra) && solicitadoAplicacaoDireta(tela, lido))
        direta.SetAsInteger(1);
    if (direta.AsInteger() == 1) {
        if (Eh(tela, Perfil::V2N) && tela.RxMemoryOrdemCompra && tela.RxMemoryOrdemCompra->IsEmpty() &&
            tela.Memo_OrdemCompra && !Apara(tela.Memo_OrdemCompra->Text()).empty()) {
            for (const std::string& linha : tela.Memo_OrdemCompra->Lines()) {
                tela.RxMemoryOrdemCompra->Append();
                tela.RxMemoryOrdemCompra->FieldByName("NUMERO_ORDEM_COMPRA").SetAsString(linha);
                tela.RxMemoryOrdemCompra->Post();
            }
        }
        // The split itself is the purchase orders' (rateiaCustoOrdemCompra).
        if (Eh(tela, Perfil::V2N) || temLinhas(tela.RxMemoryOrdemCompra))
            tela.Dispara("rateiaCustoOrdemCompra", &produto, &t);
    }
    tela.mostraDistribuicao();
    // The row stays in edit.
}

// The default of a button another part of the import may own: only when none is registered.
void padrao(Perfil p, const std::string& nome, engine::Gancho g) {
    if (!engine::BuscaGancho(p, nome)) engine::RegistraGancho(p, nome, std::move(g));
}

}  // namespace

void RegistraBotoes() {
    using engine::RegistraGancho;
    for (Perfil p : engine::TodosPerfis()) {
        RegistraGancho(p, botao("CfopPara"), [](const EventoMapeamento& e) { codigoImposto(e.tela, 1, "CfopPara"); });
        RegistraGancho(p, botao("IcmsPara"), [](const EventoMapeamento& e) { codigoImposto(e.tela, 2, "IcmsPara"); });
        RegistraGancho(p, botao("IpiPara"), [](const EventoMapeamento& e) { codigoImposto(e.tela, 3, "IpiPara"); });
        RegistraGancho(p, botao("CofinsPara"), [](const EventoMapeamento& e) { codigoImposto(e.tela, 4, "CofinsPara"); });
        padrao(p, botao("CodigoAlmoxarifado"), [](const EventoMapeamento& e) {
            escolhe(e.tela, 5, "CodigoAlmoxarifado", false);
        });
        // The unit button is the own material's: the unit chosen, its conversion factor and quantities.
        padrao(p, botao("UnidadeMaterial"), [](const EventoMapeamento& e) { material::BotaoUnidade(e.tela); });
        if (p == Perfil::V3N || p == Perfil::V2N)
            RegistraGancho(p, botao("ProdutoPara"), [](const EventoMapeamento& e) { materialProprio(e.tela); });
        else
            padrao(p, botao("ProdutoPara"), [](const EventoMapeamento& e) { escolhe(e.tela, 0, "ProdutoPara", false); });
        if (p == Perfil::V3N || p == Perfil::V3)
            RegistraGancho(p, botao("NotaRemessa"), [](const EventoMapeamento& e) { escolhe(e.tela, 10, "NotaRemessa", true); });
    }
}

}  // namespace xmlimport::rules
