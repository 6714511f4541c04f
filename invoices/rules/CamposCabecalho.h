#pragma once
// What both invoice headers do alike with the fields at the top of an invoice: the company's exit and
// the party (supplier, or customer on a return) looked up by code or by CNPJ, and the rural property.
// Each header gives its own statements (its profile), controls and follow-up steps.
#include <array>
#include <functional>
#include <string>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/CabecalhoFreteTributos.h"
#include "invoices/rules/MembrosCabecalho.h"
#include "invoices/rules/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Overlay.h"
#include "shell/U_KORVA.h"
#include "shell/forms/C_PesquisaGlobal5.h"

namespace invoices::campos {

// The statements of the header's top fields, in each header's own text.
struct PerfilCampos {
    // The company look-up, and the company's name, state and country (binds :E).
    const char *escolheEmpresa, *empresa;
    // The suppliers, and the customers, of a code or a CNPJ (the names of the two values it binds).
    const char* fornecedores;
    std::array<const char*, 2> nomesFornecedores;
    const char* clientes;
    std::array<const char*, 2> nomesClientes;
    // The supplier's country, entity type and rural property (binds :C).
    const char* fornecedorExtra;
    // The supplier's, and the customer's, rural property (binds :C).
    const char *propriedadeFornecedor, *propriedadeCliente;
    // The rural property's state and description (binds :P).
    const char* propriedade;
    // The rural property's state on the party's exit (binds :P); nullptr: read from the property's
    // view, and only a state found replaces the invoice's.
    const char* ufPropriedade;
    // A customer without a CNPJ leaves the field Null rather than empty.
    bool cnpjVazioNulo;
    // The carrier's name, plate, plate state and entity (binds the code as `parametroTransportadora`).
    const char *transportadora, *parametroTransportadora;
    // The transport modality's id, description and plate flag (binds :C); `placaNulaZero`: a modality
    // without the flag stores 0 rather than Null.
    const char* modalidade;
    bool placaNulaZero;
    // How many receptions the invoice may take (see SaiDaRecepcao), and the name it binds the
    // reception's newness as.
    const char *recepcao, *recepcaoNova;
};

inline const PerfilCampos& PerfilCamposNovo() {
    static const PerfilCampos p{
        "SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA"
        " WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1",
        "SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS"
        " WHERE E.CODIGO_EMPRESA = :E AND KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1",
        "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR"
        " WHERE CODIGO_FORNECEDOR = :CODIGO OR CGC = :CGC ORDER BY CODIGO_FORNECEDOR",
        {"CODIGO", "CGC"},
        "SELECT CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, ID_ENTIDADE FROM KORVA_FIN.CLIENTE"
        " WHERE CODIGO_CLIENTE = :CODIGO OR CGC = :CGC ORDER BY CODIGO_CLIENTE",
        {"CODIGO", "CGC"},
        "SELECT PA.CODIGO_PAIS, EN.TIPO_ENTIDADE, MAX(PR.ID_PROPRIEDADE_RURAL) FROM KORVA_MAT.FORNECEDOR F"
        " LEFT JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_ENTIDADE = F.ID_ENTIDADE"
        " JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE"
        " LEFT JOIN KORVA_FIS.PAIS PA ON PA.ID_PAIS = F.ID_PAIS"
        " WHERE F.CODIGO_FORNECEDOR = :C GROUP BY PA.CODIGO_PAIS, EN.TIPO_ENTIDADE",
        "SELECT MAX(PR.ID_PROPRIEDADE_RURAL) FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR"
        " ON PR.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.CODIGO_FORNECEDOR = :C",
        "SELECT MAX(PR.ID_PROPRIEDADE_RURAL) FROM KORVA_FIN.CLIENTE C JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR"
        " ON PR.ID_ENTIDADE = C.ID_ENTIDADE WHERE C.CODIGO_CLIENTE = :C",
        // The property's state is its postcode city's: the row's own UF may be stale.
        "SELECT C.UF, P.DESCRICAO FROM KORVA_VEN.V_PROPRIEDADE_RURAL P"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL PP ON PP.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"
        " LEFT JOIN KORVA_FIN.CEP CE ON CE.CEP = PP.CEP LEFT JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = CE.ID_CIDADE"
        " WHERE P.ID_PROPRIEDADE_RURAL = :P",
        "SELECT C.UF FROM KORVA_VEN.V_PROPRIEDADE_RURAL P"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL PP ON PP.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"
        " LEFT JOIN KORVA_FIN.CEP CE ON CE.CEP = PP.CEP LEFT JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = CE.ID_CIDADE"
        " WHERE P.ID_PROPRIEDADE_RURAL = :P",
        false,
        "SELECT RAZAO_SOCIAL, PLACA_VEICULO, UF_PLACA, ID_ENTIDADE FROM KORVA_VEN.TRANSPORTADORA WHERE SEQUENCIAL_TRANSPORTADORA = :T",
        "T",
        "SELECT ID_MODALIDADE_TRANSPORTE, DESCRICAO, UTILIZA_PLACA FROM KORVA_MAT.MODALIDADE_TRANSPORTE"
        " WHERE CODIGO_MODALIDADE_TRANSPORTE = :C",
        false,
        "SELECT COUNT(*) FROM KORVA_VEN.RECEPCAO_PRODUTO RP WHERE RP.ID_RECEPCAO_PRODUTO = :R AND RP.CODIGO_EMPRESA = :E"
        " AND RP.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :F)"
        " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = RP.NUMERO_NOTA_ENTRADA"
        " AND N.SERIE = RP.SERIE AND N.SEQUENCIAL_NOTA_ENTRADA <> NVL(:SEQ, 0))"
        " AND (:ALTERADA = 0 OR NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N2"
        " WHERE N2.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND N2.SEQUENCIAL_NOTA_ENTRADA <> NVL(:SEQ, 0)))",
        "ALTERADA"};
    return p;
}

inline const PerfilCampos& PerfilCamposPrimeiraGeracao() {
    static const PerfilCampos p{
        "SELECT /*PRG #1754*/ CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA"
        " WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1",
        "SELECT /*PRG #1754*/ E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E"
        " LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS"
        " WHERE E.CODIGO_EMPRESA = :E AND KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1",
        "SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, CGC, UF, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR "
        " WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR     OR CGC = :CGC_FORNECEDOR ORDER BY CODIGO_FORNECEDOR",
        {"CODIGO_FORNECEDOR", "CGC_FORNECEDOR"},
        "SELECT /*PRG #1754*/ codigo_cliente, Razao_Social, UF, cgc, id_entidade FROM KORVA_FIN.CLIENTE  "
        " WHERE CODIGO_CLIENTE = :codigo_cliente     OR CGC = :CGC_CLIENTE ORDER BY CODIGO_CLIENTE",
        {"codigo_cliente", "CGC_CLIENTE"},
        "SELECT /*PRG #1754*/ P.CODIGO_PAIS, E.TIPO_ENTIDADE, MAX(PR.ID_PROPRIEDADE_RURAL) PROPRIEDADE_RURAL"
        " FROM KORVA_MAT.FORNECEDOR F LEFT JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_ENTIDADE = F.ID_ENTIDADE"
        " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = F.ID_PAIS"
        " WHERE F.CODIGO_FORNECEDOR = :C GROUP BY P.CODIGO_PAIS, E.TIPO_ENTIDADE",
        "SELECT /*PRG #1754*/ MAX(PR.ID_PROPRIEDADE_RURAL) FROM KORVA_MAT.FORNECEDOR F JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR"
        " ON PR.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.CODIGO_FORNECEDOR = :C",
        "SELECT /*PRG #6753*/ MAX(PR.ID_PROPRIEDADE_RURAL) FROM KORVA_FIN.CLIENTE C JOIN KORVA_VEN.V_PROPRIEDADE_RURAL PR"
        " ON PR.ID_ENTIDADE = C.ID_ENTIDADE WHERE C.CODIGO_CLIENTE = :C",
        "SELECT /*PRG #6753*/ C.UF, P.DESCRICAO FROM KORVA_VEN.V_PROPRIEDADE_RURAL P"
        // The view carries no postcode: the property's own row has it.
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL PP ON PP.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"
        " LEFT JOIN KORVA_FIN.CEP CE ON CE.CEP = PP.CEP LEFT JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = CE.ID_CIDADE"
        " WHERE P.ID_PROPRIEDADE_RURAL = :P",
        "SELECT /*PRG #6753*/ C.UF FROM KORVA_VEN.V_PROPRIEDADE_RURAL P"
        " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL PP ON PP.ID_PROPRIEDADE_RURAL = P.ID_PROPRIEDADE_RURAL"
        " LEFT JOIN KORVA_FIN.CEP CE ON CE.CEP = PP.CEP LEFT JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = CE.ID_CIDADE"
        " WHERE P.ID_PROPRIEDADE_RURAL = :P",
        true,
        "SELECT /*PRG #1754*/ PLACA_VEICULO, UF_PLACA, ID_ENTIDADE, RAZAO_SOCIAL FROM KORVA_VEN.TRANSPORTADORA"
        " WHERE SEQUENCIAL_TRANSPORTADORA = :S",
        "S",
        "SELECT /*PRG #1754*/ ID_MODALIDADE_TRANSPORTE, DESCRICAO, UTILIZA_PLACA FROM KORVA_MAT.MODALIDADE_TRANSPORTE"
        " WHERE CODIGO_MODALIDADE_TRANSPORTE = :C",
        true,
        // The creditor's entity is bound as :ENT.
        "SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_VEN.RECEPCAO_PRODUTO RP WHERE RP.ID_RECEPCAO_PRODUTO = :R"
        " AND RP.CODIGO_EMPRESA = :E AND RP.ID_ENTIDADE = :ENT"
        " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = RP.NUMERO_NOTA_ENTRADA"
        " AND N.SERIE = RP.SERIE AND N.SEQUENCIAL_NOTA_ENTRADA <> NVL(:SEQ, 0))"
        " AND (:NOVA = 0 OR NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N2"
        " WHERE N2.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND N2.SEQUENCIAL_NOTA_ENTRADA <> NVL(:SEQ, 0)))",
        "NOVA"};
    return p;
}

// The company picked in the look-up: true when one was chosen (its exit follows).
inline bool EscolheEmpresa(data::Query& r, ui::Control* edit, const PerfilCampos& p) {
    if (edit->CanFocus()) edit->SetFocus();
    return EscolheNoRegistro(r, "CODIGO_EMPRESA", p.escolheEmpresa, false, 1);
}

// The company typed into the invoice: its name, state and country (none when the user may not use it:
// the code is cleared and the exit stops); then the access key, when typed, is checked again from
// scratch by `chaveSai`.
inline void SaiDaEmpresa(MembrosCabecalhoNota& m, data::Query& r, ui::Control* edit, const PerfilCampos& p,
                         const std::function<void()>& exibeChave, const std::function<void()>& chaveSai) {
    if (!apoio::editando(r)) return;
    const auto e = r.Session().query(p.empresa, {{"E", data::ToDbValue(r.FieldByName("CODIGO_EMPRESA").Value())}});
    if (e.empty()) {
        ui::MessageDlg("Empresa não permitida ou não cadastrada!", ui::mtError, {ui::mbOK});
        r.FieldByName("CODIGO_EMPRESA").Clear();
        if (edit->CanFocus()) edit->SetFocus();
        ui::Abort();
    }
    r.FieldByName("RAZAO_SOCIAL_EMPRESA").SetValue(apoio::variante(e.rows[0][0]));
    r.FieldByName("UF_EMPRESA").SetValue(apoio::variante(e.rows[0][1]));
    r.FieldByName("CODIGO_PAIS").SetValue(apoio::variante(e.rows[0][2]));
    exibeChave();
    const data::Field& chave = r.FieldByName("CHAVE_ACESSO_NFE");
    if (chave.IsNull() || chave.AsString().empty()) return;
    m.v_ChaveAcessoNfe.clear();
    m.ErroChaveAcessoSefaz_ = "N";
    chaveSai();
}

inline constexpr const char* kFornecedorInativo =
    "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ";

// A refused party: the message and a silent stop.
[[noreturn]] inline void recusaParte(const char* texto) {
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    ui::Abort();
}

inline bool entidadeAtiva(const db::Value& entidade) {
    return shell::EntidadeAtiva(entidade.isNull() ? 0 : entidade.asDouble()) != 0;
}

// The supplier by its code, or by its CNPJ when `porCnpj`. One CNPJ of several supplier codes lets the
// user pick one (`escolhePorCnpj`). The supplier's country, entity type and rural property decide the
// property panel (`exibePropriedade`), the plate mask and the number mask (`mascara`, none for a
// foreign supplier).
struct BuscaFornecedor {
    bool porCnpj;
    const PerfilCampos& perfil;
    std::function<data::Variant(const std::string& cnpj)> escolhePorCnpj;
    std::function<void(bool)> exibePropriedade;
    std::function<std::string()> mascara;

