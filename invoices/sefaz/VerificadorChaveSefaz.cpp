/*
 * Checks a typed access key against the web service and shows the outcome on the header's panel.
 * consultaSituacaoSefaz asks for the key; an empty answer leads to sincronizaSefaz, which posts to
 * the document server and, for some reply codes, runs the query again. Sincronizado on the panel
 * ends that mutual recursion, since an empty answer with it set stops at a message. ErroChave
 * carries the verdict out to the header, and the panel's timer is stopped while either method
 * works.
 */
#include "invoices/sefaz/VerificadorChaveSefaz.h"

#include <cmath>
#include <optional>

#include "platform/data/FormatSettings.h"
#include "platform/data/Query.h"
#include "platform/net/HttpClient.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Timer.h"

namespace invoices::sefaz {

namespace {

std::string aparado(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// The search resumes after the inserted text, so a replacement that contains de is not replaced
// again: doubling a quote ends after one pass. An empty de would match at every position, so the
// text comes back unchanged.
std::string troca(std::string s, const std::string& de, const std::string& para) {
    if (de.empty()) return s;
    for (std::size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size())) s.replace(i, de.size(), para);
    return s;
}

std::string dataTexto(double serial) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{std::floor(serial)}); }

// Starts the timer again however the scope ends.
struct ReligaTimer {
    explicit ReligaTimer(ui::Timer& timer) : t(timer) {}
    ui::Timer& t;
    ~ReligaTimer() { t.SetEnabled(true); }
};

}  // namespace

// The two trailing flags are chaveSoDigitos and religaTimerSempre, by position: this header also
// lets keys with other characters through, and restarts the timer on every exit. After 656 the
// service is not asked again.
RegrasChave RegrasChave::CabecalhoNovo() {
    return {{{"138", "Sincronismo OK. Não existem mais documentos para sincronizar.", ui::clBlue, true},
             {"137", "Existem mais documentos, por favor repita a operação.", ui::clRed, true},
             {"656", "Consumo indevido, tente mais tarde.", ui::clRed, false}},
            false, true};
}

RegrasChave RegrasChave::CabecalhoPrimeiraGeracao() {
    return {{{"138", "Existem mais documentos, por favor repita a operação.", ui::clRed, true},
             {"137", "Sincronismo OK. Não existem mais documentos para sincronizar.", ui::clBlue, true},
             {"656", "Consumo indevido, tente mais tarde.", ui::clRed, false}},
            true};
}

std::string FiltroChave(const std::string& chave) { return "chave LIKE '" + troca(chave, "'", "''") + "'"; }

VerificadorChaveSefaz::VerificadorChaveSefaz(PainelChaveSefaz& painel, RegrasChave regras)
    : CriaCliente([] { return CriaClienteIPXN(false, ""); }), painel_(painel), regras_(std::move(regras)) {
    OpcoesHttp.httpVersion = net::HttpVersion::Http10;
}

// With erro false the icons stay as they are; sincronizaSefaz has hidden both by then, so its
// coded replies show the label alone.
void VerificadorChaveSefaz::Resultado(const std::string& texto, ui::Color cor, bool erro) {
    ui::Label& l = painel_.Rotulo();
    l.SetVisible(true);
    l.Font_.color = cor;
    l.SetCaption(texto);
    if (erro) {
        painel_.IconeErro().SetVisible(true);
        painel_.IconeOk().SetVisible(false);
    }
}

void VerificadorChaveSefaz::sincronizaSefaz() {
    ui::Label& l = painel_.Rotulo();
    painel_.IconeOk().SetVisible(false);
    painel_.IconeErro().SetVisible(false);
    painel_.Temporizador().SetEnabled(false);
    std::optional<ReligaTimer> religa;
    // A guard set here also covers a refusal of the parameters or of the cookie; without the flag
    // it is set further down, once both have passed.
    if (regras_.religaTimerSempre) religa.emplace(painel_.Temporizador());
    l.SetVisible(true);
    const ParametrosEdoc p = painel_.ConfiguraServidor();
    // Refused before anything is sent.
    const std::string cookie = CookieServidorDocumentos(p);
    // Set before the request, so a post that fails leaves the key marked as not located.
    painel_.ErroChave() = "NÃO LOCALIZADA";
    l.Font_.color = ui::clBlack;
    l.SetCaption("Enviando solicitação a Sefaz...(esse processo demora um pouco)");
    if (!religa) religa.emplace(painel_.Temporizador());
    net::HttpClient http(OpcoesHttp);
    http.setHeader("Accept", "text/html, */*");
    http.setCookies(cookie);
    const std::string resposta = http.postForm(UrlServidorDocumentos(p) + "/ManagerAPIWeb/nfe/envia",
                                               {{"arquivo", "Documento=dfe"}}).body;
    painel_.Sincronizado() = 1;
    const std::string& d = p.delimitador;
    auto pausa = [&l] {
        l.SetCaption("");
        sys::wait(300);
    };
    // A code counts only with the delimiter right behind it: with a comma as delimiter, the reply
    // "138,OK" matches 138 and "1380,OK" does not.
    for (const RespostaSincronismo& r : regras_.respostas) {
        if (resposta.find(r.codigo + d) == std::string::npos) continue;
        pausa();
        Resultado(r.texto, r.cor, false);
        if (r.consultaDeNovo) consultaSituacaoSefaz();
        return;
    }
    pausa();
    const bool excecao = resposta.find("EXCEPTION") != std::string::npos;
    // An error reply loses the known exception prefix; any other reply has each delimiter turned
    // into a line break.
    Resultado(excecao ? troca(resposta, "EXCEPTION,EspdAPIWebAuthenticationException,", "") : troca(resposta, d, "\r"),
              ui::clRed, true);
}

