// Generating invoices from the inbox: the marked authorised documents go one by one through the
// XML mapping screen, where the user maps the products and saves the invoice. Every step goes to the
// inbox's result log; a refused row is skipped, a refusal inside the hand-over stops the run.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "invoices/list/ConferenciaDocumento.h"
#include "invoices/rules/CriaControle.h"
#include "invoices/list/LeituraXmlCaixa.h"
#include "invoices/list/RecusaGeracao.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "invoices/list/VersaoXml.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/xml/Document.h"
#include "shell/TextosErro.h"

namespace invoices {

namespace {

const char* const kVersaoNaoSuportada = "Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!";

// Strips spaces and tabs from both ends. The empty test comes before back and front, so a text of
// blanks only ends as an empty string.
std::string aparado(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    return s;
}

// The comparison is exact, so any code outside this list, the empty one included, lets the row go
// on to the next test.
bool eventoRecusado(const std::string& evento) {
    for (const char* e : {"3", "4", "DO", "OR", "X"})
        if (evento == e) return true;
    return false;
}

// Filled by position in b_importa_notaClick. All six members are strings, so changing their order
// here without changing it there would still compile and mix the values.
struct LinhaGeracao {
    std::string chave, xml, evento, numero, especie, cadastrado;
};

}  // namespace

void TF_Nota_Entrada_Novo::LigaEventosGeraNota() {
    b_importa_nota = cria<ui::Button>(this, "b_importa_nota", tsImportacaoXML, "&Gerar Nota Entrada");
    b_importa_nota->Hint = "Importar XML e Gerar Documento de Entrada";
    b_importa_nota->OnClick = [this](ui::Component* s) { b_importa_notaClick(s); };

    // The left join keeps the company's row when it has no document-server parameters, so UF can
    // still be read for the mapping screen.
    Q_ParametrosEdoc.SQL().SetText(
        "SELECT /*PRG #2104*/ E.CODIGO_EMPRESA, E.UF, P.XML_USUARIO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO,"
        " P.EDOC_DELIMITADOR FROM KORVA_FIS.EMPRESA E"
        " LEFT JOIN KORVA_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
        " WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    Q_ConsultaNota.SQL().SetText(
        "SELECT /*PRG #2104*/ N.* FROM KORVA_MAT.NOTA_ENTRADA N"
        " WHERE N.CODIGO_EMPRESA = :codigo_empresa AND N.CHAVE_ACESSO_NFE = :chave_acesso");
    LigaEventosMultiCte();
}

// Hands the form's own XMLDocument1 and DocXMLCTe to the reader, so what a CT-e leaves there is
// state of the form and not local to the call.
std::string TF_Nota_Entrada_Novo::VersaoXml(const std::string& texto, const std::string& especie) {
    return invoices::VersaoXml(XMLDocument1, texto, especie, &DocXMLCTe);
}

// Works in three steps: count the marked authorised rows, copy them out of the dataset, then
// choose for each copy between download, refusal, the already imported invoice and the mapping
// screen. With no row or more than ten it stops before touching the log or the transaction.
void TF_Nota_Entrada_Novo::b_importa_notaClick(ui::Component*) {
    const int autorizadas = QuantidadeAutorizados();
    if (autorizadas == 0) {
        Log("Nenhuma nota foi selecionada para gerar a entrada!", ui::clRed);
        return;
    }
    if (autorizadas > 10) {
        Log("Não é permitido selecionar mais que 10 notas simultaneamente!", ui::clRed);
        return;
    }
    auto& s = db::database("Data_Base");
    // Work still pending in the session is stored before the run starts, so it does not share a
    // transaction with the imports.
    if (s.inTransaction()) s.commit();
    redtResultado->Clear();
    // The marked rows as they stand now: the download and the screens do not move this list.
    std::vector<LinhaGeracao> linhas;
    {
        auto& q = Q_ImportaXML;
        const data::Bookmark atual = q.GetBookmark();
        // The scan moves the dataset's cursor, so the bookmark puts the user back on the row that
        // was current.
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("check").AsString() == "1" && q.FieldByName("SITUACAO").AsString() == "AUTORIZADA")
                linhas.push_back({q.FieldByName("CHAVE").AsString(), q.FieldByName("XML").AsString(),
                                  q.FieldByName("EVENTO").AsString(), q.FieldByName("NNF").AsString(),
                                  q.FieldByName("ESPECIE").AsString(), q.FieldByName("CADASTRADO").AsString()});
        if (q.BookmarkValid(atual)) q.GotoBookmark(atual);
    }
    const data::Variant empresa(EmpresaCombo());
    // The order of the tests matters: a document without readable XML is turned away before its
    // manifest event or its registration is looked at.
    for (const LinhaGeracao& l : linhas) {
        bool gerada = false;
        if (l.xml == "Não") {
            Log("O XML está sendo baixado. É necessário aguardar o fim do download. Chave de acesso: " + l.chave, ui::clBlue);
            b_downloadClick(nullptr);
            Log("XML não encontrado! Chave de acesso: " + l.chave, ui::clRed);
        } else if (l.xml.rfind(kXmlIlegivel, 0) == 0) {
            // Shown so in its row: the reader refused the stored document, so there is nothing to map.
            Log("O XML da Chave de acesso " + l.chave + " não pode ser lido: " + l.xml.substr(std::strlen(kXmlIlegivel)) + ".",
                ui::clRed);
        } else if (eventoRecusado(l.evento)) {
            Log("Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\", "
                "\"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: " + l.chave,
                ui::clRed);
        } else if (l.cadastrado == "Sim") {
            // Imported already, its closing not done: the clerk finishes that invoice.
            AbreNotaImportada(empresa, l.chave);
            // The flag only holds back the closing "Não foi gerado" line; here the invoice existed
            // before the run.
            gerada = true;
        } else {
            importaXmlNFe(empresa, l.chave, l.especie, l.numero);
            // Reached when the mapping screen has closed, whatever the user did in it, because its
            // result is not read. A refusal leaves by exception and never gets here.
            gerada = true;
        }
        if (!gerada) Log("Não foi gerado Entrada para a Chave de acesso: " + l.chave, ui::clRed);
    }
    // Generated documents leave the inbox.
    btnLocalizaClick(nullptr);
}

