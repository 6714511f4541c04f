// The totals blocks of the guide and certificate forms: each a table of cells (what, when, line and
// column under "METODO_C", line and column otherwise; 0 = not printed in that mode), printed at the
// columns plus the form's Col. Positions two texts share are kept as the forms were measured: the
// text page reports the overlap.
#include <cmath>
#include <vector>

#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "prints/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace prints {

namespace {

// Names the text of a cell, not its place; TotaisGuia::texto turns each value into a string when
// the block prints. A new value needs its own case there, or its cells print an empty text. A
// value that belongs to the date line must also join the linhaData test in TotaisGuia::imprime,
// which picks the print call.
enum class Campo {
    Notas,
    Serie,
    Peso,
    Quantidade,
    Graus,
    PontoEmbarque,
    Remetente,
    Embarcador,
    Origem,          // origin establishment, "- S.I.F " and the SIF edit
    OrigemLusmera,   // the typed origin establishment, else the origin line
    CidadeEmpresa,   // the company's town of the selected NF-e
    NomeEmpresa,     // the company's name of the selected NF-e
    TextoTiravel,    // "TIRAVEL"
    TextoLusmera,    // "LUSMERA - S.I.F.: " and the plant's number
    Diversos,        // "DIVERSOS" as consignee
    ConsignatarioIni,
    SifPlanta,       // "S.I.F. " and the plant's number
    Transporte,
    TransporteRodoviario,  // "Rodoviário - " and the transport
    DestinoDiversos,       // "DIVERSOS" as destination
    Destino,
    HoraLacre,
    NumeroLacre,
    Vias,
    CidadeData,  // the report's town right-aligned in 24, then ","
    Dia,
    Mes,
    Ano,   // "YYYY"
    Ano2,  // "YY"
};

// The condition is tested when the block prints. ComDados and SemDados exclude each other, as do
// Diversos and NaoDiversos, so a table may give both members of a pair the same position and only
// one of them prints. The second pair reads ImprimeDiversos on the form, which must therefore be
// decided before a totals block is called.
enum class Quando { Sempre, ComDados, SemDados, Diversos, NaoDiversos };

// Positions are absolute lines and columns of the page, before the form's Col is added. Only the
// line decides whether a cell is left out of a mode; a zero column alone would still print.
struct Celula {
    Campo campo;
    Quando quando;
    int linhaC, colunaC;  // under "METODO_C"
    int linha, coluna;    // otherwise
};

using C = Campo;
using Q = Quando;

// The same position in both modes.
constexpr Celula ambos(Campo c, Quando q, int l, int col) { return {c, q, l, col, l, col}; }

const std::vector<Celula> kTiravel = {
    {C::Notas, Q::Sempre, 23, 25, 23, 32},
    {C::Serie, Q::Sempre, 23, 55, 23, 60},
    {C::Peso, Q::Sempre, 23, 71, 23, 76},
    {C::Quantidade, Q::Sempre, 23, 92, 23, 97},
    {C::Graus, Q::Sempre, 23, 107, 23, 113},
    {C::PontoEmbarque, Q::Sempre, 24, 31, 0, 0},
    {C::Remetente, Q::Sempre, 24, 95, 0, 0},
    {C::Embarcador, Q::Sempre, 26, 97, 0, 0},
    {C::Origem, Q::Sempre, 26, 41, 0, 0},
    ambos(C::CidadeEmpresa, Q::ComDados, 26, 37),
    ambos(C::NomeEmpresa, Q::ComDados, 26, 103),
    {C::TextoTiravel, Q::Sempre, 25, 28, 27, 33},
    {C::Diversos, Q::Diversos, 25, 98, 27, 103},
    {C::ConsignatarioIni, Q::NaoDiversos, 25, 98, 27, 103},
    ambos(C::SifPlanta, Q::ComDados, 28, 47),
    ambos(C::NomeEmpresa, Q::ComDados, 28, 103),
    {C::Transporte, Q::SemDados, 27, 30, 28, 35},
    ambos(C::TransporteRodoviario, Q::ComDados, 29, 39),
    ambos(C::DestinoDiversos, Q::Diversos, 27, 92),
    {C::Destino, Q::NaoDiversos, 27, 92, 29, 96},
    {C::HoraLacre, Q::Sempre, 28, 40, 30, 47},
    {C::NumeroLacre, Q::Sempre, 28, 96, 30, 100},
    {C::Vias, Q::Sempre, 29, 80, 31, 87},
    {C::CidadeData, Q::Sempre, 32, 25, 0, 0},
    {C::Dia, Q::Sempre, 32, 77, 34, 94},
    {C::Mes, Q::Sempre, 32, 95, 34, 106},
    {C::Ano, Q::Sempre, 32, 126, 34, 135},
};

const std::vector<Celula> kCertificadoSanitario = {
    {C::Notas, Q::Sempre, 23, 24, 23, 32},
    {C::Serie, Q::Sempre, 23, 44, 23, 60},
    {C::Peso, Q::Sempre, 23, 66, 23, 76},
    {C::Quantidade, Q::Sempre, 23, 87, 23, 97},
    {C::Graus, Q::Sempre, 23, 103, 23, 113},
    {C::PontoEmbarque, Q::Sempre, 26, 31, 0, 0},
    {C::Remetente, Q::Sempre, 26, 95, 0, 0},
    {C::Embarcador, Q::Sempre, 28, 97, 0, 0},
    ambos(C::CidadeEmpresa, Q::ComDados, 26, 37),
    ambos(C::NomeEmpresa, Q::ComDados, 26, 103),
    {C::TextoTiravel, Q::Sempre, 27, 25, 27, 33},
    {C::Diversos, Q::Diversos, 27, 89, 27, 103},
    {C::ConsignatarioIni, Q::NaoDiversos, 27, 99, 26, 95},
    ambos(C::SifPlanta, Q::ComDados, 28, 47),
    ambos(C::NomeEmpresa, Q::ComDados, 28, 103),
    {C::Transporte, Q::SemDados, 29, 28, 29, 35},
    ambos(C::TransporteRodoviario, Q::ComDados, 29, 39),
    ambos(C::DestinoDiversos, Q::Diversos, 29, 96),
    {C::Destino, Q::NaoDiversos, 29, 92, 29, 96},
    {C::HoraLacre, Q::Sempre, 30, 38, 30, 47},
    {C::NumeroLacre, Q::Sempre, 30, 89, 30, 100},
    {C::Vias, Q::Sempre, 31, 79, 31, 87},
    {C::Dia, Q::Sempre, 34, 87, 34, 94},
    {C::Mes, Q::Sempre, 34, 97, 34, 106},
    {C::Ano, Q::Sempre, 34, 122, 34, 135},
};

// Weight and quantity share 24,92 outside "METODO_C", as the form was measured.
const std::vector<Celula> kTiravelDravena = {
    {C::Notas, Q::Sempre, 24, 25, 24, 25},
    {C::Serie, Q::Sempre, 24, 55, 24, 28},
    {C::Peso, Q::Sempre, 24, 71, 24, 92},
    {C::Quantidade, Q::Sempre, 24, 92, 24, 92},
    {C::Graus, Q::Sempre, 24, 107, 24, 107},
    {C::PontoEmbarque, Q::Sempre, 26, 26, 0, 0},
    {C::Remetente, Q::Sempre, 26, 87, 0, 0},
    {C::Embarcador, Q::Sempre, 28, 87, 0, 0},
    {C::Origem, Q::Sempre, 28, 27, 0, 0},
    ambos(C::CidadeEmpresa, Q::ComDados, 28, 37),
    ambos(C::TextoTiravel, Q::Sempre, 27, 26),
    ambos(C::Diversos, Q::Diversos, 27, 90),
    ambos(C::ConsignatarioIni, Q::NaoDiversos, 27, 87),
    ambos(C::NomeEmpresa, Q::ComDados, 28, 103),
    ambos(C::Transporte, Q::SemDados, 29, 26),
    ambos(C::TransporteRodoviario, Q::ComDados, 29, 26),
    ambos(C::DestinoDiversos, Q::Diversos, 29, 87),
    ambos(C::Destino, Q::NaoDiversos, 29, 87),
    {C::HoraLacre, Q::Sempre, 30, 30, 30, 50},
    ambos(C::NumeroLacre, Q::Sempre, 30, 87),
    {C::Vias, Q::Sempre, 31, 56, 31, 60},
    {C::CidadeData, Q::Sempre, 34, 23, 0, 0},
    {C::Dia, Q::Sempre, 34, 70, 34, 75},
    {C::Mes, Q::Sempre, 34, 93, 34, 95},
    {C::Ano2, Q::Sempre, 34, 117, 0, 0},
    {C::Ano, Q::Sempre, 0, 0, 34, 120},
};

// No switch. With company data the plant text and the company name share 43,41, as measured.
const std::vector<Celula> kParvino = {
    ambos(C::Notas, Q::Sempre, 38, 25),
    ambos(C::Serie, Q::Sempre, 38, 83),
    ambos(C::Graus, Q::Sempre, 38, 135),
    ambos(C::PontoEmbarque, Q::Sempre, 41, 34),
    ambos(C::Remetente, Q::Sempre, 41, 101),
    ambos(C::Diversos, Q::Diversos, 42, 103),
    ambos(C::ConsignatarioIni, Q::NaoDiversos, 42, 103),
    ambos(C::Origem, Q::SemDados, 43, 41),
    ambos(C::SifPlanta, Q::ComDados, 43, 41),
    ambos(C::NomeEmpresa, Q::ComDados, 43, 41),
    ambos(C::Embarcador, Q::Sempre, 43, 100),
    ambos(C::Transporte, Q::SemDados, 44, 33),
    ambos(C::TransporteRodoviario, Q::ComDados, 44, 33),
    ambos(C::DestinoDiversos, Q::Diversos, 44, 98),
    ambos(C::Destino, Q::NaoDiversos, 44, 98),
    ambos(C::HoraLacre, Q::Sempre, 45, 48),
    ambos(C::NumeroLacre, Q::Sempre, 46, 30),
    ambos(C::Vias, Q::Sempre, 47, 99),
    ambos(C::CidadeData, Q::Sempre, 51, 68),
    ambos(C::Dia, Q::Sempre, 51, 114),
    ambos(C::Mes, Q::Sempre, 51, 125),
    ambos(C::Ano, Q::Sempre, 51, 151),
};

// No switch; the date line is the invoice's emission date.
const std::vector<Celula> kLusmera = {
    ambos(C::Notas, Q::Sempre, 24, 25),
    ambos(C::Serie, Q::Sempre, 24, 55),
    ambos(C::Peso, Q::Sempre, 24, 71),
    ambos(C::Quantidade, Q::Sempre, 24, 89),
    ambos(C::Graus, Q::Sempre, 24, 107),
    ambos(C::PontoEmbarque, Q::Sempre, 27, 28),
    ambos(C::Remetente, Q::Sempre, 27, 88),
    ambos(C::Embarcador, Q::Sempre, 29, 90),
    ambos(C::OrigemLusmera, Q::Sempre, 29, 36),
    ambos(C::CidadeEmpresa, Q::ComDados, 29, 37),
    ambos(C::NomeEmpresa, Q::ComDados, 29, 103),
    ambos(C::TextoLusmera, Q::Sempre, 28, 26),
    ambos(C::Diversos, Q::Diversos, 28, 90),
    ambos(C::ConsignatarioIni, Q::NaoDiversos, 28, 90),
    ambos(C::SifPlanta, Q::ComDados, 29, 47),
    ambos(C::NomeEmpresa, Q::ComDados, 29, 103),
    ambos(C::Transporte, Q::SemDados, 30, 27),
    ambos(C::TransporteRodoviario, Q::ComDados, 30, 39),
    ambos(C::DestinoDiversos, Q::Diversos, 30, 87),
    ambos(C::Destino, Q::NaoDiversos, 30, 87),
    ambos(C::HoraLacre, Q::Sempre, 31, 38),
    ambos(C::NumeroLacre, Q::Sempre, 31, 89),
    ambos(C::Vias, Q::Sempre, 32, 78),
    ambos(C::CidadeData, Q::Sempre, 35, 28),
    ambos(C::Dia, Q::Sempre, 35, 73),
    ambos(C::Mes, Q::Sempre, 35, 96),
    ambos(C::Ano, Q::Sempre, 35, 121),
};

// A column the query lacks and a null value both give an empty text, so one set of fields can
// serve reports with different columns. The price is that a misspelt column name prints blank
// instead of raising an error.
std::string campoTexto(const data::DataSet& q, const char* nome) {
    const data::Field* f = q.FindField(nome);
    return f && !f->IsNull() ? f->AsString() : "";
}

}  // namespace

