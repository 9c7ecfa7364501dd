/*
 * Sets names, roles and relations on the ATK objects that GTK keeps for its widgets. Each function
 * looks up the object of a window through AccessibleOf and does nothing when there is none. In a
 * build without GTK the bodies only mark their parameters as used.
 */
#include "app/accessibility.h"

#include <wx/control.h>
#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace {

#ifdef __WXGTK__
// Null until the window has a native widget; the object belongs to the widget, so callers must not
// unref it.
AtkObject* AccessibleOf(wxWindow* window) {
    auto* widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget != nullptr ? gtk_widget_get_accessible(widget) : nullptr;
}
#endif

}  // namespace

void NameAfterLabel(wxWindow* field, wxControl* label) {
#ifdef __WXGTK__
    AtkObject* fieldObject = AccessibleOf(field);
    AtkObject* labelObject = AccessibleOf(label);
    if (fieldObject == nullptr || labelObject == nullptr) return;
    atk_object_set_name(fieldObject, label->GetLabelText().utf8_str());
    atk_object_add_relationship(fieldObject, ATK_RELATION_LABELLED_BY, labelObject);
    atk_object_add_relationship(labelObject, ATK_RELATION_LABEL_FOR, fieldObject);
#else
    (void)field;
    (void)label;
#endif
}

void AnnounceAsDialog(wxTopLevelWindow* window) {
#ifdef __WXGTK__
    // The name follows the window's title; only the role needs setting.
    if (AtkObject* object = AccessibleOf(window)) atk_object_set_role(object, ATK_ROLE_DIALOG);
#else
    (void)window;
#endif
}

void NameForScreenReader(wxWindow* control, const char* utf8Name) {
#ifdef __WXGTK__
    if (AtkObject* object = AccessibleOf(control)) atk_object_set_name(object, utf8Name);
#else
    (void)control;
    (void)utf8Name;
#endif
}
