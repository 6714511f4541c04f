/*
 * Exercises a registry-like store of keys and typed values that is kept in an ini file under the
 * user's configuration folder. The fixture points XDG_CONFIG_HOME at a folder of its own, so the
 * tests can write, reopen and even hand-edit the file. Persistence is checked by opening a second
 * store on the same file, since a single object could answer from memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sys/HostNames.h"
#include "platform/sys/Preferences.h"

namespace {

namespace fs = std::filesystem;

// The folder name joins the run's random seed and the test's name, which keeps tests apart. It is
// cleared before use as well, in case an earlier run stopped halfway.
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
        // The value holds an equals sign, a line break and brackets, which are the ini file's own
        // syntax, so it comes back intact only if the store escapes them.
        store.WriteString("caminho", "/srv/xml/a=b\n[c]");
        store.WriteInteger("colunas", 7);
        store.WriteBool("ativo", true);
    }
    sys::Preferences again;
    EXPECT_EQ(again.file(), dir / "zarvento" / "preferencias.ini");
    // Key names are matched without regard to case, and false means the key is not created when
    // absent.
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
    // A missing string reads as empty, but a missing integer throws, as does a value stored as
    // text.
    EXPECT_THROW(store.ReadInteger("x"), sys::PreferencesError);
    store.WriteString("x", "texto");
    EXPECT_THROW(store.ReadInteger("x"), sys::PreferencesError);
    EXPECT_TRUE(store.DeleteValue("x"));
    EXPECT_FALSE(store.ValueExists("x"));
    store.CloseKey();
    // Writing needs an open key; after CloseKey there is none.
    EXPECT_THROW(store.WriteString("y", "z"), sys::PreferencesError);
}

TEST_F(SysPreferences, TwoKeysKeepTheirOwnValues) {
    sys::Preferences a;
    a.OpenKey(sys::preferenceKey("A"), true);
    a.WriteString("v", "1");
    sys::Preferences b;
    b.OpenKey(sys::preferenceKey("B"), true);
    b.WriteString("v", "2");
    // Store a was opened before b wrote, so writing back what it first read would drop key B. Its
    // write has to keep what is in the file by now.
    a.WriteString("w", "3");  // a must not lose what b wrote in the meantime
    sys::Preferences c;
    c.OpenKey(sys::preferenceKey("B"), false);
    EXPECT_EQ(c.ReadString("v"), "2");
    c.OpenKey(sys::preferenceKey("A"), false);
    EXPECT_EQ(c.ReadString("v"), "1");
    EXPECT_EQ(c.ReadString("w"), "3");
}

TEST_F(SysPreferences, OnlyAWholeIntegerReadsAsOne) {
    // Written by hand (or by another version), the file may hold any text after "i:".
    fs::create_directories(dir / "zarvento");
    std::ofstream(dir / "zarvento" / "preferencias.ini")
        << "[Software\\\\X]\n"  // the file doubles a key's backslashes
           "letras=i:abc\nlongo=i:99999999999\nresto=i:12abc\nvazio=i:\nespaco=i: 5\n"
           "ok=i:-2147483648\nmaximo=i:2147483647\n";
    sys::Preferences store;
    ASSERT_TRUE(store.OpenKey("Software\\X", false));
    // These are no digits, a number beyond 32 bits, digits followed by letters, nothing at all,
    // and a leading space.
    for (const char* name : {"letras", "longo", "resto", "vazio", "espaco"})
        EXPECT_THROW(store.ReadInteger(name), sys::PreferencesError) << name;
    // A boolean is held to the same rule: "12abc" is not taken as 12 and so as true.
    EXPECT_THROW(store.ReadBool("resto"), sys::PreferencesError);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be a
    // plain int literal.
    EXPECT_EQ(store.ReadInteger("ok"), -2147483647 - 1);
    EXPECT_EQ(store.ReadInteger("maximo"), 2147483647);
}

TEST_F(SysPreferences, KeyExistsAndDeleteKeyTakeTheSeparatorsOpenKeyTakes) {
    sys::Preferences store;
    ASSERT_TRUE(store.OpenKey("\\Software\\X\\", true));
    // Leading and trailing separators are dropped from the path, so the spellings below name one
    // key.
    EXPECT_EQ(store.CurrentPath(), "Software\\X");
    for (const char* spelling : {"\\Software\\X\\", "Software\\X", "\\\\software\\x", "SOFTWARE\\X\\\\"})
        EXPECT_TRUE(store.KeyExists(spelling)) << spelling;
    EXPECT_FALSE(store.KeyExists("Software\\X\\Y"));
    EXPECT_TRUE(store.DeleteKey("\\Software\\X\\"));
    EXPECT_FALSE(store.KeyExists("Software\\X"));
    EXPECT_FALSE(store.DeleteKey("\\Software\\X\\"));
    // A new store does not find the key either, so the deletion reached the file.
    EXPECT_FALSE(sys::Preferences().OpenKey("Software\\X", false));
}

}  // namespace
