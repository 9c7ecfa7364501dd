// The template pages of the phone book editor: the names both menus give their server, whose
// answers are CR LF copies of the templates.
#pragma once

#include <string>
#include <vector>

// The 160 names in their order: "01hosyu_01m.html" to "01hosyu_09m.html", ...,
// "19one_01m.html" to "19one_10m.html".
const std::vector<std::string>& EditorPageNames();
