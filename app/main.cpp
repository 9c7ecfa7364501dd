// Entry point of the desktop tool.
#include "app/tool_app.h"

wxIMPLEMENT_APP(CToolApp);