void TF_Nota_Entrada_Novo::AbreNotaImportada(const data::Variant& empresa, const std::string& chave) {
    // The search covers every company, but DECODE gives the chosen one 0 and the others 1. With
    // company 2 chosen, its invoice 15 comes before invoice 10 of company 1; within a company the
    // lowest sequential wins.
    const auto r = db::database("Data_Base")
                       .query("SELECT /*PRG #2104*/ N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.CODIGO_EMPRESA"
                              " FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.CHAVE_ACESSO_NFE = :CHAVE"
                              " ORDER BY DECODE(N.CODIGO_EMPRESA, :CODIGO_EMPRESA, 0, 1), N.SEQUENCIAL_NOTA_ENTRADA",
                              {{"CHAVE", aparado(chave)}, {"CODIGO_EMPRESA", empresa.AsFloat()}});
    if (r.empty()) return;
    const double nota = r.rows[0][0].asDouble();
    Log("Documento " + r.rows[0][1].asString() + " já importado: a nota de entrada está aberta, conclua-a com \"Fechar Nota\"."
        " Chave de acesso: " + chave,
        ui::clBlue);
    pgPrincipal->SelectTab(tsNotasEntrada);
    // The edit form opens only when the list really stands on this invoice, since otherwise the
    // click would act on another row.
    if (PosicionaNotaImportada(r.rows[0][2].asDouble(), nota)) B_AlteraClick(B_Altera);
}

// Builds the CT-e screen for importaXmlNFe, which later completes and shows it. A version other
// than 3.00 or 4.00 is logged and thrown before any screen is created.
void TF_Nota_Entrada_Novo::CarregaXmlCTe(const std::string& texto, const std::string& especie) {
    const std::string versao = VersaoXml(texto, "CTE");
    if (versao != "4.00" && versao != "3.00") {
        Log(kVersaoNaoSuportada, ui::clRed);
        throw RecusaGeracao(kVersaoNaoSuportada);
    }
    // The old screen is destroyed first; the assignment alone would build the new one while the
    // old still lived.
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo.reset();
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo = CriaTelaMapeamentoXml(GeracaoMapeamento::V3_Novo, this);
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->CarregaXml(texto);
    F_Nota_Entrada_DE_PARA_Produtos_V3_Novo->ExecutaWS(especie);
}