// Prints one block's table on the form's open job.
struct TotaisGuia {
    // Held by reference, so edits, totals and queries are read as they stand at the moment of
    // printing. The object is built and used within a single call of a totals block.
    TF_Rel_Nota_Avulsa_Certificado_Inspecao& f;
    bool metodoC, dados;
    // Whole-day date serial, fixed once per block so that day, month and year agree even when
    // printing runs past midnight.
    double data;

    // Builds the text from four sources: the current row of Q_Relatorio, the form's edits, the
    // running totals and the manager's selected NF-e. It moves no cursor, so the layout routine
    // must leave Q_Relatorio on the row whose data belongs in the block.
    std::string texto(Campo c) const {
        const data::Query& r = f.Q_Relatorio;
        // The company's town and name come from this query, not from the report; CIDADE exists in
        // both, and CidadeData reads the report's one.
        data::Query& nfe = f.gerenciador_.Q_NFeSelecionada();
        const std::string sif = campoTexto(r, "SIF");
        switch (c) {
            case C::Notas: return campoTexto(r, "NOTAS");
            case C::Serie: return f.edSerie->Text();
            // Right alignment keeps the decimals under each other whatever the size of the total:
            // 1234.5 becomes nine characters with its thousands separator and three decimals, and
            // is moved six positions to the right to fill 15.
            case C::Peso: return shell::AlinhaDireita(data::FormatFloat(",0.000", f.Total_Peso), 15);
            case C::Quantidade: return shell::AlinhaDireita(data::FormatFloat(",0.00", f.Total_Quantidade), 10);
            case C::Graus: return f.edGrau1->Text() + " " + f.edGrau2->Text();
            case C::PontoEmbarque: return campoTexto(r, "PONTO_EMBARQUE");
            case C::Remetente: return campoTexto(r, "REMETENTE");
            case C::Embarcador: return campoTexto(r, "EMBARCADOR");
            case C::Origem: return campoTexto(r, "ESTABELECIMENTO_ORIGEM") + "- S.I.F " + f.EdtSif->Text();
            // The trim only decides whether something was typed; the typed text itself prints with
            // its blanks. An edit holding nothing but blanks falls back to the same line that
            // Origem prints.
            case C::OrigemLusmera:
                return !shell::TrimTexto(f.edtEstabelecimentoOrigem->Text()).empty()
                           ? f.edtEstabelecimentoOrigem->Text()
                           : campoTexto(r, "ESTABELECIMENTO_ORIGEM") + "- S.I.F " + f.EdtSif->Text();
            case C::CidadeEmpresa: return campoTexto(nfe, "CIDADE");
            case C::NomeEmpresa: return campoTexto(nfe, "NOME_EMPRESA");
            case C::TextoTiravel: return "TIRAVEL";
            // This number is the report's SIF column, while the origin lines take theirs from the
            // EdtSif edit, so the two can differ on one page.
            case C::TextoLusmera: return "LUSMERA - S.I.F.: " + sif;
            case C::Diversos:
            case C::DestinoDiversos: return "DIVERSOS";
            // Comes from the form's member rather than from the report row, so it must be filled
            // for the current row before the block prints.
            case C::ConsignatarioIni: return f.Consignatario_Ini;
            case C::SifPlanta: return "S.I.F. " + sif;
            case C::Transporte: return f.edMeioTransporte->Text();
            case C::TransporteRodoviario: return "Rodoviário - " + f.edMeioTransporte->Text();
            case C::Destino: return campoTexto(r, "DESTINO");
            // The date edit may be empty; the cell then prints an empty text instead of a midnight
            // hour. In the format "nn" stands for minutes, since "mm" would normally mean the
            // month.
            case C::HoraLacre: {
                const auto hora = f.AdrockDateTimeEdit3->Date();
                return hora ? data::FormatDateTime("hh:nn", data::DateTime{*hora}) : "";
            }
            case C::NumeroLacre: return f.edNumeroLacre->Text();
            // Pads to two digits: 3 copies print as "03", 12 as "12".
            case C::Vias: return data::FormatFloat("00", f.edVias->Value());
            // The fixed width keeps the comma in the 25th position of the cell: a town of 10
            // letters is preceded by 14 blanks. The comma prints even when the report has no town.
            case C::CidadeData: return shell::AlinhaDireita(campoTexto(r, "CIDADE"), 24) + ",";
            case C::Dia: return data::FormatDateTime("dd", data::DateTime{data});
            // The month is printed by name, so the date is split into its parts first; p[1] is the
            // month number that NomeMes takes.
            case C::Mes: {
                shell::PartesDataHora p{};
                shell::DecodificaDataHora(p, data);
                return shell::NomeMes(p[1]);
            }
            case C::Ano: return data::FormatDateTime("yyyy", data::DateTime{data});
            case C::Ano2: return data::FormatDateTime("yy", data::DateTime{data});
        }
        // Reached only by a value without a case above; the cell then prints as an empty text.
        return "";
    }

