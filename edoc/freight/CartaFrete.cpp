// The freight letters of the selected CT-e: first prints and reprints, the rough-copy mode, the log
// of every real emission, the notices that depend on the letter's CIOT and the issuer's header that
// a carrier may have removed.
#include <cmath>
#include <string>

#include "edoc/freight/MontagemFrete.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/data/DbValues.h"
#include "platform/data/FormatFloat.h"
#include "platform/db/Session.h"
#include "platform/print/DataSetSource.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::manager {

using freight::numero;
using freight::texto;

namespace {

db::Session& banco() { return db::database("Data_Base"); }

// The letter number as the reprint question shows it ("#0").
std::string numeroCarta(const data::DataSet& q) {
    // Leading zeros are dropped for the message: "000123" becomes "123" and "000" becomes "0". A
    // null or empty number stays empty, which the npos branch keeps apart from a number made of
    // zeros.
    const std::string t = texto(q, "NUMERO_CARTA_FRETE");
    std::size_t i = t.find_first_not_of('0');
    return i == std::string::npos ? (t.empty() ? "" : "0") : t.substr(i);
}

// Shows or hides the "Sem Valor" mark of the three copies. The report object outlives a print and
// keeps the flag as last set, so each path that sends the letter sets it first.
void semValor(print::Report& r, bool mostrar) {
    for (const char* nome : {"pplblSemValor1", "pplblSemValor2", "pplblSemValor3"})
        if (print::Element* e = r.Find(nome)) e->visible = mostrar;
}

// The question of a reprint, with its rough-copy box; true on Yes. `rascunho` keeps the box.
bool perguntaReimpressao(ui::Component* dono, const std::string& numeros, bool& rascunho) {
    ui::Freed<ui::Form> caixa(ui::createForm<ui::Form>(dono, std::string("TMessageForm")));
    caixa->SetName("MessageFormReimpressaoCartaFrete");
    caixa->SetCaption("Reimpressão de Carta frete");
    caixa->Height = 150;
    auto* mensagem = ui::make<ui::Label>(caixa.get(), "Message", caixa.get());
    mensagem->SetCaption("Carta Frete  Nº [" + numeros + "] já impressa." + "\r\n" + "Deseja reimprimir?");
    auto* modo = ui::make<ui::CheckBox>(caixa.get(), "ModoRascunho", caixa.get());
    modo->SetCaption("Modo Rascunho.");
    modo->Width = 300;
    modo->Left = 8;
    modo->Top = 100;
    modo->SetChecked(true);
    auto* sim = ui::make<ui::Button>(caixa.get(), "Yes", caixa.get());
    sim->SetCaption("&Sim");
    // ShowModal returns the ModalResult of the button pressed, so leaving the box in another way
    // than by Yes counts as No.
    sim->ModalResult = ui::mrYes;
    auto* nao = ui::make<ui::Button>(caixa.get(), "No", caixa.get());
    nao->SetCaption("&Não");
    nao->ModalResult = ui::mrNo;
    const bool confirmou = caixa->ShowModal() == ui::mrYes;
    // The check box is a child of the form, so its state is copied out while `caixa` still holds
    // it.
    rascunho = modo->Checked();
    return confirmou;
}

}  // namespace

// Needs btnComprovante and Panel1 to exist already. The two log handlers must be wired before
// registrarEmissaoCartaFrete runs, because it leaves the user, the date and the sending of the row
// to them. Both receipt buttons share one handler.
void TF_eDoc::LigaEventosFrete() {
    freight::montarConsultasFrete(*this);
    freight::montarRelatoriosFrete(*this);
    qryImpressaocartaFrete.AfterInsert = [this](data::DataSet& ds) { qryImpressaocartaFreteAfterInsert(ds); };
    qryImpressaocartaFrete.AfterPost = [this](data::DataSet& ds) { qryImpressaocartaFreteAfterPost(ds); };
    btnComprovante->OnClick = [this](ui::Component* s) { btnComprovanteClick(s); };
    btnComprovantePy = ui::make<ui::Button>(this, "btnComprovantePy", Panel1);
    btnComprovantePy->SetCaption("Comprovante");
    btnComprovantePy->SetVisible(false);
    btnComprovantePy->OnClick = [this](ui::Component* s) { btnComprovanteClick(s); };
}

