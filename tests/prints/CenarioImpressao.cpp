/*
 * Sets up a database, clock and printer for print tests, inserts entry notes on request and reads
 * back what was printed. The constructor adds the rows that every note refers to, so nota only has
 * to add what belongs to one note. All keys of a note derive from one running number, which keeps
 * several notes apart and lets other helpers compute the same keys. The page readers work on the
 * last job of lida, so they need something printed first.
 */
#include "tests/prints/CenarioImpressao.h"

#include <cstdio>

#include "database/Fixture.h"
#include "platform/db/Session.h"
#include "prints/RegistroArea.h"

namespace prints_teste {

std::vector<Item> itens(int n) {
    std::vector<Item> v;
    for (int i = 1; i <= n; ++i) {
        char nome[16];
        std::snprintf(nome, sizeof nome, "ITEM %02d", i);
        v.push_back(Item{nome, 1, 10, 10, 12});
    }
    return v;
}

Cenario::Cenario() {
    // This hook and the setup hook capture this, so the scenario must stay at its address while
    // the session and printer may call them.
    t.session().setLocalClock([this] { return relogio.now(); });
    // The session is registered under a shared name, which the destructor has to release before
    // another scenario can take it over.
    db::registerDatabase("Data_Base", t.session());
    prints::RegistraArea();
    // Discards the finished job instead of sending it to a device. Tests read the pages from lida.
    impressora.output = [](const print::DotMatrixJob&) {};
    impressora.setupHook = [this](print::TRDprint&) {
        // Counting the calls lets a test see whether setup was asked for, and returning true lets
        // printing go on.
        ++setups;
        return true;
    };
    database::Fixture f(s());
    for (int e : {1, 4, 5})
        f.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", e}, {"RAZAO_SOCIAL", "EMPRESA " + std::to_string(e)}});
    f.row("KORVA_MAT.CATEGORIA_NOTA_ENTRADA",
          {{"SEQUENCIAL_CATEGORIA_ENTRADA", 1}, {"DESCRICAO", "COMPRA DE GADO PARA ABATE"}, {"FRETE", 0}});
    // Two kinds are needed because nota gives each note instalments of kind 1 and one title of
    // kind 2, which the form must leave out.
    f.row("KORVA_FIN.ESPECIE_TITULO", {{"SEQUENCIAL_ESPECIE_TITULO", 1}, {"CODIGO_ESPECIE", "TIT"}});
    f.row("KORVA_FIN.ESPECIE_TITULO", {{"SEQUENCIAL_ESPECIE_TITULO", 2}, {"CODIGO_ESPECIE", "DUP"}});
    f.row("KORVA_MAT.NATUREZA_OPERACAO", {{"CODIGO_NATUREZA_OPERACAO", 1102}, {"NOME", "COMPRA PARA COMERCIALIZACAO"}});
    f.row("KORVA_FIS.CLASSIFICACAO_FISCAL", {{"ID_CLASSIFICACAO_FISCAL", 1}, {"CODIGO_NCM", "01022990"}});
}

Cenario::~Cenario() { db::unregisterDatabase("Data_Base"); }

// Inserts a note with its party, carrier, items and titles, and returns its key. The first note,
// with k = 1, has key 101, customer 601, and materials and items from 1001. The numbering leaves
// room for 1000 items and 98 instalments per note; beyond that, keys would collide.
double Cenario::nota(const Nota& n) {
    const int k = ++notas_;
    const double chave = 100 + k;
    database::Fixture f(s());
    f.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", k},
                                 {"CODIGO_ENTIDADE", 600 + k},
                                 {"CPF_CNPJ", n.cnpjFornecedor},
                                 {"TIPO_ENTIDADE", "J"},
                                 {"NOME", "FAZENDA BOA VISTA LTDA"},
                                 {"UF", "MT"},
                                 {"RG_INSCRICAO", "131234567"},
                                 {"ENDERECO", "RODOVIA MT-010"},
                                 {"NUMERO", "KM 12"},
                                 {"BAIRRO", "ZONA RURAL"},
                                 {"CEP", "78000-000"},
                                 {"CIDADE", "CUIABA"},
                                 {"FONE", "(65) 3333-4444"}});
    f.row("KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", 600 + k}, {"ID_ENTIDADE", k}});
    // Without a carrier no row is added, and the note's carrier column below gets an empty value
    // instead of k, so it does not point to a missing record.
    if (n.transportadora)
        f.row("KORVA_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", k},
                                           {"RAZAO_SOCIAL", "TRANSPORTES RAPIDO OESTE LTDA"},
                                           {"PLACA_VEICULO", "QAB1C23"},
                                           {"CGC", n.cnpjTransportadora},
                                           {"INSCRICAO_ESTADUAL", "132223334"},
                                           {"ENDERECO", "AV. DAS TORRES"},
                                           {"NUMERO", "900"},
                                           {"CIDADE", "CUIABA"},
                                           {"UF", "MT"}});
    // The totals come from the caller and are not summed from the items, so a test that needs them
    // to agree must pass matching numbers. An empty plate or remark is stored as an empty
    // db::Value rather than as an empty string.
    f.row("KORVA_MAT.NOTA_ENTRADA",
          {{"SEQUENCIAL_NOTA_ENTRADA", chave},
           {"CODIGO_CLIENTE", 600 + k},
           {"CODIGO_EMPRESA", n.empresa},
           {"NOTA_ENTRADA", n.numero},
           {"SERIE", "1"},
           {"ESPECIE", "NF"},
           {"DATA_EMISSAO", db::Value::dateTime(45997)},
           {"DATA_ENTRADA", db::Value::dateTime(46000)},
           {"VALOR_TOTAL", n.valorTotal},
           {"TOTAL_PRODUTOS", n.valorTotal},
           {"FRETE", 0},
           {"SEQUENCIAL_CATEGORIA_ENTRADA", 1},
           {"SEQUENCIAL_TRANSPORTADORA", n.transportadora ? db::Value(k) : db::Value()},
           {"PLACA_VEICULO", n.placaNota.empty() ? db::Value() : db::Value(n.placaNota)},
           {"OBSERVACOES", n.observacoes.empty() ? db::Value() : db::Value(n.observacoes)},
           {"ESPECIE_VOLUMES", "CABECAS"},
           {"PESO_BRUTO", 9750},
           {"PESO_LIQUIDO", 9500}});
    int i = 0;
    for (const Item& item : n.itens) {
        ++i;
        // The same number serves as material and item key. Code that later changes the materials
        // of a note relies on this formula.
        const int material = k * 1000 + i;
        f.row("KORVA_MAT.MATERIAL", {{"CODIGO_MATERIAL", material}, {"NOME", item.descricao}, {"ID_CLASSIFICACAO_FISCAL", 1}});
        f.row("KORVA_MAT.ITEM_ENTRADA", {{"SEQUENCIAL_ITEM_ENTRADA", material},
                                         {"SEQUENCIAL_NOTA_ENTRADA", chave},
                                         {"CODIGO_MATERIAL", material},
                                         {"QUANTIDADE_UND", item.quantidade},
                                         {"UNIDADE_ENTRADA", "CB"},
                                         {"VALOR_UNITARIO_ITEM", item.unitario},
                                         {"VALOR_TOTAL", item.total},
                                         {"CODIGO_NATUREZA_OPERACAO", 1102},
                                         {"ICMS", item.icms},
                                         {"VALOR_IPI", 0}});
    }
    int p = 0;
    for (const Parcela& parcela : n.parcelas) {
        ++p;
        // Due dates step by 30: the first instalment gets 46030 and the second 46060, against an
        // entry date of 46000. Key k * 100 + 99 is taken by the extra title below.
        f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", k * 100 + p},
                                         {"NUMERO_TITULO", parcela.numero},
                                         {"VALOR", parcela.valor},
                                         {"DATA_VENCIMENTO", db::Value::dateTime(46030 + 30 * (p - 1))},
                                         {"SEQUENCIAL_ESPECIE_TITULO", 1},
                                         {"SEQUENCIAL_NOTA_ENTRADA", chave}});
    }
    // A title of another kind is not an instalment of the form.
    f.row("KORVA_FIN.TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", k * 100 + 99},
                                     {"NUMERO_TITULO", "DUPLICATA"},
                                     {"VALOR", 1},
                                     {"SEQUENCIAL_ESPECIE_TITULO", 2},
                                     {"SEQUENCIAL_NOTA_ENTRADA", chave}});
    return chave;
}

