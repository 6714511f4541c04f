// The queries of the Ravex registry (orders with their customers and items, the vehicle with its type
// and owner) and of the Trafegus trip (the trip row, vehicle, driver, origin, delivery places, CT-es
// and their NF-es). They get their SQL the first time a request needs them.
#include "integrations/monitoring/U_IntegracaoMonitoramentoViagens.h"

namespace integrations::monitoring {

namespace {

// Fills a query that has no text yet and leaves the others alone, so PreparaConsultasRavexTrafegus
// may be called before each request without disturbing statements already set. It also means that
// the first text wins: SQL put into one of these queries beforehand is kept.
void sql(data::Query& q, const char* texto) {
    if (!q.SQL().Text().empty()) return;
    q.SQL().Clear();
    q.SQL().Add(texto);
}

// The address of a delivery place of the trip document: the address trimmed (with "Ç", "Ã" and "Õ"
// as "C", "A" and "O"), "," and the number; when the whole would pass 50 characters the address is
// first cut to its length, at most 49, minus the number's length.
#define ZV_ENDERECO_TRAFEGUS(end, num)                                                                        \
    "case when length(trim(replace(replace(replace(" end ", 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')))"              \
    " + 1 + nvl(length(" num "), 0) > 50\n"                                                                   \
    "  then substr(trim(replace(replace(replace(" end ", 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')), 1,\n"             \
    "         case when length(trim(" end ")) < 49 then length(trim(" end ")) else 49 end - nvl(length(" num \
    "), 0))\n"                                                                                                \
    "  else trim(replace(replace(replace(" end ", 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')) end || ',' || " num

// The delivery places of a load's orders (the shipment customer when set), places abroad left out.
#define ZV_LOCAIS_TRAFEGUS(ENDERECO)                                                                           \
    "select distinct c.codigo_cliente,\n"                                                                     \
    "       substr(replace(replace(replace(c.nome_fantazia, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O'), 1, 30) nome_fantasia,\n" \
    "       " ENDERECO " endereco,\n"                                                                        \
    "       case when le.sequencial_local_entrega is not null then le.numero else c.numero end numero,\n"    \
    "       substr(case when le.sequencial_local_entrega is not null then le.cidade else c.cidade end, 1, 30) municipio,\n" \
    "       substr(case when le.sequencial_local_entrega is not null then le.bairro else c.bairro end, 1, 30) bairro,\n" \
    "       case when le.sequencial_local_entrega is not null then le.uf else c.uf end estado,\n"            \
    "       korva.so_numero(case when le.sequencial_local_entrega is not null then le.cep else c.cep end) cep,\n" \
    "       substr(case when le.sequencial_local_entrega is not null then le.latitude else c.latitude end, 1, 10) latitude,\n" \
    "       substr(case when le.sequencial_local_entrega is not null then le.longitude else c.longitude end, 1, 10) longitude,\n" \
    "       substr(replace(replace(replace(c.cgc, '.', ''), '/', ''), '-', ''), 1, 14) cnpj,\n"             \
    "       ci.codigo_municipio_ibge, c.nome_fantazia, p.ordem_carregamento\n"                               \
    "  from korva_ven.pedido p\n"                                                                            \
    "  join korva_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio\n"                         \
    "  join korva_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)\n"     \
    "  left join korva_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega\n"    \
    "  left join korva_fin.cidade ci\n"                                                                      \
    "    on ci.id_cidade = case when le.sequencial_local_entrega is not null then le.codigo_cidade else c.codigo_cidade end\n" \
    " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"                                                   \
    "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)\n"                                    \
    "   and upper(nvl(case when le.sequencial_local_entrega is not null then le.uf else c.uf end, ' ')) <> 'EX'\n" \
    " order by p.ordem_carregamento, c.codigo_cliente"

}  // namespace

// Q_Pedido, Q_ItemPedido and Q_Peso compare codigo_empresa exactly, so a company of 0 does not
// stand for any company there as it does in the trip queries. Q_InserirViagemTrafegus groups the
// load into one row and gives '2' as soon as one invoice has different uf and uf_dest: SP to SP
// and SP to MG sum to 1, hence '2'. Its inner joins give no row for a load without invoices or
// without a carrier. It is also the one Trafegus query here that leaves out cancelled loads.
void TF_IntegracaoMonitoramentoViagens::PreparaConsultasRavexTrafegus() {
    // -- Ravex registry --
    sql(Q_Pedido,
        "select p.sequencial_pedido, p.data_entrega, p.data_emissao, p.valor, p.observacao, c.codigo_cliente, c.cgc,\n"
        "       c.inscricao_estadual, c.razao_social,\n"
        "       substr(korva.so_numero(korva_ven.pkg_entidade.telefone_entidade(c.id_entidade)), 1, 20) telefone,\n"
        "       c.e_mail, c.contato,\n"
        "       case when le.sequencial_local_entrega is not null\n"
        "            then le.endereco || case when le.numero is null then '' else ', ' || le.numero end\n"
        "            else c.endereco || case when c.numero is null then '' else ', ' || c.numero end end endereco,\n"
        "       nvl(case when le.sequencial_local_entrega is not null then le.bairro else c.bairro end, ' ') bairro,\n"
        "       substr(korva.so_numero(case when le.sequencial_local_entrega is not null then le.cep else c.cep end),\n"
        "              1, 10) cep,\n"
        "       nvl(nvl(le.longitude, c.longitude), 0) longitude, nvl(nvl(le.latitude, c.latitude), 0) latitude,\n"
        "       case when le.sequencial_local_entrega is not null then le.uf else c.uf end uf,\n"
        "       case when le.sequencial_local_entrega is not null then le.cidade else c.cidade end cidade,\n"
        "       case when le.uf is not null then 'localEntrega' else 'cliente' end identificauf,\n"
        "       case when le.sequencial_local_entrega is not null then le.id_cidade_ravex else c.id_cidade_ravex end\n"
        "         id_cidade_ravex,\n"
        "       case when le.sequencial_local_entrega is not null then le.id_uf_ravex else c.id_uf_ravex end id_uf_ravex,\n"
        "       p.sequencial_local_entrega, tc.id_integracao_ravex grupoReferenciaId,\n"
        "       c.id_integracao_ravex pontoReferenciaId, p.id_integracao_ravex ped_integracao_ravex\n"
        "  from korva_ven.pedido p\n"
        "  join korva_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)\n"
        "  left join korva_fin.tipo_cliente tc on tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente\n"
        "  left join korva_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega\n"
        " where p.codigo_empresa = :codigo_empresa and p.sequencial_pedido = :sequencial_pedido");
    // The customer and its type both have an id_integracao_ravex, so each gets its own alias and a
    // reader can tell which of the two is still null. The type is a left join: a customer without
    // one still returns a row, with the type's id and description null.
    sql(Q_ValidaClienteRavex,
        "select c.codigo_cliente, c.sequencial_tipo_cliente, c.id_integracao_ravex cliente_integracao_ravex,\n"
        "       tc.id_integracao_ravex tipo_cliente_integracao_ravex, tc.descricao descricao_tipo_cliente\n"
        "  from korva_fin.cliente c\n"
        "  left join korva_fin.tipo_cliente tc on tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente\n"
        " where c.codigo_cliente = :codigo_cliente");
    // Order, item and product each carry their own Ravex id under a separate alias. The
    // total_registro column repeats on each row the number of items of the order, counted straight
    // from item_pedido and not through the product join. The rows follow sequencial_item_pedido,
    // which keeps their order the same between runs. An order without items returns no row, so the
    // total cannot be read as 0.
    sql(Q_ItemPedido,
        "select i.quantidade, i.valor_unitario, i.sequencial_item_pedido, i.id_integracao_ravex item_integracao_ravex,\n"
        "       p.id_integracao_ravex ped_integracao_ravex, pr.id_integracao_ravex prod_integracao_ravex,\n"
        "       pr.codigo_produto, pr.sequencial_produto, pr.descricao, pr.unidade_medida_indea, pr.peso_bruto,\n"
        "       pr.peso_liquido, pr.preco_venda,\n"
        "       (select count(*) from korva_ven.item_pedido t where t.sequencial_pedido = p.sequencial_pedido)\n"
        "         total_registro\n"
        "  from korva_ven.pedido p\n"
        "  join korva_ven.item_pedido i on i.sequencial_pedido = p.sequencial_pedido\n"
        "  join korva_ven.produto pr on pr.codigo_produto = i.codigo_produto\n"
        " where p.codigo_empresa = :codigo_empresa and p.sequencial_pedido = :sequencial_pedido\n"
        " order by i.sequencial_item_pedido");
    // Lists the order's integration rows by ascending id, so the last row is the one with the
    // highest id. The filter is the order alone, without the company.
    sql(Q_PedidoIntegracao,
        "select id_pedido_integracao, situacao_integracao from korva_ven.pedido_integracao\n"
        " where sequencial_pedido = :sequencial_pedido order by id_pedido_integracao");
    // Gives one row per product, adding up its items before rounding to 2 places. An item whose
    // modo_embarque is not 'b' counts its quantidade_peso, or the quantity when that is null. With
    // 'b' and the unit 'u', the quantity is multiplied by the stock's average weight, or by the
    // product's net weight. Other 'b' items count the quantity. So 120.5 from a first item and 10
    // units at 2.35 from a second give 144. The nvl on modo_embarque matters: a bare null would
    // fail the comparison and drop to the later cases. The letters are compared in lower case.
    sql(Q_Peso,
        "select i.codigo_produto, pr.quantidade_caixa,\n"
        "       round(sum(case when nvl(i.modo_embarque, ' ') <> 'b' then nvl(i.quantidade_peso, i.quantidade)\n"
        "                      when i.tipo_unidade_medida = 'u'\n"
        "                        then i.quantidade * nvl(i.peso_medio_estoque, pr.peso_liquido)\n"
        "                      else i.quantidade end), 2) peso_bruto,\n"
        "       0 volume\n"
        "  from korva_ven.pedido p\n"
        "  join korva_ven.item_pedido i on i.sequencial_pedido = p.sequencial_pedido\n"
        "  join korva_ven.produto pr on pr.codigo_produto = i.codigo_produto\n"
        " where p.codigo_empresa = :codigo_empresa and p.sequencial_pedido = :sequencial_pedido\n"
        " group by i.codigo_produto, pr.quantidade_caixa\n"
        " order by i.codigo_produto");
    // Describes the vehicle's type rather than the vehicle, so tara is the largest among the
    // vehicles of that type: 7200 and 7450 give 7450. The id_integracao_ravex column here is the
    // type's id, the same value as tipoVeiculoId, whereas in Q_Veiculo that name holds the owner's
    // id. A vehicle without a type or an owner returns no row.
    sql(Q_TipoVeiculo,
        "select pr.cnpj_cpf, pr.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoVeiculoId,\n"
        "       e.numero_patrimonio frota, e.numero_placa, tf.capacidade_kg peso, tf.capacidade_m3 cubagem,\n"
        "       (select max(x.tara_kg) from korva_fro.v_equipamento x where x.codigo_tipo = e.codigo_tipo) tara,\n"
        "       e.codigo_tipo, pr.descricao nome, pr.codigo_proprietario, tf.id_integracao_ravex id_integracao_ravex\n"
        "  from korva_fro.v_equipamento e\n"
        "  join korva_fro.tipo_frota tf on tf.codigo_tipo = e.codigo_tipo\n"
        "  join korva_fro.proprietario pr on pr.codigo_proprietario = e.codigo_proprietario\n"
        " where e.codigo_equipamento = :CODIGO_EQUIPAMENTO");
    // Here tara is the vehicle's own, and its Ravex id comes as equipamentoId. The
    // id_integracao_ravex column is the owner's, the same value as transportadorid. The
    // tipo_rodado codes are compared as text with their leading zero: '02' and '05' become 2, and
    // other values, null included, become 3.
    sql(Q_Veiculo,
        "select pr.id_integracao_ravex transportadorid, tf.id_integracao_ravex tipoVeiculoId,\n"
        "       e.numero_patrimonio frota, e.numero_placa placa, tf.capacidade_kg peso, tf.capacidade_m3 cubagem,\n"
        "       e.tara_kg tara, case when e.tipo_rodado in ('02', '05') then 2 else 3 end tipo_rodado,\n"
        "       pr.id_integracao_ravex, pr.codigo_proprietario, pr.cnpj_cpf, e.codigo_equipamento,\n"
        "       e.id_integracao_ravex equipamentoId\n"
        "  from korva_fro.v_equipamento e\n"
        "  join korva_fro.tipo_frota tf on tf.codigo_tipo = e.codigo_tipo\n"
        "  join korva_fro.proprietario pr on pr.codigo_proprietario = e.codigo_proprietario\n"
        " where e.codigo_equipamento = :CODIGO_EQUIPAMENTO");

    // -- Trafegus trip --
    sql(Q_InserirViagemTrafegus,
        "select r.sequencial_romaneio viag_codigo_externo,\n"
        "       case when sum(case when nvl(ns.uf_dest, ' ') <> nvl(ns.uf, ' ') then 1 else 0 end) > 0 then '2'\n"
        "            else '1' end viag_ttra_codigo,\n"
        "       pa.codigo_pgr_padrao viag_pgpg_codigo, t.cgc documento_transportador, t.razao_social, t.id_entidade,\n"
        "       round(sum(nvl(ns.valor_total, 0)), 2) viag_valor_carga\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "  join korva_ven.transportadora t on t.sequencial_transportadora = r.sequencial_transportadora\n"
        "  left join korva_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)\n"
        "   and nvl(r.situacao, ' ') <> 'C'\n"
        " group by r.sequencial_romaneio, pa.codigo_pgr_padrao, t.cgc, t.razao_social, t.id_entidade");
    // An inner join, so a load without a vehicle gives no row instead of a row with an empty
    // plate. The reader has to test for an empty result.
    sql(Q_VeiculoTrafegus,
        "select e.numero_placa placa, e.uf_placa\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_fro.equipamento e on e.codigo_equipamento = r.codigo_veiculo\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)");
    // The name comes from the employee and the CPF from the entity that the employee points to. If
    // the load has no driver, or either record is not found, there is no row.
    sql(Q_MotoristaTrafegus,
        "select f.nome motorista_nome, en.cpf_cnpj cpf_moto\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_rh.funcionario f on f.codigo_funcionario = r.codigo_motorista\n"
        "  join korva_ven.entidade en on en.id_entidade = f.id_entidade\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)");
    // The address is the company's own. The coordinates come from the customer record with the
    // same cgc, and the two are compared as stored, so a difference in punctuation prevents the
    // match. Without a match the row stays, with null coordinates and codigo_cliente. If several
    // customers share the cgc there is a row for each, the lowest codigo_cliente first.
    sql(Q_OrigemEmpresaTrafegus,
        "select r.sequencial_romaneio, em.nome_fantasia, em.endereco, em.cep, em.numero, em.bairro, em.cidade, em.uf,\n"
        "       c.latitude refe_latitude, c.longitude refe_longitude, c.codigo_cliente\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_fis.empresa em on em.codigo_empresa = r.codigo_empresa\n"
        "  left join korva_fin.cliente c on c.cgc = em.cgc\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)\n"
        " order by c.codigo_cliente");
    // The cut leaves room for the comma and the number. An address of 60 characters with the
    // number 125 makes 64, so it is cut to 49 - 3 = 46, and 46 + 1 + 3 gives exactly 50. One of 48
    // with 1250 makes 53 and is cut to 48 - 4 = 44, giving 49. A place with no state is kept,
    // because the nvl turns it into a blank that differs from 'EX'. The distinct covers
    // ordem_carregamento too, so a customer with orders at two loading positions appears twice.
    sql(Q_LocalEntregaTrafegus,
        ZV_LOCAIS_TRAFEGUS(ZV_ENDERECO_TRAFEGUS(
            "case when le.sequencial_local_entrega is not null then le.endereco else c.endereco end",
            "case when le.sequencial_local_entrega is not null then le.numero else c.numero end")));
    // The same places in the same order as Q_LocalEntregaTrafegus, but with the address neither
    // cut nor joined to its number, which stays in its own column. Since both texts come from one
    // macro, a change to its filter or sort order affects the two queries together.
    sql(Q_ClienteUltimaEntregaTrafegus,
        ZV_LOCAIS_TRAFEGUS(
            "replace(replace(replace(case when le.sequencial_local_entrega is not null then le.endereco else "
            "c.endereco end, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')"));
    // CODIGO_CLIENTE is compared with the shipment customer when there is one, the same choice the
    // places query makes, so the codigo_cliente of a place can be passed here directly. The joins
    // go through the invoices: a CT-e that covers three invoices of the customer comes back three
    // times. Sorting by id_cte puts these repeats next to each other.
    sql(Q_ConhecimentosTrafegus,
        "select ct.numero_documento, ct.valor_prestacao_servico_total, ct.id_cte\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "  join korva_fis.cte_viagem_pedido vp on vp.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "  join korva_fis.cte_viagem v on v.id_cte_viagem = vp.id_cte_viagem\n"
        "  join korva_fis.cte ct on ct.id_cte = vp.id_cte and ct.situacao = 'A'\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)\n"
        "   and nvl(p.codigo_cliente_remessa, p.codigo_cliente) = :CODIGO_CLIENTE\n"
        " order by ct.id_cte, ns.sequencial_nota_saida");
    // Takes the whole load without a customer filter and puts the lowest ordem_carregamento first,
    // that is, the order that Q_Entregas numbers as the last delivery. Invoices with no
    // id_nota_fiscal do not count here, unlike in Q_ConhecimentosTrafegus.
    sql(Q_ConhecimentoUltimaEntregaTrafegus,
        "select ct.numero_documento, ct.valor_prestacao_servico_total, ct.id_cte\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido and ns.id_nota_fiscal is not null\n"
        "  join korva_fis.cte_viagem_pedido vp on vp.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "  join korva_fis.cte_viagem v on v.id_cte_viagem = vp.id_cte_viagem\n"
        "  join korva_fis.cte ct on ct.id_cte = vp.id_cte and ct.situacao = 'A'\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)\n"
        " order by p.ordem_carregamento, ct.id_cte");
    // Narrows the load's invoices to those of one CT-e; ID_CTE is the id_cte that the two CT-e
    // queries above return. The load is still part of the filter, so invoices of the same CT-e
    // that travel on another load are left out. The CT-e has to be authorised, while the invoice's
    // own situacao is not tested.
    sql(Q_NFeConhecimentosTrafegus,
        "select nf.numero_documento vnfi_numero, ns.sequencial_pedido vnfi_pedido, nf.valor_total vnfi_valor\n"
        "  from korva_ven.romaneio r\n"
        "  join korva_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio\n"
        "  join korva_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido\n"
        "  join korva_nfe.nota_fiscal nf on nf.id_nota_fiscal = ns.id_nota_fiscal\n"
        "  join korva_fis.cte_viagem_pedido vp on vp.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "  join korva_fis.cte ct on ct.id_cte = vp.id_cte and ct.situacao = 'A'\n"
        " where r.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
        "   and (:CODIGO_EMPRESA = 0 or r.codigo_empresa = :CODIGO_EMPRESA)\n"
        "   and ct.id_cte = :ID_CTE\n"
        " order by ns.sequencial_nota_saida");
}

}  // namespace integrations::monitoring
