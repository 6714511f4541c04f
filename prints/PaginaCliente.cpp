/*
 * Holds the steps single-page layouts share: item rows, observation text, the refusal of an
 * overlong note and the end of the job. The printing helpers take the line by reference and move
 * it, so their calls chain down the page.
 */
#include "prints/PaginaCliente.h"

#include "platform/data/Errors.h"
#include "platform/ui/Dialogs.h"
#include "prints/ConsultasClientes.h"
#include "prints/Familia.h"
#include "prints/Formatos.h"
#include "prints/Motor.h"
#include "prints/UmaPagina.h"

namespace prints {

void RecusaPorLimite() {
    ui::MessageDlg("A nota possui mais itens que o permitido!", ui::mtInformation, {ui::mbOK});
    data::Abort();
}

int ImprimeItens(print::TRDprint& Impressora, const char* rotina, data::Query& itens, int& linha) {
    int quantos = 0;
    for (; !itens.Eof(); itens.Next()) {
        // The line moves before printing: called with 20 and three items, it prints on 21, 22 and
        // 23 and leaves 23. Rows are read from the query's current position, which ends at Eof.
        ++linha;
        ++quantos;
        ImprimeBloco(Impressora, Bloco(rotina, "item"), &itens, linha);
    }
    return quantos;
}

int ImprimePecas(print::TRDprint& Impressora, const std::string& texto, int largura, int pecas, int coluna,
                 int& linha) {
    int impressas = 0;
    for (int peca = 0; peca < pecas; ++peca) {
        // With largura 60 the pieces start at characters 1, 61 and 121; text beyond pecas pieces
        // is not printed. Unlike ImprimeItens, linha ends one below the last printed line.
        const std::string parte = Copia(texto, 1 + peca * largura, largura);
        if (parte.empty()) continue;
        Impressora.Imp(linha, coluna, parte);
        ++linha;
        ++impressas;
    }
    return impressas;
}

std::vector<std::string> LinhasDigitadas(const std::string& texto) {
    std::vector<std::string> linhas;
    if (texto.empty()) return linhas;
    std::string atual;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas.push_back(atual);
            atual.clear();
            // CR LF counts as one break, while an empty line in between is kept: "A", CR LF, CR
            // LF, "B", LF gives "A", "" and "B".
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
        } else {
            atual += c;
        }
    }
    // A break at the very end closes the last line and opens none.
    if (!atual.empty() || (texto.back() != '\r' && texto.back() != '\n')) linhas.push_back(atual);
    return linhas;
}

void ConcluiNota(print::TRDprint& Impressora, double SequencialNota, const std::string& etiquetaMarca) {
    // The mark comes last, so an exception while ending the page or closing the job leaves the
    // note unmarked.
    Impressora.Novapagina();
    FechaComSetup(Impressora);
    MarcaImpressaCliente(SequencialNota, etiquetaMarca);
}

}  // namespace prints
