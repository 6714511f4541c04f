// The program that builds the test programs' precompiled header (zv_use_test_pch); GoogleTest's
// main is its main, and it runs nothing.
