/*
 * Seeds what numbering at print reads, a company counter and stock ledger rows, and reads the
 * results back. The note must exist before PreparaNumeracao runs, because its ledger rows are
 * selected from the note's items. Each reader queries the database on every call, so the same call
 * before and after a print shows what the print changed.
 */
#include "tests/prints/CenarioNumeracao.h"

#include "database/Fixture.h"

namespace prints_teste {

ListaFalsa::ListaFalsa(db::Session& s, double chave) : ui::Component(nullptr, "F_Nota_Entrada"), q("Q_Nota_Entrada", s) {
    q.CachedUpdates = true;
    q.SQL().Add("SELECT SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_CLIENTE, SEQUENCIAL_TRANSPORTADORA");
    q.SQL().Add("  FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S");
    q.ParamByName("S").SetAsFloat(chave);
    q.Open();
    ds.SetDataSet(&q);
}

void PreparaNumeracao(Cenario& c, double chave, double contador, int empresa) {
    database::Fixture f(c.s());
    if (contador >= 0)
        f.row("KORVA_MAT.NOTA_SAIDA_SEQUENCIA", {{"CODIGO_EMPRESA", empresa}, {"SEQUENCIA_NOTA", contador}});
    // Giving each item its own key as material key lets the ledger row inserted next, under that
    // same key, belong to one item.
    c.s().execute("UPDATE KORVA_MAT.ITEM_ENTRADA SET SEQUENCIAL_MATERIAL = SEQUENCIAL_ITEM_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                  {{"S", chave}});
    c.s().execute("INSERT INTO KORVA_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_MATERIAL, DOCUMENTO)"
                  " SELECT SEQUENCIAL_ITEM_ENTRADA, CODIGO_MATERIAL, 7 FROM KORVA_MAT.ITEM_ENTRADA"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                  {{"S", chave}});
    // A test may prepare several notes in one database; the count keeps the other note's row
    // single, as DocumentoOutraNota reads one value for material 999999.
    if (c.s().scalar("SELECT COUNT(*) FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = 999999").asInt() == 0)
        f.row("KORVA_MAT.CONTA_CORRENTE_ESTOQUE", {{"SEQUENCIAL_MATERIAL", 999999}, {"DOCUMENTO", 7}});
}

double Contador(Cenario& c, int empresa) {
    return c.s()
        .scalar("SELECT SEQUENCIA_NOTA FROM KORVA_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = :E", {{"E", empresa}})
        .asDouble();
}

double NumeroDaNota(Cenario& c, double chave) {
    return c.s()
        .scalar("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", chave}})
        .asDouble();
}

long long LinhasRazao(Cenario& c, double documento) {
    return c.s()
        .scalar("SELECT COUNT(*) FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE DOCUMENTO = :D", {{"D", documento}})
        .asInt();
}

double DocumentoOutraNota(Cenario& c) {
    return c.s().scalar("SELECT DOCUMENTO FROM KORVA_MAT.CONTA_CORRENTE_ESTOQUE WHERE SEQUENCIAL_MATERIAL = 999999").asDouble();
}

}  // namespace prints_teste
