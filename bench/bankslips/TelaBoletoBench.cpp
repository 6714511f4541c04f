// A run's worth of slips (200 titles, each of its own note staged under key 9): the slip query opened
// through the screen and every title filled into a new slip object, against stepping the same query
// text with the same binds on the session and, for each title, the statements its fill runs (agency,
// observation, note number), reading every column of each, with nothing else done.
// Each side is a function of its own (`tela`, `consulta`), for an instruction count of it alone:
//   valgrind --tool=callgrind --toggle-collect='*tela(*' bench_bankslips_tela
//     --benchmark_filter='BM_PreenchimentoBoletos$' --benchmark_min_time=0.000000001   (one command line)
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/Iterations.h"
#include "bankslips/engine/RegistroBancos.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "database/Database.h"
#include "database/Fixture.h"
#include "database/FixtureBoleto.h"
#include "database/TestDatabase.h"
#include "platform/db/Statement.h"
#include "platform/ui/Application.h"

namespace {

const int kTitulos = zv_bench::size(200, 5);
constexpr double kDataBase = 45432;  // 20/05/2024

struct Banco {
    Banco() {
        database::registerRoutines();
        db::Session& s = t.session();
        db::registerDatabase("Data_Base", s);
        bankslips::RegistraBancos();
        database::Fixture f(s);
        database::FixtureBoleto b(f);
        s.startTransaction();
        b.cenario();
        s.execute("UPDATE KORVA_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO ="
                  " 'Multa de <valor multa>. Mora de <percentual mora diaria> ao dia. NF <numero nota>.'");
        for (int i = 1; i <= kTitulos; ++i) {
            b.nota(1000 + i, 5000 + i, 1, 40);
            b.titulo(2000 + i, {{"NUMERO_TITULO", std::to_string(5000 + i) + "/1"}}).relaciona(2000 + i, 1000 + i);
            s.execute("INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, :N)", {{"N", db::Value(1000 + i)}});
        }
        s.commit();
        tela.reset(ui::createForm<bankslips::screen::TF_eDocImpressaoBoleto>(&ui::application()));
        tela->AbreConsultaBoletos(bankslips::screen::VarianteBoleto::Laser, bankslips::screen::Criterio::Notas, 0,
                                  kDataBase);
        texto = tela->Q_Impressao_Boleto_Laser.SQL().Text();
        agencia = tela->Q_AgenciaBoleto.SQL().Text();
        observacao = tela->Q_Observacao_Banco.SQL().Text();
    }
    database::TestDatabase t;
    ui::Freed<bankslips::screen::TF_eDocImpressaoBoleto> tela;
    std::string texto, agencia, observacao;
};

// The note's number the observation's "<numero nota>" asks for, as the fill reads it.
const char* const kNumeroNota =
    "SELECT /*PRG# 9070*/ N.NOTA_SAIDA FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
    "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
    " WHERE R.SEQUENCIAL_TITULO_RECEBER = :SEQUENCIAL_TITULO_RECEBER\n"
    " ORDER BY N.SEQUENCIAL_NOTA_SAIDA";

Banco& banco() {
    static Banco b;
    return b;
}

// Every row of a statement stepped, every column read as text.
std::size_t le(db::Statement& q) {
    std::size_t bytes = 0;
    while (q.next())
        for (int c = 0; c < q.columnCount(); ++c) bytes += q.text(c).size();
    return bytes;
}

// The query, and for each of its titles the statements a slip's fill must run whatever writes it:
// the title's agency, the account's observation and the note number its placeholder asks for; every
// row stepped, every column read as text.
[[gnu::noinline]] std::size_t consulta(Banco& b) {
    db::Session& s = b.t.session();
    auto q = s.prepare(b.texto);
    q.bind("DATA_BASE", db::Value::dateTime(kDataBase)).bind("OPCAO_VALOR", db::Value(0));
    const int titulo = q.columnIndex("SEQUENCIAL_TITULO_RECEBER"), banco = q.columnIndex("CODIGO_BANCO"),
              correspondente = q.columnIndex("BANCO_CORRESPONDENTE"), conta = q.columnIndex("SEQ_CONTA_CORRENTE_DEFAULT"),
              contaCorrespondente = q.columnIndex("SEQ_CONTA_CORRESPONDENTE");
    std::size_t bytes = 0;
    while (q.next()) {
        for (int c = 0; c < q.columnCount(); ++c) bytes += q.text(c).size();
        auto agencia = s.prepare(b.agencia);
        agencia.bind("SEQUENCIAL_CONTA_CORRENTE", q.value(conta)).bind("SEQ_CONTA_CORRESPONDENTE", q.value(contaCorrespondente));
        bytes += le(agencia);
        auto observacao = s.prepare(b.observacao);
        observacao.bind("BANCO", q.isNull(correspondente) ? q.value(banco) : q.value(correspondente))
            .bind("SEQUENCIAL_CONTA_CORRENTE", q.value(conta));
        bytes += le(observacao);
        auto nota = s.prepare(kNumeroNota);
        nota.bind("SEQUENCIAL_TITULO_RECEBER", q.value(titulo));
        bytes += le(nota);
    }
    return bytes;
}

// The screen: the query opened, each title prepared and filled.
[[gnu::noinline]] std::size_t tela(Banco& b) {
    auto& f = *b.tela;
    f.AbreConsultaBoletos(bankslips::screen::VarianteBoleto::Laser, bankslips::screen::Criterio::Notas, 0, kDataBase);
    f.AbreParametrosDaExecucao();
    std::size_t n = 0;
    for (; !f.Q_Impressao_Boleto_Laser.Eof(); f.Q_Impressao_Boleto_Laser.Next()) {
        f.PreparaTitulo();
        f.NumeroBoletoTitulo = "12345678";
        n += f.PreencheBoleto(0).Linhas[0].size();
    }
    return n;
}

void BM_ConsultaBoletos(benchmark::State& st) {
    Banco& b = banco();
    for (auto _ : st) benchmark::DoNotOptimize(consulta(b));
}
BENCHMARK(BM_ConsultaBoletos)->Unit(benchmark::kMillisecond);

void BM_PreenchimentoBoletos(benchmark::State& st) {
    Banco& b = banco();
    for (auto _ : st) benchmark::DoNotOptimize(tela(b));
}
BENCHMARK(BM_PreenchimentoBoletos)->Unit(benchmark::kMillisecond);

// Both in turn within each iteration, so that a busy machine slows them alike. The time is the
// screen's part alone; the counter "razao" is its time over the query's in the same iterations, which
// scripts/bench prints against BM_ConsultaBoletos (bench/pairs.tsv).
void BM_PreenchimentoSobreConsulta(benchmark::State& st) {
    Banco& b = banco();
    double consultaSo = 0, telaSo = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(consulta(b));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(tela(b));
        auto t2 = std::chrono::steady_clock::now();
        const double parteTela = std::chrono::duration<double>(t2 - t1).count();
        consultaSo += std::chrono::duration<double>(t1 - t0).count();
        telaSo += parteTela;
        st.SetIterationTime(parteTela);
    }
    st.counters["razao"] = consultaSo > 0 ? telaSo / consultaSo : 0;
}
BENCHMARK(BM_PreenchimentoSobreConsulta)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(zv_bench::iterations(5));

}  // namespace

BENCHMARK_MAIN();
