/*
 * Builds linked billing rows for tests by merging a set of default columns with the caller's own
 * and handing the result to Fixture::row. The rows are tied together only by the key numbers
 * passed from call to call, and nothing here checks that a referenced row exists. Most keys are
 * arguments, but the title carries the scenario's keys as defaults, so it fits the other rows only
 * when they use the same numbers. The calls insert and do not update, so a test changes a default
 * by passing the column in the call that makes the row.
 */
#include "database/FixtureBoleto.h"

#include <cctype>
#include <cmath>

namespace database {

namespace {

// Compares column names without regard to ASCII case. The length test comes first, so the loop can
// index both strings with one counter.
bool mesmoNome(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The defaults with each given column put in place of its default, or added.
db::Params junta(db::Params padrao, const db::Params& outras) {
  // Replacing in place keeps a column from appearing twice in the INSERT. With a default UF of
  // "SP", passing {"uf", "RJ"} leaves one column, still named UF, holding "RJ". A new column given
  // twice ends up once, with its last value, because the second one finds the first already added.
  for (const auto& o : outras) {
    bool achou = false;
    for (auto& p : padrao)
      if (mesmoNome(p.name, o.name)) {
        p.value = o.value;
        achou = true;
      }
    if (!achou) padrao.push_back(o);
  }
  return padrao;
}

// Day serial of a date (days since 30/12/1899).
double data(int ano, int mes, int dia) {
  // January and February count as months 10 and 11 of the year before (a = 1), which puts the leap
  // day at the end of the counted year. March is month 0.
  const int a = (14 - mes) / 12, y = ano + 4800 - a, m = mes + 12 * a - 3;
  // For 10/04/2024, a = 0, y = 6824 and m = 1, so the Julian day number is 2460411. Subtracting
  // 2415019, the day number of 30/12/1899, gives 45392. The date is not validated.
  const long jdn = dia + (153 * m + 2) / 5 + 365L * y + y / 4 - y / 100 + y / 400 - 32045;
  return double(jdn - 2415019);
}

}  // namespace

// The extra columns reach only the EMPRESA row. The two parameter rows are keyed by `codigo` and
// hold fixed values, so a test that needs other parameters has to update them afterwards.
FixtureBoleto& FixtureBoleto::empresa(int codigo, const db::Params& outras) {
  f_.row("KORVA_FIS.EMPRESA", junta({{"CODIGO_EMPRESA", codigo},
                                     {"RAZAO_SOCIAL", "FRIGORIFICO MODELO LTDA"},
                                     {"CGC", "11.222.333/0001-81"},
                                     {"INSCRICAO_ESTADUAL", "123.456.789.110"},
                                     {"ENDERECO", "RODOVIA BR 153"},
                                     {"NUMERO", "1000"},
                                     {"BAIRRO", "DISTRITO INDUSTRIAL"},
                                     {"CEP", "15400000"},
                                     {"CIDADE", "OLIMPIA"},
                                     {"UF", "SP"},
                                     {"TELEFONE", "(17) 3281-0000"},
                                     {"EMAIL_FINANCEIRO", "financeiro@frigorifico.example"}},
                                    outras));
  f_.row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", codigo}, {"DESCONTO_ABATIMENTO_BOLETO", 1}});
  f_.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", codigo}, {"IMPRIME_COMPROVANTE_ENTREGA", 0}});
  return *this;
}

// The default account is stored as a bare number and may not exist yet: an account needs a branch
// and a branch needs a bank, so the bank is written first.
FixtureBoleto& FixtureBoleto::banco(int codigo, int contaPadrao, const db::Params& outras) {
  f_.row("KORVA_FIN.BANCO", junta({{"CODIGO_BANCO", codigo},
                                   {"NOME", "BANCO " + std::to_string(codigo)},
                                   {"TIPO_NUMERACAO_BOLETO", "C"},
                                   {"NUMERO_BOLETO", 0},
                                   {"SEQUENCIAL_CONTA_CORRENTE", contaPadrao}},
                                  outras));
  return *this;
}

// The branch code is text, which keeps the leading zeros of "0057". `sequencial`, not this code,
// is what conta() takes as its branch.
FixtureBoleto& FixtureBoleto::agencia(int sequencial, int banco, const db::Params& outras) {
  f_.row("KORVA_FIN.AGENCIA", junta({{"SEQUENCIAL_AGENCIA", sequencial},
                                     {"CODIGO_BANCO", banco},
                                     {"CODIGO_AGENCIA", "0057"},
                                     {"DIGITO_AGENCIA", "1"},
                                     {"NOME", "CENTRO"}},
                                    outras));
  return *this;
}

// The counter NUMERO_BOLETO starts at 0, just below the range of 1 to 1000. A test of the range's
// end can pass its own counter or NOSSO_NUMERO_FIM instead of issuing many numbers.
FixtureBoleto& FixtureBoleto::conta(int sequencial, int agencia, int empresa, const db::Params& outras) {
  f_.row("KORVA_FIN.CONTA_CORRENTE", junta({{"SEQUENCIAL_CONTA_CORRENTE", sequencial},
                                            {"SEQUENCIAL_AGENCIA", agencia},
                                            {"CODIGO_EMPRESA", empresa},
                                            {"NUMERO_CONTA", "12345"},
                                            {"DIGITO", "6"},
                                            {"NOME", "COBRANCA"},
                                            {"NUMERO_BOLETO", 0},
                                            {"NOSSO_NUMERO_INI", 1},
                                            {"NOSSO_NUMERO_FIM", 1000},
                                            {"CODIGO_CEDENTE", "123456"},
                                            {"DIGITO_CEDENTE", "7"},
                                            {"ACEITE_COBRANCA", "N"}},
                                           outras));
  return *this;
}

// The code is text and also forms the description, so "109" gives "CARTEIRA 109". especie() must
// receive the same string to point at this row.
FixtureBoleto& FixtureBoleto::carteira(const std::string& codigo, const db::Params& outras) {
  f_.row("KORVA_FIN.CARTEIRA", junta({{"CODIGO_CARTEIRA", codigo},
                                      {"DESCRICAO", "CARTEIRA " + codigo},
                                      {"ESPECIE_BOLETO", "DM"},
                                      {"DIAS_PROTESTO", 0}},
                                     outras));
  return *this;
}

// These MULTA and PERCENTUAL_MORA_DIARIA values are not carried into titles: titulo() sets its own
// MULTA and MORA_DIARIA, so changing them here leaves the title's values as they were.
FixtureBoleto& FixtureBoleto::especie(int id, const std::string& carteira, const db::Params& outras) {
  f_.row("KORVA_FIN.ESPECIE_COBRANCA", junta({{"ID_ESPECIE_COBRANCA", id},
                                              {"DESCRICAO", "BOLETO BANCARIO"},
                                              {"TIPO", "CO"},
                                              {"CODIGO_CARTEIRA", carteira},
                                              {"MULTA", 2},
                                              {"PERCENTUAL_MORA_DIARIA", 3.3}},
                                             outras));
  return *this;
}

// The CEP has a hyphen here, while the company's default is digits only, so code that prints both
// meets two forms. No CIDADE is set unless the caller gives one.
FixtureBoleto& FixtureBoleto::cliente(int codigo, const db::Params& outras) {
  f_.row("KORVA_FIN.CLIENTE", junta({{"CODIGO_CLIENTE", codigo},
                                     {"RAZAO_SOCIAL", "MERCADO BOM PRECO LTDA"},
                                     {"CGC", "12.345.678/0001-95"},
                                     {"TIPO_PESSOA", "J"},
                                     {"INSCRICAO_ESTADUAL", "987.654.321.000"},
                                     {"ENDERECO", "RUA DAS FLORES, 10"},
                                     {"BAIRRO", "CENTRO"},
                                     {"CEP", "01001-000"},
                                     {"UF", "SP"}},
                                    outras));
  return *this;
}

// The first two numbers differ in role: `sequencial` is the key that relaciona() takes, `numero`
// the note's own number. Issue date and total equal the title's defaults, so a test that changes
// one side may need to change the other.
FixtureBoleto& FixtureBoleto::nota(int sequencial, int numero, int empresa, int cliente, const db::Params& outras) {
  f_.row("KORVA_MAT.NOTA_SAIDA", junta({{"SEQUENCIAL_NOTA_SAIDA", sequencial},
                                        {"NOTA_SAIDA", numero},
                                        {"CODIGO_EMPRESA", empresa},
                                        {"CODIGO_CLIENTE", cliente},
                                        {"SERIE", "1"},
                                        {"DATA_EMISSAO", db::Value::dateTime(data(2024, 4, 10))},
                                        {"VALOR_TOTAL", 1500.0}},
                                       outras));
  return *this;
}

// Company 1, customer 40, species 30, bank 341 and account 20 are the rows cenario() makes.
// Representative 7 and index 1 have no row made by this class. The original due date is a separate
// column: passing only DATA_VENCIMENTO leaves it at 10/05/2024, which gives a title whose due date
// was moved.
FixtureBoleto& FixtureBoleto::titulo(int sequencial, const db::Params& outras) {
  f_.row("KORVA_FIN.TITULO_RECEBER", junta({{"SEQUENCIAL_TITULO_RECEBER", sequencial},
                                            {"CODIGO_EMPRESA", 1},
                                            {"CODIGO_EMPRESA_LOCAL", 1},
                                            {"CODIGO_CLIENTE", 40},
                                            {"CODIGO_REPRESENTANTE", 7},
                                            {"NUMERO_TITULO", "1234/1"},
                                            {"VALOR", 1500.0},
                                            {"DATA_EMISSAO", db::Value::dateTime(data(2024, 4, 10))},
                                            {"DATA_VENCIMENTO", db::Value::dateTime(data(2024, 5, 10))},
                                            {"DATA_VENCIMENTO_ORIGINAL", db::Value::dateTime(data(2024, 5, 10))},
                                            {"MULTA", 2},
                                            {"MORA_DIARIA", 0.5},
                                            {"ID_ESPECIE_COBRANCA", 30},
                                            {"CODIGO_BANCO", 341},
                                            {"SEQUENCIAL_CONTA_CORRENTE", 20},
                                            {"CODIGO_INDICE", 1}},
                                           outras));
  return *this;
}

// A zero note or order is written as NULL, not as the number 0, so the row shows no link on that
// side.
FixtureBoleto& FixtureBoleto::relaciona(int titulo, int nota, int pedido) {
  f_.row("KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER",
         {{"SEQUENCIAL_TITULO_RECEBER", titulo},
          {"SEQUENCIAL_NOTA_SAIDA", nota ? db::Value(nota) : db::Value()},
          {"SEQUENCIAL_PEDIDO", pedido ? db::Value(pedido) : db::Value()}});
  return *this;
}

FixtureBoleto& FixtureBoleto::instrucao(int titulo, int instrucao, const std::string& complemento,
                                        const std::string& tipoModificacao) {
  f_.row("KORVA_FIN.INSTRUCAO_COBRANCA", {{"ID_INSTRUCAO_COBRANCA", instrucao},
                                          {"DESCRICAO", "ABATIMENTO " + std::to_string(instrucao)},
                                          {"CAMPO_MODIFICACAO", "A"},
                                          {"TIPO_COMPLEMENTO", "N"},
                                          {"TIPO_MODIFICACAO", tipoModificacao}});
  // The key is built from both numbers: title 100 with instruction 3 gives 10003. It stays
  // distinct while instruction numbers are between 0 and 99; 100 on title 100 gives 10100, the
  // same as 0 on title 101. The complement is bound as text although its kind is numeric.
  f_.row("KORVA_FIN.INSTRUCAO_TITULO", {{"ID_INSTRUCAO_TITULO", titulo * 100 + instrucao},
                                        {"SEQUENCIAL_TITULO_RECEBER", titulo},
                                        {"ID_INSTRUCAO_COBRANCA", instrucao},
                                        {"COMPLEMENTO", complemento}});
  return *this;
}

// Meant for a database without these rows, since every step is an insert with fixed keys. Parents
// come before the rows that name them, except that the bank names account 20 two steps early.
FixtureBoleto& FixtureBoleto::cenario() {
  empresa(1);
  banco(341, 20);
  agencia(10, 341);
  conta(20, 10, 1);
  carteira("109");
  especie(30, "109");
  cliente(40);
  nota(500, 1234, 1, 40);
  // No keys are passed because titulo()'s defaults already match the numbers above; changing one
  // of those here means changing it there too.
  titulo(100);
  // The order is left out, so SEQUENCIAL_PEDIDO is NULL.
  relaciona(100, 500);
  return *this;
}

}  // namespace database
