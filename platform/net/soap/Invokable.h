// The base of every invokable interface. A generated interface declares its operations as pure
// virtual functions and names its descriptor; its proxy class implements each operation with one
// call of the generic invoke (RemoteInterface.h):
//
//   class WSTransacional : public soap::IInvokable {
//   public:
//     static const soap::InterfaceInfo& soapInterface();   // returns WSTransacional_info
//     virtual soap::OwnedArray<fieldTO> execute(requestTO* arg0) = 0;
//   };
//   class WSTransacionalProxy final : public WSTransacional, soap::ProxyBase {
//   public:
//     using ProxyBase::ProxyBase;
//     soap::OwnedArray<fieldTO> execute(requestTO* arg0) override {
//       soap::Args a{soap::arg(arg0)};
//       soap::Value r = remote().invoke(0, a);
//       return soap::takeArray<fieldTO>(r);
//     }
//   };
#pragma once

#include <memory>

namespace soap {

class RemoteInterface;

class IInvokable {
public:
  virtual ~IInvokable() = default;
};

// Holds the remote-interface object a proxy calls through.
class ProxyBase {
public:
  explicit ProxyBase(std::shared_ptr<RemoteInterface> remote) : remote_(std::move(remote)) {}
  RemoteInterface& remote() const { return *remote_; }

private:
  std::shared_ptr<RemoteInterface> remote_;
};

}  // namespace soap
