#pragma once
// The grid commands of the console agent, on a form's modal turn:
//   cell <grid> <row> <column> <text>   type a text into a cell and leave it (column by caption or field)
//   click <grid> <row> <column>          click a cell (a hyperlink cell opens its file)
//   expand <grid> <row> | collapse <grid> <row>
//                                        open or close a group row, or a master row's detail rows
// Rows count as printed (group and detail rows included), written as plain decimal numbers.
#include <string>
#include <vector>

#include "platform/ui/Form.h"

namespace ui {

// Runs the command when the words are one of these (true); false for any other command. A wrong
// use raises AgentFailure.
bool consoleGridCommand(Form& form, const std::vector<std::string>& words);
// A row number as a person writes it: decimal digits only, from 1; AgentFailure otherwise.
int parseRowNumber(const std::string& text);

}  // namespace ui