std::string Cenario::usoInterno(double chave) {
    // Reads the column from the database, so it shows what printing actually stored.
    return s().scalar("SELECT USO_INTERNO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S", {{"S", chave}})
        .asString();
}

std::vector<std::string> Cenario::pagina(int numero) const {
    const auto& job = lida->UltimoTrabalho();
    // Pages count from 1. A number outside the job, or a job without pages, gives no lines, which
    // lets celula return an empty string for it.
    if (numero < 1 || numero > static_cast<int>(job.pages.size())) return {};
    return job.pages[numero - 1].Lines();
}

// Reads a field of the form by its printed position, with line and column counted from 1. Leading
// blanks stay and trailing ones go: on "AB  CD", column 1 with width 4 gives "AB", and column 3
// with width 4 gives "  CD".
std::string Cenario::celula(int linha, int coluna, int largura, int numero) const {
    const std::vector<std::string> linhas = pagina(numero);
    if (linha < 1 || linha > static_cast<int>(linhas.size())) return "";
    // Columns are characters, not bytes: an accented letter takes two bytes in UTF-8 but one
    // printed column, so indexing the raw string would shift everything after it.
    const std::vector<std::string> chars = print::Utf8Chars(linhas[linha - 1]);
    std::string out;
    // A width that runs past the end of the line is cut there, so short lines need no padding.
    for (int c = coluna - 1; c < coluna - 1 + largura && c < static_cast<int>(chars.size()); ++c) out += chars[c];
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace prints_teste
