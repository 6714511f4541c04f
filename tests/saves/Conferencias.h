#pragma once
// What the walk and the kill tests both need: a user who says Yes, and the checks of what a slip run
// or an XML import's save left stored.
#include <optional>
#include <string>

#include "DbFaults.h"
#include "platform/db/Session.h"
#include "platform/ui/UserAgent.h"

namespace saves_teste {

// A user who answers every question with Yes (or the only button).
struct RespondeSim : ui::UserAgent {
    RespondeSim() : antes(ui::installedAgent()) { ui::setAgent(this); }
    ~RespondeSim() override { ui::setAgent(antes); }
    int message(const ui::MessageRequest& r) override {
        for (int b : r.buttons)
            if (b == ui::mrYes) return ui::mrYes;
        return r.buttons.empty() ? ui::mrOk : r.buttons.front();
    }
    std::optional<std::string> input(const ui::InputRequest&) override { return std::nullopt; }
    std::optional<ui::FileAnswer> file(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> printer(const ui::PrinterRequest&) override { return std::nullopt; }
    bool modalTurn(ui::Form&) override { return false; }
    ui::UserAgent* antes;
};

// The slips a run left: every stored slip is on a numbered title with its typeable line, one slip a
// title, no number twice, and the account's counter stands at least at the numbers on titles. A number
// drawn without its slip is a gap the bank does not mind: the number is committed when drawn, so that
// no write transaction stays open across the range warning or the PDF. Empty when so; with
// `esperados` >= 0 the slips must also be that many.
inline std::string boletosInteiros(db::Session& s, long long esperados = -1) {
    zvtest::faults::Pause quiet;
    if (s.inTransaction()) return "the run's transaction is still open";
    auto conta = [&](const char* sql) { return s.scalar(sql).asInt(); };
    const long long numerados =
        conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER WHERE NUMERO_TITULO_BANCO IS NOT NULL");
    if (conta("SELECT COUNT(DISTINCT NUMERO_TITULO_BANCO) FROM KORVA_FIN.TITULO_RECEBER") != numerados)
        return "a nosso número on two titles";
    if (conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO B JOIN KORVA_FIN.TITULO_RECEBER T"
              " ON T.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER"
              " WHERE T.NUMERO_TITULO_BANCO IS NULL OR T.LINHA_DIGITAVEL_BOLETO IS NULL"))
        return "a slip without its number or its typeable line";
    const long long boletos = conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO");
    if (conta("SELECT COUNT(DISTINCT SEQUENCIAL_TITULO_RECEBER) FROM KORVA_FIN.TITULO_RECEBER_BOLETO") != boletos)
        return "two slips of one title";
    if (boletos > numerados) return "more slips than numbers: " + std::to_string(boletos) + " / " + std::to_string(numerados);
    if (conta("SELECT NVL(NUMERO_BOLETO, 0) FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = 20") < numerados)
        return "the account's counter behind the numbers on titles";
    if (esperados >= 0 && boletos != esperados) return "its " + std::to_string(esperados) + " slips";
    return "";
}

// The note an XML import's save left: none and nothing of it, or one with its one item and its
// titles. Empty when so; with `gravada` the note must be there.
inline std::string notaInteira(db::Session& s, long long titulos, bool gravada) {
    zvtest::faults::Pause quiet;
    auto conta = [&](const char* sql) { return s.scalar(sql).asInt(); };
    const long long notas = conta("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA");
    const long long itens = conta("SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA");
    const long long tit = conta("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR");
    if (notas == 0 && !gravada) return itens || tit ? "an item or a title without its note" : "";
    if (notas != 1) return "the note";
    if (itens != 1) return "its item";
    if (tit != titulos) return "its titles";
    if (s.inTransaction()) return "the end of its transaction";
    return "";
}

}  // namespace saves_teste
