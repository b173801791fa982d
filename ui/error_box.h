// How an error that escapes an event handler is shown.
#pragma once

#include <QString>

class Prompts;
class QWidget;

// The message, with a full stop added unless it is empty or already ends
// in a character whose code is at most that of the full stop.
QString error_box_text(const QString& message);

// The program file's name without its folder and without everything from
// its first full stop on, every letter after the first in lower case.
QString application_title(const QString& program_path);

// A modal box with the error icon and OK, titled with the application title.
void show_error_box(Prompts& prompts, QWidget* parent, const QString& message);
