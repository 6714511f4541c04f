// Word-processing files filled where they stand: real DOCX and ODT packages made here with libzip,
// filled, saved under another name and read back with libzip and libxml2.
#include "platform/office/TextDocument.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/office/Error.h"
#include "platform/xml/Document.h"
#include "tests/support/Files.h"
#include "tests/support/ZipFiles.h"

namespace {

using testsupport::ZipMember;

// Elements are matched by namespace URI, so the checks do not depend on the prefix a saved file
// uses.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// The text of every element named local in ns, in document order, as libxml2 reads it.
std::vector<std::string> texts(const std::string& xmlText, const char* local, const char* ns) {
    xml::Document doc(xmlText);
    std::vector<std::string> out;
    // The lambda receives itself as an argument because it cannot name itself while being defined.
    // It descends into matches too, so a paragraph nested in another is listed after it, and its
    // text appears in both entries.
    auto walk = [&](auto&& self, xml::Node n) -> void {
        for (xml::Node c = n.firstChild(); c; c = c.nextSibling()) {
            if (!c.isElement()) continue;
            if (c.localName() == local && c.namespaceUri() == ns) out.push_back(c.text());
            self(self, c);
        }
    };
    // The walk begins with the root's children, so the root itself is not compared.
    walk(walk, doc.documentElement());
    return out;
}

// The paragraphs cover a placeholder split over three runs, two whole ones in separate text
// elements of one run, and one broken by a tab. The w:tab inside w:tabs only defines a tab stop
// and must not show up as a character, unlike the w:tab elements inside runs.
const std::string kDocument =
    std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                "<w:document xmlns:w=\"") + kW + "\"><w:body>"
    // "<<VALOR_TOTAL>>" as the program saves it after an edit: three runs, three formats.
    "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Total: &lt;&lt;VALOR_</w:t></w:r>"
    "<w:r><w:rPr><w:i/></w:rPr><w:t>TOT</w:t></w:r>"
    "<w:r><w:t>AL&gt;&gt; reais</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>&lt;&lt;NOME&gt;&gt;</w:t><w:tab/><w:t xml:space=\"preserve\"> e &lt;&lt;NOME&gt;&gt;</w:t></w:r></w:p>"
    // Split by a tab: no placeholder, and it stays as it is.
    "<w:p><w:r><w:t>&lt;&lt;NO</w:t><w:tab/><w:t>ME&gt;&gt;</w:t></w:r></w:p>"
    "<w:sectPr/></w:body></w:document>";
const std::string kHeader = std::string("<w:hdr xmlns:w=\"") + kW +
                            "\"><w:p><w:r><w:t>Cliente &lt;&lt;NOME&gt;&gt;</w:t></w:r></w:p></w:hdr>";

