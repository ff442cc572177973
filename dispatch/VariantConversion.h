// The host interface's Variant as an OLE Automation VARIANT and back.
#pragma once

#include "ground/Variant.h"
#include "platform/win32/Com.h"

namespace platform::win32 {

// VT_EMPTY, NULL, I2, I4, R4, R8, CY, DATE, BSTR and BOOL (VARIANT_TRUE is
// -1) map one to one. Any other scalar type travels as its text in the
// invariant locale (Variant::Other's stored form); a by-reference VARIANT
// is read through its reference; objects and arrays keep only their type.
command::Variant FromVariant(const VARIANT& v);
// The result belongs to the caller (VariantClear, or wrap in Variant::attach).
VARIANT ToVariant(const command::Variant& v);

}  // namespace platform::win32
