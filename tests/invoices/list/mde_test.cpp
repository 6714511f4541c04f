// Recipient manifest events: the history of a key from the list and from the inbox, and sending an
// event for the keys marked in the inbox.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Actions.h"
#include "tests/invoices/CenarioNotaEntrada.h"
#include "invoices/list/U_HistoricoManifesto.h"
#include "invoices/list/U_Notas_Destinadas_Mde.h"
#include "platform/sys/Clock.h"

using namespace invoices_teste;

namespace {

// Switches to the import tab the way a user would. Tests that read grd_ImportacaoXml or press
// b_mde start here, while those on the document list call c.abre() directly.
invoices::TF_Nota_Entrada_Novo* abreInbox(Cenario& c) {
    auto* f = c.abre();
    ui::user::tab(*f, "tsImportacaoXML");
    return f;
}

// The first row whose field holds the value, or 0.
int linhaCom(const ui::DBGrid& g, const std::string& campo, const std::string& valor) {
    // Values come back zero-based but grid rows count from one, so a match at index 0 returns row
    // 1. That keeps 0 free to mean "not found", and it must not be used as a row number.
    const auto v = valores(g, campo);
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == valor) return int(i) + 1;
    return 0;
}

// Counts the events of all keys, not of one. Tests compare it before and after an action to prove
// that nothing was sent, so rows a test inserts itself have to be allowed for in the comparison.
long long eventos(Cenario& c) { return c.s().scalar("SELECT COUNT(*) FROM KORVA_NFE.HISTORICO_MANIFESTO").asInt(); }

}  // namespace

TEST(InvoicesMde, ListRowsCarryTheHistoryButtonByImportOrConfirmation) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    auto& g = *f->grd_NotasEntrada;
    const int mde = coluna(g, "ULTIMO_EVENTO");
    EXPECT_EQ(g.Columns[std::size_t(mde)].ButtonHint, "Histórico de Manifesto");
    const auto importada = valores(g, "IMPORTADA_D"), confirmado = valores(g, "MDE");
    int com = 0, sem = 0;
    for (int r = 1; r <= g.RowCount(); ++r) {
        // Either condition is enough: an imported document has the button even without a
        // confirmation, and a confirmed one has it even if not imported. Row r reads index r - 1
        // in both vectors.
        const bool espera = importada[std::size_t(r - 1)] == "Sim" || confirmado[std::size_t(r - 1)] == "Sim/Confirmado";
        EXPECT_EQ(g.CellHasButton(r, mde), espera) << r;
        (espera ? com : sem)++;
    }
    // Both kinds of row must occur in the test data. If each row had the button, or none had, the
    // loop above would pass while checking only half of the rule.
    EXPECT_GT(com, 0);
    EXPECT_GT(sem, 0);
    const int semEvento = linhaCom(g, "MDE", "");
    ASSERT_GT(semEvento, 0);
    EXPECT_THROW(ui::user::cellButton(*f, "grd_NotasEntrada", semEvento, "ULTIMO_EVENTO"), ui::AgentFailure);
}

