#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sys/HostNames.h"
#include "platform/sys/Preferences.h"

namespace {

namespace fs = std::filesystem;

struct SysPreferences : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("zv-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SysPreferences() {
        fs::remove_all(dir);
        sys::setEnvironment("XDG_CONFIG_HOME", dir.string());
    }
    ~SysPreferences() override {
        sys::setEnvironment("XDG_CONFIG_HOME", std::nullopt);
        fs::remove_all(dir);
    }
};

TEST_F(SysPreferences, AValueWrittenForAFormKeyIsReadBackAfterARestart) {
    const std::string key = sys::preferenceKey("NotaEntradaImportacaoXML");
    EXPECT_EQ(key, "Software\\Zarvento\\preferencias\\NotaEntradaImportacaoXML");
    {
        sys::Preferences store;
        ASSERT_TRUE(store.OpenKey(key, true));
        store.WriteString("caminho", "/srv/xml/a=b\n[c]");
        store.WriteInteger("colunas", 7);
        store.WriteBool("ativo", true);
    }
    sys::Preferences again;
    EXPECT_EQ(again.file(), dir / "zarvento" / "preferencias.ini");
    ASSERT_TRUE(again.OpenKey("software\\zarvento\\PREFERENCIAS\\NotaEntradaImportacaoXML", false));
    EXPECT_EQ(again.ReadString("caminho"), "/srv/xml/a=b\n[c]");
    EXPECT_EQ(again.ReadInteger("colunas"), 7);
    EXPECT_TRUE(again.ReadBool("ativo"));
}

TEST_F(SysPreferences, MissingKeysAndValuesBehaveAsTheRegistry) {
    sys::Preferences store;
    EXPECT_FALSE(store.OpenKey(sys::preferenceKey("Nada"), false));
    ASSERT_TRUE(store.OpenKey(sys::preferenceKey("F_Teste"), true));
    EXPECT_FALSE(store.ValueExists("x"));
    EXPECT_EQ(store.ReadString("x"), "");
    EXPECT_THROW(store.ReadInteger("x"), sys::PreferencesError);
    store.WriteString("x", "texto");
    EXPECT_THROW(store.ReadInteger("x"), sys::PreferencesError);
    EXPECT_TRUE(store.DeleteValue("x"));
    EXPECT_FALSE(store.ValueExists("x"));
    store.CloseKey();
    EXPECT_THROW(store.WriteString("y", "z"), sys::PreferencesError);
}

TEST_F(SysPreferences, TwoKeysKeepTheirOwnValues) {
    sys::Preferences a;
    a.OpenKey(sys::preferenceKey("A"), true);
    a.WriteString("v", "1");
    sys::Preferences b;
    b.OpenKey(sys::preferenceKey("B"), true);
    b.WriteString("v", "2");
    a.WriteString("w", "3");  // a must not lose what b wrote in the meantime
    sys::Preferences c;
    c.OpenKey(sys::preferenceKey("B"), false);
    EXPECT_EQ(c.ReadString("v"), "2");
    c.OpenKey(sys::preferenceKey("A"), false);
    EXPECT_EQ(c.ReadString("v"), "1");
    EXPECT_EQ(c.ReadString("w"), "3");
}

}  // namespace
