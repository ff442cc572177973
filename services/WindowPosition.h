#pragma once

#include <cstdint>

namespace forms {
class Form;
}

namespace services {

// Centres the form on the parent window (or the screen) and keeps it on the
// screen. Reported under "SymbolBehavior:DefineSymBehavior CenterForm".
void CenterForm(std::int64_t hWndParent, forms::Form& form);

}  // namespace services
