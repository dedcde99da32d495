#pragma once
// Hands a COM object that already carries its one reference to a ComPtr. MinGW's
// ComPtr::Attach adds a reference of its own, which would keep every such object alive for good.

#include <wrl/client.h>

namespace quenlark::shell {

template <class Interface, class Object>
void adopt(Microsoft::WRL::ComPtr<Interface>& pointer, Object* owned) {
    *pointer.ReleaseAndGetAddressOf() = owned;
}

}  // namespace quenlark::shell
