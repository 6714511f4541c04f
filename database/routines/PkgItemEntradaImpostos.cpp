// What the database does for the item screens: the base and the value of the ICMS rate difference
// (DIFAL) per calculation form, the social-security retentions of a service item, the item's financial
// distribution and its assets. Money is rounded to cents as the database's ROUND does.
#include "database/routines/Routines.h"
#include "platform/db/Formats.h"
#include "platform/db/Routines.h"
#include "platform/db/Session.h"

#include <stdexcept>

namespace database::routines {

namespace {

double numero(const db::Value& v) { return v.isNull() ? 0 : v.asDouble(); }

double centavos(double v) { return db::fmt::roundDecimal(v, 2); }

// "U" (single base) and an empty form take the goods value as the base; any other form is the double
// base: the goods value without the origin state's ICMS, grossed up by the internal rate (the ICMS of
// the destination is part of its own base). A released base is the one the user typed.
db::Value baseDifAliquota(db::Session&, std::vector<db::Value>& a) {
  const std::string forma = a[0].isNull() ? "" : a[0].asString();
  const double mercadoria = numero(a[1]);
  const double origem = numero(a[3]);
  const double interno = numero(a[4]);
  if (numero(a[5]) == 1) return db::Value(numero(a[6]));
  if (forma.empty() || forma == "U" || interno >= 100) return db::Value(centavos(mercadoria));
  return db::Value(centavos((mercadoria - mercadoria * origem / 100) / (1 - interno / 100)));
}

// Single base: the base times the rate difference. Double base: the internal ICMS of the base less the
// origin state's ICMS of the goods value, never below 0.
db::Value valorDifAliquota(db::Session&, std::vector<db::Value>& a) {
  const std::string forma = a[0].isNull() ? "" : a[0].asString();
  const double mercadoria = numero(a[1]);
  const double base = numero(a[2]);
  const double diferencial = numero(a[3]);
  const double interno = numero(a[4]);
  const double origem = numero(a[5]);
  if (forma.empty() || forma == "U") return db::Value(centavos(base * diferencial / 100));
  const double valor = centavos(base * interno / 100 - mercadoria * origem / 100);
  return db::Value(valor < 0 ? 0.0 : valor);
}

// Principal retention: base times rate. Additional retention: the special-retirement bases of 15, 20
// and 25 years, each times its rate, summed. Both in cents, written into the in/out parameters.
db::Value impostosPrevidencia(db::Session&, std::vector<db::Value>& a) {
  a[2] = db::Value(centavos(numero(a[0]) * numero(a[1]) / 100));
  a[9] = db::Value(centavos(numero(a[3]) * numero(a[4]) / 100 + numero(a[5]) * numero(a[6]) / 100 +
                            numero(a[7]) * numero(a[8]) / 100));
  return {};
}

// Called with the item's old and new shares (the header's apportionment), the lines follow them: the
// difference (more expenses, less discount) goes to the last line, the one the user added last, and
// the others keep what the user gave them. An item without lines has nothing to move.
db::Value moveDistribuicaoPelaDiferenca(db::Session& s, std::vector<db::Value>& a) {
  const double diferenca = (numero(a[4]) - numero(a[2])) - (numero(a[3]) - numero(a[1]));
  if (diferenca == 0) return {};
  const auto item = s.query("SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ITEM_ENTRADA"
                            " WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
                            {{"I", a[0]}});
  if (item.empty()) return {};
  const db::Params chave{{"S", item.rows[0][0]}, {"M", item.rows[0][1]}, {"A", item.rows[0][2]}};
  const db::Value ultima = s.scalar(
      "SELECT MAX(ID_OBJETO_CUSTO_ITEM_ENTRADA) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
      " AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A",
      chave);
  if (ultima.isNull()) return {};
  s.execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = NVL(VALOR, 0) + :D WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :U",
            {{"D", diferenca}, {"U", ultima}});
  return {};
}

// The item's distribution rows (its note, material and stock room) share the item's value out in the
// proportions of their current values (equally when these add up to 0), in cents, the last row taking
// the rest. The value is the goods value less the note-discount share plus the expense share and the
// freight. An item without rows keeps none.
db::Value atualizarDistribuicao(db::Session& s, std::vector<db::Value>& a) {
  const auto item = s.query(
      "SELECT SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, NVL(VALOR_MERCADORIA, 0),"
      " NVL(DESCONTO_NOTA, 0), NVL(DESPESAS_ACESSORIAS, 0), NVL(VALOR_FRETE, 0)"
      " FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I",
      {{"I", a[0]}});
  if (item.empty()) return {};
  if (!a[1].isNull() && !a[2].isNull() && !a[3].isNull() && !a[4].isNull()) return moveDistribuicaoPelaDiferenca(s, a);
  const auto& r = item.rows[0];
  const double desconto = a[3].isNull() ? numero(r[4]) : numero(a[3]);
  const double despesas = a[4].isNull() ? numero(r[5]) : numero(a[4]);
  const double valor = centavos(numero(r[3]) - desconto + despesas + numero(r[6]));
  const db::Params chave{{"N", r[0]}, {"M", r[1]}, {"A", r[2]}};
  const auto linhas = s.query(
      "SELECT ID_OBJETO_CUSTO_ITEM_ENTRADA, NVL(VALOR, 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
      " WHERE SEQUENCIAL_NOTA_ENTRADA = :N AND CODIGO_MATERIAL = :M AND CODIGO_ALMOXARIFADO = :A"
      " ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA",
      chave);
  if (linhas.empty()) return {};
  double soma = 0;
  for (const auto& l : linhas.rows) soma += numero(l[1]);
  double dado = 0;
  for (std::size_t i = 0; i < linhas.rows.size(); ++i) {
    const auto& l = linhas.rows[i];
    const double parte = i + 1 == linhas.rows.size() ? centavos(valor - dado)
                         : soma != 0                  ? centavos(valor * numero(l[1]) / soma)
                                                      : centavos(valor / double(linhas.rows.size()));
    dado += parte;
    s.execute("UPDATE KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = :V WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID",
              {{"V", parte}, {"ID", l[0]}});
  }
  return {};
}

// The item's unit rows (KORVA_MAT.ITEM_ENTRADA_BEM, where series and plates are typed) follow its assets:
// one per asset, a unit of an asset gone goes with it, and the typed series of the others stay.
void acompanhaUnidades(db::Session& s, const db::Value& item) {
  s.execute("DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I"
            "   AND (ID_BEM IS NULL OR ID_BEM NOT IN (SELECT B.ID_BEM FROM KORVA_FIS.BEM B WHERE B.SEQUENCIAL_ITEM_ENTRADA = :I))",
            {{"I", item}});
  const auto novos = s.query(
      "SELECT B.ID_BEM FROM KORVA_FIS.BEM B WHERE B.SEQUENCIAL_ITEM_ENTRADA = :I"
      "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.ITEM_ENTRADA_BEM U WHERE U.ID_BEM = B.ID_BEM) ORDER BY B.ID_BEM",
      {{"I", item}});
  for (const auto& linha : novos.rows)
    s.execute("INSERT INTO KORVA_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, ID_BEM)"
              " VALUES (KORVA_MAT.SQ_ITEM_ENTRADA_BEM.NEXTVAL, :I, :B)",
              {{"I", item}, {"B", linha[0]}});
}

// The initial code and the next ones: the codes are numbers, one more for each asset after the first;
// an item without a usable code numbers nothing.
db::Value codigoSeguinte(const db::Value& inicial, std::int64_t passo) {
  if (inicial.isNull()) return {};
  return db::Value(std::int64_t(numero(inicial)) + passo);
}

// What the database keeps for an item of a category with patrimonial control that creates assets
// (operation "A" acquisition or "T" transfer) once its initial asset code is given: one asset per unit
// of its stock quantity, numbered from that code, in the item's company, with the item's asset,
// depreciation, location, CIAP and PIS/COFINS data, and one unit row per asset for its series and
// plate. Assets made for the item before it was written (its units, not yet numbered) are the first
// ones taken; the ones beyond the quantity go.
void acompanhaBensDoItem(db::Session& s, const db::Value& chave) {
  const auto item = s.query(
      "SELECT I.QUANTIDADE_UND, I.CODIGO_BEM_INICIAL, I.CODIGO_EMPRESA, I.DESCRICAO_BEM, I.COMPLEMENTO_BEM,"
      " I.ID_CATEGORIA_BEM, I.ID_MARCA_BEM, I.ID_MODELO_BEM, I.VALOR_UNITARIO_ITEM, I.VALOR_BASE_DEPRECIACAO_BEM,"
      " I.VALOR_DEPRECIACAO_ACUMULADA, I.VIDA_UTIL_BEM, I.TAXA_DEPRECIACAO_BEM, I.CODIGO_OBJETO_CUSTO_BEM, I.ID_LOCAL_BEM,"
      " I.RESPONSAVEL_BEM, I.OBSERVACAO_LOCAL_BEM, I.VALOR_BASE_CIAP_BEM, I.CREDITA_PIS, I.ALIQUOTA_PIS, I.CREDITA_COFINS,"
      " I.ALIQUOTA_COFINS, I.NUMERO_PARCELA_CIAP_BEM, I.VALOR_ORIGINAL_CIAP_BEM"
      " FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N, KORVA_MAT.CATEGORIA_NOTA_ENTRADA C"
      " WHERE I.SEQUENCIAL_ITEM_ENTRADA = :I AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
      "   AND C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA AND C.CONTROLE_PATRIMONIAL = 1"
      "   AND C.OPERACAO_CONTROLE_PATRIMONIAL IN ('A', 'T') AND I.CODIGO_BEM_INICIAL IS NOT NULL",
      {{"I", chave}});
  if (item.empty()) return;
  const auto& r = item.rows[0];
  const double quantidade = numero(r[0]);
  const std::size_t unidades = quantidade < 1 ? 0 : std::size_t(quantidade);
  const db::Value& inicial = r[1];
  const auto bens = s.query("SELECT ID_BEM FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I ORDER BY ID_BEM", {{"I", chave}});
  for (std::size_t n = unidades; n < bens.rows.size(); ++n)
    s.execute("DELETE FROM KORVA_FIS.BEM WHERE ID_BEM = :B", {{"B", bens.rows[n][0]}});
  for (std::size_t n = 0; n < unidades; ++n) {
    db::Value id = n < bens.rows.size() ? bens.rows[n][0] : s.scalar("SELECT KORVA_FIS.SQ_BEM.NEXTVAL FROM KORVA.DUAL");
    if (n >= bens.rows.size())
      s.execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, SEQUENCIAL_ITEM_ENTRADA) VALUES (:B, :I)", {{"B", id}, {"I", chave}});
    s.execute("UPDATE KORVA_FIS.BEM SET CODIGO_BEM = :CODIGO, CODIGO_EMPRESA = :EMPRESA, DESCRICAO = :DESCRICAO,"
              " COMPLEMENTO = :COMPLEMENTO, ID_CATEGORIA = :CATEGORIA, ID_MARCA_BEM = :MARCA, ID_MODELO_BEM = :MODELO,"
              " VALOR_AQUISICAO = :AQUISICAO, VALOR_BASE_DEPRECIACAO = :BASE, VALOR_DEPRECIACAO_ACUMULADA = :ACUMULADA,"
              " VIDA_UTIL = :VIDA, TAXA_DEPRECIACAO = :TAXA, CODIGO_OBJETO_CUSTO = :OBJETO, ID_LOCAL = :LOCAL,"
              " RESPONSAVEL = :RESPONSAVEL, OBSERVACAO_LOCAL = :OBSERVACAO, VALOR_BASE_CIAP = :CIAP, CREDITA_PIS = :CPIS,"
              " ALIQUOTA_PIS = :APIS, CREDITA_COFINS = :CCOFINS, ALIQUOTA_COFINS = :ACOFINS,"
              " NUMERO_PARCELA_CIAP = :PARCELAS, VALOR_ORIGINAL_CIAP = :ORIGINAL WHERE ID_BEM = :B",
              {{"CODIGO", codigoSeguinte(inicial, std::int64_t(n))}, {"EMPRESA", r[2]}, {"DESCRICAO", r[3]},
               {"COMPLEMENTO", r[4]}, {"CATEGORIA", r[5]}, {"MARCA", r[6]}, {"MODELO", r[7]}, {"AQUISICAO", r[8]},
               {"BASE", r[9]}, {"ACUMULADA", r[10]}, {"VIDA", r[11]}, {"TAXA", r[12]}, {"OBJETO", r[13]},
               {"LOCAL", r[14]}, {"RESPONSAVEL", r[15]}, {"OBSERVACAO", r[16]}, {"CIAP", r[17]}, {"CPIS", r[18]},
               {"APIS", r[19]}, {"CCOFINS", r[20]}, {"ACOFINS", r[21]}, {"PARCELAS", r[22]}, {"ORIGINAL", r[23]},
               {"B", id}});
  }
  acompanhaUnidades(s, chave);
}

