/*
 * Shows a dialog and returns its result once it is closed.
 */
#include "ui/prompts.h"

#include <QDialog>

int ModalPrompts::exec(QDialog& dialog) {
  return dialog.exec();
}
