// The related documents of an incoming invoice: the list's query, locating typed notes, the checks
// before a row is stored, the manual apportionment and the relation of a whole shipping list.
#include "invoices/documents/DocumentosRelacionados.h"

#include <cmath>

#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/U_KORVA_ChaveAcesso.h"
#include "shell/Rotinas.h"

namespace invoices::documentos {

namespace {

// The checks below tell the user why they refuse through this box, and tell the caller only
// through their return value.
void informa(const std::string& texto, ui::DialogKind tipo = ui::mtInformation) { ui::MessageDlg(texto, tipo, {ui::mbOK}); }

// An absent value is bound as null; for the shipping list in sequencial_nota that switches the
// filter off.
db::Value numero(std::optional<double> v) { return v ? db::Value(*v) : db::Value(); }

// The amount as plain decimal text ("400.01").
std::string decimal(double v) {
    // The picture has no thousands separator, so a comma in the result can only be the decimal
    // mark.
    std::string t = data::FormatFloat("0.00", v);
    for (char& c : t)
        if (c == ',') c = '.';
    return t;
}

// The columns every branch gives, in order; the branch writes its own expressions.
const char* const kFiltroSemProdutor = " AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND D.TIPO IS NOT NULL AND D.TIPO <> 'C'";

// A row marked 'I' reads 'Inconsistência' in whichever branch it turns up; other rows get the
// branch's own text.
std::string rotulo(const char* texto) {
    return std::string("CASE WHEN D.TIPO = 'I' THEN 'Inconsistência' ELSE '") + texto + "' END TIPO";
}

}  // namespace

// Joins eight SELECTs with UNION ALL, one for each way a row can point to its document. Columns
// are paired by position and named by the first branch, so a new column has to go into the same
// place in all eight. The shared filter keeps rows with a typed producer number, with no TIPO or
// with TIPO 'C' out of the first six branches; the last two pick up typed producer notes and CT-e
// rows.
std::string SqlDocumentosRelacionados() {
    // The row's stored values, put last in each branch. Two of them need their own alias because
    // the display column of that name can differ: TIPO holds the label text, and
    // ID_RECEBIMENTO_GADO is computed in branch 4.
    const std::string comuns =
        " D.ID_NOTA_ENTRADA_DOCUMENTOS, D.SEQUENCIAL_NOTA_ENTRADA, D.NOTA_ENTRADA_RELACIONADA, D.NOTA_SAIDA_RELACIONADA,"
        " D.ID_RECEBIMENTO_GADO ID_RECEBIMENTO_GADO_LINHA, D.NP_MODELO_DOCUMENTO_FISCAL, D.NP_ID_PROPRIEDADE_RURAL,"
        " D.NP_ID_ENTIDADE, D.ID_CTE, D.TIPO TIPO_LINHA";
    std::string sql;
    // 1 and 2: related incoming invoices of a customer (a return) and of a supplier.
    for (int ramo = 1; ramo <= 2; ++ramo) {
        // An incoming invoice that has a customer code is left to branch 1, since branch 2 asks
        // for CODIGO_CLIENTE to be null; one carrying both codes is therefore not listed twice.
        const bool cliente = ramo == 1;
        // In branch 2 VALOR_FRETE adds up the purchase orders of all incoming invoices related to
        // this one, not just the row's own, so each row of the branch shows the same figure. The
        // IN test counts an order once even if several invoices delivered it.
        sql += std::string(ramo == 1 ? "SELECT /*PRG #1754*/ " : "UNION ALL\nSELECT ") + rotulo("Entrada") +
               ", N.ESPECIE, N.SERIE, TO_CHAR(N.NOTA_ENTRADA) NUMERO_DOCUMENTO, N.DATA_EMISSAO, N.DATA_ENTRADA,"
               " P.RAZAO_SOCIAL CLIENTE_FORNECEDOR, N.VALOR_TOTAL, P.CGC CODIGO_FORNECEDOR, CAST(NULL AS NUMBER) CODIGO_ENTIDADE, " +
               std::string(cliente ? "CAST(NULL AS VARCHAR2(100))" : "P.RAZAO_SOCIAL") +
               " DESCRICAO_FORNECEDOR, CAST(NULL AS VARCHAR2(60)) DESCRICAO_NOTA, D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR,"
               " CAST(NULL AS NUMBER) SEQUENCIAL_NOTA_SAIDA, D.SEQUENCIAL_ROMANEIO, " +
               std::string(cliente ? "0"
                                   : "NVL((SELECT SUM(O.FRETE) FROM KORVA_MAT.ORDEM_COMPRA O WHERE O.NUMERO_ORDEM_COMPRA IN"
                                     " (SELECT E.NUMERO_ORDEM_COMPRA FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E, KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS R"
                                     " WHERE R.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                                     " AND E.SEQUENCIAL_NOTA_ENTRADA = R.NOTA_ENTRADA_RELACIONADA)), 0)") +
               " VALOR_FRETE, N.CHAVE_ACESSO_NFE CHAVE_ACESSO, NVL(D.VALOR_RATEIO, 0) VALOR_RATEIO,"
               " CAST(NULL AS VARCHAR2(100)) DESC_PROPRIEDADE_RURAL," +
               comuns +
               "\nFROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA\n" +
               (cliente ? " JOIN KORVA_FIN.CLIENTE P ON P.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
                        : " JOIN KORVA_MAT.FORNECEDOR P ON P.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n") +
               "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA" + kFiltroSemProdutor +
               (cliente ? "" : " AND N.CODIGO_CLIENTE IS NULL") + "\n";
    }
    // 3: outgoing notes.
    sql += "UNION ALL\nSELECT " + rotulo("Saída") +
           ", S.ESPECIE, S.SERIE, TO_CHAR(S.NOTA_SAIDA), S.DATA_EMISSAO, S.DATA_EMISSAO, C.RAZAO_SOCIAL, S.VALOR_TOTAL, C.CGC,"
           " NULL, NULL, NULL, D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, S.SEQUENCIAL_NOTA_SAIDA,"
           " NVL(D.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_ROMANEIO), NVL(PE.VALOR_FRETE_PAGAR, 0), S.CHAVE_ACESSO_NFE, 0, NULL," +
           comuns +
           "\nFROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D JOIN KORVA_MAT.NOTA_SAIDA S ON S.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA\n"
           " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
           " LEFT JOIN KORVA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
           "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NOTA_ENTRADA_RELACIONADA IS NULL" +
           kFiltroSemProdutor + "\n";
    // 4 and 5: producer notes of the cattle module, with the first receipt of their order or the row's.
    for (int ramo = 4; ramo <= 5; ++ramo) {
        // Used twice in the branch, as the receipt shown and as the receipt whose freight is read,
        // so the two agree. Branch 4 takes the rows without a receipt of their own and branch 5
        // those with one, so a row falls into only one of them.
        const std::string recebimento =
            ramo == 4 ? "(SELECT MIN(R2.ID_RECEBIMENTO_GADO) FROM KORVA_PEC.RECEBIMENTO_GADO R2 WHERE R2.ID_ORDEM_COMPRA_GADO = P.ID_ORDEM_COMPRA_GADO)"
                      : "D.ID_RECEBIMENTO_GADO";
        // The null tests on the link columns rank the branches: a related incoming invoice comes
        // before an outgoing note, that before a producer note, and branch 6 takes what has none
        // of the three.
        sql += "UNION ALL\nSELECT " + rotulo("Recebimento") +
               ", P.ESPECIE, P.SERIE, P.NUMERO_NOTA_FISCAL_PRODUTOR, P.DATA_EMISSAO, P.DATA_EMISSAO, F.RAZAO_SOCIAL, P.VALOR_TOTAL,"
               " F.CGC, NULL, F.RAZAO_SOCIAL, P.NUMERO_NOTA_FISCAL_PRODUTOR || ' - ' || TO_CHAR(P.DATA_EMISSAO, 'DD/MM/YYYY'), " +
               recebimento + ", D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.SEQUENCIAL_ROMANEIO,"
               " NVL((SELECT R.VALOR_FRETE FROM KORVA_PEC.RECEBIMENTO_GADO R WHERE R.ID_RECEBIMENTO_GADO = " + recebimento +
               "), 0), P.CHAVE_ACESSO, 0, NULL," + comuns +
               "\nFROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D JOIN KORVA_PEC.NOTA_FISCAL_PRODUTOR P ON P.ID_NOTA_FISCAL_PRODUTOR = D.ID_NOTA_FISCAL_PRODUTOR\n"
               " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = P.ID_ENTIDADE\n"
               "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NOTA_ENTRADA_RELACIONADA IS NULL"
               " AND D.NOTA_SAIDA_RELACIONADA IS NULL AND D.ID_RECEBIMENTO_GADO IS " +
               (ramo == 4 ? "NULL" : "NOT NULL") + kFiltroSemProdutor + "\n";
    }
    // 6: references the XML import left whose document it did not find.
    sql += "UNION ALL\nSELECT " + rotulo("Recebimento") +
           ", D.MODELO, D.SERIE, D.NUMERO_DOCUMENTO, NULL, NULL, NULL, 0, NULL, NULL,"
           " CASE WHEN D.MODELO = 'NFP' THEN 'NFP não encontrada' ELSE 'nfe não encontrada' END, NULL, D.ID_RECEBIMENTO_GADO,"
           " D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.SEQUENCIAL_ROMANEIO, 0, D.CHAVE_ACESSO, 0, NULL," +
           comuns +
           "\nFROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D\n"
           "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.NOTA_ENTRADA_RELACIONADA IS NULL"
           " AND D.NOTA_SAIDA_RELACIONADA IS NULL AND D.ID_NOTA_FISCAL_PRODUTOR IS NULL" + kFiltroSemProdutor + "\n";
    // 7: producer notes typed by hand.
    sql += "UNION ALL\nSELECT CASE WHEN D.TIPO = 'I' THEN 'Inconsistência' ELSE 'Nota Fiscal Produtor' END,"
           " D.NP_ESPECIE, D.NP_SERIE, D.NP_NUMERO_NOTA_FISCAL_PRODUTOR, D.NP_DATA_EMISSAO, D.NP_DATA_EMISSAO, E.NOME,"
           " NVL(D.VALOR_RATEIO, 0), E.CPF_CNPJ, E.CODIGO_ENTIDADE, NULL, NULL, D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR,"
           " NULL, D.SEQUENCIAL_ROMANEIO, 0, D.NP_CHAVE_ACESSO, NVL(D.VALOR_RATEIO, 0), PR.DESCRICAO," +
           comuns +
           "\nFROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = D.NP_ID_ENTIDADE\n"
           " LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = D.NP_ID_PROPRIEDADE_RURAL\n"
           "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND (D.TIPO = 'P' OR (D.TIPO = 'I' AND D.NP_ID_ENTIDADE IS NOT NULL))\n";
    // 8: CT-e documents, with this invoice's supplier (else customer) as counterpart.
    sql += "UNION ALL\nSELECT 'CT-e', TO_CHAR(C.ESPECIE), TO_CHAR(C.SERIE), TO_CHAR(C.NUMERO_DOCUMENTO), C.DATA_EMISSAO, C.DATA_EMISSAO,"
           " NVL(F.RAZAO_SOCIAL, CL.RAZAO_SOCIAL), C.VALOR_PRESTACAO_SERVICO_TOTAL, NVL(F.CGC, CL.CGC), NULL, NULL, NULL,"
           " D.ID_RECEBIMENTO_GADO, D.ID_NOTA_FISCAL_PRODUTOR, NULL, D.SEQUENCIAL_ROMANEIO, 0, C.CHAVE_ACESSO,"
           " NVL(D.VALOR_RATEIO, 0), NULL," +
           comuns +
           "\nFROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D JOIN KORVA_FIS.CTE C ON C.ID_CTE = D.ID_CTE\n"
           " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA\n"
           " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
           " LEFT JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
           "WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND D.TIPO = 'C'";
    // The union is wrapped so that one ORDER BY covers all branches and the rows come in the order
    // of their ids, not grouped by kind.
    return "SELECT * FROM (\n" + sql + "\n) X ORDER BY X.ID_NOTA_ENTRADA_DOCUMENTOS";
}

