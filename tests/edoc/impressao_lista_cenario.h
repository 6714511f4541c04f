#pragma once
// The incoming-invoice print path on a real schema: a company in São Paulo with its issuer settings,
// a supplier in Curitiba, note 1234 (number 4321, two items, category 7 that prints) and, for the
// missing-invoice list, note 43 of a supplier whose CEP is not registered. The list is the screen the
// invoice area registers, opened as the module's entry point opens it, its print buttons running the
// commands the electronic-document area installs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "database/Database.h"
#include "database/TestDatabase.h"
#include "invoices/header/CabecalhoNotaEntrada.h"
#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/RegistroArea.h"
#include "invoices/header/SubformulariosCabecalho.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/first_generation/ItemPrimeiraGeracao.h"
#include "module/TelasModulo.h"
#include "platform/db/Session.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedAgent.h"
#include "shell/RegistroTelas.h"
#include "shell/Rotinas.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "tests/edoc/AreaEdoc.h"
#include "tests/invoices/AreaNotasRetirada.h"
#include "tests/shell/PastaTemporaria.h"

namespace impressao_lista {

// The areas the module's load registers that the lists' print path runs through: the invoice area (its
// list screens and what the list opens) and the electronic-document area (the print commands the list's
// buttons run). Both are taken back when the scene ends, for the next one.
class AreasDaLista {
public:
    AreasDaLista() = default;
    ~AreasDaLista() {
        invoices_teste::RetiraAreaNotas();
    }
    AreasDaLista(const AreasDaLista&) = delete;
    AreasDaLista& operator=(const AreasDaLista&) = delete;

private:
    // In the load's order: the invoice area first, then the area that fills its seams.
    struct AreaNotas {
        AreaNotas() { invoices::RegistraArea(); }
    } notas_;
    edoctest::AreaEdoc edoc_;
};

class Cenario {
public:
    // `arquivo`: the database on that file instead of in memory, for a second session (login checks).
    explicit Cenario(const std::string& usuario = "KORVA", const std::string& arquivo = {}) {
        database::registerRoutines();
        db::SessionOptions o;
        o.user = usuario;
        banco_ = arquivo.empty() ? std::make_unique<database::TestDatabase>(o)
                                 : std::make_unique<database::TestDatabase>(arquivo, o);
        db::registerDatabase("Data_Base", s());
        s().setCompany(1);
        // 16/12/2026 10:20:30 on the server.
        s().setLocalClock([] { return shell::CodificaDataHora(2026, 12, 16, 10, 20, 30); });
        // A folder of this scene's own: parallel tests never share one.
        pasta = temporaria_.caminho;
        const std::string linhas[] = {
            "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (1, 'SAO PAULO', 'SP', 3550308)",
            "INSERT INTO KORVA_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_IBGE) VALUES (2, 'CURITIBA', 'PR', 4106902)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('01001-000', 1)",
            "INSERT INTO KORVA_FIN.CEP (CEP, ID_CIDADE) VALUES ('80000-000', 2)",
            "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CGC, UF, INSCRICAO_ESTADUAL,"
            " ENDERECO, NUMERO, BAIRRO, CEP, TELEFONE, TIPO_PESSOA)"
            " VALUES (1, 'FRIGORIFICO MODELO LTDA', 'MODELO', '12.345.678/0001-95', 'SP', '123.456.789.012',"
            " 'RUA A', '10', 'CENTRO', '01001-000', '(11) 3456-7890', 'J')",
            "INSERT INTO KORVA_VEN.PARAMETROS (CODIGO_EMPRESA, VERSAO_XML_NFE, IDENTIFICACAO_AMBIENTE_NFE,"
            " VERSAO_PROCESSO_EMISSAO_NFE, EXIBE_VALOR_FRETE_NFE, EXIBE_PESO_NFE_ENTRADA, CASA_DECIMAL_PESO_NFE,"
            " TIPO_EMISSOR, PASTA_DESTINO_NFE, IP_NFE, PORTA_NFE, IMPRIME_DANFE_CONFERENCIA)"
            " VALUES (1, '4.00', 2, '2.0', 0, 1, 2, 2, '" + pasta.string() + "', ' 10.0.0.5 ', ' 8080 ', 0)",
            "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, RG_INSCRICAO, ENDERECO,"
            " NUMERO, BAIRRO, CEP, UF, TELEFONE)"
            " VALUES (10, 'FORNECEDOR UM', '98.765.432/0001-10', 'J', '1234567', 'AV B', NULL, 'BAIRRO',"
            " '80000-000', 'PR', '11987654321')",
            "INSERT INTO KORVA_VEN.ENTIDADE (ID_ENTIDADE, RAZAO_SOCIAL, CPF_CNPJ, TIPO_ENTIDADE, ENDERECO, BAIRRO, CEP, UF)"
            " VALUES (11, 'FORNECEDOR SEM CEP', '11.222.333/0001-44', 'J', 'RUA C', 'B', '55555-000', 'PR')",
            "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE, CGC)"
            " VALUES (5, 'FORNECEDOR UM', 10, '98.765.432/0001-10')",
            "INSERT INTO KORVA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (6, 'FORNECEDOR SEM CEP', 11)",
            "INSERT INTO KORVA_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, DESCRICAO) VALUES (1101, 'COMPRA')",
            "INSERT INTO KORVA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, NCM) VALUES (1, '0201.30.00')",
            "INSERT INTO KORVA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_CLASSIFICACAO_FISCAL)"
            " VALUES (77, 'CARNE BOVINA', 1)",
            "INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, IMPRIME_NOTA_DEVOLUCAO)"
            " VALUES (7, 'COMPRA', 1)",
            "INSERT INTO KORVA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, IMPRIME_NOTA_DEVOLUCAO)"
            " VALUES (8, 'SEM IMPRESSAO', 0)",
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA,"
            " SERIE, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, ID_NOTA_FISCAL)"
            " VALUES (1234, 1, 5, 4321, '1', TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('11/12/2026', 'DD/MM/YYYY'),"
            " 150, 150, 7, 501)",
            "INSERT INTO KORVA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA,"
            " SERIE, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, SEQUENCIAL_CATEGORIA_ENTRADA, ID_NOTA_FISCAL)"
            " VALUES (43, 1, 6, 43, '1', TO_DATE('10/12/2026', 'DD/MM/YYYY'), TO_DATE('11/12/2026', 'DD/MM/YYYY'),"
            " 10, 10, 8, 502)",
            "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
            " CODIGO_NATUREZA_OPERACAO, UNIDADE_ENTRADA, QUANTIDADE, QUANTIDADE_UND, VALOR_UNITARIO, VALOR_TOTAL,"
            " CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_PIS, CODIGO_ALMOXARIFADO)"
            " VALUES (1, 1234, 77, 1101, 'KG', 10, 2, 7.5, 75, '000', '07', 3)",
            "INSERT INTO KORVA_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL,"
            " CODIGO_NATUREZA_OPERACAO, UNIDADE_ENTRADA, QUANTIDADE, QUANTIDADE_UND, VALOR_UNITARIO, VALOR_TOTAL,"
            " CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_PIS)"
            " VALUES (2, 1234, 77, 1101, 'KG', 10, 1, 7.5, 75, '000', '07')",
        };
        for (const std::string& l : linhas) s().execute(l);
        shell::forms::F_PesquisaGlobal2 = ui::createForm<shell::forms::TF_PesquisaGlobal2>(nullptr);
        areas_ = std::make_unique<AreasDaLista>();
        sys::shellRecorder().clear();
    }
    ~Cenario() {
        areas_.reset();
        if (shell::forms::F_PesquisaGlobal2) shell::forms::F_PesquisaGlobal2->Free();
        shell::forms::F_PesquisaGlobal2 = nullptr;
        db::unregisterDatabase("Data_Base");
    }