// One asset row per unit of the item: the missing ones are added (keys from KORVA_FIS.SQ_BEM); a
// stored item with its initial code has them numbered and filled from its data.
db::Value geraItemEntradaBem(db::Session& s, std::vector<db::Value>& a) {
  const auto existentes =
      s.scalar("SELECT COUNT(*) FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", a[0]}}).asInt();
  for (auto n = existentes; n < std::int64_t(numero(a[1])); ++n)
    s.execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, SEQUENCIAL_ITEM_ENTRADA) VALUES (KORVA_FIS.SQ_BEM.NEXTVAL, :I)",
              {{"I", a[0]}});
  acompanhaUnidades(s, a[0]);
  acompanhaBensDoItem(s, a[0]);
  return {};
}

// Run by the item table's trigger after an item with an initial asset code is written.
db::Value bensDoItemGravado(db::Session& s, std::vector<db::Value>& a) {
  acompanhaBensDoItem(s, a[0]);
  return {};
}

// The assets beyond the item's stored stock quantity (the last ones) go.
db::Value excluirBem(db::Session& s, std::vector<db::Value>& a) {
  const double quantidade = numero(s.scalar(
      "SELECT NVL(QUANTIDADE_UND, 0) FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", a[0]}}));
  const auto bens = s.query("SELECT ID_BEM FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I ORDER BY ID_BEM",
                            {{"I", a[0]}});
  for (std::size_t i = std::size_t(quantidade < 0 ? 0 : quantidade); i < bens.rows.size(); ++i)
    s.execute("DELETE FROM KORVA_FIS.BEM WHERE ID_BEM = :B", {{"B", bens.rows[i][0]}});
  acompanhaUnidades(s, a[0]);
  return {};
}

