#pragma once
// Report templates as text: what the end-user designer edits and what a layout row keeps in its BLOB.
// One line per object; attributes are name=value, values with blanks or quotes in double quotes with
// \" \\ \n escapes. Nothing in a template runs: it holds bands, elements, fields and display formats.
//
//   ZVREPORT 1
//   report name="NF" title="Nota" pipeline="RBpp_ItemNota" printer="Epson LX-300"
//   page width=680 height=680 orientation=portrait left=20 top=20 right=20 bottom=20
//   band kind=title height=40
//   element kind=datatext pipeline="RBpp_NotaFiscal" field="NUMERO_DOCUMENTO" left=10 top=5 width=80
//   band kind=detail height=18
//   element kind=datatext pipeline="RBpp_ItemNota" field="QUANTIDADE" format="#,##0.000" left=0 top=0
//
// A bound field is "pipeline.field" in the element (Element::field); the report's data is then a
// print::Pipelines set holding those pipelines.
#include <stdexcept>
#include <string>

#include "platform/print/Report.h"

namespace print {

class TemplateError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a template says beside the report: the pipeline the detail bands walk and the printer.
struct TemplateHeader {
    std::string dataPipeline;
    std::string printerName;
};

// Raises TemplateError for an element kind the text format does not hold (pictures, bar codes).
std::string WriteTemplate(const Report& report, const TemplateHeader& header = {});
// Raises TemplateError naming the line for anything it does not understand.
Report ReadTemplate(const std::string& text, TemplateHeader* header = nullptr);

}  // namespace print
