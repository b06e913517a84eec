#pragma once
// The whole document of a running window as text (tests/document/document_dump.h).
#include "app/MainForm.h"
#include "tests/document/document_dump.h"
#include "tests/support/main_window_access.h"

namespace documentdump {

inline std::string Of(TTessavoMainForm1& window) { return Of(*TTessavoMainForm1TestAccess::Document(window)); }

}  // namespace documentdump
