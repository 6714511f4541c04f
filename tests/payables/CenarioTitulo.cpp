/*
 * Stocks a fresh database with companies, currencies, species and a supplier, then drives the
 * payable-title forms over it the way a clerk would. The constructor sets the clock, the session
 * and the error handler before it adds rows, and the destructor undoes the global parts. Tests
 * store titles with titulo(), open one with abre() and work on it inside naTela(), while
 * novoNaTela() needs no earlier abre(). The helpers that touch a form reach it through the shared
 * pointer browse, so it must be set before detalhe() or q() is used.
 */
#include "CenarioTitulo.h"

#include <cmath>

#include "payables/TituloPagarNota.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"

namespace payables_teste {

// The serial counts days, so fractions are times of day: hoje() + 14.0 / 24 is 14:00, and hoje() +
// 10 is 20/03/2025.
double hoje() { return data::EncodeDate(2025, 3, 10).serial; }

// Holds a single posted invoice row of company 1. CODIGO_CLIENTE is defined but gets no value, so
// the invoice has a supplier and no client.
CabecalhoFalso::CabecalhoFalso(double sequencial, double fornecedor, double valor, double numero) {
    nota.AddFieldDef("SEQUENCIAL_NOTA_ENTRADA", data::FieldType::Float);
    nota.AddFieldDef("CODIGO_EMPRESA", data::FieldType::Float);
    nota.AddFieldDef("CODIGO_FORNECEDOR", data::FieldType::Float);
    nota.AddFieldDef("CODIGO_CLIENTE", data::FieldType::Float);
    nota.AddFieldDef("VALOR_TOTAL", data::FieldType::Float);
    nota.AddFieldDef("NOTA_ENTRADA", data::FieldType::Float);
    nota.AddFieldDef("SEQUENCIAL_CATEGORIA_ENTRADA", data::FieldType::Float);
    nota.AddFieldDef("ESPECIE", data::FieldType::String, 5);
    nota.CreateDataSet();
    nota.Append();
    nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(sequencial);
    nota.FieldByName("CODIGO_EMPRESA").SetAsFloat(1);
    nota.FieldByName("CODIGO_FORNECEDOR").SetAsFloat(fornecedor);
    nota.FieldByName("VALOR_TOTAL").SetAsFloat(valor);
    nota.FieldByName("NOTA_ENTRADA").SetAsFloat(numero);
    nota.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").SetAsFloat(1);
    nota.FieldByName("ESPECIE").SetAsString("NFE");
    nota.Post();
}

Cenario::Cenario() {
    relogio.setNow(hoje() + 14.0 / 24);
    // The lambda reads relogio at each call instead of keeping a fixed time, so a test that
    // advances the clock moves the session's time as well.
    s().setLocalClock([this] { return relogio.now(); });
    db::registerDatabase("Data_Base", s());
    s().setCompany(1);
    // The handler captures this, which is why the destructor has to clear it.
    ui::application().SetOnException([this](ui::Component*, const std::exception& e) {
        if (!dynamic_cast<const ui::EAbort*>(&e)) erros.push_back(e.what());
    });
    fixture.config({{"MOEDA_NACIONAL", 1}});
    for (int e : {1, 2, 3})
        fixture.row("KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", e}, {"RAZAO_SOCIAL", "EMPRESA " + std::to_string(e)}, {"CODIGO_INDICE", 1}});
    // Company 3 exists above but gets no row here, which makes it the one the user is not
    // permitted.
    for (int e : {1, 2}) fixture.row("KORVA.EMPRESA_USUARIO", {{"USUARIO", "KORVA"}, {"CODIGO_EMPRESA", e}});
    fixture.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 1}, {"DESCRICAO", "REAL"}, {"MASCARA", ",0.00"}, {"CIFRA", "R$"}});
    fixture.row("KORVA_FIN.INDICE", {{"CODIGO_INDICE", 2}, {"DESCRICAO", "DÓLAR"}, {"MASCARA", ",0.00"}, {"CIFRA", "US$"}});
    const char* especies[][2] = {{"DUP", "DUPLICATA"}, {"TIT", "TITULO"}, {"NP", "NOTA PROMISSORIA"}, {"BOL", "BOLETO"}};
    for (int i = 0; i < 4; ++i)
        fixture.row("KORVA_FIN.ESPECIE_TITULO",
                    {{"SEQUENCIAL_ESPECIE_TITULO", i + 1}, {"CODIGO_ESPECIE", especies[i][0]}, {"DESCRICAO", especies[i][1]}});
    // Species 4 (BOL) is left out on purpose of this list: it is in the catalogue but not granted
    // to the user.
    for (int i : {1, 2, 3}) fixture.row("KORVA_FIN.ESPECIE_TITULO_USUARIO", {{"ID_ESPECIE_TITULO", i}, {"USUARIO", "KORVA"}});
    fixture.row("KORVA_VEN.ENTIDADE", {{"ID_ENTIDADE", 10}, {"RAZAO_SOCIAL", "FRIGORIFICO BOI GORDO"}, {"ATIVA", 1}});
    fixture.row("KORVA_MAT.FORNECEDOR", {{"CODIGO_FORNECEDOR", 100},
                                         {"RAZAO_SOCIAL", "FRIGORIFICO BOI GORDO"},
                                         {"CGC", "11222333000181"},
                                         {"SITUACAO", "A"},
                                         {"TIPO_PESSOA", "J"},
                                         {"ID_ENTIDADE", 10}});
    fixture.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"ALTERA_TITULO_PAGAR", 0}, {"CODIGO_EMPRESA_LOCAL_TIT_PAGAR", 2}});
    fixture.row("KORVA_FIN.PARAMETROS", {{"CODIGO_EMPRESA", 2}, {"ALTERA_TITULO_PAGAR", 0}});
    fixture.row("KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 1}, {"USERNAME", "KORVA"}, {"VISUALIZAR_TITULO_PAGAR", 1}});
}

