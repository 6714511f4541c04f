/*
 * Builds the traceability record of a load's orders from the database, keeps it as XML, sends it
 * to a web service and notes the outcome on the load. EnviaRomaneioSafeTrace drives the work order
 * by order: CriaRomaneioSafeTrace gathers the data, GravaXMLSafeTrace stores the XML, and
 * EnviaXMLPedidoSafeTrace reads that stored text back over a second connection and sends it. The
 * tables thus link the two halves, and storing has to come before sending. A failure along the way
 * marks the load, writes a notification and is raised again. The SQL for the slaughter entries is
 * put together from text pieces that rely on each other's table aliases, so they have to be
 * changed together.
 */
#include "integrations/trip/U_IntegracaoSafeTrace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <vector>

#include "integrations/console/ConexaoPropria.h"
#include "platform/db/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Types.h"
#include "platform/xml/Document.h"
#include "shell/Caracteres.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/ValorBanco.h"

namespace integrations::safetrace {

namespace {

// Null and empty text become the same empty string, so callers test for a missing value with
// empty() alone.
std::string texto(const db::Value& v) { return v.isNull() ? std::string() : v.asString(); }

// A database key as plain decimal text ("55").
std::string textoChave(double v) {
    // "%.0f" writes no exponent and no decimals, so a large key such as 12345678901 keeps all its
    // digits where a general number format could shorten it.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// Works byte by byte and keeps the length, so a position found in the result is also valid in the
// original text. GeraNotificacaoSafeTrace depends on this when it replaces its marker.
std::string maiusculas(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Text made of blanks alone gives an empty string. Past that check a last non-blank character
// surely exists, so the length computed below is at least 1.
std::string apara(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A code the service takes as a 64-bit integer; anything that is not one (an empty text included)
// ends the record.
std::int64_t inteiro64(const std::string& s) {
    // Skips one leading sign. A sign with nothing after it fails the next test, because i is then
    // equal to the size.
    std::size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // Eighteen digits are the limit because any such number fits in 64 bits, so stoll below cannot
    // overflow. A 14-digit CNPJ passes, and its leading zeros are lost: "00012345000167" becomes
    // 12345000167.
    bool ok = i < s.size() && s.size() - i <= 18;
    for (std::size_t k = i; ok && k < s.size(); ++k) ok = std::isdigit(static_cast<unsigned char>(s[k])) != 0;
    if (!ok) throw std::runtime_error("'" + s + "' is not a valid integer value");
    return std::stoll(s);
}

// Only appends the zone name; the hour isn't shifted. "2024-03-05" becomes "2024-03-05 UTC", while
// a missing date stays empty instead of turning into a lone " UTC".
std::string comUtc(const db::Value& v) { return v.isNull() || texto(v).empty() ? std::string() : texto(v) + " UTC"; }

// A database link name as the configuration of the plants holds it: a plain name, never SQL.
bool nomeDeLink(const std::string& s) {
    // The name is joined into the statement text, since a link can't be passed as a bind, so this
    // test has to run before any such use. "PLANTA2.MATRIZ" passes; "A@B" fails on its "@" and
    // "2PLANTA" on its first character.
    if (s.empty() || s.size() > 60) return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_' && c != '.') return false;
    return std::isalpha(static_cast<unsigned char>(s[0])) != 0;
}

// Shared by the queries and updates here, apart from the send, which opens a session of its own.
db::Session& banco() { return shell::BancoDados(); }

// ---- queries

// The customer of the order, or another one with the same head-office CNPJ, demands traceability.
const char* const kClienteRastreado =
    " AND (C.ATIVO_SAFE_TRACE = 1 OR EXISTS (SELECT 1 FROM KORVA_FIN.CLIENTE C2 WHERE C2.ATIVO_SAFE_TRACE = 1"
    " AND NVL(C2.CGC_MATRIZ, C2.CGC) = NVL(C.CGC_MATRIZ, C.CGC)))";

// With :SEQUENCIAL_PEDIDO = 0 the filter on the order drops out and the load's orders all qualify;
// another value keeps that one order. An order is also left out when its company has the
// integration off or its customer isn't traced. EnviaRomaneioSafeTrace reads the order key by
// position, so it has to stay the first column.
const std::string kPedidos = std::string(
    "SELECT P.SEQUENCIAL_PEDIDO, PA.DESTINATARIO_SAFE_TRACE, E.SIF"
    " FROM KORVA_VEN.PEDIDO P"
    " JOIN KORVA_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    " JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
    " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    " WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"
    " AND (:SEQUENCIAL_PEDIDO = 0 OR P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"
    " AND PA.INTEGRA_SAFE_TRACE = 1") + kClienteRastreado + " ORDER BY P.SEQUENCIAL_PEDIDO";

// One row per box and per invoice of the order.
const std::string kCaixas = std::string(
    "SELECT LE.ID_LOTE_ENTRADA, LE.NUMERO_CAIXA, TO_CHAR(LE.DATA_PRODUCAO, 'YYYY-MM-DD HH24:MI:SS') DATA_PRODUCAO,"
    " TO_CHAR(LE.DATA_ABATE, 'YYYY-MM-DD') DATA_ABATE, LE.CODIGO_SIF, LE.ID_PALLET_EXPEDICAO, LE.ID_TABELA_PCP,"
    " IPL.PESO, PR.DESCRICAO, PR.CODIGO_BARRA,"
    " (SELECT MAX(EAN.GTIN) FROM KORVA_VEN.PRODUTO_EAN EAN WHERE EAN.CODIGO_PRODUTO = PR.CODIGO_PRODUTO"
    "   AND EAN.PADRAO = '13' AND EAN.CODIGO_EMPRESA = P.CODIGO_EMPRESA) EAN,"
    " N.NOTA_SAIDA, KORVA.SO_NUMERO(C.CGC) CNPJ_DESTINO"
    " FROM KORVA_VEN.PEDIDO P"
    " JOIN KORVA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    " JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    " JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
    " JOIN KORVA_VEN.PRODUTO PR ON PR.CODIGO_PRODUTO = IP.CODIGO_PRODUTO"
    " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
    " JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"
    " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO") + kClienteRastreado +
    " ORDER BY IP.SEQUENCIAL_ITEM_PEDIDO, LE.ID_LOTE_ENTRADA, N.NOTA_SAIDA";

// The raw material of a box lot of a plant that bones meat slaughtered elsewhere: a lot produced here
// takes its production order's slaughter date and SIF, a received one the received item's.
const char* const kMateriaPrima =
    "SELECT NVL(TO_CHAR(LE.DATA_ABATE, 'YYYY-MM-DD'), TO_CHAR(OP.DATA_ABATE, 'YYYY-MM-DD')) INT_MATERIA_PRIMA, OP.SIF"
    " FROM KORVA_PCP.LOTE_ENTRADA LE"
    " JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = LE.ID_TABELA_PCP"
    " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL"
    " UNION ALL "
    "SELECT NVL(TO_CHAR(LE.DATA_ABATE, 'YYYY-MM-DD'), TO_CHAR(IRP.DATA_ABATE, 'YYYY-MM-DD')) INT_MATERIA_PRIMA, IRP.SIF"
    " FROM KORVA_PCP.LOTE_ENTRADA LE"
    " JOIN KORVA_VEN.ITEM_RECEPCAO_PRODUTO IRP ON IRP.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO"
    " WHERE LE.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA";

// The plant databases that slaughtered the received raw material behind the order's boxes, over the
// boning of received cuts and of received quarters.
const char* const kLinks =
    "SELECT DISTINCT U.DBLINK FROM KORVA.UNIDADE U"
    " WHERE U.DBLINK IS NOT NULL AND U.CODIGO_EMPRESA IN ("
    "  SELECT CIR.CODIGO_EMPRESA_ORIGEM FROM KORVA_VEN.ITEM_PEDIDO IP"
    "   JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    "   JOIN KORVA_PCP.LOTE_ENTRADA CX ON CX.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
    "   JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = CX.ID_TABELA_PCP"
    "   JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
    "   JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
    "   JOIN KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR ON CIR.ID_ITEM_RECEPCAO_PRODUTO = LE.ID_ITEM_RECEPCAO_PRODUTO"
    "  WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"
    "  UNION"
    "  SELECT CIR.CODIGO_EMPRESA_ORIGEM FROM KORVA_VEN.ITEM_PEDIDO IP"
    "   JOIN KORVA_VEN.ITEM_PEDIDO_LOTE IPL ON IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO"
    "   JOIN KORVA_PCP.LOTE_ENTRADA CX ON CX.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA"
    "   JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = CX.ID_TABELA_PCP"
    "   JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
    "   JOIN KORVA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
    "   JOIN KORVA_VEN.CONSISTENCIA_ITEM_RECEPCAO CIR ON CIR.ID_ITEM_RECEPCAO_PRODUTO = Q.ID_ITEM_RECEPCAO_PRODUTO"
    "  WHERE IP.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)"
    " ORDER BY 1";

// The columns of an entry, in the order the three parts select them.
std::string colunasEntrada(const char* tabela, const char* pesagem) {
    // tabela and pesagem are the aliases the numbers and boning dates come from: TP and PD in
    // parts A and B, TP0 and PD0 in part C. UNION ALL matches columns by position, so the parts
    // share this one list. The text ends in a comma because subconsultasEntrada completes it. A
    // farm without a CNPJ takes the name and document of its entity EN instead.
    return std::string("SELECT ") + tabela + ".ID_TABELA_PCP NUMERO_PEDIDO,"
           " TO_CHAR(LA.DATA, 'YYYY-MM-DD HH24:MI:SS') DATA_ABATE, LA.SEQUENCIA LOTE_ABATE, RA.SEQUENCIA_ABATE,"
           " RA.SEXO, RA.NUMERO_DENTES, Q.BANDA, QC.DESCRICAO ACABAMENTO,"
           " CASE WHEN Q.BANDA = 1 THEN CP.PESO1 ELSE CP.PESO2 END PESO_CARCACA,"
           " TO_CHAR(" + pesagem + ".DATA_MOVIMENTO, 'YYYY-MM-DD HH24:MI:SS') DATA_DESOSSA, " + pesagem +
           ".ID_PESAGEM_DESOSSA LOTE_DESOSSA, F.DESCRICAO NOME_QUARTO, EM.SIF SIF_FRIGORIFICO,"
           " EM.RAZAO_SOCIAL RAZAO_FRIGORIFICO, KORVA.SO_NUMERO(EM.CGC) CNPJ_FRIGORIFICO, EM.UF UF_FRIGORIFICO,"
           " EM.CIDADE MUNICIPIO_FRIGORIFICO, PR.DESCRICAO NOME_PROPRIEDADE,"
           " CASE WHEN PR.CNPJ_PROPRIEDADE IS NULL THEN EN.NOME ELSE PR.DESCRICAO END RAZAO_PROPRIEDADE,"
           " KORVA.SO_NUMERO(NVL(PR.CNPJ_PROPRIEDADE, EN.CPF_CNPJ)) CNPJ_PROPRIEDADE, CI.UF UF_PROPRIEDADE,"
           " PR.NIRF, CI.DESCRICAO MUNICIPIO_PROPRIEDADE, CI.LATITUDE, CI.LONGITUDE, PR.NUMERO_CAR,"
           " PR.ID_PROPRIEDADE_RURAL,";
}

// The three sub-queries over the purchase order's cattle receptions, on the slaughter side (L: "" or
// "@" + link).
std::string subconsultasEntrada(const std::string& L) {
    // Each MAX brings several cattle receptions of one purchase order down to a single value, so
    // they don't multiply the entry's rows. The sub-queries lean on OCG from abate() and the last
    // column on LE from the part's own FROM. No comma follows it, as it ends the select list.
    return " (SELECT MAX(NFP.NUMERO_NOTA_FISCAL_PRODUTOR) FROM KORVA_PEC.RECEBIMENTO_GADO" + L +
           " RG, KORVA_PEC.NOTA_FISCAL_PRODUTOR" + L +
           " NFP WHERE RG.ID_ORDEM_COMPRA_GADO = OCG.ID_ORDEM_COMPRA_GADO"
           " AND NFP.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO) NF_PROPRIEDADE,"
           " (SELECT MAX(G.NUMERO) FROM KORVA_PEC.RECEBIMENTO_GADO" + L + " RG, KORVA_PEC.GTA" + L +
           " G WHERE RG.ID_ORDEM_COMPRA_GADO = OCG.ID_ORDEM_COMPRA_GADO AND G.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO) GTA,"
           " (SELECT MAX(GE.DESCRICAO) FROM KORVA_PEC.RECEBIMENTO_GADO" + L + " RG, KORVA_PEC.ITEM_RECEBIMENTO_GADO" + L +
           " IRG, KORVA_PEC.ESPECIE_GADO" + L + " EG, KORVA_PEC.GRUPO_ESPECIE" + L +
           " GE WHERE RG.ID_ORDEM_COMPRA_GADO = OCG.ID_ORDEM_COMPRA_GADO"
           " AND IRG.ID_RECEBIMENTO_GADO = RG.ID_RECEBIMENTO_GADO AND EG.ID_ESPECIE_GADO = IRG.ID_ESPECIE_GADO"
           " AND GE.ID_GRUPO_ESPECIE = EG.ID_GRUPO_ESPECIE) GRUPO_ESPECIE,"
           " LE.CODIGO_SIF SIF_DESOSSA";
}

// The slaughter data of the quarters Q (L: "" local, or "@" + link); the farm's entity by `entidade`.
std::string abate(const std::string& L, const char* entidade, bool cepExterno) {
    // With outer joins a farm whose CEP or town isn't found keeps its entry, with those columns
    // null. With inner joins the entry disappears. Parts A and B ask for the first, part C for the
    // second.
    const char* juncaoCep = cepExterno ? " LEFT JOIN " : " JOIN ";
    // Expects an alias Q already joined, and gives back RA, CP, QC, LA, OCG, PR, EN, CE, CI and
    // EM, which the column list uses. EM is found through the slaughter record's company, so it is
    // the plant that slaughtered, not the one that boned. A carcass without a quality row is kept
    // through the outer join.
    return " JOIN KORVA_PEC.REGISTRO_ABATE" + L + " RA ON RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE"
           " JOIN KORVA_PEC.CARCACA_PESAGEM" + L + " CP ON CP.ID_REGISTRO_ABATE = RA.ID_REGISTRO_ABATE"
           " LEFT JOIN KORVA_PEC.QUALIDADE_CARCACA" + L + " QC ON QC.ID_QUALIDADE_CARCACA = CP.ID_QUALIDADE_CARCACA"
           " JOIN KORVA_PEC.LOTE_ABATE" + L + " LA ON LA.ID_LOTE_ABATE = RA.ID_LOTE_ABATE"
           " JOIN KORVA_PEC.ORDEM_COMPRA_GADO" + L + " OCG ON OCG.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO"
           " JOIN KORVA_PEC.PROPRIEDADE_RURAL" + L + " PR ON PR.ID_PROPRIEDADE_RURAL = OCG.ID_PROPRIEDADE_RURAL"
           " JOIN KORVA_VEN.ENTIDADE" + L + " EN ON EN.ID_ENTIDADE = " + entidade +
           juncaoCep + "KORVA_FIN.CEP" + L + " CE ON CE.CEP = PR.CEP" +
           juncaoCep + "KORVA_FIN.CIDADE" + L + " CI ON CI.ID_CIDADE = CE.ID_CIDADE"
           " JOIN KORVA_FIS.EMPRESA" + L + " EM ON EM.CODIGO_EMPRESA = RA.CODIGO_EMPRESA";
}

// Parts A (L empty) and B (L a link): the boning weighings of the tables' orders, the quarters in the
// boned lots and their slaughter data.
std::string parteAB(const std::string& L, const std::string& lista) {
    // The tables, weighings, lots and quarters are read locally in both parts; only the slaughter
    // side moves to the link. A quarter with no matching slaughter record on that side gives no
    // row in that part. lista holds bind names, not values, so the same binds serve each
    // repetition.
    return colunasEntrada("TP", "PD") + subconsultasEntrada(L) +
           " FROM KORVA_PCP.TABELA_PCP TP"
           " LEFT JOIN KORVA_PCP.FAMILIA F ON F.ID_FAMILIA = TP.ID_FAMILIA"
           " JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = TP.ID_TABELA_PCP"
           " JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
           " JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
           " JOIN KORVA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA" +
           abate(L, "PR.ID_ENTIDADE", true) + " WHERE TP.ID_TABELA_PCP IN (" + lista + ")";
}

// Part C, boning of cuts: a weighing without a slaughter record whose lot an earlier boning produced;
// the entry is traced through that earlier table's weighing to the quarters boned there.
std::string parteC(const std::string& lista) {
    // TP is the table of the order's boxes and TP0 the earlier one that produced the lot weighed
    // there. The entry's number and boning data come from TP0 and PD0, while the family name still
    // comes from TP and SIF_DESOSSA from the lot LE between them. The slaughter data is read
    // locally.
    return colunasEntrada("TP0", "PD0") + subconsultasEntrada("") +
           " FROM KORVA_PCP.TABELA_PCP TP"
           " LEFT JOIN KORVA_PCP.FAMILIA F ON F.ID_FAMILIA = TP.ID_FAMILIA"
           " JOIN KORVA_PCP.ORDEM_PRODUCAO OP ON OP.ID_TABELA_PCP = TP.ID_TABELA_PCP"
           " JOIN KORVA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO"
           "  AND PD.ID_REGISTRO_ABATE IS NULL"
           " JOIN KORVA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"
           " JOIN KORVA_PCP.TABELA_PCP TP0 ON TP0.ID_TABELA_PCP = LE.ID_TABELA_PCP"
           " JOIN KORVA_PCP.ORDEM_PRODUCAO OP0 ON OP0.ID_TABELA_PCP = TP0.ID_TABELA_PCP"
           " JOIN KORVA_PEC.PESAGEM_DESOSSA PD0 ON PD0.ID_ORDEM_PRODUCAO = OP0.ID_ORDEM_PRODUCAO"
           " JOIN KORVA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = PD0.ID_LOTE_ENTRADA" +
           abate("", "OCG.ID_ENTIDADE_PROPRIETARIO", false) + " WHERE TP.ID_TABELA_PCP IN (" + lista + ")";
}

// ---- filling

std::unique_ptr<S::entrada> entradaDaLinha(const db::ResultSet& rs, std::size_t i) {
    // Columns are looked up by name, so each one used below has to keep its alias in
    // colunasEntrada or subconsultasEntrada.
    auto c = [&](const char* n) -> const db::Value& { return rs.at(i, n); };
    auto e = std::make_unique<S::entrada>();
    e->codigoArquivo(1);
    e->numeroPedido(texto(c("NUMERO_PEDIDO")));
    e->dataAbate(comUtc(c("DATA_ABATE")));
    e->loteAbate(texto(c("LOTE_ABATE")));
    e->sequencialAbateLote(texto(c("SEQUENCIA_ABATE")));
    e->sexo(texto(c("SEXO")));
    e->idBanda(texto(c("BANDA")));
    // A missing tooth count is sent as 0, since the member is a number and can't be left blank.
    e->qtdeDentes(c("NUMERO_DENTES").isNull() ? 0 : static_cast<std::int32_t>(c("NUMERO_DENTES").asInt()));
    e->acabamento(texto(c("ACABAMENTO")));
    // A missing carcass weight stays empty here, unlike a box weight, which becomes "0.000".
    e->pesoCarcacaQuente(c("PESO_CARCACA").isNull() ? std::string() : PesoSafeTrace(c("PESO_CARCACA").asDouble()));
    e->dataDesossa(comUtc(c("DATA_DESOSSA")));
    e->loteDesossa(texto(c("LOTE_DESOSSA")));
    e->nomeQuarto(texto(c("NOME_QUARTO")));
    e->sifFrigorifico(texto(c("SIF_FRIGORIFICO")));
    e->razaosocialFrigorifico(texto(c("RAZAO_FRIGORIFICO")));
    // Required: a plant without a numeric CNPJ raises in inteiro64, which stops the whole record
    // rather than this entry alone. The farm's CNPJ or CPF below follows the same rule.
    e->cnpjFrigorifico(inteiro64(texto(c("CNPJ_FRIGORIFICO"))));
    e->ufFrigorifico(texto(c("UF_FRIGORIFICO")));
    e->municipioFrigorifico(texto(c("MUNICIPIO_FRIGORIFICO")));
    e->nomePropriedade(texto(c("NOME_PROPRIEDADE")));
    e->razaoSocialPropriedade(texto(c("RAZAO_PROPRIEDADE")));
    e->cnpjPropriedade(inteiro64(texto(c("CNPJ_PROPRIEDADE"))));
    e->ufPropriedade(texto(c("UF_PROPRIEDADE")));
    e->nirfPropriedade(texto(c("NIRF")));
    e->municipioPropriedade(texto(c("MUNICIPIO_PROPRIEDADE")));
    e->latitudePropriedade(texto(c("LATITUDE")));
    e->longitudePropriedade(texto(c("LONGITUDE")));
    e->CAR(texto(c("NUMERO_CAR")));
    e->codPropriedade(texto(c("ID_PROPRIEDADE_RURAL")));
    e->nfPropriedade(texto(c("NF_PROPRIEDADE")));
    e->GTA(texto(c("GTA")));
    e->sifDesossa(texto(c("SIF_DESOSSA")));
    return e;
}

// Fills the order's entries with the slaughter origin of the production tables behind its boxes.
// With no tables it runs no query and sets an empty list.
void preencheEntradas(S::pedido& pedido, double sequencialPedido, const std::vector<db::Value>& tabelas) {
    soap::Array<S::entrada> entradas;
    if (!tabelas.empty()) {
        db::Params binds;
        std::string lista;
        for (std::size_t i = 0; i < tabelas.size(); ++i) {
            const std::string nome = "TABELA_PCP_" + std::to_string(i);
            // Builds one bind per element, so two tables give ":TABELA_PCP_0, :TABELA_PCP_1". A
            // table repeated by several boxes is repeated here too, which IN tolerates without
            // giving more rows.
            lista += (i ? ", :" : ":") + nome;
            binds.push_back({nome, tabelas[i]});
        }
        std::string sql = parteAB("", lista);
        // No row means no linked plant slaughtered the raw material; part B is then left out and
        // the entries come from local data alone.
        auto links = banco().query(kLinks, {{"SEQUENCIAL_PEDIDO", db::Value(sequencialPedido)}});
        if (!links.empty()) {
            const std::string link = apara(texto(links.rows[0][0]));
            // Has to stay ahead of the two statements below, which both join the name into their
            // text.
            if (!nomeDeLink(link)) throw std::runtime_error("Database link inválido: '" + link + "'");
            // the link must name a linked database of this installation
            banco().query("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE@" + link + " WHERE 1 = 0");
            // Part B reads the same local boning as part A but looks for the slaughter data over
            // the link.
            sql += " UNION ALL " + parteAB("@" + link, lista);
        }
        sql += " UNION ALL " + parteC(lista);
        // The parts are joined with UNION ALL, so the outer DISTINCT is what removes an entry
        // reached twice, within a part or by two of them. The sort names are the column aliases of
        // the first part.
        sql = "SELECT DISTINCT * FROM (" + sql + ") ORDER BY NUMERO_PEDIDO, LOTE_DESOSSA, LOTE_ABATE, SEQUENCIA_ABATE, BANDA";
        auto rs = banco().query(sql, binds);
        try {
            for (std::size_t i = 0; i < rs.rows.size(); ++i) {
                entradas.push_back(entradaDaLinha(rs, i).release());
                // Set again on each row, so the last entry in the sort order decides the order's
                // protein type. Without entries it isn't set at all.
                pedido.tipoProteina(texto(rs.at(i, "GRUPO_ESPECIE")));
            }
        } catch (...) {
            // The array holds plain pointers, so the entries built before the failure have to be
            // deleted here. After the hand-over at the end of the function they are no longer this
            // function's to delete.
            for (auto* e : entradas) delete e;
            throw;
        }
    }
    pedido.entradas(std::move(entradas));
}

}  // namespace

// Writes a weight with three decimals, a point before them and commas between thousands. For
// example 1234.5678 is rounded to 1234568 thousandths, which split into "1,234" and ".568" and
// give "1,234.568".
std::string PesoSafeTrace(double Peso) {
    // NaN and infinity have no meaningful llround result, so they are written as "0.000".
    if (!std::isfinite(Peso)) Peso = 0;
    const bool negativo = Peso < 0;
    // Rounding once, on the whole number of thousandths, lets a carry reach the integer part:
    // 1.9996 becomes 2000 and then "2.000".
    const long long milesimos = std::llround(std::fabs(Peso) * 1000.0);
    std::string inteiros = std::to_string(milesimos / 1000);
    // Goes from right to left so that an inserted comma doesn't move the places still to come.
    // "1234567" takes one at 4 and one at 1, giving "1,234,567"; with three digits or fewer the
    // loop doesn't run.
    for (int i = int(inteiros.size()) - 3; i > 0; i -= 3) inteiros.insert(std::size_t(i), ",");
    char decimais[8];
    std::snprintf(decimais, sizeof decimais, ".%03lld", milesimos % 1000);
    // The sign is dropped when the value rounds to zero, so -0.0004 gives "0.000" and not
    // "-0.000".
    return (negativo && milesimos ? "-" : "") + inteiros + decimais;
}

// Fills the record with one order, or with all the load's traced orders when SequencialPedido is
// 0. The list is handed to Romaneio only at the end, so a failure leaves the caller's object as it
// was.
void PreencheRomaneioSafeTrace(S::romaneio& Romaneio, double SequencialPedido, double SequencialRomaneio) {
    // A plant without slaughter records of its own bones meat slaughtered elsewhere.
    const bool abateLocal = banco().scalar("SELECT COUNT(*) FROM KORVA_PEC.REGISTRO_ABATE").asInt() > 0;
    auto pedidos = banco().query(kPedidos, {{"SEQUENCIAL_ROMANEIO", db::Value(SequencialRomaneio)},
                                            {"SEQUENCIAL_PEDIDO", db::Value(SequencialPedido)}});
    soap::Array<S::pedido> lista;
    try {
        for (std::size_t p = 0; p < pedidos.rows.size(); ++p) {
            auto pedido = std::make_unique<S::pedido>();
            const double chave = pedidos.at(p, "SEQUENCIAL_PEDIDO").asDouble();
            const std::string chaveTexto = textoChave(chave);
            pedido->numeroPedido(chaveTexto);
            pedido->sifFrigorifico(texto(pedidos.at(p, "SIF")));
            pedido->emailRetorno(texto(pedidos.at(p, "DESTINATARIO_SAFE_TRACE")));
            pedido->siglaWebService("SAFETRACE");

            auto caixas = banco().query(kCaixas, {{"SEQUENCIAL_PEDIDO", db::Value(chave)}});
            soap::Array<S::caixa> listaCaixas;
            // Gathers the production tables of the boxes on the way, as input for
            // preencheEntradas.
            std::vector<db::Value> tabelas;
            try {
                for (std::size_t i = 0; i < caixas.rows.size(); ++i) {
                    auto c = [&](const char* n) -> const db::Value& { return caixas.at(i, n); };
                    auto caixa = std::make_unique<S::caixa>();
                    caixa->codigoArquivo(2);
                    // The box carries at most the first ten characters of the order key, while the
                    // order itself keeps the whole text.
                    caixa->numeroPedido(chaveTexto.substr(0, 10));
                    std::string codigo = texto(c("EAN"));
                    // The product's own bar code stands in when no EAN of standard 13 is
                    // registered for the company. If both are missing, inteiro64 below raises and
                    // the record isn't built.
                    if (codigo.empty()) codigo = texto(c("CODIGO_BARRA"));
                    // Cut to 13 characters before conversion. The result is a number, so leading
                    // zeros of the code aren't kept.
                    caixa->codigoProduto(inteiro64(codigo.substr(0, 13)));
                    caixa->nomeProduto(shell::primeirosCaracteres(texto(c("DESCRICAO")), 25));
                    // A null weight counts as zero and is written as "0.000".
                    caixa->pesoLiquidoProduto(PesoSafeTrace(c("PESO").isNull() ? 0 : c("PESO").asDouble()));
                    caixa->idCaixa(shell::primeirosCaracteres(texto(c("NUMERO_CAIXA")), 15));
                    caixa->dataDesossa(comUtc(c("DATA_PRODUCAO")));
                    auto lote = std::make_unique<S::loteDesossa>();
                    // A plant with slaughter records of its own takes the date and SIF straight
                    // from the box's lot. Otherwise the lot's raw material is looked up, with one
                    // more query per box, and a lot without any leaves both fields empty.
                    if (abateLocal) {
                        lote->inter(comUtc(c("DATA_ABATE")));
                        caixa->sifFrigorifico(texto(c("CODIGO_SIF")));
                    } else {
                        auto mp = banco().query(kMateriaPrima, {{"ID_LOTE_ENTRADA", c("ID_LOTE_ENTRADA")}});
                        lote->inter(mp.empty() ? std::string() : comUtc(mp.rows[0][0]));
                        caixa->sifFrigorifico(mp.empty() ? std::string() : texto(mp.rows[0][1]));
                    }
                    caixa->loteDesossa(lote.release());
                    caixa->numeroNota(texto(c("NOTA_SAIDA")));
                    caixa->palete(texto(c("ID_PALLET_EXPEDICAO")));
                    caixa->cnpjDestino(inteiro64(texto(c("CNPJ_DESTINO"))));
                    listaCaixas.push_back(caixa.release());
                    // A box without a production table is still sent but adds nothing to the
                    // search for slaughter entries.
                    if (!c("ID_TABELA_PCP").isNull()) tabelas.push_back(c("ID_TABELA_PCP"));
                }
            } catch (...) {
                // Boxes already in the list have no other owner until pedido->caixas takes them,
                // so they are deleted here. The order itself is held by its unique_ptr.
                for (auto* c : listaCaixas) delete c;
                throw;
            }
            pedido->caixas(std::move(listaCaixas));
            // Runs after the boxes because it needs the tables they gathered. It raises on a bad
            // link or CNPJ, and the outer handler then deletes the orders already finished.
            preencheEntradas(*pedido, chave, tabelas);
            lista.push_back(pedido.release());
        }
    } catch (...) {
        for (auto* p : lista) delete p;
        throw;
    }
    Romaneio.pedidos(std::move(lista));
}

// Returns a complete record or raises, with a prefix that tells a failure in gathering the data
// from one in storing or sending it.
std::unique_ptr<S::romaneio> CriaRomaneioSafeTrace(double SequencialPedido, double SequencialRomaneio) {
    auto romaneio = std::make_unique<S::romaneio>();
    try {
        PreencheRomaneioSafeTrace(*romaneio, SequencialPedido, SequencialRomaneio);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro na geração dos dados de Integração Safe Trace: ") + e.what());
    }
    return romaneio;
}

// ---- XML

void SerializaObjetoSafeTrace(xml::Node Pai, const soap::TRemotable& Objeto) {
    // Walks the members in the order of the type's description, where the index into members is
    // also the index into the values. An object is written under its type's name, and a simple
    // value under its member's name.
    const soap::TypeInfo& tipo = Objeto.soapType();
    xml::Node no = Pai.appendElement(tipo.name, "");
    for (std::size_t i = 0; i < tipo.members.size(); ++i) {
        const soap::MemberInfo& m = tipo.members[i];
        const soap::Value& v = Objeto.value(i);
        if (const auto* t = std::get_if<std::string>(&v)) {
            xml::Node e = no.appendElement(m.name, "");
            // An empty text still leaves its element in place, just without content, so the
            // structure doesn't depend on the data.
            if (!t->empty()) e.setText(*t);
        } else if (const auto* n = std::get_if<std::int32_t>(&v)) {
            no.appendElement(m.name, "").setText(std::to_string(*n));
        } else if (const auto* n64 = std::get_if<std::int64_t>(&v)) {
            no.appendElement(m.name, "").setText(std::to_string(*n64));
        } else if (const auto* o = std::get_if<soap::TRemotable*>(&v)) {
            // A present object is named after its type by the recursive call, whereas a missing
            // one leaves an empty element with the member's name.
            if (*o)
                SerializaObjetoSafeTrace(no, **o);
            else
                no.appendElement(m.name, "");
        } else if (const auto* itens = std::get_if<soap::ObjectList>(&v)) {
            // The member's name becomes a wrapper, and the items go inside it under their type
            // names. Null items are skipped, and an empty list leaves an empty wrapper.
            xml::Node lista = no.appendElement(m.name, "");
            for (const soap::TRemotable* item : *itens)
                if (item) SerializaObjetoSafeTrace(lista, *item);
        } else {
            no.appendElement(m.name, "");
        }
    }
}

std::string GeraXMLSafeTrace(const soap::TRemotable& Objeto) {
    // The object is serialized under a temporary Envelope and Body, which are then cut from the
    // text, leaving the bare content.
    xml::Document doc;
    xml::Node envelope = doc.createDocumentElement("Envelope", "");
    SerializaObjetoSafeTrace(envelope.appendElement("Body", ""), Objeto);
    std::string out = doc.saveXml();
    // The longer pieces come first: cutting "<Envelope><Body>" earlier would leave the romaneio
    // tags behind. A whole load thus loses those tags too, while a single order matches only the
    // last two pieces and keeps its own element. The match is exact, so it needs output without
    // blanks or line breaks between these tags.
    for (const char* parte : {"<Envelope><Body><romaneio>", "</romaneio></Body></Envelope>", "<Envelope><Body>",
                              "</Body></Envelope>"}) {
        const auto p = out.find(parte);
        if (p != std::string::npos) out.erase(p, std::char_traits<char>::length(parte));
    }
    return out;
}

// ---- storing, sending, marking

void GravaXMLSafeTrace(const S::romaneio& Romaneio, double SequencialRomaneio) {
    // All the XML is produced before the first write, so a failure in serialization leaves both
    // tables untouched and has its own message.
    std::string xmlRomaneio;
    std::vector<std::pair<std::string, std::string>> pedidos;  // key text, XML
    try {
        xmlRomaneio = GeraXMLSafeTrace(Romaneio);
        // the record's one member: its orders
        for (const soap::TRemotable* item : std::get<soap::ObjectList>(Romaneio.value(0)))
            if (const auto* p = static_cast<const S::pedido*>(item))
                pedidos.emplace_back(p->numeroPedido(), GeraXMLSafeTrace(*p));
    } catch (const std::exception& e) {
        throw std::runtime_error(
            std::string("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") + e.what());
    }
    try {
        db::Session& s = banco();
        const db::Value romaneio(SequencialRomaneio);
        // Update or insert is chosen by counting first, for the load here and for each order
        // below. An existing row gets a new XML, date and user but keeps its SITUACAO and
        // ENVIADO_MANUAL; only a new row receives the starting values.
        if (s.scalar("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :R", {{"R", romaneio}}).asInt() > 0)
            s.execute("UPDATE KORVA_VEN.SAFETRACE SET XML_REMESSA = :XML, DATA_GERACAO = SYSDATE, USUARIO_GERACAO = USER"
                      " WHERE SEQUENCIAL_ROMANEIO = :R",
                      {{"XML", db::Value(xmlRomaneio)}, {"R", romaneio}});
        else
            s.execute("INSERT INTO KORVA_VEN.SAFETRACE (ID_SAFETRACE, SEQUENCIAL_ROMANEIO, XML_REMESSA, DATA_GERACAO,"
                      " USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)"
                      " VALUES (KORVA_VEN.SQ_SAFETRACE.NEXTVAL, :R, :XML, SYSDATE, USER, 'E', 0)",
                      {{"XML", db::Value(xmlRomaneio)}, {"R", romaneio}});
        for (const auto& [chave, xml] : pedidos) {
            // The order key is bound as text, the same form in which EnviaXMLPedidoSafeTrace looks
            // the row up.
            const db::Value pedido(chave);
            if (s.scalar("SELECT COUNT(*) FROM KORVA_VEN.SAFETRACE_PEDIDO WHERE SEQUENCIAL_PEDIDO = :P", {{"P", pedido}})
                    .asInt() > 0)
                s.execute("UPDATE KORVA_VEN.SAFETRACE_PEDIDO SET XML_REMESSA = :XML, DATA_GERACAO = SYSDATE,"
                          " USUARIO_GERACAO = USER WHERE SEQUENCIAL_PEDIDO = :P",
                          {{"XML", db::Value(xml)}, {"P", pedido}});
            else
                s.execute("INSERT INTO KORVA_VEN.SAFETRACE_PEDIDO (ID_SAFETRACE_PEDIDO, SEQUENCIAL_PEDIDO, XML_REMESSA,"
                          " DATA_GERACAO, USUARIO_GERACAO, SITUACAO, ENVIADO_MANUAL)"
                          " VALUES (KORVA_VEN.SQ_SAFETRACE_PEDIDO.NEXTVAL, :P, :XML, SYSDATE, USER, 'E', 0)",
                          {{"XML", db::Value(xml)}, {"P", pedido}});
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Erro na gravação do XML de Integração Safe Trace ") + e.what());
    }
}

namespace {

// The stored text as the library has always received it: each line ended by CR LF.
std::string linhasCrLf(const std::string& texto) {
    // Accepts CR LF, a lone LF or a lone CR as the end of a line. "a\nb" becomes "a\r\nb\r\n": the
    // last line gains an ending even if it had none, blank lines are kept, and empty text stays
    // empty.
    std::string out;
    std::size_t i = 0;
    while (i < texto.size()) {
        std::size_t fim = texto.find_first_of("\r\n", i);
        if (fim == std::string::npos) fim = texto.size();
        out.append(texto, i, fim - i);
        out += "\r\n";
        // Steps over the LF of a CR LF pair; without this the pair would count as two endings and
        // add a blank line.
        if (fim < texto.size() && texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n') ++fim;
        i = fim + 1;
    }
    return out;
}

}  // namespace

// Sends the stored XML of one order and returns the service's replies, joined with ", ". An empty
// result with no row found means that nothing was sent.
std::string EnviaXMLPedidoSafeTrace(const std::string& Endereco, const std::string& Usuario, const std::string& Senha,
                                    double SequencialPedido, double SequencialRomaneio) {
    // A connection of its own for the send, set up as the module's connection is after it connects.
    std::unique_ptr<db::Session> safeTrace = console::AbreConexaoPropria(true);
    // Company 1 is the fallback when the module's database isn't found or has no company above 0.
    double empresa = 1;
    if (db::Session* modulo = db::findDatabase("Data_Base"))
        if (modulo->company() > 0) empresa = modulo->company();
    // The company is set per session, so the new connection doesn't inherit it from the module's
    // and has to receive it before the query.
    safeTrace->execute("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {{"empresa", db::Value(empresa)}});
    // The order's own customer has to be marked here, a narrower test than in kPedidos: an order
    // chosen through another customer with the same head-office CNPJ finds no row and isn't sent.
    // The key is bound twice, as a number for PEDIDO and as text for the stored copy.
    auto rs = safeTrace->query(
        "SELECT SP.XML_REMESSA FROM KORVA_VEN.SAFETRACE_PEDIDO SP"
        " JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = :PEDIDO"
        " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
        " WHERE SP.SEQUENCIAL_PEDIDO = :PEDIDO_TEXTO AND P.SEQUENCIAL_ROMANEIO = :ROMANEIO"
        " AND C.ATIVO_SAFE_TRACE = 1 AND SP.XML_REMESSA IS NOT NULL",
        {{"PEDIDO", db::Value(SequencialPedido)},
         {"PEDIDO_TEXTO", db::Value(textoChave(SequencialPedido))},
         {"ROMANEIO", db::Value(SequencialRomaneio)}});
    std::string resultados;
    for (const auto& linha : rs.rows) {
        const std::string r = ChamaEnvioXMLSafeTrace(Endereco, linhasCrLf(texto(linha[0])), Usuario, Senha);
        resultados += (resultados.empty() ? "" : ", ") + r;
    }
    safeTrace.reset();
    return resultados;
}

// Changes the load's row alone, not those of its orders. The send date and user are stamped with
// "E" only, so a later "P" leaves the previous stamp in place. A load that has no row yet is left
// without one, as an UPDATE creates nothing.
void AtualizaSituacaoSafeTrace(const std::string& Situacao, double SequencialRomaneio) {
    if (Situacao == "E")
        banco().execute("UPDATE KORVA_VEN.SAFETRACE SET SITUACAO = :S, DATA_ENVIO = SYSDATE, USUARIO_ENVIO = USER"
                        " WHERE SEQUENCIAL_ROMANEIO = :R",
                        {{"S", db::Value(Situacao)}, {"R", db::Value(SequencialRomaneio)}});
    else
        banco().execute("UPDATE KORVA_VEN.SAFETRACE SET SITUACAO = :S WHERE SEQUENCIAL_ROMANEIO = :R",
                        {{"S", db::Value(Situacao)}, {"R", db::Value(SequencialRomaneio)}});
}

// Writes a failure notification from the registered auto text, with fixed wording for a missing
// subject or message. Its own errors are shown in a dialog and go no further, except AgentFailure,
// so the caller can still report the failure that led here.
void GeraNotificacaoSafeTrace(const std::string& Destinatario, const std::string& Retorno, double CodigoEmpresa,
                              double IdAutoTexto, double SequencialRomaneio) {
    try {
        db::Session& s = banco();
        auto at = s.query(
            "SELECT P.REMETENTE_DEFAULT, P.ID_PROCESSO_NOTIFICACAO, A.ASSUNTO, A.MENSAGEM"
            " FROM KORVA.AUTO_TEXTO A JOIN KORVA.PROCESSO_NOTIFICACAO P"
            " ON P.ID_PROCESSO_NOTIFICACAO = A.ID_PROCESSO_NOTIFICACAO WHERE A.ID_AUTO_TEXTO = :ID",
            {{"ID", db::Value(IdAutoTexto)}});
        std::string remetente, assunto, mensagem;
        double processo = 0;
        if (!at.empty()) {
            remetente = texto(at.rows[0][0]);
            processo = at.rows[0][1].isNull() ? 0 : at.rows[0][1].asDouble();
            assunto = texto(at.rows[0][2]);
            mensagem = texto(at.rows[0][3]);
        }
        auto id = s.query("SELECT ID_SAFETRACE FROM KORVA_VEN.SAFETRACE WHERE SEQUENCIAL_ROMANEIO = :R",
                          {{"R", db::Value(SequencialRomaneio)}});
        // A load without a stored row gives key 0, and the notification is still written.
        const double idSafeTrace = id.empty() || id.rows[0][0].isNull() ? 0 : id.rows[0][0].asDouble();

        if (mensagem.empty())
            mensagem = "Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.";
        // Joined before the marker is replaced, so a marker inside the reply text is replaced as
        // well.
        mensagem += Retorno;
        const std::string marca = "<SEQUENCIAL_ROMANEIO>";
        const std::string chaveRomaneio = textoChave(SequencialRomaneio);
        // Searching an upper-case copy finds the marker however it is typed, and the position
        // holds for the original because the length is the same. For load 55, "carga
        // <Sequencial_Romaneio>." becomes "carga 55.". The search goes on after the inserted key,
        // so it can't find the same place again.
        for (std::size_t p = maiusculas(mensagem).find(marca); p != std::string::npos;
             p = maiusculas(mensagem).find(marca, p + chaveRomaneio.size()))
            mensagem.replace(p, marca.size(), chaveRomaneio);
        if (assunto.empty()) assunto = "Falha envio/estrutura Integração Safe Trace";

        const double idNotificacao = shell::ProximoSequencial("KORVA.SQ_NOTIFICACAO");
        // The COMMIT inside the block ends the session's whole transaction. Other changes still
        // pending on this session, such as the status set just before the call, are saved together
        // with the notification.
        s.execute(
            "BEGIN INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO,"
            " TIPO, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
            " VALUES (:ID, :PROCESSO, TRUNC(SYSDATE), TRIM(USER), 'E', :REMETENTE, :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0,"
            " 'KORVA_VEN.SAFETRACE', :CHAVE, :EMPRESA); COMMIT; END;",
            {{"ID", db::Value(idNotificacao)},
             {"PROCESSO", db::Value(processo)},
             {"REMETENTE", db::Value(remetente)},
             {"DESTINATARIO", db::Value(Destinatario)},
             {"ASSUNTO", db::Value(assunto)},
             {"MENSAGEM", db::Value(mensagem)},
             {"CHAVE", db::Value(textoChave(idSafeTrace))},
             {"EMPRESA", db::Value(CodigoEmpresa)}});
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        ui::MessageDlg(std::string("Erro ao gerar Notificação. Erro: ") + e.what(), ui::mtError, {ui::mbOK});
    }
}

// Sends each traced order of the load as a record of its own. The first failure stops the loop:
// orders already sent stay sent, the remaining ones aren't tried, and the load ends with status
// "P".
void EnviaRomaneioSafeTrace(bool Grava, double SequencialRomaneio, double CodigoEmpresa) {
    auto par = banco().query(
        "SELECT INTEGRA_SAFE_TRACE, URL_SAFE_TRACE, USUARIO_SAFE_TRACE, SENHA_SAFE_TRACE, DESTINATARIO_SAFE_TRACE,"
        " ID_AUTO_TEXTO_SAFE_TRACE, HOST_SAFE_TRACE FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
        {{"CODIGO_EMPRESA", db::Value(CodigoEmpresa)}});
    // A company without parameters, or with the integration switched off, isn't an error: the call
    // returns without doing anything.
    if (par.empty() || par.rows[0][0].isNull() || par.rows[0][0].asDouble() != 1) return;
    auto c = [&](const char* n) { return texto(par.at(0, n)); };
    const std::string url = c("URL_SAFE_TRACE"), destinatario = c("DESTINATARIO_SAFE_TRACE");
    // These checks stand outside the try block, so a missing setting is raised as it is, without
    // touching the load's status or writing a notification. The recipient is checked too because
    // the failure path needs it.
    if (url.empty()) throw std::runtime_error("URL do webservice não está parametrizado!");
    if (c("USUARIO_SAFE_TRACE").empty()) throw std::runtime_error("O Usuário do webservice não está parametrizado!");
    if (c("SENHA_SAFE_TRACE").empty()) throw std::runtime_error("A Senha do webservice não está parametrizado!");
    if (destinatario.empty())
        throw std::runtime_error(
            "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!");
    const double autoTexto = par.at(0, "ID_AUTO_TEXTO_SAFE_TRACE").isNull() ? 0 : par.at(0, "ID_AUTO_TEXTO_SAFE_TRACE").asDouble();

    // Declared outside the try so that the handler can add the last reply received to the
    // notification. It is still empty if the failure came before the first send.
    std::string retorno;
    try {
        const std::string usuario = apara(c("USUARIO_SAFE_TRACE")), senha = apara(c("SENHA_SAFE_TRACE"));
        // Order 0 selects all the load's traced orders.
        auto pedidos = banco().query(kPedidos, {{"SEQUENCIAL_ROMANEIO", db::Value(SequencialRomaneio)},
                                                {"SEQUENCIAL_PEDIDO", db::Value(0)}});
        for (const auto& linha : pedidos.rows) {
            const double pedido = linha[0].asDouble();
            auto romaneio = CriaRomaneioSafeTrace(pedido, SequencialRomaneio);
            // The send below reads the stored XML and not this object. With Grava false it
            // therefore sends what an earlier call stored for the order, or nothing if there is no
            // such copy.
            if (Grava) GravaXMLSafeTrace(*romaneio, SequencialRomaneio);
            retorno = EnviaXMLPedidoSafeTrace(url, usuario, senha, pedido, SequencialRomaneio);
            // The service's failure is recognised by the word "falha" in its reply, in any mix of
            // cases. Throwing here sends it down the same path as a database or data error.
            if (maiusculas(retorno).find("FALHA") != std::string::npos)
                throw std::runtime_error(retorno + " Pedido: " + textoChave(pedido));
            // an order for which nothing was sent stamps no send on the load
            if (!retorno.empty()) AtualizaSituacaoSafeTrace("E", SequencialRomaneio);
        }
    } catch (const ui::AgentFailure&) {
        throw;
    } catch (const std::exception& e) {
        const std::string erro = e.what();
        // The status is set before the notification, whose COMMIT also covers it. The error is
        // then raised again so the caller learns of the failure as well.
        AtualizaSituacaoSafeTrace("P", SequencialRomaneio);
        GeraNotificacaoSafeTrace(destinatario, retorno, CodigoEmpresa, autoTexto, SequencialRomaneio);
        throw std::runtime_error("Falha no envio do XML. Erro: " + erro);
    }
}

void exibirLogSafeTrace(ui::RichLog& Log, const std::string& Texto, ui::Color Cor) {
    // Any colour but black passes true as the third argument, so coloured lines stand out from
    // ordinary ones.
    Log.AddLine(Texto, Cor, Cor != ui::clBlack);
    if (Log.CanFocus()) Log.SetFocus();
    // Lets the new line be painted while a long send is still running. It also handles other
    // waiting events, so user-interface handlers can run before this call returns.
    ui::application().ProcessMessages();
}

}  // namespace integrations::safetrace
