/*
 * Parses a fragment of HTML into a libxml2 tree and answers XPath queries on it. The queries rest
 * on all(); the lookups of text and attributes by path go through one(), so they throw unless
 * exactly one node matches. The object owns the tree and the nodes handed out point into it, so
 * they must not be used after it is gone.
 */
#pragma once
// The HTML the agent renders, parsed as a browser would read it (libxml2's HTML parser), with XPath
// queries for the tests.
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace webtest {

class HtmlDoc {
public:
    explicit HtmlDoc(const std::string& html) {
        const std::string page = "<!DOCTYPE html><html><body>" + html + "</body></html>";
        // The encoding is given here because the wrapper page declares none. Broken markup is
        // repaired silently where possible, and nothing is fetched from the network.
        doc_ = htmlReadMemory(page.data(), int(page.size()), "tela.html", "UTF-8",
                              HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_RECOVER);
        if (!doc_) throw std::runtime_error("HTML ilegível");
    }
    ~HtmlDoc() { xmlFreeDoc(doc_); }
    // A copy would hold the same tree and free it a second time.
    HtmlDoc(const HtmlDoc&) = delete;
    HtmlDoc& operator=(const HtmlDoc&) = delete;

    std::vector<xmlNodePtr> all(const std::string& xpath) const {
        std::vector<xmlNodePtr> out;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
        xmlXPathObjectPtr r = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx);
        // An invalid expression gives no result and one that yields a number has no node set; both
        // come out as an empty list.
        if (r && r->nodesetval)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i) out.push_back(r->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(r);
        xmlXPathFreeContext(ctx);
        return out;
    }
    std::size_t count(const std::string& xpath) const { return all(xpath).size(); }
    // The one node the query finds; throws when there is none or more.
    xmlNodePtr one(const std::string& xpath) const {
        auto nodes = all(xpath);
        if (nodes.size() != 1) throw std::runtime_error(std::to_string(nodes.size()) + " nós para " + xpath);
        return nodes[0];
    }
    static std::string text(xmlNodePtr n) {
        xmlChar* t = xmlNodeGetContent(n);
        std::string s = t ? reinterpret_cast<const char*>(t) : "";
        xmlFree(t);
        return s;
    }
    static std::string attribute(xmlNodePtr n, const char* name) {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        // A missing attribute and an empty one both read as ""; has() tells them apart.
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    }
    static bool has(xmlNodePtr n, const char* name) { return xmlHasProp(n, reinterpret_cast<const xmlChar*>(name)) != nullptr; }
    std::string text(const std::string& xpath) const { return text(one(xpath)); }
    std::string attribute(const std::string& xpath, const char* name) const { return attribute(one(xpath), name); }

private:
    htmlDocPtr doc_;
};

}  // namespace webtest
