/* A library of the same name without the export the module calls. */
__attribute__((visibility("default"))) int outraFuncao(void) { return 1; }
