#pragma once
// A mapping screen whose category builds its rows: the whole area registered, the fiscal catalogue of
// the cell rules, the company in MT and the supplier 7 in GO with materials, a second category, and
// supplier documents with the items, components and tax groups a test writes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CenarioPedidos.h"
#include "CenarioRegras.h"
#include "DocumentosTeste.h"
#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/category/Categoria.h"

namespace xmlimport_teste {

// The CT-e with the company as its sender, who pays its freight (toma 0): the first generation's
// acquisition dialog takes no CT-e whose freight another party pays.
inline std::string pagoPelaEmpresa(std::string cte) {
    const std::string rem = "<rem><CNPJ>10000000000101</CNPJ></rem>";
    if (const std::size_t i = cte.find(rem); i != std::string::npos)
        cte.replace(i, rem.size(), std::string("<rem><CNPJ>") + kCnpjEmpresa + "</CNPJ></rem>");
    return cte;
}

struct CenarioCategoria : Cenario {
    CenarioCategoria() {
        xmlimport::RegistraArea();
        catalogoFiscal(s());
        database::Fixture f(s());
        // A target PIS/COFINS code whose default rates are 0.
        f.row("KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS",
              {{"CODIGO_SITUACAO_PIS_COFINS", "98"}, {"DESCRICAO", "PIS 98"}, {"OPERACAO", "E"},
               {"CODIGO_TIPO_TRIBUTACAO", 1}, {"ALIQ_PIS_NAO_CUMULATIVO", 0}, {"ALIQ_COFINS_NAO_CUMULATIVO", 0}});
        database::FixtureImportacao(f)
            .material(10, "PARAFUSO", "UN", {{"ID_CLASSIFICACAO_FISCAL", 1}})
            .material(11, "PORCA", "UN", {{"ID_CLASSIFICACAO_FISCAL", 2}})
            .material(12, "ARRUELA", "UN", {{"ID_CLASSIFICACAO_FISCAL", 1}})
            .material(20, "SERVICO DE FRETE", "UN", {{"ID_CLASSIFICACAO_FISCAL", 5}})
            .categoria(4, "OUTRA CATEGORIA", {{"SERVICOS", 1}});
        for (int m : {10, 11, 12, 20})
            f.row("KORVA_MAT.CONVERSAO_UNIDADE", {{"CODIGO_MATERIAL", m}, {"UNIDADE_MEDIDA_CONVERSAO", "UN"}, {"FATOR_CONVERSAO", 1}});
    }