// Turns a typed note into its key. The result is -1 when the note is refused, and the user has
// then already seen the reason; any other result is the key of the one note that matched. Several
// matches are never resolved here, the user is sent to the search button instead.
double NotaRelacionadora::sequencial_nota(TTipo_Nota tipo, const DadosDocumento& d) const {
    const char* segunda = "Por favor, localize a nota desejada pelo botão de pesquisa!";
    if (tipo == tn_Entrada) {
        // NVL makes a missing series or species equal to a missing one, which plain equality would
        // not do with nulls. An incoming invoice is thus found with a blank series only if it has
        // none itself. The CNPJ may be the customer's or the supplier's, and leaving it empty
        // drops that filter.
        const auto r = s.query(
            "SELECT /*PRG #1754*/ N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO FROM KORVA_MAT.NOTA_ENTRADA N\n"
            " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
            " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
            "WHERE TO_CHAR(N.NOTA_ENTRADA) = :NUMERO AND NVL(N.SERIE, ' ') = NVL(:SERIE, ' ') AND NVL(N.ESPECIE, ' ') = NVL(:ESPECIE, ' ')\n"
            " AND (:CNPJ IS NULL OR C.CGC = :CNPJ OR F.CGC = :CNPJ)",
            {{"NUMERO", db::Value(d.numero)}, {"SERIE", db::Value(d.serie)}, {"ESPECIE", db::Value(d.especie)},
             {"CNPJ", db::Value(shell::TrimTexto(d.cnpj))}});
        if (r.empty()) {
            informa("A nota de entrada informada não foi localizada. Por favor, verifique os dados!");
            return -1;
        }
        if (r.rows.size() > 1) {
            informa(std::string("Existe mais de uma nota de entrada cadastrada com os parametros informados. ") + "\r" + segunda);
            return -1;
        }
        // sequencial is the key of the invoice being edited. Only incoming invoices need this
        // test, as outgoing notes have their own table and keys.
        const double achada = r.rows[0][0].asDouble();
        if (achada == sequencial) {
            informa("Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!");
            return -1;
        }
        // A null SITUACAO becomes empty text and passes; the empty test must stay in front of the
        // access to the first character.
        const std::string situacao = r.rows[0][1].isNull() ? "" : r.rows[0][1].asString();
        if (!situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'R')) {
            informa("Operação não permitida! Nota Fiscal Cancelada ou Denegada!");
            return -1;
        }
        return achada;
    }
    // Unlike the incoming search, an empty series, species or list number matches anything here.
    // If note 1500 exists in series 1 and in series 2, the number alone gives two rows and is
    // refused, while adding series 1 leaves one.
    const auto r = s.query(
        "SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA, S.SITUACAO FROM KORVA_MAT.NOTA_SAIDA S\n"
        "WHERE TO_CHAR(S.NOTA_SAIDA) = :NUMERO AND (:ROMANEIO IS NULL OR S.SEQUENCIAL_ROMANEIO = :ROMANEIO)\n"
        " AND (:SERIE IS NULL OR S.SERIE = :SERIE) AND (:ESPECIE IS NULL OR S.ESPECIE = :ESPECIE)",
        {{"NUMERO", db::Value(d.numero)}, {"ROMANEIO", numero(d.romaneio)}, {"SERIE", db::Value(d.serie)},
         {"ESPECIE", db::Value(d.especie)}});
    if (r.empty()) {
        informa("A nota de saída informada não foi localizada. Por favor, verifique os dados!");
        return -1;
    }
    if (r.rows.size() > 1) {
        informa(std::string("Existe mais de uma nota de saída cadastrada com os parametros informados. ") + "\r" + segunda);
        return -1;
    }
    const std::string situacao = r.rows[0][1].isNull() ? "" : r.rows[0][1].asString();
    if (!situacao.empty() && (situacao[0] == 'C' || situacao[0] == 'R')) {
        informa("Operação não permitida! Nota Fiscal Cancelada ou Denegada!");
        return -1;
    }
    return r.rows[0][0].asDouble();
}

