/*
 * Previews a report in a modal form: one rendering pass fills the viewer's pages and a PDF that
 * the desktop is asked to open. Execute stores the report and shows the form, FormShow re-arms
 * generation, and the page box taking the focus runs Generate. The viewer holds the page number
 * and scroll position; its two events bring the number and the status text back to the form.
 * Printing renders the report again instead of reusing the preview pages.
 */
#include "shell/forms/U_Preview.h"

#include <algorithm>

#include "platform/print/PdfDevice.h"
#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterDevice.h"
#include "platform/print/ReportRenderer.h"
#include "platform/sys/Shell.h"
#include "platform/sys/TempFolder.h"
#include "shell/forms/C_Global_Form.h"

namespace shell::forms {

// The text is stored before the event is raised because the form's handler reads Status from the
// viewer.
void TppViewer::setStatus(const std::string& s) {
    Status = s;
    if (OnStatusChange) OnStatusChange(this);
}

namespace {

// The pages go to the viewer and, at once, to the PDF the person opens.
struct DoisDestinos : print::PageDevice {
    DoisDestinos(print::PageDevice& a, print::PageDevice& b) : a(a), b(b) {}
    void AddPage(const print::Page& p) override {
        a.AddPage(p);
        b.AddPage(p);
    }
    void Finish() override {
        a.Finish();
        b.Finish();
    }
    print::PageDevice &a, &b;
};

}  // namespace

// The PDF is named after the title, or after the report's name when the title is empty.
void TppViewer::Generate() {
    if (!Report) return;
    Device.Clear();
    setStatus("Gerando páginas...");
    // No window shows the pages beside a headless session: they are also written as a PDF of the
    // user's own, which the desktop is asked to open (the terminal names it, the page links it).
    Arquivo = sys::newFileIn(sys::privateTempFolder(), Report->title.empty() ? Report->name : Report->title, ".pdf");
    {
        // The inner block destroys the PDF device before the desktop is asked to open its file.
        print::PdfDevice pdf(Arquivo);
        DoisDestinos destinos(Device, pdf);
        print::RenderReport(*Report, destinos);
    }
    ++Generations;
    setStatus(std::to_string(Device.PageCount()) + " página(s)");
    sys::shell().execute({"open", Arquivo, "", sys::ShowWindow::Normal});
    // Zero matches no page, so GotoPage(1) gets past its same-page test and raises OnPageChange
    // even when page 1 was showing before. With no pages it returns early and the number stays 0.
    page_ = 0;
    GotoPage(1);
}

// Out-of-range numbers are pulled in: of 5 pages, 9 gives 5 and 0 gives 1, so PriorPage and
// NextPage need no bounds test. The empty case must return first, since std::clamp requires a
// lower bound no greater than the upper one.
void TppViewer::GotoPage(int page) {
    if (PageCount() == 0) return;
    page = std::clamp(page, 1, PageCount());
    if (page == page_) return;
    page_ = page;
    VertPosition = 0;
    if (OnPageChange) OnPageChange(this);
}

// Only the percentage mode scales the height: 1100 at 50% gives 550. Without a current page the
// range is 0, which makes VertMax 0 too.
double TppViewer::VertRange() const {
    if (page_ < 1 || page_ > Device.PageCount()) return 0;
    const double h = Device.PageAt(page_).height;
    return Zoom == ZoomSetting::Percentage ? h * ZoomPercentage / 100.0 : h;
}

// A page shorter than the visible height gives 0 instead of a negative number, which ScrollBy
// needs as a valid upper bound.
double TppViewer::VertMax() const { return std::max(0.0, VertRange() - VisibleHeight); }

void TppViewer::ScrollBy(double dx, double dy) {
    HorzPosition = std::max(0.0, HorzPosition + dx);
    VertPosition = std::clamp(VertPosition + dy, 0.0, VertMax());
}

void TppViewer::Print() {
    if (!Report) return;
    print::PrinterSettings settings;
    settings.printer = print::PrinterCatalog::Instance().Default();
    settings.title = Report->title.empty() ? Report->name : Report->title;
    if (!print::PrinterCatalog::Instance().Choose(settings)) return;
    print::PrinterDevice printer(settings);
    print::RenderReport(*Report, printer);
}

TF_Preview::TF_Preview(ui::Component* owner, std::string className) : ui::Form(owner, std::move(className)) {
    SetCaption("Visualização");
    ppViewer1 = ui::make<TppViewer>(this, "ppViewer1", this);
    Panel1 = ui::make<ui::Panel>(this, "Panel1", this);
    L_Status = ui::make<ui::Label>(this, "L_Status", Panel1);
    L_Status->SetCaption("...");
    ToolBar1 = ui::make<ui::Panel>(this, "ToolBar1", this);
    B_Sair = BotaoBarra(this, ToolBar1, "B_Sair", "&Sair", "Fechar a janela");
    B_Imprime = BotaoBarra(this, ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório");
    SpeedButton3 = BotaoBarra(this, ToolBar1, "SpeedButton3", "", "Primeira página");
    SpeedButton4 = BotaoBarra(this, ToolBar1, "SpeedButton4", "", "Página anterior");
    SpeedButton5 = BotaoBarra(this, ToolBar1, "SpeedButton5", "", "Próxima página");
    SpeedButton6 = BotaoBarra(this, ToolBar1, "SpeedButton6", "", "Última página");
    for (auto* b : {B_Sair, B_Imprime, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6}) b->Width = 87, b->Height = 50;
    auto* paginacao = ui::make<ui::Label>(this, "Label1", ToolBar1);
    paginacao->SetCaption("Paginação");
    NumEdit1 = ui::make<TNumEdit>(this, "NumEdit1", ToolBar1);
    NumEdit1->SetAlignment(ui::taCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->Hint = "Ir para a página ...";
    auto* zoom = ui::make<ui::Label>(this, "Label2", ToolBar1);
    zoom->SetCaption("Zoom");
    AdrockComboBox1 = ui::make<ui::ComboBox>(this, "AdrockComboBox1", ToolBar1);
    AdrockComboBox1->Style = ui::csDropDownList;
    AdrockComboBox1->Hint = "Zoom";
    AdrockComboBox1->TabStop = true;
    // AdrockComboBox1Change compares the first three texts literally and parses the rest as
    // numbers, so a changed entry must be changed there too.
    AdrockComboBox1->Items = {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%",
                              "75%", "100%", "150%"};

    B_Sair->OnClick = [this](ui::Component*) { Close(); };
    B_Imprime->OnClick = [this](ui::Component*) { ppViewer1->Print(); };
    SpeedButton3->OnClick = [this](ui::Component*) { ppViewer1->FirstPage(); };
    SpeedButton4->OnClick = [this](ui::Component*) { ppViewer1->PriorPage(); };
    SpeedButton5->OnClick = [this](ui::Component*) { ppViewer1->NextPage(); };
    SpeedButton6->OnClick = [this](ui::Component*) { ppViewer1->LastPage(); };
    NumEdit1->OnEnter = [this](ui::Component* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](ui::Component* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](ui::Component* s, int& k, unsigned sh) { NumEdit1KeyDown(s, k, sh); };
    AdrockComboBox1->OnChange = [this](ui::Component* s) { AdrockComboBox1Change(s); };
    ppViewer1->OnPageChange = [this](ui::Component*) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); };
    ppViewer1->OnStatusChange = [this](ui::Component*) { L_Status->SetCaption(ppViewer1->Status); };

    PopupMenu1 = ui::make<ui::PopupMenu>(this, "PopupMenu1");
    Imprime1 = PopupMenu1->AddItem(this, "Imprime1", "Imprime", "Ctrl+P", [this](ui::Component*) { B_Imprime->Click(); });
    Irparapgina1 = PopupMenu1->AddItem(this, "Irparapgina1", "Ir para página ...", "Ctrl+G",
                                       [this](ui::Component*) { NumEdit1->SetFocus(); });
    Zoom1 = PopupMenu1->AddItem(this, "Zoom1", "Zoom", "Ctrl+Z", [this](ui::Component*) { AdrockComboBox1->SetFocus(); });
    Sair1 = PopupMenu1->AddItem(this, "Sair1", "Sair", "Esc", [this](ui::Component*) { B_Sair->Click(); });
    PopupMenu = PopupMenu1;
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// Only the address is kept, so the report must live through every Generate and Print of this
// showing.
void TF_Preview::Execute(print::Report& Report) {
    ppViewer1->Report = &Report;
    ShowModal();
}

// Clearing Executed makes the next focus on the page box generate again, for the report Execute
// has just stored.
void TF_Preview::FormShow(ui::Component*) {
    Executed = false;
    AdrockComboBox1->SetItemIndex(0);
    ppViewer1->Zoom = ZoomSetting::PageWidth;
}

void TF_Preview::NumEdit1Enter(ui::Component*) {
    if (Executed) return;
    ppViewer1->Generate();
    // Set only after Generate returns: if that raises, the next focus tries again. Once set,
    // coming back to the box, as after a zoom change, does not regenerate.
    Executed = true;
}

void TF_Preview::NumEdit1Exit(ui::Component*) { ppViewer1->GotoPage(int(NumEdit1->Value())); }

void TF_Preview::NumEdit1KeyDown(ui::Component* sender, int& key, unsigned shift) {
    TppViewer& v = *ppViewer1;
    switch (key) {
        case ui::VK_RETURN: NumEdit1Exit(sender); break;
        case ui::VK_PRIOR:
            // At the top of a page the key turns to the bottom of the one before; VertMax is read
            // after the turn because it depends on the new page's height. Elsewhere it moves ten
            // steps, 80 with the default Increment of 8.
            if (v.VertPosition != 0) {
                v.ScrollBy(0, -10 * v.Increment);
            } else if (v.AbsolutePageNo() > 1) {
                v.PriorPage();
                v.VertPosition = v.VertMax();
            }
            break;
        case ui::VK_NEXT:
            if (v.VertPosition < v.VertMax()) {
                v.ScrollBy(0, 10 * v.Increment);
            } else if (v.AbsolutePageNo() < v.PageCount()) {
                v.NextPage();
                v.VertPosition = 0;
            }
            break;
        case ui::VK_END:
            // The comparison is exact: Ctrl held together with another modifier moves within the
            // page.
            if (shift == ui::ssCtrl)
                v.LastPage();
            else
                v.VertPosition = v.VertMax();
            break;
        case ui::VK_HOME:
            if (shift == ui::ssCtrl)
                v.FirstPage();
            else
                v.VertPosition = 0;
            break;
        case ui::VK_LEFT: v.ScrollBy(-v.Increment, 0); break;
        case ui::VK_RIGHT: v.ScrollBy(v.Increment, 0); break;
        case ui::VK_UP: v.ScrollBy(0, -v.Increment); break;
        case ui::VK_DOWN: v.ScrollBy(0, v.Increment); break;
        default: break;
    }
}

void TF_Preview::AdrockComboBox1Change(ui::Component*) {
    TppViewer& v = *ppViewer1;
    const std::string z = AdrockComboBox1->Text();
    if (z == "Largura da Página") {
        v.Zoom = ZoomSetting::PageWidth;
    } else if (z == "Página Inteira") {
        v.Zoom = ZoomSetting::WholePage;
    } else if (z == "Tamanho Normal") {
        v.Zoom = ZoomSetting::Percentage;
        v.ZoomPercentage = 100;
    } else if (!z.empty()) {
        v.Zoom = ZoomSetting::Percentage;
        // std::stoi stops at the percent sign, so "75%" gives 75.
        v.ZoomPercentage = std::stoi(z);
    }
    // A zero move applies the limits of the new zoom: for a page 1100 high, position 1000 at 150%
    // becomes 150 at 50% (550 less the visible 400).
    v.ScrollBy(0, 0);
    // The page box has the handler for the scrolling keys, so it gets the focus back.
    if (NumEdit1->CanFocus()) NumEdit1->SetFocus();
}

}  // namespace shell::forms