    void Executa(data::Query& r, const std::string& anterior) const {
        if (!apoio::editando(r)) return;
        auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
        const std::string codigoTexto = F("CODIGO_FORNECEDOR").AsString();
        if (codigoTexto == anterior && !codigoTexto.empty() && F("CODIGO_FORNECEDOR").AsFloat() != 0) return;
        for (const char* c : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                              "UF_CLIENTE_FORNECEDOR", "ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO",
                              "VENCIMENTO_PARCELA"})
            F(c).Clear();
        const db::Value codigo = porCnpj ? db::Value(0.0) : data::ToDbValue(F("CODIGO_FORNECEDOR").Value());
        const db::Value cnpj = porCnpj ? data::ToDbValue(F("CGC_FORNECEDOR").Value()) : db::Value();
        const auto achados = r.Session().query(
            perfil.fornecedores, {{perfil.nomesFornecedores[0], codigo}, {perfil.nomesFornecedores[1], cnpj}});
        for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                              "UF_CLIENTE_FORNECEDOR", "CGC_FORNECEDOR"})
            F(c).Clear();
        if (achados.empty()) return;
        data::Variant escolhido, nome, uf, cgc;
        if (achados.rows.size() == 1) {
            const auto& l = achados.rows[0];
            if (!entidadeAtiva(l[4])) recusaParte(kFornecedorInativo);
            escolhido = apoio::variante(l[0]);
            nome = apoio::variante(l[1]);
            cgc = apoio::variante(l[2]);
            uf = apoio::variante(l[3]);
        } else {
            // The supplier chosen among those of the CNPJ passes the same activity check.
            const std::string documento = achados.rows[0][2].asString();
            escolhido = escolhePorCnpj(documento);
            if (!escolhido.IsNull()) {
                const data::Variant entidade =
                    shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "ID_ENTIDADE", "CODIGO_FORNECEDOR", escolhido);
                if (!entidadeAtiva(data::ToDbValue(entidade))) recusaParte(kFornecedorInativo);
                nome = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", escolhido);
                uf = shell::BuscaValorTabela("KORVA_MAT.FORNECEDOR", "UF", "CODIGO_FORNECEDOR", escolhido);
            }
            cgc = data::Variant(documento);
        }
        F("CODIGO_FORNECEDOR").SetValue(escolhido);
        F("CODIGO_CLIENTE_FORNECEDOR").SetValue(escolhido);
        F("RAZAO_SOCIAL_FORNECEDOR").SetValue(nome);
        F("NOME_CLIENTE_FORNECEDOR").SetValue(nome);
        F("UF_CLIENTE_FORNECEDOR").SetValue(uf);
        F("CGC_FORNECEDOR").SetValue(cgc);
        const auto mais = r.Session().query(perfil.fornecedorExtra, {{"C", data::ToDbValue(escolhido)}});
        if (mais.empty()) return;
        const auto& e = mais.rows[0];
        exibePropriedade(!e[2].isNull());
        F("PLACA_VEICULO").EditMask = !e[0].isNull() && e[0].asDouble() == 55 ? "LLL 0A00" : "";
        const bool estrangeiro = !e[1].isNull() && e[1].asString() == "E";
        const std::string m = estrangeiro ? std::string() : mascara();
        F("NOTA_ENTRADA").DisplayFormat = m;
        F("NOTA_ENTRADA").EditMask = m;
    }
};