// The browse goes first, while the headers' registrations, the error handler and the database name
// it was opened under still stand.
Cenario::~Cenario() {
    if (browse) browse->Free();
    registroAtual.reset();
    registroPrimeira.reset();
    ui::application().SetOnException({});
    db::unregisterDatabase("Data_Base");
}

// Both headers share supplier 100 but differ in key, value and number (250 against 1234.5, for
// example), so a test can tell which generation a default came from.
void Cenario::abreCabecalhos(bool comAtual, bool comPrimeira) {
    if (comPrimeira) {
        primeira = std::make_unique<CabecalhoFalso>(700, 100, 250, 5544);
        registroPrimeira = std::make_unique<payables::RegistroCabecalhoNotaAberta>(payables::GeracaoCabecalho::PrimeiraGeracao, *primeira);
    }
    if (comAtual) {
        atual = std::make_unique<CabecalhoFalso>(900, 100, 1234.5, 778899);
        registroAtual = std::make_unique<payables::RegistroCabecalhoNotaAberta>(payables::GeracaoCabecalho::Atual, *atual);
    }
}

double Cenario::titulo(const db::Params& colunas) {
    // The first title gets key 5001 and number "T-5001", the next 5002, so keys never repeat
    // within a scenario.
    const double chave = 5000 + ++proximo_;
    db::Params p = {{"SEQUENCIAL_TITULO_PAGAR", chave},
                    {"CODIGO_EMPRESA", 1},
                    {"CODIGO_EMPRESA_LOCAL", 1},
                    {"CODIGO_FORNECEDOR", 100},
                    {"SEQUENCIAL_ESPECIE_TITULO", 1},
                    {"CODIGO_INDICE", 1},
                    {"NUMERO_TITULO", "T-" + std::to_string(int(chave))},
                    {"VALOR", 100.0},
                    {"ORIGEM", "D"},
                    {"USUARIO_CRIACAO", "KORVA"},
                    {"DATA_EMISSAO", db::Value::dateTime(hoje())},
                    {"DATA_VENCIMENTO_ORIGINAL", db::Value::dateTime(hoje() + 10)},
                    {"DATA_VENCIMENTO", db::Value::dateTime(hoje() + 10)},
                    {"TIPO_DESCONTO", "P"},
                    {"MODALIDADE_PAGAMENTO", "00"}};
    // A given column replaces the default of the same name or is appended when there is none:
    // VALOR 1000 takes the place of 100, while DESPESAS 20 is added.
    for (const auto& c : colunas) {
        bool trocado = false;
        for (auto& d : p)
            if (d.name == c.name) {
                d.value = c.value;
                trocado = true;
            }
        if (!trocado) p.push_back(c);
    }
    // A title without payment modalities keeps its whole value in the portfolio, as its detail form
    // stores it.
    bool comCarteira = false;
    // Read only after the overrides are merged, so a title given VALOR 1000 gets VALOR_CARTEIRA
    // 1000 too; a VALOR_CARTEIRA from the caller is kept.
    db::Value valor;
    for (const auto& d : p) {
        if (d.name == "VALOR_CARTEIRA") comCarteira = true;
        if (d.name == "VALOR") valor = d.value;
    }
    if (!comCarteira) p.push_back({"VALOR_CARTEIRA", valor});
    fixture.row("KORVA_FIN.TITULO_PAGAR", p);
    return chave;
}

