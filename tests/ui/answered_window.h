// A shown main window whose boxes and file dialog a queue answers.
#pragma once

#include <QTest>

#include "tests/ui/queued_prompts.h"
#include "ui/encode_unit1.h"

struct AnsweredWindow {
  AnsweredWindow() {
    form.setPrompts(&prompts);
    form.show();
  }
  QueuedPrompts prompts;
  TForm1 form;
};
