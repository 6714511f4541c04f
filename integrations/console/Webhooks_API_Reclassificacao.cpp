/*
 * Builds the reclassification document for one id and kind, hands it to the webhook client and
 * turns the outcome into text. Two queries on the module's session take the same id and kind: the
 * header query decides whether there is anything to send, the item query supplies the
 * origin-to-destination movements. A call goes from the enabling check through header, items and
 * service path to the JSON, where the item rows sit as "itens" inside "dados", and ends in the
 * client's request. The order matters: an empty header is a normal end, while empty items after a
 * header are a failure. Both queries stay with the object and are reopened for the next document.
 */
#include "integrations/console/Webhooks_API_Reclassificacao.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "integrations/console/ConexaoPropria.h"
#include "integrations/console/DataSetJson.h"
#include "integrations/console/Webhooks_API_Conn.h"

namespace integrations::console {

namespace {

// The client looks for an API whose name contains this text, so the full API name may be longer.
// The enabling check, the path look-up and the request have to use the same value, or they could
// settle on different APIs.
const char* const kApi = "ZarventoWebhooks";
// Serves as the key of the enabling check and of the path look-up, and becomes the path itself
// when the look-up finds no resource. The document's head repeats the word as a literal of its
// own, so a change here does not reach the JSON.
const char* const kRecurso = "Reclassificacao";

// The header: one branch per kind, of which only the one whose kind equals :tipo can return rows.
//   OP  a reclassification production table (operacao 'C') with an order whose product's material has
//       an EFD item type and an item with an entry lot;
//   NF  an incoming note whose receptions hold an item whose product takes part (as parent or child) in
//       a composition whose parent's material is among the note's items;
//   FAT the orders of a load with a lot whose entry stock movement names a product whose material has
//       an EFD item type (one row per order);
//   EP  a production table with an order that has a boning weighing and whose product has a composition.
const char* const kCabecalho =
    "select n.codigo_empresa codigo_empresa, n.data_entrada data, 'NE' || n.sequencial_nota_entrada documento\n"
    "  from korva_mat.nota_entrada n\n"
    " where :tipo = 'NF'\n"
    "   and n.sequencial_nota_entrada = :id_reclassificacao\n"
    "   and exists (select 1\n"
    "                 from korva_ven.recepcao_produto rp, korva_ven.item_recepcao_produto irp,\n"
    "                      korva_mat.fornecedor f\n"
    "                where f.codigo_fornecedor = n.codigo_fornecedor\n"
    "                  and rp.numero_nota_entrada = n.nota_entrada\n"
    "                  and rp.serie = n.serie\n"
    "                  and rp.id_entidade = f.id_entidade\n"
    "                  and irp.id_recepcao_produto = rp.id_recepcao_produto\n"
    "                  and exists (select 1\n"
    "                                from korva_ven.composicao c, korva_ven.produto pai\n"
    "                               where (c.codigo_produto_pai = irp.codigo_produto\n"
    "                                      or c.codigo_produto_filho = irp.codigo_produto)\n"
    "                                 and pai.codigo_produto = c.codigo_produto_pai\n"
    "                                 and pai.codigo_material in (select ie.codigo_material\n"
    "                                                               from korva_mat.item_entrada ie\n"
    "                                                              where ie.sequencial_nota_entrada =\n"
    "                                                                    n.sequencial_nota_entrada)))\n"
    "union all\n"
    "select tp.codigo_empresa, tp.data_criacao, 'OP' || tp.id_tabela_pcp\n"
    "  from korva_pcp.tabela_pcp tp\n"
    " where :tipo = 'OP'\n"
    "   and tp.id_tabela_pcp = :id_reclassificacao\n"
    "   and tp.operacao = 'C'\n"
    "   and exists (select 1\n"
    "                 from korva_pcp.ordem_producao op, korva_ven.produto p, korva_mat.material m,\n"
    "                      korva_fis.tipo_item_efd t\n"
    "                where op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "                  and p.codigo_produto = op.codigo_produto\n"
    "                  and m.codigo_material = p.codigo_material\n"
    "                  and t.id_tipo_item_efd = m.id_tipo_item_efd)\n"
    "   and exists (select 1\n"
    "                 from korva_pcp.item_tabela_pcp it, korva_pcp.lote_entrada le\n"
    "                where it.id_tabela_pcp = tp.id_tabela_pcp\n"
    "                  and le.id_item_tabela_pcp = it.id_item_tabela_pcp)\n"
    "union all\n"
    "select pe.codigo_empresa, pe.data_emissao, 'ROM' || pe.sequencial_romaneio\n"
    "  from korva_ven.pedido pe\n"
    " where :tipo = 'FAT'\n"
    "   and pe.sequencial_romaneio = :id_reclassificacao\n"
    "   and exists (select 1\n"
    "                 from korva_ven.item_pedido ip, korva_ven.item_pedido_lote ipl,\n"
    "                      korva_pcp.conta_corrente_produto ccp, korva_ven.produto p, korva_mat.material m,\n"
    "                      korva_fis.tipo_item_efd t\n"
    "                where ip.sequencial_pedido = pe.sequencial_pedido\n"
    "                  and ipl.sequencial_item_pedido = ip.sequencial_item_pedido\n"
    "                  and ccp.seq_conta_corrente_produto = ipl.seq_conta_corrente_entrada\n"
    "                  and p.codigo_produto = ccp.codigo_produto\n"
    "                  and m.codigo_material = p.codigo_material\n"
    "                  and t.id_tipo_item_efd = m.id_tipo_item_efd)\n"
    "union all\n"
    "select tp.codigo_empresa, tp.data_criacao, 'EP' || tp.id_tabela_pcp\n"
    "  from korva_pcp.tabela_pcp tp\n"
    " where :tipo = 'EP'\n"
    "   and tp.id_tabela_pcp = :id_reclassificacao\n"
    "   and exists (select 1\n"
    "                 from korva_pcp.ordem_producao op, korva_pec.pesagem_desossa pd\n"
    "                where op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "                  and pd.id_ordem_producao = op.id_ordem_producao\n"
    "                  and exists (select 1 from korva_ven.composicao c\n"
    "                               where c.codigo_produto_pai = op.codigo_produto))\n"
    " order by 2, 3";

// The origin-to-destination rows, one per source row of the kind's branch (grupo: a further grouping
// column that is not sent), summed per origin, warehouse and destination.
const char* const kItens =
    "select y.codigo_produto_origem, y.codigo_almoxarifado_origem, ' ' id_endereco_origem,\n"
    "       y.codigo_produto_destino, y.codigo_almoxarifado_origem codigo_almoxarifado_destino,\n"
    "       ' ' id_endereco_destino, sum(y.quantidade) quantidade, sum(y.peso) peso\n"
    "  from (select (select to_char(max(pai.codigo_material))\n"
    "                  from korva_ven.composicao c, korva_ven.produto pai\n"
    "                 where (c.codigo_produto_pai = irp.codigo_produto or c.codigo_produto_filho = irp.codigo_produto)\n"
    "                   and pai.codigo_produto = c.codigo_produto_pai\n"
    "                   and pai.codigo_material in (select ie.codigo_material\n"
    "                                                 from korva_mat.item_entrada ie\n"
    "                                                where ie.sequencial_nota_entrada = n.sequencial_nota_entrada))\n"
    "                 codigo_produto_origem,\n"
    "               to_char(p.codigo_material) codigo_produto_destino,\n"
    "               irp.codigo_almoxarifado codigo_almoxarifado_origem,\n"
    "               case when p.romaneio_composicao = 1\n"
    "                    then (select nvl(sum(c.quantidade), 0) from korva_ven.composicao c\n"
    "                           where c.codigo_produto_pai = p.codigo_produto)\n"
    "                    when nvl(p.apuracao_quantidade_expedida, 0) = 0 then 1\n"
    "                    when nvl(irp.quantidade, 0) = 0 then 1\n"
    "                    else irp.quantidade end quantidade,\n"
    "               irp.peso peso, 0 grupo\n"
    "          from korva_mat.nota_entrada n, korva_mat.fornecedor f, korva_ven.recepcao_produto rp,\n"
    "               korva_ven.item_recepcao_produto irp, korva_ven.produto p\n"
    "         where :tipo = 'NF'\n"
    "           and n.sequencial_nota_entrada = :id_reclassificacao\n"
    "           and f.codigo_fornecedor = n.codigo_fornecedor\n"
    "           and rp.numero_nota_entrada = n.nota_entrada\n"
    "           and rp.serie = n.serie\n"
    "           and rp.id_entidade = f.id_entidade\n"
    "           and irp.id_recepcao_produto = rp.id_recepcao_produto\n"
    "           and p.codigo_produto = irp.codigo_produto\n"
    "        union all\n"
    "        select to_char(op.codigo_produto), to_char(it.codigo_produto), le.codigo_almoxarifado, 1, le.peso, 0\n"
    "          from korva_pcp.tabela_pcp tp, korva_pcp.ordem_producao op, korva_ven.produto p,\n"
    "               korva_mat.material m, korva_fis.tipo_item_efd t, korva_pcp.item_tabela_pcp it,\n"
    "               korva_pcp.lote_entrada le\n"
    "         where :tipo = 'OP'\n"
    "           and tp.id_tabela_pcp = :id_reclassificacao\n"
    "           and tp.operacao = 'C'\n"
    "           and op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "           and p.codigo_produto = op.codigo_produto\n"
    "           and m.codigo_material = p.codigo_material\n"
    "           and t.id_tipo_item_efd = m.id_tipo_item_efd\n"
    "           and it.id_tabela_pcp = tp.id_tabela_pcp\n"
    "           and le.id_item_tabela_pcp = it.id_item_tabela_pcp\n"
    "        union all\n"
    "        select to_char(le.codigo_produto), to_char(ccp.codigo_produto), le.codigo_almoxarifado, 1, ipl.peso, 0\n"
    "          from korva_ven.pedido pe, korva_ven.item_pedido ip, korva_ven.item_pedido_lote ipl,\n"
    "               korva_pcp.lote_entrada le, korva_pcp.conta_corrente_produto ccp, korva_ven.produto p,\n"
    "               korva_mat.material m, korva_fis.tipo_item_efd t\n"
    "         where :tipo = 'FAT'\n"
    "           and pe.sequencial_romaneio = :id_reclassificacao\n"
    "           and ip.sequencial_pedido = pe.sequencial_pedido\n"
    "           and ipl.sequencial_item_pedido = ip.sequencial_item_pedido\n"
    "           and le.id_lote_entrada = ipl.id_lote_entrada\n"
    "           and ccp.seq_conta_corrente_produto = ipl.seq_conta_corrente_entrada\n"
    "           and p.codigo_produto = ccp.codigo_produto\n"
    "           and m.codigo_material = p.codigo_material\n"
    "           and t.id_tipo_item_efd = m.id_tipo_item_efd\n"
    "        union all\n"
    "        select to_char(filho.codigo_material), to_char(op.codigo_produto), op.codigo_almoxarifado, 1, pd.peso,\n"
    "               c.codigo_almoxarifado\n"
    "          from korva_pcp.tabela_pcp tp, korva_pcp.ordem_producao op, korva_pec.pesagem_desossa pd,\n"
    "               korva_ven.composicao c, korva_ven.produto filho, korva_pcp.conta_corrente_produto ccp,\n"
    "               korva_pcp.tipo_movimento tm\n"
    "         where :tipo = 'EP'\n"
    "           and tp.id_tabela_pcp = :id_reclassificacao\n"
    "           and op.id_tabela_pcp = tp.id_tabela_pcp\n"
    "           and pd.id_ordem_producao = op.id_ordem_producao\n"
    "           and c.codigo_produto_pai = op.codigo_produto\n"
    "           and filho.codigo_produto = c.codigo_produto_filho\n"
    "           and ccp.documento = tp.id_tabela_pcp\n"
    "           and ccp.id_pesagem_desossa = pd.id_pesagem_desossa\n"
    "           and ccp.codigo_produto = c.codigo_produto_filho\n"
    "           and ccp.operacao = 'S'\n"
    "           and ccp.quantidade > 0\n"
    "           and ccp.peso > 0\n"
    "           and tm.id_tipo_movimento = ccp.id_tipo_movimento\n"
    "           and tm.classificacao = 'R') y\n"
    " where y.codigo_produto_origem is not null\n"
    "   and y.codigo_produto_origem <> y.codigo_produto_destino\n"
    " group by y.codigo_produto_origem, y.codigo_almoxarifado_origem, y.codigo_produto_destino, y.grupo\n"
    " order by 1, 4";

// A plain decimal number (a sign, digits, one decimal point); 0 for any other text.
double comoNumero(const std::string& s) {
    // Starts behind a leading sign: "-12.5" is scanned from the "1". A sign anywhere else, as in
    // "1-2", fails the loop and gives 0.
    std::size_t i = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    bool digito = false, ponto = false;
    // Each character must be a digit or the first decimal point. "1.2.3" stops at its second point
    // and gives 0, and so do "1e5", " 7" and "0x1F", although strtod would accept forms such as
    // these last three.
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digito = true;
        else if (s[i] == '.' && !ponto) ponto = true;
        else return 0;
    }
    // At least one digit is required, so an empty text, "-" and "." give 0. The conversion takes
    // the whole text with its sign: "-12.5" becomes -12.5, and "5." is accepted as 5.
    return digito ? std::strtod(s.c_str(), nullptr) : 0;
}

// Both SQL texts use the same two parameter names in each of their branches, so one routine serves
// header and items, and a new branch has to keep these names. Closing first lets the same query
// object go from one document to the next.
void abre(data::Query& q, const std::string& id, const std::string& tipo) {
    q.Close();
    // An id that is not a plain number is bound as 0 and raises nothing here; the query then
    // simply looks for document 0.
    q.ParamByName("id_reclassificacao").SetAsFloat(comoNumero(id));
    // Each branch compares this value with its own literal. A kind other than OP, NF, FAT or EP
    // therefore matches no branch and yields no rows.
    q.ParamByName("tipo").SetAsString(tipo);
    q.Open();
}

}  // namespace

