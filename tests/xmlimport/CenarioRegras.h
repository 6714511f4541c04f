#pragma once
// A mapping screen with the cell rules bound, over a catalogue of entry natures, tax codes and
// municipalities: the company in MT, the supplier 7 in GO. Rows are put in before the checks are on
// (as the load does); then Confere is set and a test writes the PARA cells as the user or the category
// mapping would.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "CenarioMapeamento.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "platform/ui/Dialogs.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "xmlimport/rules/RegrasCelula.h"

namespace xmlimport_teste {

inline const std::string kDentro =
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Dentro do "
    "Estado! Por favor, verifique!";
inline const std::string kFora =
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização Fora do "
    "Estado! Por favor, verifique!";
inline const std::string kExportacao =
    " está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para utilização em "
    "Exportação! Por favor, verifique!";

inline void catalogoFiscal(db::Session& s) {
    database::Fixture f(s);
    struct Natureza {
        int codigo;
        const char *tipo, *operacao, *ipi;
    };
    for (const Natureza& n : {Natureza{1102, "DE", "E", nullptr}, Natureza{1202, "DE", "E", nullptr},
                              Natureza{1352, "DE", "E", nullptr}, Natureza{1353, "DE", "E", nullptr},
                              Natureza{1403, "DE", "E", "03"}, Natureza{2101, "FE", "E", nullptr},
                              Natureza{2102, "FE", "E", nullptr}, Natureza{2352, "FE", "E", nullptr},
                              Natureza{2353, "FE", "E", nullptr}, Natureza{2403, "FE", "E", "03"},
                              Natureza{3101, "FE", "E", nullptr}, Natureza{3102, "FE", "E", nullptr},
                              Natureza{1949, "DE", "S", nullptr}, Natureza{5102, "DE", "S", nullptr}}) {
        db::Params p{{"CODIGO_NATUREZA_OPERACAO", n.codigo},
                     {"NOME", "NATUREZA " + std::to_string(n.codigo)},
                     {"TIPO_NATUREZA", n.tipo},
                     {"OPERACAO", n.operacao}};
        if (n.ipi) p.push_back({"CST_PADRAO_IPI", n.ipi});
        f.row("KORVA_MAT.NATUREZA_OPERACAO", p);
    }
    for (auto [cst, tipo] : {std::pair{"000", 1}, std::pair{"020", 1}, std::pair{"040", 2}, std::pair{"070", 1}})
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA",
              {{"CODIGO_SITUACAO_TRIBUTARIA", cst}, {"DESCRICAO", std::string("ICMS ") + cst},
               {"CODIGO_TIPO_TRIBUTACAO", tipo}});
    for (auto [cst, operacao, tipo] : {std::tuple{"00", "E", 1}, std::tuple{"03", "E", 2}, std::tuple{"50", "S", 1}})
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_IPI", {{"CODIGO_SITUACAO_IPI", cst}, {"DESCRICAO", std::string("IPI ") + cst},
                                                    {"OPERACAO", operacao}, {"CODIGO_TIPO_TRIBUTACAO", tipo}});
    struct Pis {
        const char* cst;
        const char* operacao;
        int tipo;
        db::Value pisNc, pisC, cofNc, cofC;
    };
    for (const Pis& p : {Pis{"50", "E", 1, 1.65, 0.65, 7.6, 3.0}, Pis{"51", "E", 1, {}, 0.65, {}, 3.0},
                         Pis{"70", "E", 2, {}, {}, {}, {}}, Pis{"73", "E", 1, {}, {}, {}, {}},
                         Pis{"01", "S", 1, 1.65, 0.65, 7.6, 3.0}})
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", p.cst}, {"DESCRICAO", std::string("PIS ") + p.cst},
               {"OPERACAO", p.operacao}, {"CODIGO_TIPO_TRIBUTACAO", p.tipo}, {"ALIQ_PIS_NAO_CUMULATIVO", p.pisNc},
               {"ALIQ_PIS_CUMULATIVO", p.pisC}, {"ALIQ_COFINS_NAO_CUMULATIVO", p.cofNc},
               {"ALIQ_COFINS_CUMULATIVO", p.cofC}});
    // Municipalities: by key, or (the IBGE code some documents carry) only by CODIGO.
    struct Cidade {
        int id;
        const char* nome;
        const char* uf;
        int codigo;
    };
    for (const Cidade& c : {Cidade{1, "SAO PAULO", "SP", 0}, Cidade{2, "BELO HORIZONTE", "MG", 0},
                            Cidade{3, "BUENOS AIRES", "EX", 0}, Cidade{4, "CAMPINAS", "SP", 3509502}})
        f.row("KORVA_FIN.CIDADE", {{"ID_CIDADE", c.id}, {"DESCRICAO", c.nome}, {"UF", c.uf},
                                   {"CODIGO", c.codigo ? db::Value(c.codigo) : db::Value()}});
}

