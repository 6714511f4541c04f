#pragma once
// The paragraphs of a word processor's main text part (DOCX word/document.xml, ODT content.xml),
// with placeholders replaced where they stand. A paragraph's text is split over runs as the
// program saved it ("<<VALOR_" in one run, "TOTAL>>" in the next); a match may cross runs of one
// paragraph, never two paragraphs. The value goes into the run where the match starts, keeping
// that run's formatting, and the matched text leaves the runs it covered; no node is added or
// removed, so everything else in the part is written back as it was.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/Document.h"

namespace office {

// What a format calls a paragraph and where the paragraph's text sits.
struct TextVocabulary {
    std::string_view ns;
    // Elements that are paragraphs; one nested in another (a text box, a note) is a paragraph of
    // its own and not part of the outer one's text.
    std::vector<std::string_view> paragraphs;
    // Elements whose text children are paragraph text (runs' text, spans).
    std::vector<std::string_view> textHolders;
    // Elements that stand for a character (tab, line break); a match never crosses them.
    std::vector<std::pair<std::string_view, std::string_view>> characters;
    // Elements whose content is no text (paragraph and run properties, which hold tab stops).
    std::vector<std::string_view> ignored;
    // DOCX drops the leading and trailing blanks of a text element unless xml:space says
    // "preserve", so an element whose text changed gets it.
    bool preserveSpace = false;
};

const TextVocabulary& docxVocabulary();
const TextVocabulary& odtVocabulary();

class MainText {
public:
    // Parses the part safely (no DTD, no entities, no network); office::Error names label and the
    // parser's reason.
    MainText(std::string_view xmlText, const TextVocabulary& vocabulary, std::string label);

    // The paragraphs' text, one per line ("\n" between them).
    std::string text() const;
    // Replaces the first match in document order, or every match; answers how many. Text put in
    // is not searched again. office::Error when the value holds what XML cannot carry.
    int replace(std::string_view from, std::string_view to, bool all);
    // The part as XML text (UTF-8, with its declaration).
    std::string xml() const;

private:
    xml::Document doc_;
    const TextVocabulary* vocabulary_;
    std::string label_;
    std::vector<xml::Node> paragraphs_;
};

}  // namespace office