// Sorts the letters of the selected CT-e into clause list 5 (emission already logged) or 6 (none
// yet), then sends up to two reports, first prints before reprints. Both lists are cleared first
// so that letters of an earlier run do not come along.
void TF_eDoc::imprimeCartaFrete(bool p_imprimir) {
    shell::LimpaClausulaIn(5);
    shell::LimpaClausulaIn(6);
    habilitaBotoes(false);
    // The destructor covers the early return, the normal end and an exception alike: the buttons
    // come back and the report keeps no pointer to a local data source.
    struct Religa {
        TF_eDoc& f;
        ~Religa() {
            f.Q_CartaFreteAtual = nullptr;
            f.ppCartaFrete->data = nullptr;
            f.habilitaBotoes(true);
        }
    } religa{*this};

    data::Query& q = selecionarCTe();
    if (q.IsEmpty()) {
        ui::MessageDlg("Nenhum Documento Selecionado para ser Impresso!", ui::mtWarning, {ui::mbOK});
        return;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        // The situation counts just when FORMA_EMISSAO is 1. With another value, or with null,
        // which numero reads as 0, the letters are taken whatever the situation. A refused CT-e is
        // reported and skipped, and the rest of the selection goes on.
        if (texto(q, "SITUACAO") != "A" && numero(q, "FORMA_EMISSAO") == 1) {
            const double n = numero(q, "NUMERO_DOCUMENTO");
            ui::MessageDlg("O CT-e " + data::FormatFloat("0", n) + " Não esta com situação Autorizada! Por favor Verifique.",
                           ui::mtWarning, {ui::mbOK});
            continue;
        }
        // A letter was printed when its emission was logged.
        const db::ResultSet cartas = banco().query(
            "SELECT F.SEQUENCIAL_CARTA_FRETE, (SELECT COUNT(*) FROM KORVA_FIS.CTE_CARTA_FRETE_EMISSAO E"
            " WHERE E.ID_CTE_CARTA_FRETE = F.SEQUENCIAL_CARTA_FRETE) IMPRESSA"
            " FROM KORVA_FIS.CTE_CARTA_FRETE F WHERE F.ID_CTE = :ID_CTE",
            {{"ID_CTE", data::ToDbValue(q.FieldByName("ID_CTE").Value())}});
        // A CT-e may have several letters, and they are sorted one by one: IMPRESSA 2 goes to list
        // 5, IMPRESSA 0 to list 6.
        for (std::size_t i = 0; i < cartas.rows.size(); ++i)
            shell::InsereClausulaIn(cartas.at(i, "IMPRESSA").asInt() > 0 ? 5 : 6,
                                    data::Variant(cartas.at(i, "SEQUENCIAL_CARTA_FRETE").asDouble()));
    }

    for (data::Query* c : {&Q_CartaFrete, &Q_CartaFreteImpressa}) {
        c->Close();
        c->Open();
    }
    if (!Q_CartaFrete.IsEmpty()) {
        // The emission is logged before the report goes out, for a preview as well as for the
        // printer, so the next run finds these letters in the log and treats them as reprints.
        for (Q_CartaFrete.First(); !Q_CartaFrete.Eof(); Q_CartaFrete.Next())
            registrarEmissaoCartaFrete(numero(Q_CartaFrete, "SEQUENCIAL_CARTA_FRETE"));
        print::DataSetSource fonte(Q_CartaFrete);
        ppCartaFrete->data = &fonte;
        // The detail band reads its letter through this pointer and not through the report's data,
        // so both must refer to the same query.
        Q_CartaFreteAtual = &Q_CartaFrete;
        semValor(*ppCartaFrete, false);
        freight::enviaRelatorio(*this, *ppCartaFrete, p_imprimir);
        ppCartaFrete->data = nullptr;
    }
    if (!Q_CartaFreteImpressa.IsEmpty()) reimprimirCartaFrete(p_imprimir);
}

// A user without a row in PARAMETROS_USUARIO_2VIA gets copies marked "Sem Valor", with no question
// and no log entry. The others are asked, and No ends the reprint before anything is logged or
// sent.
void TF_eDoc::reimprimirCartaFrete(bool Imprimir) {
    const db::ResultSet permitido = banco().query(
        "SELECT COUNT(*) N FROM KORVA_FIS.PARAMETROS_USUARIO_2VIA WHERE USUARIO = TRIM(USER)");
    if (permitido.at(0, "N").asInt() == 0) {
        semValor(*ppCartaFrete, true);
    } else {
        std::string numeros;
        for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next())
            numeros += (numeros.empty() ? "" : ", ") + numeroCarta(Q_CartaFreteImpressa);
        bool rascunho = true;
        if (!perguntaReimpressao(this, numeros, rascunho)) return;
        semValor(*ppCartaFrete, rascunho);
        // A reprint without the mark is a real emission and is logged letter by letter; a rough
        // copy leaves the log as it was.
        if (!rascunho)
            for (Q_CartaFreteImpressa.First(); !Q_CartaFreteImpressa.Eof(); Q_CartaFreteImpressa.Next())
                registrarEmissaoCartaFrete(numero(Q_CartaFreteImpressa, "SEQUENCIAL_CARTA_FRETE"));
    }
    print::DataSetSource fonte(Q_CartaFreteImpressa);
    ppCartaFrete->data = &fonte;
    Q_CartaFreteAtual = &Q_CartaFreteImpressa;
    // `solta` is declared after `fonte` and so destroyed before it: the report lets go of the
    // source while it still exists, on an exception too.
    struct Solta {
        TF_eDoc& f;
        ~Solta() {
            f.ppCartaFrete->data = nullptr;
            f.Q_CartaFreteAtual = nullptr;
        }
    } solta{*this};
    freight::enviaRelatorio(*this, *ppCartaFrete, Imprimir);
}