    db::Session& s() { return banco_->session(); }
    double numero(const std::string& sql) { return s().scalar(sql).asDouble(); }
    std::string texto(const std::string& sql) { return s().scalar(sql).asString(); }

    std::vector<std::filesystem::path> arquivos() const {
        std::vector<std::filesystem::path> r;
        for (auto& e : std::filesystem::directory_iterator(pasta)) r.push_back(e.path());
        return r;
    }
    static std::string le(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    ui::ScriptedAgent agente;
    std::filesystem::path pasta;

private:
    shell::teste::PastaTemporaria temporaria_;
    std::unique_ptr<database::TestDatabase> banco_;
    std::unique_ptr<AreasDaLista> areas_;
};

// The current incoming-invoice list on the screen, its clerk allowed in company 1 and its invoices whole
// enough for the save a print's options run (active parties and category, a document model); with
// `nfe` the company uses the NF-e in production, so that no customer layout follows the text.
struct ListaDeNotas {
    ListaDeNotas(Cenario& c, bool nfe) : c(c) {
        if (c.numero("SELECT COUNT(*) FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = 1") == 0) {
            c.s().execute("INSERT INTO KORVA_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (1, 'REAL')");
            c.s().execute("INSERT INTO KORVA.EMPRESA_USUARIO (CODIGO_EMPRESA, USUARIO) VALUES (1, USER)");
            c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET CODIGO_INDICE = 1, ORIGEM = 'M', SITUACAO = 'A'");
            c.s().execute("UPDATE KORVA_VEN.ENTIDADE SET ATIVA = 1");
            c.s().execute("UPDATE KORVA_MAT.FORNECEDOR SET SITUACAO = 'A', UF = 'PR'");
            c.s().execute("UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET ATIVA = 1");
            c.s().execute("INSERT INTO KORVA_FIS.MODELO_DOCUMENTO_EFD (ID_MODELO_DOCUMENTO_EFD, CODIGO, DESCRICAO)"
                          " VALUES (1, '55', 'NOTA FISCAL ELETRONICA')");
            c.s().execute("UPDATE KORVA_MAT.NOTA_ENTRADA SET ID_MODELO_DOCUMENTO_EFD = 1");
            if (nfe) c.s().execute("UPDATE KORVA_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 1");
        }
        // As the host's entry point opens it: the screen the area registered, shown.
        f.reset(dynamic_cast<invoices::TF_Nota_Entrada_Novo*>(module::CriaTela("TF_Nota_Entrada_Novo")));
        if (!f) throw std::logic_error("The module's entry point opened no current invoice list.");
        module::ShowModuleForm(f.get(), false);
    }
    // The clerk finds the invoice of that number and picks its row.
    void localiza(const std::string& numero) {
        ui::user::type(*f, "Word_Search", numero);
        ui::user::press(*f, "btnLocaliza");
        ASSERT_EQ(f->Q_Nota_Entrada.RecordCount(), 1) << numero;
        ui::user::pick(*f, "grd_NotasEntrada", 1);
    }
    Cenario& c;
    ui::Freed<invoices::TF_Nota_Entrada_Novo> f;
};

}  // namespace impressao_lista