// Looks only at the rows of the invoice being edited; links held by other invoices are the concern
// of verificaRomaneioRelacionado. Expects the note's key, as sequencial_nota returns it, not its
// printed number. True means the note may be added.
bool NotaRelacionadora::verificaNotaRelacionada(bool abaEntrada, double nota) const {
    // A column name cannot be a bound parameter, so it is picked from two fixed names while the
    // values stay bound.
    const std::string coluna = abaEntrada ? "NOTA_ENTRADA_RELACIONADA" : "NOTA_SAIDA_RELACIONADA";
    const auto n = s.scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND " +
                                coluna + " = :N",
                            {{"S", sequencial}, {"N", nota}});
    if (n.asInt() == 0) return true;
    informa("Documento já relacionado!");
    return false;
}

// Refuses outgoing notes that another incoming invoice has already related. If both a list and a
// note are given, the list decides; with neither there is nothing to check and the answer is true.
bool NotaRelacionadora::verificaRomaneioRelacionado(std::optional<double> nota, std::optional<double> romaneio) const {
    const auto flag = s.scalar("SELECT NVL(PERMITE_RELACIONAR_ROMANEIO, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                               " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
                               {{"C", categoria}});
    // A category with the flag set skips the checks altogether. An unknown category gives null,
    // which counts as not set, so the checks run.
    if (!flag.isNull() && flag.asInt() == 1) return true;
    if (romaneio) {
        // A note of the list (or of the lists it is master of), still available, that another invoice relates already.
        const auto r = s.query(
            "SELECT N.NOTA_ENTRADA FROM KORVA_MAT.NOTA_SAIDA S\n"
            " JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
            " JOIN KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D ON D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA\n"
            " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA\n"
            "WHERE (R.SEQUENCIAL_ROMANEIO = :R OR R.SEQUENCIAL_ROMANEIO_MESTRE = :R)\n"
            " AND NVL(S.SITUACAO, ' ') NOT IN ('C', 'R') AND D.SEQUENCIAL_NOTA_ENTRADA <> :S\n"
            " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS P WHERE P.SEQUENCIAL_NOTA_ENTRADA = :S"
            " AND P.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)\n"
            "ORDER BY N.NOTA_ENTRADA",
            {{"R", *romaneio}, {"S", sequencial}});
        // Notes that the current invoice already relates do not block, since the query's NOT
        // EXISTS removes them. The rows come in order of number, so the message names the lowest
        // invoice found.
        if (!r.empty()) {
            informa("Operação não permitida: Uma ou mais Notas Saída do Romaneio " + data::FormatFloat("0", *romaneio) +
                        " já está(ão) lançada(s) na Nota Entrada " +
                        (r.rows[0][0].isNull() ? "" : data::FormatFloat("0", r.rows[0][0].asDouble())) + " !",
                    ui::mtError);
            return false;
        }
        return true;
    }
    // For a single note, any row of another invoice blocks it, whatever the note's own SITUACAO.
    if (nota) {
        const auto r = s.query(
            "SELECT N.NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D\n"
            " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA\n"
            "WHERE D.NOTA_SAIDA_RELACIONADA = :N AND D.SEQUENCIAL_NOTA_ENTRADA <> :S ORDER BY N.NOTA_ENTRADA",
            {{"N", *nota}, {"S", sequencial}});
        if (!r.empty()) {
            informa("Operação não permitida: A Nota Saída Informada já está lançada na Nota Entrada " +
                        (r.rows[0][0].isNull() ? "" : data::FormatFloat("0", r.rows[0][0].asDouble())) + " !",
                    ui::mtError);
            return false;
        }
    }
    return true;
}

