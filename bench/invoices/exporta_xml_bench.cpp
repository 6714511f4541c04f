// The XML export of the list: 5,000 stored documents of about 20 KB each written into the folder tree
// by the dialog, against writing the same bytes into the same tree with plain file writes in the same
// run. The counter "razao" is the dialog's time over the plain writes'.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/Iterations.h"
#include "database/TestDatabase.h"
#include "database/demo/DemoData.h"
#include "invoices/U_Nota_Entrada_ExportarXml.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/data/FormatSettings.h"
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
    std::vector<std::pair<fs::path, std::string>> arquivos;  // what the export writes, for the plain writes
    double dia = 0;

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
            const std::string mes = data::FormatDateTime("yyyy-mm", data::DateTime{entrada});
            arquivos.emplace_back(pasta / "plano" / kCnpj / mes / ("NF" + k + ".xml"), x);
        }
        s.commit();
        lista = ui::createForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        lista->Show();
    }
    ~Base() {
        if (lista) lista->Free();
        db::unregisterDatabase("Data_Base");
        fs::remove_all(pasta);
    }
};

std::unique_ptr<Base> base;

Base& prepara() {
    if (!base) {
        ui::application().SetOnException([](ui::Component*, const std::exception& e) { throw std::runtime_error(e.what()); });
        base = std::make_unique<Base>();
    }
    return *base;
}

double exportaPeloDialogo(Base& b) {
    fs::remove_all(b.pasta / "base");
    fs::create_directories(b.pasta / "base");
    ui::ScriptedAgent agente;
    auto* d = ui::createForm<invoices::TF_Nota_Entrada_ExportarXml>(b.lista);
    d->EmpresaLista = database::kDemoCompany;
    d->DataInicialEd->SetDate(b.dia - 1);
    d->DataFinalEd->SetDate(b.dia + 400);
    d->AtualizaDados();
    d->Show();
    if (d->Q_Nota_Entrada.RecordCount() != kDocumentos) throw std::runtime_error("documentos fora do período");
    d->b_SelecionarTodosClick(nullptr);
    agente.expectMessage(ui::mtConfirmation, "Deseja exportar o arquivo XML das Notas selecionadas?", {ui::mrYes, ui::mrNo}, ui::mrYes)
        .expectMessage(ui::mtInformation, "Arquivos exportados com sucesso no caminho \"" + (b.pasta / "base").string() + "\"!",
                       {ui::mrOk}, ui::mrOk, "Informação");
    const auto inicio = std::chrono::steady_clock::now();
    ui::user::press(*d, "B_Grava");
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    if (!agente.done()) throw std::runtime_error("a exportação não terminou");
    d->Free();
    return s;
}

double escreveDireto(Base& b) {
    fs::remove_all(b.pasta / "plano");
    const auto inicio = std::chrono::steady_clock::now();
    for (const auto& [arquivo, texto] : b.arquivos) {
        if (!fs::exists(arquivo.parent_path())) fs::create_directories(arquivo.parent_path());
        if (fs::exists(arquivo)) continue;
        std::ofstream out(arquivo, std::ios::binary);
        out.write(texto.data(), std::streamsize(texto.size()));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

void BM_ExportaXml(benchmark::State& state) {
    Base& b = prepara();
    double dialogo = 0, direto = 0;
    for (auto _ : state) {
        const double t1 = exportaPeloDialogo(b);
        const double t2 = escreveDireto(b);
        dialogo += t1;
        direto += t2;
        state.SetIterationTime(t1);
    }
    state.counters["razao"] = direto > 0 ? dialogo / direto : 0;
    state.counters["documentos"] = kDocumentos;
}
BENCHMARK(BM_ExportaXml)->UseManualTime()->Iterations(zv_bench::iterations(3))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    base.reset();  // the list closes while the routines it calls on destroy are still there
    benchmark::Shutdown();
}
