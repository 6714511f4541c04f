/*
 * Writes the payment rows of a note and, when allowed, one intermediary part after them. The flag
 * read from the header line is bound into the queries, so it has to be settled before the query
 * that depends on it is opened. Card payments are tried first and the note's own payment is the
 * fallback. A refused payment code aborts before any payment line is added. The status reader is
 * shared by the whole process and guarded by a mutex.
 */
#include "edoc/tx2/PagamentoTX2.h"

#include <cctype>
#include <cmath>
#include <mutex>

#include "edoc/server/VigenciaNotaTecnica.h"
#include "edoc/tx2/ConsultasTX2Partes.h"
#include "platform/data/Errors.h"
#include "platform/data/Field.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Param.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Color.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::tx2 {

namespace {

constexpr const char* kIndicador = "indIntermed_B25c";

// Equal sizes are checked first so that b[i] stays in range. The unsigned char casts matter
// because tolower is undefined for negative values, which accented bytes can be.
bool mesmoNome(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

using Parametros = std::initializer_list<std::pair<const char*, data::Variant>>;

// Binds only the parameters the text really has, so one list of values can serve queries that use
// different subsets of it.
void abre(data::Query& q, const char* nome, Parametros parametros) {
    q.Close();
    q.SQL().Clear();
    q.SQL().Add(consultaTX2Parte(nome).sql);
    for (const auto& [n, v] : parametros)
        if (data::Param* p = q.GetParams().FindParam(n)) p->SetValue(v);
    q.Open();
}

// Closes the query on every way out of the scope, including an exception.
struct Fecha {
    explicit Fecha(data::Query& q) : q_(q) {}
    ~Fecha() { q_.Close(); }
    data::Query& q_;
};

// "Before the validity date" as the day of the server against the date and time of the note.
bool antesDe(TDateTime vigencia, TDateTime dataServidor) { return std::floor(dataServidor) < vigencia; }

std::string limpa(std::string t) {
    for (char& c : t)
        if (c == '|' || c == ';') c = ' ';
    return shell::AparaTexto(t);
}

// Used while no reader is installed. "AMBIENTE=Teste|MODOATUAL" gives "Teste": the bar becomes a
// blank and is trimmed. Without the closing word the rest of the reply is taken; without
// "AMBIENTE=" the status keeps its defaults.
TStatusNFCe leituraPadrao(const std::string& retorno) {
    TStatusNFCe s;
    std::string t = retorno;
    for (char& c : t)
        if (c == '\r' || c == '\n') c = ' ';
    const auto a = t.find("AMBIENTE=");
    if (a == std::string::npos) return s;
    // 9 is the length of "AMBIENTE=".
    const auto inicio = a + 9;
    const auto fim = t.find("MODOATUAL", inicio);
    s.Ambiente = limpa(t.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio));
    return s;
}

std::mutex& leitorMutex() {
    static std::mutex m;
    return m;
}
LeitorStatusNFe& leitor() {
    static LeitorStatusNFe l;
    return l;
}

}  // namespace

// Stops at the first matching line. Lines without "=", such as the group markers, are passed over.
// A value of " 1 " gives "1", while "2" or an empty value gives "0".
IndicadorIntermediador lerIndicadorIntermediador(const LinhasTX2& Lista) {
    IndicadorIntermediador r;
    for (std::size_t i = 0; i < Lista.size(); ++i) {
        const std::string& linha = Lista[i];
        const auto igual = linha.find('=');
        if (igual == std::string::npos || !mesmoNome(linha.substr(0, igual), kIndicador)) continue;
        r.indice = static_cast<std::ptrdiff_t>(i);
        const std::string valor = shell::AparaTexto(linha.substr(igual + 1));
        r.flag = valor == "1" ? "1" : "0";
        break;
    }
    return r;
}

// The index must still describe this list, so no line before it may be added or removed between
// reading and this call. The flag is reset even when no line is erased.
void retirarIndicadorIntermediador(LinhasTX2& Lista, IndicadorIntermediador& indicador) {
    if (indicador.indice > 0 && indicador.indice < static_cast<std::ptrdiff_t>(Lista.size()))
        Lista.erase(Lista.begin() + indicador.indice);
    indicador.indice = -1;
    indicador.flag = "0";
}

// Only the first row decides, and the cursor is left on it. An empty query or a null code is never
// refused. Since the server's time is floored, a validity of day 100.5 still counts as ahead at
// 100.75, whereas one of 100.0 does not.
bool meioPagamentoAntesDaVigencia(data::DataSet& pagamentos, TDateTime vigencia, TDateTime dataServidor) {
    if (pagamentos.IsEmpty()) return false;
    pagamentos.First();
    const data::Field& f = pagamentos.FieldByName("TPAG_YA02");
    if (f.IsNull()) return false;
    const std::string codigo = shell::AparaTexto(f.AsString());
    const bool restrito = codigo == "16" || codigo == "17" || codigo == "18" || codigo == "19";
    return restrito && antesDe(vigencia, dataServidor);
}

std::string mensagemMeioPagamento(TDateTime vigencia, const std::string& ambiente) {
    return "Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia " +
           data::DateTimeToStr(data::DateTime{vigencia}) + " para o ambiente de " + ambiente + ".";
}

