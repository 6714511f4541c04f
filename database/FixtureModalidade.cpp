/*
 * Seeds the paying banks and the per-bank lists that payment-modality tests choose from. The bank
 * loader funnels through the single-bank method, which replaces the bank's row, so the last call
 * for a code wins; the other methods only add rows. Everything goes through one Fixture held by
 * reference, and each call returns the builder for chaining.
 */
#include "database/FixtureModalidade.h"

namespace database {

FixtureModalidade& FixtureModalidade::banco(int codigo, const std::string& leiaute, const std::string& nome) {
  // Deleting first makes the call repeatable: after bancos(), banco(237, "PAGFOR") leaves a single
  // row for 237 with the new layout. Nothing of the old row survives, so with no name given
  // BRADESCO becomes "BANCO 237".
  f_.session().execute("DELETE FROM KORVA_FIN.BANCO WHERE CODIGO_BANCO = :C", {{"C", codigo}});
  db::Params p = {{"CODIGO_BANCO", codigo},
                  {"NOME", nome.empty() ? "BANCO " + std::to_string(codigo) : nome},
                  {"REMESSA_PAGAMENTO_ELETRONICO", "REMESSA"}};
  // An empty layout leaves the column out of the insert altogether instead of writing an empty
  // string.
  if (!leiaute.empty()) p.push_back({"LEIAUTE_PAGFOR", leiaute});
  f_.row("KORVA_FIN.BANCO", p);
  return *this;
}

FixtureModalidade& FixtureModalidade::bancos() {
  const std::pair<int, const char*> b[] = {{1, "BANCO DO BRASIL"}, {33, "SANTANDER"}, {41, "BANRISUL"}, {237, "BRADESCO"},
                                           {341, "ITAU"},            {356, "BANCO REAL"}, {399, "HSBC"},   {409, "UNIBANCO"},
                                           {422, "SAFRA"},           {637, "SOFISA"},     {745, "CITIBANK"}, {756, "SICOOB"}};
  // Replaces these twelve banks one by one, so a bank customised earlier loses its layout and
  // name; call banco() for special cases afterwards.
  for (auto& [codigo, nome] : b) banco(codigo, "CNAB 240", nome);
  return *this;
}

FixtureModalidade& FixtureModalidade::listas() {
  struct Forma {
    int banco;
    const char* codigo;
    const char* descricao;
  };
  // A form code has meaning only together with its bank: "20" is an authenticated payment at 41
  // but GARE at 637, and 422 uses letters such as "TED" where the others use "41". Lookups and new
  // entries therefore need both values.
  const Forma formas[] = {
      {41, "01", "Crédito em Conta Corrente"},   {41, "03", "DOC"},                          {41, "41", "TED Outra Titularidade"},
      {41, "43", "TED Mesma Titularidade"},      {41, "45", "Transferências via PIX"},       {41, "20", "Pagamento com Autenticação"},
      {41, "30", "Liquidação de Títulos Banrisul"}, {41, "31", "Liquidação de Títulos Outros Bancos"},
      {41, "11", "Contas e Tributos com Código de Barras"}, {41, "16", "Tributo - DARF Normal"},
      {41, "17", "Tributo - GPS"},               {41, "18", "Tributo - DARF Simples"},
      {422, "CC", "Crédito em Conta"},           {422, "DOC", "DOC"},                        {422, "TED", "TED"},
      {422, "CHQ", "Cheque Administrativo"},     {422, "CAB", "Cobrança Safra"},            {422, "COB", "Cobrança Outros Bancos"},
      {637, "01", "Crédito em Conta Corrente"},  {637, "03", "DOC"},                         {637, "41", "TED Outra Titularidade"},
      {637, "30", "Liquidação de Títulos Sofisa"}, {637, "31", "Liquidação de Títulos Outros Bancos"},
      {637, "11", "Contas e Tributos com Código de Barras"}, {637, "16", "Tributo - DARF Normal"},
      {637, "20", "Tributo - GARE"},             {637, "45", "PIX Transferência"},           {637, "47", "PIX QR-Code"},
      {756, "01", "Crédito em Conta Corrente"},  {756, "03", "DOC"},                         {756, "41", "TED Outra Titularidade"},
      {756, "30", "Liquidação de Títulos Sicoob"}, {756, "31", "Liquidação de Títulos Outros Bancos"},
      {756, "11", "Contas e Tributos com Código de Barras"}, {756, "16", "Tributo - DARF Normal"},
      {756, "17", "Tributo - GPS"}};
  // Type and observation flag are the same for every form; only code, description and bank vary.
  for (const Forma& m : formas)
    f_.row("KORVA_FIN.V_DESCRICAO_MODALIDADE_PAGTO", {{"MODALIDADE_PAGAMENTO", m.codigo},
                                                      {"DESCRICAO_MODALIDADE", m.descricao},
                                                      {"CODIGO_BANCO", m.banco},
                                                      {"TIPO", "P"},
                                                      {"EVIAR_OBSERVACAO", 0}});
  // The same four banks as in the forms above, each given two DOC purposes, one service complement
  // and one TED purpose, 16 rows in all. A bank added to the forms must be added here too, or it
  // will have forms without purposes.
  for (int banco : {41, 422, 637, 756}) {
    f_.row("KORVA_FIN.V_FINALIDADE_DOC_PAGTO",
           {{"FINALIDADE_DOC", "20"}, {"DESCRICAO_FINALIDADE_DOC", "Pagamento de Fornecedores"}, {"CODIGO_BANCO", banco}});
    f_.row("KORVA_FIN.V_FINALIDADE_DOC_PAGTO",
           {{"FINALIDADE_DOC", "3"}, {"DESCRICAO_FINALIDADE_DOC", "Pagamento de Títulos"}, {"CODIGO_BANCO", banco}});
    f_.row("KORVA_FIN.V_COMP_TIPO_SERVICO_PAGTO",
           {{"COMP_TIPO_SERVICO", "01"}, {"DESCRICAO_COMP_TIPO_SERVICO", "Crédito em Conta"}, {"CODIGO_BANCO", banco}});
    f_.row("KORVA_FIN.V_FINALIDADE_TED_PAGTO",
           {{"FINALIDADE_TED", "5"}, {"DESCRICAO_FINALIDADE_TED", "Pagamento a Fornecedores"}, {"CODIGO_BANCO", banco}});
  }
  return *this;
}

// Unlike banco(), this does not delete an earlier row first, so use a fresh id for each call
// within a test.
FixtureModalidade& FixtureModalidade::codigoPagamento(int id, int codigo, const std::string& descricao) {
  f_.row("KORVA_RH.PARAMETRO_PAGAMENTO_INSS",
         {{"ID_PARAMETRO_PAGAMENTO_INSS", id}, {"CODIGO", codigo}, {"DESCRICAO", descricao}});
  return *this;
}

}  // namespace database
