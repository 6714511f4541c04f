/*
 * Runs the browse form of KORVA_FIS.LAYOUT_NOTA_FISCAL and holds the two printer operations for
 * paper forms. The constructor sets up the grid, the update statements and the events; FormCreate
 * makes the record form, which shares DS_MainTable, so both forms stand on the same row.
 * Inserting, altering and deleting go through that record form, while the MainTable events supply
 * the key and the duplicate check. SetCustomForm and SetFormToPrinter use none of that state and
 * work on the printer currently selected in the application.
 */
#include "edoc/dialogs/U_LayoutNotaFiscal.h"

#include "platform/db/Session.h"
#include "platform/print/PrinterSpooler.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Types.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::dialogs {

TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;

namespace {

// Editing is turned off in both ReadOnly and Options.Editing, so a row changes through the record
// form and not in a grid cell.
ui::GridColumn coluna(const std::string& caption, const std::string& campo, int largura) {
    ui::GridColumn c;
    c.Caption = caption;
    c.FieldName = campo;
    c.Width = largura;
    c.ReadOnly = true;
    c.Options.Editing = false;
    return c;
}

// The spooler's buffer and the printer handle, released however the call ends.
struct LiberaImpressora {
    print::Spooler& s;
    // A reference to the caller's pointer, because the guard is set up while that pointer is still
    // null and must see the buffer allocated later. When an error comes before the allocation,
    // only the handle is closed.
    print::SpoolBuffer*& b;
    print::PrinterHandle h;
    ~LiberaImpressora() {
        if (b) s.FreeBuffer(b);
        s.ClosePrinter(h);
    }
};

}  // namespace

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(ui::Component* owner) : TF_EntryGrid5(owner, "TF_LayoutNotaFiscal") {
    SetName("F_LayoutNotaFiscal");
    SetCaption("Layout Nota Fiscal");
    MainTable.SQL().Add("SELECT L.* FROM KORVA_FIS.LAYOUT_NOTA_FISCAL L");
    // The template (LAYOUT) is written by the designer only.
    UPD_MainTable.ModifySQL.Add(
        "UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO"
        " WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
    // A new row is written without LAYOUT; LoadReport in the record form tests for a null template
    // and then keeps the empty report.
    UPD_MainTable.InsertSQL.Add(
        "INSERT INTO KORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO)"
        " VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)");
    UPD_MainTable.DeleteSQL.Add(
        "DELETE FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL");
    MainTable.AfterInsert = [this](data::DataSet& d) { MainTableAfterInsert(d); };
    MainTable.BeforePost = [this](data::DataSet& d) { MainTableBeforePost(d); };

    Grid = ui::make<ui::DBGrid>(this, "cxGrid1DBTableView1", this);
    Grid->SetDataSource(&DS_MainTable);
    Grid->Columns.push_back(coluna("Código", "ID_LAYOUT_NOTA_FISCAL", 143));
    Grid->Columns.push_back(coluna("Descrição", "DESCRICAO", 493));
    Grid->OnDblClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Localiza->SetVisible(false);
    B_Print->SetVisible(false);
    B_Novo->OnClick = [this](ui::Component* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](ui::Component* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](ui::Component* s) { B_ExcluiClick(s); };

    OnCreate = [this](ui::Component* s) { FormCreate(s); };
    OnShow = [this](ui::Component* s) { FormShow(s); };
    OnDestroy = [this](ui::Component* s) { FormDestroy(s); };
}

void TF_LayoutNotaFiscal::FormCreate(ui::Component* sender) {
    TF_EntryGrid5::FormCreate(sender);
    // The record form keeps a reference to DS_MainTable, so it must not outlive this form.
    F_LayoutNotaFiscalDetalhe = ui::createForm<TF_LayoutNotaFiscalDetalhe>(this, DS_MainTable);
}

void TF_LayoutNotaFiscal::FormShow(ui::Component* sender) {
    TF_EntryGrid5::FormShow(sender);
    // Closing first makes Open run the query again, so the rows are read anew at each showing.
    MainTable.Close();
    MainTable.Open();
}

void TF_LayoutNotaFiscal::FormDestroy(ui::Component* sender) {
    TF_EntryGrid5::FormDestroy(sender);
    // The pointer is global and another instance of this form would overwrite it in FormCreate, so
    // the record form is freed only by the form that owns it.
    if (F_LayoutNotaFiscalDetalhe && F_LayoutNotaFiscalDetalhe->Owner() == this) {
        F_LayoutNotaFiscalDetalhe->Free();
        F_LayoutNotaFiscalDetalhe = nullptr;
    }
}

void TF_LayoutNotaFiscal::MainTableAfterInsert(data::DataSet& ds) {
    // The key is set as soon as the row is inserted; MainTableBeforePost needs it in place, since
    // its query tells this row from the others by that key.
    ds.FieldByName("ID_LAYOUT_NOTA_FISCAL").SetAsFloat(shell::ProximoSequencial("KORVA_FIS.SQ_LAYOUT_NOTA_FISCAL"));
}

// The description is the template's name in the designer: a second layout of the same name would
// load and overwrite the first one's template.
void TF_LayoutNotaFiscal::MainTableBeforePost(data::DataSet& ds) {
    const std::string descricao = ds.FieldByName("DESCRICAO").AsString();
    if (descricao.empty()) return;
    // Leaving out the row's own key lets an edit keep its description: saving layout 7 counts only
    // rows with the same text and a key other than 7.
    const db::Value outros = MainTable.Session().scalar(
        "SELECT COUNT(*) FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = :D AND ID_LAYOUT_NOTA_FISCAL <> :I",
        {{"D", descricao}, {"I", ds.FieldByName("ID_LAYOUT_NOTA_FISCAL").AsFloat()}});
    if (outros.asInt() == 0) return;
    ui::MessageDlg("Já existe um layout com a descrição " + descricao + "! Por favor, verifique!", ui::mtError,
                   {ui::mbOK});
    ui::Abort();
}

void TF_LayoutNotaFiscal::B_NovoClick(ui::Component*) { F_LayoutNotaFiscalDetalhe->NovoRegistro(MainTable); }

void TF_LayoutNotaFiscal::B_AlteraClick(ui::Component* sender) {
    TF_EntryGrid5::B_AlteraClick(sender);
    F_LayoutNotaFiscalDetalhe->AlteraRegistro(MainTable);
}

void TF_LayoutNotaFiscal::B_ExcluiClick(ui::Component* sender) {
    TF_EntryGrid5::B_ExcluiClick(sender);
    F_LayoutNotaFiscalDetalhe->ExcluiRegistro(MainTable, true, 0);
}

void TF_LayoutNotaFiscal::SetCustomForm(const std::string& FormName, int ax, int ay) {
    print::ApplicationPrinter& printer = print::ApplicationPrinter::Instance();
    if (printer.Printers().empty()) return;
    // The device mode's form name holds 31 characters and its terminator; a longer name would be cut
    // and name another form than the one registered.
    std::size_t caracteres = 0;
    // UTF-8 continuation bytes are not counted: "Formulário" has 11 bytes but 10 characters.
    for (unsigned char c : FormName)
        if ((c & 0xC0) != 0x80) ++caracteres;
    if (caracteres >= print::CCHFORMNAME)
        throw ui::Error("O nome do formulário de papel \"" + FormName + "\" passa de 31 caracteres.");
    std::string device, driver, port;
    print::DevModeHandle hDevMode = 0;
    printer.GetPrinter(device, driver, port, hDevMode);
    if (hDevMode) {
        print::DeviceMode* devMode = printer.Lock(hDevMode);
        // Unlocks when the enclosing block ends, on a throw too, so the device mode is no longer
        // locked when printer.SetPrinter takes it below.
        struct Desbloqueia {
            print::ApplicationPrinter& p;
            print::DevModeHandle h;
            ~Desbloqueia() { p.Unlock(h); }
        } desbloqueia{printer, hDevMode};
        print::Spooler& spooler = print::Spooler::Instance();
        print::PrinterHandle hPrinter = 0;
        if (devMode && spooler.OpenPrinter(device, hPrinter)) {
            print::SpoolBuffer* formas = nullptr;
            LiberaImpressora libera{spooler, formas, hPrinter};
            std::size_t necessario = 0, quantidade = 0;
            // The first call passes no buffer and serves only to learn the size, so its result is
            // not tested. The second call fills the buffer and sets quantidade.
            spooler.EnumForms(hPrinter, 1, nullptr, necessario, quantidade);
            formas = spooler.AllocBuffer(necessario);
            if (!spooler.EnumForms(hPrinter, 1, formas, necessario, quantidade))
                throw ui::Error(print::Spooler::SysErrorMessage(spooler.LastError()));
            // An earlier form of this name is removed so that AddForm can register the new size.
            // quantidade was read before the deletion and is lowered only if something was
            // deleted.
            if (spooler.DeleteForm(hPrinter, FormName)) --quantidade;
            print::PaperForm forma;
            forma.flags = print::FORM_USER;
            forma.name = FormName;
            // Form sizes are in thousandths of a millimetre, so a centimetre is 10000 units: ax =
            // 21 gives 210000.
            forma.width = long(ax) * 10000;
            forma.height = long(ay) * 10000;
            forma.right = forma.width;
            forma.bottom = forma.height;
            if (!spooler.AddForm(hPrinter, 1, forma))
                throw ui::Error(print::Spooler::SysErrorMessage(spooler.LastError()));
            devMode->fields |= print::DM_FORMNAME;
            devMode->formName = FormName;
            devMode->fields |= print::DM_PAPERSIZE;
            // The new form is taken as the last of the list. Of 120 forms including an old one of
            // this name, 119 remain and the new one is number 120; with no old one it is 121.
            devMode->paperSize = int(quantidade) + 1;
        }
    }
    printer.SetPrinter(device, driver, port, hDevMode);
}

void TF_LayoutNotaFiscal::SetFormToPrinter(const std::string& FormName) {
    print::ApplicationPrinter& printer = print::ApplicationPrinter::Instance();
    std::string device, driver, port;
    print::DevModeHandle hDevMode = 0;
    printer.GetPrinter(device, driver, port, hDevMode);
    print::Spooler& spooler = print::Spooler::Instance();
    print::PrinterHandle hPrinter = 0;
    // SetPrinter changes the printer's own settings, which needs more than the right to print, so
    // full access is asked for here and a user without it gets the error at this point.
    if (!spooler.OpenPrinter(device, hPrinter, print::PRINTER_ALL_ACCESS)) throw ui::Error("OpenPrinter() failed.");
    print::SpoolBuffer* info = nullptr;
    LiberaImpressora libera{spooler, info, hPrinter};
    std::size_t necessario = 0;
    spooler.GetPrinter(hPrinter, 2, nullptr, necessario);
    if (necessario == 0) throw ui::Error("Falha no GetPrinter!");
    info = spooler.AllocBuffer(necessario);
    if (!spooler.GetPrinter(hPrinter, 2, info, necessario)) throw ui::Error("Falha no segundo GetPrinter().");
    // A reference into the info buffer, so the changes below go out with the SetPrinter call that
    // is given info.
    print::DeviceMode& dm = info->info.devMode;
    dm.formName = FormName;
    dm.fields |= print::DM_FORMNAME;
    // Only the members flagged in fields count. With the size bits cleared, the form name alone
    // settles the paper and an older size cannot contradict it.
    dm.fields &= ~(print::DM_PAPERSIZE | print::DM_PAPERLENGTH | print::DM_PAPERWIDTH);
    if (!spooler.SetPrinter(hPrinter, 2, info, 0)) throw ui::Error("Falha no WinSpool.SetPrinter().");
    // Zero goes in place of hDevMode, so the device mode read before the change is not put back.
    printer.SetPrinter(device, driver, port, 0);
}

}  // namespace edoc::dialogs