double NotaRelacionadora::retornaValorPendenteRel() const {
    // The LEFT JOIN keeps an invoice without documents in the result, so that its full total
    // counts as pending.
    const auto r = s.query(
        "SELECT NVL(N.VALOR_TOTAL, 0) - NVL(SUM(NVL(D.VALOR_RATEIO, 0)), 0) FROM KORVA_MAT.NOTA_ENTRADA N\n"
        " LEFT JOIN KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D ON D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA\n"
        "WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S GROUP BY N.VALOR_TOTAL",
        {{"S", sequencial}});
    if (r.empty() || r.rows[0][0].isNull()) return 0;
    // Rounding to cents turns the tiny remainder that floating-point subtraction can leave into 0.
    const double pendente = std::round(r.rows[0][0].asDouble() * 100) / 100;
    return pendente > 0 ? pendente : 0;
}

// Tells whether a row may take the given share. The stored value of the row being edited is left
// out of the sum and the new one added in its place: raising a row from 300.00 to 400.00 counts as
// 400.00, not 700.00. The limit is the object's valorTotal, whereas retornaValorPendenteRel reads
// the total from the table.
bool NotaRelacionadora::validaValorRateioDocRel(double idLinha, double valorRateio) const {
    const auto outras = s.scalar(
        "SELECT NVL(SUM(NVL(VALOR_RATEIO, 0)), 0) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = :S AND ID_NOTA_ENTRADA_DOCUMENTOS <> :ID",
        {{"S", sequencial}, {"ID", idLinha}});
    // Compared in cents: 600.00 + 400.00 equals an invoice of 1000.00.
    const double soma = std::round(((outras.isNull() ? 0 : outras.asDouble()) + valorRateio) * 100) / 100;
    // Whole cents are compared and equality passes: against a total of 1000.00, a sum of 1000.00
    // gives 100000 >= 100000 and is accepted, while 1000.01 gives 100001 and is refused.
    if (std::round(valorTotal * 100) >= std::round(soma * 100)) return true;
    informa("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ " + decimal(soma) +
                " ultrapassou o valor da nota Fiscal R$ " + decimal(valorTotal) + "! Por Favor Verifique!",
            ui::mtError);
    return false;
}

