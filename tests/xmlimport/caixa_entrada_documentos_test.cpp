// Documents of the inbox as a supplier or the document server may deliver them: one the reader refuses
// (an entity bomb, one of 50 MB, one with control characters) shows why in its own row and cannot be
// imported, while the others list and import as before; a document whose numbers disagree with
// themselves, or whose access key is none, is refused before anything is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CaixaEntrada.h"
#include "database/Fixture.h"
#include "database/demo/DemoData.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "xmlimport/engine/TF_Mapeamento.h"

using namespace invoices_teste;
using xmlimport::engine::TF_Mapeamento;

namespace {

struct Caixa : xmlimport_teste::Caixa {
    void guardaXml(const std::string& k, const std::string& texto) {
        c.s().execute("UPDATE KORVA_FIS.MDE_XMLNFE SET ARQUIVO_XML = :X WHERE CHAVE = :K", {{"X", texto}, {"K", k}});
    }
    // A downloaded, authorised NF-e of the demo's supplier 104 whose stored text is the one given.
    void novoDocumento(long long numero, const std::string& k, const std::string& texto) {
        const long long id = c.s().scalar("SELECT NVL(MAX(ID_MDECONSULTARETORNO), 0) + 1 FROM KORVA_FIS.MDE_CONSULTARETORNO").asInt();
        database::Fixture fx(c.s());
        fx.row("KORVA_FIS.MDE_CONSULTARETORNO",
               {{"ID_MDECONSULTARETORNO", id}, {"CODIGO_EMPRESA", database::kDemoCompany}, {"CHAVE", k},
                {"SITUACAO_NFE", "AUTORIZADA"}, {"SERIE", "1"}, {"NNF", numero}, {"CNPJ_EMITENTE", "12345678000195"},
                {"NOME_EMITENTE", "AGROPECUARIA VALE VERDE"}, {"VALOR_TOTAL", 100.0},
                {"DHEMI", db::Value::dateTime(hoje + 0.25)}, {"HANDLE", "H" + std::to_string(numero)},
                {"TIPO_CONSULTA", "NFE"}, {"XML_DOWNLOAD", "S"}, {"XML_EXPORTADO", "S"}, {"ARQUIVO_XML_INVALIDO", "N"},
                {"CIENCIAOPERACAO_CONFIRMADA", "S"}, {"IGNORAR_IMPORTACAO", 0}});
        const long long x = c.s().scalar("SELECT NVL(MAX(ID_MDE_XMLNFE), 0) + 1 FROM KORVA_FIS.MDE_XMLNFE").asInt();
        fx.row("KORVA_FIS.MDE_XMLNFE", {{"ID_MDE_XMLNFE", x}, {"ID_MDECONSULTARETORNO", id}, {"CHAVE", k}, {"ARQUIVO_XML", texto}});
    }
    invoices::TF_Nota_Entrada_Novo* abreCaixa() {
        f = c.abre();
        // The list as the module opens it, in its global instance: the import closes the note through it.
        invoices::F_Nota_Entrada_Novo = f;
        ui::user::tab(*f, "tsImportacaoXML");
        return f;
    }
    int linha(const std::string& k) {
        const auto v = valores(*f->grd_ImportacaoXml, "CHAVE");
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == k) return int(i) + 1;
        return 0;
    }
    std::string celula(const std::string& k, const char* campo) {
        const int r = linha(k);
        return r ? f->grd_ImportacaoXml->CellText(r, coluna(*f->grd_ImportacaoXml, campo)) : std::string("<sem linha>");
    }
    // Ticks the document's row, as the clerk does, and presses "&Gerar Nota Entrada".
    void gera(const std::string& k) {
        const int r = linha(k);
        ASSERT_GT(r, 0) << k;
        ui::user::check(*f, "grd_ImportacaoXml", r, "check");
        ui::user::press(*f, "b_importa_nota");
    }
    std::vector<std::string> log() {
        std::vector<std::string> v;
        for (const auto& l : f->redtResultado->Lines()) v.push_back(l.text);
        return v;
    }
    invoices::TF_Nota_Entrada_Novo* f = nullptr;
};

