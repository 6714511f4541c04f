// The spooler's printer settings: the size protocol of form and printer reads, scripted failures, and
// the application's printer taking the selected paper form's size.
#include <gtest/gtest.h>

#include "platform/print/PrinterChoice.h"
#include "platform/print/PrinterSpooler.h"

namespace {

// The spooler and the catalogue are process-wide instances, so every test starts from a fresh
// Install and leaves them reset. The fixture shares its name with the class under test, which is
// why that one is written print::Spooler.
struct Spooler : ::testing::Test {
    print::Spooler& s = print::Spooler::Instance();
    void SetUp() override {
        print::SpoolPrinter epson;
        epson.name = "Epson LX-300";
        // Sizes are in thousandths of a millimetre: 210000 by 297000 is 210 by 297 mm.
        epson.forms = {{print::FORM_BUILTIN, "A4", 210000, 297000, 0, 0, 210000, 297000},
                       {print::FORM_USER, "Etiqueta", 100000, 50000, 0, 0, 100000, 50000}};
        s.Install({epson, print::SpoolPrinter{"PDF", "winspool", "FILE:", {}, {}, 0}}, "Epson LX-300");
    }
    // The catalogue is set after Install, because Install fills it too and would overwrite the
    // "Padrão" entry.
    void TearDown() override { s.Install({}, ""); print::PrinterCatalog::Instance().Set({"Padrão"}, "Padrão"); }
};

}  // namespace

TEST_F(Spooler, InstallsTheCatalogueAndReadsFormsBySize) {
    EXPECT_EQ(print::PrinterCatalog::Instance().Names(), (std::vector<std::string>{"Epson LX-300", "PDF"}));
    EXPECT_EQ(print::PrinterCatalog::Instance().Default(), "Epson LX-300");
    print::PrinterHandle h = 0;
    ASSERT_TRUE(s.OpenPrinter("Epson LX-300", h));
    std::size_t precisa = 0, n = 0;
    // The first call passes no buffer and is meant to fail: it reports in precisa the size to
    // allocate for the second call.
    EXPECT_FALSE(s.EnumForms(h, 1, nullptr, precisa, n));
    EXPECT_EQ(s.LastError(), print::ERROR_INSUFFICIENT_BUFFER);
    print::SpoolBuffer* b = s.AllocBuffer(precisa);
    ASSERT_TRUE(s.EnumForms(h, 1, b, precisa, n));
    EXPECT_EQ(n, 2u);
    EXPECT_FALSE(s.DeleteForm(h, "A4"));  // built-in forms stay
    EXPECT_TRUE(s.DeleteForm(h, "Etiqueta"));
    // The caller frees the buffer and closes the handle; the two counts below must then be back at
    // zero.
    s.FreeBuffer(b);
    EXPECT_TRUE(s.ClosePrinter(h));
    EXPECT_EQ(s.OpenHandles(), 0);
    EXPECT_EQ(s.LiveBuffers(), 0);
    // A failed open also clears h, which still held the number of the closed handle.
    EXPECT_FALSE(s.OpenPrinter("Nenhuma", h));
    EXPECT_EQ(h, 0);
}

TEST_F(Spooler, ScriptedFailuresAndTheSelectedFormsSize) {
    // Scripts a failure for the next OpenPrinter; the one after it works again, with no reset in
    // between.
    s.FailNext(print::SpoolStep::OpenPrinter, 1, print::ERROR_ACCESS_DENIED);
    print::PrinterHandle h = 0;
    EXPECT_FALSE(s.OpenPrinter("Epson LX-300", h));
    EXPECT_EQ(s.LastError(), print::ERROR_ACCESS_DENIED);
    EXPECT_EQ(print::Spooler::SysErrorMessage(print::ERROR_ACCESS_DENIED), "Acesso negado.");
    EXPECT_TRUE(s.OpenPrinter("Epson LX-300", h));  // only the next call failed
    s.ClosePrinter(h);

    print::ApplicationPrinter& app = print::ApplicationPrinter::Instance();
    std::string d, dr, p;
    print::DevModeHandle m = 0;
    app.GetPrinter(d, dr, p, m);
    EXPECT_EQ(d, "Epson LX-300");
    ASSERT_NE(m, 0);
    // The device mode is edited through a locked pointer. Each Lock needs its Unlock, which the
    // Locks count confirms, and the edit is handed back through SetPrinter.
    print::DeviceMode* dm = app.Lock(m);
    // The flag marks formName as a member that is filled in.
    dm->fields = print::DM_FORMNAME;
    dm->formName = "Etiqueta";
    app.Unlock(m);
    EXPECT_EQ(app.Locks(), 0);
    app.SetPrinter(d, dr, p, m);
    const print::PageSetup pg = app.PaperSetup();
    // The form is 100000 wide, so 100 mm / 25.4 * 96 gives about 377.95; its height of 50 mm gives
    // about 188.98.
    EXPECT_NEAR(pg.width, 100.0 / 25.4 * 96, 1e-6);  // 10 cm in 1/96 inch
    EXPECT_NEAR(pg.height, 50.0 / 25.4 * 96, 1e-6);
    // Without a device mode the printer's defaults come back: no form chosen, A4.
    app.SetPrinter(d, dr, p, 0);
    EXPECT_EQ(app.CurrentDeviceMode().formName, "");
    EXPECT_EQ(app.PaperSetup().width, print::PageSetup::A4().width);
}