void VerificadorChaveSefaz::consultaSituacaoSefaz() {
    ui::Timer& t = painel_.Temporizador();
    if (t.Enabled()) t.SetEnabled(false);
    ui::CursorScope ampulheta(ui::Cursor::crHourGlass);
    // Restarting at the end of the scope covers the early returns and exceptions below, and keeps
    // the timer from clearing the label while a message dialog is open.
    ReligaTimer religa{t};
    const std::string chave = aparado(painel_.ChaveDigitada());
    if (chave.empty()) return;
    const ParametrosEdoc p = painel_.ConfiguraServidor();
    if (regras_.chaveSoDigitos && chave.find_first_not_of("0123456789") != std::string::npos) return;
    std::unique_ptr<IPXN> ws = CriaCliente();
    const data::Variant entrada = painel_.DataEntrada(), emissao = painel_.DataEmissao();
    std::string inicio, fim;
    if (!entrada.IsNull() && !emissao.IsNull()) {
        inicio = dataTexto(emissao.AsDateTime().serial);
        fim = dataTexto(entrada.AsDateTime().serial);
    } else {
        // With either date missing only the entry date counts: serial 45000 gives the span 44985
        // to 45000, and a missing entry date is taken as serial 0.
        const double e = entrada.IsNull() ? 0 : entrada.AsDateTime().serial;
        inicio = dataTexto(e - 15);
        fim = dataTexto(e);
    }
    const soap::OwnedArray<NFeStruct> notas = ws->ConsultaNotasDestinadas(p.grupo, p.cnpj, inicio, fim, 50, FiltroChave(chave));
    for (const auto& nota : notas) {
        // The loop goes on after a match, so if the key comes back twice the last entry sets the
        // verdict.
        if (!nota || aparado(nota->chave()) != chave) continue;
        if (nota->situacao() != "AUTORIZADA") {
            Resultado("Nota Cancelada na SEFAZ!", ui::clRed, true);
            painel_.ErroChave() = nota->situacao();
            ui::MessageDlg("Não é permitido gravar essa Nota pois ela se encontra " + nota->situacao() +
                               " na SEFAZ! Por favor, verifique!",
                           ui::mtError, {ui::mbOK});
        } else {
            painel_.Rotulo().SetVisible(false);
            painel_.IconeErro().SetVisible(false);
            painel_.IconeOk().SetVisible(true);
            painel_.ErroChave() = "N";
        }
    }
    if (!notas.empty()) return;
    if (painel_.Sincronizado() != 0) {
        Resultado("Nota não localizada na SEFAZ! Tente a opção Sincronizar!", ui::clRed, true);
        ui::MessageDlg(kNotaNaoLocalizada, ui::mtError, {ui::mbOK});
        painel_.ErroChave() = "NÃO LOCALIZADA";
        // Cleared so that the next check may synchronise once more.
        painel_.Sincronizado() = 0;
        return;
    }
    sincronizaSefaz();
}

void VerificadorChaveSefaz::TimerSefazTimer() {
    ui::Label& l = painel_.Rotulo();
    // The timer is not stopped here, so later ticks find the label hidden and return.
    if (!l.Visible()) return;
    l.SetCaption("");
    l.SetVisible(false);
    l.Font_.color = ui::clWindowText;
}

std::string PainelChaveRegistro::ChaveDigitada() { return registro_().FieldByName("CHAVE_ACESSO_NFE").AsString(); }
data::Variant PainelChaveRegistro::DataEntrada() { return registro_().FieldByName("DATA_ENTRADA").Value(); }
data::Variant PainelChaveRegistro::DataEmissao() { return registro_().FieldByName("DATA_EMISSAO").Value(); }

// Trims spaces alone; tabs and line breaks at the ends stay, unlike in aparado.
std::string ChaveSemBrancos(const std::string& chave) {
    const auto i = chave.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    return chave.substr(i, chave.find_last_not_of(' ') - i + 1);
}

}  // namespace invoices::sefaz