    // The supplier's product learned for a material, as the save stores it.
    void produto(const std::string& codigo, int material) {
        database::Fixture(s()).row("KORVA_MAT.MATERIAL_FORNECEDOR", {{"CODIGO_MATERIAL", material},
                                                                     {"CODIGO_FORNECEDOR", 7},
                                                                     {"CODIGO_MATERIAL_FORNECEDOR", codigo}});
    }
    void parCfop(int de, int para, int categoria = 3) {
        database::Fixture(s()).row("KORVA_MAT.DEPARA_NATUREZA_OPERACAO",
                                   {{"ID_DEPARA_NATUREZA_OPERACAO", ++ids}, {"CODIGO_NATUREZA_OPERACAO_DE", de},
                                    {"CODIGO_NATUREZA_OPERACAO_PARA", para}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    }
    void parIcms(const std::string& de, const std::string& para, int categoria = 3) {
        database::Fixture(s()).row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA",
                                   {{"ID_DEPARA_SITUACAO_TRIBUTARIA", ++ids}, {"CODIGO_ST_DE", de},
                                    {"CODIGO_ST_PARA", para}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    }
    void parIpi(const std::string& de, const std::string& para, int categoria = 3) {
        database::Fixture(s()).row("KORVA_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI",
                                   {{"ID_DEPARA_SITUACAO_TRIBUTARIA_IPI", ++ids}, {"CODIGO_SITUACAO_IPI_DE", de},
                                    {"CODIGO_SITUACAO_IPI_PARA", para}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    }
    void parPis(const std::string& de, const std::string& para, int categoria = 3) {
        database::Fixture(s()).row("KORVA_MAT.DEPARA_ST_PIS_COFINS",
                                   {{"ID_DEPARA_ST_PIS_COFINS", ++ids}, {"CODIGO_ST_PIS_COFINS_DE", de},
                                    {"CODIGO_ST_PIS_COFINS_PARA", para}, {"SEQUENCIAL_CATEGORIA_ENTRADA", categoria}});
    }
    void parametroCte(const std::string& descricao, int material, const db::Params& outros = {}) {
        db::Params p{{"ID_PARAMETRO_IMPORT_XML_CTE", ++ids}, {"SEQUENCIAL_CATEGORIA_ENTRADA", 3},
                     {"MATERIAL_DESCRICAO_DE", descricao}, {"CODIGO_MATERIAL", material}, {"UNIDADE_MEDIDA", "UN"}};
        p.insert(p.end(), outros.begin(), outros.end());
        database::Fixture(s()).row("KORVA_MAT.PARAMETRO_IMPORT_XML_CTE", p);
    }

    // The document taken as the clerk of company 1 takes it (ImportaDocumento: the acquisition dialog
    // of the profile's generation, the NF-e's key typed or the CT-e's file named, "Importar"), and on
    // the screen it shows the clerk types the entry date (none when empty); `turno` is his turn on it
    // from there. A CT-e taken on the first generation is one whose freight the company pays, as that
    // dialog asks. `aoMostrar` scripts the boxes the screen shows as it opens.
    void naTela(Perfil p, const std::string& xml, const std::function<void(TF_Mapeamento&)>& turno,
                const std::string& especie = "NFE", const std::string& entrada = "09/12/2025",
                const std::function<void()>& aoMostrar = {}) {
        const bool cte = especie == "CTE";
        ImportaDocumento(
            *this, documentos, p, cte && !DadosPerfil(p).geracaoAtual ? pagoPelaEmpresa(xml) : xml,
            [&](TF_Mapeamento& f) {
                if (!entrada.empty()) ui::user::type(f, "edt_Data", entrada);
                EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
                turno(f);
            },
            cte, nullptr, aoMostrar);
    }

    // A screen with the document bound and loaded as its callers leave it, the entry date set, the
    // fields its callers set written by the test. The road of a person is naTela(); this one is left
    // for what no road reaches: the current NF-e 3.10 screen's automatic mode, which it decides as it
    // shows, before a date can be typed, and a screen shown again; and to material_test.cpp until it
    // moves.
    ui::Freed<TF_Mapeamento> tela(Perfil p, const std::string& xml, const std::string& especie = "NFE",
                                  std::optional<double> entrada = data::EncodeDate(2025, 12, 9).serial) {
        ctx.especieDocumento = especie;
        ctx.codEmpresa = data::Variant(1.0);
        auto f = cria(p);
        f->CodigoEmpresa = 1;
        f->UfEmpresa = "MT";
        f->nEspecie = especie;
        f->CarregaXml(xml);
        if (DadosPerfil(p).geracaoAtual) f->ExecutaWS(especie);
        else f->ExecutaWS();
        // The entry date first: the current NF-e 3.10 screen decides the automatic mode on showing.
        f->edt_Data->SetDate(entrada);
        f->Show();
        EXPECT_TRUE(erros.empty()) << testing::PrintToString(erros);
        return f;
    }
    // The category typed and the edit left with Tab, as a person does: a refusal reaches the
    // application's handler (erros) and keeps the focus in the edit.
    void categoria(TF_Mapeamento& f, const std::string& texto) {
        // Still in the edit after a refusal: its text is rubbed out first (entering it selects it all).
        if (f.edt_CategoriaEntrada->Focused())
            for (std::size_t i = f.edt_CategoriaEntrada->Text().size(); i > 0; --i) ui::user::key(f, "BkSp");
        ui::user::type(f, "edt_CategoriaEntrada", texto);
        ui::user::key(f, "Tab");
    }

    std::vector<std::string> coluna(TF_Mapeamento& f, const char* campo) {
        std::vector<std::string> v;
        data::MemTable& t = *f.RxMemoryData;
        for (t.First(); !t.Eof(); t.Next()) v.push_back(t.FieldByName(campo).AsString());
        return v;
    }
    data::Field& campo(TF_Mapeamento& f, const char* nome) { return f.RxMemoryData->FieldByName(nome); }

    int ids = 0;
    std::unique_ptr<ServidorDocumentos> documentos;  // naTela()'s document server, made at its first use
};

inline const std::vector<Perfil> kPerfis = {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2, Perfil::V1};

}  // namespace xmlimport_teste