// The log query is opened once, with the first letter's number, and then stays open for further
// appends. Append fires AfterInsert, which fills the user and date; Post fires AfterPost, which
// applies the row.
void TF_eDoc::registrarEmissaoCartaFrete(double SequencialCartaFrete) {
    if (!qryImpressaocartaFrete.Active()) {
        qryImpressaocartaFrete.ParamByName("ID_CTE_CARTA_FRETE").SetValue(data::Variant(SequencialCartaFrete));
        qryImpressaocartaFrete.Open();
    }
    qryImpressaocartaFrete.Append();
    qryImpressaocartaFrete.FieldByName("ID_CTE_CARTA_FRETE_EMISSAO")
        .SetAsFloat(shell::ProximoSequencial("KORVA_FIS.SQ_CTE_CARTA_FRETE_EMISSAO"));
    qryImpressaocartaFrete.FieldByName("ID_CTE_CARTA_FRETE").SetAsFloat(SequencialCartaFrete);
    qryImpressaocartaFrete.Post();
}

void TF_eDoc::qryImpressaocartaFreteAfterInsert(data::DataSet& ds) {
    ds.FieldByName("USUARIO").SetAsString(shell::UsuarioBanco());
    ds.FieldByName("DATA").SetAsDateTime(data::DateTime{shell::DataHoraServidor()});
}

void TF_eDoc::qryImpressaocartaFreteAfterPost(data::DataSet& ds) {
    ds.ApplyUpdates();
    ds.CommitUpdates();
}

// The elements are shared by the letters of a print, so both branches set the same five texts; one
// left out would keep the previous letter's wording. The Find results are used unchecked, so these
// names must exist in the layout.
void TF_eDoc::ppCartaFreteBeforePrint(data::DataSet& carta) {
    const std::string ciot = texto(carta, "REGISTRO_CIOT");
    auto memo = [this](const char* nome, const std::string& a, const std::string& b, const std::string& c) {
        ppCartaFrete->Find(nome)->text = a + "\n" + b + "\n" + c;
    };
    if (!ciot.empty()) {
        for (const char* nome : {"ppMemo3", "ppMemo1", "ppMemo2"})
            memo(nome, "A T E N Ç Ã O", "NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS", "REGISTRO NO CIOT: " + ciot);
        ppCartaFrete->Find("pplblcontrato")->text = "CONTRATO DE TRANSPORTES";
        ppCartaFrete->Find("ppLabel278")->text = "RODOVIÁRIO DE BENS";
    } else {
        memo("ppMemo3", "A T E N Ç Ã O", "VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS", "EM ATÉ 10 DIAS DA EMISSÃO");
        memo("ppMemo1", "A T E N Ç Ã O", "NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,", "PLACA E DADOS DO MOTORISTA");
        ppCartaFrete->Find("ppMemo2")->text = "A T E N Ç Ã O\nNÃO VALE PARA RECEBIMENTO DE FRETE";
        ppCartaFrete->Find("pplblcontrato")->text = "CARTA FRETE";
        ppCartaFrete->Find("ppLabel278")->text = "";
    }
    verificarCabecalhoCartaFrete(carta);
}

void TF_eDoc::verificarCabecalhoCartaFrete(data::DataSet& carta) {
    // The carrier of the letter being printed, so that each letter of a mixed selection follows its
    // own carrier.
    const db::ResultSet r = banco().query(
        "SELECT RETIRAR_CABECALHO_CARTA_FRETE FROM KORVA_VEN.PARAMETROS"
        " WHERE SEQUENCIAL_TRANSPORTADORA = :EMITENTE AND RETIRAR_CABECALHO_CARTA_FRETE = 1",
        {{"EMITENTE", data::ToDbValue(carta.FieldByName("EMITENTE_ID_ENTIDADE").Value())}});
    // No row means the carrier keeps its header. The test for rows comes first because at(0) needs
    // one.
    if (!r.rows.empty() && r.at(0, "RETIRAR_CABECALHO_CARTA_FRETE").asInt() == 1) exibirCabecalhoCartaFrete(carta);
}

// Reached just for carriers that remove the header: a letter with a CIOT keeps it, one without
// loses it, and the title goes in both cases. Nothing is restored here; the detail band does that
// before the next letter.
void TF_eDoc::exibirCabecalhoCartaFrete(data::DataSet& carta) {
    const bool comCiot = !texto(carta, "REGISTRO_CIOT").empty();
    for (const std::string& nome : freight::cabecalhoCartaFrete())
        if (print::Element* e = ppCartaFrete->Find(nome)) e->visible = comCiot;
    ppCartaFrete->Find("pplblcontrato")->visible = false;
}

}  // namespace edoc::manager