std::string chaveFalsa(int n) { return "3525011234567800019555001000" + std::to_string(90000 + n) + "10000000" + std::to_string(n); }

bool contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// The entity bomb: nine levels of ten references each.
std::string bomba() {
    std::string t = "<?xml version=\"1.0\"?>\n<!DOCTYPE nfeProc [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        t += " <!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) t += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
        t += "\">\n";
    }
    return t + "]>\n<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">&lol9;</nfeProc>";
}

TEST(XmlImportCaixaEntradaDocumentos, UnreadableDocumentsSayWhyInTheirRowsAndTheOthersListAndImport) {
    Caixa k;
    const std::string c50003 = k.chave(50003);
    const std::string original = k.xml(c50003);
    // 50 MB of additional information, and a supplier's name with control characters XML does not admit.
    std::string grande = original;
    grande.insert(grande.find("</infNFe>"), "<infAdic><infCpl>" + std::string(50u * 1024 * 1024, 'A') + "</infCpl></infAdic>");
    std::string controle = original;
    controle.replace(controle.find("AGROPECUARIA VALE VERDE"), 23, "AGROPECUARIA \x1b[31mVALE\x01 VERDE");
    const std::string bombaK = chaveFalsa(1), grandeK = chaveFalsa(2), controleK = chaveFalsa(3);
    k.novoDocumento(90001, bombaK, bomba());
    k.novoDocumento(90002, grandeK, grande);
    k.novoDocumento(90003, controleK, controle);
    const std::size_t tamanhoGrande = grande.size();
    grande.clear();
    grande.shrink_to_fit();

    auto* f = k.abreCaixa();
    for (auto& e : k.c.erros) ADD_FAILURE() << e;
    k.c.erros.clear();
    EXPECT_EQ(f->grd_ImportacaoXml->RowCount(), 9) << "the six demo documents and the three unreadable ones";
    EXPECT_EQ(k.celula(bombaK, "XML"),
              "Ilegível: o documento declara entidades (<!ENTITY>), que não são aceitas (linha 3)");
    EXPECT_EQ(k.celula(grandeK, "XML"), "Ilegível: o documento tem " + std::to_string(tamanhoGrande) +
                                            " bytes, mais que os 10485760 aceitos");
    EXPECT_TRUE(contem(k.celula(controleK, "XML"), "Ilegível: o documento contém caracteres de controle que o XML não admite"))
        << k.celula(controleK, "XML");
    // The demo's CT-e still shows its issuer and total from its own document.
    EXPECT_EQ(k.celula(k.chave(50006), "NOMEEMITENTE"), "TRANSPORTES RAPIDO SUL S/A");
    EXPECT_EQ(k.celula(c50003, "XML"), "Sim");

    // An unreadable document is not imported: its row's reason goes to the log, no screen opens.
    k.gera(bombaK);
    const auto linhas = k.log();
    ASSERT_GE(linhas.size(), 2u);
    EXPECT_EQ(linhas[linhas.size() - 2], "O XML da Chave de acesso " + bombaK +
                                             " não pode ser lido: o documento declara entidades (<!ENTITY>), que não são "
                                             "aceitas (linha 3).");
    EXPECT_EQ(linhas.back(), "Não foi gerado Entrada para a Chave de acesso: " + bombaK);
    EXPECT_EQ(k.notas(bombaK), 0);

    // 50003 imports as before, beside the three.
    bool mostrou = false;
    k.importa50003([](ui::Form& form) { form.Close(); }, &mostrou);
    k.gera(c50003);
    EXPECT_TRUE(mostrou);
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.failures().empty() ? "" : k.c.agente.failures().front());
    for (auto& e : k.c.erros) ADD_FAILURE() << e;
    EXPECT_EQ(k.notas(c50003), 1);
    EXPECT_EQ(k.celula(controleK, "CHAVE"), controleK) << "the list is searched again after the import and still lists it";
}