// The item's assets replaced by one per unit, numbered from the initial code, with its description,
// category, unit value and cost object.
db::Value incluirBem(db::Session& s, std::vector<db::Value>& a) {
  const db::Value& item = a[2];
  s.execute("DELETE FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :I", {{"I", item}});
  const db::Value& inicial = a[18];
  const auto quantidade = std::int64_t(numero(a[1]));
  for (std::int64_t i = 0; i < quantidade; ++i)
    s.execute("INSERT INTO KORVA_FIS.BEM (ID_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_BEM, CODIGO_EMPRESA, DESCRICAO, COMPLEMENTO,"
              " ID_CATEGORIA, VALOR_AQUISICAO, CODIGO_OBJETO_CUSTO) VALUES (KORVA_FIS.SQ_BEM.NEXTVAL, :I, :C,"
              " (SELECT N.CODIGO_EMPRESA FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :N), :D, :CO, :CAT, :V, :O)",
              {{"I", item}, {"C", codigoSeguinte(inicial, i)}, {"N", a[0]}, {"D", a[3]}, {"CO", a[4]}, {"CAT", a[5]},
               {"V", a[8]}, {"O", a[13]}});
  acompanhaUnidades(s, item);
  return {};
}

}  // namespace

void registerPkgItemEntradaImpostos() {
  auto& r = db::Routines::global();
  r.addFunction("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA",
                {db::in("P_FORMA_CALCULO_DIFAL"), db::in("P_VALOR_MERCADORIA"), db::in("P_DIFERENCIAL_ALIQUOTA"),
                 db::in("P_ALIQUOTA_ESTADO_ORIGEM"), db::in("P_ALIQUOTA_ICMS_INTERNO"),
                 db::in("P_LIBERA_BASE_DIF_ALIQUOTA"), db::in("P_BASE_DIFERENCIAL_ALIQUOTA")},
                baseDifAliquota);
  r.addFunction("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA",
                {db::in("P_FORMA_CALCULO_DIFAL"), db::in("P_VALOR_MERCADORIA"), db::in("P_BASE_DIFERENCIAL_ALIQUOTA"),
                 db::in("P_DIFERENCIAL_ALIQUOTA"), db::in("P_ALIQUOTA_ICMS_INTERNO"), db::in("P_ALIQUOTA_ESTADO_ORIGEM")},
                valorDifAliquota);
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA",
                 {db::in("P_BASE_CALCULO"), db::in("P_ALIQUOTA"), db::inOut("P_RETENCAO_PRINCIPAL"),
                  db::in("P_BASE_15_ANOS"), db::in("P_ALIQUOTA_15_ANOS"), db::in("P_BASE_20_ANOS"),
                  db::in("P_ALIQUOTA_20_ANOS"), db::in("P_BASE_25_ANOS"), db::in("P_ALIQUOTA_25_ANOS"),
                  db::inOut("P_RETENCAO_ADICIONAL")},
                 impostosPrevidencia);
  const db::Value nulo;
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.ATUALIZAR_DISTRIBUICAO_FINANC",
                 {db::in("P_SEQUENCIAL_ITEM_ENTRADA"), {"P_OLD_DESCONTO_NOTA", db::ParamMode::In, nulo},
                  {"P_OLD_DESPESAS_ACESSORIAS", db::ParamMode::In, nulo}, {"P_NEW_DESCONTO_NOTA", db::ParamMode::In, nulo},
                  {"P_NEW_DESPESAS_ACESSORIAS", db::ParamMode::In, nulo}},
                 atualizarDistribuicao);
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM",
                 {db::in("P_SEQUENCIAL_ITEM_ENTRADA"), db::in("P_QUANTIDADE")}, geraItemEntradaBem);
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM", {db::in("P_SEQUENCIAL_ITEM_ENTRADA")}, excluirBem);
  std::vector<db::RoutineParam> bem;
  for (const char* n :
       {"P_SEQUENCIAL_NOTA_ENTRADA", "P_QUANTIDADE", "P_SEQUENCIAL_ITEM_ENTRADA", "P_DESCRICAO_BEM", "P_COMPLEMENTO_BEM",
        "P_ID_CATEGORIA_BEM", "P_ID_MARCA_BEM", "P_ID_MODELO_BEM", "P_VALOR_TOTAL", "P_VALOR_BASE_DEPRECIACAO_BEM",
        "P_VIDA_UTIL_BEM", "P_TAXA_DEPRECIACAO_BEM", "P_VALOR_DEPRECIACAO_ACUMULADA", "P_CODIGO_OBJETO_CUSTO_BEM",
        "P_ID_LOCAL_BEM", "P_RESPONSAVEL_BEM", "P_ID_BEM", "P_OBSERVACAO_LOCAL_BEM", "P_CODIGO_BEM_INICIAL",
        "P_VALOR_BASE_CIAP", "P_CREDITA_PIS", "P_ALIQUOTA_PIS", "P_CREDITA_COFINS", "P_ALIQUOTA_COFINS", "P_ID_AGREGADO",
        "P_NUMERO_PARCELA_CIAP_BEM", "P_VALOR_ORIGINAL_CIAP_BEM"})
    bem.push_back(db::in(n));
  r.addProcedure("KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM", std::move(bem), incluirBem);
  r.addProcedure("KORVA_MAT.TG_ITEM_ENTRADA_BEM", {db::in("P_SEQUENCIAL_ITEM_ENTRADA")}, bensDoItemGravado);
}

