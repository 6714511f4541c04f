#pragma once
// Item checks both invoice headers run alike before an item is stored.
#include <array>
#include <functional>
#include <stdexcept>
#include <string>

#include "invoices/rules/U_Nota_Entrada_Detalhe_Novo_ItensApoio.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Controles.h"

namespace invoices::checagem {

// The item's ICMS ST. A tax situation with the credit (`comCredito`) needs its base, rate and value
// (typed in the edits `controles`) and drops the retained ST; one without the credit drops the ST
// with credit and needs the retained ST's format, base, rate and value as the format asks. `falta`
// shows the message with the control and stops.
inline void ChecaIcmsSt(data::Query& q, bool comCredito, const std::array<const char*, 3>& controles,
                        const std::function<void(const char* texto, const char* controle)>& falta) {
    const auto F = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
    const auto num = [&q](const char* n) { return itens::num(q, n); };
    if (comCredito) {
        if (num("BASE_CALCULO_ICMS_ST") == 0) falta("Informe Base Calculo ICMS ST ", controles[0]);
        if (num("ALIQUOTA_ICMS_ST") == 0) falta("Informe Aliquota ICMS ST ", controles[1]);
        if (num("VALOR_ICMS_ST") == 0) falta("Informe Valor ICMS ST ", controles[2]);
        F("FORMATO_ICMS_ST_RETIDO").Clear();
        for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"}) F(c).SetAsFloat(0);
        return;
    }
    for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"}) F(c).SetAsFloat(0);
    const double formato = num("FORMATO_ICMS_ST_RETIDO");
    if (formato == 2 || F("VALOR_ICMS_ST").IsNull() || F("VALOR_ICMS_ST").AsString().empty()) F("VALOR_ICMS_ST").SetAsFloat(0);
    const bool comFormato = formato == 1 || formato == 2;
    if (num("VALOR_ICMS_ST") > 0 && !comFormato)
        falta("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório Informar o Formato!",
              "DBLCBFormatoICMSST");
    if (formato == 2 && (num("BASE_CALCULO_ICMS_ST_RETIDO") == 0 || num("ALIQUOTA_ICMS_ST_RETIDO") == 0))
        falta("Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no Estabecimento, é "
              "Obrigatório Informar Base de Calculo, Aliquota e Valor!",
              "DBLCBFormatoICMSST");
    if (comFormato && num("VALOR_ICMS_ST_RETIDO") == 0)
        falta("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório Informar o valor de ICMS ST!",
              "DBLCBFormatoICMSST");
}

// COFINS follows PIS: its tax situation, its rate and, unless the NF-e gave the item's ICMS, its base.
// An item that moves stock, or is bought against an order or a contract (`exigida`), needs a stock
// quantity, unless the category is of a complement or an ICMS transfer; the quantity takes the focus.
// During the unattended Multi CTe import (`multiCte`) the import's text is raised instead.
inline void ChecaQuantidadeEstoque(data::Query& q, FormularioItemEntrada& item, bool exigida, bool multiCte) {
    if (itens::num(q, "QUANTIDADE_UND") > 0 || !exigida) return;
    data::Query& cat = item.Consulta("Q_Categoria");
    const bool comCategoria = cat.Active() && !cat.IsEmpty();
    if (comCategoria && (itens::num(cat, "NOTA_COMPLEMENTO") != 0 || itens::num(cat, "NOTA_TRANSFERENCIA_ICMS") != 0)) return;
    if (multiCte) throw std::runtime_error(itens::kMultiCteInconsistente);
    ui::MessageDlg("Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de "
                   "conversão(Cadastro do Material) da unidade de medida informada!",
                   ui::mtError, {ui::mbOK});
    itens::focaItem(item, "DBEdit13");
    ui::Abort();
}

// The deferred ICMS share lies between 0 and 100%.
inline void ChecaIcmsDiferido(data::Query& q, bool multiCte) {
    const double diferido = itens::num(q, "ICMS_DIFERIDO");
    if (diferido <= 100 && diferido >= 0) return;
    if (multiCte) throw std::runtime_error(itens::kMultiCteInconsistente);
    ui::MessageBox(diferido > 100 ? "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"
                                  : "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor "
                                    "verifique!",
                   "Atenção", ui::MB_ICONERROR);
    ui::Abort();
}

inline void CofinsSegueOPis(data::Query& q) {
    const auto F = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
    F("SITUACAO_TRIBUTARIA_COFINS").SetValue(F("SITUACAO_TRIBUTARIA_PIS").Value());
    F("ALIQUOTA_PIS").SetValue(F("ALIQUOTA_PERCENTUAL_PIS").Value());
    F("ALIQUOTA_COFINS").SetValue(F("ALIQUOTA_PERCENTUAL_COFINS").Value());
    const data::Field* destacado = q.FindField("VALOR_ICMS_DESTACADO_NFE");
    if (!destacado || destacado->IsNull() || destacado->AsFloat() == 0) F("BASE_CALCULO_COFINS").SetValue(F("BASE_CALCULO_PIS").Value());
}

// The item's CIAP value and its book notes. Without CIAP the original value is 0; with the asset
// control an acquisition or a return takes the CIAP base, a transfer needs its original value, above
// the base while it has fewer than 48 instalments. Printing the supplier's ICMS in the books needs
// all five of its fields.
inline void ChecaCiapEObservacoes(data::Query& q, FormularioItemEntrada& item) {
    const auto F = [&q](const char* n) -> data::Field& { return q.FieldByName(n); };
    const auto num = [&q](const char* n) { return itens::num(q, n); };
    const auto refusa = [](const char* texto) {
        itens::recusa(texto, ui::mtError);
        ui::Abort();
    };
    if (num("GERAR_CIAP_BEM") != 1) {
        F("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(0);
    } else if (item.controle_patrimonial() == 1) {
        const char operacao = item.vOperacaoControlePatrimonial();
        if (operacao == 'A' || operacao == 'R') {
            F("VALOR_ORIGINAL_CIAP_BEM").SetValue(F("VALOR_BASE_CIAP_BEM").Value());
        } else if (operacao == 'T') {
            if (num("VALOR_ORIGINAL_CIAP_BEM") == 0) refusa("Por Favor Informe o Valor Original do CIAP!");
            if (num("NUMERO_PARCELA_CIAP_BEM") < 48 && num("VALOR_BASE_CIAP_BEM") >= num("VALOR_ORIGINAL_CIAP_BEM")) {
                F("VALOR_ORIGINAL_CIAP_BEM").SetAsFloat(0);
                refusa("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de Parcelas é "
                       "menor que 48. Por Favor Verifique!");
            }
        }
    }
    if (num("IMPRIME_OBS_LIVROS") == 1)
        for (const char* c : {"IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
                              "IMPRIME_OBS_BASE_CALCULO_ICMS", "IMPRIME_OBS_VALOR_ICMS"})
            if (itens::nulo(q, c)) {
                ui::MessageDlg("Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente "
                               "ao ICMS da nota do fornecedor!",
                               ui::mtError, {ui::mbOK});
                ui::Abort();
            }
}

// The item's stock room for the invoice's company (`valida` answers its name, empty after its own
// message), the intermediary an import on another's account or by order needs, and the shipping
// invoice a category that records returns by shipping invoice needs (any other drops it).
inline void ChecaAlmoxarifadoIntermediadorRemessa(data::Query& q, const data::DataSet& nota, FormularioItemEntrada& item,
                                                 const std::function<std::string(double, double, double)>& valida,
                                                 bool apontaRetornoRemessa) {
    const std::string almoxarifado =
        valida(itens::num(q, "CODIGO_ALMOXARIFADO"), itens::num(nota, "CODIGO_EMPRESA"), itens::num(q, "CODIGO_MATERIAL"));
    if (almoxarifado.empty()) ui::Abort();
    q.FieldByName("NOME_ALMOXARIFADO").SetAsString(almoxarifado);
    if (auto* tipo = dynamic_cast<ui::RadioGroup*>(itens::controleItem(item, "rgTipoIntermediador"));
        tipo && (tipo->ItemIndex() == 1 || tipo->ItemIndex() == 2) && itens::nulo(q, "IMPORT_ID_ENTIDADE_INTER")) {
        ui::MessageDlg("Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!", ui::mtWarning,
                       {ui::mbOK});
        itens::focaItem(item, "DBIntermediador");
        ui::Abort();
    }
    if (!apontaRetornoRemessa) {
        q.FieldByName("SEQUENCIAL_NOTA_SAIDA").Clear();
        return;
    }
    if (itens::num(q, "SEQUENCIAL_NOTA_SAIDA") != 0) return;
    ui::MessageDlg("Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de "
                   "Retorno por Nota de Remessa, portanto, torna-se obrigatório o preenchimento da Nota Remessa!",
                   ui::mtError, {ui::mbOK});
    if (ui::Control* c = itens::controleItem(item, "edtNotaRemessa")) shell::FocaCampo(*c);
    ui::Abort();
}

// The cost-object split of the item (`total`, and `quantidade` of maintenance orders) against the
// item's value with its share of the invoice's discount, its freight, its expenses and the retained ST
// when it has no ST of its own, compared as texts. A difference is only a warning, answered without
// it (false) while `calaNaImportacao` (the XML mapping dialog is showing); a split whose maintenance
// quantity differs from the item's is refused when the invoice asks for orders on direct
// application and is not closed.
inline bool ConfereRateioItem(const data::DataSet& q, const data::DataSet& n, double total, double quantidade,
                              bool calaNaImportacao) {
    const auto num = [](const data::DataSet& d, const char* c) { return itens::num(d, c); };
    const std::string S = data::FormatFloat("##,###,###,##0.00", total);
    double esperado = num(q, "VALOR_TOTAL");
    if (num(n, "DESCONTOS") > 0 && num(n, "TOTAL_PRODUTOS") + num(n, "VALOR_SERVICO") > 0) esperado -= num(q, "DESCONTO_NOTA");
    esperado += num(q, "VALOR_FRETE") + num(q, "DESPESAS_ACESSORIAS");
    if (num(q, "VALOR_ICMS_ST") <= 0) esperado += num(q, "VALOR_ICMS_ST_RETIDO");
    const std::string T = num(q, "VALOR_TOTAL") != 0 ? data::FormatFloat("##,###,###,##0.00", esperado) : std::string();
    if (T != S) {
        if (calaNaImportacao) return false;
        ui::MessageDlg("O total do rateio custo ( " + S + " ) não confere com o \r\nvalor da nota ( " + T + " ) !", ui::mtWarning,
                       {ui::mbOK});
        return true;
    }
    const data::Field* situacao = n.FindField("SITUACAO");
    if (num(q, "QUANTIDADE_CONVERSAO") == quantidade || num(n, "EXIGE_OS_MNT_APLICACAO_DIRETA") != 1 ||
        (situacao && situacao->AsString() == "F"))
        return true;
    ui::MessageDlg("A quantidade ( " + data::FloatToStr(quantidade) +
                       " ) da ordem de serviço na distribuição não confere com a \r\nquantidade do item ( " +
                       data::FloatToStr(num(q, "QUANTIDADE_CONVERSAO")) + " ) ! Por Favor verifique!",
                   ui::mtError, {ui::mbOK});
    return false;
}

// The stock room read for the item (its name, code and whether it is active for the material): its
// name, or an empty text after the refusal's message. `nuloDesativa`: a stock room without the flag
// counts as inactive.
inline std::string NomeAlmoxarifado(const db::ResultSet& r, double almoxarifado, double empresa, double material,
                                    bool nuloDesativa) {
    if (r.empty()) {
        ui::MessageDlg("ATENÇÃO: O almoxarifado " + data::FloatToStr(almoxarifado) + " não pertence a empresa " +
                           data::FloatToStr(empresa) + ", ou não pertence ao material " + data::FloatToStr(material) +
                           "! Por favor, verifique! ",
                       ui::mtError, {ui::mbOK});
        return "";
    }
    const db::Value& ativo = r.rows[0][2];
    if (ativo.isNull() ? nuloDesativa : ativo.asString() == "0") {
        ui::MessageDlg("Operação não permitida! Almoxarifado " + data::FloatToStr(almoxarifado) + " desativado para o Material " +
                           data::FloatToStr(material) + "! Verifique o cadastro de Materiais!",
                       ui::mtError, {ui::mbOK});
        return "";
    }
    return r.rows[0][0].asString();
}

// A statement of an item check and the names of the values it binds, in the order the check passes
// them: each header writes its own text.
template <std::size_t N>
struct Consulta {
    const char* sql;
    std::array<const char*, N> nomes;

    db::Params liga(const std::array<db::Value, N>& valores) const {
        db::Params p;
        for (std::size_t i = 0; i < N; ++i) p.push_back({nomes[i], valores[i]});
        return p;
    }
};

// How a header shows a check's message: the current one raises the import's text instead during the
// unattended Multi CTe import.
using Recusa = void (*)(const std::string& texto, ui::DialogKind tipo);
inline void mostraRecusa(const std::string& texto, ui::DialogKind tipo) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

// What the item checks of the two headers do differently: their statements' texts, the item form's
// ICMS ST edits, how a refusal is shown, and three small rules each header keeps.
struct PerfilChecagemItem {
    Consulta<3> conversao;     // material, quantity, unit
    Consulta<2> modelo;        // the asset model's code, the brand's id
    Consulta<1> st;            // the item's tax situation
    Consulta<2> quebraPeso;    // invoice, material
    Consulta<3> almoxarifado;  // stock room, company, material
    std::array<const char*, 3> controlesSt;
    Recusa recusa;
    // The aggregated asset's description is cleared to Null rather than to an empty text.
    bool agregadoVazioNulo;
    // The split lines' material, stock room and invoice count only when there is a line.
    bool rateioSoComLinhas;
    // A stock room without the active flag counts as inactive.
    bool almoxarifadoNuloDesativa;
};

inline const PerfilChecagemItem& PerfilChecagemNovo() {
    static const PerfilChecagemItem p{
        {"SELECT KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:M, :Q, :U) FROM DUAL", {"M", "Q", "U"}},
        {"SELECT ID_MODELO_BEM FROM KORVA_FIS.MODELO_BEM WHERE CODIGO_MODELO_BEM = :C AND ID_MARCA_BEM = :M", {"C", "M"}},
        {"SELECT SUBSTITUICAO_TRIBUTARIA FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :C", {"C"}},
        {"SELECT NVL(M.QUEBRA_PESO, 0) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI\n"
         " JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = BI.CODIGO_PRODUTO\n"
         " LEFT JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.ID_MOTIVO_DEVOLUCAO_VENDA = BI.ID_MOTIVO_DEVOLUCAO_VENDA\n"
         " JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.ID_BOLETIM_OCORRENCIA_DEV = BI.ID_BOLETIM_OCORRENCIA_DEV\n"
         "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :N AND NVL(B.OPERACAO, ' ') <> 'R' AND P.CODIGO_MATERIAL = :M\n"
         "ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV",
         {"N", "M"}},
        {"SELECT /*PRG# 1707*/ A.Nome, A.Codigo_Almoxarifado, E.ativo\n"
         "FROM KORVA_MAT.v_Almoxarifado A, KORVA_MAT.estoque E\n"
         "WHERE A.Codigo_Almoxarifado = E.Codigo_Almoxarifado AND A.Codigo_Almoxarifado = :ALMOXARIFADO\n"
         " AND (A.Codigo_Empresa = :EMPRESA OR A.Codigo_Empresa IS NULL) AND E.Codigo_Material = :MATERIAL",
         {"ALMOXARIFADO", "EMPRESA", "MATERIAL"}},
        {"DBEdit40", "DBEdit41", "DBEdit43"},
        &itens::recusa,
        true,
        true,
        true};
    return p;
}

inline const PerfilChecagemItem& PerfilChecagemPrimeiraGeracao() {
    static const PerfilChecagemItem p{
        {"SELECT /*PRG #1754*/ KORVA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA(:MATERIAL,:QUANTIDADE,:UNIDADE) QTDE FROM DUAL ",
         {"MATERIAL", "QUANTIDADE", "UNIDADE"}},
        {"SELECT /*PRG #1754*/ ID_MODELO_BEM FROM KORVA_FIS.MODELO_BEM"
         " WHERE CODIGO_MODELO_BEM = :CODIGO_MODELO_BEM AND ID_MARCA_BEM = :ID_MARCA_BEM",
         {"CODIGO_MODELO_BEM", "ID_MARCA_BEM"}},
        {"select st.substituicao_tributaria from korva_fis.situacao_tributaria st where st.codigo_situacao_tributaria = :codigo",
         {"codigo"}},
        {"SELECT /*PRG #1754*/ M.QUEBRA_PESO FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KORVA_VEN.BOLETIM_OCORRENCIA_DEV B,\n"
         " KORVA_VEN.PRODUTO P, KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M\n"
         "WHERE M.ID_MOTIVO_DEVOLUCAO_VENDA = I.ID_MOTIVO_DEVOLUCAO_VENDA AND P.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
         " AND B.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV\n"
         " AND P.CODIGO_MATERIAL = :CODIGO_MATERIAL AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
         {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL"}},
        {"SELECT /*PRG# 1707*/ A.Nome, A.Codigo_Almoxarifado, E.ativo \n"
         "FROM KORVA_MAT.v_Almoxarifado A, korva_mat.estoque E\n"
         "WHERE A.Codigo_Almoxarifado = E.Codigo_Almoxarifado AND (A.codigo_empresa = :codigo_empresa OR A.codigo_empresa IS NULL)\n"
         " AND E.codigo_material = :codigo_material AND A.Codigo_Almoxarifado = :codigo_almoxarifado",
         {"codigo_almoxarifado", "codigo_empresa", "codigo_material"}},
        {"DbEdtBaseCalculoAproveitamentoICMSST", "DbEdtAliquotaAproveitamentoICMSST", "DbEdtValorAproveitamentoICMSST"},
        &mostraRecusa,
        false,
        false,
        false};
    return p;
}

// An item cleared abroad ("EX") is refused on the import tab; then the item form works out the unit
// cost and the three tax situations.
inline void ChecaDesembaracoESituacoes(data::Query& q, FormularioItemEntrada& item, const PerfilChecagemItem& p) {
    const auto texto = [&q](const char* c) {
        const data::Field* f = q.FindField(c);
        return f && !f->IsNull() ? f->AsString() : std::string();
    };
    if (texto("UF_DESEMBARACO") == "EX") {
        p.recusa("UF do desembaraço deve ser diferente de EX!", ui::mtWarning);
        itens::mostraAbaItem(item, "TS_Importacao");
        itens::focaItem(item, "DBEdit66");
        ui::Abort();
    }
    item.Valor_Unitario();
    item.verifica_situacao(texto("CODIGO_SITUACAO_TRIBUTARIA"), texto("SITUACAO_TRIBUTARIA_IPI"), texto("SITUACAO_TRIBUTARIA_PIS"), 0,
                           0);
}

// The aggregated asset's description and id, read by its code through the item form's `Q_Bem`. No
// code clears both.
inline void AgregadoDoItem(data::Query& q, FormularioItemEntrada& item, const PerfilChecagemItem& p) {
    const bool vazioNulo = p.agregadoVazioNulo;
    data::Field* agregado = q.FindField("CODIGO_AGREGADO");
    if (!agregado) return;
    data::Field* descricao = q.FindField("DESC_AGREGADO");
    if (agregado->IsNull()) {
        if (descricao && vazioNulo) descricao->Clear();
        if (descricao && !vazioNulo) descricao->SetAsString("");
        q.FieldByName("ID_AGREGADO").Clear();
        return;
    }
    data::Query& bem = item.Consulta("Q_Bem");
    bem.Close();
    bem.ParamByName("CODIGO_BEM").SetValue(agregado->Value());
    bem.Open();
    if (bem.IsEmpty()) return;
    if (descricao) descricao->SetValue(bem.FieldByName("DESCRICAO").Value());
    q.FieldByName("ID_AGREGADO").SetValue(bem.FieldByName("ID_BEM").Value());
}

// The weight-break flag of the occurrence bulletin's reason for the item's material, 0 when the invoice
// asks for no bulletin (`comBoletim`). A material outside the bulletins is refused.
inline int QuebraPesoDoBoletim(const data::Query& q, const data::DataSet& n, bool comBoletim, const PerfilChecagemItem& p) {
    if (!comBoletim) return 0;
    const Consulta<2>& sql = p.quebraPeso;
    const auto motivo =
        q.Session().query(sql.sql, sql.liga({itens::valor(n, "SEQUENCIAL_NOTA_ENTRADA"), itens::valor(q, "CODIGO_MATERIAL")}));
    if (motivo.empty()) {
        p.recusa("O Material deverá pertencer ao Boletim de Ocorrência selecionado! ", ui::mtError);
        ui::Abort();
    }
    const db::Value& quebra = motivo.rows[0][0];
    return quebra.isNull() ? 0 : int(quebra.asDouble());
}

// The item's stock unit cost, after its share of the invoice's discount, is never negative.
inline void ChecaCustoUnitario(const data::DataSet& q, const PerfilChecagemItem& p) {
    if (itens::num(q, "VALOR_UNITARIO") >= 0) return;
    p.recusa("O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do item não "
             "está maior que o Total de Produtos/Serviços!",
             ui::mtWarning);
    ui::Abort();
}

// The ICMS ST check of an item whose category does not reimburse the ST (`semRessarcimento`), by
// whether the item's tax situation carries the credit; a missing value is shown on the item form's
// ICMS ST tab. Then COFINS follows PIS.
inline void ChecaStECofins(data::Query& q, FormularioItemEntrada* item, bool semRessarcimento, const PerfilChecagemItem& p) {
    if (semRessarcimento) {
        const db::Value credito = q.Session().scalar(p.st.sql, p.st.liga({itens::valor(q, "CODIGO_SITUACAO_TRIBUTARIA")}));
        ChecaIcmsSt(q, !credito.isNull() && credito.asDouble() == 1, p.controlesSt, [item](const char* texto, const char* controle) {
            ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
            if (item) {
                itens::mostraAbaItem(*item, "TSICMSST");
                itens::focaItem(*item, controle);
            }
            ui::Abort();
        });
    }
    CofinsSegueOPis(q);
}

// The item's completion before it is stored: the stock quantity converted from the purchase unit, the
// lot quantity (`loteDivergente` answers a difference with the invoice's), the asset's brand and model
// ids and, on the item form with asset control, the asset edits and the depreciation and CIAP base.
// `item` is null when the header has no item form open.
inline void CompletaItem(data::Query& q, FormularioItemEntrada* item, const PerfilChecagemItem& t,
                         const std::function<void()>& loteDivergente) {
    db::Session& s = q.Session();
    auto F = [&q](const char* c) -> data::Field& { return q.FieldByName(c); };
    const db::Value unidade = itens::nulo(q, "UNIDADE_ENTRADA") ? db::Value() : db::Value(F("UNIDADE_ENTRADA").AsString());
    const db::Value convertida =
        s.scalar(t.conversao.sql, t.conversao.liga({itens::valor(q, "CODIGO_MATERIAL"), itens::valor(q, "QUANTIDADE_UND"), unidade}));
    if (!convertida.isNull() && convertida.asDouble() > 0)
        F("QUANTIDADE").SetAsFloat(convertida.asDouble());
    else
        F("QUANTIDADE").SetValue(F("QUANTIDADE_CONVERSAO").Value());
    const data::Variant lote =
        shell::BuscaValorTabela("KORVA_MAT.MATERIAL", "UTILIZA_LOTE_VALIDADE", "CODIGO_MATERIAL", F("CODIGO_MATERIAL").Value());
    if (item && !lote.IsNull() && lote.AsString() == "S" && q.State() == data::DataSetState::Edit && !item->ClickAdiciona()) {
        data::Query& total = item->Consulta("Q_TotalLote");
        total.Close();
        total.ParamByName("SEQUENCIAL_ITEM_ENTRADA").SetValue(F("SEQUENCIAL_ITEM_ENTRADA").Value());
        total.Open();
        if (itens::num(q, "QUANTIDADE_UND") != itens::num(total, "QUANTIDADE")) loteDivergente();
    }
    // The brand's id is bound into the model's look-up: no brand finds no model.
    if (!itens::nulo(q, "CODIGO_MARCA_BEM"))
        F("ID_MARCA_BEM").SetValue(
            shell::BuscaValorTabela("KORVA_FIS.MARCA_BEM", "ID_MARCA_BEM", "CODIGO_MARCA_BEM", F("CODIGO_MARCA_BEM").Value()));
    if (!itens::nulo(q, "CODIGO_MODELO_BEM")) {
        const db::Value modelo = s.scalar(t.modelo.sql, t.modelo.liga({itens::valor(q, "CODIGO_MODELO_BEM"), itens::valor(q, "ID_MARCA_BEM")}));
        if (modelo.isNull())
            F("ID_MODELO_BEM").Clear();
        else
            F("ID_MODELO_BEM").SetAsFloat(modelo.asDouble());
    }
    if (!item || item->controle_patrimonial() != 1) return;
    const bool semBem = itens::nulo(q, "CODIGO_BEM");
    for (const char* c : {"DBEdit29", "SpeedButton8"})
        if (ui::Control* k = itens::controleItem(*item, c)) {
            k->SetEnabled(semBem);
            k->Color_ = semBem ? ui::clWindow : ui::clMenu;
        }
    if (!itens::nulo(q, "ID_CATEGORIA_BEM"))
        F("CALCULAR_DEPRECIACAO").SetValue(
            shell::BuscaValorTabela("KORVA_FIS.CATEGORIA", "CALCULAR_DEPRECIACAO", "ID_CATEGORIA", F("ID_CATEGORIA_BEM").Value()));
    if (itens::num(q, "GERAR_CIAP_BEM") == 0) F("VALOR_BASE_CIAP_BEM").SetAsFloat(0);
}

// What the cost-object split of the item is summed by: the material, stock room and invoice of the
// item form's split lines while their query is open, else the item's own; `linhas` is that query, or
// null.
struct ChaveRateio {
    db::Value material, almoxarifado, nota;
    data::Query* linhas = nullptr;
};

inline ChaveRateio ChaveDoRateio(const data::DataSet& q, FormularioItemEntrada* item, const PerfilChecagemItem& p) {
    ChaveRateio c{itens::valor(q, "CODIGO_MATERIAL"), itens::valor(q, "CODIGO_ALMOXARIFADO"), itens::valor(q, "SEQUENCIAL_NOTA_ENTRADA")};
    if (!item) return c;
    data::Query& oc = item->Consulta("Q_Objeto_Custo_Empenho");
    if (!oc.Active()) return c;
    c.linhas = &oc;
    if (p.rateioSoComLinhas && oc.IsEmpty()) return c;
    c.material = itens::valor(oc, "CODIGO_MATERIAL");
    c.almoxarifado = itens::valor(oc, "CODIGO_ALMOXARIFADO");
    c.nota = itens::valor(oc, "SEQUENCIAL_NOTA_ENTRADA");
    return c;
}

// The stock room's name for the item, or an empty text after the refusal's message.
inline std::string ValidaAlmoxarifado(db::Session& s, const PerfilChecagemItem& p, double almoxarifado, double empresa,
                                      double material) {
    const auto r = s.query(p.almoxarifado.sql, p.almoxarifado.liga({db::Value(almoxarifado), db::Value(empresa), db::Value(material)}));
    return NomeAlmoxarifado(r, almoxarifado, empresa, material, p.almoxarifadoNuloDesativa);
}

}  // namespace invoices::checagem
