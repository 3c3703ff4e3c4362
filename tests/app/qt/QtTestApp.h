// One QApplication for a whole GoogleTest program, made on first use.
#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>

// The application object every window test needs (kept until the program ends).
QApplication& QtTestApp();

// Processes events until done() holds or timeoutMs passes; returns done().
bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000);
