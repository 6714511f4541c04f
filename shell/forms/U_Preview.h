#pragma once
// The report preview window: the viewer, page navigation, the page-number box, zoom, print and
// close. The report is generated into the viewer the first time the page box takes the focus in a
// showing.
#include <string>

#include "platform/print/PreviewDevice.h"
#include "platform/print/Report.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/NumEdit.h"

namespace shell::forms {

enum class ZoomSetting { PageWidth, WholePage, Percentage };

// The report engine's viewer: the generated pages, the current page and the vertical scroll.
class TppViewer : public ui::Control {
public:
    explicit TppViewer(ui::Component* owner = nullptr) : ui::Control(owner) {}
    std::string ClassName() const override { return "TppViewer"; }
    bool Windowed() const override { return false; }

    print::Report* Report = nullptr;
    print::PreviewDevice Device;
    // Prints the report to the viewer's device (the producer's devices).
    // Also writes them as a PDF (Arquivo), which the desktop is asked to open.
    void Generate();
    int Generations = 0;
    std::string Arquivo;

    int AbsolutePageNo() const { return page_; }
    int PageCount() const { return Device.PageCount(); }
    void GotoPage(int page);
    void FirstPage() { GotoPage(1); }
    void PriorPage() { GotoPage(page_ - 1); }
    void NextPage() { GotoPage(page_ + 1); }
    void LastPage() { GotoPage(PageCount()); }

    // Vertical scroll in pixels of the current zoom; the range is the page's height.
    double VertPosition = 0;
    double HorzPosition = 0;
    double VisibleHeight = 400;
    double Increment = 8;
    double VertRange() const;
    double VertMax() const;
    void ScrollBy(double dx, double dy);

    ZoomSetting Zoom = ZoomSetting::PageWidth;
    int ZoomPercentage = 100;
    std::string Status = "...";
    // The engine's print dialog, then the printer.
    void Print();

    ui::NotifyEvent OnPageChange, OnStatusChange;

private:
    void setStatus(const std::string& s);
    int page_ = 0;
};

class TF_Preview : public ui::Form {
public:
    explicit TF_Preview(ui::Component* owner, std::string className = "TF_Preview");
    void Execute(print::Report& Report);

    void FormShow(ui::Component* sender);
    void NumEdit1Enter(ui::Component* sender);
    void NumEdit1Exit(ui::Component* sender);
    void NumEdit1KeyDown(ui::Component* sender, int& key, unsigned shift);
    void AdrockComboBox1Change(ui::Component* sender);

    bool Executed = false;
    TppViewer* ppViewer1;
    ui::Panel* Panel1;
    ui::Label* L_Status;
    ui::Panel* ToolBar1;
    ui::SpeedButton *B_Sair, *B_Imprime, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton6;
    TNumEdit* NumEdit1;
    ui::ComboBox* AdrockComboBox1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem *Imprime1, *Irparapgina1, *Zoom1, *Sair1;
};

}  // namespace shell::forms
