// Every modal box and the file dialog are shown through this seam, so
// tests can look at the configured dialog and answer it.
#pragma once

class QDialog;

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows the dialog modally; gives what QDialog::exec() gives.
  virtual int exec(QDialog& dialog) = 0;
};

// The real thing: the dialog runs its own modal loop.
class ModalPrompts final : public Prompts {
 public:
  int exec(QDialog& dialog) override;
};
