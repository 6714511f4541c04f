/*
 * Extends the notes of the shared print scenario with the extra rows that customer layouts read,
 * and turns printed jobs into text that can be compared with stored pages. NotaCompleta first lets
 * the scenario insert its own note and then updates or adds rows under keys derived from that
 * note, so both must number records alike. Paginas supplies the current text and Gabarito the
 * stored one.
 */
#include "tests/prints/CenarioClientes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "database/Fixture.h"
#include "platform/db/Session.h"

namespace prints_teste {

double NotaCompleta(Cenario& c, const Nota& n, const Extras& e) {
    const double chave = c.nota(n);
    // The scenario numbers notes from 100 + k, so k is recovered here: note 103 gives k = 3,
    // supplier and customer 603, and materials from 3001 on.
    const int k = static_cast<int>(chave) - 100;
    database::Fixture f(c.s());
    f.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 600 + k},
                                   {"RAZAO_SOCIAL", "FAZENDA BOA VISTA LTDA"},
                                   {"CGC", "23456789000155"},
                                   {"UF", "MT"},
                                   {"ID_ENTIDADE", k}});
    c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_FORNECEDOR = :F, ORIGEM = :O, SERIE = :SE"
                  " WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                  {{"F", 600 + k}, {"O", e.origem}, {"SE", e.serie}, {"S", chave}});
    // The customer row already exists, inserted by the scenario with little more than its keys, so
    // this fills it in rather than adding one.
    c.s().execute("UPDATE KORVA_FIN.CLIENTE SET RAZAO_SOCIAL = 'AGROPECUARIA SAO JOSE LTDA', CGC = '45678901000130',"
                  " UF = :UF, INSCRICAO_ESTADUAL = '132345678', ENDERECO = 'AV. BRASIL', NUMERO = '1500',"
                  " BAIRRO = 'CENTRO', CEP = '78005-000', CIDADE = 'VARZEA GRANDE', FONE = '(65) 3682-1000'"
                  " WHERE CODIGO_CLIENTE = :C",
                  {{"UF", e.ufCliente}, {"C", 600 + k}});
    // Classification 2 is shared by all notes of a scenario. The check lets a second note reuse it
    // instead of inserting the same key again.
    if (c.s().scalar("SELECT COUNT(*) FROM KORVA_FIS.CLASSIFICACAO_FISCAL WHERE ID_CLASSIFICACAO_FISCAL = 2").asInt() == 0) {
        c.s().execute("UPDATE KORVA_FIS.CLASSIFICACAO_FISCAL SET CODIGO_CLASSIFICACAO = '0102' WHERE ID_CLASSIFICACAO_FISCAL = 1");
        f.row("KORVA_FIS.CLASSIFICACAO_FISCAL",
              {{"ID_CLASSIFICACAO_FISCAL", 2}, {"CODIGO_NCM", "01029000"}, {"CODIGO_CLASSIFICACAO", "9902.01"}});
    }
    for (std::size_t i = 0; i < n.itens.size(); ++i) {
        // This must repeat the scenario's own numbering, k * 1000 plus the item's position from 1,
        // or the update would touch no material.
        const int material = k * 1000 + static_cast<int>(i) + 1;
        const std::string tipo = i < e.tipos.size() ? e.tipos[i] : "P";
        c.s().execute("UPDATE KORVA_MAT.MATERIAL SET TIPO_MATERIAL = :T WHERE CODIGO_MATERIAL = :M",
                      {{"T", tipo}, {"M", material}});
        // The product points to classification 2 while its material keeps 1, so a layout shows
        // which of the two it reads.
        f.row("KORVA_VEN.PRODUTO", {{"CODIGO_PRODUTO", material}, {"CODIGO_MATERIAL", material},
                                    {"DESCRICAO", n.itens[i].descricao}, {"ID_CLASSIFICACAO_FISCAL", 2}});
    }
    if (e.iss > 0)
        f.row("KORVA_MAT.TRIBUTACAO_ENTRADA",
              {{"SEQUENCIAL_NOTA_ENTRADA", chave}, {"CODIGO_TIPO_IMPOSTO", 11}, {"IMPOSTO_CREDITADO", e.iss}});
    return chave;
}

void Parametros(Cenario& c, int empresa, int controlaNumeracao, const std::string& especie, const std::string& serie,
                int imprimeTipoNota) {
    database::Fixture(c.s()).row("KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", empresa},
                                                          {"CONTROLA_NUMERACAO_NOTA", controlaNumeracao},
                                                          {"ESPECIE", especie},
                                                          {"SERIE", serie},
                                                          {"IMPRIME_TIPO_NOTA", imprimeTipoNota}});
}

std::string Paginas(const Cenario& c) {
    std::string t;
    const auto& job = c.lida->UltimoTrabalho();
    for (std::size_t p = 0; p < job.pages.size(); ++p) {
        // The separator is a line of its own: pages "a" and "b" give "a", a form feed and "b" on
        // three lines.
        if (p > 0) t += "\f\n";
        for (const std::string& l : job.pages[p].Lines()) t += l + "\n";
    }
    return t;
}

std::string Gabarito(const std::string& nome, const std::string& atual) {
    const std::string arquivo = std::string(ZV_SOURCE_DIR) + "/tests/fixtures/prints/" + nome;
    const char* grava = std::getenv("ZV_GRAVA_GABARITOS");
    // The temporary stream closes at the end of this statement, so the read below sees the
    // complete new file. In this mode the result equals atual as long as the write succeeds.
    if (grava && std::string(grava) == "1") std::ofstream(arquivo, std::ios::binary) << atual;
    std::ifstream f(arquivo, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // A file that cannot be opened yields an empty string, not an error.
    return s.str();
}

std::vector<Item> itensNomeados(const char* prefixo, int n, double total) {
    std::vector<Item> v;
    for (int i = 1; i <= n; ++i) {
        char nome[32];
        std::snprintf(nome, sizeof nome, "%s %02d", prefixo, i);
        v.push_back(Item{nome, 1, total, total, 12});
    }
    return v;
}

}  // namespace prints_teste