// The shared look-up dialog, as the module's start creates it.
struct Pesquisa5 {
    Pesquisa5() : d(ui::createForm<shell::forms::TF_PesquisaGlobal5>(nullptr)) { shell::forms::F_PesquisaGlobal5 = d; }
    ~Pesquisa5() {
        shell::forms::F_PesquisaGlobal5 = nullptr;
        d->Free();
    }
    shell::forms::TF_PesquisaGlobal5* d;
};

// The codes of a look-up's first column, as the dialog lists them.
inline std::vector<std::string> primeiraColuna(ui::Form& d) {
    auto& q = static_cast<shell::forms::TF_PesquisaGlobal5&>(d).Query;
    std::vector<std::string> v;
    for (q.First(); !q.Eof(); q.Next()) v.push_back(q.Fields(0).AsString());
    return v;
}

struct CenarioRegras : Cenario {
    // especie: "NFE" or "CTE".
    // pedidos: the purchase orders' part registered too, before the screen is made (it adds the
    // order controls and the cost split).
    CenarioRegras(Perfil p, const std::string& especie = "NFE", bool pedidos = false) : perfil(p) {
        // The cell rules alone (and the orders when asked): the rows are put in by hand, which the
        // material part of the whole area would refresh from the register.
        xmlimport::rules::RegistraRegras();
        if (pedidos) xmlimport::orders::RegistraPedidos();
        catalogoFiscal(s());
        // The cell rules need the kind and the company only, which a first-generation screen driven
        // without its acquisition dialog reads from the context.
        if (!DadosPerfil(p).geracaoAtual) {
            ctx.especieDocumento = especie;
            ctx.codEmpresa = data::Variant(1.0);
        }
        tela = cria(p);
        tela->nEspecie = especie;
        tela->CodigoEmpresa = 1;
        tela->CNPJEmitente = kCnpjFornecedor;
        tela->codigo_fornecedor = 7;
        tela->codFornec = 7;
        tela->UF = "GO";
        tela->UfDestinatario = "MT";
        if (!t().Active()) t().Open();
    }
    data::MemTable& t() { return *tela->RxMemoryData; }
    data::Field& f(const char* campo) { return t().FieldByName(campo); }
    // A row as the load leaves it (no checks yet); the checks are on afterwards.
    void linha(const std::string& cfopDe, const db::Params& outros = {}) {
        const bool antes = tela->Confere;
        tela->Confere = false;
        t().Append();
        f("CfopDe").SetAsString(cfopDe);
        for (const auto& [campo, valor] : outros) {
            data::Field& c = f(campo.c_str());
            if (valor.isNull()) c.Clear();
            else if (c.DataType() == data::FieldType::Float) c.SetAsFloat(valor.asDouble());  // "1.65"
            else c.SetAsString(valor.asString());
        }
        t().Post();
        tela->Confere = antes;
    }
    void confere() { tela->Confere = true; }
    // Writes a cell of the current row as the grid would (its checks run); the row stays in edit.
    void poe(const char* campo, const std::string& valor) {
        if (t().State() != data::DataSetState::Edit) t().Edit();
        f(campo).SetAsString(valor);
    }
    bool v3n() const { return perfil == Perfil::V3N; }

    Perfil perfil;
    ui::Freed<TF_Mapeamento> tela;
};

// Writes a cell and expects the screen's refusal of `texto`: raised by V3N, else a dialog of that kind
// (and caption, when given) followed by a silent abort. The field keeps its value.
inline void esperaRecusa(CenarioRegras& c, const char* campo, const std::string& valor, const std::string& texto,
                         ui::DialogKind kind, const std::string& caption = "") {
    const std::string antes = c.f(campo).AsString();
    if (c.v3n()) {
        try {
            c.poe(campo, valor);
            ADD_FAILURE() << valor << " was taken";
        } catch (const ui::EAbort&) {
            ADD_FAILURE() << "silent abort instead of " << texto;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), texto);
        }
    } else {
        c.agente.expectMessage(kind, texto, {ui::mrOk}, ui::mrOk, caption);
        EXPECT_THROW(c.poe(campo, valor), ui::EAbort);
    }
    EXPECT_EQ(c.f(campo).AsString(), antes);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.pending());
}

}  // namespace xmlimport_teste
