#pragma once
// What both invoice headers do alike with the fields at the top of an invoice: the company's exit and
// the party (supplier, or customer on a return) looked up by code or by CNPJ. Each header gives its
// own statements (through the read functions), controls and follow-up steps.
#include <functional>
#include <string>

#include "invoices/ValoresCampo.h"
#include "platform/data/DbValues.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Control.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

namespace invoices::campos {

// The company typed into the invoice: `sql` reads its name, state and country (none when the user may
// not use it: the code is cleared and the exit stops); then the access key, when typed, is checked
// again by `chaveSai`.
inline void SaiDaEmpresa(data::Query& r, ui::Control* edit, const std::string& sql, const std::function<void()>& exibeChave,
                         const std::function<void()>& chaveSai) {
    if (!apoio::editando(r)) return;
    const auto e = r.Session().query(sql, {{"E", data::ToDbValue(r.FieldByName("CODIGO_EMPRESA").Value())}});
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
    if (!chave.IsNull() && !chave.AsString().empty()) chaveSai();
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

// The supplier by its code, or by its CNPJ when `porCnpj`; `procura(codigo, cnpj)` reads code, name,
// CNPJ, state and entity of the matches. One CNPJ of several supplier codes lets the user pick one
// (`escolhePorCnpj`). The supplier's country, entity type and rural property (read by `extra`) decide
// the property panel (`exibePropriedade`), the plate mask and the number mask (`mascara`, none for a
// foreign supplier).
struct BuscaFornecedor {
    bool porCnpj;
    std::function<db::ResultSet(const db::Value& codigo, const db::Value& cnpj)> procura;
    std::function<data::Variant(const std::string& cnpj)> escolhePorCnpj;
    std::function<db::ResultSet(const db::Value& fornecedor)> extra;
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
        const auto achados = procura(codigo, cnpj);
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
        const auto mais = extra(data::ToDbValue(escolhido));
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

// The customer of a return by its code, or by its CNPJ when `porCnpj`; `procura(codigo, cnpj)` reads
// code, name, state, CNPJ and entity. An inactive customer is refused; none found clears the party.
// `cnpjVazioNulo`: a customer without a CNPJ leaves the field Null rather than empty.
inline void BuscaCliente(data::Query& r, bool porCnpj, bool cnpjVazioNulo,
                         const std::function<db::ResultSet(const db::Value& codigo, const db::Value& cnpj)>& procura) {
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                          "UF_CLIENTE_FORNECEDOR"})
        F(c).Clear();
    const db::Value codigo = porCnpj ? db::Value(0.0) : data::ToDbValue(F("CODIGO_CLIENTE").Value());
    const db::Value cnpj = porCnpj ? data::ToDbValue(F("CGC_CLIENTE").Value()) : db::Value();
    const auto achados = procura(codigo, cnpj);
    if (achados.empty()) {
        for (const char* c : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                              "UF_CLIENTE_FORNECEDOR", "CGC_CLIENTE"})
            F(c).Clear();
        return;
    }
    const auto& l = achados.rows[0];
    if (!entidadeAtiva(l[4])) recusaParte("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    F("CODIGO_CLIENTE").SetValue(apoio::variante(l[0]));
    F("CODIGO_CLIENTE_FORNECEDOR").SetValue(apoio::variante(l[0]));
    F("RAZAO_SOCIAL_CLIENTE").SetValue(apoio::variante(l[1]));
    F("NOME_CLIENTE_FORNECEDOR").SetValue(apoio::variante(l[1]));
    F("UF_CLIENTE_FORNECEDOR").SetValue(apoio::variante(l[2]));
    if (cnpjVazioNulo)
        F("CGC_CLIENTE").SetValue(apoio::variante(l[3]));
    else
        F("CGC_CLIENTE").SetAsString(l[3].isNull() ? "" : l[3].asString());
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

// Whether the party has a rural property: the supplier's (`sqlFornecedor`) while the code edit
// `codigo` is bound to the supplier, else the customer's (`sqlCliente`); both bind the code as :C.
inline bool TemPropriedadeRural(const data::Query& r, const ui::DBEdit* codigo, const char* sqlFornecedor, const char* sqlCliente) {
    const bool fornecedor = codigo->DataField() == "CODIGO_FORNECEDOR";
    const data::Field& parte = r.FieldByName(fornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE");
    return !r.Session().scalar(fornecedor ? sqlFornecedor : sqlCliente, {{"C", data::ToDbValue(parte.Value())}}).isNull();
}

// The rural property typed into the invoice: `sql` reads its state and description (bound as :P);
// an empty property clears the description.
inline void SaiDaPropriedade(data::Query& r, const char* sql) {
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

}  // namespace invoices::campos
