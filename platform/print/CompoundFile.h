#pragma once
// The compound-file container (OLE2 structured storage) that ".xls" files are: one stream in the
// root storage. Streams under 4096 bytes would go to the mini stream, so short ones are padded.
#include <string>

namespace print {

// The whole file holding one stream of the given name.
std::string CompoundFileWithStream(const std::string& streamName, std::string data);

}  // namespace print
