// Recipient manifest events from the list: the history of a key from either tab, and sending the
// chosen event for the keys marked in the inbox. The database package talks to the tax authority
// and records each event; the screen reads the recorded reply back and logs it.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "invoices/list/U_HistoricoManifesto.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/list/U_Notas_Destinadas_Mde.h"
#include "platform/db/Session.h"
#include "platform/ui/Application.h"

namespace invoices {

namespace {
// Company codes travel as doubles; rounding to a whole number first gives "12" for 12.0, where
// std::to_string on the double would give "12.000000".
std::string inteiro(double v) { return std::to_string(static_cast<long long>(std::llround(v))); }

bool contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// An empty string counts as blank too, because the search finds no other character and returns
// npos.
bool emBranco(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

// The same text selects the item for a CT-e and removes it for other documents, so it has to equal
// the dialog's item exactly.
const char* const kDesacordo = "Desacordo";

// The event type the authority receives for each item of the dialog.
std::string tipoEvento(const std::string& item) {
    // The comparison is byte for byte, accents included, so these texts and the items of the
    // dialog's combo must change together.
    if (item == "Conhecimento da Operação") return "2";
    if (item == "Confirmação da Operação") return "1";
    if (item == "Desconhecimento da Operação") return "3";
    if (item == "Operação não realizada") return "4";
    return "1";  // "Desacordo", the only event of a CT-e
}
}  // namespace

// The active tab decides which dataset supplies the key. From the XML inbox only the key is passed
// and B_Grava is hidden; from the invoice list the species and the company go along.
void TF_Nota_Entrada_Novo::cxEditRepository1ButtonItem1PropertiesButtonClick(ui::Component*) {
    ui::Freed<TF_HistoricoManifesto> h(ui::createForm<TF_HistoricoManifesto>(this));
    if (pgPrincipal->ActivePage() == tsImportacaoXML) {
        h->B_Grava->SetVisible(false);
        h->chave = Q_ImportaXML.FieldByName("CHAVE").AsString();
    } else {
        h->B_Grava->SetVisible(true);
        h->chave = Q_Nota_Entrada.FieldByName("CHAVE_ACESSO_NFE").AsString();
        h->sEspecie = Q_Nota_Entrada.FieldByName("ESPECIE").AsString();
        h->empresa = inteiro(EmpresaCombo());
    }
    // AbreHistorico takes no arguments, so the form's fields have to be filled before this call.
    h->AbreHistorico();
    h->ShowModal();
}

// Gathers the marked keys, prepares the dialog for their species and sends only when the user
// closes it with mrOk.
void TF_Nota_Entrada_Novo::b_mdeClick(ui::Component*) {
    auto& q = Q_ImportaXML;
    if (!q.Active() || q.IsEmpty()) return;
    std::vector<std::string> chaves;
    std::string especie;
    bool invalido = false, ciencia = false;
    {
        // The loop below moves the dataset's cursor through every row, so the user's current row
        // is remembered here and restored after it.
        const data::Bookmark atual = q.GetBookmark();
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("check").AsString() == "1") {
                chaves.push_back(q.FieldByName("CHAVE").AsString());
                especie = q.FieldByName("ESPECIE").AsString();
                invalido = q.FieldByName("ARQUIVO_XML_INVALIDO").AsString() == "S";
                ciencia = q.FieldByName("CIENCIAOPERACAO_CONFIRMADA").AsString() == "S";
            }
        if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
    }
    // Leaving here, before the connection and the dialog exist, means an empty selection costs
    // nothing and needs no cleanup.
    if (chaves.empty()) {
        Log("Nenhuma nota foi selecionada para Manifestar!", ui::clRed);
        return;
    }
    conectaEdoc();
    F_Notas_Destinadas_Mde = ui::createForm<TF_Notas_Destinadas_Mde>(this);
    // Frees the dialog on each way out, including the return for too many keys and an exception
    // while sending. Clearing the pointer lets the check in enviaManifestoMde notice that no
    // dialog is open.
    struct Solta {
        ~Solta() {
            if (F_Notas_Destinadas_Mde) F_Notas_Destinadas_Mde->Free();
            F_Notas_Destinadas_Mde = nullptr;
        }
    } solta;
    auto& d = *F_Notas_Destinadas_Mde;
    const db::Value fuso = db::database("Data_Base").scalar(
        "SELECT U.FUSO_HORARIO FROM KORVA_FIS.EMPRESA E JOIN KORVA_MAT.ESTADO U ON U.UF = E.UF WHERE E.CODIGO_EMPRESA = :E",
        {{"E", EmpresaCombo()}});
    d.edFuso->SetText(fuso.asString());
    // One key per line. enviaManifestoMde reads the keys back from this memo and not from the
    // vector, so what the memo holds when the dialog closes is what gets sent.
    d.Memo1->SetLines(chaves);
    redtResultado->Clear();
    // 50 keys pass and 51 stop here; an empty selection has already returned above.
    if (chaves.size() > 50) {
        Log("Selecione no mímino 1 chave e no máximo 50 chaves.", ui::clRed);
        return;
    }
    auto& itens = d.ComboBox1->Items;
    if (especie == "CTE") {
        // The distance from the start of the list is the item's index: in a list of five with
        // "Desacordo" last it gives 4. The combo is then locked on it.
        d.ComboBox1->SetItemIndex(int(std::find(itens.begin(), itens.end(), kDesacordo) - itens.begin()));
        d.ComboBox1->SetEnabled(false);
    } else {
        // The item is removed before index 0 is selected, so the index refers to the list the user
        // will really see.
        itens.erase(std::remove(itens.begin(), itens.end(), kDesacordo), itens.end());
        d.ComboBox1->SetItemIndex(0);
        d.ComboBox1->SetEnabled(true);
    }
    // The dialog is closed but not yet freed at this point, which is what lets enviaManifestoMde
    // read its combo and memos.
    if (d.ShowModal() == ui::mrOk) enviaManifestoMde(especie, invalido, ciencia);
}

// Sends one event per non-blank line of the dialog's memo, then reads the newest recorded reply
// for that key and logs it before going on to the next.
void TF_Nota_Entrada_Novo::enviaManifestoMde(const std::string& especie, bool, bool) {
    if (!F_Notas_Destinadas_Mde) throw std::logic_error("A manifestação do destinatário não está aberta.");
    auto& d = *F_Notas_Destinadas_Mde;
    ui::CursorScope cursor(ui::Cursor::crHourGlass);
    redtResultado->Clear();
    conectaEdoc();
    auto& s = db::database("Data_Base");
    const std::int64_t empresa = std::llround(EmpresaCombo());
    const std::string item = d.ComboBox1->Text();
    const bool cte = especie == "CTE";
    const std::vector<std::string> linhas = d.Memo1->Lines();
    // The maximum is the last index, not the count: three lines give 2, and the positions run 0,
    // 1, 2.
    ProgressBar1->Max = int(linhas.size()) - 1;
    ProgressBar1->Position = 0;
    ProgressBar1->SetVisible(true);
    struct Esconde {
        ui::ProgressBar* b;
        ~Esconde() { b->SetVisible(false); }
    } esconde{ProgressBar1};
    // The COMMIT inside the block closes each key's event by itself. If the third key raises an
    // error, the first two stay recorded.
    const std::string bloco =
        "Begin\n   Korva_fis.pkg_mde.manifesto_mde_individual(:pv_manifesto_tipo, :pv_tipo_consulta, :pv_chave,"
        " :pv_codigo_empresa, :pv_justificativa);\nCOMMIT;\nEND;";
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const std::string& chave = linhas[i];
        if (emBranco(chave)) continue;
        ProgressBar1->Position = int(i);
        // A CT-e keeps type "1" and the typed justification. For other documents the text survives
        // only for the two items tested below: "Operação não realizada" sends "4" with its text,
        // "Confirmação da Operação" sends "1" with an empty one.
        std::string tipo = "1", justificativa = d.Memo2->Text();
        if (!cte) {
            tipo = tipoEvento(item);
            if (item != "Desconhecimento da Operação" && item != "Operação não realizada") justificativa.clear();
            Log("Chave: " + chave, ui::clBlack);
            Log("Enviando MDe a Sefaz...", ui::clBlue);
        }
        s.execute(bloco, {{"pv_manifesto_tipo", tipo},
                          {"pv_tipo_consulta", cte ? "CTE" : "NFE"},
                          {"pv_chave", chave},
                          {"pv_codigo_empresa", empresa},
                          {"pv_justificativa", justificativa}});
        // The highest history id of the key is taken as its latest event, so this must run after
        // the block above.
        const db::Value retorno = s.scalar(
            "SELECT /*PRG #2105*/ H.WEBSERVICE_RETORNO FROM KORVA_NFE.HISTORICO_MANIFESTO H WHERE H.ID_HISTORICO_MANIFESTO ="
            " (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO H2 WHERE H2.CHAVE_ACESSO = :chave)",
            {{"chave", chave}});
        const std::string r = retorno.asString();
        if (r.empty()) continue;
        // Requiring the delimiter or a comma right after the word keeps a longer word that merely
        // begins with it from matching. These tests are independent, so one reply can log more
        // than one line.
        if (contem(r, "AUTORIZADA" + e_delimitador) || contem(r, "AUTORIZADA,"))
            Log("Operação executada com sucesso!", ui::clGreen);
        if (contem(r, "Duplicidade de evento")) Log("Essa operação já foi executada!", ui::clGreen);
        if (contem(r, "REJEITADA")) Log(r, ui::clRed);
        if (contem(r, "EXCEPTION")) Log(r, ui::clRed);
    }
}

}  // namespace invoices