TEST(InvoicesMde, HistoryFromTheListSynchronisesByReloadingOnly) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = c.abre();
    auto& g = *f->grd_NotasEntrada;
    const int r = linhaCom(g, "MDE", "Sim/Confirmado");
    ASSERT_GT(r, 0);
    // Key and species are read from the dataset's current record, so the row has to be picked
    // before the two reads below.
    ui::user::pick(*f, "grd_NotasEntrada", r);
    const std::string chave = f->Q_Nota_Entrada.FieldByName("CHAVE_ACESSO_NFE").AsString();
    const std::string especie = f->Q_Nota_Entrada.FieldByName("ESPECIE").AsString();
    // Gives the key an older second event. Dated 30 days back, it sorts below the confirmation
    // already there, and its return text lets the test see the memo change between row 1 (empty)
    // and row 2.
    c.s().execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                  " USUARIO, WEBSERVICE_RETORNO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, '2', SYSDATE - 30,"
                  " 'KORVA', 'AUTORIZADA,135')",
                  {{"K", chave}});
    // Taken after the insert above, so that row is already in the baseline. Only the row written
    // while the dialog is open may add to it.
    const long long antes = eventos(c);
    // Proves that the handler ran. Its expectations live inside the lambda and would go unchecked
    // if the dialog never opened.
    bool viu = false;
    c.agente.expectForm("TF_HistoricoManifesto", [&](ui::Form& form) {
        auto& h = static_cast<invoices::TF_HistoricoManifesto&>(form);
        viu = true;
        EXPECT_EQ(h.Caption(), "Histórico de Manifestação do Destinatário");
        EXPECT_TRUE(h.B_Grava->Visible());
        EXPECT_FALSE(h.B_Novo->Visible());
        EXPECT_EQ(h.B_Grava->Caption(), "&Sincronizar");
        EXPECT_EQ(h.B_Grava->Hint, "Envia Ciencia da Operação para verificar situação da nota");
        EXPECT_EQ(h.chave, chave);
        EXPECT_EQ(h.sEspecie, especie);
        EXPECT_EQ(h.empresa, "1");
        EXPECT_EQ(h.lbRetorno->Caption(), "   Retorno Web Service");
        auto& hg = *h.grd_Historico;
        // A failed ASSERT leaves only this lambda, not the test. It stands before the pick of row
        // 2, which needs that row to exist.
        ASSERT_EQ(hg.RowCount(), 2);
        // Newest first, each event by its text; the memo follows the focused event.
        EXPECT_EQ(valores(hg, "DESCR_EVENTO"), (std::vector<std::string>{"Confirmação da Operação", "Ciência da Operação"}));
        EXPECT_EQ(h.mmRetorno->Text(), "");
        ui::user::pick(h, "grd_Historico", 2);
        EXPECT_EQ(h.mmRetorno->Text(), "AUTORIZADA,135");
        // Written behind the open dialog's back and under another user, so the grid can show it
        // only by reading the table again. With SYSDATE it becomes the newest event and must come
        // first after the reload, taking the grid from 2 rows to 3.
        c.s().execute("INSERT INTO KORVA_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO,"
                      " USUARIO) VALUES (KORVA_NFE.SQ_HISTORICO_MANIFESTO.NEXTVAL, :K, '3', SYSDATE, 'OUTRO')",
                      {{"K", chave}});
        ui::user::press(h, "B_Grava");
        EXPECT_EQ(h.ModalResult(), ui::mrNone);  // still open
        EXPECT_EQ(h.chave, chave);
        EXPECT_EQ(valores(hg, "DESCR_EVENTO").front(), "Desconhecimento");
        EXPECT_EQ(hg.RowCount(), 3);
        ui::user::press(h, "B_Sair");
    });
    // The expected form has to be registered before this click, because the click opens the dialog
    // and the handler closes it before the next line checks viu.
    ui::user::cellButton(*f, "grd_NotasEntrada", r, "ULTIMO_EVENTO");
    EXPECT_TRUE(viu);
    EXPECT_TRUE(c.agente.done());
    EXPECT_EQ(eventos(c), antes + 1);  // only the row the test wrote: synchronising sent nothing
    EXPECT_EQ(invoices::F_HistoricoManifesto, nullptr);
    // Turns each error the scenario collected into a test failure, so a message raised along the
    // way cannot pass unnoticed.
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

TEST(InvoicesMde, HistoryFromTheInboxHidesSynchronise) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    auto& g = *f->grd_ImportacaoXml;
    const int mde = coluna(g, "MDEDESCRICAO");
    EXPECT_EQ(g.Columns[std::size_t(mde)].Hint, "Clique aqui para visualizar os Detalhes da Manifestação");
    EXPECT_EQ(g.Columns[std::size_t(mde)].ButtonHint, "Histórico de Manifesto");
    const auto v = valores(g, "MDE");
    // The inbox has its own rule for the button: a state other than "Não" is enough, and the
    // import state plays no part as it does in the list.
    for (int r = 1; r <= g.RowCount(); ++r) EXPECT_EQ(g.CellHasButton(r, mde), v[std::size_t(r - 1)] != "Não") << r;
    const int nao = linhaCom(g, "MDE", "Não");
    ASSERT_GT(nao, 0);
    EXPECT_THROW(ui::user::cellButton(*f, "grd_ImportacaoXml", nao, "MDEDESCRICAO"), ui::AgentFailure);
    const int sim = linhaCom(g, "MDE", "Sim");
    ASSERT_GT(sim, 0);
    const std::string chave = g.CellText(sim, coluna(g, "CHAVE"));
    c.agente.expectForm("TF_HistoricoManifesto", [&](ui::Form& form) {
        auto& h = static_cast<invoices::TF_HistoricoManifesto&>(form);
        EXPECT_FALSE(h.B_Grava->Visible());
        EXPECT_EQ(h.chave, chave);
        // Opened from the inbox, the dialog gets no species, whereas the list hands over the row's
        // ESPECIE.
        EXPECT_EQ(h.sEspecie, "");
        EXPECT_EQ(valores(*h.grd_Historico, "CHAVE_ACESSO"), std::vector<std::string>{chave});
        EXPECT_EQ(valores(*h.grd_Historico, "DESCR_EVENTO"), std::vector<std::string>{"Ciência da Operação"});
        h.Close();
    });
    ui::user::cellButton(*f, "grd_ImportacaoXml", sim, "MDEDESCRICAO");
    EXPECT_TRUE(c.agente.done());
    for (auto& e : c.erros) ADD_FAILURE() << e;
}