// Only the SQL texts are set here, once for the life of the object; nothing is read until a call
// opens the queries. Each text is one complete statement, so adding it again for each call would
// break it.
TReclassificacao::TReclassificacao() {
    cabecalho_ = std::make_unique<data::Query>("TReclassificacao", SessaoDoModulo());
    cabecalho_->SQL().Add(kCabecalho);
    itens_ = std::make_unique<data::Query>("TItemReclassificacao", SessaoDoModulo());
    itens_->SQL().Add(kItens);
}

TReclassificacao::~TReclassificacao() = default;

// The result is always text, so the caller judges it by content. Nothing to send gives "OK"
// whatever AJsonRetorno says. After a request, "N" gives the "OK" that can be compared, while any
// other value gives the whole reply on success, which is a plain string just as a failure's text
// is.
std::string TReclassificacao::Post_Reclassificacao(const std::string& AId_Reclassificacao,
                                                   const std::string& AOperacao,
                                                   const std::string& ATipoReclassificacao,
                                                   const std::string& AJsonRetorno) {
    // The client and the enabling check stand before the try so that their exceptions reach the
    // caller as exceptions. Inside it they would come back as ordinary result text.
    TConexao conexao;
    // A resource that is switched off counts as success, so callers need not ask first. The check
    // runs before the queries, which spares their cost when nothing will be sent.
    if (!conexao.RecursoHabilitado(kApi, kRecurso)) return "OK";
    try {
        abre(*cabecalho_, AId_Reclassificacao, ATipoReclassificacao);
        // A document that does not meet the conditions of its kind, or an unknown kind, ends here
        // as a success without a request or a log row. The item query is not opened then and keeps
        // the state it had before the call.
        if (cabecalho_->IsEmpty()) return "OK";
        // Amounts are summed per origin, warehouse and destination. For OP, FAT and EP each source
        // row counts 1: under one order, three entry lots of 20 for the same item and warehouse
        // give quantidade 3 and peso 60. For NF a received quantity of 8 counts as 8 only when
        // apuracao_quantidade_expedida is set and not 0, otherwise as 1; a product with
        // romaneio_composicao 1 takes the sum of its composition's quantities instead. EP rows
        // from composition warehouses 3 and 4 stay two rows, because grupo separates them.
        abre(*itens_, AId_Reclassificacao, ATipoReclassificacao);
        // The header can exist while the items are empty, because rows whose origin equals their
        // destination are dropped. A production table whose order makes product 10 and whose only
        // lots are of product 10 ends here. The exception is caught below and its text returned.
        if (itens_->IsEmpty())
            throw std::runtime_error("Não foi encontrado o item para a Reclassificacao informada: " + AId_Reclassificacao);
        // Looked up only once both queries have rows, so a document that is not sent costs no
        // further look-up.
        const std::string servico = conexao.RetornaNomeServico(kApi, kRecurso);

        // AOperacao shapes the head of the document here and the log's word in the request below;
        // it has no part in the choice of the HTTP verb.
        JsonOrdenado documento = RetornaHeadJson("Reclassificacao", RetornaOperacao(AOperacao), AId_Reclassificacao);
        // Only the first header row is sent. A load has one row per order, all with the same
        // documento, so the sort by date puts the earliest first: load 50 with orders of the 3rd
        // and the 5th sends the 3rd and "ROM50". The items still cover all orders of the load.
        cabecalho_->First();
        JsonOrdenado dados = LinhaComoJson(*cabecalho_);
        // The rows become an array beside the header's columns. A header column named itens would
        // be overwritten here.
        dados["itens"] = LinhasComoJson(*itens_);
        // dados is moved, not copied, so it must be complete by now and must not be read
        // afterwards.
        documento["dados"] = std::move(dados);

        // The client needs a place for the HTTP status; it is not read here, since the returned
        // text already carries the outcome.
        int status = 0;
        // The verb always comes from the fixed letter "I". An AOperacao of "U" therefore changes
        // the head and the log's word but not the verb of the request.
        return conexao.RequestJson(kApi, "I", servico, AId_Reclassificacao, documento, status, AOperacao, AJsonRetorno);
    } catch (const std::exception& e) {
        // Failures of the queries, of the JSON building and of the request all end here as their
        // bare message, so a caller cannot tell from the result which step failed.
        return e.what();
    }
}

// An exception from creating the client or from the enabling check passes through here to the hook
// that called.
std::string PostReclassificacaoNaSessaoDoModulo(const std::string& AId_Reclassificacao, const std::string& AOperacao,
                                                const std::string& ATipoReclassificacao,
                                                const std::string& AJsonRetorno) {
    // A fresh object for each call means that no rows of an earlier document can be left in the
    // queries, and that both are released on return, also when an exception passes.
    TReclassificacao reclassificacao;
    return reclassificacao.Post_Reclassificacao(AId_Reclassificacao, AOperacao, ATipoReclassificacao, AJsonRetorno);
}

}  // namespace integrations::console