    // Evaluates a cell's condition against the company-data switch captured in de() and the form's
    // current ImprimeDiversos. A value without a case counts as not printed.
    bool imprime(Quando q) const {
        switch (q) {
            case Q::Sempre: return true;
            case Q::ComDados: return dados;
            case Q::SemDados: return !dados;
            case Q::Diversos: return f.ImprimeDiversos;
            case Q::NaoDiversos: return !f.ImprimeDiversos;
        }
        return false;
    }

    // Walks the table once, picks the position of the active mode and sends each remaining cell to
    // the printer. The job must already be open, because neither this method nor its callers open
    // or close it.
    void imprime(const std::vector<Celula>& tabela) const {
        for (const Celula& c : tabela) {
            // The mode is the same for the whole table, as metodoC was settled in de(); line and
            // column must come from the same pair.
            const int linha = metodoC ? c.linhaC : c.linha;
            const int coluna = metodoC ? c.colunaC : c.coluna;
            if (linha == 0 || !imprime(c.quando)) continue;
            // The date line goes out through Imp, which is given no font, while the other cells
            // ask for comp17 explicitly. A date field left out of this test would print in a
            // different way from its neighbours.
            const bool linhaData = c.campo == C::CidadeData || c.campo == C::Dia || c.campo == C::Mes || c.campo == C::Ano ||
                                   c.campo == C::Ano2;
            if (linhaData)
                f.RDprint1.Imp(linha, coluna + f.Col, texto(c.campo));
            else
                f.RDprint1.ImpF(linha, coluna + f.Col, texto(c.campo), print::Fonte::comp17);
        }
    }

