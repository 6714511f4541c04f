/*
 * Turns each kind of dialog request into the markup of one dialog element, returned as a string. A
 * builder opens the element with the shared head, appends its own body and must close what the
 * head left open. The message closes itself after its own buttons, while the input, file and
 * printer dialogs end with the shared OK and Cancelar footer. Nothing is kept between calls.
 */
#include "platform/web/Html.h"
#include "platform/web/PageRender.h"

namespace web {

namespace {

std::string kindClass(ui::DialogKind k) {
    switch (k) {
        case ui::mtWarning: return "aviso";
        case ui::mtError: return "erro";
        case ui::mtInformation: return "informacao";
        case ui::mtConfirmation: return "confirmacao";
        // A custom message leaves the switch here and takes the neutral class after it, as a value
        // outside the enumeration would.
        case ui::mtCustom: break;
    }
    return "outro";
}

// Leaves the dialog element open, so a caller has to close it. The title is escaped here and must
// be passed raw.
std::string head(const std::string& dialog, const std::string& cls, const std::string& title) {
    return "<dialog" + attr("class", "dialogo " + cls) + attr("data-dialogo", dialog) +
           "><header class=\"barra-titulo\"><span class=\"titulo\">" + escaped(title) + "</span></header>";
}

// OK takes the answer field of the dialog; Cancelar leaves it.
std::string answerButtons() {
    return "<footer><button type=\"button\" class=\"botao\" data-acao=\"answer\" data-campo>OK</button>"
           "<button type=\"button\" class=\"botao\" data-acao=\"cancel\">Cancelar</button></footer></dialog>";
}

}  // namespace

std::string messageHtml(const ui::MessageRequest& r) {
    std::string out = head("mensagem", kindClass(r.kind), r.caption.empty() ? ui::kindName(r.kind) : r.caption);
    out += "<div class=\"texto\">" + escaped(ui::plainLines(r.text)) + "</div><footer>";
    // A button's name is both its label and the value it answers with, so the two cannot drift
    // apart.
    for (int b : r.buttons)
        out += "<button type=\"button\" class=\"botao\"" + attr("data-acao", "answer") + attr("data-valor", ui::buttonName(b)) +
               (b == r.defaultButton ? " autofocus" : "") + ">" + escaped(ui::buttonName(b)) + "</button>";
    return out + "</footer></dialog>";
}

std::string inputHtml(const ui::InputRequest& r) {
    // A password request's starting value is left out, so it does not appear in the page's source.
    return head("entrada", "entrada", r.caption) + "<label class=\"pergunta\"><span>" + escaped(r.prompt) + "</span><input" +
           attr("class", "resposta") + attr("type", r.password ? "password" : "text") +
           attr("value", r.password ? "" : r.value) + " autocomplete=\"off\"></label>" + answerButtons();
}

std::string fileHtml(const ui::FileRequest& r) {
    const char* kind = r.kind == ui::FileDialogKind::Open ? "Abrir" : r.kind == ui::FileDialogKind::Save ? "Salvar" : "Pasta";
    std::string out = head("arquivo", "arquivo", r.title.empty() ? kind : r.title);
    if (!r.filter.empty()) out += "<div class=\"filtro\">Filtro: " + escaped(r.filter) + "</div>";
    std::string path = r.fileName;
    // The folder is joined only to a name without a slash: "/tmp" and "a.txt" give "/tmp/a.txt",
    // while "b/a.txt" stays as it is.
    if (!r.initialDir.empty() && path.find('/') == std::string::npos)
        path = r.initialDir + (r.initialDir.back() == '/' ? "" : "/") + path;
    out += "<label class=\"pergunta\"><span>" + std::string(r.kind == ui::FileDialogKind::Folder ? "Pasta" : "Arquivo") +
           "</span><input" + attr("class", "resposta") + attr("type", "text") + attr("value", path) + "></label>";
    return out + answerButtons();
}

std::string printerHtml(const ui::PrinterRequest& r) {
    std::string out = head("impressora", "impressora", "Impressora") + "<label class=\"pergunta\"><span>Impressora</span><select" +
                      attr("class", "resposta") + ">";
    for (const std::string& p : r.printers)
        out += "<option" + attr("value", p) + (p == r.current ? " selected" : "") + ">" + escaped(p) + "</option>";
    return out + "</select></label>" + answerButtons();
}

}  // namespace web