// Reads the stored XML, prepares the mapping screen for its species, makes the NF-e checks and
// shows the screen modally. Each refusal goes through the recusa lambda, so no later step runs on
// a document that failed an earlier one.
void TF_Nota_Entrada_Novo::importaXmlNFe(const data::Variant& empresa, const std::string& chave, const std::string& especie,
                                         const std::string& numero) {
    auto& s = db::database("Data_Base");
    auto& tela = F_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
    // The screen goes whatever way this ends.
    struct Libera {
        // Refers to the member itself, so it also destroys a screen that CarregaXmlCTe puts there
        // after this guard was made.
        std::unique_ptr<TelaMapeamentoXml>& t;
        ~Libera() { t.reset(); }
    } libera{tela};
    // Never returns to its caller. The code after each call relies on that, for example when it
    // reads the first row after refusing an empty result.
    auto recusa = [&](const std::string& texto) {
        Log(texto, ui::clRed);
        throw RecusaGeracao(texto);
    };
    // Only NF-e and CT-e documents have a mapping screen.
    if (especie != "NFE" && especie != "CTE")
        recusa("Espécie de documento não suportada: " + especie + ". Apenas NFE e CTE geram nota de entrada! Chave de Acesso: " +
               chave);
    // Closed and reopened so that the query runs with this company's code; the NF-e branch takes
    // the UF from it.
    Q_ParametrosEdoc.Close();
    Q_ParametrosEdoc.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa.AsFloat());
    Q_ParametrosEdoc.Open();
    codEmpresa = empresa;
    std::string texto;
    try {
        // The key is a bound value, never part of the statement.
        const auto r = s.query("SELECT /*PRG #2104*/ X.ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE X WHERE X.CHAVE = :CHAVE"
                               " ORDER BY X.ID_MDE_XMLNFE",
                               {{"CHAVE", aparado(chave)}});
        if (r.empty() || r.rows[0][0].isNull())
            recusa("Erro ao importar XML do CTe: Chave de Acesso: " + chave + " não encontrada!");
        texto = r.rows[0][0].asString();
        if (especie == "CTE") CarregaXmlCTe(texto, especie);
    } catch (const ui::EAbort&) {
        // Aborts pass unchanged and must be caught before the general clause, which logs other
        // errors and turns them into a refusal.
        throw;
    } catch (const std::exception& e) {
        recusa("Erro ao importar XML: " + shell::TextoErro(e) + " - Chave de Acesso: " + chave);
    }
    if (especie == "NFE") {
        try {
            if (VersaoXml(texto, especie) != "4.00")
                recusa(std::string(kVersaoNaoSuportada) + " Chave de Acesso: " + chave);
            tela.reset();
            tela = CriaTelaMapeamentoXml(GeracaoMapeamento::V3_Novo, this);
            // Company, UF and key are set before the XML is loaded and processed.
            tela->SetCodigoEmpresa(empresa.AsFloat());
            tela->SetUfEmpresa(Q_ParametrosEdoc.FieldByName("UF").AsString());
            tela->SetnChaveAcesso(chave);
            // A document whose own numbers disagree is refused before its screen shows.
            ConfereTotaisNFe(xml::Document(texto).documentElement());
            tela->CarregaXml(texto);
            tela->ExecutaWS("NFE");
        } catch (const ui::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            recusa("Erro ao importar XML: " + shell::TextoErro(e) + " - Chave de Acesso: " + chave);
        }
        // An invoice of this company with the same access key stops the import; the same key under
        // another company does not.
        Q_ConsultaNota.Close();
        Q_ConsultaNota.ParamByName("codigo_empresa").SetAsFloat(empresa.AsFloat());
        Q_ConsultaNota.ParamByName("chave_acesso").SetAsString(chave);
        Q_ConsultaNota.Open();
        if (!Q_ConsultaNota.IsEmpty())
            recusa("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\n\nDocumento: " + numero +
                   "\nData de Entrada: " +
                   Q_ConsultaNota.FieldByName("DATA_ENTRADA").AsString() + "\nChave de Acesso: " + chave);
        // The issuer's CNPJ comes from the screen, so the XML must be loaded by now. If several
        // suppliers share it, the lowest code is taken.
        const auto fornecedor = s.query(
            "SELECT /*PRG #2104*/ F.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
            " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE E.CPF_CNPJ = :CPF_CNPJ"
            " ORDER BY F.CODIGO_FORNECEDOR",
            {{"CPF_CNPJ", tela->CNPJEmitente()}});
        if (fornecedor.empty()) recusa("Fornecedor não cadastrado! Chave de Acesso: " + chave);
        tela->Setcodigo_fornecedor(fornecedor.rows[0][0].asDouble());
    }
    const std::string versao = VersaoXml(texto, especie);
    // The accepted versions depend on the species: "3.00" passes for a CT-e and is refused for an
    // NF-e.
    const bool aceita = especie == "CTE" ? (versao == "3.00" || versao == "4.00") : versao == "4.00";
    if (!aceita) recusa(std::string(kVersaoNaoSuportada) + " Chave de Acesso: " + chave);
    // For a CT-e this is the first time the screen receives its company and key, as CarregaXmlCTe
    // sets neither; for an NF-e the same values are set again.
    tela->SetCodigoEmpresa(empresa.AsFloat());
    tela->SetnChaveAcesso(chave);
    tela->SetnEspecie(especie);
    // Blocks until the user closes the screen; the guard above then destroys it.
    tela->ShowModal();
}

}  // namespace invoices
