/*
 * Carries the rules for closing, reopening and writing off an entry invoice, along with its
 * reception grids, its return bulletins and the printed payment protocol. The functions work on
 * the caller's invoice query: they put the row in edit state, set fields and leave the save to a
 * `grava` callback, while bulletins, lots and titles are updated by direct SQL. What differs
 * between the two generations of screens (SQL text, parameter names, column positions, flags) sits
 * in profile structs, so one set of checks serves both. A check refuses either by returning true
 * or through ui::Abort(), and is meant to run before the writes. Lots and titles reach later
 * statements through KORVA.CLAUSULA_IN, under keys 80 and 10, so the list must be filled before
 * those statements run.
 */
#include "invoices/rules/FechamentoNota.h"

#include <cmath>
#include <exception>

#include "invoices/rules/ApoioTela.h"
#include "invoices/rules/U_Consulta_Divergencia.h"
#include "platform/data/DataSet.h"
#include "platform/db/Session.h"
#include "platform/print/DataSetSource.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"
#include "shell/forms/U_Login_Confirmacao.h"
#include "shell/forms/U_Preview.h"

namespace invoices {

namespace {

// True while the row accepts field writes. The writers below test it before calling Edit(), and
// test it again after a save or a callback, since either may have left the row in browse state.
bool editando(const data::DataSet& ds) {
    return ds.State() == data::DataSetState::Edit || ds.State() == data::DataSetState::Insert;
}

constexpr ui::Color kAzulSelecao = ui::RGB(10, 36, 106);

// Fields the query lacks are skipped, so one list of names can serve queries that select different
// columns. A misspelt name therefore gives no error; the column just keeps its default format.
void formata(data::Query& q, std::initializer_list<const char*> campos, const char* formato) {
    for (const char* c : campos)
        if (data::Field* f = q.FindField(c)) f->DisplayFormat = formato;
}

}  // namespace

// The best fit comes last, once the display formats are in place. Here AJUSTE_ENTRADA and
// AJUSTE_SAIDA are weights, and their piece counts are the fields ending in _PC.
void RecepcaoFisicaAposAbrir(data::Query& q, ui::DBGrid& grade) {
    formata(q, {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_NF_DEVOLUCAO", "PESO_NF_COMPLEMENTO", "AJUSTE_ENTRADA",
                "AJUSTE_SAIDA", "DIFERENCA_PESO"},
            "#,###,###,##0.0000");
    // The one weight of this grid shown with three decimals; the others have four.
    formata(q, {"PESO_SAIDA"}, "#,###,###,##0.000");
    formata(q, {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_REFATURAMENTO", "QTDE_NF_DEVOLUCAO", "QTDE_NF_COMPLEMENTO", "DIFERENCA_QTDE",
                "QUANTIDADE_SAIDA", "AJUSTE_SAIDA_PC", "AJUSTE_ENTRADA_PC"},
            "#,###,###,##0.00");
    grade.ApplyBestFit();
}

// The detail query has its own field names, such as PESO_DEVOLUCAO where the master has
// PESO_NF_DEVOLUCAO, so the two lists can't be merged. `grade` is not touched until the master is
// known to be open and to have rows.
void RecepcaoFisicaDetalheAposAbrir(data::Query& mestre, data::Query& detalhe, ui::DBGrid* grade) {
    formata(detalhe,
            {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_DEVOLUCAO", "PESO_COMPLEMENTO", "QTDE_AJUSTE_ENTRADA",
             "QTDE_AJUSTE_SAIDA"},
            "#,###,###,##0.000");
    formata(detalhe, {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_DEVOLUCAO", "QTDE_COMPLEMENTO"}, "#,###,###,##0.00");
    formata(detalhe, {"QTDE_REFATURAMENTO"}, "#,###,###,##0");
    if (!mestre.Active() || mestre.IsEmpty()) return;
    // Read once, before any row is expanded, and used as a fixed limit; grid rows are counted from
    // 1.
    const int linhas = grade->RowCount();
    for (int linha = 1; linha <= linhas; ++linha) {
        // The try is inside the loop, so a row that fails to expand stays collapsed and the next
        // ones are still tried. Both queries are tested again for each row, as expanding one may
        // change their state.
        try {
            if (mestre.Active() && detalhe.Active() && !detalhe.IsEmpty() && grade->HasDetails(linha)) grade->Expand(linha);
        } catch (const std::exception&) {
        }
    }
    // Leaves the master on its first record, wherever the expansion took the cursor.
    mestre.First();
}

// Puts the quantity columns after the caller's product columns. The caller sets the BandIndex of
// its own columns; the ones added here take bands 1 to 9, which leaves band 0, "Produto", to the
// caller.
void MontaGradeRecepcaoFisica(ui::DBGrid& grade, std::vector<ui::GridColumn> produto) {
    grade.Bands = {"Produto", "Nota Fiscal", "Recepção", "Refaturamento", "Ajus.Entrada(-)", "Ajus.Saída(+)",
                   "NF Saída", "NF Compl.", "NF Dev.", "Diferença"};
    // The order of the pairs must follow grade.Bands from its second title on, because the band is
    // given by counting. For example, the seventh pair, QTDE_NF_COMPLEMENTO and
    // PESO_NF_COMPLEMENTO, gets band 7, "NF Compl.". A pair added or moved here needs the same
    // change in the titles.
    const char* const campos[][2] = {{"QTDE_NOTA", "PESO_NOTA"},
                                     {"QTDE_RECEPCAO", "PESO_RECEPCAO"},
                                     {"QTDE_REFATURAMENTO", "PESO_REFATURAMENTO"},
                                     {"AJUSTE_ENTRADA_PC", "AJUSTE_ENTRADA"},
                                     {"AJUSTE_SAIDA_PC", "AJUSTE_SAIDA"},
                                     {"QUANTIDADE_SAIDA", "PESO_SAIDA"},
                                     {"QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO"},
                                     {"QTDE_NF_DEVOLUCAO", "PESO_NF_DEVOLUCAO"},
                                     {"DIFERENCA_QTDE", "DIFERENCA_PESO"}};
    int banda = 1;
    for (const auto& par : campos) {
        for (int i = 0; i < 2; ++i) {
            // The first name of a pair is the piece count and the second the weight, so swapping
            // them would put kilos under "Pç".
            ui::GridColumn c{i == 0 ? "Pç" : "Kg", par[i]};
            c.BandIndex = banda;
            produto.push_back(c);
        }
        ++banda;
    }
    grade.Columns = std::move(produto);
}

// Builds the detail level shown under a product row. Rows are matched by the master's
// CODIGO_MATERIAL against the field named in `chaveDetalhe`, which may have another name in the
// detail query. `ds` is kept as a plain pointer, so it has to outlive the level.
ui::GridLevel NivelRecepcaoFisica(const std::string& nome, data::DataSource* ds, const std::string& chaveDetalhe,
                                  std::vector<ui::GridColumn> produto, bool semTitulos) {
    ui::GridLevel detalhe;
    detalhe.Name = nome;
    detalhe.DataSource = ds;
    detalhe.MasterKeyFields = "CODIGO_MATERIAL";
    detalhe.DetailKeyFields = chaveDetalhe;
    const char* const colunas[][2] = {{"Pç Nota", "QTDE_NOTA"},
                                      {"Kg Nota", "PESO_NOTA"},
                                      {"Pç Recepção", "QTDE_RECEPCAO"},
                                      {"Kg Recepção", "PESO_RECEPCAO"},
                                      {"Pç Refaturamento", "QTDE_REFATURAMENTO"},
                                      {"Kg Refaturamento", "PESO_REFATURAMENTO"},
                                      {"Ajus.Entrada(-)", "QTDE_AJUSTE_ENTRADA"},
                                      {"Ajus.Saída(+)", "QTDE_AJUSTE_SAIDA"},
                                      {"Pç NF Compl.", "QTDE_COMPLEMENTO"},
                                      {"Kg NF Compl.", "PESO_COMPLEMENTO"},
                                      {"Pç NF Dev.", "QTDE_DEVOLUCAO"},
                                      {"Kg NF Dev.", "PESO_DEVOLUCAO"}};
    // With `semTitulos` the caption is blank but the column stays bound to its field, so the data
    // shows without a heading.
    for (const auto& c : colunas) produto.push_back(ui::GridColumn{semTitulos ? "" : c[0], c[1]});
    detalhe.Columns = std::move(produto);
    return detalhe;
}

// Selection wins over the record's type: a selected cell is white on dark blue and returns before
// the data is read. Otherwise only the font colour is set and the background stays as the grid
// gave it.
void PintaLinhaConferencia(ui::DBGrid& grade, ui::CellDraw& cell) {
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Background = kAzulSelecao;
        return;
    }
    data::DataSet* ds = grade.DataSet();
    // A grid without a data set, or a query without TIPO, gives a null pointer here and the line
    // is drawn in black. Only the exact value "O" makes it red.
    const data::Field* tipo = ds ? ds->FindField("TIPO") : nullptr;
    cell.Font.color = tipo && tipo->AsString() == "O" ? ui::clRed : ui::clBlack;
}

// Runs `acao` and then saves the invoice, so that a failure in either leaves the invoice with the
// situation it had. For example, if `acao` moves SITUACAO from "A" to "F" and `grava` throws, the
// five fields go back to the old values, the row is saved again without web hooks, and the caller
// still gets the first exception. If `acao` itself throws, the fields are put back but nothing is
// saved.
void GravacaoFechamento::Executa(const std::function<void()>& acao) const {
    data::Query& r = nota;
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    const char* const nomes[] = {"SITUACAO", "DESCRICAO_SITUACAO", "USUARIO_BAIXA_DIVERGENCIA", "DATA_BAIXA_DIVERGENCIA",
                                 "JUSTIFICATIVA_BAIXA_DIVERGEN"};
    // Kept as variants so that a null date or user goes back as null and not as an empty value.
    // They must be read before `acao` runs.
    data::Variant antes[5];
    for (int i = 0; i < 5; ++i) antes[i] = F(nomes[i]).Value();
    // When the invoice had no situation yet there is nothing to go back to, and the five fields
    // are left as they are after a failure.
    const bool comSituacao = !antes[0].IsNull() && !antes[0].AsString().empty();
    // A transaction already open belongs to the caller: it is neither started nor rolled back
    // here, and the exception tells the caller to deal with it.
    const bool propria = !s.inTransaction();
    if (propria) s.startTransaction();
    try {
        acao();
        // The save commits the action's transaction.
        if (!editando(r)) r.Edit();
        try {
            grava();
            if (!editando(r)) r.Edit();
        } catch (...) {
            // Held because a second save follows. When that save succeeds, this is the exception
            // that goes out; when it throws too, its own exception reaches the outer handler
            // instead.
            const std::exception_ptr primeiro = std::current_exception();
            // Undoes what `acao` wrote before the second save, which would otherwise commit it
            // together with the old situation.
            if (propria && s.inTransaction()) s.rollback();
            if (!editando(r)) r.Edit();
            if (comSituacao)
                for (int i = 0; i < 5; ++i) F(nomes[i]).SetValue(antes[i]);
            // Set before the save, so that an invoice going back to its old situation does not
            // send web hooks.
            enviaWebHooks = "N";
            grava();
            if (!editando(r)) r.Edit();
            std::rethrow_exception(primeiro);
        }
    } catch (...) {
        // The inTransaction test matters because the inner handler may have rolled back already,
        // or the save may have committed.
        if (propria && s.inTransaction()) s.rollback();
        enviaWebHooks = "N";
        // After the inner handler has put the fields back, SITUACAO equals the old value and this
        // step is skipped. It does its work when `acao` failed after changing the situation.
        if (comSituacao && F("SITUACAO").AsString() != antes[0].AsString()) {
            if (!editando(r)) r.Edit();
            for (int i = 0; i < 5; ++i) F(nomes[i]).SetValue(antes[i]);
        }
        throw;
    }
}

// Applies a bulletin's value to the invoice in one of three ways: a further bulletin is added to
// the total, the first one replaces it, and a removal is subtracted. With 100.10 in the invoice
// and a bulletin of 50.25, the results are 150.35, 50.25 and 49.85. In all three, VALOR_TOTAL ends
// equal to TOTAL_PRODUTOS. The row is left in edit state, not saved.
void AplicaValorBoletim(data::Query& nota, double valorBO, const db::Value& cliente, bool adiciona, bool comBoletins,
                        const std::function<void()>& clienteSai) {
    auto F = [&nota](const char* n) -> data::Field& { return nota.FieldByName(n); };
    if (!editando(nota)) nota.Edit();
    // Doubles pick up binary remainders when added: 0.1 + 0.2 gives 0.30000000000000004, which
    // this brings back to 0.3. Without it, the remainders would build up as bulletins come and go.
    const auto centavos = [](double x) { return std::round(x * 100.0) / 100.0; };
    if (adiciona && comBoletins) {
        F("TOTAL_PRODUTOS").SetAsFloat(centavos(F("TOTAL_PRODUTOS").AsFloat() + valorBO));
        F("VALOR_TOTAL").SetAsFloat(F("TOTAL_PRODUTOS").AsFloat());
    } else if (adiciona) {
        // A null customer keeps the one in the invoice, and `clienteSai` is not called. Otherwise
        // the code has to be in the field before the callback runs.
        if (!cliente.isNull()) {
            F("CODIGO_CLIENTE").SetAsFloat(cliente.asDouble());
            clienteSai();
        }
        // An issue date already filled in is kept. The whole part of the server's value is the day
        // and the fraction the time, so floor leaves the date alone: 45000.75 becomes 45000.
        if (F("DATA_EMISSAO").IsNull()) F("DATA_EMISSAO").SetAsDateTime(data::DateTime{std::floor(shell::DataHoraServidor())});
        F("TOTAL_PRODUTOS").SetAsFloat(valorBO);
        F("VALOR_TOTAL").SetAsFloat(valorBO);
    } else {
        F("TOTAL_PRODUTOS").SetAsFloat(centavos(F("TOTAL_PRODUTOS").AsFloat() - valorBO));
        F("VALOR_TOTAL").SetAsFloat(F("TOTAL_PRODUTOS").AsFloat());
    }
}

namespace {

// Writes the invoice's key into the bulletin, and with `marca` also sets NOTA_ENTRADA to 1. Rows
// with OPERACAO 'R' are left out, and so are rows where it is null, since a comparison with null
// is not true in SQL. An update that matches no row passes unnoticed here.
void ligaBoletim(db::Session& s, double bo, double nota, bool marca) {
    s.execute(std::string("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA") +
                  (marca ? ", NOTA_ENTRADA = 1" : "") +
                  " WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV AND OPERACAO <> 'R'",
              {{"SEQUENCIAL_NOTA_ENTRADA", nota}, {"ID_BOLETIM_OCORRENCIA_DEV", bo}});
}

// Reverse of ligaBoletim, with the same filter and the same `marca`; both calls for a bulletin
// must use the same flag, or NOTA_ENTRADA would stay out of step with the link.
void desligaBoletim(db::Session& s, double bo, bool marca) {
    s.execute(std::string("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_NOTA_ENTRADA = NULL") +
                  (marca ? ", NOTA_ENTRADA = 0" : "") +
                  " WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV AND OPERACAO <> 'R'",
              {{"ID_BOLETIM_OCORRENCIA_DEV", bo}});
}

// The invoice's products and total as they were before a bulletin changed them.
struct ValoresNota {
    // Reads the fields at construction, so the object has to be created before `preenche` changes
    // them. It holds a reference to the query, which must outlive it.
    explicit ValoresNota(data::Query& n)
        : nota(n), produtos(n.FieldByName("TOTAL_PRODUTOS").Value()), total(n.FieldByName("VALOR_TOTAL").Value()) {}
    // Puts both values back on the row, nulls included, and leaves it in edit state; nothing is
    // saved here.
    void Repoe() const {
        if (!editando(nota)) nota.Edit();
        nota.FieldByName("TOTAL_PRODUTOS").SetValue(produtos);
        nota.FieldByName("VALOR_TOTAL").SetValue(total);
    }
    data::Query& nota;
    data::Variant produtos, total;
};

}  // namespace

// Adds the bulletin's value to the invoice and then links the bulletin to it. Errors derived from
// std::exception end here, with the old values back and the link undone, so the caller gets no
// sign of failure beyond the message. An error while undoing the link does go out.
void TelaBoletins::Vincula(double bo) const {
    db::Session& s = nota.Session();
    const ValoresNota antes(nota);
    try {
        reabre();
        // Must be read after the list is reopened and before the link is written, when it still
        // tells whether other bulletins were there.
        const bool primeiro = boletins.IsEmpty();
        if (!editando(nota)) nota.Edit();
        preenche(bo, true);
        if (primeiro) {
            if (!editando(nota)) nota.Edit();
            // For the first bulletin the invoice is saved before the link is written, so that the
            // key put in the bulletin belongs to a stored invoice. Later bulletins find it stored
            // already and leave their value unsaved on the row.
            grava();
            if (!editando(nota)) nota.Edit();
        }
        // The key is read here and not at the start, because the save above may be what fills it.
        ligaBoletim(s, bo, nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), marca);
        reabre();
    } catch (const std::exception& e) {
        // The values first: they are back on screen even when freeing the bulletin fails too.
        antes.Repoe();
        desligaBoletim(s, bo, marca);
        // A save that stopped after its own message needs no second one.
        if (!dynamic_cast<const ui::EAbort*>(&e))
            ui::MessageDlg(std::string("Problemas ao adicionar o B.O.! ") + e.what(), ui::mtError, {ui::mbOK});
    }
}

// Unlinks the bulletin and takes its value off the invoice once the user agrees. With `bo` 0, with
// `pergunta` false or with the answer No, nothing is unlinked, but the list is still reopened and
// `regraCartao` still runs.
void TelaBoletins::Desvincula(double bo, bool pergunta) const {
    db::Session& s = nota.Session();
    const ValoresNota antes(nota);
    // Tells the error handler whether the step that lowers the totals was reached; without it, an
    // error before that point would rewrite totals nobody had changed.
    bool desligado = false;
    try {
        if (bo != 0 && pergunta &&
            ui::MessageDlg("Deseja excluir o registro selecionado?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) == ui::mrYes) {
            // The link goes first and the value second, the reverse of Vincula, so a failed update
            // leaves the totals untouched.
            desligaBoletim(s, bo, marca);
            desligado = true;
            if (!editando(nota)) nota.Edit();
            preenche(bo, false);
        }
        reabre();
        regraCartao();
    } catch (const ui::EAbort&) {
        // This handler has to stand before the general one, which would otherwise show a second
        // message for a stop the user already knows about.
        throw;
    } catch (const std::exception& e) {
        // Linked again, the bulletin's value stays in the invoice: the values the failure left
        // reduced on screen would otherwise be saved with it.
        if (desligado) antes.Repoe();
        if (bo != 0) ligaBoletim(s, bo, nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").AsFloat(), marca);
        // The list shows the bulletin again, so that the user can unlink it once more.
        try {
            // A failure to reopen is ignored, so that the message about the first error is still
            // shown.
            reabre();
        } catch (const std::exception&) {
        }
        ui::MessageDlg(std::string("Problemas ao excluir o B.O.! ") + e.what(), ui::mtError, {ui::mbOK});
    }
}

// Lists the titles to print from two sources: those that point to the invoice and have no
// instalment row, and those reached through the invoice's instalments. UNION drops equal rows, so
// a title found both ways prints once. The key is one named parameter used in several places.
std::string SqlProtocolo() {
    // Shared by both halves, so that their columns stay alike, as UNION requires. It ends inside
    // the WHERE clause, and whatever is appended must begin with AND. NVL on ORIGEM keeps titles
    // without an origin, which a bare <> would drop. The payee falls back to the supplier when the
    // title names none.
    const std::string colunas =
        "SELECT /*PRG #1754*/ T.SEQUENCIAL_TITULO_PAGAR CHAVE, ET.CODIGO_ESPECIE, T.NUMERO_TITULO TITULO,\n"
        "       T.DATA_VENCIMENTO, T.DATA_EMISSAO, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_BANCO, T.NUMERO_TITULO_BANCO,\n"
        "       KORVA.FORMATA_CNPJ(F.CGC) CNPJ_FORNECEDOR,\n"
        "       F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.NOME_FANTASIA FANTASIA_FORNECEDOR,\n"
        "       EN.ENDERECO || ', ' || EN.NUMERO ENDERECO_FORNECEDOR1,\n"
        "       'CEP ' || EN.CEP || ' - ' || EN.BAIRRO || ' - ' || EN.CIDADE || ' - ' || EN.UF ENDERECO_FORNECEDOR2,\n"
        "       N.ESPECIE, N.NOTA_ENTRADA, N.DATA_ENTRADA DATA_ENTRADA_NOTA,\n"
        "       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO CATEGORIA_NOTA, N.VALOR_TOTAL VALOR_NOTA,\n"
        "       T.VALOR VALOR_TITULO, T.OBSERVACAO, FAV.NOME_VENDEDOR NOME_VENDEDOR_FAV,\n"
        "       CASE WHEN NVL(FAV.CODIGO_BANCO, 0) = 0 THEN NULL ELSE FAV.CODIGO_BANCO || ' - ' || B.NOME END BANCO_FAV,\n"
        "       FAV.CODIGO_AGENCIA CODIGO_AGENCIA_FAV, FAV.DIGITO_AGENCIA DIGITO_AGENCIA_FAV,\n"
        "       FAV.CONTA_CORRENTE_FORNECEDOR CONTA_CORRENTE_FORNECEDOR_FAV, FAV.DIGITO_CONTA_CORRENTE DIGITO_CONTA_CORRENTE_FAV\n"
        "  FROM KORVA_FIN.V_TITULO_PAGAR T\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "  LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR FAV ON FAV.CODIGO_FORNECEDOR = NVL(T.CODIGO_FAVORECIDO, T.CODIGO_FORNECEDOR)\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = FAV.CODIGO_BANCO\n"
        " WHERE NVL(T.ORIGEM, ' ') <> 'A'\n";
    // ORDER BY 4 refers to the fourth column, DATA_VENCIMENTO. A column inserted before it in the
    // shared text would change the order of the printout without an error.
    return colunas +
           "   AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
           "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
           "UNION\n" +
           colunas +
           "   AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
           "                                      WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)\n"
           " ORDER BY 4";
}

// Opens the query, builds the report through `monta` and shows it in the preview. With no rows it
// warns and returns before any report or form is created.
void ImprimeProtocolo(data::Query& protocolo, const std::function<void(data::Query&)>& reabre, ui::Component* dono,
                      const std::function<void(print::Report&)>& monta) {
    reabre(protocolo);
    // Closes the query on all exits after this point, exceptions included. Being declared before
    // the source, the report and the preview, it is destroyed after them, so the query stays open
    // for as long as they exist.
    struct Fecha {
        data::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{protocolo};
    protocolo.Last();
    protocolo.First();
    if (protocolo.IsEmpty()) {
        ui::MessageDlg("Não existe Protocolo a ser impresso!", ui::mtWarning, {ui::mbOK});
        return;
    }
    print::DataSetSource fonte(protocolo);
    print::Report ppProtocolo;
    ppProtocolo.name = "ppProtocolo";
    ppProtocolo.title = "Protocolo de Pagamento";
    ppProtocolo.page = print::PageSetup::A4();
    ppProtocolo.data = &fonte;
    // The caller adds its bands here, with the data source already set, so the layout can rely on
    // it.
    monta(ppProtocolo);
    ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(dono));
    // The report and its source are locals of this function, so the preview must have finished
    // with them when Execute returns.
    previa->Execute(ppProtocolo);
}

// Runs for each printed band and sets visibility both ways, so a title with bank data shows its
// bank fields even after one without. The names given must exist in the band, as the result of
// Find is used untested.
void BandaProtocolo(print::Band& b, data::Query& protocolo, int& contagem, const std::vector<const char*>& vendedor,
                    const std::vector<const char*>& banco) {
    // The caller keeps the count between calls and has to reset it for a new printing. Only the
    // second call hides the line: counts 1, 2, 3 give visible, hidden, visible.
    ++contagem;
    b.Find("ppLine1")->visible = contagem != 2;
    const bool comVendedor = !protocolo.FieldByName("NOME_VENDEDOR_FAV").AsString().empty();
    for (const char* e : vendedor) b.Find(e)->visible = comVendedor;
    // SqlProtocolo returns null here when the payee's bank code is null or 0, which hides the bank
    // fields. A code missing from the bank table still gives text, such as "7 - ", and the fields
    // show.
    const bool comBanco = !protocolo.FieldByName("BANCO_FAV").AsString().empty();
    for (const char* e : banco) b.Find(e)->visible = comBanco;
}

// The validation goes first: if it raises an error, the exception leaves before the notes of the
// titles are touched.
void ValidaNotaFechamento(db::Session& s, double chave) {
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    s.execute("BEGIN\n KORVA_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);\nEND;", pChave);
    s.execute("BEGIN\n KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
              " KORVA_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);\n"
              " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
              pChave);
}

// Turns the two flags into the invoice's situation. A mandatory divergence outranks a warning, so
// with both flags set the result is "D". `fechada` runs just for the closed case, after the fields
// are set, and the row is left unsaved.
void SituacaoValidacao(data::Query& nota, bool obrigatoria, bool advertencia, const std::function<void()>& fechada) {
    if (!editando(nota)) nota.Edit();
    auto status = [&nota](const char* codigo, const char* texto) {
        nota.FieldByName("SITUACAO").SetAsString(codigo);
        nota.FieldByName("DESCRICAO_SITUACAO").SetAsString(texto);
    };
    if (obrigatoria) {
        status("D", "DIVERGÊNCIAS");
    } else if (advertencia) {
        status("V", "ADVERTÊNCIAS");
    } else {
        status("F", "FECHADA");
        fechada();
    }
}

// Sets the situation, shows the divergences if there are any, and adjusts the buttons last, since
// they depend on the situation just written. On closing, `reabreCompra` runs before the web hook
// flag becomes "S", so an error there leaves the flag as it was.
void DesfechoValidacao(data::Query& nota, bool obrigatoria, bool advertencia, std::string& enviaWebHooks,
                       const std::function<void()>& reabreCompra, const std::function<void()>& mostra, ui::Control* baixar,
                       ui::Control* reabrir, ui::MenuItem* menuBaixar, ui::MenuItem* menuReabrir) {
    SituacaoValidacao(nota, obrigatoria, advertencia, [&] {
        reabreCompra();
        enviaWebHooks = "S";
    });
    if (obrigatoria || advertencia) mostra();
    reabreCompra();
    BotoesBaixaAposValidacao(nota, baixar, reabrir, menuBaixar, menuReabrir);
}

// Reads SITUACAO, so it must come after SituacaoValidacao. With "V" the write-off is offered,
// though the button also needs `reabrir` to be disabled; with "D" or "F" both it and the menu item
// are off. The `reabrir` button itself is read but not changed.
void BotoesBaixaAposValidacao(data::Query& nota, ui::Control* baixar, ui::Control* reabrir, ui::MenuItem* menuBaixar,
                              ui::MenuItem* menuReabrir) {
    const bool advertencias = nota.FieldByName("SITUACAO").AsString() == "V";
    baixar->SetEnabled(advertencias && !reabrir->Enabled());
    menuBaixar->Enabled = advertencias;
    menuReabrir->Enabled = false;
}

// Returns true when the action must stop, with the message already shown. Actions other than
// "Fechar" and "Reabrir" pass without a query. The statement is joined from three parts, so the
// profile's rule has to begin with AND and end in a line break.
bool VerificaInventarioFechado(db::Session& s, const std::string& acao, const PerfilInventario& perfil, double chave) {
    if (acao != "Fechar" && acao != "Reabrir") return false;
    const auto inventarios = s.query(std::string(perfil.consulta) + (acao == "Fechar" ? perfil.regraFechar : perfil.regraReabrir) +
                                         perfil.ordem,
                                     {{perfil.parametro, chave}});
    return RecusaInventarioFechado(acao, inventarios);
}

// The values are given by position and must keep the struct's field order. The first rule text
// compares whole days and the second also takes in the day itself: with a base date of 10 March
// 14:00 and an entry on 10 March 00:00, the first finds nothing and the second finds the
// inventory. A null UTILIZA_DATA_BASE_INVENTARIO counts as 0.
const PerfilInventario& PerfilInventarioNovo() {
    static const PerfilInventario p{
        "   AND ((PP.UTILIZA_DATA_BASE_INVENTARIO = 1 AND N.DATA_ENTRADA < TRUNC(I.DATA_BASE_ESTOQUE))\n"
        "     OR (NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND N.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM)))\n",
        "   AND ((PP.UTILIZA_DATA_BASE_INVENTARIO = 1 AND N.DATA_ENTRADA <= I.DATA_BASE_ESTOQUE)\n"
        "     OR (NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND N.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM))\n"
        "     OR (NVL(PP.UTILIZA_DATA_BASE_INVENTARIO, 0) = 0 AND N.DATA_ENTRADA = TRUNC(I.DATA_CRIACAO)\n"
        "         AND I.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM))\n",
        "SELECT /*PRG #1754*/ DISTINCT I.ID_INVENTARIO\n"
        "  FROM KORVA_PCP.INVENTARIO I\n"
        "  JOIN KORVA_PCP.INVENTARIO_PRODUTO IP ON IP.ID_INVENTARIO = I.ID_INVENTARIO\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.CODIGO_PRODUTO = IP.SEQUENCIAL_PRODUTO\n"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
        "  JOIN KORVA_MAT.ITEM_ENTRADA IE ON IE.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = IE.SEQUENCIAL_NOTA_ENTRADA\n"
        "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
        "  JOIN KORVA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO\n"
        "                               AND A.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
        "  JOIN KORVA_PCP.PARAMETROS PP ON PP.CODIGO_EMPRESA = N.CODIGO_EMPRESA\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
        "   AND I.SITUACAO = 2\n"
        "   AND C.ATUALIZA_ESTOQUE_ENTRADA = 'N'\n",
        " ORDER BY I.ID_INVENTARIO", "SEQUENCIAL_NOTA"};
    return p;
}

// Differs from PerfilInventarioNovo in more than syntax: it also requires an operation of type 'C'
// that counts neither by address nor by pallet, its same-day rule uses the invoice's creation date
// instead of the inventory's, and its parameter has another name. Don't merge the texts without
// checking these points.
const PerfilInventario& PerfilInventarioPrimeiraGeracao() {
    static const PerfilInventario p{
        "   AND ((P.UTILIZA_DATA_BASE_INVENTARIO = 1 AND NE.DATA_ENTRADA < TRUNC(I.DATA_BASE_ESTOQUE))\n"
        "     OR (P.UTILIZA_DATA_BASE_INVENTARIO = 0 AND NE.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM)))\n",
        "   AND ((P.UTILIZA_DATA_BASE_INVENTARIO = 1 AND NE.DATA_ENTRADA <= I.DATA_BASE_ESTOQUE)\n"
        "     OR (P.UTILIZA_DATA_BASE_INVENTARIO = 0 AND NE.DATA_ENTRADA < TRUNC(I.DATA_FIM_CONTAGEM))\n"
        "     OR (P.UTILIZA_DATA_BASE_INVENTARIO = 0 AND NE.DATA_ENTRADA = TRUNC(NE.DATA_CRIACAO)\n"
        "         AND NE.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM))\n",
        "SELECT /*PRG #1754*/ DISTINCT IP.ID_INVENTARIO\n"
        "  FROM KORVA_MAT.NOTA_ENTRADA NE, KORVA_MAT.ITEM_ENTRADA IE, KORVA_VEN.PRODUTO PR, KORVA_MAT.MATERIAL MA,\n"
        "       KORVA_PCP.INVENTARIO_PRODUTO IP, KORVA_PCP.INVENTARIO I, KORVA_MAT.ALMOXARIFADO AL,\n"
        "       KORVA_MAT.CATEGORIA_NOTA_ENTRADA CN, KORVA_PCP.PARAMETROS P, KORVA_PCP.OPERACAO_INVENTARIO O\n"
        " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND PR.CODIGO_MATERIAL = IE.CODIGO_MATERIAL\n"
        "   AND MA.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
        "   AND IP.SEQUENCIAL_PRODUTO = PR.CODIGO_PRODUTO\n"
        "   AND I.ID_INVENTARIO = IP.ID_INVENTARIO\n"
        "   AND AL.CODIGO_EMPRESA = NE.CODIGO_EMPRESA\n"
        "   AND P.CODIGO_EMPRESA = NE.CODIGO_EMPRESA\n"
        "   AND AL.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO\n"
        "   AND CN.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA\n"
        "   AND CN.ATUALIZA_ESTOQUE_ENTRADA = 'N'\n"
        "   AND O.CODIGO_OPERACAO = I.CODIGO_OPERACAO\n"
        "   AND O.TIPO_OPERACAO = 'C'\n"
        "   AND O.REALIZAR_CONTAGEM_ENDERECO = 0\n"
        "   AND O.REALIZAR_CONTAGEM_PALLET = 0\n"
        "   AND I.SITUACAO = 2\n"
        "   AND NE.SEQUENCIAL_NOTA_ENTRADA = :P_SEQUENCIAL_NOTA_ENTRADA\n",
        " ORDER BY IP.ID_INVENTARIO", "P_SEQUENCIAL_NOTA_ENTRADA"};
    return p;
}

// Names just the first inventory found; both profiles sort by ID_INVENTARIO, so that is the lowest
// number. `acao` goes into the sentence as it is.
bool RecusaInventarioFechado(const std::string& acao, const db::ResultSet& inventarios) {
    if (inventarios.empty()) return false;
    ui::MessageDlg("Atenção! Não é possível " + acao + " a Nota pois existe o Inventário " + inventarios.rows[0][0].asString() +
                       " finalizado com data posterior a data de Entrada da Nota.",
                   ui::mtError, {ui::mbOK});
    return true;
}

// The case with both closed is tested first, otherwise the ICMS text would hide the PIS/COFINS
// one. With neither closed the text is null, no message appears and the result is false.
bool RecusaApuracaoFechada(bool icms, bool pis) {
    const char* texto =
        icms && pis ? "Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas. "
                      "Por favor, reabra as apurações para prosseguir com a reabertura da Nota!"
        : icms ? "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, reabra a "
                 "apuração para prosseguir com a reabertura da Nota!"
        : pis ? "Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. Por favor, reabra a "
                "apuração para prosseguir com a reabertura da Nota!"
              : nullptr;
    if (!texto) return false;
    ui::MessageDlg(texto, ui::mtError, {ui::mbOK});
    return true;
}

// Shows the message and nothing more; the caller has to stop the reopening itself.
void AvisaTitulosAprovados() {
    ui::MessageDlg("Os títulos a pagar dessa nota já passaram por aprovação financeira! Por favor efetue o cancelamento da "
                   "aprovação para depois reabrir a nota!",
                   ui::mtError, {ui::mbOK});
}

// Holds the SQL and the flags that say how each result is read, by position, so a query and its
// flag must change together. The reception and authority queries return a COUNT, which is always
// one row, and their flags make the reader test the number instead of the presence of rows.
const PerfilFechamentoNota& PerfilFechamentoNovo() {
    // In the titles query, column 1 is the need for approval and column 2 the approval status,
    // matching the 1 and 2 that follow it. As the status comes with each title, the separate query
    // for approved titles is null. Titles that point straight to the invoice count only when it
    // has no instalments. Keys 80 and 10 must stay equal to those used when the IN list is filled.
    static const PerfilFechamentoNota p{
        "SELECT /*PRG #1754*/ NVL(B.GERA_RECEPCAO_FISICA, 0), NVL(M.QUEBRA_PESO, 0)\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "  LEFT JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.ID_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA\n"
        " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
        " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV",
        "SELECT COUNT(*) FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA))"
        " WHERE DIFERENCA_AJUSTE_MANUAL >= 1",
        true,
        "SELECT /*PRG #1754*/ NF.SITUACAO situacao_devolucao\n"
        "  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO END_\n"
        "  JOIN KORVA_MAT.NOTA_DEVOLUCAO ND ON ND.ID_NOTA_DEVOLUCAO = END_.ID_NOTA_DEVOLUCAO\n"
        "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
        " WHERE END_.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
        " ORDER BY END_.ID_ENTRADA_NOTA_DEVOLUCAO",
        "SEQUENCIAL_NOTA",
        "SELECT /*PRG #1754*/ DISTINCT L.ID_LOTE_DEVOLUCAO\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "  JOIN KORVA_VEN.LOTE_DEVOLUCAO L ON L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA",
        "SEQUENCIAL_NOTA",
        true,
        "UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = SYSDATE, USUARIO_FIM_PROCESSO = USER\n"
        " WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80)",
        "UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL\n"
        " WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80)",
        "BEGIN\n UPDATE KORVA_VEN.RECEPCAO_PRODUTO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL"
        " WHERE NUMERO_NOTA_ENTRADA = :NOTA_ENTRADA AND SERIE = :SERIE;\n"
        " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
        "SELECT /*PRG #1754*/\n"
        " (SELECT COUNT(*) FROM KORVA_FIS.V_NOTA_ENTRADA_ICMS V\n"
        "    JOIN KORVA_FIS.APURACAO_ICMS A ON A.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
        "     AND TRUNC(V.DATA_ENTRADA) BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.DATA_FECHAMENTO IS NOT NULL\n"
        "   WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) APURACAO_ICMS_IPI,\n"
        " (SELECT COUNT(*) FROM KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS V\n"
        "    JOIN KORVA_FIS.APURACAO_PIS_COFINS A ON A.CODIGO_EMPRESA = V.CODIGO_EMPRESA\n"
        "     AND TRUNC(V.DATA_ENTRADA) BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.DATA_FECHAMENTO IS NOT NULL\n"
        "   WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA) APURACAO_PIS_COFINS\n"
        "  FROM DUAL",
        "SELECT /*PRG #1754*/ T.SEQUENCIAL_TITULO_PAGAR, NVL(E.NECESSITA_APROVACAO, 0), T.SITUACAO_APROVACAO\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        " WHERE (T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVA_MAT.VENCIMENTOS_NOTA V\n"
        "                                       WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)\n"
        "     OR (NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA)\n"
        "         AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA))\n"
        "   AND NVL(T.SITUACAO_APROVACAO, ' ') <> 'C'\n"
        "   AND NVL(T.ORIGEM, ' ') NOT IN ('A', 'T')",
        1,
        2,
        nullptr,
        "SELECT /*PRG #1754*/ COUNT(*)\n"
        "  FROM KORVA_FIN.TITULO_PAGAR T\n"
        "  JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO\n"
        "  JOIN KORVA_GER.TIPO_ALCADA TA ON TA.ID_TIPO_ALCADA = E.ID_TIPO_ALCADA\n"
        "  JOIN KORVA_GER.ALCADA AL ON AL.ID_TIPO_ALCADA = TA.ID_TIPO_ALCADA\n"
        "  JOIN KORVA_GER.ALCADA_HIERARQUIA H ON H.ID_ALCADA = AL.ID_ALCADA\n"
        "  JOIN KORVA_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = H.CODIGO_FUNCIONARIO AND FU.USERNAME = USER\n"
        " WHERE H.TIPO IN ('V', 'A')\n"
        "   AND T.SEQUENCIAL_TITULO_PAGAR IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)",
        true};
    return p;
}

// Here the reception and authority queries return rows, so their flags are false. The titles query
// has the need for approval in column 2 and no status, hence the -1 and the extra query that
// counts approved titles. The tax period query also needs CODIGO_EMPRESA, so the caller must pass
// parameters that fit the profile.
const PerfilFechamentoNota& PerfilFechamentoPrimeiraGeracao() {
    // The lots query has no DISTINCT and joins through the order, so a lot may come back more than
    // once. The repeats go into the IN list and do no harm there, as IN tests membership.
    static const PerfilFechamentoNota p{
        "SELECT /*PRG #1754*/ B.GERA_RECEPCAO_FISICA, M.QUEBRA_PESO\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B\n"
        "  JOIN KORVA_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.ID_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA\n"
        " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA\n"
        " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV",
        "SELECT /*PRG #1754*/ 1 FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA)) PPL\n"
        " WHERE PPL.DIFERENCA_AJUSTE_MANUAL >= 1",
        false,
        "SELECT /*PRG #1754*/ nfe.situacao situacao_devolucao\n"
        "  FROM KORVA_MAT.ENTRADA_NOTA_DEVOLUCAO e, KORVA_MAT.NOTA_DEVOLUCAO ne, KORVA_MAT.NOTA_SAIDA ns,\n"
        "       KORVA_NFE.NOTA_FISCAL nfe\n"
        " WHERE e.sequencial_nota_entrada = :seq_nota_entrada\n"
        "   AND ne.id_nota_devolucao = e.id_nota_devolucao\n"
        "   AND ne.sequencial_nota_saida = ns.sequencial_nota_saida\n"
        "   AND ns.id_nota_fiscal = nfe.id_nota_fiscal",
        "seq_nota_entrada",
        "SELECT /*PRG #1754*/ L.ID_LOTE_DEVOLUCAO\n"
        "  FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV B, KORVA_MAT.NOTA_SAIDA NS, KORVA_VEN.LOTE_DEVOLUCAO L\n"
        " WHERE NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO\n"
        "   AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV\n"
        "   AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "SEQUENCIAL_NOTA_ENTRADA",
        false,
        "BEGIN\n UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = SYSDATE, USUARIO_FIM_PROCESSO = USER\n"
        "  WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80);\nEND;",
        "BEGIN\n UPDATE KORVA_VEN.LOTE_DEVOLUCAO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL\n"
        "  WHERE ID_LOTE_DEVOLUCAO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 80);\nEND;",
        "BEGIN\n UPDATE KORVA_VEN.RECEPCAO_PRODUTO SET DATA_FIM_PROCESSO = NULL, USUARIO_FIM_PROCESSO = NULL\n"
        "  WHERE NUMERO_NOTA_ENTRADA = :NOTA_ENTRADA AND SERIE = :SERIE;\n"
        " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
        "SELECT /*PRG #1754*/\n"
        " (SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N, KORVA_FIS.V_NOTA_ENTRADA_ICMS V,\n"
        "         KORVA_FIS.APURACAO_ICMS A\n"
        "   WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
        "     AND V.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA\n"
        "     AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "     AND A.DATA_FECHAMENTO IS NOT NULL) APURACAO_ICMS_IPI,\n"
        " (SELECT COUNT(*) FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N, KORVA_FIS.V_NOTA_ENTRADA_PIS_COFINS V,\n"
        "         KORVA_FIS.APURACAO_PIS_COFINS A\n"
        "   WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA\n"
        "     AND V.ID_ITEM_NOTA = I.SEQUENCIAL_ITEM_ENTRADA\n"
        "     AND N.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "     AND A.DATA_FECHAMENTO IS NOT NULL) APURACAO_PIS_COFINS\n"
        "  FROM DUAL",
        "SELECT /*PRG #1754*/ t.sequencial_titulo_pagar, t.sequencial_especie_titulo,\n"
        "       nvl(e.Necessita_Aprovacao,0) Necessita_Aprovacao\n"
        "  FROM KORVA_FIN.TITULO_PAGAR t\n"
        "  JOIN KORVA_MAT.VENCIMENTOS_NOTA v ON v.sequencial_titulo_pagar = t.sequencial_titulo_pagar\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        " WHERE v.sequencial_nota_entrada = :SEQUENCIAL_NOTA\n"
        "   AND nvl(t.situacao_aprovacao, ' ') <> 'C'\n"
        "   AND nvl(t.origem, ' ') not in ('A', 'T')\n"
        "UNION\n"
        "SELECT t.sequencial_titulo_pagar, t.sequencial_especie_titulo, nvl(e.Necessita_Aprovacao,0) Necessita_Aprovacao\n"
        "  FROM KORVA_FIN.TITULO_PAGAR t\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_TITULO e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        " WHERE t.sequencial_nota_entrada = :SEQUENCIAL_NOTA\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA v WHERE v.sequencial_nota_entrada = :SEQUENCIAL_NOTA)\n"
        "   AND nvl(t.situacao_aprovacao, ' ') <> 'C'\n"
        "   AND nvl(t.origem, ' ') not in ('A', 'T')",
        2,
        -1,
        "SELECT /*PRG #1754*/ COUNT(*) FROM KORVA_FIN.TITULO_PAGAR t\n"
        " WHERE t.sequencial_titulo_pagar IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)\n"
        "   AND t.situacao_aprovacao IN ('V','A')",
        "SELECT /*DB#376*/ h.tipo\n"
        "  FROM korva_fin.titulo_pagar t, korva_fin.especie_titulo e, korva_ger.tipo_alcada ta,\n"
        "       korva_ger.alcada a, korva_ger.alcada_hierarquia h, korva_rh.funcionario f\n"
        " WHERE e.sequencial_especie_titulo = t.sequencial_especie_titulo\n"
        "   AND ta.id_tipo_alcada = e.id_tipo_alcada\n"
        "   AND a.id_tipo_alcada = ta.id_tipo_alcada\n"
        "   AND h.id_alcada = a.id_alcada\n"
        "   AND f.codigo_funcionario = h.codigo_funcionario\n"
        "   AND f.username = USER\n"
        "   AND h.tipo IN ('V', 'A')\n"
        "   AND t.sequencial_titulo_pagar IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 10)",
        false};
    return p;
}

// Tells whether a return without physical reception shows weight differences that matter. It looks
// at the first bulletin alone, which must have reception 0 and weight loss 1, and needs a positive
// LIMITE_QUEBRA_PESO. If one condition is missing the result is false and the reception query is
// not run.
bool QuebraPesoExcedida(db::Session& s, double chave, const data::Query& parametros, const PerfilFechamentoNota& perfil) {
    const db::Params pChave{{"SEQUENCIAL_NOTA", chave}};
    const auto bo = s.query(perfil.boletim, pChave);
    // Null when the parameters are closed or empty or lack the column, which the test below treats
    // as no limit set.
    const data::Field* limite =
        parametros.Active() && !parametros.IsEmpty() ? parametros.FindField("LIMITE_QUEBRA_PESO") : nullptr;
    if (bo.empty() || bo.rows[0][0].asInt() != 0 || bo.rows[0][1].asInt() != 1 || !limite || limite->AsFloat() <= 0)
        return false;
    const auto diferencas = s.query(perfil.diferencaRecepcao, pChave);
    // A COUNT returns a row even when it is 0, so there the number decides; the other form returns
    // one row per difference, so an empty result means none.
    return perfil.recepcaoConta ? diferencas.rows[0][0].asInt() > 0 : !diferencas.empty();
}

// Any non-null value in the field marks the invoice as imported. The refusal leaves through
// ui::Abort(), so a normal return means the reopening may go on.
void RecusaImportadaApi(data::Query& nota) {
    if (nota.FieldByName("IMPORTACAO_ZARVENTO_API").IsNull()) return;
    ui::MessageDlg("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
                   "Manutenção Nota Entrada! ",
                   ui::mtError, {ui::mbOK});
    ui::Abort();
}

void RecusaGeradaAutomaticamente(data::Query& nota) {
    if (nota.FieldByName("ORIGEM").AsString() != "A") return;
    ui::MessageDlg("Essa Nota de Entrada foi gerada automaticamente pelo sistema e não poderá ser reaberta. Por favor Verifique.",
                   ui::mtWarning, {ui::mbOK});
    ui::Abort();
}

// Refuses to reopen a closed invoice whose return note has a status other than "C". With "C" the
// invoice is released by setting IMPORTADA to 0, left unsaved on the row. Without a return note,
// or with the invoice not in "F", nothing happens. Just the first row found is considered.
void VerificaNotaDevolucao(data::Query& nota, double chave, const PerfilFechamentoNota& perfil) {
    const auto devolucao = nota.Session().query(perfil.devolucao, {{perfil.parametroDevolucao, chave}});
    if (devolucao.empty()) return;
    const std::string situacao = devolucao.rows[0][0].asString();
    if (situacao != "C" && nota.FieldByName("SITUACAO").AsString() == "F") {
        ui::MessageDlg("Atenção! Não é possivel reabrir a Nota, pois a mesma esta vinculada a uma Nota de Devolução. \r\n"
                       "Por favor, verifique!",
                       ui::mtError, {ui::mbOK});
        ui::Abort();
    }
    if (situacao == "C") {
        if (!editando(nota)) nota.Edit();
        nota.FieldByName("IMPORTADA").SetAsInteger(0);
    }
}

// Puts the invoice's lots under key 80 and returns whether there are any; the lot updates depend
// on both. On false they must be skipped, because a profile without `limpaSemLotes` then leaves
// older entries under the key.
bool PreparaLotesDevolucao(db::Session& s, double chave, const PerfilFechamentoNota& perfil) {
    if (perfil.limpaSemLotes) shell::LimpaClausulaIn(80);
    const auto lotes = s.query(perfil.lotes, {{perfil.parametroLotes, chave}});
    if (lotes.empty()) return false;
    // The profile's flag decides whether the key is cleared before the search or once lots are
    // found; either way it is empty before the new ones go in.
    if (!perfil.limpaSemLotes) shell::LimpaClausulaIn(80);
    for (const auto& l : lotes.rows) shell::InsereClausulaIn(80, data::Variant(l[0].asDouble()));
    return true;
}

// Needs key 80 filled by a PreparaLotesDevolucao call that returned true, with the same profile.
void FinalizaLotesDevolucao(db::Session& s, const PerfilFechamentoNota& perfil) { s.execute(perfil.fimLotes); }

// Does the database side of a reopening: removes the item notes from the titles, then reopens the
// lots and the reception. `comLotes` is the result of PreparaLotesDevolucao, and `recepcao` must
// supply NOTA_ENTRADA and SERIE. It opens no transaction, so the caller's has to cover all the
// statements.
void EscritasReabertura(db::Session& s, double chave, bool comLotes, const db::Params& recepcao,
                        const PerfilFechamentoNota& perfil) {
    s.execute("BEGIN\n KORVA.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
              " KORVA_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO(:SEQUENCIAL_NOTA);\n"
              " KORVA.PKG_RPL.DISABLE_REPLICATION_MODE;\nEND;",
              {{"SEQUENCIAL_NOTA", chave}});
    if (comLotes) s.execute(perfil.reaberturaLotes);
    s.execute(perfil.recepcao, recepcao);
}

// Both profiles select two counts from DUAL, so there is one row to read: ICMS/IPI in column 0 and
// PIS/COFINS in column 1. A count above 0 means a closed period covers the entry date.
bool VerificaApuracaoFechada(db::Session& s, const PerfilFechamentoNota& perfil, const db::Params& parametros) {
    const auto c = s.query(perfil.apuracao, parametros);
    return RecusaApuracaoFechada(c.rows[0][0].asInt() > 0, c.rows[0][1].asInt() > 0);
}

// Decides without a message whether approved titles block the reopening. With parameters (0, 0),
// no title needing approval and one with status "V", it refuses. With (0, 1), a title that needs
// approval and one approved, it refuses if the user has no authority. A non-zero first parameter
// lets the reopening pass.
bool RecusaAprovacaoTitulos(data::Query& nota, double chave, const std::function<std::pair<int, int>()>& parametros,
                            const PerfilFechamentoNota& perfil) {
    const std::string origem = nota.FieldByName("ORIGEM").AsString();
    if (apoio::configuracaoInteira("APROVACAO_PAGAMENTO") != 1 || !(origem == "M" || origem == "D" || origem == "R"))
        return false;
    db::Session& s = nota.Session();
    // Called after the configuration and origin tests, so invoices outside the approval rule don't
    // cost the reading of parameters.
    const auto [aprovaFechamento, aprovacaoCriador] = parametros();
    // The titles under IN-list key 10, whether any needs approval and whether any is approved.
    shell::LimpaClausulaIn(10);
    // Each title found also goes into the IN list, since the queries for approval and authority
    // read the titles from there.
    const auto titulos = s.query(perfil.titulos, {{"SEQUENCIAL_NOTA", chave}});
    bool necessita = false, aprovado = false;
    for (const auto& t : titulos.rows) {
        shell::InsereClausulaIn(10, data::Variant(t[0].asDouble()));
        necessita = necessita || t[perfil.colunaNecessita].asInt() == 1;
        if (perfil.colunaSituacao >= 0) {
            const std::string situacao = t[perfil.colunaSituacao].asString();
            aprovado = aprovado || situacao == "V" || situacao == "A";
        }
    }
    // Nothing was inserted in this case, so the key is already empty and can be left without
    // another clearing.
    if (titulos.empty()) return false;
    // Has to run before the key is cleared at the end, otherwise it would count no titles.
    if (perfil.colunaSituacao < 0) aprovado = s.scalar(perfil.aprovados).asInt() > 0;
    // Refused when nothing may need approval but a title is approved, or when the creator may approve
    // a title that needs it but the user has no authority over the approved titles.
    bool recusa = false;
    if (aprovaFechamento == 0 && aprovacaoCriador == 0 && !necessita) {
        recusa = aprovado;
    } else if (aprovaFechamento == 0 && aprovacaoCriador == 1 && necessita && aprovado) {
        // Asked just in the case that depends on it, with the IN list still filled. A COUNT of 0
        // or an empty result, according to the profile, means the user has no authority.
        const auto alcada = s.query(perfil.alcada);
        recusa = perfil.alcadaConta ? alcada.rows[0][0].asInt() == 0 : alcada.empty();
    }
    shell::LimpaClausulaIn(10);
    return recusa;
}

// Same decision as RecusaAprovacaoTitulos plus the message; true means the caller must stop.
bool VerificaAprovacaoTitulos(data::Query& nota, double chave, const std::function<std::pair<int, int>()>& parametros,
                              const PerfilFechamentoNota& perfil) {
    if (!RecusaAprovacaoTitulos(nota, chave, parametros, perfil)) return false;
    AvisaTitulosAprovados();
    return true;
}

// Sets the invoice to open and removes the traces of a write-off, without saving. These are the
// same five fields GravacaoFechamento::Executa keeps, so when this runs inside its action a failed
// save can put them back.
void ReabreNota(data::Query& nota) {
    if (!editando(nota)) nota.Edit();
    nota.FieldByName("SITUACAO").SetAsString("A");
    nota.FieldByName("DESCRICAO_SITUACAO").SetAsString("Aberta");
    nota.FieldByName("USUARIO_BAIXA_DIVERGENCIA").Clear();
    nota.FieldByName("DATA_BAIXA_DIVERGENCIA").Clear();
    nota.FieldByName("JUSTIFICATIVA_BAIXA_DIVERGEN").Clear();
}

// The second text is loaded into the permission query, and the false flag makes the check use the
// user who logged in, not the text typed.
const PerfilBaixaDivergencias& PerfilBaixaNovo() {
    static const PerfilBaixaDivergencias p{
        "SELECT NVL(PERMITE_BAIXAR_DIVERGENCIA_NE, 0) FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA",
        "SELECT *\n"
        "  FROM KORVA_MAT.PARAMETRO_MATERIAIS_USUARIO_CP\n"
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND USUARIO = TRIM(UPPER(:USUARIO))",
        false};
    return p;
}

// The null keeps whatever SQL the caller's permission query already has, which must take
// CODIGO_EMPRESA and USUARIO. The flag makes the check use the name typed in the login form.
const PerfilBaixaDivergencias& PerfilBaixaPrimeiraGeracao() {
    static const PerfilBaixaDivergencias p{"SELECT PERMITE_BAIXAR_DIVERGENCIA_NE \n"
                                           "  FROM KORVA_MAT.PARAMETRO_MATERIAIS \n"
                                           " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA ",
                                           nullptr, true};
    return p;
}

// Writes off the invoice's divergences, in steps that can each stop the operation: stock control
// version, confirmation by an allowed user, then the warnings and the justification. No invoice
// field is changed here until the justification is given, so a refusal before that leaves the row
// as it was.
void BaixaDivergencias::Executa() const {
    data::Query& r = nota;
    db::Session& s = r.Session();
    auto F = [&r](const char* n) -> data::Field& { return r.FieldByName(n); };
    // 1.
    enviaWebHooks = "N";
    // 2.
    reabreDivergencias();
    // A missing setting, another version or an empty divergence list lets the write-off go on. The
    // value is cut to a whole number before the comparison, so 2.0 counts as 2.
    const data::Variant versao = shell::LerConfiguracao("VERSAO_CONTROLE_ESTOQUE");
    if (!divergencias.IsEmpty() && !versao.IsNull() && int(versao.AsFloat()) == 2) {
        ui::MessageDlg("Não é possível baixar divergências do tipo Recepção Física.", ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 3. A second user on the company's list confirms the write-off.
    const auto permite = s.query(perfil.sqlPermiteBaixar, {{"CODIGO_EMPRESA", F("CODIGO_EMPRESA").AsFloat()}});
    // No row, a null or a value other than 1 means the company does not ask for confirmation, and
    // the whole login step is skipped.
    if (!permite.empty() && !permite.rows[0][0].isNull() && permite.rows[0][0].asDouble() == 1) {
        bool liberado = false;
        try {
            ui::Freed<shell::forms::TF_Login_Confirmacao> login(ui::createForm<shell::forms::TF_Login_Confirmacao>(donoLogin));
            // The global pointer is set just while the form is shown and is cleared on the normal
            // path and in the handler, as the form is destroyed at the end of this block.
            shell::forms::F_Login_Confirmacao = login.get();
            login->ShowModal();
            shell::forms::F_Login_Confirmacao = nullptr;
            if (login->conectou) {
                // The text must be in place before the parameters are set, since they belong to
                // it.
                if (perfil.sqlUsuarioPermitido) permissao.SQL().SetText(perfil.sqlUsuarioPermitido);
                permissao.Close();
                permissao.ParamByName("CODIGO_EMPRESA").SetValue(F("CODIGO_EMPRESA").Value());
                permissao.ParamByName("USUARIO").SetValue(
                    data::Variant(perfil.usuarioDigitado ? login->Usuario->Text() : login->current_user));
                permissao.Open();
                liberado = !permissao.IsEmpty();
                permissao.Close();
                if (!liberado)
                    ui::MessageDlg("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique em Parâmetros de "
                                   "Materiais, aba Compras, sub-aba Usuários!",
                                   ui::mtWarning, {ui::mbOK});
            }
        } catch (const std::exception&) {
            // Any error during the login or the permission query counts as no permission, so a
            // failure can't let the write-off through.
            shell::forms::F_Login_Confirmacao = nullptr;
            liberado = false;
        }
        // Stands outside the try on purpose: inside it, the handler for std::exception could
        // swallow the abort. A cancelled login also ends here, without a message.
        if (!liberado) ui::Abort();
    }
    // 4-5.
    if (forma() != 0) {
        // With a form other than 0 the two callbacks take over, and the function returns without
        // asking for a justification or saving.
        advertencia();
        workflow();
        return;
    }
    // 6.
    advertenciaObrigatoria();
    std::string justificativa;
    // If the user gives no justification the fields stay unchanged, nothing is saved, and the code
    // goes on to the check of the situation below.
    if (PedeJustificativa(justificativa)) {
        // User and time come from the database in one query, so the record does not depend on the
        // workstation's clock.
        const auto agora = s.query("SELECT /*PRG #1754*/ user,\n       sysdate\n  FROM DUAL");
        if (!editando(r)) r.Edit();
        F("USUARIO_BAIXA_DIVERGENCIA").SetAsString(agora.rows[0][0].asString());
        F("DATA_BAIXA_DIVERGENCIA").SetAsDateTime(data::DateTime{agora.rows[0][1].asDouble()});
        F("JUSTIFICATIVA_BAIXA_DIVERGEN").SetAsString(justificativa);
        F("DESCRICAO_SITUACAO").SetAsString("FECHADA");
        F("SITUACAO").SetAsString("F");
        // Set before `grava`, so that the save already sees that web hooks are to be sent.
        enviaWebHooks = "S";
        tipoOperacao = "I";
        if (editando(r)) {
            grava();
            if (!editando(r)) r.Edit();
        }
    }
    const std::string situacao = F("SITUACAO").AsString();
    // After a write-off the situation is "F" and the screen is not activated. When the user gave
    // up and the invoice is still in "V", for example, it is activated again.
    if (situacao != "F" && situacao != "C" && situacao != "R") ativaTela(true);
}

}  // namespace invoices
