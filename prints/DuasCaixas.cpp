/*
 * Prints a supplier note with two item boxes to a page, products above and services below, each
 * with its own query, line position and running total. A pass of the main loop prints at most one
 * product and then, if the product box is full, finished or held back, a batch of services. When
 * items remain, the page is closed with carry-out lines and a new one begins. Observations and
 * totals go on the last page.
 */
#include "prints/DuasCaixas.h"

#include <memory>
#include <string>

#include "platform/data/FormatFloat.h"
#include "platform/data/Query.h"
#include "prints/ConsultasClientes.h"
#include "prints/ConsultasNota.h"
#include "prints/Familia.h"
#include "prints/Formatos.h"
#include "prints/Motor.h"
#include "prints/PaginaCliente.h"

namespace prints {

namespace {

constexpr int kPrimeiraLinhaProdutos = 26;
constexpr int kPrimeiraLinhaServicos = 42;
constexpr int kProdutosPorPagina = 10;  // the carry-in line counts as one
constexpr int kServicosPorVez = 13;
constexpr int kColunaTransporta = 28;
constexpr int kColunaTransporte = 2;

// Walks the query to its end and back, so the caller finds it on the first row again.
int Conta(data::Query& q) {
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) ++n;
    q.First();
    return n;
}

// The number on a page that continues: its plain digits, the last six of a longer one.
std::string NumeroDeContinuacao(double numero) {
    const std::string texto = data::FormatFloat("0", numero);
    // "12345678" has 8 characters, so the copy starts at the third and gives "345678"; six digits
    // or fewer stay whole.
    return Comprimento(texto) >= 7 ? Copia(texto, Comprimento(texto) - 5, 6) : texto;
}

struct Caixa {
    data::Query& linhas;
    const char* bloco;
    int primeira;
    // The next free line, not the last one used: the carry-out line can be printed here directly.
    int linha;
    int restam;
    double total = 0;

    // Call with restam above 0. The amount and the cells are read from the current row, so Next
    // has to come after both.
    void Imprime(print::TRDprint& impressora, const char* rotina) {
        total += linhas.FieldByName("VALOR_TOTAL").AsFloat();
        ImprimeBloco(impressora, Bloco(rotina, bloco), &linhas, linha);
        linhas.Next();
        ++linha;
        --restam;
    }
};

}  // namespace

