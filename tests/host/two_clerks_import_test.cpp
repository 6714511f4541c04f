// Two clerks at two workstations on one demo database, each a zarvento-host at a terminal, both take
// NF-e 50003 from the inbox into the mapping screen and map it. One presses "Importar" and the
// invoice is stored and closed with its two titles; the other's "Importar" is refused with the
// document's invoice named, and nothing of a second invoice is stored. Also both pressing "Importar"
// at the same moment, round after round in an order drawn from a printed seed: one invoice, two
// titles, the other clerk told every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DoisBalcoes.h"
#include "HostRun.h"
#include "database/Database.h"
#include "Terminal.h"
#include "tests/shell/PastaTemporaria.h"

namespace {

namespace fs = std::filesystem;
using hosttest::Terminal;

const char* const kLista = "TF_Nota_Entrada_Novo> ";
const char* const kMapeamento = "TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo> ";
const char* const kSucesso = "Documento 50003 - Dados Importados com sucesso.";
const char* const kJaExiste = "Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema";

using hosttest::consulta;
using hosttest::digita;

// The database's invoices of the document and their titles.
struct Guardado {
    long long notas, titulos;
    std::string situacao;
};
Guardado guardado(const std::string& db) {
    auto s = database::openOrCreate(db);
    Guardado g;
    g.notas = s->scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003").asInt();
    g.titulos = s->scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '50003-%'").asInt();
    g.situacao = s->scalar("SELECT MIN(SITUACAO) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003").asString();
    return g;
}

// A workstation: the host on the database, at the inbox, NF-e 50003 mapped on the screen.
std::unique_ptr<Terminal> balcaoNaTela(const std::string& db, const std::string& hoje) {
    auto t = std::make_unique<Terminal>(std::vector<std::string>{"--db", db}, 200);
    EXPECT_TRUE(t->waitFor(kLista)) << t->output();
    digita(*t, "tab tsImportacaoXML", kLista);
    digita(*t, "press btnLocaliza", kLista);
    digita(*t, "check grd_ImportacaoXml 4 check", kLista);
    digita(*t, "press b_importa_nota", kMapeamento);
    digita(*t, "type edt_Data " + hoje, kMapeamento);
    digita(*t, "type edt_CategoriaEntrada 1", kMapeamento);
    digita(*t, "key Tab", kMapeamento);
    digita(*t, "edit cxGrid1 2 ProdutoPara 8102", kMapeamento);
    return t;
}

// What the press of "Importar" came to at a workstation: 0 stored (the success box), 1 refused
// because the other's invoice is there, 2 refused by the other's write in progress, 3 stored whole
// and left open because its closing met the other's write in progress (a write that meets another
// session's refuses at once until the database waits for it); -1 nothing said.
int desfecho(Terminal& t, std::size_t desde) {
    const char* const textos[] = {kSucesso, kJaExiste, "Registro em uso por outro usuário",
                                  "Documento 50003 - Importado com inconsistências!"};
    for (int volta = 0; volta < 40; ++volta) {
        for (int i = 0; i < 4; ++i)
            if (t.output().find(textos[i], desde) != std::string::npos) return i;
        if (!t.waitFor("> ", 3) && volta > 20) break;
    }
    return -1;
}

struct Banco {
    shell::teste::PastaTemporaria pasta;
    std::string db = (pasta.caminho / "demo.db").string();
    std::string hoje;
    Banco() {
        consulta(db, "SELECT 1 FROM DUAL");  // the demo database, made by the host
        hoje = database::openOrCreate(db)->scalar("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").asString();
    }
};

TEST(TwoClerksImport, TheSecondImportOfOneInboxDocumentIsRefusedAndStoresNothing) {
    Banco b;
    ASSERT_EQ(b.hoje.size(), 10u);
    auto um = balcaoNaTela(b.db, b.hoje);
    auto outro = balcaoNaTela(b.db, b.hoje);
    um->type("press B_Grava");
    ASSERT_TRUE(um->waitFor(kSucesso)) << um->output();
    digita(*um, "answer OK", "TF_Nota_Entrada_Detalhe_Novo> ");
    digita(*um, "press B_Sair", kLista);
    const std::size_t desde = outro->output().size();
    outro->type("press B_Grava");
    ASSERT_TRUE(outro->waitFor(kJaExiste)) << outro->output();
    ASSERT_TRUE(outro->waitFor("Documento: 50003")) << outro->output();
    EXPECT_EQ(outro->output().find(kSucesso, desde), std::string::npos) << outro->output();
    const Guardado g = guardado(b.db);
    EXPECT_EQ(g.notas, 1);
    EXPECT_EQ(g.titulos, 2);
    EXPECT_EQ(g.situacao, "F");
}

TEST(TwoClerksImport, BothPressingImportarAtOnceStoreOneInvoiceRoundAfterRound) {
    const unsigned semente = std::random_device{}();
    std::cout << "semente das rodadas: " << semente << "\n";
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 sorteio(semente);
    for (int rodada = 0; rodada < 10; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        Banco b;
        ASSERT_EQ(b.hoje.size(), 10u);
        auto um = balcaoNaTela(b.db, b.hoje);
        auto outro = balcaoNaTela(b.db, b.hoje);
        Terminal* primeiro = um.get();
        Terminal* segundo = outro.get();
        if (sorteio() % 2) std::swap(primeiro, segundo);
        const std::size_t desdePrimeiro = primeiro->output().size(), desdeSegundo = segundo->output().size();
        // Both lines typed without waiting for either screen.
        primeiro->type("press B_Grava");
        segundo->type("press B_Grava");
        const int a = desfecho(*primeiro, desdePrimeiro), c = desfecho(*segundo, desdeSegundo);
        static const char* const nomes[] = {"gravou", "recusada: a nota já existe", "recusada: registro em uso",
                                            "gravou, aberta"};
        std::cout << "rodada " << rodada << ": " << (a >= 0 ? nomes[a] : "sem resposta") << " / " << (c >= 0 ? nomes[c] : "sem resposta")
                  << "\n";
        const auto gravou = [](int d) { return d == 0 || d == 3; };
        const auto recusada = [](int d) { return d == 1 || d == 2; };
        EXPECT_TRUE((gravou(a) && recusada(c)) || (recusada(a) && gravou(c))) << a << " / " << c << "\n"
                                                             << primeiro->output() << "\n----\n"
                                                             << segundo->output();
        Terminal& vencedor = gravou(a) ? *primeiro : *segundo;
        digita(vencedor, "answer OK", "TF_Nota_Entrada_Detalhe_Novo> ");
        digita(vencedor, "press B_Sair", kLista);
        const Guardado g = guardado(b.db);
        EXPECT_EQ(g.notas, 1);
        EXPECT_EQ(g.titulos, 2);
    }
}

}  // namespace