// Adds one row of TIPO 'S' for each outgoing note of the list that is still free. False means
// nothing was inserted and the user was told why. There is no commit or rollback here, and
// inseridas may be null.
bool NotaRelacionadora::relacionaRomaneio(const std::string& romaneioTexto, std::optional<double> notaDialogo,
                                          int* inseridas) const {
    // Cleared before the checks, so an early return cannot leave an old count with the caller.
    if (inseridas) *inseridas = 0;
    const std::string texto = shell::TrimTexto(romaneioTexto);
    const double romaneio = shell::TextoParaFloat(texto, 0);
    if (!verificaRomaneioRelacionado(notaDialogo, romaneio)) return false;
    // A note matches through its own list or through that list's master: if 10 is the master of 11
    // and 12, entering 10 takes the notes of all three, entering 11 only those of 11. The NVL to
    // -1 matters because a single null inside NOT IN would make the test fail for each note and
    // leave no candidates.
    const auto candidatas = s.query(
        "SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA, R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_ROMANEIO_MESTRE, NVL(R.TRANSBORDO_CARGA, 0)\n"
        "FROM KORVA_MAT.NOTA_SAIDA S JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO\n"
        "WHERE (TO_CHAR(R.SEQUENCIAL_ROMANEIO) = :ROMANEIO OR TO_CHAR(NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)) = :ROMANEIO)\n"
        " AND S.SEQUENCIAL_NOTA_SAIDA NOT IN (SELECT NVL(D.NOTA_SAIDA_RELACIONADA, -1) FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS D"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :S)\n"
        " AND NVL(S.SITUACAO, ' ') NOT IN ('C', 'R')\n"
        "ORDER BY S.SEQUENCIAL_NOTA_SAIDA",
        {{"ROMANEIO", db::Value(data::FormatFloat("0", romaneio))}, {"S", sequencial}});
    if (candidatas.empty()) {
        informa("Não existem notas disponíveis para o romaneio informado!");
        return false;
    }
    for (const auto& l : candidatas.rows) {
        // A load transfer records the master list; any other note its own list.
        const bool transbordo = !l[2].isNull() && l[3].asInt() == 1;
        // A note of list 11 under master 10 is stored with 10 when l[3] is 1 and with 11
        // otherwise; a transfer without a master keeps its own list.
        s.execute(
            "BEGIN\n INSERT INTO KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,"
            " NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, TIPO, SEQUENCIAL_ROMANEIO)\n"
            " VALUES (KORVA_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS.NEXTVAL, :SEQUENCIAL_NOTA_ENTRADA, NULL, :NOTA_SAIDA, 'S', :ROMANEIO);\nEND;",
            {{"SEQUENCIAL_NOTA_ENTRADA", sequencial}, {"NOTA_SAIDA", l[0]}, {"ROMANEIO", transbordo ? l[2] : l[1]}});
        // Counted after each insert, so if a later one raises, the caller still sees how many went
        // through.
        if (inseridas) ++*inseridas;
    }
    return true;
}

