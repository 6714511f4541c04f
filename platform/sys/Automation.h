#pragma once
// Late-bound automation objects, as the original reached outside components (word processor,
// spreadsheet, the CobreBemX slip component) by ProgID: create an object, put properties (a dotted
// path names a property of a sub-object), call methods with arguments and read results. Classes are
// registered by ProgID; nothing is registered by the module itself, so creating a class that no one
// installed raises AutomationError naming the ProgID.
//
//   auto conta = sys::Automation::create("CobreBemX.ContaCorrente");
//   conta->put("PadroesBoleto.PadroesBoletoImpresso.MargemSuperior", 3);
//   auto doc = conta->callObject("DocumentosCobranca.Add");
//   doc->put("NossoNumero", std::string("123"));
//   conta->call("ImprimeBoletosSemPreview");
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sys {

// Empty, Boolean, integer, floating point or text.
using AutomationValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// The value as text: "" for empty, "True"/"False", decimal numbers (no grouping), the text itself.
std::string automationText(const AutomationValue& v);

class AutomationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AutomationObject;

// Arguments of an invoke: positional values, then named ones (FindText:="<<X>>"), and objects
// (structures such as property values, descriptors) passed after the values.
struct AutomationArgs {
    std::vector<AutomationValue> values;
    std::vector<std::pair<std::string, AutomationValue>> named;
    std::vector<std::shared_ptr<AutomationObject>> objects;
};
// What an invoke answers: a value, an object, or both empty.
struct AutomationResult {
    AutomationValue value;
    std::shared_ptr<AutomationObject> object;
};

class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    virtual void put(const std::string& path, const AutomationValue& value) = 0;
    virtual AutomationValue get(const std::string& path) = 0;
    // A method (dotted path: a method of a sub-object) with its arguments; its value result.
    virtual AutomationValue call(const std::string& path, const std::vector<AutomationValue>& args = {}) = 0;
    // A method whose result is an object ("DocumentosCobranca.Add").
    virtual std::shared_ptr<AutomationObject> callObject(const std::string& path,
                                                         const std::vector<AutomationValue>& args = {}) = 0;
    // A property whose value is an object ("Documents", "Content.Find"); by default the same
    // late-bound call as a method without arguments.
    virtual std::shared_ptr<AutomationObject> getObject(const std::string& path) { return callObject(path); }
    // A method with named arguments or object arguments. By default the named values follow the
    // positional ones and objects are refused (an object that takes them overrides this).
    virtual AutomationResult invoke(const std::string& path, const AutomationArgs& args);
};

class Automation {
public:
    using Factory = std::function<std::shared_ptr<AutomationObject>()>;
    // Installs (or replaces) the class of a ProgID; an empty factory removes it.
    static void registerClass(const std::string& progId, Factory factory);
    static void unregisterClass(const std::string& progId);
    // A new object of the class; AutomationError naming the ProgID when none is registered.
    static std::shared_ptr<AutomationObject> create(const std::string& progId);
};

}  // namespace sys