namespace {


// The key of the first inbox row of that species and manifest state.
std::string chaveDa(invoices::TF_Nota_Entrada_Novo* f, const std::string& especie, const std::string& mde) {
    // Moves the query's own cursor: it stays on the record found, or at the end if there is none.
    // Besides species and manifest state, the document must be AUTORIZADA, so a row in another
    // situation is passed over even when it comes first.
    auto& q = f->Q_ImportaXML;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == especie && q.FieldByName("MDE").AsString() == mde &&
            q.FieldByName("SITUACAO").AsString() == "AUTORIZADA")
            return q.FieldByName("CHAVE").AsString();
    return "";
}

// Holds one history row as the tests compare it. Default-constructed, with empty texts and data 0,
// it stands for a key without events.
struct Evento {
    std::string evento, justificativa, retorno, usuario;
    double data = 0;
};
Evento ultimoEvento(Cenario& c, const std::string& chave) {
    // The highest id decides which event is last, not DATA_EVENTO, so two events within the same
    // second still come out in a fixed order.
    const auto r = c.s().query(
        "SELECT EVENTO, JUSTIFICATIVA, WEBSERVICE_RETORNO, USUARIO, DATA_EVENTO FROM KORVA_NFE.HISTORICO_MANIFESTO"
        " WHERE CHAVE_ACESSO = :K ORDER BY ID_HISTORICO_MANIFESTO DESC",
        {{"K", chave}});
    if (r.empty()) return {};
    const auto& l = r.rows[0];
    // The indexes follow the SELECT list and the values fill Evento in its declaration order, so a
    // column added or moved must change in all three places. A null justification becomes
    // "<nulo>", which lets a test tell "none stored" from an empty text.
    return {l[0].asString(), l[1].isNull() ? "<nulo>" : l[1].asString(), l[2].asString(), l[3].asString(), l[4].asDouble()};
}

std::vector<std::pair<std::string, ui::Color>> log(invoices::TF_Nota_Entrada_Novo* f) {
    std::vector<std::pair<std::string, ui::Color>> v;
    for (const auto& l : f->redtResultado->Lines()) v.emplace_back(l.text, l.color);
    return v;
}

// Text and colour must both match exactly, but the line may stand anywhere in the log. Tests that
// care about the position compare log(f).back() instead.
bool registrou(invoices::TF_Nota_Entrada_Novo* f, const std::string& texto, ui::Color cor) {
    const auto v = log(f);
    return std::find(v.begin(), v.end(), std::make_pair(texto, cor)) != v.end();
}

// Sends one event through the dialog: the item chosen, the justification typed, then "Envia".
void envia(Cenario& c, invoices::TF_Nota_Entrada_Novo* f, int item, const std::string& justificativa) {
    c.agente.expectForm("TF_Notas_Destinadas_Mde", [=](ui::Form& form) {
        auto& d = static_cast<invoices::TF_Notas_Destinadas_Mde&>(form);
        // A negative item leaves the dialog's preselected entry alone, which for an NF-e is
        // "Conhecimento da Operação". Other values are zero-based positions in the combo, not
        // event codes.
        if (item >= 0) ui::user::type(d, "ComboBox1", d.ComboBox1->Items[std::size_t(item)]);
        // Typed for whatever event is chosen, so a caller can also check that the text is dropped
        // where the event does not carry one.
        ui::user::type(d, "Memo2", justificativa);
        ui::user::press(d, "SpeedButton2");
    });
    ui::user::press(*f, "b_mde");
}

}  // namespace

