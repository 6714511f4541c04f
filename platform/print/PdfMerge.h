#pragma once
// Merging PDF files page by page, in list order, into one file (qpdf).
#include <string>
#include <vector>

namespace print {

// Every input is checked before anything is written: a missing or unreadable file raises an error
// naming it and leaves no output file. The output is written beside itself and renamed into place.
void MergePdfs(const std::vector<std::string>& inputs, const std::string& output);

}  // namespace print
