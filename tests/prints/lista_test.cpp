// The layouts called by a list: the list is found behind the Owner, its print component comes set up
// as the lists set it, and its set-up dialog goes to the user agent on the component's first job only.
#include <gtest/gtest.h>

#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "prints/LayoutsQuelmar.h"
#include "shell/ContextoImpressaoLista.h"
#include "tests/prints/CenarioImpressao.h"

namespace prints_teste {
namespace {

template <class Lista>
void ImprimeDaLista() {
    Cenario c;
    Nota n;
    const double chave = c.nota(n);
    Lista* lista = ui::createForm<Lista>(nullptr);
    shell::ContextoImpressaoLista* contexto = shell::ContextoDaLista(lista);
    ASSERT_NE(contexto, nullptr);
    EXPECT_EQ(&contexto->QueryNotaEntrada(), &lista->Q_Nota_Entrada);
    EXPECT_EQ(&contexto->ImpressoraLista(), &lista->RDprint);
    EXPECT_EQ(contexto->IdPropriedade(), 0);
    print::TRDprint& rd = lista->RDprint;
    EXPECT_EQ(rd.Tag, 0);
    EXPECT_EQ(rd.Porta, "LPT1");
    EXPECT_EQ(rd.TamanhoQteColunas, 80);
    EXPECT_EQ(rd.TamanhoQteLinhas, 66);
    EXPECT_FALSE(rd.OpcoesPreview.Preview);
    rd.output = [](const print::DotMatrixJob&) {};

    c.agente.expectPrinter(std::string("EPSON LX-350"));
    prints::imprime_nota_entrada_quelmar(lista, &rd, chave);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(rd.Tag, 1);
    EXPECT_EQ(rd.Impressora, "EPSON LX-350");
    prints::imprime_nota_entrada_quelmar(lista, &rd, chave);
    EXPECT_TRUE(c.agente.done()) << "no second set-up";
    EXPECT_EQ(rd.TrabalhosFechados(), 2);
    EXPECT_EQ(rd.UltimoTrabalho().columns, 160);
    lista->Free();
}

TEST(PrintsLista, TheCurrentListsComponentShowsItsSetUpOnce) { ImprimeDaLista<invoices::TF_Nota_Entrada_Novo>(); }
TEST(PrintsLista, TheFirstGenerationListsComponentShowsItsSetUpOnce) { ImprimeDaLista<invoices::TF_Nota_Entrada>(); }

TEST(PrintsLista, NoListBehindANullOwner) { EXPECT_EQ(shell::ContextoDaLista(nullptr), nullptr); }

}  // namespace
}  // namespace prints_teste