// Frees the previous browse, so references taken earlier from detalhe() or q() must not be used
// after this call.
payables::TF_Titulo_Pagar* Cenario::abre(double chave) {
    if (browse) browse->Free();
    browse = payables::F_Titulo_Pagar = ui::createForm<payables::TF_Titulo_Pagar>(&ui::application());
    browse->AbreNaChave(chave);
    return browse;
}

// Key 1 matches no title made by titulo(), whose keys start at 5001. The row is left in insert
// state, due on 30/03/2025, for the test to save.
void Cenario::novo() {
    abre(1);
    q().Insert();
    q().FieldByName("CODIGO_FORNECEDOR").SetAsFloat(100);
    q().FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetAsString("FRIGORIFICO BOI GORDO");
    q().FieldByName("NUMERO_TITULO").SetAsString("NF-1");
    q().FieldByName("VALOR").SetAsFloat(300);
    q().FieldByName("DATA_VENCIMENTO_ORIGINAL").SetValue(data::Variant(data::DateTime{hoje() + 20}));
    q().FieldByName("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{hoje() + 20}));
}

// The callback is queued before the press because the form is shown, used and closed within that
// press; turno can therefore be held by reference. Needs a browse from abre().
void Cenario::naTela(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& turno) {
    agente.expectForm("TF_Titulo_Pagar_Detalhe", [this, &turno](ui::Form& f) {
        turno(detalhe());
        // Only an edit or insert still pending is cancelled; what the turn already saved stays in
        // the database.
        if (q().State() != data::DataSetState::Browse) q().Cancel();
        f.Close();
    });
    ui::user::press(*browse, "B_Altera");
}

void Cenario::preencheNovo(data::DataSet& t) {
    t.FieldByName("CODIGO_FORNECEDOR").SetAsFloat(100);
    t.FieldByName("RAZAO_SOCIAL_FORNECEDOR").SetAsString("FRIGORIFICO BOI GORDO");
    t.FieldByName("NUMERO_TITULO").SetAsString("NF-1");
    t.FieldByName("VALOR").SetAsFloat(300);
    t.FieldByName("DATA_VENCIMENTO_ORIGINAL").SetValue(data::Variant(data::DateTime{hoje() + 20}));
    t.FieldByName("DATA_VENCIMENTO").SetValue(data::Variant(data::DateTime{hoje() + 20}));
}

void Cenario::novoNaTela(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& turno) { novoNaTela(turno, preencheNovo); }

void Cenario::novoNaTela(const std::function<void(payables::TF_Titulo_Pagar_Detalhe&)>& turno,
                         const std::function<void(data::DataSet&)>& preenche) {
    if (browse) browse->Free();
    browse = nullptr;
    agente.expectForm("TF_Titulo_Pagar_Detalhe", [this, &turno](ui::Form& f) {
        // This browse comes from AdicionaTituloNota through the global pointer. It is only
        // borrowed so that detalhe() and q() work during the turn, and is set back to null so that
        // neither abre() nor the destructor frees it.
        browse = payables::F_Titulo_Pagar;
        turno(detalhe());
        if (q().State() != data::DataSetState::Browse) q().Cancel();
        f.Close();
        browse = nullptr;
    });
    payables::AdicionaTituloNota(false, preenche);
    browse = nullptr;
}

void Cenario::digita(const std::string& campo, const std::string& texto) {
    ui::user::type(detalhe(), campo, texto);
    ui::user::key(detalhe(), "Tab");
}

// Reads the stored row through the session, not the form's dataset, so unsaved changes do not
// show. The column name is joined into the SQL because only values, such as the key, can be bound.
std::string Cenario::coluna(double chave, const std::string& c) {
    return s().scalar("SELECT " + c + " FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :K", {{"K", chave}}).asString();
}

}  // namespace payables_teste
