// Where the source and build trees are, for the test and benchmark programs (see zv_use_tree_paths).
#pragma once
const char* zv_source_dir();
const char* zv_binary_dir();
