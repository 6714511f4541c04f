// The Ravex queries of the invoiced-trip send and its cancellation: the trip, its deliveries, its
// authorised NF-e and their items. A company of 0 stands for any company.
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"

namespace integrations::monitoring {

namespace {

// Replaces the whole statement of the query. Add appends to what the query already holds, so
// without the Clear a second call would leave two selects in one text. There is no test for
// existing text here, so calling CriaConsultasRavex again rewrites the queries.
void sql(data::Query& q, const char* texto) {
    q.SQL().Clear();
    q.SQL().Add(texto);
}

}  // namespace

// Sets the text of the four queries and leaves binding and opening to their users. Each needs
// sequencial_romaneio and codigo_empresa, and the item query also id_nota_fiscal. OperacaoEnvia
// reads columns by their alias, such as id_monitoramento, id_entrega_monitoramento and
// id_monitoramento_nota, so renaming an alias here breaks code that the compiler cannot check.
void TF_IntegracaoMonitoramentoViagens::CriaConsultasRavex() {
    // The totals are subselects rather than joins, so the load stays one row however many orders
    // and invoices it has, and a load without invoices gets 0 instead of null. The estimated end
    // is the departure plus one day: leaving on the 10th at 08:00 gives the 11th at 08:00. No row
    // comes back for a cancelled load, for one with transbordo_carga other than 0, or when a
    // single invoice of the load has a return. An id_monitoramento of 0 means that the trip has no
    // id yet.
    sql(Q_ViagemFaturada,
        "select r.sequencial_romaneio identificador, r.data_saida estimativainicio, r.data_saida + 1 estimativafim,\n"
        "       0 temperaturaminima, 0 temperaturamaxima, 'DIS' tipo,\n"
        "       (select nvl(sum(ns.peso_bruto), 0) from korva_ven.pedido p\n"
        "          join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "         where p.sequencial_romaneio = r.sequencial_romaneio) pesobrutototal,\n"
        "       (select nvl(sum(ns.peso_liquido), 0) from korva_ven.pedido p\n"
        "          join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "         where p.sequencial_romaneio = r.sequencial_romaneio) pesoliquidototal,\n"
        "       (select nvl(sum(ns.valor_total), 0) from korva_ven.pedido p\n"
        "          join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "         where p.sequencial_romaneio = r.sequencial_romaneio) valor,\n"
        "       (select nvl(sum(ns.quantidade_volumes), 0) from korva_ven.pedido p\n"
        "          join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "         where p.sequencial_romaneio = r.sequencial_romaneio) quantidadecaixas,\n"
        "       r.km_final kmestimado, 0 possuemordemespecial, 0 divisaoempresarial, 0 origemid, 0 destinoid,\n"
        "       0 tabelafreteid, 0 motoristaid, 0 viagemplanejadaid, 0 projetoid,\n"
        "       pa.id_embarcador_ravex, pa.id_empresa_ravex unidadeid,\n"
        "       pr.id_integracao_ravex cooperativaid, pr.id_integracao_ravex transportadoraid,\n"
        "       e.id_integracao_ravex veiculoid, nvl(r.id_viagem_monitoramento, 0) id_monitoramento\n"
        "  from korva_ven.romaneio r\n"
        "  left join korva_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa\n"
        "  left join korva_fro.equipamento e on e.codigo_equipamento = r.codigo_veiculo\n"
        "  left join korva_fro.proprietario pr on pr.codigo_proprietario = e.codigo_proprietario\n"
        " where r.sequencial_romaneio = :sequencial_romaneio\n"
        "   and (:codigo_empresa = 0 or r.codigo_empresa = :codigo_empresa)\n"
        "   and nvl(r.situacao, ' ') <> 'C'\n"
        "   and nvl(r.transbordo_carga, 0) = 0\n"
        "   and not exists (select 1 from korva_ven.pedido p\n"
        "                     join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "                     join korva_mat.nota_devolucao nd on nd.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "                    where p.sequencial_romaneio = r.sequencial_romaneio)");
    // Deliveries are numbered against the loading order, since what is loaded last comes off
    // first: ordem_carregamento 1, 2 and 3 get sequencia 3, 2 and 1, with sequencial_pedido
    // settling ties. City and district come from the delivery place whenever the order has one,
    // even if they are null there, while latitude and longitude fall back to the customer column
    // by column. A null id_entrega_monitoramento marks a delivery still to be sent, so it must
    // stay null here and not become 0.
    sql(Q_Entregas,
        "select row_number() over (order by p.ordem_carregamento desc, p.sequencial_pedido) sequencia,\n"
        "       1 quantidadeestimadanotasfiscais,\n"
        "       nvl(le.latitude, c.latitude) latitude, nvl(le.longitude, c.longitude) longitude,\n"
        "       null dataestimadainicioentrega, null dataestimadafimentrega, null agendamentodatahora,\n"
        "       (select nvl(sum(ns.peso_bruto), 0) from korva_mat.nota_saida ns\n"
        "         where ns.sequencial_pedido = p.sequencial_pedido) peso_bruto,\n"
        "       (select nvl(sum(ns.peso_liquido), 0) from korva_mat.nota_saida ns\n"
        "         where ns.sequencial_pedido = p.sequencial_pedido) peso_liquido,\n"
        "       0 cubagem, tc.descricao tipocliente,\n"
        "       case when le.sequencial_local_entrega is not null then le.cidade || '/' || le.uf\n"
        "            else c.cidade || '/' || c.uf end cidade,\n"
        "       case when le.sequencial_local_entrega is not null then le.bairro else c.bairro end bairro,\n"
        "       c.id_integracao_ravex pontoreferenciaid, p.sequencial_pedido, p.id_entrega_monitoramento\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  left join korva_fin.cliente c on c.codigo_cliente = p.codigo_cliente\n"
        "  left join korva_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega\n"
        "  left join korva_fin.tipo_cliente tc on tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente\n"
        " where r.sequencial_romaneio = :sequencial_romaneio\n"
        "   and (:codigo_empresa = 0 or r.codigo_empresa = :codigo_empresa)\n"
        "   and nvl(r.situacao, ' ') <> 'C'\n"
        " order by 1");
    // An invoice may be linked to several authorised CT-es; the grouped subselect keeps the
    // highest id_cte, so 41 and 57 give 57 and the invoice is not repeated. Without an authorised
    // CT-e the number and value are 0 and the date is null. The numeropedido column carries the
    // delivery's monitoring id, not the order number, so the query has to be opened after the
    // deliveries have received theirs.
    sql(Q_NotasFiscais,
        "select 1 sequencia, 'E' tipoocorrencia, nf.numero_documento numero, nf.serie,\n"
        "       ns.peso_bruto pesobruto, ns.peso_liquido pesoliquido, ns.valor_total valor,\n"
        "       ns.quantidade_volumes quantidadecaixas,\n"
        "       nvl(ct.numero_documento, 0) numerocte, ct.data_emissao dataemissaocte,\n"
        "       nvl(ct.valor_total_carga, 0) valorcte, pa.id_embarcador_ravex remetendeid,\n"
        "       ns.quantidade_volumes quantidadeestimadaitens, r.id_viagem_monitoramento, ns.sequencial_nota_saida,\n"
        "       p.id_entrega_monitoramento numeropedido, nf.id_integracao_monitoramento id_monitoramento_nota,\n"
        "       nf.id_nota_fiscal\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "  join korva_nfe.nota_fiscal nf on nf.id_nota_fiscal = ns.id_nota_fiscal and nf.situacao = 'A'\n"
        "  left join korva_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa\n"
        "  left join (select vp.sequencial_nota_saida, max(c.id_cte) id_cte\n"
        "               from korva_fis.cte_viagem_pedido vp\n"
        "               join korva_fis.cte_viagem v on v.id_cte_viagem = vp.id_cte_viagem\n"
        "               join korva_fis.cte c on c.id_cte = vp.id_cte and c.situacao = 'A'\n"
        "              group by vp.sequencial_nota_saida) cv on cv.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "  left join korva_fis.cte ct on ct.id_cte = cv.id_cte\n"
        " where r.sequencial_romaneio = :sequencial_romaneio\n"
        "   and (:codigo_empresa = 0 or r.codigo_empresa = :codigo_empresa)\n"
        "   and nvl(r.situacao, ' ') <> 'C'\n"
        " order by ns.sequencial_nota_saida, nf.id_nota_fiscal");
    // The numbering starts at 1 for the invoice asked for, since the filter is applied before
    // row_number. For the unit 'KG' the quantity already is the weight, so 30 stays 30; for other
    // units it is multiplied by the product's peso_bruto, so 10 at 12.5 gives 125. The product is
    // a left join: an item whose product is not found is still listed, with a null produtoid and,
    // unless it is in 'KG', null weights.
    sql(Q_ItensNotasFiscais,
        "select row_number() over (order by ns.sequencial_nota_saida, it.id_item_nota) sequencia,\n"
        "       row_number() over (order by ns.sequencial_nota_saida, it.id_item_nota) prioridade,\n"
        "       it.codigo_produto referenciaitem, it.descricao_item descricaoitem, it.unidade,\n"
        "       it.valor_unitario valorunitario, it.quantidade_volumes quantidade,\n"
        "       case when it.unidade = 'KG' then it.quantidade else it.quantidade * pr.peso_bruto end pesobruto,\n"
        "       case when it.unidade = 'KG' then it.quantidade else it.quantidade * pr.peso_bruto end pesoliquido,\n"
        "       it.id_item_nota, it.id_integracao_monitoramento, it.id_nota_fiscal, pr.id_integracao_ravex produtoid\n"
        "  from korva_nfe.item_nota it\n"
        "  join korva_mat.nota_saida ns on ns.id_nota_fiscal = it.id_nota_fiscal\n"
        "  join korva_ven.pedido p on p.sequencial_pedido = ns.sequencial_pedido\n"
        "  join korva_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio\n"
        "  left join korva_ven.produto pr on pr.codigo_produto = it.codigo_produto\n"
        " where it.id_nota_fiscal = :id_nota_fiscal\n"
        "   and r.sequencial_romaneio = :sequencial_romaneio\n"
        "   and (:codigo_empresa = 0 or r.codigo_empresa = :codigo_empresa)\n"
        "   and nvl(r.situacao, ' ') <> 'C'\n"
        " order by ns.sequencial_nota_saida, it.id_item_nota");
}

}  // namespace integrations::monitoring