TEST(InvoicesMde, NfeNeverOffersDesacordoAndCteOffersOnlyDesacordo) {
    // Three quarters into day 46100. The dialog must show that same day, and a date rounded to the
    // nearest day would give 46101.
    sys::ManualClock relogio(46100.75);
    sys::setClock(&relogio);
    // Puts the default clock back even when an ASSERT ends the test early; otherwise later tests
    // would hold a pointer to a destroyed local. Declared after relogio and before c, it runs once
    // the scenario is gone and while the manual clock still exists.
    struct Volta {
        ~Volta() { sys::setClock(nullptr); }
    } volta;
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string nfe = chaveDa(f, "NFE", "Não"), cte = chaveDa(f, "CTE", "Não");
    ASSERT_FALSE(nfe.empty());
    ASSERT_FALSE(cte.empty());
    const long long antes = eventos(c);
    marca(f, {nfe});
    c.agente.expectForm("TF_Notas_Destinadas_Mde", [&](ui::Form& form) {
        auto& d = static_cast<invoices::TF_Notas_Destinadas_Mde&>(form);
        EXPECT_EQ(d.Caption(), "Manifestação do Destinatário");
        EXPECT_EQ(d.SpeedButton2->Caption(), "Envia");
        EXPECT_EQ(d.Memo1->Lines(), std::vector<std::string>{nfe});
        // The order matters as well as the texts: envia chooses by position, so a reordered list
        // would make other tests send a different event.
        EXPECT_EQ(d.ComboBox1->Items, (std::vector<std::string>{"Conhecimento da Operação", "Confirmação da Operação",
                                                                 "Desconhecimento da Operação", "Operação não realizada"}));
        EXPECT_EQ(d.ComboBox1->Text(), "Conhecimento da Operação");
        EXPECT_TRUE(d.ComboBox1->Enabled());
        EXPECT_EQ(d.edFuso->Text(), "-03:00");
        ASSERT_TRUE(d.cxDataEvento->Date().has_value());
        EXPECT_EQ(std::floor(*d.cxDataEvento->Date()), 46100);  // the local clock's day
        ui::user::press(d, "SpeedButton1");
    });
    ui::user::press(*f, "b_mde");
    EXPECT_EQ(eventos(c), antes);  // cancelled: nothing sent
    EXPECT_EQ(invoices::F_Notas_Destinadas_Mde, nullptr);

    marca(f, {cte});
    c.agente.expectForm("TF_Notas_Destinadas_Mde", [&](ui::Form& form) {
        auto& d = static_cast<invoices::TF_Notas_Destinadas_Mde&>(form);
        EXPECT_EQ(d.ComboBox1->Text(), "Desacordo");
        EXPECT_FALSE(d.ComboBox1->Enabled());
        ui::user::type(d, "Memo2", "Serviço não contratado");
        ui::user::press(d, "SpeedButton2");
    });
    ui::user::press(*f, "b_mde");
    const Evento e = ultimoEvento(c, cte);
    // The same code "1" is stored for the Confirmação of an NF-e. What an event code means
    // therefore depends on the document's species.
    EXPECT_EQ(e.evento, "1");
    EXPECT_EQ(e.justificativa, "Serviço não contratado");  // a CT-e always sends the memo
    EXPECT_TRUE(registrou(f, "Operação executada com sucesso!", ui::clGreen));
    // rfind with position 0 finds the prefix only at the start of the line. An NF-e event logs a
    // "Chave: " line for its key, a CT-e event must not.
    for (const auto& l : log(f)) EXPECT_NE(l.first.rfind("Chave: ", 0), 0u) << l.first;
    EXPECT_TRUE(c.agente.done());
    for (auto& x : c.erros) ADD_FAILURE() << x;
}

