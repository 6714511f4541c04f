/*
 * Reads and replaces text in the main XML of a word-processing file. A TextVocabulary names the
 * elements that matter, so the same code serves both formats defined here. MainText parses the XML
 * and lists its paragraphs once; each call then builds a temporary Paragraph, which joins the
 * scattered text nodes into one string, searches that string and writes changes back to the nodes.
 * Matches therefore may span several nodes but never two paragraphs.
 */
#include "platform/office/MainText.h"

#include <algorithm>

#include "platform/office/Error.h"
#include "platform/xml/ParseError.h"

namespace office {

namespace {

bool among(const std::vector<std::string_view>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// One stretch of a paragraph's text: a text node that can be rewritten, or a character an
// element stands for, which cannot.
struct Piece {
    xml::Node node;
    std::string text;
};

class Paragraph {
public:
    Paragraph(xml::Node p, const TextVocabulary& v) : v_(v) {
        collect(p, among(v_.textHolders, p.localName()));
        join();
    }
    const std::string& text() const { return joined_; }

    // Replaces matches at or after pos; answers how many. Stops after the first unless all.
    int replace(std::string_view from, std::string_view to, bool all, const std::string& label) {
        int n = 0;
        std::size_t pos = 0;
        while ((pos = joined_.find(from, pos)) != std::string::npos) {
            if (!rewrite(pos, pos + from.size(), to, label)) {
                // The match covers a character element such as a tab and stays untouched; the
                // search resumes one byte further on.
                ++pos;
                continue;
            }
            ++n;
            if (!all) break;
            // Steps over the inserted text, so replacing "a" with "aa" does not match its own
            // output for ever.
            pos += to.size();
        }
        return n;
    }

private:
    // Gathers pieces in document order. holder says whether text directly inside parent counts,
    // which keeps whitespace between structural elements out of the result.
    void collect(xml::Node parent, bool holder) {
        for (xml::Node c = parent.firstChild(); c; c = c.nextSibling()) {
            if (c.isText()) {
                if (holder) pieces_.push_back({c, c.text()});
                continue;
            }
            if (!c.isElement()) continue;
            // Names are only compared within the vocabulary's namespace, since other namespaces
            // may also use "p" or "t". The descent goes on, because elements of the vocabulary may
            // lie deeper.
            if (c.namespaceUri() != v_.ns) {
                collect(c, false);
                continue;
            }
            const std::string local = c.localName();
            // A nested paragraph is left out because findParagraphs lists it by itself; its text
            // would otherwise appear twice.
            if (among(v_.paragraphs, local) || among(v_.ignored, local)) continue;
            const auto ch = std::find_if(v_.characters.begin(), v_.characters.end(),
                                         [&](const auto& e) { return e.first == local; });
            // The empty node marks the piece as not rewritable; rewrite tests for it.
            if (ch != v_.characters.end()) pieces_.push_back({xml::Node(), std::string(ch->second)});
            else collect(c, among(v_.textHolders, local));
        }
    }

    void join() {
        joined_.clear();
        starts_.clear();
        for (const Piece& p : pieces_) {
            // starts_[k] is the offset of piece k in joined_, which lets rewrite map a match back
            // to nodes.
            starts_.push_back(joined_.size());
            joined_ += p.text;
        }
    }

    // Puts `to` where [s, e) stands: into the piece where the match starts, the rest of the match
    // taken out of the pieces it covers. False when the match covers a character element.
    bool rewrite(std::size_t s, std::size_t e, std::string_view to, const std::string& label) {
        std::size_t first = pieces_.size(), last = 0;
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
            const std::size_t a = starts_[k], b = a + pieces_[k].text.size();
            if (b <= s || a >= e) continue;
            // Returns before any change is made, so a refused match leaves the document as it was.
            if (!pieces_[k].node) return false;
            first = std::min(first, k);
            last = k;
        }
        if (first == pieces_.size()) return false;
        std::vector<std::pair<std::size_t, std::string>> changes;
        const std::string& head = pieces_[first].text;
        // With pieces "Ola {no" and "me}!", replacing "{nome}" by "Ana" has s = 4 and e = 10. The
        // first piece becomes "Ola Ana", and the second, starting at 7, keeps substr(3), "!".
        // Pieces in between become empty. The new text thus takes the formatting of the place
        // where the match began.
        std::string fresh = head.substr(0, s - starts_[first]);
        fresh += to;
        if (first == last) fresh += head.substr(e - starts_[first]);
        changes.emplace_back(first, std::move(fresh));
        for (std::size_t k = first + 1; k <= last; ++k)
            changes.emplace_back(k, k == last ? pieces_[k].text.substr(e - starts_[k]) : std::string());
        // The first change is the only one carrying new text, so a value XML cannot hold is
        // refused before anything changed.
        for (auto& [k, t] : changes) {
            try {
                pieces_[k].node.setText(t);
            } catch (const xml::Error& err) {
                throw Error("O valor não pode ser gravado em \"" + label + "\": " + err.what() + ".");
            }
            if (v_.preserveSpace) {
                // Without this attribute, leading or trailing spaces left in a split piece could
                // be dropped when the file is opened.
                if (xml::Node holder = pieces_[k].node.parent()) holder.setAttribute("xml:space", "preserve");
            }
            pieces_[k].text = std::move(t);
        }
        // Offsets have moved, so the joined text is rebuilt before replace searches on.
        join();
        return true;
    }

    const TextVocabulary& v_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> starts_;
    std::string joined_;
};

// Lists paragraphs in document order, an outer one before those nested in it, as it also descends
// into the paragraphs it finds.
void findParagraphs(xml::Node n, const TextVocabulary& v, std::vector<xml::Node>& out) {
    for (xml::Node c = n.firstChild(); c; c = c.nextSibling()) {
        if (!c.isElement()) continue;
        if (among(v.paragraphs, c.localName()) && c.namespaceUri() == v.ns) out.push_back(c);
        findParagraphs(c, v, out);
    }
}

}  // namespace

// Property elements are ignored because pPr can hold tab stop definitions, also named "tab", which
// are not characters of the text.
const TextVocabulary& docxVocabulary() {
    static const TextVocabulary v{
        "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
        {"p"},
        {"t"},
        {{"tab", "\t"}, {"br", "\n"}, {"cr", "\n"}},
        {"pPr", "rPr"},
        true,
    };
    return v;
}

// Paragraphs and headings are text holders themselves, as this format puts text directly inside
// them.
const TextVocabulary& odtVocabulary() {
    static const TextVocabulary v{
        "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
        {"p", "h"},
        {"p", "h", "span", "a"},
        {{"s", " "}, {"tab", "\t"}, {"line-break", "\n"}},
        {},
        false,
    };
    return v;
}

// Only a pointer to the vocabulary is kept, so it must outlive this object; the two functions
// above return statics, which do.
MainText::MainText(std::string_view xmlText, const TextVocabulary& vocabulary, std::string label)
    : vocabulary_(&vocabulary), label_(std::move(label)) {
    try {
        doc_.loadXml(xmlText);
    } catch (const xml::Error& e) {
        throw Error("O arquivo \"" + label_ + "\" tem o texto principal inválido: " + e.what());
    }
    findParagraphs(doc_.documentElement(), *vocabulary_, paragraphs_);
}

// Paragraphs are joined anew on each call, so earlier replacements show. A line break inside a
// paragraph also gives '\n' and looks the same as a paragraph end.
std::string MainText::text() const {
    std::string out;
    for (std::size_t i = 0; i < paragraphs_.size(); ++i) {
        if (i) out += '\n';
        out += Paragraph(paragraphs_[i], *vocabulary_).text();
    }
    return out;
}

int MainText::replace(std::string_view from, std::string_view to, bool all) {
    // An empty search text would match between any two characters, so it counts as no match.
    if (from.empty()) return 0;
    int n = 0;
    for (const xml::Node& p : paragraphs_) {
        n += Paragraph(p, *vocabulary_).replace(from, to, all, label_);
        if (n > 0 && !all) break;
    }
    return n;
}

std::string MainText::xml() const { return doc_.saveXml(); }

}  // namespace office
