#pragma once
// The payment parts of the NF-e and NFC-e texts: the intermediary indicator already written in the
// header, the rules-in-force test that takes it out again, the refusal of the payment codes 16 to 19
// before their validity date, the "YA" part of each payment row and at most one "YB" (intermediary)
// part. The pieces are shared by the NF-e writer below and the point of sale's coupon text.
//
//   PagamentoNFe p(ContextoPagamentoNFe{.rotuloAmbiente = "Homologação", .log = log,
//                                        .voltarDigitacao = [&](double id) { f.setarSituacaoNFeDigitacao(id); }});
//   p.incluirPagamentoNFe(linhas, id_nota);    // aborts silently after a refusal it logged
#include <cstddef>
#include <functional>
#include <string>

#include "edoc/Registros.h"
#include "edoc/tx2/EscritorTX2.h"
#include "edoc/tx2/ServicosTX2.h"
#include "platform/data/DataSet.h"
#include "shell/Rotinas.h"

namespace edoc::tx2 {

using shell::TDateTime;

// The "indIntermed_B25c" line of the text (its name compared without case): where it stands (-1
// when missing) and the flag, "1" when its value reads as the integer 1, else "0".
struct IndicadorIntermediador {
    std::ptrdiff_t indice = -1;
    std::string flag = "0";
};
IndicadorIntermediador lerIndicadorIntermediador(const LinhasTX2& Lista);
// The intermediary rules are not in force: the line goes (when found past the first line) and the
// flag becomes "0".
void retirarIndicadorIntermediador(LinhasTX2& Lista, IndicadorIntermediador& indicador);

// The first payment row's TPAG_YA02 is 16, 17, 18 or 19 and the server's day is before the validity
// date of those codes.
bool meioPagamentoAntesDaVigencia(data::DataSet& pagamentos, TDateTime vigencia, TDateTime dataServidor);
// "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
// the date and time + " para o ambiente de " + the environment + ".".
std::string mensagemMeioPagamento(TDateTime vigencia, const std::string& ambiente);
// "INCLUIRPARTE=YA", the row, "SALVARPARTE=YA" for every row; the query is left at its end.
void escreverPartesYA(LinhasTX2& Lista, data::DataSet& pagamentos);
// "INCLUIRPARTE=YB", the first row, "SALVARPARTE=YB" when the query has a row.
void escreverParteYB(LinhasTX2& Lista, data::DataSet& intermediador);

// The document server's status reply read for its environment (the point of sale's
// ValidarStatusNFeParametros); until that flow installs its own reader the text between "AMBIENTE="
// and "MODOATUAL" is the environment, each "|" and ";" a blank.
using LeitorStatusNFe = std::function<TStatusNFCe(const std::string& retorno)>;
void instalaLeitorStatusNFe(LeitorStatusNFe leitor);
TStatusNFCe lerStatusNFe(const std::string& retorno);

struct ContextoPagamentoNFe {
    // The environment the status display shows; when empty the server's own is asked.
    std::string rotuloAmbiente;
    // GET "/ManagerAPIWeb/nfce/status" on the document server; none: the environment is "P".
    std::function<std::string()> statusServidor;
    // The manager's log (the refusal is written in red).
    LogTX2 log;
    // Puts the refused note back into typing ("D").
    std::function<void(double id_nota)> voltarDigitacao;
};

class PagamentoNFe {
public:
    explicit PagamentoNFe(ContextoPagamentoNFe contexto = {});

    // The card payment of an exit note (its order's charge kind of type "CT") or the note's own payment
    // code, then the intermediary part. A payment code 16 to 19 before the validity date of "2020.006"
    // version 1 logs the refusal in red, puts the note back into "D" and aborts silently; every date
    // test uses the server's clock.
    void incluirPagamentoNFe(LinhasTX2& Lista, int id_nota);

private:
    ContextoPagamentoNFe contexto_;
};

}  // namespace edoc::tx2
