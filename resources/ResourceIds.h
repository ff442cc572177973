// Identifiers of the add-in's resources, shared by the .rc and the code.
#pragma once

// Cursors
#define IDC_DROP_TARGET 101  // the custom attribute list while dragging a row
#define IDC_NOT_ALLOWED 102  // the form, the tab strip and Frame1(1)
