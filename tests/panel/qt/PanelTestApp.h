// One QApplication for a whole panel test program, made on first use and kept to the end
// (destroying it among the static objects at exit would outlive parts of Qt).
#pragma once

#include <QApplication>

QApplication& PanelTestApp();