// 50003 with its first item repeated 990 times, as a supplier could send it.
std::string novecentosENoventaItens(const std::string& original, bool totalDosProdutos) {
    std::string x = original;
    const std::size_t inicio = x.find("<det "), fim = x.rfind("</det>") + 6;
    const std::string primeiro = x.substr(inicio, x.find("</det>", inicio) + 6 - inicio);
    std::string itens;
    for (int i = 1; i <= 990; ++i) {
        std::string d = primeiro;
        d.replace(d.find("nItem=\"1\""), 9, "nItem=\"" + std::to_string(i) + "\"");
        itens += d;
    }
    x.replace(inicio, fim - inicio, itens);
    if (totalDosProdutos) {
        const std::size_t tot = x.find("<ICMSTot>");
        const std::size_t v = x.find("<vProd>", tot), e = x.find("</vProd>", v);
        x.replace(v + 7, e - v - 7, "1782000.00");
    }
    return x;
}

// Presses "Gerar Nota Entrada" on a document the import must refuse before any screen: the log's line
// for it, nothing stored.
std::string recusado(Caixa& k, const std::string& chave) {
    k.gera(chave);
    EXPECT_TRUE(k.c.agente.done()) << (k.c.agente.failures().empty() ? "" : k.c.agente.failures().front());
    EXPECT_EQ(k.notas(chave), 0);
    EXPECT_EQ(k.c.s().scalar("SELECT COUNT(*) FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO LIKE '50003%'").asInt(), 0);
    for (const std::string& l : k.log())
        if (l.rfind("Erro ao importar XML: ", 0) == 0) return l;
    return "<nenhuma recusa no log>";
}

TEST(XmlImportCaixaEntradaDocumentos, ADocumentWhoseItemsOrTotalsDisagreeIsRefusedBeforeAnythingIsStored) {
    struct Caso {
        bool totalDosProdutos;
        const char* motivo;
    };
    for (const Caso& caso :
         {Caso{true, "Operação não realizada! O valor total da nota (ICMSTot/vNF: 2.941,20) não confere com os valores que o "
                     "compõem (vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro + vII + vIPI + vIPIDevol: "
                     "1.782.000,00). Documento 50003."},
          Caso{false, "Operação não realizada! A soma dos valores dos 990 itens (vProd dos itens: 1.782.000,00) não confere "
                      "com o total dos produtos da nota (ICMSTot/vProd: 2.941,20). Documento 50003."}}) {
        SCOPED_TRACE(caso.totalDosProdutos);
        Caixa k;
        const std::string chave = k.chave(50003);
        k.guardaXml(chave, novecentosENoventaItens(k.xml(chave), caso.totalDosProdutos));
        k.abreCaixa();
        EXPECT_EQ(recusado(k, chave), std::string("Erro ao importar XML: ") + caso.motivo + " - Chave de Acesso: " + chave);
    }
}

TEST(XmlImportCaixaEntradaDocumentos, AnAccessKeyThatIsNoneIsRefusedNamingIt) {
    // The last: the document's own key with another check digit.
    for (std::string ruim : {std::string("../../../../../etc/X") + std::string(24, '0'), std::string(53, '1'), std::string()}) {
        Caixa k;
        const std::string chave = k.chave(50003);
        if (ruim.empty()) ruim = chave.substr(0, 43) + char('0' + (chave[43] - '0' + 1) % 10);
        SCOPED_TRACE(ruim);
        std::string x = k.xml(chave);
        const std::size_t id = x.find("Id=\"NFe") + 7;
        x.replace(id, x.find('"', id) - id, ruim);
        k.guardaXml(chave, x);
        k.abreCaixa();
        EXPECT_EQ(recusado(k, chave), "Erro ao importar XML: Operação não realizada! A chave de acesso do documento (atributo Id "
                                      "\"NFe" + ruim + "\") não é válida: deve ter 44 dígitos, o último o dígito verificador "
                                      "dos demais. Documento 50003. - Chave de Acesso: " + chave);
    }
}

}  // namespace
