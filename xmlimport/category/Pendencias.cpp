#include "xmlimport/category/Pendencias.h"

#include <functional>

#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/rules/Comum.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::category {

using engine::TF_Mapeamento;

namespace {

std::string campo(const data::MemTable& t, const char* nome) {
    const data::Field* f = t.FindField(nome);
    return f ? shell::TrimTexto(f->AsString()) : std::string();
}

bool marcado(const data::MemTable& t) {
    return save::interno::MarcaLida(campo(t, "AgruparMaterial"));
}

// The product the supplier's earlier invoices taught, when it has one.
std::string materialAprendido(TF_Mapeamento& tela, const std::string& produto) {
    if (produto.empty()) return {};
    // As written, else by its digits as links of earlier saves hold it.
    const db::ResultSet r = rules::Banco().query(
        "SELECT MF.CODIGO_MATERIAL, MF.CODIGO_MATERIAL_FORNECEDOR FROM KORVA_MAT.MATERIAL_FORNECEDOR MF,"
        " KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = MF.CODIGO_FORNECEDOR AND F.CGC = :CGC"
        " AND MF.CODIGO_MATERIAL_FORNECEDOR IN (:P, KORVA.SO_NUMERO(:P))",
        {{"CGC", tela.CNPJEmitente}, {"P", produto}});
    const std::vector<db::Value>* achada = r.empty() ? nullptr : &r.rows.front();
    for (const auto& l : r.rows)
        if (!l[1].isNull() && l[1].asString() == produto) achada = &l;
    return !achada || (*achada)[0].isNull() ? std::string() : (*achada)[0].asString();
}

std::string categoria(const TF_Mapeamento& tela) {
    const std::string c = shell::TrimTexto(tela.edt_CategoriaEntrada->Text());
    return c.empty() ? std::string("informada") : c;
}

std::string semPar(const TF_Mapeamento& tela, const char* oque, const std::string& de) {
    return std::string(oque) + " de entrada não informado (a categoria " + categoria(tela) + " não tem par para " +
           (de.empty() ? std::string("o código vazio do documento") : "o código " + de + " do documento") + ")";
}

// An empty own CFOP: the category has no pair for the document's code, or the pair it has names a
// CFOP the operation does not take (the cell refused it while the category filled the row).
std::string semCfop(const TF_Mapeamento& tela, const std::string& de) {
    const auto categoriaLida = data::TryStrToFloat(shell::TrimTexto(tela.edt_CategoriaEntrada->Text()));
    if (!de.empty() && categoriaLida)
        if (const auto para = BuscaParCfop(de, *categoriaLida); para && !shell::TrimTexto(*para).empty())
            return "CFOP de entrada não informado (o par " + shell::TrimTexto(*para) + " da categoria " + categoria(tela) +
                   " para o código " + de + " do documento não é aceito nesta operação)";
    return semPar(tela, "CFOP", de);
}

}  // namespace

std::string DescricaoItem(TF_Mapeamento& tela) {
    const data::MemTable& t = *tela.RxMemoryData;
    const std::string item = campo(t, "id_item"), produto = campo(t, "ProdutoDe"), nome = campo(t, "ProdutoDescricao");
    // An NF-e row carries its item number; a CT-e row its component's place counted from 0, which the
    // clerk counts from 1 as the grid shows the rows.
    std::string numero = item;
    if (tela.TipoDocumentoXML() == "CTe" && !item.empty())
        if (const auto n = data::TryStrToFloat(item)) numero = std::to_string(static_cast<long long>(*n) + 1);
    std::string texto = "Item " + (numero.empty() || numero == "0" ? std::string("do documento") : numero) + " (";
    texto += produto.empty() ? nome : produto + " - " + nome;
    return texto + ")";
}

std::vector<std::string> PendenciasMapeamento(TF_Mapeamento& tela) {
    data::MemTable& t = *tela.RxMemoryData;
    if (!t.Active() || t.IsEmpty()) return {kSemItens};
    std::vector<std::string> linhas;
    // The rows are read in place, the one being edited with what was typed into it: nothing scrolls
    // or posts, so the list can be worked out again while a row is still in edit.
    struct Leitura {
        data::MemTable& t;
        ~Leitura() { t.ReadRow(0); }
    } leitura{t};
    const int total = t.RecordCount() + (t.State() == data::DataSetState::Insert ? 1 : 0);
    for (int n = 1; n <= total; ++n) {
        t.ReadRow(n);
        if (marcado(t)) continue;
        std::vector<std::string> faltas;
        if (campo(t, "ProdutoPara").empty()) {
            const std::string aprendido = materialAprendido(tela, campo(t, "ProdutoDe"));
            faltas.push_back(aprendido.empty()
                                 ? "material não informado (o produto não tem material aprendido para este fornecedor)"
                                 : "material não informado (o material aprendido " + aprendido +
                                       " não existe ou está bloqueado)");
        }
        if (campo(t, "CfopPara").empty()) faltas.push_back(semCfop(tela, campo(t, "CfopDe")));
        if (campo(t, "IcmsPara").empty()) faltas.push_back(semPar(tela, "CST de ICMS", campo(t, "IcmsDe")));
        if (campo(t, "IpiPara").empty()) faltas.push_back(semPar(tela, "CST de IPI", campo(t, "IpiDe")));
        if (campo(t, "CofinsPara").empty()) faltas.push_back(semPar(tela, "CST de PIS/COFINS", campo(t, "CofinsDe")));
        if (faltas.empty()) continue;
        std::string linha = DescricaoItem(tela) + ": ";
        for (std::size_t i = 0; i < faltas.size(); ++i) linha += (i ? "; " : "") + faltas[i];
        linhas.push_back(linha + ".");
    }
    return linhas;
}

void MostraPendencias(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMemoryData;
    if (!tela.lblPendencias || !t) return;
    const std::vector<std::string> linhas = PendenciasMapeamento(tela);
    std::string texto;
    if (!linhas.empty() && linhas.front() != kSemItens) texto = kTituloPendencias;
    for (const std::string& l : linhas) texto += (texto.empty() ? "" : "\n") + l;
    tela.lblPendencias->SetCaption(texto);
    tela.lblPendencias->SetVisible(!texto.empty());
}

}  // namespace xmlimport::category
