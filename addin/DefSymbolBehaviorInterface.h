// The vtable of the type library's _DefSymbolBehavior (a name C++ reserves), for the
// library and for clients that call it early-bound.
#pragma once

#include <oaidl.h>

namespace library {

struct IDefSymbolBehavior : IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Command_Initialize(IDispatch** BasicCmd) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_HelpFileName(BSTR* HelpFileName) = 0;
};

}  // namespace library
