/*
 * Turns an exception into what the person sees. Translate looks for the accounting marker in the
 * raw message: without it, the text goes through the database's translation function and is shown
 * in this form; with it, the inconsistency list opens instead. The technical text waits in
 * sMensagemTecnica until the context menu copies it together with the displayed one.
 */
#include "module/U_Erro.h"

#include "edoc/server/DocServerClient.h"
#include "module/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/data/Query.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/Application.h"
#include "shell/TextosErro.h"

namespace module {

TF_Erro* F_Erro = nullptr;

namespace {

void executa(const std::string& bloco) {
    data::Query q;
    q.SQL().Add(bloco);
    q.ExecSQL();
}

}  // namespace

TF_Erro::TF_Erro(ui::Component* owner) : ui::Form(owner, "TF_Erro") {
    SetName("F_Erro");
    SetCaption("Mensagem");
    Width = 479;
    Height = 208;
    Color_ = ui::clWhite;
    Image1 = ui::make<ui::Image>(this, "Image1", this);
    Image1->Width = 479;
    Image1->Height = 208;
    Image1->Stretch = true;
    Image2 = ui::make<ui::Image>(this, "Image2", this);
    Memo1 = ui::make<ui::Memo>(this, "Memo1", this);
    Memo1->ReadOnly = true;
    Memo1->Font_.color = ui::clNavy;
    Memo1->TabStop = true;
    SpeedButton1 = ui::make<ui::SpeedButton>(this, "SpeedButton1", this);
    SpeedButton1->SetCaption("&OK");
    SpeedButton1->OnClick = [this](ui::Component* s) { SpeedButton1Click(s); };
    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->AddItem(this, "Copiarinformaestcnicas1", "Copiar informações técnicas", "",
                                                  [this](ui::Component* s) { Copiarinformaestcnicas1Click(s); });
    // Shares the OK button's handler, so both end the form with the same modal result.
    Fechar1 = PopupMenu1->AddItem(this, "Fechar1", "Fechar", "Enter", [this](ui::Component* s) { SpeedButton1Click(s); });
    Memo1->PopupMenu = PopupMenu1;
}

void TF_Erro::Translate(ui::Component*, const std::exception& E) {
    const std::string mensagem = E.what();
    // The search uses the raw text, before TextoErro can reword it, and accepts the marker at any
    // position.
    if (mensagem.find(MarcaContabilizacaoOnline) == std::string::npos) {
        // The platform's English texts (the XML reader's, the binding's, a conversion's) are shown in
        // Portuguese; the technical information keeps them as raised.
        const std::string exibida = shell::TextoErro(E);
        // An unreachable or silent document server: the person reads the address, the clipboard takes
        // the library's text too.
        const auto* falha = dynamic_cast<const edoc::server::DetalheTecnico*>(&E);
        // The technical text starts with the raw message; the extra detail follows on a new line
        // only for exceptions that also derive from DetalheTecnico.
        mostraTraducao(exibida, falha ? mensagem + "\r\n" + falha->detalheTecnico() : mensagem);
    } else {
        processaContabilizacao();
    }
}

void TF_Erro::mostraTraducao(const std::string& mensagem, const std::string& tecnica) {
    // Stored before the query runs, so the raw text is kept even if the translation call throws.
    sMensagemTecnica = tecnica;
    {
        // The inner scope destroys the query before ShowModal, so it is not held while the person
        // reads.
        data::Query q("Q_Mensagem");
        q.SQL().Add("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
        q.ParamByName("1").SetAsString(mensagem);
        q.Open();
        Memo1->SetText(q.FieldByName("mensagem").AsString());
    }
    SetActiveControl(Memo1);
    ShowModal();
}

void TF_Erro::processaContabilizacao() {
    executa(std::string("BEGIN") + "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
    // Clears the global before freeing, so code running during Free cannot reach the dying form
    // through it. The null test covers a creation that threw before the assignment.
    auto libera = [] {
        auto* f = F_ProcessarContabilizacaoInconsistencia;
        F_ProcessarContabilizacaoInconsistencia = nullptr;
        if (f) f->Free();
    };
    // Has to wait until the list is closed, as it empties the table the list selects from.
    auto zera = [] {
        executa(std::string("BEGIN") + "  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
                "  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
    };
    // A failure while creating, opening or showing the list goes through the same two cleanup
    // steps before it is rethrown.
    try {
        F_ProcessarContabilizacaoInconsistencia =
            ui::createForm<TF_ProcessarContabilizacaoInconsistencia>(&ui::application());
        auto& q = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia;
        q.Close();
        q.Open();
        // With no rows the form is never shown, yet it is still freed and the cleanup still runs.
        if (q.RecordCount() > 0) F_ProcessarContabilizacaoInconsistencia->ShowModal();
    } catch (...) {
        libera();
        zera();
        throw;
    }
    libera();
    zera();
}

void TF_Erro::SpeedButton1Click(ui::Component*) {
    // Setting the modal result is what lets ShowModal return in mostraTraducao.
    SetModalResult(ui::mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click(ui::Component*) {
    sys::clipboard().setText("****** Mensagem Exibida ******\r\n" + Memo1->Text() + "\r\n\r\n" +
                             "****** Mensagem Técnica ******\r\n" + sMensagemTecnica + "\r\n");
}

}  // namespace module
