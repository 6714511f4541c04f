/* A stand-in of the traceability service's library for the loader's tests: its answer names what it
   received (the user's byte count shows the code page the texts arrived in). */
#include <stdio.h>
#include <string.h>

static char resposta[512];

__attribute__((visibility("default"))) const char* envioXML(const char* endereco, const char* xml,
                                                            const char* usuario, const char* senha) {
  snprintf(resposta, sizeof resposta, "OK %s %zu %s %zu %zu", endereco, strlen(usuario), usuario, strlen(xml),
           strlen(senha));
  return resposta;
}
