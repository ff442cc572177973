#include "platform/Platform.h"

#include "base/Failure.h"

namespace platform {

Services& Current() {
    static Services services;
    return services;
}

namespace {
template <class Api>
Api& Required(Api* service) {
    if (!service) base::Raise(base::kObjectNotSet);
    return *service;
}
}  // namespace

RegistryApi& Registry() { return Required(Current().registry); }
ModuleApi& Modules() { return Required(Current().modules); }
LocaleApi& Locale() { return Required(Current().locale); }
ScreenApi& Screen() { return Required(Current().screen); }
UiApi& Ui() { return Required(Current().ui); }

}  // namespace platform