// The item's assets follow it as it is written (its quantity, initial code and asset data) and go
// with it, their unit rows too.
void createItemAssetTrigger(db::Session& session) {
  static const char* const kSql =
      "CREATE TRIGGER IF NOT EXISTS \"KORVA_MAT.TG_ITEM_ENTRADA_BEM_INS\"\n"
      " AFTER INSERT ON \"KORVA_MAT.ITEM_ENTRADA\" WHEN NEW.CODIGO_BEM_INICIAL IS NOT NULL\n"
      "BEGIN SELECT \"KORVA_MAT.TG_ITEM_ENTRADA_BEM\"(NEW.SEQUENCIAL_ITEM_ENTRADA); END;\n"
      "CREATE TRIGGER IF NOT EXISTS \"KORVA_MAT.TG_ITEM_ENTRADA_BEM_UPD\"\n"
      " AFTER UPDATE ON \"KORVA_MAT.ITEM_ENTRADA\" WHEN NEW.CODIGO_BEM_INICIAL IS NOT NULL\n"
      "BEGIN SELECT \"KORVA_MAT.TG_ITEM_ENTRADA_BEM\"(NEW.SEQUENCIAL_ITEM_ENTRADA); END;\n"
      "CREATE TRIGGER IF NOT EXISTS \"KORVA_MAT.TG_ITEM_ENTRADA_BEM_DEL\"\n"
      " AFTER DELETE ON \"KORVA_MAT.ITEM_ENTRADA\"\n"
      "BEGIN\n"
      " DELETE FROM \"KORVA_MAT.ITEM_ENTRADA_BEM\" WHERE SEQUENCIAL_ITEM_ENTRADA = OLD.SEQUENCIAL_ITEM_ENTRADA;\n"
      " DELETE FROM \"KORVA_FIS.BEM\" WHERE SEQUENCIAL_ITEM_ENTRADA = OLD.SEQUENCIAL_ITEM_ENTRADA AND DATA_BAIXA IS NULL;\n"
      "END;";
  createTriggers(session, "KORVA_MAT.TG_ITEM_ENTRADA_BEM", kSql);
}

}  // namespace database::routines
