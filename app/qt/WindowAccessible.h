// A top-level window made of a plain QWidget (the console's form, a check-out window) as a
// screen reader reads it: with a window's role, so it is announced as a window and not as a
// filler. Dialogs, menus and main windows keep the roles Qt gives them.
#pragma once

// Makes Qt ask for these windows' own accessible interface; once per process, harmless again.
void InstallWindowAccessibility();