// The order matters, since othersUnchanged compares members by position. The image bytes contain
// NULs, so their length is given as 16 (8 of signature, 4 of chunk length, 4 of chunk name);
// without it the string would end at the first NUL. The main text is a parameter so that the
// refusal cases can put their own XML into an otherwise normal package.
std::vector<ZipMember> docx(const std::string& document) {
    return {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>"},
        {"word/document.xml", document},
        {"word/header1.xml", kHeader},
        {"word/media/image1.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
}

// The heading splits its placeholder over two spans, and the paragraph has one that starts inside
// text:a and ends outside it. The note sits within the paragraph and has a paragraph of its own,
// so replacing must cope with nesting as well.
const std::string kContent =
    std::string("<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                " xmlns:text=\"") + kText + "\"><office:body><office:text>"
    "<text:h text:outline-level=\"1\">Contrato de <text:span text:style-name=\"T1\">&lt;&lt;CLI</text:span>"
    "<text:span text:style-name=\"T2\">ENTE&gt;&gt;</text:span></text:h>"
    "<text:p>Valor<text:s/><text:span>&lt;&lt;VALOR&gt;&gt;</text:span>, e <text:a>&lt;&lt;CLIENTE</text:a>&gt;&gt;."
    "<text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>nota &lt;&lt;CLIENTE&gt;&gt;</text:p>"
    "</text:note-body></text:note></text:p>"
    "</office:text></office:body></office:document-content>";
const std::string kStyles = "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                            " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:master-styles>"
                            "<text:p>Cabeçalho &lt;&lt;CLIENTE&gt;&gt;</text:p></office:master-styles>"
                            "</office:document-styles>";

// The mimetype entry has to come first in an OpenDocument package; the test looks for it at the
// front again after saving.
std::vector<ZipMember> odt() {
    return {
        {"mimetype", "application/vnd.oasis.opendocument.text"},
        {"content.xml", kContent},
        {"styles.xml", kStyles},
        {"META-INF/manifest.xml", "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"},
    };
}

// Gives each test a temporary directory of its own and removes it with its contents afterwards.
// pasta ends in a slash, so file names are simply appended to it.
struct Documento : ::testing::Test {
    std::string pasta;
    Documento() {
        // mkdtemp overwrites the XXXXXX in place and therefore needs a writable buffer, which is
        // why the path is held in a local string.
        std::string modelo = (std::filesystem::temp_directory_path() / "office-XXXXXX").string();
        pasta = std::string(mkdtemp(modelo.data())) + "/";
    }
    ~Documento() override { std::filesystem::remove_all(pasta); }

    // Every member but `except` came through byte for byte, in order, stored as before.
    void othersUnchanged(const std::vector<ZipMember>& before, const std::string& file, const std::string& except) {
        const auto after = testsupport::readZip(file);
        // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test
        // goes on with its own checks.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            // Only mimetype may be stored uncompressed; any other member found stored is a
            // failure.
            EXPECT_EQ(after[i].stored, before[i].name == "mimetype") << after[i].name;
            // The excepted member is still checked for its name, place and storage; only its
            // content may differ.
            if (before[i].name != except) {
                EXPECT_EQ(after[i].content, before[i].content) << before[i].name;
            }
        }
    }
};

TEST_F(Documento, DocxFillsItsMainTextAcrossRunsAndSavesAValidPackageUnderTheGivenName) {
    const auto membros = docx(kDocument);
    testsupport::writeZip(pasta + "contrato.docx", membros);
    office::TextDocument doc(pasta + "contrato.docx", office::Format::Docx);
    // Paragraphs are joined by line breaks and a tab in a run reads as \t. The first placeholder
    // reads as one piece although three runs hold it, while the broken one shows its tab.
    EXPECT_EQ(doc.text(), "Total: <<VALOR_TOTAL>> reais\n<<NOME>>\t e <<NOME>>\n<<NO\tME>>");

    // The return value is the number of replacements. The value goes into the first run after
    // "Total: ", the second run is left empty, and the third keeps " reais".
    EXPECT_EQ(doc.replace("<<VALOR_TOTAL>>", "1.234,56", false), 1);
    // A value XML cannot carry is refused and changes nothing.
    EXPECT_THROW(doc.replace("<<NOME>>", "x\x01", true), office::Error);
    // Two whole placeholders exist, so the counts run 1, 1, 0. They also show that the refused
    // value above used up neither, and that the one broken by a tab is not counted.
    EXPECT_EQ(doc.replace("<<NOME>>", "A & B <C>", false), 1);  // the first only, as Word's Find
    EXPECT_EQ(doc.replace("<<NOME>>", "A & B <C>", true), 1);
    EXPECT_EQ(doc.replace("<<NOME>>", "?", true), 0);
    // The new name does not end in .docx; the kind of document was settled by the Format given to
    // the constructor.
    doc.save(pasta + "contrato.docx0.doc");

    const std::string salvo = pasta + "contrato.docx0.doc";
    othersUnchanged(membros, salvo, "word/document.xml");
    const std::string xml = testsupport::zipMember(salvo, "word/document.xml");
    // This reading joins text nodes only, and w:tab has none. So the tab in the second paragraph
    // is not seen, and the broken placeholder looks whole here although it was never filled.
    EXPECT_EQ(texts(xml, "p", kW),
              (std::vector<std::string>{"Total: 1.234,56 reais", "A & B <C> e A & B <C>", "<<NOME>>"}));
    // The value was passed as plain text; escaping it is the writer's job, and a raw & or < would
    // make the part malformed.
    EXPECT_NE(xml.find("A &amp; B &lt;C&gt;"), std::string::npos) << xml;
    // The value takes the format of the run where the placeholder began; the runs it covered keep
    // their own text, and a text element that now begins or ends in a blank keeps its blanks.
    EXPECT_EQ(texts(xml, "r", kW), (std::vector<std::string>{"Total: 1.234,56", "", " reais",
                                                             "A & B <C> e A & B <C>", "<<NOME>>"}));
    EXPECT_NE(xml.find("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Total: 1.234,56</w:t></w:r>"),
              std::string::npos);
    // This text element had no xml:space before. Once "AL>>" is gone it starts with a blank, which
    // the attribute has to protect.
    EXPECT_NE(xml.find("<w:r><w:t xml:space=\"preserve\"> reais</w:t></w:r>"), std::string::npos) << xml;
    // The XML declaration must keep its standalone setting through the rewrite.
    EXPECT_NE(xml.find("standalone=\"yes\""), std::string::npos);
    // The header is no main text: it keeps its placeholder.
    EXPECT_EQ(testsupport::zipMember(salvo, "word/header1.xml"), kHeader);
    // The model itself is untouched.
    EXPECT_EQ(testsupport::zipMember(pasta + "contrato.docx", "word/document.xml"), kDocument);
}

TEST_F(Documento, OdtFillsSpansHeadingsAndNotesAndKeepsItsMimetypeFirstAndStored) {
    const auto membros = odt();
    testsupport::writeZip(pasta + "termo.odt", membros);
    office::TextDocument doc(pasta + "termo.odt", office::Format::Odt);
    // A text:s reads as one space, and the note's paragraph follows on a line of its own without
    // the citation number. The placeholder in styles.xml does not appear, as only content.xml is
    // read as text.
    EXPECT_EQ(doc.text(), "Contrato de <<CLIENTE>>\nValor <<VALOR>>, e <<CLIENTE>>.\nnota <<CLIENTE>>");
    // Every occurrence, as replaceAll; a value holding its placeholder is not searched again.
    EXPECT_EQ(doc.replace("<<CLIENTE>>", "<<CLIENTE>> & Cia", true), 3);
    EXPECT_EQ(doc.replace("<<VALOR>>", "10,00", true), 1);
    doc.save(pasta + "termo.odt-201");

    const std::string salvo = pasta + "termo.odt-201";
    othersUnchanged(membros, salvo, "content.xml");
    EXPECT_EQ(testsupport::readZip(salvo).front().name, "mimetype");
    const std::string xml = testsupport::zipMember(salvo, "content.xml");
    EXPECT_EQ(texts(xml, "h", kText), (std::vector<std::string>{"Contrato de <<CLIENTE>> & Cia"}));
    // Unlike text(), this reading gives nothing for text:s, hence "Valor10,00", and includes the
    // citation "1". The note's text appears twice: within the outer paragraph and as a paragraph
    // itself.
    EXPECT_EQ(texts(xml, "p", kText), (std::vector<std::string>{"Valor10,00, e <<CLIENTE>> & Cia.1nota <<CLIENTE>> & Cia",
                                                                "nota <<CLIENTE>> & Cia"}));
    // The heading's first span takes the whole value; the second stays in place, emptied.
    EXPECT_EQ(texts(xml, "span", kText), (std::vector<std::string>{"<<CLIENTE>> & Cia", "", "10,00"}));
    EXPECT_EQ(testsupport::zipMember(salvo, "styles.xml"), kStyles);
}

TEST_F(Documento, PlainTextIsTheWholeFile) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the document opens it.
    std::ofstream(pasta + "a.rtf") << "{\\rtf1 Ola <<NOME>>, <<NOME>>}";
    office::TextDocument doc(pasta + "a.rtf", office::Format::PlainText);
    // Only the first of the two is replaced. The RTF braces and control words count as ordinary
    // characters in this format and come out as they went in.
    EXPECT_EQ(doc.replace("<<NOME>>", "Ana", false), 1);
    doc.save(pasta + "a.rtf0.doc");
    EXPECT_EQ(testsupport::bytesOf(pasta + "a.rtf0.doc"), "{\\rtf1 Ola Ana, <<NOME>>}");
}

