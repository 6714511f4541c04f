/*
 * Assembles the Oracle statements of the customer layouts; those a layout reads rows from come
 * back as open queries on their first row, owned by the caller. The program tag is joined into the
 * SQL text, while keys and codes are bound as floats. PartesDaLista supplies the two codes
 * AbreNotaCliente needs, so it runs first. One builder serves the item variants, its flags
 * swapping sources or adding columns under fixed names.
 */
#include "prints/ConsultasClientes.h"

#include "prints/ConsultasNota.h"
#include "shell/ContextoImpressaoLista.h"

namespace prints {

namespace {

double Numero(const data::Field& campo) { return campo.IsNull() ? 0 : campo.AsFloat(); }

// The query is opened here, so any parameter besides the note key has to be bound before the call.
// Ownership passes in and back out, and the SQL must name its key parameter
// SEQUENCIAL_NOTA_ENTRADA.
std::unique_ptr<data::Query> AbrePorNota(std::unique_ptr<data::Query> q, double SequencialNota) {
    q->ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNota);
    q->Open();
    q->First();
    return q;
}

}  // namespace

// A calling list found through Owner answers from the row it stands on, without being moved, and
// SequencialNota then goes unused. Otherwise the note is read by its key. Null codes become 0, and
// a key without a note leaves both at their default 0.
PartesDaNota PartesDaLista(ui::Component* Owner, double SequencialNota) {
    PartesDaNota partes;
    if (shell::ContextoImpressaoLista* lista = shell::ContextoDaLista(Owner)) {
        data::Query& linha = lista->QueryNotaEntrada();
        partes.cliente = Numero(linha.FieldByName("codigo_cliente"));
        partes.transportadora = Numero(linha.FieldByName("sequencial_transportadora"));
        return partes;
    }
    data::Query q;
    q.SQL().Add("SELECT CODIGO_CLIENTE, SEQUENCIAL_TRANSPORTADORA FROM KORVA_MAT.NOTA_ENTRADA");
    q.SQL().Add(" WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNota);
    q.Open();
    if (!q.Eof()) {
        partes.cliente = Numero(q.FieldByName("CODIGO_CLIENTE"));
        partes.transportadora = Numero(q.FieldByName("SEQUENCIAL_TRANSPORTADORA"));
    }
    return partes;
}

// CLIENTE is matched to the code in partes, not to the note, so the printed party can differ from
// the note's own CODIGO_CLIENTE, selected beside it. Carrier and operation nature are outer
// joined: when missing they blank their columns but keep the row.
std::unique_ptr<data::Query> AbreNotaCliente(double SequencialNota, const std::string& Etiqueta,
                                             const PartesDaNota& partes) {
    auto q = std::make_unique<data::Query>("Q_Nota");
    auto& s = q->SQL();
    s.Add("SELECT " + Etiqueta + " NOTA_ENTRADA.NOTA_ENTRADA, NOTA_ENTRADA.CODIGO_FORNECEDOR, NOTA_ENTRADA.CODIGO_EMPRESA,");
    s.Add("       NOTA_ENTRADA.ESPECIE, NOTA_ENTRADA.SERIE, NOTA_ENTRADA.TOTAL_PRODUTOS, NOTA_ENTRADA.VALOR_TOTAL,");
    s.Add("       NOTA_ENTRADA.FRETE, NOTA_ENTRADA.DESCONTOS DESCONTO, NOTA_ENTRADA.DESPESAS_ACESSORIAS,");
    s.Add("       NOTA_ENTRADA.USO_INTERNO, NOTA_ENTRADA.SITUACAO, NOTA_ENTRADA.ESPECIE_VOLUMES,");
    s.Add("       NOTA_ENTRADA.PESO_BRUTO, NOTA_ENTRADA.PESO_LIQUIDO, NOTA_ENTRADA.DATA_EMISSAO, NOTA_ENTRADA.DATA_ENTRADA,");
    s.Add("       NOTA_ENTRADA.OBSERVACOES OBSERVACOES_CORPO, NOTA_ENTRADA.CODIGO_CLIENTE,");
    s.Add("       CLIENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CLIENTE.CGC CGC_CLIENTE, CLIENTE.NOME_FANTAZIA,");
    s.Add("       CLIENTE.ENDERECO || ' ' || CLIENTE.NUMERO ENDERECO_CLIENTE, CLIENTE.BAIRRO BAIRRO_CLIENTE,");
    s.Add("       CLIENTE.CIDADE CIDADE_CLIENTE, CLIENTE.FONE FONE_CLIENTE, CLIENTE.FAX FAX_CLIENTE,");
    s.Add("       CLIENTE.TIPO_PESSOA,");
    s.Add("       DECODE(CLIENTE.UF, 'EX', NULL, CLIENTE.INSCRICAO_ESTADUAL) IE_CLIENTE,");
    s.Add("       DECODE(CLIENTE.UF, 'EX', NULL, CLIENTE.CEP) CEP_CLIENTE,");
    s.Add("       DECODE(CLIENTE.UF, 'EX', NULL, CLIENTE.UF) UF_CLIENTE,");
    s.Add("       NVL(TRANSPORTADORA.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.CGC CGC_TRANSPORTADORA, TRANSPORTADORA.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA, TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.UF UF_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.ENDERECO || ' ' || TRANSPORTADORA.NUMERO ENDERECO_TRANSPORTADORA,");
    // A scalar subquery keeps the note on one row; joining the items directly would repeat it for
    // every item. Without items the sum is null.
    s.Add("       (SELECT SUM(I.QUANTIDADE_UND) FROM KORVA_MAT.ITEM_ENTRADA I");
    s.Add("         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,");
    s.Add("       '2' TIPO_FRETE,");
    s.Add("       KORVA_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,");
    s.Add("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO,");
    s.Add("       KORVA_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,");
    s.Add("       KORVA_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,");
    s.Add("       KORVA_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI,");
    s.Add("       KORVA_MAT.F_ALIQUOTA_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) ALIQUOTA_ICMS");
    s.Add("  FROM KORVA_MAT.NOTA_ENTRADA, KORVA_FIN.CLIENTE, KORVA_MAT.NATUREZA_OPERACAO, KORVA_VEN.TRANSPORTADORA");
    s.Add(" WHERE CLIENTE.CODIGO_CLIENTE = :CODIGO_CLIENTE");
    s.Add("   AND NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO(+) = KORVA_MAT.NATUREZA_DEVOLUCAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA)");
    s.Add("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    // The note's carrier, else the one given; a note without either still prints ("O Mesmo").
    s.Add("   AND TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA(+) = NVL(NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA, :TRANSPORTADORA)");
    // Both codes must be bound before AbrePorNota opens the query. The carrier is a fallback
    // inside the NVL: with 12 passed, a note whose carrier is 7 prints 7, and a note without one
    // prints 12.
    q->ParamByName("CODIGO_CLIENTE").SetAsFloat(partes.cliente);
    q->ParamByName("TRANSPORTADORA").SetAsFloat(partes.transportadora);
    return AbrePorNota(std::move(q), SequencialNota);
}

std::unique_ptr<data::Query> AbreItensVariante(double SequencialNota, const std::string& Etiqueta,
                                               const VarianteItens& v) {
    auto q = std::make_unique<data::Query>("Q_Itens");
    auto& s = q->SQL();
    std::string colunas = "SELECT " + Etiqueta + " I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, ";
    colunas += v.valorUnitarioItem ? "I.VALOR_UNITARIO," : "I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,";
    s.Add(colunas);
    s.Add(std::string("       I.VALOR_TOTAL, I.CODIGO_MATERIAL, ") +
          (v.descricaoMaterial ? "M.NOME DESCRICAO" : "NVL(I.DETALHES, M.NOME) DESCRICAO") + ", C.CODIGO_NCM,");
    std::string extras;
    // Each extra brings its own leading comma, so the list may be empty or hold any mix and still
    // follow ALIQUOTA_ICMS correctly.
    if (v.classificacao || v.produto) extras += ", C.CODIGO_CLASSIFICACAO";
    if (!v.tipos.empty()) extras += ", M.TIPO_MATERIAL";
    // The window count is taken after the WHERE, so with tipos set it counts the items kept: 5
    // items of which 3 pass the filter give 3 on every row.
    if (v.quantidade) extras += ", COUNT(1) OVER() QTD_ITENS";
    s.Add("       I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS" + extras);
    s.Add(std::string("  FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M, KORVA_FIS.CLASSIFICACAO_FISCAL C") +
          (v.produto ? ", KORVA_VEN.PRODUTO P" : ""));
    s.Add(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL");
    s.Add("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    if (v.produto) {
        // Both links need their (+): a material without a product record gives a null P, which
        // finds no C, and the item still comes out with a null CODIGO_NCM. An inner join at either
        // link would drop it.
        s.Add("   AND P.CODIGO_MATERIAL (+) = M.CODIGO_MATERIAL");
        s.Add("   AND C.ID_CLASSIFICACAO_FISCAL (+) = P.ID_CLASSIFICACAO_FISCAL");
    } else {
        s.Add("   AND C.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL");
    }
    if (!v.tipos.empty()) s.Add("   AND M.TIPO_MATERIAL IN (" + v.tipos + ")");
    s.Add(" ORDER BY M.NOME");
    return AbrePorNota(std::move(q), SequencialNota);
}

// A sum without GROUP BY yields one row whatever it finds, so Eof does not tell whether the note
// has services. Without any, TOTAL_SERVICO is null.
std::unique_ptr<data::Query> AbreTotalServicos(double SequencialNota) {
    auto q = std::make_unique<data::Query>();
    q->SQL().Add("SELECT /*PRG #8153*/ SUM(I.VALOR_TOTAL) TOTAL_SERVICO");
    q->SQL().Add("  FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M");
    q->SQL().Add(" WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    q->SQL().Add("   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL");
    q->SQL().Add("   AND M.TIPO_MATERIAL = 'S'");
    return AbrePorNota(std::move(q), SequencialNota);
}

// One row here too. The NVL gives 0 when the type 11 rows hold nothing but null amounts; with no
// such row the sum stays null.
std::unique_ptr<data::Query> AbreValorIss(double SequencialNota) {
    auto q = std::make_unique<data::Query>();
    q->SQL().Add("SELECT /*PRG #8153*/ SUM(NVL(T.IMPOSTO_CREDITADO,0)) VALOR_ISS ");
    q->SQL().Add("  FROM KORVA_MAT.TRIBUTACAO_ENTRADA T");
    q->SQL().Add(" WHERE T.CODIGO_TIPO_IMPOSTO = 11");
    q->SQL().Add("   AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    return AbrePorNota(std::move(q), SequencialNota);
}

// With CONTROLA_NUMERACAO_NOTA at 1 the maximum is taken within the ESPECIE and SERIE of the
// parameters, otherwise over species 'NF' in every series. A highest number of 120 gives 121, and
// a company with no matching note starts at 1 through the NVL. The number is read, not reserved.
std::unique_ptr<data::Query> AbreProximoNumero(double CodigoEmpresa, const std::string& Etiqueta) {
    auto q = std::make_unique<data::Query>();
    auto& s = q->SQL();
    // Numbers of returns (ORIGEM 'D') and of rows without an origin do not count.
    s.Add("SELECT " + Etiqueta + " DECODE(P.CONTROLA_NUMERACAO_NOTA, 1,");
    s.Add("       (SELECT NVL(MAX(N.NOTA_ENTRADA), 0) + 1 FROM KORVA_MAT.NOTA_ENTRADA N");
    s.Add("         WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ORIGEM <> 'D'");
    s.Add("           AND N.ESPECIE = P.ESPECIE AND N.SERIE = P.SERIE),");
    s.Add("       (SELECT NVL(MAX(N.NOTA_ENTRADA), 0) + 1 FROM KORVA_MAT.NOTA_ENTRADA N");
    s.Add("         WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ORIGEM <> 'D'");
    s.Add("           AND N.ESPECIE = 'NF')) nota_entrada");
    s.Add("  FROM KORVA_VEN.PARAMETROS P");
    s.Add(" WHERE P.CODIGO_EMPRESA = :empresa");
    q->ParamByName("empresa").SetAsFloat(CodigoEmpresa);
    q->Open();
    q->First();
    return q;
}

// A null field also ends as 0, so the caller cannot tell it, or a missing parameters row, from a
// stored 0.
int ImprimeTipoNota(double CodigoEmpresa) {
    data::Query q;
    q.SQL().Add("SELECT * FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(CodigoEmpresa);
    q.Open();
    if (q.Eof()) return 0;
    return static_cast<int>(Numero(q.FieldByName("IMPRIME_TIPO_NOTA")));
}

void MarcaImpressaCliente(double SequencialNota, const std::string& Etiqueta) {
    if (!Etiqueta.empty()) {
        MarcaImpressa(SequencialNota, Etiqueta);
        return;
    }
    data::Query q;
    // UPDATE and COMMIT go to the server as one PL/SQL block in a single ExecSQL, hence the
    // semicolons inside the text. A key without a note changes no row and raises no error.
    q.SQL().Add("BEGIN");
    q.SQL().Add(" UPDATE KORVA_MAT.NOTA_ENTRADA ");
    q.SQL().Add("    SET USO_INTERNO = 'I' ");
    q.SQL().Add("  WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA; ");
    q.SQL().Add(" COMMIT; ");
    q.SQL().Add("END; ");
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNota);
    q.ExecSQL();
}

}  // namespace prints