TEST(InvoicesMde, EachNfeEventSendsItsTypeAndOnlyRefusalsTheirJustification) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    // An eighth of a day puts the server three hours off the local clock. An event stamped with
    // local time would miss the two-second tolerance checked below by far.
    c.s().setClockOffset(0.125);  // the event takes the server's clock
    const std::string chave = chaveDa(f, "NFE", "Não");
    ASSERT_FALSE(chave.empty());
    const std::string texto = "Mercadoria não recebida";
    struct Caso {
        int item;
        const char* tipo;
        bool justifica;
    };
    // Combo position and stored type differ: -1 keeps the default and sends "2", position 1 sends
    // "1", 2 sends "3" and 3 sends "4". The order counts too, since all four go to the same key
    // and the ciência comes before the conclusive events.
    for (const Caso k : {Caso{-1, "2", false}, Caso{1, "1", false}, Caso{2, "3", true}, Caso{3, "4", true}}) {
        SCOPED_TRACE(k.tipo);
        // Each conclusive event as the document's first: the authority takes no second one.
        if (k.item > 1)
            c.s().execute("DELETE FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :K AND EVENTO <> '2'",
                          {{"K", chave}});
        marca(f, {chave});
        envia(c, f, k.item, texto);
        const Evento e = ultimoEvento(c, chave);
        EXPECT_EQ(e.evento, k.tipo);
        // The same text is typed in all four rounds, so the null for types "2" and "1" shows that
        // the dialog's memo was left out on purpose and not merely empty.
        EXPECT_EQ(e.justificativa, k.justifica ? texto : "<nulo>");
        EXPECT_EQ(e.usuario, c.s().user());
        EXPECT_NEAR(e.data, c.s().now(), 2.0 / 86400);
        EXPECT_TRUE(registrou(f, "Chave: " + chave, ui::clBlack));
        EXPECT_TRUE(registrou(f, "Enviando MDe a Sefaz...", ui::clBlue));
        EXPECT_EQ(log(f).back(), std::make_pair(std::string("Operação executada com sucesso!"), ui::clGreen));
        EXPECT_FALSE(f->ProgressBar1->Visible());
    }
    EXPECT_TRUE(c.agente.done());
    for (auto& x : c.erros) ADD_FAILURE() << x;
}

TEST(InvoicesMde, SecondCienciaOfAKeyIsReportedAsAlreadyDone) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "NFE", "Não");
    marca(f, {chave});
    envia(c, f, -1, "");
    marca(f, {chave});
    envia(c, f, -1, "");
    // The refused repeat is stored as a row of its own, and that newer row is the one ultimoEvento
    // returns.
    EXPECT_NE(ultimoEvento(c, chave).retorno.find("Duplicidade de evento"), std::string::npos);
    EXPECT_TRUE(registrou(f, "Essa operação já foi executada!", ui::clGreen));
    // The first send did log this line. Its absence shows that the log starts afresh with each
    // send.
    EXPECT_FALSE(registrou(f, "Operação executada com sucesso!", ui::clGreen));
    // The inbox reads the event back at the next search.
    ui::user::press(*f, "btnLocaliza");
    auto& g = *f->grd_ImportacaoXml;
    const int r = linhaCom(g, "CHAVE", chave);
    ASSERT_GT(r, 0);
    EXPECT_EQ(g.CellText(r, coluna(g, "MDEDESCRICAO")), "Ciência da Operação");
    EXPECT_EQ(g.CellText(r, coluna(g, "MDE")), "Sim");
    EXPECT_TRUE(c.agente.done());
}

