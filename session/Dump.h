#pragma once

#include "forms/Form.h"

#include <nlohmann/json.hpp>

namespace session {

// The state of the form and every control, as the log's `dump` shows it.
nlohmann::ordered_json DumpControls(const forms::Form& form);

}  // namespace session
