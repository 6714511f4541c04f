#pragma once
// The word processor and the office suite that document models are filled in, behind the automation
// interface: "Word.Application" and "com.sun.star.ServiceManager" answer exactly the objects, methods
// and properties the document-model prints use. Each program is present when its setting says so
// (`office_word`, `office_openoffice`: "1"); an absent one cannot be created, as on a machine where it
// is not installed.
//
// A document is the main text of its file (office::TextDocument): .txt and .rtf files as plain text,
// a .docx its word/document.xml and an .odt its content.xml, where a placeholder ("<<NAME>>") split
// over runs of one paragraph still matches; any other format cannot be opened. Placeholders are
// replaced in that text, and a saved document keeps its format under any name; nothing is laid out,
// converted or rendered.
// Printing records a job (the file as title, the printer, the copies) in the print job log, for a
// printer of print::PrinterCatalog (another one is refused, as the programs do); a Word
// made visible hands its open documents, written to their files, to the shell ("open").
#include <string>

namespace edoc::dialogs {

constexpr const char* kProgIdWord = "Word.Application";
constexpr const char* kProgIdOpenOffice = "com.sun.star.ServiceManager";

// Registers both programs' classes (their presence is read at each creation).
void InstalaProgramasOffice();

}  // namespace edoc::dialogs
