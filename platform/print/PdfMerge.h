#pragma once
// Merging PDF files page by page, in list order, into one file (qpdf).
#include <string>
#include <vector>

namespace print {

// Every input is checked before anything is written: a missing or unreadable file raises an error
// naming it and leaves no output file. The output is written beside itself under a name of its own
// (created exclusively, never through a link) and renamed into place.
void MergePdfs(const std::vector<std::string>& inputs, const std::string& output);

// The same merge into a new file of `folder` (an existing folder): `name` when no file of that name
// is there, else `name` with "-2", "-3", ... before its extension. The file is created exclusively
// with mode 0600 and never through a link, so nothing planted in the folder is followed or replaced;
// it appears whole or not at all. Returns its full path.
std::string MergePdfsIntoNewFile(const std::vector<std::string>& inputs, const std::string& folder,
                                 const std::string& name);

}  // namespace print