    // Collects what the whole block shares before any cell prints. comSwitch says whether the form
    // has two sets of positions; dataDaNota replaces the current date with the invoice's emission
    // date.
    static TotaisGuia de(TF_Rel_Nota_Avulsa_Certificado_Inspecao& f, bool comSwitch, bool dataDaNota = false) {
        // Dates are serials whose fraction is the time of day, so the floor keeps the day alone:
        // 45000.75 becomes 45000.
        double d = std::floor(shell::DataHoraServidor());
        if (dataDaNota) {
            const data::Field* e = f.Q_Relatorio.FindField("DATA_EMISSAO");
            // Without the column, or with a null emission date, the server's date set above
            // remains, so the date line is still filled.
            if (e && !e->IsNull()) d = std::floor(e->AsDateTime().serial);
        }
        // The values follow the declaration order of the members. With comSwitch false the &&
        // stops before metodoC() is asked, and the table's second pair of positions applies.
        return {f, comSwitch && f.metodoC(), f.dadosEmpresa(), d};
    }
};

// Follows the "METODO_C" switch and dates the page with the server's current day.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTiravel() { TotaisGuia::de(*this, true).imprime(kTiravel); }

// Uses the switch and the current date as the Tiravel guide does, but with its own table, so
// moving a cell here leaves the guide untouched.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario() {
    TotaisGuia::de(*this, true).imprime(kCertificadoSanitario);
}

// Follows the switch as well; its table changes the year's format along with the positions.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoTiravelDravena() {
    TotaisGuia::de(*this, true).imprime(kTiravelDravena);
}

// Leaves the switch unread, since each cell of kParvino has a single position.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoParvino() { TotaisGuia::de(*this, false).imprime(kParvino); }

// Shares kParvino with the transit guide of the same customer, so a change to that table moves the
// cells of both documents.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioParvino() {
    TotaisGuia::de(*this, false).imprime(kParvino);
}

// The third argument dates the page with DATA_EMISSAO, so a guide printed days after the invoice
// still carries the invoice's date.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoLusmera() {
    TotaisGuia::de(*this, false, true).imprime(kLusmera);
}

}  // namespace prints
