#pragma once
// A recording stand-in for an automation class: registered under a ProgID while it lives, it keeps
// every put, get and call of the objects it creates, in order, and answers gets with the last value
// put (or a value set beforehand).
//
//   teste::ClasseAutomacaoGravada cbx("CobreBemX.ContaCorrente");
//   cbx.respostas["MascaraNossoNumero"] = std::int64_t(8);
//   ... run the code ...
//   cbx.valor("conta", "CodigoAgencia");             // the last value put
//   cbx.chamadas();                                 // "conta put CodigoAgencia=1234-5", ...
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/Automation.h"

namespace teste {

struct RegistroAutomacao {
    std::string objeto;  // "conta" for the created object; a child is named by the call that made it
    std::string operacao;  // "put", "get", "call"
    std::string caminho;
    std::vector<sys::AutomationValue> valores;
};

class ObjetoGravado : public sys::AutomationObject {
public:
    ObjetoGravado(std::string nome, std::shared_ptr<std::vector<RegistroAutomacao>> registro,
                  std::map<std::string, sys::AutomationValue>* respostas);
    void put(const std::string& path, const sys::AutomationValue& value) override;
    sys::AutomationValue get(const std::string& path) override;
    sys::AutomationValue call(const std::string& path, const std::vector<sys::AutomationValue>& args) override;
    std::shared_ptr<sys::AutomationObject> callObject(const std::string& path,
                                                      const std::vector<sys::AutomationValue>& args) override;
    // -- object properties and invokes --
    // An object property: recorded as a "get", answered with a child named by the path.
    std::shared_ptr<sys::AutomationObject> getObject(const std::string& path) override;
    // Recorded as "invoke" with the positional values, then "Name:=value" for each named one and the
    // name of each object argument; answers the prepared value of the path and a child named by it.
    sys::AutomationResult invoke(const std::string& path, const sys::AutomationArgs& args) override;

    const std::string nome;
    std::map<std::string, sys::AutomationValue> valores;

private:
    std::shared_ptr<std::vector<RegistroAutomacao>> registro_;
    std::map<std::string, sys::AutomationValue>* respostas_;
};

class ClasseAutomacaoGravada {
public:
    explicit ClasseAutomacaoGravada(std::string progId);
    ~ClasseAutomacaoGravada();
    ClasseAutomacaoGravada(const ClasseAutomacaoGravada&) = delete;
    ClasseAutomacaoGravada& operator=(const ClasseAutomacaoGravada&) = delete;

    // Answers of gets of the created object ("conta") by path, used before anything was put there.
    std::map<std::string, sys::AutomationValue> respostas;
    int criados = 0;

    const std::vector<RegistroAutomacao>& registro() const { return *registro_; }
    // One line per operation: objeto + " " + operacao + " " + caminho + ["=" + values joined by ","].
    std::vector<std::string> chamadas() const;
    // The last value put on that object and path; empty text when none.
    std::string valor(const std::string& objeto, const std::string& caminho) const;
    // How many puts that object got on that path.
    int puts(const std::string& objeto, const std::string& caminho) const;

private:
    std::string progId_;
    std::shared_ptr<std::vector<RegistroAutomacao>> registro_;
};

}  // namespace teste
