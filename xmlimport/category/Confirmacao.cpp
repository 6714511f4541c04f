// Committing the entry category, the profile's way: the caption, the category row and its flags, the
// first building of the rows with the purchase orders, the automatic titles, the columns and boxes
// the category shapes; the search and the fill-in prompt.
#include <cmath>
#include <stdexcept>

#include "platform/data/Variant.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/C_PesquisaGlobal5.h"
#include "shell/ValorBanco.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/PerfilCategoria.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/rules/Comum.h"

namespace xmlimport::category {

using engine::Perfil;
using engine::TF_Mapeamento;

namespace {

bool mantemCaixas = false;

constexpr const char* kNaoCadastrada = "Categoria de entrada não cadastrada";
constexpr const char* kCaptionInformacao = ".:: Informação ::.";

// A column of the open category row; 0 for Null (the statement's NVL) or a missing column.
double flag(const TF_Mapeamento& tela, const char* coluna) {
    data::Query* q = tela.q_CategoriaEntrada;
    if (!q || !q->Active() || q->IsEmpty()) return 0;
    data::Field* f = q->FindField(coluna);
    return f && !f->IsNull() ? f->AsFloat() : 0;
}

void mostraColuna(TF_Mapeamento& tela, const char* campo, bool visivel) {
    for (ui::GridColumn& c : tela.cxGrid1->Columns)
        if (c.FieldName == campo) c.Visible = visivel;
}

void editaColuna(TF_Mapeamento& tela, const char* campo, bool editavel) {
    for (ui::GridColumn& c : tela.cxGrid1->Columns)
        if (c.FieldName == campo) c.ReadOnly = !editavel;
}

void legenda(TF_Mapeamento& tela) {
    const data::Variant d = shell::BuscaValorTabela("KORVA_MAT.CATEGORIA_NOTA_ENTRADA", "DESCRICAO",
                                                    "SEQUENCIAL_CATEGORIA_ENTRADA",
                                                    data::Variant(tela.edt_CategoriaEntrada->Text()));
    tela.lblCategoria->SetCaption(d.IsNull() ? std::string() : d.AsString());
}

// Reads the category row; false (with the focus back in the field) when there is none.
bool leCategoria(TF_Mapeamento& tela, double valor) {
    data::Query& q = *tela.q_CategoriaEntrada;
    q.Close();
    q.ParamByName("sequencial_categoria_entrada").SetAsFloat(valor);
    q.Open();
    return !q.IsEmpty();
}

[[noreturn]] void naoCadastrada(TF_Mapeamento& tela, bool levanta, const std::string& texto) {
    if (tela.edt_CategoriaEntrada->CanFocus()) tela.SetActiveControl(tela.edt_CategoriaEntrada);
    if (levanta) throw std::runtime_error(texto);
    tela.contexto().Caixa(texto, kCaptionInformacao);
}

// The first building of the rows, then the screen's consolidation of the items' purchase orders.
void mapeia(TF_Mapeamento& tela, const char* ordens) {
    buscaDeParaCategoria(tela);
    if (ordens) tela.Dispara(ordens);
}

// The ICMS reduction column follows the current row's supplier code: shown for a taxed code with a
// reduction type, hidden otherwise (a current merged row then keeps no reduction).
void colunaReducao(TF_Mapeamento& tela, const char* campo) {
    data::MemTable& d = *tela.RxMemoryData;
    if (!d.Active() || d.IsEmpty()) return;
    const double icms = shell::TextoParaFloat(d.FieldByName("IcmsDe").AsString(), 0);
    const db::ResultSet r = rules::Banco().query(
        "SELECT CODIGO_TIPO_TRIBUTACAO TIPO_TRIBUTACAO_ICMS, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO TIPO_REDUCAO_ICMS\n"
        "FROM KORVA_FIS.SITUACAO_TRIBUTARIA\n"
        "WHERE TO_NUMBER(CODIGO_SITUACAO_TRIBUTARIA) = :SITUACAO_ICMS",
        {{"SITUACAO_ICMS", icms}});
    const double tipo = r.empty() || r.rows[0][0].isNull() ? -1 : r.rows[0][0].asDouble();
    const double reducao = r.empty() ? 0 : r.rows[0][2].asDouble();
    if (tipo != 1) {
        mostraColuna(tela, campo, false);
        return;
    }
    if (reducao != 0) {
        mostraColuna(tela, campo, true);
        return;
    }
    mostraColuna(tela, campo, false);
    data::MemTable* aux = tela.RxMemoryDataAux;
    if (aux && (aux->State() == data::DataSetState::Edit || aux->State() == data::DataSetState::Insert)) {
        if (d.State() != data::DataSetState::Edit && d.State() != data::DataSetState::Insert) d.Edit();
        d.FieldByName("ReducaoIcms").SetAsFloat(0);
        aux->FieldByName("ReducaoIcms").SetAsFloat(0);
    }
}

// Without the header boxes' own part the boxes the category asks for are shown and the tables and
// flags they fed are emptied.
void limpaDados(TF_Mapeamento& tela) {
    if (MantemCaixasCabecalho::Ativo()) return;
    if (tela.Dispara(kLimpaDadosCategoria)) return;
    for (data::MemTable* t : {tela.RxMemoryOrdemCompra, tela.RxMemoryBO, tela.RxMemoryOcAnimais}) {
        if (!t) continue;
        t->Close();
        t->Open();
    }
    // The hidden memo mirrors the order box.
    if (tela.Memo_OrdemCompra) tela.Memo_OrdemCompra->Clear();
}

void configuraPaineis(TF_Mapeamento& tela) {
    if (tela.Dispara(kConfiguraPaineisCategoria)) return;
    const bool nfe = tela.TipoDocumentoXML() == "NFe";
    for (ui::GroupBox* g : {tela.gbOrdemCompraAnimais, tela.gbContratoDespesas, tela.gbBoletimOcorrencia})
        if (g) g->SetVisible(false);
    if (tela.gbOrdemCompra) tela.gbOrdemCompra->SetVisible(nfe);
    if (flag(tela, "SOLICITAR_BOLETIM_OCORRENCIA") == 1) {
        if (tela.gbBoletimOcorrencia) tela.gbBoletimOcorrencia->SetVisible(true);
        if (tela.gbOrdemCompra) tela.gbOrdemCompra->SetVisible(false);
    } else if (flag(tela, "CONTRATO_DESPESA") == 1) {
        if (tela.gbContratoDespesas) tela.gbContratoDespesas->SetVisible(true);
        if (tela.gbOrdemCompra) tela.gbOrdemCompra->SetVisible(false);
    }
    if (flag(tela, "EXIGE_ORDEM_COMPRA_ANIMAIS") == 1) {
        for (ui::GroupBox* g : {tela.gbBoletimOcorrencia, tela.gbContratoDespesas, tela.gbOrdemCompra})
            if (g) g->SetVisible(false);
        if (tela.gbOrdemCompraAnimais) tela.gbOrdemCompraAnimais->SetVisible(true);
    }
}

// ---- the commits -----------------------------------------------------------------------------

void confirmaV3N(TF_Mapeamento& tela) {
    tela.vRealizaApontamentoRetornoNotaRemessa = 0;
    tela.vIdModalidadeTransporte = 0;
    tela.vCategoriaServico = 0;
    legenda(tela);
    const double valor = tela.edt_CategoriaEntrada->Value();
    if (valor > 0) {
        if (valor != tela.old_Categoria) tela.permiteAlterarAliqPISCOFINS = false;
        const bool existe = leCategoria(tela, valor);
        mostraColuna(tela, "QtdeCxPc", flag(tela, "UTILIZA_QUANTIDADE_CAIXA") == 1);
        if (!existe) naoCadastrada(tela, true, kNaoCadastrada);
        tela.SetSeqCategoriaEntrada(data::Variant(valor));
        if (tela.old_Categoria == 0) mapeia(tela, "consolidaOrdensCompra");
        tela.vRealizaApontamentoRetornoNotaRemessa = int(flag(tela, "REALIZAR_APONTAMENTO_RET_REM"));
        tela.vCategoriaServico = int(flag(tela, "SERVICOS"));
        tela.vIdModalidadeTransporte = int(flag(tela, "ID_MODALIDADE_TRANSPORTE"));
        tela.vPermiteTrasporteInterestadual = int(flag(tela, "PERMITIR_TRANSP_INTERESTADUAL"));
        const bool editaQuantidades = flag(tela, "DEVOLUCAO") == 1 || flag(tela, "NOTA_COMPLEMENTO") == 1;
        editaColuna(tela, "QuantidadeConvertida", editaQuantidades);
        editaColuna(tela, "QuantidadeCompra", editaQuantidades);
        tela.Dispara(kGeraTitulosAutomaticos);
    }
    orders::exibeColunaNotaRemessa(tela);
    if (tela.RxMemoryData->Active() && !tela.RxMemoryData->IsEmpty()) {
        colunaReducao(tela, "ReducaoIcms");
        limpaDados(tela);
        configuraPaineis(tela);
    }
    atualizaPreenchimento(tela);
    HabilitaDesabilitaImpostoEntradaAutomatico(tela);
}

void confirmaV2N(TF_Mapeamento& tela) {
    legenda(tela);
    const double valor = tela.edt_CategoriaEntrada->Value();
    if (valor > 0) {
        if (tela.old_Categoria == 0) {
            if (!leCategoria(tela, valor)) naoCadastrada(tela, false, std::string(" - ") + kNaoCadastrada);
            tela.SetSeqCategoriaEntrada(data::Variant(valor));
            mapeia(tela, "consolidaOrdensCompra");
        }
        tela.Dispara(kGeraTitulosAutomaticos);
    }
    atualizaPreenchimento(tela);
    HabilitaDesabilitaColunasImpostoAuto(tela);
}

// The first-generation NF-e 3.10 and NF-e 2.00 screens: only the first commit reads and maps.
void confirmaPrimeira(TF_Mapeamento& tela, const char* ordens) {
    legenda(tela);
    const double valor = tela.edt_CategoriaEntrada->Value();
    if (valor <= 0) return;
    if (tela.old_Categoria == 0) {
        if (!leCategoria(tela, valor)) naoCadastrada(tela, false, kNaoCadastrada);
        tela.SetSeqCategoriaEntrada(data::Variant(valor));
        mapeia(tela, ordens);
    }
    tela.Dispara(kGeraTitulosAutomaticos);
}

// The first-generation NF-e 4.00 screen: a changed category is read again with its two flags.
void confirmaV3(TF_Mapeamento& tela) {
    tela.vRealizaApontamentoRetornoNotaRemessa = 0;
    tela.vCategoriaServico = 0;
    legenda(tela);
    const double valor = tela.edt_CategoriaEntrada->Value();
    if (valor > 0) {
        // The row open is read again when the category changed, or when another one was read since.
        if (valor != tela.old_Categoria || flag(tela, "SEQUENCIAL_CATEGORIA_ENTRADA") != valor) {
            if (valor != tela.old_Categoria) tela.permiteAlterarAliqPISCOFINS = false;
            const bool existe = leCategoria(tela, valor);
            mostraColuna(tela, "QtdeCxPc", flag(tela, "UTILIZA_QUANTIDADE_CAIXA") == 1);
            if (!existe) naoCadastrada(tela, false, kNaoCadastrada);
            tela.SetSeqCategoriaEntrada(data::Variant(valor));
            if (tela.old_Categoria == 0) mapeia(tela, "atualizaOrdensCompra");
        }
        // The flags of the category in use (an unchanged one keeps its row open).
        tela.vRealizaApontamentoRetornoNotaRemessa = int(flag(tela, "REALIZAR_APONTAMENTO_RET_REM"));
        tela.vCategoriaServico = int(flag(tela, "SERVICOS"));
        tela.Dispara(kGeraTitulosAutomaticos);
    }
    orders::exibeColunaNotaRemessa(tela);
    colunaReducao(tela, "ALIQUOTA_RED_ICMS_ST_RETIDO");
}

}  // namespace

MantemCaixasCabecalho::MantemCaixasCabecalho() : antes_(mantemCaixas) { mantemCaixas = true; }
MantemCaixasCabecalho::~MantemCaixasCabecalho() { mantemCaixas = antes_; }
bool MantemCaixasCabecalho::Ativo() { return mantemCaixas; }

void edt_CategoriaEntradaExit(TF_Mapeamento& tela) {
    switch (DadosCategoria(tela.perfil().perfil).confirmacao) {
        case Confirmacao::AtualNFe400: confirmaV3N(tela); break;
        case Confirmacao::AtualNFe310: confirmaV2N(tela); break;
        case Confirmacao::Geracao1NFe310: confirmaPrimeira(tela, "carregaOrdensCompra"); break;
        case Confirmacao::Geracao1NFe400: confirmaV3(tela); break;
        case Confirmacao::Geracao1NFe200: confirmaPrimeira(tela, nullptr); break;
    }
}

void b_PesquisaClick(TF_Mapeamento& tela) {
    const data::Variant v = tela.abrePesquisa(
        "Select sequencial_categoria_entrada \"Código\", descricao \"Descrição\" From KORVA_MAT.CATEGORIA_NOTA_ENTRADA "
        "ORDER BY descricao");
    if (v.IsNull() || v.AsString().empty()) return;
    const double d = v.AsFloat();
    tela.edt_CategoriaEntrada->SetText(d == std::floor(d) && std::fabs(d) < 1e15
                                           ? std::to_string(static_cast<long long>(d))
                                           : v.AsString());
    tela.edt_CategoriaEntradaExit(&tela);
}

void atualizaPreenchimento(TF_Mapeamento& tela) {
    // A category that is no whole number counts as 0.
    const double categoria = shell::TextoParaFloat(tela.edt_CategoriaEntrada->Text(), 0);
    const bool semCategoria = categoria == 0 || categoria != std::floor(categoria);
    tela.lbPreenchimento->SetVisible(tela.edt_Data->Text().empty() || semCategoria);
}

}  // namespace xmlimport::category
