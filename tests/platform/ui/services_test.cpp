/*
 * Checks timers, language tables, the grid's texts and the coloured log without real waiting. A
 * manual clock, put in place by a scope object, drives the timers, and their handlers run inside
 * advance() on the test's own thread. The language and the application's exception handler outlive
 * a test, so the tests that change them set them again at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sys/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Timer.h"

namespace {

TEST(UiTimer, FiresOnceWhenTheTestClockAdvancesItsIntervalNotBefore) {
    sys::ManualClock clock;
    sys::ClockScope scope(clock);
    ui::Timer timer;
    int fired = 0;
    timer.OnTimer = [&](ui::Component*) { ++fired; };
    timer.SetInterval(6000);
    timer.SetEnabled(true);
    clock.advance(5999);
    // 5999 of the 6000 has passed, so even pumping the messages must not fire it.
    ui::application().ProcessMessages();
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    EXPECT_EQ(fired, 1);
    // The 60000 that follows would be ten more intervals; a disabled timer misses them all.
    timer.SetEnabled(false);
    clock.advance(60000);
    EXPECT_EQ(fired, 1);
}

TEST(UiTimer, AHandlerErrorGoesToTheApplicationHandler) {
    sys::ManualClock clock;
    sys::ClockScope scope(clock);
    std::string seen;
    auto previous = ui::application().SetOnException([&](ui::Component*, const std::exception& e) { seen = e.what(); });
    ui::Timer timer;
    timer.OnTimer = [&](ui::Component*) { throw std::runtime_error("servidor fora do ar"); };
    timer.SetInterval(180000);
    timer.SetEnabled(true);
    clock.advance(180000);
    EXPECT_EQ(seen, "servidor fora do ar");
    // The handler refers to the local string, so it must not stay installed after this test.
    ui::application().SetOnException(previous);
}

TEST(UiLocalization, LanguageIndexAndStringTables) {
    struct Case {
        const char* text;
        // Text that is not a known index falls back to 1, and spaces around a number are ignored.
        int language;
    } cases[] = {{"2", 2}, {"3", 3}, {"", 1}, {"x", 1}, {"7", 1}, {" 2 ", 2}};
    for (auto& c : cases) {
        ui::SetLanguage(ui::LanguageFromText(c.text));
        EXPECT_EQ(ui::Language(), c.language) << c.text;
    }
    ui::LangTable t;
    // The texts stand in the order of the indexes 1, 2 and 3; the third is left empty to reach the
    // fallback.
    t.Add("IDS_0", "Listagem ", "Listado ", "");
    ui::SetLanguage(2);
    EXPECT_EQ(t.Get("IDS_0"), "Listado ");
    ui::SetLanguage(3);
    EXPECT_EQ(t.Get("IDS_0"), "Listagem ");  // no English text: Portuguese
    EXPECT_THROW(t.Get("IDS_9"), ui::Error);
    ui::SetLanguage(1);
}

TEST(UiLocalization, GridLocalizerLoadsItsIniWhenPresentAndClampsTheLanguage) {
    auto file = std::filesystem::temp_directory_path() / "zv-traducaodevexpress.ini";
    std::ofstream(file) << "[English]\ncxSGridNone=None\n[Portuguese (Brazil)]\ncxSGridNone=Nenhum\n";
    ui::GridLocalizer l;
    EXPECT_FALSE(l.LoadFromFile(file.string() + ".nada"));
    ASSERT_TRUE(l.LoadFromFile(file.string()));
    l.SetLanguageIndex(1);
    // The key is in the loaded file, yet an inactive localizer hands back the caller's default.
    EXPECT_EQ(l.Text("cxSGridNone", "?"), "?");  // not active yet
    l.SetActive(true);
    EXPECT_EQ(l.Text("cxSGridNone"), "Nenhum");
    l.SetLanguageIndex(5);
    EXPECT_EQ(l.LanguageIndex(), 1);
    EXPECT_EQ(l.Text("outro", "padrão"), "padrão");
    std::filesystem::remove(file);
}

TEST(UiControls, RichLogKeepsColourAndWeightPerLine) {
    ui::RichLog log;
    log.AddLine("Nota 123 importada", ui::clGreen);
    log.AddLine("Falha ao baixar o XML", ui::clRed, true);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].color, ui::clRed);
    EXPECT_TRUE(log.Lines()[1].bold);
    EXPECT_EQ(*ui::colorFromName("clWindowText"), ui::clWindowText);
    // The hex digits run blue, green, red: 106 is 6A, 36 is 24 and 10 is 0A.
    EXPECT_EQ(ui::colorToName(ui::RGB(10, 36, 106)), "$006A240A");
    EXPECT_EQ(*ui::colorFromName("$006A240A"), ui::RGB(10, 36, 106));
    EXPECT_FALSE(ui::colorFromName("clNada"));
}

}  // namespace