TEST(InvoicesMde, SelectionRefusalsGoToTheLogWithoutTheDialog) {
    Cenario c{ModoCabecalho::DoModulo};
    // 47 more addressed NF-e of today, so that 51 can be marked.
    for (int i = 0; i < 47; ++i) {
        // The pieces give 20 + 5 + 9 + 6 = 40 digits, and resize fills up to 44 with "1". Only the
        // nine-digit part varies with i, which keeps the 47 keys distinct.
        std::string chave = std::string("35240111222333000181") + "55001" + std::to_string(100000000 + i) + "000000";
        chave.resize(44, '1');
        c.s().execute("INSERT INTO KORVA_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, CHAVE, SITUACAO_NFE,"
                      " SERIE, NNF, TIPO_CONSULTA, XML_DOWNLOAD, XML_EXPORTADO, ARQUIVO_XML_INVALIDO,"
                      " CIENCIAOPERACAO_CONFIRMADA, IGNORAR_IMPORTACAO, DHEMI)"
                      " VALUES (KORVA_FIS.SQ_MDE_CONSULTARETORNO.NEXTVAL, 1, :K, 'AUTORIZADA', '1', :N, 'NFE', 'N', 'N',"
                      " 'N', 'N', 0, TRUNC(SYSDATE) + 0.25)",
                      {{"K", chave}, {"N", 60000 + i}});
    }
    // Opened only after the inserts, so that the inbox's first load already includes the new rows.
    auto* f = abreInbox(c);
    const long long antes = eventos(c);

    marca(f, {});
    ui::user::press(*f, "b_mde");
    EXPECT_EQ(log(f).back(), std::make_pair(std::string("Nenhuma nota foi selecionada para Manifestar!"), ui::clRed));

    std::vector<std::string> nfe;
    for (auto& q = f->Q_ImportaXML; !q.Eof(); q.Next())
        if (q.FieldByName("ESPECIE").AsString() == "NFE") nfe.push_back(q.FieldByName("CHAVE").AsString());
    // 47 inserted here plus 4 from the scenario, one more than the 50 allowed. If the scenario's
    // number of NF-e changes, the loop count above has to change with it.
    ASSERT_EQ(nfe.size(), 51u);
    marca(f, nfe);
    ui::user::press(*f, "b_mde");
    // Compares the whole log, so the red line of the previous attempt must be gone as well.
    EXPECT_EQ(log(f), (std::vector<std::pair<std::string, ui::Color>>{
                          {"Selecione no mímino 1 chave e no máximo 50 chaves.", ui::clRed}}));
    EXPECT_EQ(invoices::F_Notas_Destinadas_Mde, nullptr);

    // A missing document-server parameter stops before the dialog.
    c.s().execute("UPDATE KORVA_NFE.PARAMETROS SET XML_PORTA = NULL");
    // A single key is within the limits, which leaves the missing port as the only reason to stop.
    marca(f, {nfe[0]});
    ui::user::press(*f, "b_mde");
    // This refusal is reported as an error and in the log, so the test expects exactly one entry
    // instead of failing on each as others do.
    EXPECT_EQ(c.erros.size(), 1u) << testing::PrintToString(c.erros);
    EXPECT_TRUE(registrou(f, "Atenção! Porta não configurada!", ui::clRed));
    EXPECT_EQ(eventos(c), antes);
    EXPECT_TRUE(c.agente.done());
}

// A conclusive event registered, then another the authority refuses: the inbox and its export keep the
// registered one as the document's state; the history lists both, the refused one said so, each with
// the justification it was sent with.
TEST(InvoicesMde, ARefusedEventStaysInTheHistoryAndTheInboxShowsTheLatestRegisteredOne) {
    Cenario c{ModoCabecalho::DoModulo};
    auto* f = abreInbox(c);
    const std::string chave = chaveDa(f, "NFE", "Não");
    marca(f, {chave});
    envia(c, f, 1, "");
    marca(f, {chave});
    envia(c, f, 2, "Mercadoria nunca encomendada pela empresa");
    // The second event meets a Confirmação already registered and is refused, yet its row is kept
    // with the refusal text. The ASSERT secures this, as the checks below mean nothing if the
    // event was accepted.
    ASSERT_EQ(ultimoEvento(c, chave).retorno.rfind("REJEITADA", 0), 0u) << ultimoEvento(c, chave).retorno;
    ui::user::press(*f, "btnLocaliza");
    auto& g = *f->grd_ImportacaoXml;
    const int r = linhaCom(g, "CHAVE", chave);
    ASSERT_GT(r, 0);
    // The newest row is the refused Desconhecimento, so the inbox has to skip it and show the
    // older registered event.
    EXPECT_EQ(g.CellText(r, coluna(g, "MDEDESCRICAO")), "Confirmação da Operação");
    EXPECT_EQ(g.CellText(r, coluna(g, "MDE")), "Sim/Confirmado");
    bool viu = false;
    c.agente.expectForm("TF_HistoricoManifesto", [&](ui::Form& form) {
        auto& h = static_cast<invoices::TF_HistoricoManifesto&>(form);
        viu = true;
        EXPECT_EQ(valores(*h.grd_Historico, "DESCR_EVENTO"),
                  (std::vector<std::string>{"Desconhecimento (rejeitado)", "Confirmação da Operação"}));
        // Same order as the descriptions above: the refused event keeps its text, and the
        // Confirmação, sent without one, shows as empty.
        EXPECT_EQ(valores(*h.grd_Historico, "JUSTIFICATIVA"),
                  (std::vector<std::string>{"Mercadoria nunca encomendada pela empresa", ""}));
        ui::user::press(h, "B_Sair");
    });
    ui::user::pick(*f, "grd_ImportacaoXml", r);
    ui::user::cellButton(*f, "grd_ImportacaoXml", r, "MDEDESCRICAO");
    EXPECT_TRUE(viu);
    EXPECT_TRUE(c.agente.done()) << testing::PrintToString(c.agente.failures());
}
