/*
 * Holds the SQL for the note, its items and its instalments, plus the company lookup and the
 * printed mark. The customer and supplier readings come from one text builder with a switch, and a
 * shared helper then binds the key, opens the query and puts it on its first row. The caller owns
 * the open query and tests Eof to learn whether anything was found. The company lookup and the
 * mark use a local query that ends with the call.
 */
#include "prints/ConsultasNota.h"

namespace prints {

namespace {

// Binds one parameter and opens at once, so the text handed in may hold no other parameter still
// unbound.
std::unique_ptr<data::Query> Abre(std::unique_ptr<data::Query> q, const char* parametro, double SequencialNota) {
    q->ParamByName(parametro).SetAsFloat(SequencialNota);
    q->Open();
    q->First();
    return q;
}

// The note's statement; the supplier form reaches the entity through the note's supplier instead of
// its customer and reads no clock.
std::unique_ptr<data::Query> TextoNota(const std::string& Etiqueta, bool Fornecedor) {
    auto q = std::make_unique<data::Query>("Q_Nota");
    auto& s = q->SQL();
    s.Add("SELECT " + Etiqueta + " NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA.NOTA_ENTRADA,");
    s.Add("       NOTA_ENTRADA.CODIGO_FORNECEDOR, NOTA_ENTRADA.CODIGO_EMPRESA, NOTA_ENTRADA.ESPECIE, NOTA_ENTRADA.SERIE,");
    s.Add("       NOTA_ENTRADA.TOTAL_PRODUTOS, NOTA_ENTRADA.VALOR_TOTAL, NOTA_ENTRADA.FRETE, NOTA_ENTRADA.OBSERVACOES,");
    s.Add("       NOTA_ENTRADA.DESPESAS_ACESSORIAS, NOTA_ENTRADA.USO_INTERNO, NOTA_ENTRADA.ESPECIE_VOLUMES,");
    s.Add("       NOTA_ENTRADA.PESO_BRUTO, NOTA_ENTRADA.PESO_LIQUIDO, NOTA_ENTRADA.DESCONTOS DESCONTO,");
    s.Add("       TO_CHAR(NOTA_ENTRADA.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,");
    s.Add("       TO_CHAR(NOTA_ENTRADA.DATA_ENTRADA, 'DD/MM/YYYY') DATA_ENTRADA,");
    // The time is the database server's clock when the query runs, not a value stored with the
    // note.
    if (!Fornecedor) s.Add("       TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_ENTRADA,");
    s.Add("       E.TIPO_ENTIDADE TIPO_PESSOA, E.ID_ENTIDADE, E.REGIME_ESPECIAL,");
    // LPAD fills to 8 and also cuts at 8: code 123 prints as "00000123 - " and the name, while a
    // code of nine digits would lose its last one.
    s.Add("       LPAD(E.CODIGO_ENTIDADE, 8, '0') || ' - ' || E.NOME RAZAO_SOCIAL_FORNECEDOR,");
    // Strips the punctuation, so 12.345.678/0001-90 comes out as 12345678000190.
    s.Add("       REPLACE(REPLACE(REPLACE(E.CPF_CNPJ, '.', ''), '-', ''), '/', '') CGC_FORNECEDOR,");
    s.Add("       NVL(PR.INSCRICAO_PRODUTOR, E.RG_INSCRICAO) IE_FORNECEDOR,");
    s.Add("       NVL(PR.DESCRICAO, E.ENDERECO || ' ' || E.NUMERO) ENDERECO_FORNECEDOR,");
    // The test is on the property's key, not on the field: when the note has a rural property, its
    // null BAIRRO or CEP stays null instead of being mixed with the entity's address. An NVL would
    // fill it from the entity.
    s.Add("       DECODE(PR.ID_PROPRIEDADE_RURAL, NULL, E.BAIRRO, PR.BAIRRO) BAIRRO_FORNECEDOR,");
    s.Add("       DECODE(PR.ID_PROPRIEDADE_RURAL, NULL, E.CEP, PR.CEP) CEP_FORNECEDOR,");
    // The city is looked up through the property's CEP; if any link of that chain finds nothing,
    // the entity's own city and state are used.
    s.Add("       NVL(C.DESCRICAO, E.CIDADE) CIDADE_FORNECEDOR,");
    s.Add("       NVL(C.UF, E.UF) UF_FORNECEDOR,");
    s.Add("       E.FONE FONE_FORNECEDOR,");
    s.Add("       EMPRESA.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,");
    s.Add("       SUBSTR(CATEGORIA_NOTA_ENTRADA.DESCRICAO, 1, 40) NOME_CATEGORIA,");
    s.Add("       CATEGORIA_NOTA_ENTRADA.FRETE EH_FRETE,");
    s.Add("       NVL(TRANSPORTADORA.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.CGC CGC_TRANSPORTADORA, TRANSPORTADORA.INSCRICAO_ESTADUAL IE_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA, TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.UF UF_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.ENDERECO || ' ' || TRANSPORTADORA.NUMERO ENDERECO_TRANSPORTADORA,");
    s.Add("       (SELECT SUM(I.QUANTIDADE_UND) FROM KORVA_MAT.ITEM_ENTRADA I");
    s.Add("         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,");
    s.Add("       NVL(TRANSPORTADORA.PLACA_VEICULO, NVL(NOTA_ENTRADA.PLACA_VEICULO, 'DVS')) PLACA_CAMINHAO,");
    // A note without a carrier has a null name here and so falls to the default 2, like every
    // carrier not named 'PROPRIO'.
    s.Add("       DECODE(TRANSPORTADORA.RAZAO_SOCIAL, 'PROPRIO', 1, 2) TIPO_FRETE,");
    s.Add("       KORVA_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,");
    s.Add("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO,");
    s.Add("       KORVA_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_CALCULO_ICMS,");
    s.Add("       KORVA_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,");
    s.Add("       KORVA_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI");
    s.Add("  FROM KORVA_MAT.NOTA_ENTRADA, KORVA_FIS.EMPRESA, KORVA_MAT.CATEGORIA_NOTA_ENTRADA, KORVA_VEN.ENTIDADE E,");
    // The alias chosen here, F or CL, has to agree with the join conditions added further down for
    // the same switch. Both choices end in a comma, as more tables follow.
    s.Add(std::string("       KORVA_PEC.PROPRIEDADE_RURAL PR, KORVA_FIN.CIDADE C, KORVA_FIN.CEP, ") +
          (Fornecedor ? "KORVA_MAT.FORNECEDOR F," : "KORVA_FIN.CLIENTE CL,"));
    s.Add("       KORVA_VEN.TRANSPORTADORA, KORVA_MAT.NATUREZA_OPERACAO");
    // Company, category and the party with its entity are inner joined: a note lacking one of them
    // gives no row at all, and the layouts then have nothing to print.
    s.Add(" WHERE EMPRESA.CODIGO_EMPRESA = NOTA_ENTRADA.CODIGO_EMPRESA");
    s.Add("   AND CATEGORIA_NOTA_ENTRADA.SEQUENCIAL_CATEGORIA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_CATEGORIA_ENTRADA");
    if (Fornecedor) {
        s.Add("   AND NOTA_ENTRADA.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR");
        s.Add("   AND F.ID_ENTIDADE = E.ID_ENTIDADE");
    } else {
        s.Add("   AND NOTA_ENTRADA.CODIGO_CLIENTE = CL.CODIGO_CLIENTE");
        s.Add("   AND CL.ID_ENTIDADE = E.ID_ENTIDADE");
    }
    // The chain runs from property to CEP to city, and each step needs its (+). If a later one
    // were an inner join, the nulls of a note without a property would match nothing and the note
    // would vanish.
    s.Add("   AND NOTA_ENTRADA.ID_PROPRIEDADE_RURAL = PR.ID_PROPRIEDADE_RURAL(+)");
    s.Add("   AND PR.CEP = CEP.CEP(+)");
    s.Add("   AND CEP.CODIGO_CIDADE = C.ID_CIDADE(+)");
    s.Add("   AND NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA = TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA (+)");
    s.Add("   AND NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO(+) = KORVA_MAT.NATUREZA_DEVOLUCAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA)");
    s.Add("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    return q;
}

}  // namespace

std::unique_ptr<data::Query> AbreNota(double SequencialNota, const std::string& Etiqueta) {
    return Abre(TextoNota(Etiqueta, false), "SEQUENCIAL_NOTA_ENTRADA", SequencialNota);
}

std::unique_ptr<data::Query> AbreNotaFornecedor(double SequencialNota, const std::string& Etiqueta) {
    return Abre(TextoNota(Etiqueta, true), "SEQUENCIAL_NOTA_ENTRADA", SequencialNota);
}

std::unique_ptr<data::Query> AbreItens(double SequencialNota, const std::string& Etiqueta, bool ComQuantidade) {
    auto q = std::make_unique<data::Query>("Q_Itens");
    auto& s = q->SQL();
    s.Add("SELECT " + Etiqueta + " I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO,");
    s.Add("       I.VALOR_TOTAL, I.CODIGO_MATERIAL, NVL(I.DETALHES, M.NOME) DESCRICAO, C.CODIGO_NCM,");
    // ImprimeContinuo compares this count with its own item counter to recognise the last item, so
    // the count has to cover exactly the rows returned; the empty OVER() ensures that.
    s.Add("       I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO, I.ICMS ALIQUOTA_ICMS" +
          std::string(ComQuantidade ? ", COUNT(1) OVER() QTD_ITENS" : ""));
    s.Add("  FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M, KORVA_FIS.CLASSIFICACAO_FISCAL C");
    s.Add(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL");
    s.Add("   AND I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    s.Add("   AND C.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL");
    s.Add(" ORDER BY M.NOME");
    return Abre(std::move(q), "SEQUENCIAL_NOTA_ENTRADA", SequencialNota);
}

// Restricted to titles of species 'TIT'; titles of other species are left out. The due date
// arrives as formatted text, not as a date.
std::unique_ptr<data::Query> AbreParcelas(double SequencialNota) {
    auto q = std::make_unique<data::Query>("Q_Parcelas");
    auto& s = q->SQL();
    s.Add("SELECT T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO, T.VALOR");
    s.Add("  FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N, KORVA_FIN.ESPECIE_TITULO ET");
    s.Add(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA");
    s.Add("   AND T.SEQUENCIAL_ESPECIE_TITULO = ET.SEQUENCIAL_ESPECIE_TITULO");
    s.Add("   AND ET.CODIGO_ESPECIE = 'TIT'");
    s.Add("   AND N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    return Abre(std::move(q), "SEQUENCIAL_NOTA_ENTRADA", SequencialNota);
}

// Eof is tested before the field is read, which makes a missing note 0 instead of a failed read.
// Database errors still reach the caller.
int EmpresaDaNota(double SequencialNota, const std::string& Etiqueta) {
    data::Query q;
    q.SQL().Add(" SELECT " + Etiqueta + "codigo_empresa");
    q.SQL().Add("   FROM korva_mat.nota_entrada");
    q.SQL().Add("  WHERE sequencial_nota_entrada = :nota_entrada");
    q.ParamByName("nota_entrada").SetAsFloat(SequencialNota);
    q.Open();
    return q.Eof() ? 0 : static_cast<int>(q.FieldByName("codigo_empresa").AsFloat());
}

// The block commits by itself, so the caller should be done printing the note: a later failure
// does not take the mark back. A key without a note passes without an error.
void MarcaImpressa(double SequencialNota, const std::string& Etiqueta) {
    data::Query q;
    q.SQL().Add("BEGIN");
    q.SQL().Add(" UPDATE " + Etiqueta + " KORVA_MAT.NOTA_ENTRADA ");
    q.SQL().Add("    SET USO_INTERNO = 'I' ");
    q.SQL().Add("  WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA; ");
    q.SQL().Add(" COMMIT; ");
    q.SQL().Add("END; ");
    q.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNota);
    q.ExecSQL();
}

}  // namespace prints
