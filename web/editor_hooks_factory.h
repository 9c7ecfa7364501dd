// The editor's real page generator and form decoder, packaged as the EditorHooks the HTTP server
// calls. Both hooks run in a server worker with the data lock held:
//
//   server.SetHooks(MakeEditorHooks(ui, ownerWindow));
//
//   ProduceScript  MakeScriptFile: commit or reload the editing banks, then the page's script in
//                  memory;
//   DecodeForm     clear the usage-error flag, decode the body, then show the usage or duplicate
//                  message through `ui`, owned by `owner`, and return once it is answered.
#pragma once

#include "platform/ui_port.h"
#include "web/editor_hooks.h"

// `ui` must outlive the hooks.
EditorHooks MakeEditorHooks(UiPort& ui, WindowHandle owner);
