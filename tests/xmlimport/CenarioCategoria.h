#pragma once
// A mapping screen whose category builds its rows: the whole area registered, the fiscal catalogue of
// the cell rules, the company in MT and the supplier 7 in GO with materials, a second category, and
// supplier documents with the items, components and tax groups a test writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CenarioRegras.h"
#include "DocumentosTeste.h"
#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "xmlimport/RegistroArea.h"
#include "xmlimport/category/Categoria.h"

namespace xmlimport_teste {

// One det of an NF-e; the tax groups are written inside ICMS, IPI, PIS and COFINS as given.
struct ItemTeste {
    std::string nItem = "1", cProd = "P1", xProd = "PRODUTO", cfop = "6102", uCom = "UN", qCom = "2.0000",
                vUnCom = "50.00", vProd = "100.00";
    std::string vFrete, vDesc, vOutro, xPed;
    std::string icms = "<ICMS00><orig>0</orig><CST>00</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS></ICMS00>";
    std::string ipi;  // empty: no IPI group
    std::string pis = "<PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>";
    std::string cofins = "<COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS><vCOFINS>7.60</vCOFINS></COFINSAliq>";

    std::string xml() const {
        std::string s = "<det nItem=\"" + nItem + "\"><prod><cProd>" + cProd + "</cProd><xProd>" + xProd + "</xProd><CFOP>" +
                        cfop + "</CFOP><uCom>" + uCom + "</uCom><qCom>" + qCom + "</qCom><vUnCom>" + vUnCom +
                        "</vUnCom><vProd>" + vProd + "</vProd>";
        if (!vFrete.empty()) s += "<vFrete>" + vFrete + "</vFrete>";
        if (!vDesc.empty()) s += "<vDesc>" + vDesc + "</vDesc>";
        if (!vOutro.empty()) s += "<vOutro>" + vOutro + "</vOutro>";
        if (!xPed.empty()) s += "<xPed>" + xPed + "</xPed>";
        s += "</prod><imposto><ICMS>" + icms + "</ICMS>";
        if (!ipi.empty()) s += "<IPI>" + ipi + "</IPI>";
        return s + "<PIS>" + pis + "</PIS><COFINS>" + cofins + "</COFINS></imposto></det>";
    }
};

inline std::string nfeComItens(const std::vector<ItemTeste>& itens, const NFeTeste& nfe = NFeTeste()) {
    std::string s = nfe.xml();
    std::string dets;
    for (const ItemTeste& i : itens) dets += i.xml();
    s.insert(s.find("<total>"), dets);
    return s;
}

struct Componente {
    std::string xNome, vComp;
};

// A CT-e with the components given (none: no Comp element) and its ICMS group.
inline std::string cteCom(const std::vector<Componente>& comps, const std::string& vTPrest = "100.00",
                          const std::string& icms = "<ICMS00><CST>00</CST><vBC>100.00</vBC><pICMS>12.00</pICMS>"
                                                    "<vICMS>12.00</vICMS></ICMS00>",
                          const std::string& cfop = "6353") {
    CTeTeste c;
    c.vTPrest = vTPrest;
    std::string s = c.xml();
    std::string v = "<vPrest><vTPrest>" + vTPrest + "</vTPrest><vRec>" + vTPrest + "</vRec>";
    for (const Componente& k : comps) v += "<Comp><xNome>" + k.xNome + "</xNome><vComp>" + k.vComp + "</vComp></Comp>";
    v += "</vPrest>";
    const auto a = s.find("<vPrest>"), b = s.find("</vPrest>") + 9;
    s.replace(a, b - a, v);
    const auto i = s.find("<imp>"), j = s.find("</imp>") + 6;
    s.replace(i, j - i, "<imp><ICMS>" + icms + "</ICMS></imp>");
    s.insert(s.find("<cMunIni>"), "<CFOP>" + cfop + "</CFOP>");
    return s;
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

    // A screen with the document bound and loaded as its callers leave it, the entry date set.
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
};

inline const std::vector<Perfil> kPerfis = {Perfil::V3N, Perfil::V3, Perfil::V2N, Perfil::V2, Perfil::V1};

}  // namespace xmlimport_teste