// The customer of a return by its code, or by its CNPJ when `porCnpj`, while the header loads parties
// by CPF/CNPJ (false otherwise). An inactive customer is refused; none found clears the party.
inline bool BuscaCliente(const MembrosCabecalhoNota& m, data::Query& r, bool porCnpj, const PerfilCampos& p) {
    if (!m.V_Carrega_CPF_CNPJ) return false;
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                          "UF_CLIENTE_FORNECEDOR"})
        F(c).Clear();
    const db::Value codigo = porCnpj ? db::Value(0.0) : data::ToDbValue(F("CODIGO_CLIENTE").Value());
    const db::Value cnpj = porCnpj ? data::ToDbValue(F("CGC_CLIENTE").Value()) : db::Value();
    const auto achados = r.Session().query(p.clientes, {{p.nomesClientes[0], codigo}, {p.nomesClientes[1], cnpj}});
    if (achados.empty()) {
        for (const char* c : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                              "UF_CLIENTE_FORNECEDOR", "CGC_CLIENTE"})
            F(c).Clear();
        return true;
    }
    const auto& l = achados.rows[0];
    if (!entidadeAtiva(l[4])) recusaParte("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    F("CODIGO_CLIENTE").SetValue(apoio::variante(l[0]));
    F("CODIGO_CLIENTE_FORNECEDOR").SetValue(apoio::variante(l[0]));
    F("RAZAO_SOCIAL_CLIENTE").SetValue(apoio::variante(l[1]));
    F("NOME_CLIENTE_FORNECEDOR").SetValue(apoio::variante(l[1]));
    F("UF_CLIENTE_FORNECEDOR").SetValue(apoio::variante(l[2]));
    if (p.cnpjVazioNulo)
        F("CGC_CLIENTE").SetValue(apoio::variante(l[3]));
    else
        F("CGC_CLIENTE").SetAsString(l[3].isNull() ? "" : l[3].asString());
    return true;
}