// Rewinds first, because the validity test has already moved the cursor. Two rows give two
// complete marker pairs, and null columns simply add no line between them.
void escreverPartesYA(LinhasTX2& Lista, data::DataSet& pagamentos) {
    for (pagamentos.First(); !pagamentos.Eof(); pagamentos.Next()) {
        Lista.push_back(marcadorTX2::incluirParte("YA"));
        adicionarTagsTX2(Lista, pagamentos);
        Lista.push_back(marcadorTX2::salvarParte("YA"));
    }
}

void escreverParteYB(LinhasTX2& Lista, data::DataSet& intermediador) {
    if (intermediador.IsEmpty()) return;
    intermediador.First();
    Lista.push_back(marcadorTX2::incluirParte("YB"));
    adicionarTagsTX2(Lista, intermediador);
    Lista.push_back(marcadorTX2::salvarParte("YB"));
}

// An empty function brings the default reading back.
void instalaLeitorStatusNFe(LeitorStatusNFe l) {
    std::lock_guard lock(leitorMutex());
    leitor() = std::move(l);
}

// The reader is copied under the lock and run outside it, so a slow reader blocks nobody and one
// that installs another reader does not deadlock.
TStatusNFCe lerStatusNFe(const std::string& retorno) {
    LeitorStatusNFe l;
    {
        std::lock_guard lock(leitorMutex());
        l = leitor();
    }
    return l ? l(retorno) : leituraPadrao(retorno);
}

PagamentoNFe::PagamentoNFe(ContextoPagamentoNFe contexto) : contexto_(std::move(contexto)) {}

void PagamentoNFe::incluirPagamentoNFe(LinhasTX2& Lista, int id_nota) {
    // Read before any query is opened, since the flag is one of their parameters.
    IndicadorIntermediador indicador = lerIndicadorIntermediador(Lista);

    std::string ambiente = shell::AparaTexto(contexto_.rotuloAmbiente);
    // The server is asked only when the label is blank and a callback was given.
    if (ambiente.empty() && contexto_.statusServidor) ambiente = shell::AparaTexto(lerStatusNFe(contexto_.statusServidor()).Ambiente);
    // Just the first character goes to the queries and the validity lookup: "Homologação" gives
    // "H".
    const std::string letra = ambiente.empty() ? "P" : ambiente.substr(0, 1);

    const double empresa = empresaDaNota(id_nota);
    const std::string modelo = modeloDocumentoNota(id_nota);
    const std::string cnpj = cnpjIntermediadorNota(id_nota);
    const std::string perfil = perfilCategoriaNota(id_nota);
    const bool saida = tipoDocumentoNota(id_nota) == 1;
    auto vigencia = [&] { return server::consultarVigenciaNotaTecnica("2020.006", modelo, letra, 1, empresa); };
    // Every date test against the server's clock: the workstation's may stand on another day.
    const TDateTime agora = shell::DataHoraServidor();
    const data::Variant nota(static_cast<long long>(id_nota));
    // Captures the indicator by reference, so a call made after its removal binds "0" instead of
    // the flag first read.
    auto parametros = [&](data::Query& q, const char* nome) {
        abre(q, nome,
             {{"id_nota_fiscal", nota},
              {"ENVIOU_B25C", data::Variant(indicador.flag)},
              {"CNPJ_INTERMED", data::Variant(cnpj)},
              {"EMPRESA", data::Variant(empresa)},
              {"MODELO_DOC", data::Variant(modelo)},
              {"AMBIENTE", data::Variant(letra)}});
    };
    // Either callback may be missing, and the abort still happens. It comes last so that the log
    // and the change of state are done before control leaves.
    auto recusa = [&](TDateTime validade) {
        if (contexto_.log) contexto_.log(mensagemMeioPagamento(validade, ambiente), ui::clRed);
        if (contexto_.voltarDigitacao) contexto_.voltarDigitacao(id_nota);
        data::Abort();
    };

    data::Query pagamentos("Q_TagsNFePagamentoCartao");
    data::Query yb("Q_Parte_YB");
    // Declared after the queries, so the guards are destroyed first and never touch a query that
    // is already gone.
    Fecha fechaPagamentos(pagamentos);
    Fecha fechaYB(yb);
    TDateTime validade = vigencia();
    parametros(pagamentos, "Q_TagsNFePagamentoCartao");
    const bool cartao = !pagamentos.IsEmpty();
    // Without card rows the same query object is reused. The indicator has to be withdrawn before
    // the second opening, which binds the flag; the card path leaves the header line in place.
    if (!cartao) {
        pagamentos.Close();
        validade = vigencia();
        if (!server::notaTecnicaEmVigor(validade, agora)) retirarIndicadorIntermediador(Lista, indicador);
        pagamentos.Name = "Q_ParteNFe";
        parametros(pagamentos, "Q_ParteNFe");
    }
    // Tested ahead of the first payment line, so a refusal adds none to the text.
    if (meioPagamentoAntesDaVigencia(pagamentos, validade, agora)) recusa(validade);
    // Opened only now because the flag can no longer change.
    abre(yb, "Q_Parte_YB",
         {{"ENVIOU_B25C", data::Variant(indicador.flag)},
          {"CNPJ_INTERMED", data::Variant(cnpj)},
          {"ID_PERFIL", data::Variant(perfil)}});
    // Written for every note that gets this far, whereas the intermediary part also needs an exit
    // note and a flag of "1".
    escreverPartesYA(Lista, pagamentos);
    // The card part carries the intermediary only once the codes are valid; the other part whenever
    // the flag survived the rules-in-force test.
    if (indicador.flag == "1" && saida && (!cartao || !antesDe(validade, agora))) escreverParteYB(Lista, yb);
}

}  // namespace edoc::tx2