// What cannot be filled is refused by name, and the reason says why.
TEST_F(Documento, DamagedOrUnsafePackagesAreRefusedWithAClearError) {
    // A sound package is made first so that half of its bytes can serve as the damaged one. A zip
    // keeps its directory at the end, so the cut removes it.
    testsupport::writeZip(pasta + "bom.docx", docx(kDocument));
    const std::string bom = testsupport::bytesOf(pasta + "bom.docx");
    // Over 5000 bytes once unpacked, while a run of one letter compresses to very little: the
    // limit of 4096 has to apply to the member's unpacked size.
    const std::string grande = std::string("<w:document xmlns:w=\"") + kW + "\"><w:body><w:p><w:r><w:t>" +
                               std::string(5000, 'x') + "</w:t></w:r></w:p></w:body></w:document>";
    // faz creates the file at the path it is given, limite is the size limit handed to the
    // constructor, and motivo is a fragment the error message must contain.
    struct Caso {
        const char* nome;
        std::function<void(const std::string&)> faz;
        office::Format formato;
        std::size_t limite;
        const char* motivo;
    };
    // Some of the lambdas hold bom and grande by reference, which works because they run before
    // this test returns. One case opens a DOCX as ODT, and the last creates no file at all.
    const std::vector<Caso> casos = {
        {"corrompido.docx", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << bom.substr(0, bom.size() / 2); },
         office::Format::Docx, office::kMaxFileBytes, "não pôde ser lido como pacote zip"},
        {"texto.docx", [](const std::string& p) { std::ofstream(p) << "Ola <<NOME>>"; }, office::Format::Docx,
         office::kMaxFileBytes, "não pôde ser lido como pacote zip"},
        {"sem.odt", [&](const std::string& p) { testsupport::writeZip(p, docx(kDocument)); }, office::Format::Odt,
         office::kMaxFileBytes, "não contém \"content.xml\""},
        {"entidade.docx",
         [&](const std::string& p) {
             // The package around it is well formed, so the refusal has to come from the entity
             // declaration in the XML.
             testsupport::writeZip(p, docx("<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><d>&e;</d>"));
         },
         office::Format::Docx, office::kMaxFileBytes, "Entity declarations are not allowed"},
        {"grande.docx", [&](const std::string& p) { testsupport::writeZip(p, docx(grande)); }, office::Format::Docx,
         4096, "maior que 4096 bytes"},
        {"ausente.docx", [](const std::string&) {}, office::Format::Docx, office::kMaxFileBytes,
         "Não foi possível abrir"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string arquivo = pasta + c.nome;
        c.faz(arquivo);
        try {
            // The error is expected from the constructor, before any replace or save; the next
            // line is reached only if the file was accepted.
            office::TextDocument doc(arquivo, c.formato, c.limite);
            ADD_FAILURE() << "accepted";
        } catch (const office::Error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(arquivo), std::string::npos) << what;
            EXPECT_NE(what.find(c.motivo), std::string::npos) << what;
        }
    }
}

}  // namespace
