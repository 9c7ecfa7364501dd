// The editor's real page generator and form decoder, packaged as the EditorHooks the HTTP server
// calls. Both hooks run in a server worker with the data lock held:
//
//   hooks = MakeEditorHooks(ui, ownerWindow);               // an owner known in advance
//   hooks = MakeEditorHooks(ui, [&dlg] { return dlg.Handle(); });  // one set later
//
//   ProduceScript  MakeScriptFile: commit or reload the editing banks, then the page's script in
//                  memory;
//   DecodeForm     clear the usage-error flag, decode the body, then show the usage or duplicate
//                  message through `ui`, owned by `owner`, and return once it is answered.
#pragma once

#include <functional>

#include "platform/ui_port.h"
#include "web/editor_hooks.h"

// `ui` (and whatever `ownerOf` reaches) must outlive the hooks. `ownerOf` is asked for the owner
// each time a message is shown.
EditorHooks MakeEditorHooks(UiPort& ui, std::function<WindowHandle()> ownerOf);
EditorHooks MakeEditorHooks(UiPort& ui, WindowHandle owner);
