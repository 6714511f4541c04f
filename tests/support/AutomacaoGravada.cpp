/*
 * Stands in for an automation class while a test runs. Building the class object registers a
 * factory under its ProgID, and the objects made by that factory append each operation to one
 * shared log before answering it. Children get the same log, so work on a parent and on its
 * children stays in one sequence, which the query methods later scan. Prepared answers belong to
 * the class object and are reached through a raw pointer, so the objects must not be asked for
 * values once it is gone.
 */
#include "tests/support/AutomacaoGravada.h"

namespace teste {

ObjetoGravado::ObjetoGravado(std::string n, std::shared_ptr<std::vector<RegistroAutomacao>> registro,
                             std::map<std::string, sys::AutomationValue>* respostas)
    : nome(std::move(n)), registro_(std::move(registro)), respostas_(respostas) {}

void ObjetoGravado::put(const std::string& path, const sys::AutomationValue& value) {
    registro_->push_back({nome, "put", path, {value}});
    // Kept per object: a later get on this object finds it ahead of any prepared answer, while
    // children start with an empty map of their own.
    valores[path] = value;
}

sys::AutomationValue ObjetoGravado::get(const std::string& path) {
    registro_->push_back({nome, "get", path, {}});
    if (auto it = valores.find(path); it != valores.end()) return it->second;
    if (respostas_)
        if (auto it = respostas_->find(path); it != respostas_->end()) return it->second;
    return {};
}

sys::AutomationValue ObjetoGravado::call(const std::string& path, const std::vector<sys::AutomationValue>& args) {
    registro_->push_back({nome, "call", path, args});
    return {};
}

std::shared_ptr<sys::AutomationObject> ObjetoGravado::callObject(const std::string& path,
                                                                 const std::vector<sys::AutomationValue>& args) {
    registro_->push_back({nome, "call", path, args});
    // The null pointer cuts this child off from the prepared answers, unlike the children of
    // getObject and invoke.
    return std::make_shared<ObjetoGravado>(path, registro_, nullptr);
}

std::shared_ptr<sys::AutomationObject> ObjetoGravado::getObject(const std::string& path) {
    registro_->push_back({nome, "get", path, {}});
    return std::make_shared<ObjetoGravado>(path, registro_, respostas_);
}

sys::AutomationResult ObjetoGravado::invoke(const std::string& path, const sys::AutomationArgs& args) {
    // This local list hides the member of the same name, so values put on the object play no part
    // in an invoke.
    std::vector<sys::AutomationValue> valores = args.values;
    for (const auto& [n, v] : args.named) valores.push_back(n + ":=" + sys::automationText(v));
    for (const auto& o : args.objects) {
        auto* g = dynamic_cast<ObjetoGravado*>(o.get());
        valores.push_back("<" + (g ? g->nome : std::string("objeto")) + ">");
    }
    registro_->push_back({nome, "invoke", path, valores});
    sys::AutomationResult r;
    if (respostas_)
        if (auto it = respostas_->find(path); it != respostas_->end()) r.value = it->second;
    r.object = std::make_shared<ObjetoGravado>(path, registro_, respostas_);
    return r;
}

ClasseAutomacaoGravada::ClasseAutomacaoGravada(std::string progId)
    : progId_(std::move(progId)), registro_(std::make_shared<std::vector<RegistroAutomacao>>()) {
    // The factory captures this, so the registration must end with the object, which the
    // destructor sees to.
    sys::Automation::registerClass(progId_, [this] {
        ++criados;
        return std::make_shared<ObjetoGravado>("conta", registro_, &respostas);
    });
}

ClasseAutomacaoGravada::~ClasseAutomacaoGravada() { sys::Automation::unregisterClass(progId_); }

std::vector<std::string> ClasseAutomacaoGravada::chamadas() const {
    std::vector<std::string> linhas;
    for (const auto& r : *registro_) {
        std::string l = r.objeto + " " + r.operacao + " " + r.caminho;
        if (r.operacao == "put" || !r.valores.empty()) {
            l += "=";
            for (std::size_t i = 0; i < r.valores.size(); ++i) {
                if (i) l += ',';
                l += sys::automationText(r.valores[i]);
            }
        }
        linhas.push_back(l);
    }
    return linhas;
}

std::string ClasseAutomacaoGravada::valor(const std::string& objeto, const std::string& caminho) const {
    std::string v;
    // Each match overwrites the one before, so the last put wins; at(0) holds because put logs
    // exactly one value.
    for (const auto& r : *registro_)
        if (r.operacao == "put" && r.objeto == objeto && r.caminho == caminho) v = sys::automationText(r.valores.at(0));
    return v;
}

int ClasseAutomacaoGravada::puts(const std::string& objeto, const std::string& caminho) const {
    int n = 0;
    for (const auto& r : *registro_)
        if (r.operacao == "put" && r.objeto == objeto && r.caminho == caminho) ++n;
    return n;
}

}  // namespace teste
