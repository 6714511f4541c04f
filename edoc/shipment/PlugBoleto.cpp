// Registered bank slips through the slip-registration service (PlugBoleto): the titles of the loads
// on the load tab, or of the current note on the NF-e tab, get their bank number first when the first
// one has none, are registered, consulted and printed as one batch.
#include "bankslips/registration/U_PlugBoleto.h"
#include "edoc/manager/U_eDoc.h"
#include "edoc/shipment/ExpedicaoInterno.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Queries.h"
#include "shell/U_KORVA_Texto.h"

namespace edoc::shipment {

using manager::corLogPreto;
using manager::corLogVermelho;

namespace {

// These two tests steer the whole slip flow. On a tab that is neither, no list is filled and no
// note query is reopened.
bool abaRomaneio(manager::TF_eDoc& f) { return f.PageControl1->ActivePage() == f.TabSheetRomaneio; }
bool abaNFe(manager::TF_eDoc& f) { return f.PageControl1->ActivePage() == f.TabSheetNFe; }

// Closing first makes the opening read again and run the BeforeOpen handler, which is where most
// of the queries here refill their key list or parameters.
void reabre(data::Query& q) {
    q.Close();
    q.Open();
}

// The slip rows' query opened as the visible tab asks (the design text put back first).
void abreParametrosPlugBoleto(manager::TF_eDoc& f) {
    data::Query& q = f.Q_ParametrosPlugBoleto;
    q.Close();
    // The text is set anew on each call because the steps below change it: the criteria are
    // switched in place and an ORDER BY is added at the end. Without the reset, a second call
    // would add a second ORDER BY. A text kept in FSQLPlugBoleto takes precedence over the
    // built-in one.
    q.SQL().SetText(f.FSQLPlugBoleto.empty() ? sqlParametrosPlugBoleto() : f.FSQLPlugBoleto);
    if (abaRomaneio(f)) {
        // Opening this query fills key 13 with the loads of the tab. Its result, the notes of
        // those loads, is then copied to key 9, so the query must be open before the copy.
        if (!f.Q_NotasPlugBoleto.Active()) f.Q_NotasPlugBoleto.Open();
        shell::LimpaClausulaIn(9);
        for (f.Q_NotasPlugBoleto.First(); !f.Q_NotasPlugBoleto.Eof(); f.Q_NotasPlugBoleto.Next())
            shell::InsereClausulaIn(9, data::Variant(f.Q_NotasPlugBoleto.FieldByName("SEQUENCIAL_NOTA_SAIDA").AsFloat()));
        // Both criteria are given false first and then only the tab's own is given true. On the
        // load tab that is CRITERIO-01, the notes under key 9.
        shell::AplicaMacrosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
        shell::AplicaMacrosSQL(q, {"CRITERIO-01"}, true);
    } else if (abaNFe(f)) {
        // On the NF-e tab the list holds titles, not notes: the current note's titles go to key
        // 10, which CRITERIO-00 reads.
        if (!f.Q_NotaSaidaPlugBoleto.Active()) f.Q_NotaSaidaPlugBoleto.Open();
        shell::LimpaClausulaIn(10);
        for (f.Q_NotaSaidaPlugBoleto.First(); !f.Q_NotaSaidaPlugBoleto.Eof(); f.Q_NotaSaidaPlugBoleto.Next())
            shell::InsereClausulaIn(
                10, data::Variant(f.Q_NotaSaidaPlugBoleto.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
        shell::AplicaMacrosSQL(q, {"CRITERIO-00", "CRITERIO-01"}, false);
        shell::AplicaMacrosSQL(q, {"CRITERIO-00"}, true);
    }
    // T is the alias of the outer SELECT here, not the title table inside it, so only columns of
    // the inner select list can be used for sorting.
    q.SQL().Add(" ORDER BY T.NOTA_SAIDA, T.SEQUENCIAL_TITULO_RECEBER ");
    q.ParamByName("OPCAO_VALOR").DataType = data::FieldType::Float;
    // Option 0 takes the title's full value, and 1 would take off what was received: a title of
    // 100 with 30 received gives 100 with 0 and 70 with 1. Slips are registered for the full
    // value.
    q.ParamByName("OPCAO_VALOR").SetValue(data::Variant(0.0));
    q.ParamByName("DATA_BASE").DataType = data::FieldType::DateTime;
    // The cast drops the time of day: 45000.75 becomes 45000, the start of that day.
    q.ParamByName("DATA_BASE").SetValue(data::Variant(data::DateTime{double(static_cast<long long>(sys::clock().now()))}));
    q.Open();
}

}  // namespace

// One row for each open title (DATA_BAIXA null) and its note relation, limited to collection kinds
// of TIPO 'CO'. The relation and the kind are required, while note, client, bank, account and
// wallet are outer joined, so a title lacking one of them still appears with empty columns. The
// account is the title's own, or else the bank's. The text between the (I) and (F) marks is what
// the criteria switch, so the marks must stay in step with the names used in
// abreParametrosPlugBoleto.
const std::string& sqlParametrosPlugBoleto() {
    // Percentages become amounts with two decimals: a title of 200 with DESCONTO 5 and MULTA 2
    // gives a discount of 10 and a fine of 4. A null discount counts as 0, while a null fine
    // leaves VALOR_MULTA null. Abatement instructions add up, those of type 'S' with a minus sign:
    // 12 and an 'S' of 5 give 7. Their text loses its spaces and has its point turned into a comma
    // before TO_NUMBER, so the session must use the comma as its decimal sign.
    static const std::string sql =
        "SELECT * FROM (\n"
        "SELECT /*PRG# 9070*/ T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, S.NOTA_SAIDA,\n"
        "       R.SEQUENCIAL_NOTA_SAIDA, T.CODIGO_EMPRESA, T.DATA_EMISSAO, T.DATA_VENCIMENTO,\n"
        "       CASE WHEN :OPCAO_VALOR = 0 THEN T.VALOR\n"
        "            WHEN :OPCAO_VALOR = 1 THEN T.VALOR - NVL(T.VALOR_RECEBIDO, 0)\n"
        "            ELSE T.VALOR END VALOR,\n"
        "       :DATA_BASE DATA_BASE,\n"
        "       ROUND(T.VALOR * NVL(T.DESCONTO, 0) / 100, 2) VALOR_DESCONTO, T.DESCONTO, T.DATA_DESCONTO,\n"
        "       TO_CHAR(T.DATA_VENCIMENTO, 'DDD') VENCIMENTO_JULIANO,\n"
        "       KORVA_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(T.CODIGO_BANCO, CC.CODIGO_CEDENTE) CODIGO_CEDENTE,\n"
        "       C.CODIGO_CLIENTE, C.RAZAO_SOCIAL NOME_CLIENTE, C.CGC CNPJ_CLIENTE, C.E_MAIL EMAIL_FINANCEIRO,\n"
        "       C.ENDERECO_COBRANCA ENDERECO, C.NUMERO_COBRANCA ENDERECO_NUMERO_PLUGBOLETO,\n"
        "       C.BAIRRO_COBRANCA BAIRRO, C.CEP_COBRANCA CEP, C.CIDADE, C.UF, '' COMPLEMENTO_CEDENTE,\n"
        "       T.CODIGO_BANCO BANCO, T.CODIGO_BANCO, B.LOCAL_PAGAMENTO, T.ID_ESPECIE_COBRANCA,\n"
        "       NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) SEQUENCIAL_CONTA_CORRENTE,\n"
        "       NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE) SEQ_CONTA_CORRENTE_DEFAULT,\n"
        "       CC.NUMERO_CONTA CONTA_CORRENTE_DEFAULT, CC.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT,\n"
        "       E.CODIGO_CARTEIRA CARTEIRA, T.MORA_DIARIA JUROS, T.MULTA, CC.ACEITE_COBRANCA,\n"
        // What the registration client reads for the slip's observation text: the abatement of the
        // title's numeric abatement instructions, the fine's value and the wallet's protest days.
        "       NVL((SELECT SUM(DECODE(ICO.TIPO_MODIFICACAO, 'S', -1, 1)"
        " * NVL(TO_NUMBER(REPLACE(REPLACE(IT.COMPLEMENTO, ' ', ''), '.', ',')), 0))\n"
        "              FROM KORVA_FIN.INSTRUCAO_TITULO IT, KORVA_FIN.INSTRUCAO_COBRANCA ICO\n"
        "             WHERE IT.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
        "               AND ICO.ID_INSTRUCAO_COBRANCA = IT.ID_INSTRUCAO_COBRANCA\n"
        "               AND ICO.CAMPO_MODIFICACAO = 'A' AND ICO.TIPO_COMPLEMENTO = 'N'), 0) DESCONTO_ABATIMENTO,\n"
        "       ROUND(T.VALOR * T.MULTA / 100, 2) VALOR_MULTA, CA.DIAS_PROTESTO,\n"
        "       CC.OBSERVACAO_BOLETO INSTRUCOES,\n"
        "       CASE WHEN T.CODIGO_BANCO = 756 THEN '001' ELSE NULL END PARCELA,\n"
        "       T.ID_INTEGRACAO_PLUGBOLETO, NVL(CC.TIPO_IMPRESSAO_PLUGBOLETO, 0) TIPO_IMPRESSAO_PLUGBOLETO\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVA_MAT.NOTA_SAIDA S,\n"
        "       KORVA_FIN.CLIENTE C, KORVA_FIN.BANCO B, KORVA_FIN.CONTA_CORRENTE CC, KORVA_FIN.ESPECIE_COBRANCA E,\n"
        "       KORVA_FIN.CARTEIRA CA\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER\n"
        "   AND S.SEQUENCIAL_NOTA_SAIDA(+) = R.SEQUENCIAL_NOTA_SAIDA\n"
        "   AND C.CODIGO_CLIENTE(+) = T.CODIGO_CLIENTE\n"
        "   AND B.CODIGO_BANCO(+) = T.CODIGO_BANCO\n"
        "   AND CC.SEQUENCIAL_CONTA_CORRENTE(+) = NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)\n"
        "   AND E.ID_ESPECIE_COBRANCA = T.ID_ESPECIE_COBRANCA\n"
        "   AND E.TIPO = 'CO'\n"
        "   AND CA.CODIGO_CARTEIRA(+) = E.CODIGO_CARTEIRA\n"
        "   AND T.DATA_BAIXA IS NULL\n"
        "   /*CRITERIO-00(I)*/ AND T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10) "
        "/*CRITERIO-00(F)*/\n"
        "   /*CRITERIO-01(I)*/ AND R.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9) "
        "/*CRITERIO-01(F)*/\n"
        ") T\n";
    return sql;
}

}  // namespace edoc::shipment

namespace edoc::manager {

// Gives the queries their texts and lets each collect its own input in BeforeOpen, so other code
// only has to close and open them. This has to run before the first of them is opened. The
// handlers build on one another: the loads (key 13) give the notes, the notes or titles (keys 9
// and 10) give the slip rows, and these give the titles to consult (key 12).
void TF_eDoc::LigaEventosExpedicao() {
    using shipment::sqlParametrosPlugBoleto;
    BtnMonitoramento->OnClick = [this](ui::Component*) { shipment::BtnMonitoramentoClick(*this); };
    btnTermoCompromisso->OnClick = [this](ui::Component*) { shipment::btnTermoCompromissoClick(*this); };
    btnExportaRomaneioExcel->OnClick = [this](ui::Component*) { shipment::btnExportaRomaneioExcelClick(*this); };
    Q_ParametrosPlugBoleto.SQL().SetText(sqlParametrosPlugBoleto());
    // A load is matched through its master when it has one: load 50 under master 40 is found when
    // 40 is listed under key 13, but not when only 50 is.
    Q_NotasPlugBoleto.SQL().SetText(
        "SELECT /*PRG #9080*/ S.ID_NOTA_FISCAL, S.SEQUENCIAL_NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA S, KORVA_VEN.ROMANEIO R"
        " WHERE R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
        " AND NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) IN"
        " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 13)"
        " ORDER BY S.SEQUENCIAL_NOTA_SAIDA");
    // The list is cleared before the test for an open load query, so a closed one yields no notes
    // rather than those of the previous run.
    Q_NotasPlugBoleto.BeforeOpen = [this](data::DataSet&) {
        shell::LimpaClausulaIn(13);
        if (!Q_Romaneio.Active()) return;
        for (Q_Romaneio.First(); !Q_Romaneio.Eof(); Q_Romaneio.Next())
            shell::InsereClausulaIn(13, data::Variant(Q_Romaneio.FieldByName("SEQUENCIAL_ROMANEIO").AsFloat()));
    };
    Q_NotaSaidaPlugBoleto.SQL().SetText(
        "SELECT /*PRG #9081*/ R.SEQUENCIAL_TITULO_RECEBER FROM KORVA_MAT.NOTA_SAIDA S,"
        " KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
        " WHERE R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA AND S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
        " ORDER BY R.SEQUENCIAL_TITULO_RECEBER");
    Q_NotaSaidaPlugBoleto.ParamByName("ID_NOTA_FISCAL").DataType = data::FieldType::Float;
    Q_NotaSaidaPlugBoleto.BeforeOpen = [this](data::DataSet&) {
        const bool temNota = Q_NFe.Active() && !Q_NFe.IsEmpty();
        // Without a current note the parameter becomes null. A comparison with null matches no
        // row, so the query opens empty instead of showing the titles of the note before.
        Q_NotaSaidaPlugBoleto.ParamByName("ID_NOTA_FISCAL")
            .SetValue(temNota ? Q_NFe.FieldByName("ID_NOTA_FISCAL").Value() : data::Variant());
    };
    // The titles are read from their table again rather than taken from the slip rows, so values
    // stored in the meantime are seen. A title that fills two slip rows comes out once.
    Q_SolicitaPlugBoleto.SQL().SetText(
        "SELECT /*PRG #9082*/ T.SEQUENCIAL_TITULO_RECEBER, T.VALOR, T.ID_INTEGRACAO_PLUGBOLETO"
        " FROM KORVA_FIN.TITULO_RECEBER T"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 12)"
        " ORDER BY T.SEQUENCIAL_TITULO_RECEBER");
    Q_SolicitaPlugBoleto.BeforeOpen = [this](data::DataSet&) {
        shell::LimpaClausulaIn(12);
        data::Query& p = Q_ParametrosPlugBoleto;
        // The slip rows must still be open at this point. With them closed, key 12 stays empty and
        // there is nothing to consult or print.
        if (!p.Active()) return;
        for (p.First(); !p.Eof(); p.Next())
            shell::InsereClausulaIn(12, data::Variant(p.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat()));
    };
    // The account's text is used only when its UTILIZA_OBSERVACAO_BOLETO is 1. Otherwise, and also
    // when the account is not found, the bank's text applies.
    Q_Obs_Bancos.SQL().SetText(
        "SELECT /*PRG #9083*/ CASE WHEN NVL(C.UTILIZA_OBSERVACAO_BOLETO, 0) = 1 THEN C.OBSERVACAO_BOLETO"
        " ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO"
        " FROM KORVA_FIN.BANCO B, KORVA_FIN.CONTA_CORRENTE C"
        " WHERE B.CODIGO_BANCO = :BANCO AND C.SEQUENCIAL_CONTA_CORRENTE(+) = :SEQUENCIAL_CONTA_CORRENTE");
    Q_Obs_Bancos.ParamByName("BANCO").DataType = data::FieldType::Float;
    Q_Obs_Bancos.ParamByName("SEQUENCIAL_CONTA_CORRENTE").DataType = data::FieldType::Float;
    // Bank and account come from the slip row that is current at the opening, so after a move to
    // another row the query has to be closed and opened again to match it.
    Q_Obs_Bancos.BeforeOpen = [this](data::DataSet&) {
        data::Query& p = Q_ParametrosPlugBoleto;
        const bool linha = p.Active() && !p.IsEmpty();
        Q_Obs_Bancos.ParamByName("BANCO").SetValue(linha ? p.FieldByName("BANCO").Value() : data::Variant());
        Q_Obs_Bancos.ParamByName("SEQUENCIAL_CONTA_CORRENTE")
            .SetValue(linha ? p.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value() : data::Variant());
    };
}

}  // namespace edoc::manager

namespace edoc::shipment {

// Only the note query of the visible tab is read again. It must go before restaurarSQLPlugBoleto,
// which copies that query's rows to key 9 or 10 and opens it itself only if it is closed.
void reabrirNotasPlugBoleto(manager::TF_eDoc& f) {
    if (abaRomaneio(f)) reabre(f.Q_NotasPlugBoleto);
    else if (abaNFe(f)) reabre(f.Q_NotaSaidaPlugBoleto);
}

void restaurarSQLPlugBoleto(manager::TF_eDoc& f) { abreParametrosPlugBoleto(f); }

void fecharConsultasPlugBoleto(manager::TF_eDoc& f) {
    for (data::Query* q :
         {&f.Q_NotasPlugBoleto, &f.Q_NotaSaidaPlugBoleto, &f.Q_ParametrosPlugBoleto, &f.Q_SolicitaPlugBoleto,
          &f.Q_Obs_Bancos})
        q->Close();
}

// The first slip row's account decides for the whole batch. The queries are left open afterwards,
// and fecharConsultasPlugBoleto closes them.
void tipoRemessaContaPlugBoleto(manager::TF_eDoc& f, std::string& Tipo) {
    reabrirNotasPlugBoleto(f);
    restaurarSQLPlugBoleto(f);
    data::Query& p = f.Q_ParametrosPlugBoleto;
    Tipo.clear();
    if (!p.IsEmpty()) {
        p.First();
        // An absent account is bound as null, which matches no row and so ends in the default
        // below.
        const db::Value v = banco().scalar(
            "SELECT TIPO_REMESSA FROM KORVA_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA",
            {{"CONTA", p.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").IsNull()
                           ? db::Value()
                           : db::Value(p.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").AsFloat())}});
        Tipo = v.isNull() ? "" : shell::AparaTexto(v.asString());
    }
    // "SM" stands in whenever no type was found: no slip row, no account, or an account whose type
    // is empty.
    if (Tipo.empty()) Tipo = "SM";
}

void gerarNossoNumero(manager::TF_eDoc&, long long SequencialTituloReceber) {
    db::Session& s = banco();
    // A transaction is started only if none is running, and only that one is committed or rolled
    // back here. Inside a caller's transaction the outcome is left to the caller.
    const bool abriu = !s.inTransaction();
    try {
        if (abriu) s.startTransaction();
        s.execute("begin\n  korva_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber);\nend;",
                  {{"p_sequencial_titulo_receber", db::Value::integer(SequencialTituloReceber)}});
        if (abriu) s.commit();
    } catch (...) {
        // The second test covers a start that failed, when there is nothing to roll back. The
        // error goes on to the caller either way.
        if (abriu && s.inTransaction()) s.rollback();
        throw;
    }
}

void consultarImprimirPlugBoleto(manager::TF_eDoc& f) {
    // The reopening refills key 12 from the slip rows, so those have to be open. Consulting comes
    // before printing, and both work on this same query.
    reabre(f.Q_SolicitaPlugBoleto);
    if (f.Q_SolicitaPlugBoleto.IsEmpty()) return;
    ClientesExpedicao& c = clientesExpedicao();
    if (c.consultaBoletos) c.consultaBoletos(f.Q_SolicitaPlugBoleto, "GESTAO_VENDAS", "E-DOC");
    else bankslips::registration::ConsultaBoletosPlugBoleto(&f, f.Q_SolicitaPlugBoleto, "GESTAO_VENDAS", "", "E-DOC");
    if (c.imprimeBoletos) c.imprimeBoletos(f.Q_SolicitaPlugBoleto, "Print", f.RichProgresso);
    else bankslips::registration::ImprimeBoletosPlugBoleto(&f, f.Q_SolicitaPlugBoleto, "Print", "", f.RichProgresso);
}

void registrarBoletosPlugBoleto(manager::TF_eDoc& f) {
    // Run on both ways out, so a failed batch leaves neither open queries nor lists under the four
    // keys for the next one to pick up.
    auto fim = [&f] {
        for (int chave : {9, 10, 12, 13}) shell::LimpaClausulaIn(chave);
        fecharConsultasPlugBoleto(f);
    };
    try {
        reabrirNotasPlugBoleto(f);
        restaurarSQLPlugBoleto(f);
        data::Query& p = f.Q_ParametrosPlugBoleto;
        p.First();
        const std::string nossoNumero =
            p.IsEmpty() ? "" : shell::AparaTexto(p.FieldByName("NUMERO_TITULO_BANCO").AsString());
        // Only the first row is looked at: an empty number or a lone "." means the batch has none
        // yet, and then each title goes through the generation. If the first title already has a
        // number, the step is skipped for the whole batch.
        if (!p.IsEmpty() && (nossoNumero.empty() || nossoNumero == ".")) {
            for (p.First(); !p.Eof(); p.Next()) {
                const long long titulo = p.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger();
                try {
                    // With no transaction running outside, each title is committed on its own, so
                    // a title that fails does not undo the numbers given before it.
                    gerarNossoNumero(f, titulo);
                } catch (const ui::AgentFailure&) {
                    throw;
                } catch (const std::exception& e) {
                    // The title stays without a bank number; the service will refuse it, so say which.
                    f.exibirLog("Não foi possível gerar o Nosso Número do título " + std::to_string(titulo) + ": " +
                                    e.what(),
                                corLogVermelho);
                }
            }
            // The open rows still hold the old, empty numbers. Reading them again is what carries
            // the new ones into the registration.
            restaurarSQLPlugBoleto(f);
        }
        f.exibirLog("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...", corLogPreto);
        // Lives until the end of the try block, so the hourglass covers registration, wait,
        // consultation and printing, and also goes away on an exception.
        ui::CursorScope ampulheta(ui::crHourGlass);
        f.Q_ParametrosPlugBoleto.First();
        if (clientesExpedicao().incluiBoletos)
            clientesExpedicao().incluiBoletos(f.Q_ParametrosPlugBoleto, f.Q_Obs_Bancos, f.RichProgresso);
        else
            bankslips::registration::IncluiBoletosPlugBoleto(&f, f.Q_ParametrosPlugBoleto, f.Q_Obs_Bancos,
                                                            f.RichProgresso);
        sys::wait(150);
        consultarImprimirPlugBoleto(f);
    } catch (...) {
        // Catches whatever is thrown, AgentFailure included, only to clean up; the error itself
        // goes on unchanged.
        fim();
        throw;
    }
    fim();
}

}  // namespace edoc::shipment
