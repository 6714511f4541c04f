// The XML export of the list: 5,000 stored documents of about 20 KB each, read by the dialog's query,
// ticked and written into the folder tree by the dialog (BM_ExportaXml), against the same statement
// with the same values stepped straight on SQLite, each row's XML written with plain file writes into
// the same tree and the one sync of the file system at the end of the run that the dialog makes
// before it reports success (BM_ExportaXmlCru): their ratio is what the dialog adds (bench/pairs.tsv).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "bench/invoices/RawBind.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "invoices/list/U_Nota_Entrada_ExportarXml.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Rewrite.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedAgent.h"

namespace fs = std::filesystem;

namespace {

const int kDocumentos = zv_bench::size(5000, 40);  // the smoke run's over two months
constexpr std::size_t kTamanho = 20 * 1024;
constexpr const char* kCnpj = "11222333000181";

std::string chave(long long n) {
    std::string numero = std::to_string(n);
    return "3524011234567800019555001" + std::string(19 - numero.size(), '0') + numero;
}

std::string documento(const std::string& k) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\"><NFe><infNFe Id=\"NFe" + k + "\">";
    for (int i = 0; x.size() < kTamanho - 40; ++i)
        x += "<det nItem=\"" + std::to_string(i) + "\"><prod><xProd>PRODUTO " + std::to_string(i) + "</xProd></prod></det>";
    return x + "</infNFe></NFe></nfeProc>";
}

struct Base {
    fs::path pasta;
    database::TestDatabase t;
    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    double dia = 0;
    // The dialog's statement as SQLite runs it, with the values the dialog binds, and per row of its
    // result the file the export writes it to, for the plain writes.
    std::string texto;
    std::vector<db::Value> valores;
    int colunaXml = -1;
    std::vector<fs::path> arquivos;

    Base() {
        std::string modelo = (fs::temp_directory_path() / "zv-bench-exporta-XXXXXX").string();
        pasta = ::mkdtemp(modelo.data());
        db::registerDatabase("Data_Base", t.session());
        database::loadDemoData(t.session());
        t.session().setCompany(database::kDemoCompany);
        auto& s = t.session();
        s.execute("UPDATE KORVA_FIS.EMPRESA SET CGC = :C WHERE CODIGO_EMPRESA = :E", {{"C", kCnpj}, {"E", database::kDemoCompany}});
        s.execute("DELETE FROM KORVA_FIS.PARAMETRO_LIVROS WHERE CODIGO_EMPRESA = :E", {{"E", database::kDemoCompany}});
        s.execute("INSERT INTO KORVA_FIS.PARAMETRO_LIVROS (CODIGO_EMPRESA, CAMINHO_BASE) VALUES (:E, :B)",
                  {{"E", database::kDemoCompany}, {"B", (pasta / "base").string()}});
        dia = 36892;  // 2001-01-01: a year of its own, whatever the demo data and today hold
        s.startTransaction();
        for (int i = 1; i <= kDocumentos; ++i) {
            const long long seq = 200000 + i;
            const std::string k = chave(seq);
            const double entrada = dia + i % 365;
            s.execute("INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_FORNECEDOR, CODIGO_EMPRESA,"
                      " NOTA_ENTRADA, SERIE, ESPECIE, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL, ORIGEM, SITUACAO,"
                      " SEQUENCIAL_CATEGORIA_ENTRADA, CHAVE_ACESSO_NFE) VALUES (:S, 101, :E, :N, '1', 'NFE', :D, :D, 100,"
                      " 'M', 'F', 1, :K)",
                      {{"S", seq}, {"E", database::kDemoCompany}, {"N", 700000 + i}, {"D", db::Value::dateTime(entrada)}, {"K", k}});
            const std::string x = documento(k);
            s.execute("INSERT INTO KORVA_FIS.MDE_XMLNFE (ID_MDE_XMLNFE, CHAVE, ARQUIVO_XML) VALUES (:I, :K, :X)",
                      {{"I", 500000 + i}, {"K", k}, {"X", x}});
        }
        s.commit();
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        lista->Show();
        mesmaConsulta();
    }

    // The text and values the dialog's query opens with, and the rows it reads, in its order.
    void mesmaConsulta() {
        auto* d = abreDialogo();
        d->AtualizaDados();
        data::Query& q = d->Q_Nota_Entrada;
        auto r = db::sql::rewrite(q.SQL().Text());
        texto = r->text;
        for (const std::string& nome : r->params) {
            const data::Param& p = q.ParamByName(nome);
            valores.push_back(data::ToDbValue(p.Value(), p.DataType));
        }
        for (q.First(); !q.Eof(); q.Next()) {
            const std::string mes = data::FormatDateTime("yyyy-mm", q.FieldByName("DATA_ENTRADA").AsDateTime());
            arquivos.push_back(pasta / "plano" / kCnpj / mes / ("NF" + q.FieldByName("CHAVE").AsString() + ".xml"));
        }
        d->Free();
        sqlite3_stmt* st = prepara();
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (std::string(sqlite3_column_name(st, c)) == "DOWNLOAD") colunaXml = c;
        sqlite3_finalize(st);
        if (colunaXml < 0 || arquivos.size() != std::size_t(kDocumentos)) throw std::runtime_error("consulta do diálogo inesperada");
    }