// Deletes the invoice's rows without an outgoing note whatever else they point to, so related
// incoming invoices, producer notes and CT-e rows go too. Call it only when outgoing notes are all
// the invoice should keep.
void NotaRelacionadora::removeLinhasSemNotaSaida() const {
    s.execute("DELETE FROM KORVA_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
              " AND NVL(NOTA_SAIDA_RELACIONADA, 0) = 0",
              {{"S", sequencial}});
}

// Checks a producer note typed by hand and stops at the first failure with a single message: first
// the property's owner, then the required fields, and for species NFe the access key as well.
// limpaPropriedade becomes true only when the property does not belong to the producer, which
// tells the caller to clear that field.
bool ChecaNotaProdutor(db::Session& s, const NotaProdutor& n, bool& limpaPropriedade) {
    limpaPropriedade = false;
    // The property's entity must have the given code and also a relationship of type code 5. A
    // missing property or producer is bound as null, matches no row and is refused at this step.
    const auto dono = s.query(
        "SELECT 1 FROM KORVA_PEC.PROPRIEDADE_RURAL P\n"
        " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
        " JOIN KORVA_VEN.RELACIONAMENTO_ENTIDADE RE ON RE.ID_ENTIDADE = E.ID_ENTIDADE\n"
        " JOIN KORVA_VEN.TIPO_ENTIDADE T ON T.ID_TIPO_ENTIDADE = RE.ID_TIPO_ENTIDADE AND T.CODIGO_TIPO_ENTIDADE = 5\n"
        "WHERE P.ID_PROPRIEDADE_RURAL = :P AND E.CODIGO_ENTIDADE = :E",
        {{"P", numero(n.propriedade)}, {"E", numero(n.entidade)}});
    if (dono.empty()) {
        informa("Propriedade Rural inválida para o Pecuarista informado ! ");
        limpaPropriedade = true;
        return false;
    }
    // Text made only of blanks counts as missing.
    const auto vazio = [](const std::string& t) { return shell::TrimTexto(t).empty(); };
    // The order of the entries is the order in which the user is asked: the first entry that is
    // true gives the message and ends the check.
    const std::pair<bool, const char*> faltas[] = {
        {!n.modelo, "O modelo do documento fiscal deve ser informado ! "},
        {vazio(n.especie), "A Espécie deve ser informada ! "},
        {vazio(n.numero), "O número do documento fiscal deve ser informado ! "},
        {vazio(n.serie), "A Série deve ser informada ! "},
        {!n.entidade, "O Pecuarista deve ser informado ! "},
        {!n.propriedade, "A Propriedade Rural deve ser informada ! "},
        {!n.dataEmissao, "A Data de Emissão deve ser informada ! "},
    };
    for (const auto& [falta, texto] : faltas)
        if (falta) {
            informa(texto);
            return false;
        }
    // The access key is required and tested for this species only; other notes are accepted at
    // this point.
    if (n.especie != "NFe") return true;
    if (vazio(n.chave)) {
        informa("A chave de acesso deve ser informada quando espécie for NFe! ");
        return false;
    }
    // Fetches the state's code and the tax number expected in the key. The number comes from the
    // first source that has one: the property's CNPJ, the PECUARISTA record (CNPJ if POSSUI_CNPJ
    // is set, otherwise CPF_CNPJ), then the entity's CPF_CNPJ. MIN keeps the subquery to one value
    // even when an entity has several records.
    const auto p = s.query(
        "SELECT ES.CODIGO_ORGAO_SEFAZ,\n"
        " NVL(P.CNPJ_PROPRIEDADE, NVL((SELECT MIN(DECODE(NVL(PC.POSSUI_CNPJ, 0), 0, PC.CPF_CNPJ, PC.CNPJ)) FROM KORVA_PEC.PECUARISTA PC"
        " WHERE PC.ID_ENTIDADE = P.ID_ENTIDADE), KORVA.SO_NUMERO(E.CPF_CNPJ)))\n"
        "FROM KORVA_PEC.PROPRIEDADE_RURAL P\n"
        " LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = P.ID_ENTIDADE\n"
        " LEFT JOIN KORVA_FIN.CEP CE ON CE.CEP = P.CEP\n"
        " LEFT JOIN KORVA_FIN.CIDADE CI ON CI.ID_CIDADE = CE.ID_CIDADE\n"
        " LEFT JOIN KORVA_MAT.ESTADO ES ON ES.UF = CI.UF\n"
        "WHERE P.ID_PROPRIEDADE_RURAL = :P",
        {{"P", numero(n.propriedade)}});
    // A property whose state cannot be reached through its CEP gives 0, and a missing tax number
    // gives empty text.
    const int uf = p.empty() || p.rows[0][0].isNull() ? 0 : int(p.rows[0][0].asInt());
    const std::string cnpj = p.empty() || p.rows[0][1].isNull() ? "" : p.rows[0][1].asString();
    // An NF-e key starts with two digits for the state and four for year and month, followed by
    // the issuer's 14-digit CNPJ: "35" "2401" "11222333000181" yields the last part. The length
    // test keeps substr from throwing on a key shorter than six characters.
    const std::string daChave = n.chave.size() >= 6 ? n.chave.substr(6, 14) : "";
    // Tested apart from the general validation so that the message can show both numbers side by
    // side.
    if (daChave != cnpj) {
        informa("O CNPJ " + daChave + " informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou Entidade " +
                    cnpj + " !",
                ui::mtError);
        return false;
    }
    std::string mensagem;
    // The result comes back in mensagem, where blank text means the key was accepted. 55 is the
    // document model of the NF-e, and an absent dataDialogo is passed as 0.
    shell::ValidaChaveAcesso(n.chave, uf, cnpj, shell::TDateTime{n.dataDialogo.value_or(0)}, 55,
                             int(shell::TextoParaFloat(shell::TrimTexto(n.serie), 0)), int(shell::TextoParaFloat(shell::TrimTexto(n.numero), 0)), "",
                             mensagem);
    if (!shell::TrimTexto(mensagem).empty()) {
        informa(mensagem, ui::mtError);
        return false;
    }
    return true;
}

}  // namespace invoices::documentos
