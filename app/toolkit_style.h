// The look of the tool's controls on GTK.
#pragma once

// Makes buttons, text fields and check boxes as compact as the dialog layouts expect (GTK's
// default theme pads them for touch screens, which cuts their texts at the sizes given in dialog
// units) and lets kana and punctuation take proportional widths. Call once, after the toolkit
// has started; without GTK it does nothing.
void ApplyCompactControlStyle();
