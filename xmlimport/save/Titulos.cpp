// The payable titles of the saved invoice (the slot kPassoTitulos) and the transfer orders' box
// quantities (kPassoAntesCommit), inside the save's transaction.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Errors.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

namespace {

struct Titulo {
    db::Value fornecedor, vencimento, valor;
    bool aprovado = false, adiantamento = false;
    db::Value sequencialTitulo;
    std::optional<double> data;  // the due date, for the ordering (none first)
};

db::Value valorCampo(const data::Field& f) {
    if (f.IsNull()) return db::Value();
    return db::Value(f.AsFloat());
}

bool marcado(const data::MemTable& t, const char* campo) {
    const data::Field* f = t.FindField(campo);
    return f && !f->IsNull() && shell::TrimTexto(f->AsString()) == "1";
}

// The rows as the titles grid shows them once sorted by its due-date column, ascending; rows of one
// due date keep their order.
std::vector<Titulo> titulosPorVencimento(data::MemTable& t, bool mostrado) {
    std::vector<Titulo> r;
    for (t.First(); !t.Eof(); t.Next()) {
        Titulo x;
        x.fornecedor = valorCampo(t.FieldByName("Fornecedor"));
        const data::Field& venc = t.FieldByName("DataVencimento");
        if (!venc.IsNull()) {
            x.data = venc.AsDateTime().serial;
            x.vencimento = db::Value::dateTime(*x.data);
        }
        x.valor = valorCampo(t.FieldByName("Valor"));
        // The first-generation NF-e 4.00 screen stores the value as its grid shows it, to the cent.
        if (mostrado && !x.valor.isNull())
            x.valor = db::Value(data::TryStrToFloat(data::FormatFloat("0.00", x.valor.asDouble()))
                                    .value_or(x.valor.asDouble()));
        x.aprovado = marcado(t, "Aprovado");
        x.adiantamento = marcado(t, "Adiantamento");
        if (const data::Field* s = t.FindField("SequencialTitulo")) x.sequencialTitulo = valorCampo(*s);
        r.push_back(std::move(x));
    }
    std::stable_sort(r.begin(), r.end(), [](const Titulo& a, const Titulo& b) { return a.data < b.data; });
    return r;
}

// The supplier of a title must be an active entity.
void checaFornecedorAtivo(TF_Mapeamento& tela, const Titulo& t) {
    const data::Variant entidade =
        shell::BuscaValorTabela("korva_mat.fornecedor", "id_entidade", "codigo_fornecedor",
                                t.fornecedor.isNull() ? data::Variant() : data::Variant(t.fornecedor.asDouble()));
    if (!entidade.IsNull() && shell::EntidadeAtiva(entidade.AsFloat()) != 0) return;
    if (Eh(tela, Perfil::V3N))
        throw std::runtime_error(
            " - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    Erro(tela, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
}

// An existing advance title chosen for the invoice takes the invoice's key; what is already paid
// against the invoice may not exceed its total.
double vinculaAdiantamento(TF_Mapeamento& tela, const Titulo& t) {
    Banco().execute(
        "UPDATE KORVA_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR",
        {{"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada}, {"SEQUENCIAL_TITULO_PAGAR", t.sequencialTitulo}});
    const double pago =
        Banco()
            .scalar("/*PRG #1754*/ SELECT NVL(SUM(VN.VALOR_PAGO),0) FROM KORVA_MAT.VENCIMENTOS_NOTA VN"
                    " JOIN KORVA_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR"
                    " WHERE TP.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND VN.SEQUENCIAL_NOTA_ENTRADA = :NOTA",
                    {{"NOTA", tela.SequencialNotaEntrada}})
            .asDouble();
    if (pago == 0 && tela.nValotTotalNF == 0)
        throw std::runtime_error(
            "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
    if (pago > tela.nValotTotalNF)
        throw std::runtime_error(
            "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
    return t.sequencialTitulo.asDouble();
}

double insereTitulo(TF_Mapeamento& tela, const Titulo& t, std::size_t posicao, double empresa, double local) {
    const double sequencial = shell::ProximoSequencial("KORVA_FIN.SQ_TITULO_PAGAR");
    const std::optional<double> emissao = tela.edt_Data->Date();
    Banco().execute(
        "BEGIN\n"
        "  INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO,\n"
        "    DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO,\n"
        "    VALOR_PAGO, ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA, SEQUENCIAL_ESPECIE_TITULO,\n"
        "    ORIGEM, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, SEQUENCIAL_NOTA_ENTRADA,\n"
        "    CODIGO_EMPRESA_LOCAL)\n"
        "  VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO,\n"
        "    :DATA_VENCIMENTO, :VALOR, :NUMERO_TITULO, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
        "    (SELECT SEQUENCIAL_ESPECIE_DEFAULT FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA),\n"
        "    'M', :CODIGO_EMPRESA,\n"
        "    (SELECT CODIGO_INDICE FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA),\n"
        "    '.', :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA_LOCAL);\n"
        "END;",
        {{"SEQUENCIAL_TITULO_PAGAR", sequencial},
         {"CODIGO_FORNECEDOR", t.fornecedor},
         {"DATA_EMISSAO", emissao ? db::Value::dateTime(*emissao) : db::Value()},
         {"DATA_VENCIMENTO", t.vencimento},
         {"VALOR", t.valor},
         {"NUMERO_TITULO", tela.NumeroNota + "-" + std::to_string(posicao + 1)},
         {"CODIGO_EMPRESA", empresa},
         {"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada},
         {"CODIGO_EMPRESA_LOCAL", local}});
    return sequencial;
}

// The title's cost rows from the invoice's costs; an approved title is approved with replication on.
void custoEAprovacao(TF_Mapeamento& tela, double titulo, bool aprovado) {
    std::string bloco =
        "BEGIN "
        "KORVA_MAT.PKG_NOTA_ENTRADA_CUSTO.GERA_CUSTO_TITULO_PAGAR(:SEQUENCIAL_NOTA_ENTRADA,:SEQUENCIAL_TITULO_PAGAR);";
    if (aprovado)
        bloco +=
            "KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;"
            // A title the insert left without a state is approved too (a Null state compares as unknown).
            "UPDATE KORVA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = "
            ":SEQUENCIAL_TITULO_PAGAR AND NVL(SITUACAO_APROVACAO, ' ') <> 'A' ;"
            "KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;";
    bloco += "END; ";
    Banco().execute(bloco, {{"SEQUENCIAL_NOTA_ENTRADA", tela.SequencialNotaEntrada}, {"SEQUENCIAL_TITULO_PAGAR", titulo}});
}

}  // namespace

double EmpresaLocalTitulos(TF_Mapeamento& tela) {
    const double empresa = orders::EmpresaTela(tela);
    const db::Params p = {{"USUARIO", shell::TrimTexto(shell::UsuarioBanco())}, {"P_CODIGO_EMPRESA", empresa}};
    std::string sql =
        "SELECT CODIGO_EMPRESA_LOCAL FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA"
        " WHERE USUARIO = :USUARIO AND CODIGO_EMPRESA = :P_CODIGO_EMPRESA";
    // The NF-e 4.00 screens fall back on the company itself; the others on the company's own
    // payables setting first.
    if (!Eh(tela, Perfil::V3N) && !Eh(tela, Perfil::V3))
        sql +=
            " UNION ALL SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM KORVA_FIN.PARAMETROS"
            " WHERE CODIGO_EMPRESA = :P_CODIGO_EMPRESA AND CODIGO_EMPRESA_LOCAL_TIT_PAGAR IS NOT NULL"
            " AND NOT EXISTS (SELECT 1 FROM KORVA_FIN.PARAMETRO_LOCAL_COBRANCA"
            " WHERE USUARIO = :USUARIO AND CODIGO_EMPRESA = :P_CODIGO_EMPRESA)";
    const db::ResultSet r = Banco().query(sql, p);
    if (!r.rows.empty() && !r.rows.front()[0].isNull()) return r.rows.front()[0].asDouble();
    return empresa;
}

void GravaTitulos(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMTitulos;
    const double local = EmpresaLocalTitulos(tela);
    if (!t || !t->Active()) return;
    const double empresa = orders::EmpresaTela(tela);
    const std::vector<Titulo> titulos = titulosPorVencimento(*t, Eh(tela, Perfil::V3));
    for (std::size_t i = 0; i < titulos.size(); ++i) {
        const Titulo& x = titulos[i];
        checaFornecedorAtivo(tela, x);
        // Only the current NF-e 4.00 screen offers the supplier's advance titles.
        const bool vinculo = x.adiantamento && Eh(tela, Perfil::V3N);
        // A new title's value is converted as it is bound: one left without a value (a first-generation
        // CT-e's billing entries come so, and a clerk may empty the cell of a row he added) stops the
        // save, whose handler undoes what was written, rather than leaving a payable title of no value.
        // Every screen says it as a value typed into the grid's "Valor" column that is no number.
        if (x.valor.isNull() && !vinculo) throw data::ConversionError("'' não é um valor numérico válido para o campo 'Valor'");
        const double titulo = vinculo ? vinculaAdiantamento(tela, x) : insereTitulo(tela, x, i, empresa, local);
        custoEAprovacao(tela, titulo, x.aprovado);
    }
}

void AtualizaCaixasTransferencia(TF_Mapeamento& tela) {
    Banco().execute(
        "BEGIN\n"
        "  BEGIN\n"
        "    korva_pcp.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada(:p_sequencial_nota_entrada);\n"
        "  END;\n"
        "END;",
        {{"p_sequencial_nota_entrada", tela.SequencialNotaEntrada}});
}

}  // namespace xmlimport::save