    invoices::TF_Nota_Entrada_ExportarXml* abreDialogo() {
        auto* d = ui::createForm<invoices::TF_Nota_Entrada_ExportarXml>(lista);
        d->EmpresaLista = database::kDemoCompany;
        d->DataInicialEd->SetDate(dia - 1);
        d->DataFinalEd->SetDate(dia + 400);
        return d;
    }

    sqlite3_stmt* prepara() {
        sqlite3* h = t.session().handle();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, texto.c_str(), int(texto.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        for (std::size_t i = 0; i < valores.size(); ++i) bindRaw(st, int(i + 1), valores[i]);
        return st;
    }
    ~Base() {
        if (lista) lista->Free();
        db::unregisterDatabase("Data_Base");
        fs::remove_all(pasta);
    }
};

std::unique_ptr<Base> base;

// What a run left in its tree, counted after its time is taken: both sides write every document.
void confereArquivos(const fs::path& raiz) {
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) n += e.is_regular_file();
    if (n != std::size_t(kDocumentos)) throw std::runtime_error("arquivos escritos: " + std::to_string(n));
}

Base& prepara() {
    if (!base) {
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        base = std::make_unique<Base>();
    }
    return *base;
}

// The dialog as a user runs it: opened on the period (its query read), every row ticked, exported.
double exportaPeloDialogo(Base& b) {
    fs::remove_all(b.pasta / "base");
    fs::create_directories(b.pasta / "base");
    ui::ScriptedAgent agente;
    auto* d = b.abreDialogo();
    agente.expectMessage(ui::mtConfirmation, "Deseja exportar o arquivo XML das Notas selecionadas?", {ui::mrYes, ui::mrNo}, ui::mrYes)
        .expectMessage(ui::mtInformation, "Arquivos exportados com sucesso no caminho \"" + (b.pasta / "base").string() + "\"!",
                       {ui::mrOk}, ui::mrOk, "Informação");
    const auto inicio = std::chrono::steady_clock::now();
    d->AtualizaDados();
    d->Show();
    d->b_SelecionarTodosClick(nullptr);
    ui::user::press(*d, "B_Grava");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    if (d->Q_Nota_Entrada.RecordCount() != kDocumentos) throw std::runtime_error("documentos fora do período");
    if (!agente.done()) throw std::runtime_error("a exportação não terminou");
    d->Free();
    confereArquivos(b.pasta / "base");
    return s;
}

// The floor: the same statement stepped straight, every column of every row read, each row's XML
// written with plain file writes into the same tree, and the tree synced once.
double exportaCru(Base& b) {
    fs::remove_all(b.pasta / "plano");
    const auto inicio = std::chrono::steady_clock::now();
    sqlite3_stmt* st = b.prepara();
    const int colunas = sqlite3_column_count(st);
    std::size_t linha = 0;
    long long lidos = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < colunas; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: lidos += sqlite3_column_int64(st, c) != 0; break;
                case SQLITE_FLOAT: lidos += sqlite3_column_double(st, c) != 0; break;
                case SQLITE_TEXT: lidos += sqlite3_column_bytes(st, c); break;
                default: break;
            }
        }
        const fs::path& arquivo = b.arquivos.at(linha++);
        if (!fs::exists(arquivo.parent_path())) fs::create_directories(arquivo.parent_path());
        if (fs::exists(arquivo)) continue;
        const char* xml = reinterpret_cast<const char*>(sqlite3_column_text(st, b.colunaXml));
        std::ofstream out(arquivo, std::ios::binary);
        out.write(xml, std::streamsize(sqlite3_column_bytes(st, b.colunaXml)));
    }
    sqlite3_finalize(st);
    const int pasta = ::open((b.pasta / "plano").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta < 0 || ::syncfs(pasta) != 0) throw std::runtime_error("sync da árvore");
    ::close(pasta);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    benchmark::DoNotOptimize(lidos);
    if (linha != b.arquivos.size()) throw std::runtime_error("linhas fora do período");
    confereArquivos(b.pasta / "plano");
    return s;
}

void BM_ExportaXml(benchmark::State& state) {
    Base& b = prepara();
    for (auto _ : state) state.SetIterationTime(exportaPeloDialogo(b));
    state.counters["documentos"] = kDocumentos;
}
BENCHMARK(BM_ExportaXml)->UseManualTime()->Iterations(zv_bench::iterations(3))->Unit(benchmark::kMillisecond);

void BM_ExportaXmlCru(benchmark::State& state) {
    Base& b = prepara();
    for (auto _ : state) state.SetIterationTime(exportaCru(b));
    state.counters["documentos"] = kDocumentos;
}
BENCHMARK(BM_ExportaXmlCru)->UseManualTime()->Iterations(zv_bench::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    base.reset();  // the list closes while the routines it calls on destroy are still there
    benchmark::Shutdown();
}