// The transparent "Código" and "CNPJ" marks show while both party edits are empty and neither has the
// focus.
inline void MarcasDaParte(const data::DataSet& r, const ui::DBEdit* codigo, const ui::DBEdit* cnpj, ui::Control* marcaCodigo,
                          ui::Control* marcaCnpj) {
    const auto vazio = [&r](const ui::DBEdit* e) {
        const data::Field& f = r.FieldByName(e->DataField());
        return f.IsNull() || f.AsString().empty();
    };
    const bool vazios = vazio(codigo) && vazio(cnpj) && !codigo->Focused() && !cnpj->Focused();
    marcaCodigo->SetVisible(vazios);
    marcaCnpj->SetVisible(vazios);
}

// Whether the party has a rural property: the supplier's while the code edit `codigo` is bound to the
// supplier, else the customer's.
inline bool TemPropriedadeRural(const data::Query& r, const ui::DBEdit* codigo, const PerfilCampos& p) {
    const bool fornecedor = codigo->DataField() == "CODIGO_FORNECEDOR";
    const data::Field& parte = r.FieldByName(fornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE");
    return !r.Session()
                .scalar(fornecedor ? p.propriedadeFornecedor : p.propriedadeCliente, {{"C", data::ToDbValue(parte.Value())}})
                .isNull();
}

// The rural property typed into the invoice: its state and description; an empty property clears the
// description.
inline void SaiDaPropriedade(data::Query& r, const PerfilCampos& perfil) {
    const char* sql = perfil.propriedade;
    if (!apoio::editando(r)) return;
    const data::Field& propriedade = r.FieldByName("ID_PROPRIEDADE_RURAL");
    if (propriedade.IsNull() || propriedade.AsString().empty()) {
        r.FieldByName("DESC_PROPRIEDADE_RURAL").Clear();
        return;
    }
    const auto p = r.Session().query(sql, {{"P", data::ToDbValue(propriedade.Value())}});
    if (p.empty()) return;
    r.FieldByName("UF_CLIENTE_FORNECEDOR").SetValue(apoio::variante(p.rows[0][0]));
    r.FieldByName("DESC_PROPRIEDADE_RURAL").SetValue(apoio::variante(p.rows[0][1]));
}

using apoio::recusaNoEdit;

// The carrier typed into the invoice, while its look-up is enabled: none clears its name; its name,
// plate, plate state and entity are read by those column names. An unknown carrier is refused, an
// inactive one after its data is taken.
inline void SaiDaTransportadora(data::Query& r, ui::Control* edit, bool habilitada, const PerfilCampos& p) {
    if (!apoio::editando(r) || !habilitada) return;
    const data::Field& codigo = r.FieldByName("SEQUENCIAL_TRANSPORTADORA");
    if (codigo.IsNull() || codigo.AsFloat() <= 0) {
        r.FieldByName("RAZAO_SOCIAL").Clear();
        return;
    }
    const auto t = r.Session().query(p.transportadora, {{p.parametroTransportadora, codigo.AsFloat()}});
    if (t.empty()) recusaNoEdit(edit, "Tranportadora não encontrada ou não cadastrada!");
    for (const char* c : {"PLACA_VEICULO", "UF_PLACA", "RAZAO_SOCIAL"}) r.FieldByName(c).SetValue(apoio::variante(t.at(0, c)));
    const db::Value& entidade = t.at(0, "ID_ENTIDADE");
    if (shell::EntidadeAtiva(entidade.isNull() ? 0 : entidade.asDouble()) == 0)
        recusaNoEdit(edit, "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ",
                     ui::mtError);
}

// The transport modality typed into the invoice: none clears it (the plate edits keep their
// visibility); an unknown one is refused; the plate edits show as the modality asks (`exibePlaca`).
inline void SaiDaModalidade(data::Query& r, ui::Control* edit, const PerfilCampos& p, const std::function<void(bool)>& exibePlaca) {
    if (!apoio::editando(r)) return;
    const std::string codigo = r.FieldByName("CODIGO_MODALIDADE_TRANSPORTE").AsString();
    if (codigo.empty()) {
        r.FieldByName("ID_MODALIDADE_TRANSPORTE").Clear();
        r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").Clear();
        r.FieldByName("UTILIZA_PLACA").SetAsInteger(0);
        return;
    }
    const auto m = r.Session().query(p.modalidade, {{"C", codigo}});
    if (m.empty()) recusaNoEdit(edit, "Modalidade de Transporte não encontrada!");
    r.FieldByName("ID_MODALIDADE_TRANSPORTE").SetValue(apoio::variante(m.rows[0][0]));
    r.FieldByName("DESCRICAO_MODALIDADE_TRANSP").SetValue(apoio::variante(m.rows[0][1]));
    const db::Value& utiliza = m.rows[0][2];
    const bool placa = !utiliza.isNull() && utiliza.asDouble() == 1;
    if (p.placaNulaZero)
        r.FieldByName("UTILIZA_PLACA").SetAsFloat(placa ? 1 : 0);
    else
        r.FieldByName("UTILIZA_PLACA").SetValue(apoio::variante(utiliza));
    exibePlaca(placa);
}

// The product reception typed into the invoice: the profile's statement counts the receptions it may
// take, binding the reception (:R), the company (:E), the invoice (:SEQ), the header's own `params`
// and whether the reception is new to the invoice (a new record, or another reception than the stored
// one). None refuses it: the reception is cleared and the edit takes the focus again.
inline void SaiDaRecepcao(data::Query& r, ui::Control* edit, const PerfilCampos& p, db::Params params) {
    data::Field& recepcao = r.FieldByName("ID_RECEPCAO_PRODUTO");
    if (recepcao.IsNull()) return;
    const bool nova = r.State() == data::DataSetState::Insert ||
                      (r.State() == data::DataSetState::Edit && recepcao.OldValue() != recepcao.Value());
    params.push_back({p.recepcaoNova, db::Value(nova ? 1.0 : 0.0)});
    params.push_back({"R", data::ToDbValue(recepcao.Value())});
    params.push_back({"E", data::ToDbValue(r.FieldByName("CODIGO_EMPRESA").Value())});
    params.push_back({"SEQ", data::ToDbValue(r.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value())});
    if (r.Session().scalar(p.recepcao, params).asDouble() > 0) return;
    ui::MessageDlg("Recepção do Produto não informada no Sistema!", ui::mtWarning, {ui::mbOK});
    if (apoio::editando(r)) recepcao.Clear();
    if (edit->CanFocus()) edit->SetFocus();
    ui::Abort();
}

// What the party's exit asks of its header: the supplier's and the customer's look-up, the carrier
// that follows a changed party, and the end that runs even after a refusal.
struct PassosSaidaParte {
    std::function<void()> buscaFornecedor, buscaCliente, transportadora, fim;
};

// The placeholders "Código" and "CNPJ" lie over the party's code and CNPJ edits (each header's own):
// entering one shows its edit in its place and focuses it; leaving one runs the header's refresh of
// the placeholders (`aoSairMarca`).
inline void LigaMarcasParte(MembrosCabecalhoNota& m, ui::Control* codigo, ui::Control* cnpj,
                            std::function<void()> aoSairMarca) {
    m.edtCodTransparente->SetText("Código");
    m.edtCNPJTransparente->SetText("CNPJ");
    for (auto [marca, edit] : {std::pair{m.edtCodTransparente, codigo}, {m.edtCNPJTransparente, cnpj}}) {
        ui::layOver(*marca, *edit);
        marca->TabStop = false;
        marca->OnEnter = [marca = marca, edit = edit](ui::Component*) {
            marca->SetVisible(false);
            edit->SetVisible(true);
            if (edit->CanFocus()) edit->SetFocus();
        };
        marca->OnExit = [aoSairMarca](ui::Component*) { aoSairMarca(); };
    }
}

// The party's code or CNPJ edit `deixado` is left (`outro` is the other one, `codigo` the code edit,
// bound to the supplier or, on a return, the customer): emptied, it empties the other; the party is
// looked up, the invoice takes its rural property's state, and a changed party brings its carrier.
inline void SaiDaParte(MembrosCabecalhoNota& m, data::Query& r, ui::DBEdit* deixado, ui::DBEdit* outro, const ui::DBEdit* codigo,
                       ui::Control*& ctrl, const PerfilCampos& p, const PassosSaidaParte& passos) {
    auto fim = [&] {
        m.vCGCFornecedorold = r.FieldByName("CODIGO_FORNECEDOR").AsString();
        passos.fim();
    };
    try {
        if (apoio::editando(r)) {
            const data::Field& deixadoCampo = r.FieldByName(deixado->DataField());
            if (deixadoCampo.IsNull() || deixadoCampo.AsString().empty()) r.FieldByName(outro->DataField()).Clear();
            ctrl = deixado;
            if (codigo->DataField() == "CODIGO_FORNECEDOR")
                passos.buscaFornecedor();
            else
                passos.buscaCliente();
            const data::Field& propriedade = r.FieldByName("ID_PROPRIEDADE_RURAL");
            if (!propriedade.IsNull()) {
                if (p.ufPropriedade) {
                    const db::Value uf = r.Session().scalar(p.ufPropriedade, {{"P", data::ToDbValue(propriedade.Value())}});
                    r.FieldByName("UF_CLIENTE_FORNECEDOR").SetValue(apoio::variante(uf));
                } else if (const data::Variant uf = shell::BuscaValorTabela("KORVA_VEN.V_PROPRIEDADE_RURAL", "UF",
                                                                            "ID_PROPRIEDADE_RURAL", propriedade.Value());
                           !uf.IsNull()) {
                    r.FieldByName("UF_CLIENTE_FORNECEDOR").SetValue(uf);
                }
            }
            const double cliente = r.FieldByName("CODIGO_CLIENTE").AsFloat(), fornecedor = r.FieldByName("CODIGO_FORNECEDOR").AsFloat();
            if (cliente != m.v_codigo_cliente_old || fornecedor != m.v_codigo_fornecedor_old) passos.transportadora();
            m.v_codigo_cliente_old = cliente;
            m.v_codigo_fornecedor_old = fornecedor;
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

// A freight city chosen in its look-up (each header's statement) goes into the edit's column, and the
// edit's exit names it.
inline void EscolheCidade(data::Query& r, ui::DBEdit* edit, const char* sql) {
    if (edit->CanFocus()) edit->SetFocus();
    auto* p = shell::forms::F_PesquisaGlobal5;
    if (!p) return;
    const data::Variant escolhida = p->Open(sql, 1, 2, 1, shell::forms::pgWordSearch);
    if (escolhida.IsNull()) return;
    if (!apoio::editando(r)) r.Edit();
    r.FieldByName(edit->DataField()).SetValue(escolhida);
    if (edit->OnExit) edit->OnExit(edit);
}

inline void NomeiaCidade(data::Query& r, const char* campo, const char* descricao) {
    if (!apoio::editando(r)) return;
    r.FieldByName(descricao).SetValue(
        shell::BuscaValorTabela("KORVA_FIN.CIDADE", "DESCRICAO", "ID_CIDADE", r.FieldByName(campo).Value()));
}

}  // namespace invoices::campos
