/*
 * Builds and previews a three-column report of divergences. The constructor sets the query text
 * and lays out the bands without touching the database; Pr_ImprimeDivergenciaHomologacao then
 * opens the query, fills the labels left empty and binds the rows through fonte_. The preview runs
 * the layout, and its before-print callback fetches the logo. Elements are found again by name, so
 * the names given in the constructor tie these steps together.
 */
#include "bankslips/run/U_Rel_DivergenciaHomologacao.h"

#include "platform/print/DataSetSource.h"
#include "platform/ui/Application.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/forms/U_Preview.h"

namespace bankslips::screen {

namespace {

// Layout units per millimetre, at 96 units to the inch: the 215.9 mm page width becomes 816 units
// and a 6.35 mm margin becomes 24.
constexpr double kMilimetro = 96.0 / 25.4;

// Labels that are only known at print time are created with empty text and found again through
// nome.
print::Element Rotulo(const std::string& nome, const std::string& texto, double x, double y, double largura,
                      bool negrito = false) {
    print::Element e = print::Element::Label(texto, x, y, largura, 16).Named(nome);
    e.font.size = 8;
    e.font.bold = negrito;
    return e;
}

// The column doubles as the element's name, so CAMPO_ALTERADO gives ppDBCAMPO_ALTERADO. It must
// match a column or alias of the report query.
print::Element Campo(const std::string& campo, double x, double y, double largura) {
    print::Element e = print::Element::DataText(campo, x, y, largura).Named("ppDB" + campo);
    e.font.size = 8;
    return e;
}

}  // namespace

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(ui::Component* owner)
    : shell::forms::TFilter(owner, "TF_Rel_DivergenciaHomologacao") {
    SetName("F_Rel_DivergenciaHomologacao");
    SetCaption("Divergências Homologação Boleto");
    // The inner join means a divergence prints only if its account exists, while the left joins
    // keep it when the title, company, collection kind, agency or bank is missing. The company
    // code is padded to two digits, so company 7 shows as (07) before its name. The aliases are
    // the names the Campo elements ask for.
    Q_DivergenciaHomologacaoBoleto.SQL().SetText(
        "SELECT /*PRG# 9070*/ D.SEQUENCIAL_CONTA_CORRENTE,\n"
        "       D.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,\n"
        "       D.SEQUENCIAL_TITULO_RECEBER,\n"
        "       '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ')' || E.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
        "       B.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO,\n"
        "       A.CODIGO_AGENCIA || ' - ' || A.NOME AGENCIA_DESCRICAO,\n"
        "       CC.NUMERO_CONTA || '-' || CC.DIGITO || ' - ' || CC.NOME CONTA_DESCRICAO,\n"
        "       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO\n"
        "  FROM KORVA_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D\n"
        "  JOIN KORVA_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE\n"
        "  LEFT JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER\n"
        "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA\n"
        "  LEFT JOIN KORVA_FIN.AGENCIA A ON A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA\n"
        "  LEFT JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = A.CODIGO_BANCO\n"
        " ORDER BY D.CAMPO_ALTERADO");

    print::Report& r = ppR_DivergenciaHomologacao;
    r.name = "ppR_DivergenciaHomologacao";
    r.title = "Divergências Homologação Boleto";
    r.page = print::PageSetup::Custom(215.9 * kMilimetro, 279.4 * kMilimetro);
    r.page.marginLeft = r.page.marginTop = r.page.marginRight = r.page.marginBottom = 6.35 * kMilimetro;
    // Read after the page size and margins are set, because the column widths and right-hand
    // positions below derive from it.
    const double largura = r.page.PrintableWidth();

    // The rows start at 62, below the 55-unit logo, and step by 16. The last one, at 126, ends at
    // 142 and so fits the band's 150.
    print::Band& cabecalho = r.AddBand(print::BandKind::PageHeader, 150, "ppHeaderBand1");
    cabecalho.Add(print::Element::Picture({}, 0, 0, 110, 55).Named("ppImgLogotipo"));
    cabecalho.Add(Rotulo("ppLblTitulo", "", 120, 10, largura - 120, true));
    cabecalho.Add(Rotulo("ppLblEmpresa", "Empresa:", 0, 62, 100, true));
    cabecalho.Add(Campo("RAZAO_SOCIAL", 100, 62, largura - 100));
    cabecalho.Add(Rotulo("ppLblBanco", "Banco:", 0, 78, 100, true));
    cabecalho.Add(Campo("BANCO_DESCRICAO", 100, 78, largura - 100));
    cabecalho.Add(Rotulo("ppLblAgencia", "Agência:", 0, 94, 100, true));
    cabecalho.Add(Campo("AGENCIA_DESCRICAO", 100, 94, largura - 100));
    cabecalho.Add(Rotulo("ppLblConta", "Conta Corrente:", 0, 110, 100, true));
    cabecalho.Add(Campo("CONTA_DESCRICAO", 100, 110, largura - 100));
    cabecalho.Add(Rotulo("ppLblEspecie", "Espécie Cobrança:", 0, 126, 100, true));
    cabecalho.Add(Campo("ESPECIE_COBRANCA_DESCRICAO", 100, 126, largura - 100));

    print::Band& colunas = r.AddBand(print::BandKind::ColumnHeader, 20, "ppColumnHeaderBand1");
    // The captions and the detail fields share this third of the width, which keeps each value
    // under its heading.
    const double w = largura / 3;
    colunas.Add(Rotulo("ppLblCampoAlterado", "Campo Alterado", 0, 2, w, true));
    colunas.Add(Rotulo("ppLblValorAntigo", "Valor Antigo", w, 2, w, true));
    colunas.Add(Rotulo("ppLblValorNovo", "Valor Novo", 2 * w, 2, w, true));
    colunas.Add(print::Element::Line(0, 18, largura, 0));

    print::Band& detalhe = r.AddBand(print::BandKind::Detail, 18, "ppDetailBand1");
    detalhe.Add(Campo("CAMPO_ALTERADO", 0, 1, w));
    detalhe.Add(Campo("VALOR_ANTIGO", w, 1, w));
    detalhe.Add(Campo("VALOR_NOVO", 2 * w, 1, w));

    print::Band& rodape = r.AddBand(print::BandKind::PageFooter, 20, "ppFooterBand1");
    rodape.Add(print::Element::Line(0, 0, largura, 0));
    rodape.Add(Rotulo("ppLblSistema", "KORVA - Sistemas Corporativos", 0, 3, 220));
    rodape.Add(Rotulo("ppLblUsuarioTitulo", "Usuário:", 230, 3, 50, true));
    rodape.Add(Rotulo("ppLblUsuario", "", 280, 3, 120));
    rodape.Add(Rotulo("ppLblEmissao", "Emissão:", 410, 3, 50, true));
    rodape.Add(print::Element::System(print::SystemVariable::DateTime, "", 460, 3, 120).Named("ppSysDataEmissao"));
    rodape.Add(print::Element::System(print::SystemVariable::PageNofM, "", largura - 100, 3, 100).Named("ppSysPagina"));

    // The callback holds this form's address, which stays valid because the report is a member of
    // the form.
    r.beforePrint = [this](print::Report& rel) { ppR_DivergenciaHomologacaoBeforePrint(rel); };
}

TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() = default;

// Does nothing if the logo element is missing or hidden, or if a load was already attempted.
void TF_Rel_DivergenciaHomologacao::ppR_DivergenciaHomologacaoBeforePrint(print::Report& Report) {
    print::Element* logo = Report.Find("ppImgLogotipo");
    if (!logo || TagLogotipo != 0 || !logo->visible) return;
    // Set before the load, so a failed attempt is not repeated on later prints of this form.
    TagLogotipo = 1;
    try {
        // Without logo bytes, or when fetching them throws, the picture stays empty and the report
        // still prints.
        if (auto bytes = shell::LogotipoEmpresa()) logo->picture.assign(bytes->begin(), bytes->end());
    } catch (const std::exception&) {
    }
}

// Closing first forces a fresh read, since the divergence table is rewritten by each check that
// has a slip row.
void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao() {
    auto& q = Q_DivergenciaHomologacaoBoleto;
    q.Close();
    q.Open();
    // Closes the query on leaving, also when the preview throws. Being declared before previa, it
    // is destroyed after it, so the preview never outlives its open rows.
    struct Fecha {
        data::Query& q;
        ~Fecha() { q.Close(); }
    } fecha{q};
    // The result of Find is used directly, so these two labels must keep the names the constructor
    // gives them.
    ppR_DivergenciaHomologacao.Find("ppLblUsuario")->text = shell::UsuarioBanco();
    ppR_DivergenciaHomologacao.Find("ppLblTitulo")->text = "Divergências Homologação Boleto";
    DeviceType = "Screen";
    // Held in a member because the report keeps only a raw pointer to it, which remains set after
    // this method returns.
    fonte_ = std::make_unique<print::DataSetSource>(q);
    ppR_DivergenciaHomologacao.data = fonte_.get();
    ui::Freed<shell::forms::TF_Preview> previa(ui::createForm<shell::forms::TF_Preview>(this));
    previa->Execute(ppR_DivergenciaHomologacao);
}

}  // namespace bankslips::screen
