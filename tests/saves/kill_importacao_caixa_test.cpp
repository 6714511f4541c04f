// "Importar" of an inbox NF-e killed at random points: the clerk ticks the demo's NF-e 50003 in the
// inbox of the list the module opens, maps it and presses "Importar", and the program dies with
// SIGKILL at one of the save's statements, commits, file writes or syncs (its closing and the header
// it opens included). Every time the invoice is absent, and the inbox offers the document again, or
// it is whole with its items, titles, XML and taxes: open when the closing did not end, and then the
// inbox offers it as imported; closed otherwise. Never items without their taxes.
#include <gtest/gtest.h>

#include <string>

#include "CaixaEntrada.h"
#include "KillRuns.h"
#include "invoices/list/U_Nota_Entrada_Novo_Sql.h"

namespace {

using namespace saves_teste;
using xmlimport::engine::TF_Mapeamento;

// What the inbox's own query lists of the document: nothing, or whether it is marked as imported.
std::string naCaixa(db::Session& s, const std::string& chave) {
    const db::Value empresa =
        s.scalar("SELECT CODIGO_EMPRESA FROM KORVA_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :K", {{"K", chave}});
    std::string sql = invoices::sql::ImportaXML();
    sql.replace(sql.find("/*FILTRO*/"), 10, "AND MDE.CHAVE = :CHAVE_PROCURADA");
    const auto r = s.query("SELECT CADASTRADO FROM (" + sql + ")",
                           {{"CODIGO_EMPRESA", empresa},
                            {"DATA_INICIAL", 0.0},
                            {"DATA_FINAL", 0.0},
                            {"ELIMINAR_FILTRO_DATA", 1},
                            {"IGNORAR_IMPORTACAO", 0},
                            {"CHAVE_PROCURADA", chave}});
    return r.empty() ? std::string("fora") : r.rows[0][0].asString();
}

// The invoice of the document as the kill left it: empty when absent (and offered again) or whole.
std::string inteira(db::Session& s, const std::string& chave) {
    Pause quiet;
    if (s.inTransaction()) return "the import's transaction is still open";
    const auto notas = s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, SITUACAO, ARQUIVO_XML FROM KORVA_MAT.NOTA_ENTRADA"
                               " WHERE CHAVE_ACESSO_NFE = :K",
                               {{"K", chave}});
    const long long titulos =
        s.scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '50003-%'").asInt();
    const long long orfaos = s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I WHERE NOT EXISTS (SELECT 1 FROM"
                                      " KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA)")
                                .asInt();
    if (orfaos) return "items without their invoice";
    if (notas.rows.empty()) {
        if (titulos) return "titles without their invoice";
        return naCaixa(s, chave) == "Não" ? "" : "an absent invoice whose document the inbox does not offer";
    }
    if (notas.rows.size() != 1) return "two invoices of one document";
    const db::Params seq{{"S", notas.rows[0][0]}};
    if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", seq).asInt() != 2)
        return "its items";
    if (s.scalar("SELECT COUNT(*) FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", seq).asInt() == 0)
        return "items without their taxes";
    if (titulos != 2) return "its titles";
    if (notas.rows[0][2].isNull()) return "its XML";
    const std::string situacao = notas.rows[0][1].asString();
    if (situacao == "F") return naCaixa(s, chave) == "fora" ? "" : "a closed invoice still in the inbox";
    if (situacao != "A") return "its status " + situacao;
    return naCaixa(s, chave) == "Sim" ? "" : "an open imported invoice the inbox does not offer as imported";
}

TEST(InboxImportKilled, FiftyKillsLeaveTheInvoiceAbsentAndOfferedOrWholeWithItsTaxes) {
    KillFolder folder("inbox");
    const std::string run = folder.file("run.db");
    std::string chave;
    // The schema's image, the forms' tables and the rules a process reads once, made here before the
    // children fork, so each starts warm.
    {
        xmlimport_teste::Caixa warm;
        chave = warm.chave(50003);
    }
    auto child = [&](int at, const std::string& counted) {
        xmlimport_teste::Caixa k(run);
        k.c.agente.expectForm("TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo", [&](ui::Form& form) {
            auto& t = dynamic_cast<TF_Mapeamento&>(form);
            k.mapeia50003(t);
            killAt(at, counted, [&] { ui::user::press(t, "B_Grava"); });
        });
        k.c.agente.expectMessage(ui::mtInformation, "Documento 50003 - Dados Importados com sucesso.", {ui::mrOk}, ui::mrOk,
                                 "Informação");
        k.c.agente.expectForm("TF_Nota_Entrada_Detalhe_Novo", [](ui::Form& form) { form.Close(); });
        k.gera(chave);
        const bool fechada =
            k.c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K AND SITUACAO = 'F'", {{"K", chave}})
                .asInt() == 1;
        return fechada && k.c.erros.empty() ? 0 : 2;
    };
    const KillReport r = killRuns(
        50, folder, run, [&] { removeAll(run); }, child, [&](db::Session& s) { return inteira(s, chave); },
        [&](db::Session& s) {
            return s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE = :K", {{"K", chave}}).asInt() == 1;
        });
    report("inbox import", r, 50);
}

}  // namespace
