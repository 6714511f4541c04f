/*
 * Prints or previews one invoice in two steps. The options form copies the invoice's values into
 * read-only edits, and the destination company is checked against the company table when its edit
 * is left, which sets a flag. The button handler goes on only with that flag set, then builds the
 * report, hands it the destination code and renders it to a printer or a preview. The report lays
 * out its bands when constructed and fetches its data in its before-print event, from the same
 * list row the form shows.
 */
#include "edoc/invoiceprint/U_Rel_Nota_Entrada_Unica.h"

#include "platform/data/FormatFloat.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/ErroConversao.h"
#include "shell/forms/C_PesquisaGlobal2.h"
#include "shell/forms/NavegacaoEnter.h"
#include "shell/forms/U_Preview.h"

namespace edoc::invoiceprint {

namespace {

std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    // Without this return a blank text would pass npos to substr, which throws.
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A column of the list's invoice row as it shows; empty when the list has no such column.
std::string valor(data::Query& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return f == nullptr || f->IsNull() ? "" : f->AsString();
}

// Unlike valor, a missing column or a null shows as zero with two decimals and not as an empty
// text.
std::string dinheiro(data::Query& q, const char* campo) {
    const data::Field* f = q.FindField(campo);
    return data::FormatFloat("###,##0.00", f == nullptr || f->IsNull() ? 0.0 : f->AsFloat());
}

}  // namespace

TF_Relatorio_Nota_Entrada_Unica::TF_Relatorio_Nota_Entrada_Unica(ui::Component* owner,
                                                                 shell::ContextoImpressaoLista& lista)
    : TF_Relatorio_Default(owner), lista_(lista) {
    // The report its before-print routine is named for; the preview's print takes the title the print
    // button gives its job.
    Relatorio.name = "QuickRep1";
    Relatorio.title = "Nota de Entrada";
    SetTitulo("Nota de Entrada");
    // The average cost is asked for today's date and the invoice's company, so printing the same
    // invoice on another day can give another cost. Items without a positive material and
    // warehouse code are left out, and the rest keep their entry order.
    Q_Item_Entrada.SQL().Add(
        "SELECT /*PRG #1762*/ I.CODIGO_MATERIAL, M.NOME, I.CODIGO_ALMOXARIFADO, I.QUANTIDADE_UND,"
        " I.UNIDADE_ENTRADA, I.VALOR_TOTAL,"
        " KORVA_MAT.CUSTO_MEDIO(I.CODIGO_MATERIAL, TRUNC(SYSDATE), N.CODIGO_EMPRESA) CUSTO_MEDIO"
        " FROM KORVA_MAT.ITEM_ENTRADA I"
        " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
        " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " AND I.CODIGO_MATERIAL > 0 AND I.CODIGO_ALMOXARIFADO > 0"
        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA");
    Relatorio.page = print::PageSetup::A4(print::Orientation::Portrait);
    // The height of 165 holds seven value rows of 17, which end at 119, then the heading at 125
    // and the column heads at 145.
    print::Band& corpo = Relatorio.AddBand(print::BandKind::Title, 165, "QRBand1");
    const char* const rotulos[] = {"Número", "Empresa Origem", "Empresa Destino", "Entrada", "Emissão",
                                   "Total dos Itens", "Total da Nota"};
    const char* const nomes[] = {"NotaEntradaID", "EmpresaOrigemID", "EmpresaDestinoID", "DataEntrada",
                                 "DataEmissao", "TotalItens", "TotalGeral"};
    for (int i = 0; i < 7; ++i) {
        corpo.Add(print::Element::Label(rotulos[i], 0, i * 17, 110));
        // The value labels start empty and are found again by name in QuickRep1BeforePrint, so a
        // name changed here must be changed there too.
        corpo.Add(print::Element::Label("", 120, i * 17, 200).Named(nomes[i]));
    }
    corpo.Add(print::Element::Label("M A T E R I A I S", 0, 125, 300).Bold());
    print::Band& materiais = Relatorio.AddBand(print::BandKind::Detail, 17, "Materiais");
    struct Coluna {
        const char *titulo, *campo, *formato;
        double left, width;
        print::Align align;
    };
    // One table places both the heads and the item values, which keeps them lined up. A column
    // must end before the next one starts: Material runs from 55 to 305 and Almox. begins at 310.
    const Coluna colunas[] = {{"Item", "CODIGO_MATERIAL", "00000", 0, 50, print::Align::Left},
                              {"Material", "NOME", "", 55, 250, print::Align::Left},
                              {"Almox.", "CODIGO_ALMOXARIFADO", "000", 310, 40, print::Align::Left},
                              {"Qtde.", "QUANTIDADE_UND", "###,##0.00", 355, 80, print::Align::Right},
                              {"Unid.", "UNIDADE_ENTRADA", "", 440, 40, print::Align::Left},
                              {"Total", "VALOR_TOTAL", "###,##0.00", 485, 90, print::Align::Right},
                              {"C.Médio (R$)", "CUSTO_MEDIO", "###,##0.00", 580, 100, print::Align::Right}};
    for (const Coluna& c : colunas) {
        // The column heads stand under "M A T E R I A I S", in the body, right above the first material.
        corpo.Add(print::Element::Label(c.titulo, c.left, 145, c.width).Aligned(c.align).Bold());
        materiais.Add(print::Element::DataText(c.campo, c.left, 0, c.width, c.formato).Aligned(c.align).Named(c.campo));
    }
    // The source wraps Q_Item_Entrada and is a member, as the report keeps its address after the
    // constructor ends.
    Relatorio.data = &fonteItens_;
    Relatorio.beforePrint = [this](print::Report&) { QuickRep1BeforePrint(); };
}

// Needs a current invoice row in the list, and SetEmpresaDestino must have been called by now or
// the destination prints empty.
void TF_Relatorio_Nota_Entrada_Unica::QuickRep1BeforePrint() {
    data::Query& nota = lista_.QueryNotaEntrada();
    // Closed first so that a second run with the same report reads the items again for the row
    // that is current then.
    Q_Item_Entrada.Close();
    // FieldByName is used for the key because the report cannot do without it, while the header
    // values go through valor and dinheiro, which accept a list without the column.
    Q_Item_Entrada.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetValue(nota.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
    Q_Item_Entrada.Open();
    Relatorio.Find("NotaEntradaID")->text = valor(nota, "NOTA_ENTRADA");
    Relatorio.Find("EmpresaOrigemID")->text = valor(nota, "CODIGO_EMPRESA");
    Relatorio.Find("DataEntrada")->text = valor(nota, "DATA_ENTRADA");
    Relatorio.Find("DataEmissao")->text = valor(nota, "DATA_EMISSAO");
    Relatorio.Find("TotalItens")->text = dinheiro(nota, "TOTAL_PRODUTOS");
    Relatorio.Find("TotalGeral")->text = dinheiro(nota, "VALOR_TOTAL");
    Relatorio.Find("EmpresaDestinoID")->text = FEmpresaDestinoID;
}

TF_Rel_Nota_Entrada_Unica::TF_Rel_Nota_Entrada_Unica(ui::Component* owner, shell::ContextoImpressaoLista& lista)
    : TF_Print_Form(owner, "TF_Rel_Nota_Entrada_Unica"), lista_(lista) {
    SetName("F_Rel_Nota_Entrada_Unica");
    SetCaption("Nota de Entrada");
    // Makes an edit owned by and placed on this form. The destination code is the one edit left
    // open to typing.
    auto edit = [this](const char* nome, bool somenteLeitura) {
        auto* e = ui::make<ui::Edit>(this, nome, this);
        e->ReadOnly = somenteLeitura;
        return e;
    };
    NotaEntradaID = edit("NotaEntradaID", true);
    EmpresaOrigemID = edit("EmpresaOrigemID", true);
    EmpresaOrigemRazaoSocial = edit("EmpresaOrigemRazaoSocial", true);
    EmpresaDestinoID = edit("EmpresaDestinoID", false);
    BtnPesquisaEmpresaDestino = ui::make<ui::SpeedButton>(this, "BtnPesquisaEmpresaDestino", this);
    EmpresaDestinoRazaoSocial = edit("EmpresaDestinoRazaoSocial", true);
    BuscaEmpresa.SQL().Add(
        "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    BtnPesquisaEmpresaDestino->OnClick = [this](ui::Component* s) { BtnPesquisaEmpresaDestinoClick(s); };
    EmpresaDestinoID->OnExit = [this](ui::Component* s) { EmpresaDestinoIDExit(s); };
    // Both buttons preview or print through the one handler.
    B_Visualiza->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](ui::Component* s) { B_VisualizaClick(s); };
    OnKeyPress = [this](ui::Component*, char& key) { shell::forms::NavegaEnter(*this, key); };
    // The base class's routine is called by its qualified name and first, since a plain FormShow
    // call would reach just the one of this class.
    OnShow = [this](ui::Component* s) {
        TF_Print_Form::FormShow(s);
        FormShow(s);
    };
}

// Copies the values once on showing; the edits are not bound to the row.
void TF_Rel_Nota_Entrada_Unica::FormShow(ui::Component*) {
    data::Query& nota = lista_.QueryNotaEntrada();
    NotaEntradaID->SetText(valor(nota, "NOTA_ENTRADA"));
    EmpresaOrigemID->SetText(valor(nota, "CODIGO_EMPRESA"));
    EmpresaOrigemRazaoSocial->SetText(valor(nota, "RAZAO_SOCIAL_EMPRESA"));
}

void TF_Rel_Nota_Entrada_Unica::BtnPesquisaEmpresaDestinoClick(ui::Component*) {
    if (EmpresaDestinoID->CanFocus()) EmpresaDestinoID->SetFocus();
    const data::Variant v = shell::forms::F_PesquisaGlobal2->Open(
        "SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA ", 1, 1, 1,
        shell::forms::pgWordSearch);
    // Leaving the search without a choice keeps the code typed before and its check result.
    if (v.IsNull()) return;
    EmpresaDestinoID->SetText(v.AsString());
    // Setting the text from code does not run the check, so it is called here to fill the name and
    // the flag for the new code.
    EmpresaDestinoIDExit(EmpresaDestinoID);
}

void TF_Rel_Nota_Entrada_Unica::EmpresaDestinoIDExit(ui::Component*) {
    // The flag and the name are reset before anything can return or raise, so an empty,
    // non-numeric or unknown code cannot keep the result of the code before it.
    EmpresaDestinoOK = false;
    EmpresaDestinoRazaoSocial->SetText("");
    const std::string t = apara(EmpresaDestinoID->Text());
    if (t.empty()) return;
    // A text that is no whole number raises the conversion error and the focus stays.
    const long long codigo = shell::textoParaInteiro(t);
    BuscaEmpresa.Close();
    BuscaEmpresa.ParamByName("CODIGO_EMPRESA").SetAsInteger(codigo);
    BuscaEmpresa.Open();
    if (!BuscaEmpresa.IsEmpty()) {
        EmpresaDestinoRazaoSocial->SetText(BuscaEmpresa.FieldByName("RAZAO_SOCIAL").AsString());
        EmpresaDestinoOK = true;
    }
}

void TF_Rel_Nota_Entrada_Unica::B_VisualizaClick(ui::Component* sender) {
    // Takes the focus off the destination edit before its text and flag are read.
    SetActiveControl(nullptr);
    const std::string destino = apara(EmpresaDestinoID->Text());
    if (destino.empty()) {
        ui::MessageDlg("A empresa destino deve ser informada!", ui::mtError, {ui::mbOK});
        if (EmpresaDestinoID->CanFocus()) EmpresaDestinoID->SetFocus();
        return;
    }
    // The flag comes from EmpresaDestinoIDExit, so a code that was typed but not found stops here,
    // before a report is built.
    if (!EmpresaDestinoOK) {
        ui::MessageDlg("A empresa " + destino + " não existe.", ui::mtWarning, {ui::mbOK});
        return;
    }
    // Declared ahead of the printer and the preview that use it, so it is destroyed after them.
    ui::Freed<TF_Relatorio_Nota_Entrada_Unica> relatorio(new TF_Relatorio_Nota_Entrada_Unica(this, lista_));
    relatorio->SetEmpresaDestino(destino);
    // Any sender other than the print button gets the preview.
    if (sender == B_Imprime) {
        print::PrinterSettings config;
        config.title = "Nota de Entrada";
        // When no printer is chosen, nothing is rendered and the form stays open.
        if (!print::PrinterCatalog::Instance().Choose(config)) return;
        print::PrinterDevice impressora(config);
        print::RenderReport(relatorio->Relatorio, impressora);
    } else {
        ui::Freed<shell::forms::TF_Preview> preview(ui::createForm<shell::forms::TF_Preview>(this));
        preview->Execute(relatorio->Relatorio);
    }
}

}  // namespace edoc::invoiceprint
