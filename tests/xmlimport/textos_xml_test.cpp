// The document's decimals as the import reads them: plain ones straight, the others as the user's
// format reads them once their point became a comma.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/Errors.h"
#include "xmlimport/engine/TextosXml.h"

using xmlimport::engine::NumeroXml;

TEST(TextosXml, DecimalsOfTheDocument) {
    const struct {
        const char* texto;
        double valor;
    } casos[] = {
        {"1234.50", 1234.5}, {"0.1", 0.1},       {"-2.0000", -2.0},  {"100", 100.0},   {".5", 0.5},
        {"5.", 5.0},         {"0.0000000001", 1e-10}, {" 7.25 ", 7.25}, {"+3.5", 3.5}, {"1,5", 1.5},
        {"1.5e2", 150.0},    {"99999999999999.99", 99999999999999.99},
    };
    for (const auto& c : casos) EXPECT_EQ(NumeroXml(c.texto), c.valor) << c.texto;
}

TEST(TextosXml, ATextThatIsNoDecimalIsRefused) {
    for (const char* texto : {"", "-", ".", "1.2.3", "12a", "1..2", "--1", "1 2"})
        EXPECT_THROW(NumeroXml(texto), data::ConversionError) << texto;
}
