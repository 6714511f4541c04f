/*
 * Reads and pages the notes that are numbered at printing. AbrePropriedadeRural fetches the rural
 * property chosen in the calling list, and its fields can stand in for the customer's address in
 * the row AbreNotaNumerada opens. That row in turn supplies the key and the state for
 * AbreItensNumerados. ImprimeItensNumerados then walks the items, carrying a running total from
 * page to page and leaving the drawing of items, page ends and headers to the layout's callbacks.
 */
#include "prints/PaginasNumeradas.h"

#include <cstdlib>

#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "prints/ConsultasClientes.h"
#include "prints/Formatos.h"
#include "shell/ContextoImpressaoLista.h"

namespace prints {

namespace {

// The trailing blank keeps the tag apart from the first column name that follows it in the
// statement.
std::string ComEtiqueta(const std::string& Etiqueta) { return Etiqueta.empty() ? std::string() : Etiqueta + " "; }

std::string Texto(const data::Query& q, const char* campo) {
    const data::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

}  // namespace

// Null means that there is no calling list or that its property id matches no row. A returned
// query stands on the property's row.
std::unique_ptr<data::Query> AbrePropriedadeRural(ui::Component* Owner, const std::string& Etiqueta) {
    shell::ContextoImpressaoLista* lista = shell::ContextoDaLista(Owner);
    if (!lista) return nullptr;
    auto q = std::make_unique<data::Query>("Q_Propriedade");
    auto& s = q->SQL();
    s.Add("select " + ComEtiqueta(Etiqueta) + "endereco, ");
    // A missing bairro, cidade or uf arrives as the text 'null' and not as a database null, so
    // IsNull does not detect it.
    s.Add(" nvl(bairro,'null') bairro, ");
    // DECODE treats two nulls as equal: the state registration is used when there is one and the
    // producer's registration otherwise, both under the alias INSCRICAO_PRODUTOR.
    s.Add(" DECODE(INSCRICAO_ESTADUAL, NULL, INSCRICAO_PRODUTOR, INSCRICAO_ESTADUAL) INSCRICAO_PRODUTOR, ");
    s.Add(" CNPJ, ");
    s.Add(" nvl(cidade, 'null') cidade, ");
    s.Add(" cep, ");
    s.Add(" nvl(uf, 'null') uf, ");
    s.Add(" id_propriedade_rural ");
    s.Add(" from korva_coop.propriedade_rural");
    s.Add(" where id_propriedade_rural  = :propriedade");
    q->ParamByName("propriedade").SetAsFloat(lista->IdPropriedade());
    q->Open();
    if (q->Eof()) return nullptr;
    return q;
}

// Builds the statement from the options in n, and each optional parameter is bound under the same
// condition that put it into the text. A note that is not found gives a query at Eof, not a null
// pointer.
std::unique_ptr<data::Query> AbreNotaNumerada(ui::Component* Owner, double SequencialNota, const NotaNumerada& n) {
    const PartesDaNota partes = PartesDaLista(Owner, SequencialNota);
    auto q = std::make_unique<data::Query>("Q_Nota");
    auto& s = q->SQL();
    s.Add("SELECT " + ComEtiqueta(n.etiqueta) + "NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA.NOTA_ENTRADA,");
    s.Add("       NOTA_ENTRADA.CODIGO_FORNECEDOR, NOTA_ENTRADA.CODIGO_EMPRESA, NOTA_ENTRADA.ESPECIE, NOTA_ENTRADA.SERIE,");
    s.Add("       NOTA_ENTRADA.DATA_ENTRADA, NOTA_ENTRADA.DATA_EMISSAO, NOTA_ENTRADA.TOTAL_PRODUTOS,");
    s.Add("       NOTA_ENTRADA.VALOR_TOTAL, NOTA_ENTRADA.FRETE, NOTA_ENTRADA.DESPESAS_ACESSORIAS, NOTA_ENTRADA.USO_INTERNO,");
    s.Add("       NOTA_ENTRADA.ESPECIE_VOLUMES, NOTA_ENTRADA.SITUACAO, NOTA_ENTRADA.SEQUENCIAL_LANCAMENTO,");
    s.Add("       NOTA_ENTRADA.PESO_BRUTO, NOTA_ENTRADA.PESO_LIQUIDO,");
    // The same column goes out under two aliases because a cell finds its value by alias; both
    // names must stay while layouts use them.
    s.Add("       NOTA_ENTRADA.OBSERVACOES observacoes_corpo, NOTA_ENTRADA.OBSERVACOES OBSERVACAO_NOTA,");
    s.Add("       NOTA_ENTRADA.DESCONTOS DESCONTO,");
    s.Add("       NVL(TRANSPORTADORA.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.UF UF_TRANSPORTADORA, TRANSPORTADORA.CGC CGC_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.BAIRRO BAIRRO_TRANSPORTADORA, TRANSPORTADORA.CIDADE CIDADE_TRANSPORTADORA,");
    s.Add("       TRANSPORTADORA.ENDERECO || ' ' || TRANSPORTADORA.NUMERO ENDERECO_TRANSPORTADORA,");
    if (n.inscricaoTransportadora) s.Add("       TRANSPORTADORA.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRANSP,");
    // The quantity is summed in a subquery, so the items do not multiply the note's single row.
    s.Add("       (SELECT SUM(I.QUANTIDADE_UND) FROM KORVA_MAT.ITEM_ENTRADA I");
    s.Add("         WHERE I.SEQUENCIAL_NOTA_ENTRADA = NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,");
    s.Add("       '2' TIPO_FRETE,");
    s.Add("       CLIENTE.CODIGO_CLIENTE, CLIENTE.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CLIENTE.NOME_FANTAZIA,");
    s.Add("       CLIENTE.CGC CGC_CLIENTE, CLIENTE.FONE FONE_CLIENTE, CLIENTE.FAX FAX_CLIENTE, CLIENTE.TIPO_PESSOA,");
    // Both branches deliver the address under the same aliases, so a cell prints either one
    // without knowing which was used. CNPJ_PROPRIEDADE exists only with a property.
    if (n.propriedade) {
        s.Add("       :endereco ENDERECO_CLIENTE, :bairro BAIRRO_CLIENTE, :INSCRICAO_PRODUTOR INSCRICAO_ESTADUAL_CLIENTE,");
        s.Add("       :cidade CIDADE_CLIENTE, :cep CEP_CLIENTE, :uf UF_CLIENTE, :CNPJ CNPJ_PROPRIEDADE,");
    } else {
        s.Add("       CLIENTE.ENDERECO || ' ' || CLIENTE.NUMERO ENDERECO_CLIENTE, CLIENTE.BAIRRO BAIRRO_CLIENTE,");
        // For a customer whose UF is 'EX' the registration, postal code and state come back null,
        // and those cells print nothing.
        s.Add("       DECODE(CLIENTE.UF, 'EX', NULL, CLIENTE.INSCRICAO_ESTADUAL) INSCRICAO_ESTADUAL_CLIENTE,");
        s.Add("       CLIENTE.CIDADE CIDADE_CLIENTE,");
        s.Add("       DECODE(CLIENTE.UF, 'EX', NULL, CLIENTE.CEP) CEP_CLIENTE,");
        s.Add("       DECODE(CLIENTE.UF, 'EX', NULL, CLIENTE.UF) UF_CLIENTE,");
    }
    s.Add("       KORVA_MAT.F_NATUREZA_OPERACAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,");
    s.Add("       KORVA_MAT.F_ALIQUOTA_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) ALIQUOTA_ICMS,");
    s.Add("       KORVA_MAT.F_BASE_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,");
    s.Add("       KORVA_MAT.F_VALOR_ICMS(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) IMPOSTO_ICMS,");
    s.Add("       KORVA_MAT.F_VALOR_IPI(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL_IPI,");
    s.Add("       NATUREZA_OPERACAO.NOME DESCRICAO_NATUREZA_OPERACAO");
    s.Add("  FROM KORVA_MAT.NOTA_ENTRADA, KORVA_FIN.CLIENTE, KORVA_MAT.NATUREZA_OPERACAO, KORVA_VEN.TRANSPORTADORA");
    // The customer is the one PartesDaLista returned, bound as a parameter; the statement does not
    // join it to the note's own CODIGO_FORNECEDOR.
    s.Add(" WHERE CLIENTE.CODIGO_CLIENTE = :CODIGO_CLIENTE");
    // The outer join keeps the note's row when no operation nature matches; an inner join would
    // make the whole note disappear.
    s.Add("   AND NATUREZA_OPERACAO.CODIGO_NATUREZA_OPERACAO(+) = KORVA_MAT.NATUREZA_DEVOLUCAO(NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA)");
    s.Add("   AND NOTA_ENTRADA.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
    if (n.transportadoraDaLista)
        // The note's carrier, else the list row's; a note without either still prints ("O Mesmo").
        s.Add("   AND TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA(+) = NVL(NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA, :TRANSPORTADORA)");
    else
        s.Add("   AND NOTA_ENTRADA.SEQUENCIAL_TRANSPORTADORA = TRANSPORTADORA.SEQUENCIAL_TRANSPORTADORA (+)");
    q->ParamByName("CODIGO_CLIENTE").SetAsFloat(partes.cliente);
    q->ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SequencialNota);
    if (n.transportadoraDaLista) q->ParamByName("TRANSPORTADORA").SetAsFloat(partes.transportadora);
    if (n.propriedade) {
        // The parameters carry the names of the property query's columns, so one list serves both
        // for reading and for binding. A column added to the property branch has to be added here
        // too.
        for (const char* nome : {"endereco", "bairro", "INSCRICAO_PRODUTOR", "cidade", "cep", "uf", "CNPJ"})
            q->ParamByName(nome).SetAsString(Texto(*n.propriedade, nome));
    }
    q->Open();
    q->First();
    return q;
}

// The note query must stand on its row, since the item key and the state are read from it. With
// ipi false the columns ALIQUOTA_IPI and VALOR_IPI do not exist, so a block naming them needs ipi
// true.
std::unique_ptr<data::Query> AbreItensNumerados(const data::Query& nota, const std::string& Etiqueta, bool ipi) {
    auto q = std::make_unique<data::Query>("Q_Itens");
    auto& s = q->SQL();
    s.Add("SELECT " + ComEtiqueta(Etiqueta) + "I.QUANTIDADE_UND,");
    s.Add("       I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL, M.CODIGO_MATERIAL, M.NOME,");
    s.Add("       C.CODIGO_NCM, I.CODIGO_SITUACAO_TRIBUTARIA, 0 DESCONTO,");
    s.Add(ipi ? "       I.ICMS ALIQUOTA_ICMS, I.IPI ALIQUOTA_IPI, I.VALOR_IPI" : "       I.ICMS ALIQUOTA_ICMS");
    s.Add("  FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.MATERIAL M, KORVA_MAT.ESTADO ES, KORVA_FIS.CLASSIFICACAO_FISCAL C");
    s.Add(" WHERE M.CODIGO_MATERIAL = I.CODIGO_MATERIAL");
    s.Add("   AND I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada");
    s.Add("   AND ES.UF (+) = :UF");
    s.Add("   AND C.ID_CLASSIFICACAO_FISCAL (+) = M.ID_CLASSIFICACAO_FISCAL");
    s.Add(" ORDER BY M.NOME ");
    q->ParamByName("sequencial_nota_entrada").SetAsFloat(nota.FieldByName("sequencial_nota_entrada").AsFloat());
    q->ParamByName("UF").SetAsString(Texto(nota, "uf_cliente"));
    q->Open();
    q->First();
    return q;
}

// Rounds up: 20 items at 10 a page give 2, 25 give 3 and none give 0. Divisor must not be 0.
int EstimativaPaginas(int Itens, int Divisor) { return Itens / Divisor + (Itens % Divisor != 0 ? 1 : 0); }

void ImprimeItensNumerados(print::TRDprint& Impressora, data::Query& itens, int Estimativa,
                           const PaginacaoNumerada& p, const EventosPaginacao& e) {
    // Both starting lines are the line above the first row, because the loop moves down before it
    // prints.
    int linha = p.linhaPrimeira;
    int naPagina = 0;
    int carregado = 0;
    bool pendente = false;
    double total = 0;
    int restantes = Estimativa;
    for (; !itens.Eof(); itens.Next()) {
        ++linha;
        // The opening total waits for the next item, so a page that receives no further item has
        // none. It is held back while the total is 0.
        if (pendente && total != 0) {
            Impressora.Imp(linha, p.colunaEntrada, "DE TRANSPORTE .....  " + data::FormatFloat("###,###,##0.00", total));
            // The opening total takes up a row, so later pages hold one item less. With orcamento
            // 10, an estimate of 3 and 25 items of nonzero value, the pages take 10, 9 and 6
            // items.
            carregado = 1;
            pendente = false;
            ++linha;
        }
        ++naPagina;
        e.item(linha);
        const data::Field& valor = itens.FieldByName("VALOR_TOTAL");
        // The total runs over the whole note and is not reset at a page break; a null value adds
        // 0.
        total += valor.IsNull() ? 0 : valor.AsFloat();
        // An estimate of 0 or 1 turns the break off altogether, and the items then run on down a
        // single page.
        if (naPagina >= p.orcamento - carregado && Estimativa > 1) {
            pendente = true;
            ++linha;
            Impressora.Imp(linha, p.colunaSaida, "A TRANSPORTAR....    " + data::FormatFloat("##,###,##0.00", total));
            // Once the estimate's pages are used up the pages keep turning all the same: the items
            // would otherwise run on down past the form's item box.
            e.quebra();
            // The order matters: quebra still prints on the page being left, and cabecalho already
            // prints on the new one.
            Impressora.Novapagina();
            e.cabecalho();
            linha = p.linhaContinuada;
            if (restantes > 0) --restantes;
            naPagina = 0;
        }
    }
}

std::string TextoNumero(double Numero) {
    const std::string t = data::FloatToStr(Numero);
    // From seven characters on only the last six are kept: 1234567 gives "234567", while 123456
    // stays whole.
    return Comprimento(t) >= 7 ? Copia(t, Comprimento(t) - 5, 6) : t;
}

std::string CodigoPostoFiscal() {
    const char* v = std::getenv("ZARVENTO_POSTO_FISCAL");
    // getenv returns null for a variable that is not set, and a std::string must not be built from
    // null.
    return v ? v : "";
}

}  // namespace prints