void ImprimeDuasCaixas(const PlanoDuasCaixas& plano, ui::Component*, print::TRDprint* Impressora,
                       double SequencialNota) {
    const char* const rotina = plano.rotina;
    const std::string etiqueta = plano.etiqueta;
    const LayoutFamilia& layout = Layout(rotina);
    std::unique_ptr<data::Query> nota, produtos, servicos;
    // Whatever happens, the queries go and the job is closed; the set-up dialog is not this form's.
    auto fecha = [&] {
        produtos.reset();
        servicos.reset();
        nota.reset();
        if (Impressora->Aberto()) Impressora->Fechar();
    };
    try {
        nota = AbreNotaFornecedor(SequencialNota, etiqueta);
        AplicaGrade(*Impressora, layout.grade);
        Impressora->OpcoesPreview.Preview = true;
        Impressora->Abrir();
        while (!nota->Eof()) {
            const double numero = nota->FieldByName("NOTA_ENTRADA").AsFloat();
            ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());

            VarianteItens deProdutos;
            deProdutos.produto = true;
            deProdutos.tipos = "'P', 'M'";
            produtos = AbreItensVariante(SequencialNota, etiqueta, deProdutos);
            VarianteItens deServicos = deProdutos;
            deServicos.tipos = "'S'";
            deServicos.descricaoMaterial = true;
            servicos = AbreItensVariante(SequencialNota, etiqueta, deServicos);

            Caixa produto{*produtos, "produto", kPrimeiraLinhaProdutos, kPrimeiraLinhaProdutos, Conta(*produtos)};
            Caixa servico{*servicos, "servico", kPrimeiraLinhaServicos, kPrimeiraLinhaServicos, Conta(*servicos)};
            // Noted before printing, since restam is down to 0 by the time the service totals are
            // due.
            const bool temServicos = servico.restam > 0;
            int produtosNaPagina = 0;

            while (produto.restam > 0 || servico.restam > 0) {
                // The last product waits until the services still to print fit on its page.
                bool andou = false;
                // One product with 20 services: the product waits, 13 services go out and the page
                // breaks; on the next page 7 are left, so the product prints and the services
                // follow it. With 12 services everything fits on the first page.
                if (produto.restam > 1 || (produto.restam == 1 && servico.restam < kServicosPorVez)) {
                    produto.Imprime(*Impressora, rotina);
                    ++produtosNaPagina;
                    andou = true;
                }
                // Services go out once the product box is full or done, and also when the last product
                // is still waiting for them: the page's services make room for it.
                bool continua = false;
                // The !andou case keeps the loop moving: a held product prints nothing, and
                // without services going out the same pass would repeat forever.
                if (produto.restam == 0 || produtosNaPagina >= kProdutosPorPagina || !andou) {
                    for (int vez = 0; servico.restam > 0 && vez < kServicosPorVez; ++vez) {
                        // The last service waits for the page of the last product.
                        if (produto.restam > 0 && servico.restam == 1) break;
                        servico.Imprime(*Impressora, rotina);
                    }
                    continua = produto.restam > 0 || servico.restam > 0;
                }
                // With nothing left the loop ends here without a page break, so the totals land on
                // the current page.
                if (!continua) continue;

                for (Caixa* caixa : {&produto, &servico})
                    if (caixa->total > 0)
                        Impressora->Imp(caixa->linha, kColunaTransporta,
                                        "A TRANSPORTAR....    " + TotalTransporte(caixa->total));
                if (temServicos) ImprimeBloco(*Impressora, Bloco(rotina, "enchimento_servicos"), nullptr);
                ImprimeBloco(*Impressora, Bloco(rotina, "enchimento"), nullptr);
                // Borrows the positions of the footer cells but prints the shortened number in
                // them instead of their fields.
                for (const Celula& c : Bloco(rotina, "rodape")) Impressora->Imp(c.linha, c.coluna, NumeroDeContinuacao(numero));
                Impressora->Novapagina();
                ImprimeBloco(*Impressora, Bloco(rotina, "cabecalho"), nota.get());
                produtosNaPagina = 0;
                for (Caixa* caixa : {&produto, &servico}) {
                    caixa->linha = caixa->primeira;
                    if (caixa->total > 0) {
                        Impressora->Imp(caixa->linha, kColunaTransporte, "DE TRANSPORTE ..... " + Dinheiro(caixa->total));
                        ++caixa->linha;
                        // The carry-in line uses up one of the 10 product lines, leaving nine
                        // products for this page.
                        if (caixa == &produto) produtosNaPagina = 1;
                    }
                }
            }

            // Observations start right below the products: a carry-in line and 3 products occupy
            // 26 to 29, so the first goes on 30.
            const auto observacoes = LinhasDigitadas(nota->FieldByName("OBSERVACOES").AsString());
            for (std::size_t k = 0; k < observacoes.size(); ++k)
                Impressora->Imp(kPrimeiraLinhaProdutos + produtosNaPagina + static_cast<int>(k), 2, observacoes[k]);

            if (temServicos) {
                // Both sums are read anew from the database for the whole note, not taken from the
                // box's running total.
                auto total = AbreTotalServicos(SequencialNota);
                ImprimeBloco(*Impressora, Bloco(rotina, "servicos"), total.get());
                auto iss = AbreValorIss(SequencialNota);
                ImprimeBloco(*Impressora, Bloco(rotina, "iss"), iss.get());
            }
            ImprimeBloco(*Impressora, Bloco(rotina, "totais"), nota.get());
            ImprimeBloco(*Impressora, Bloco(rotina, "transportadora"), nota.get());
            ImprimeBloco(*Impressora, Bloco(rotina, "rodape"), nota.get());
            nota->Next();
            MarcaImpressaCliente(SequencialNota, etiqueta);
        }
    } catch (...) {
        fecha();
        throw;
    }
    fecha();
}

}  // namespace prints
