// A shown main window whose boxes and file dialog a queue answers.
#pragma once

#include <QTest>
#include <memory>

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

// For test classes: a fresh window per test function.
struct WithAnsweredWindow {
  void open_window() {
    window = std::make_unique<AnsweredWindow>();
    form = &window->form;
    prompts = &window->prompts;
  }
  void close_window() { window.reset(); }

  std::unique_ptr<AnsweredWindow> window;
  TForm1* form = nullptr;
  QueuedPrompts* prompts = nullptr;
};
